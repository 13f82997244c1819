// The setup editors' file commands: reading a setup file into the records,
// saving the loaded slots into one, and, in parameter mode, writing the
// parameter output files of the slot being edited.
//
// Principles of operation
//   Each command runs the same frame as the device transfers: the file
//   dialog, the slot picker in its confirmation mode, then the busy window,
//   progress and wait state through `DefaultsHooks`, and the result list at
//   the end. The file work itself is app/setupdata/cfgfile/reader.h / app/setupdata/cfgfile/writer.h /
//   paramfile.h; the package records of the Zengin and custom-protocol
//   boards go to their editors' services.
//
//   A save writes the slots confirmed in the slot picker (slot 0 always on
//   models 2 and 3) and clears the marks of those alone: a slot left out
//   keeps the marks of its edits. Under a name other than "*.cfg5", which
//   keeps no files beside it, it asks first when a slot written has journal
//   keys, logins or a public key that only those files hold.
//
//   Nothing is lost on a failure: a save writes the setup file and every
//   file beside it (key file, public keys, encrypted packages) as one set,
//   so a save that cannot write one of them, or cannot encrypt a package,
//   leaves the old set and the slot state as they were, says so (the file
//   chosen, the file that failed and why) and lists the slots as failed. A
//   read is made into a scratch copy of the setup
//   state first: a file that cannot be read, that is no setup file (empty,
//   UTF-16, no slot section), that the model check refuses, or that holds no
//   section read whole for a slot the user chose, changes nothing in memory
//   and is told with its name and its cause; otherwise the read replaces the
//   records, a damaged section leaving that slot's record as it was and
//   listing the slot as failed. No Qt. The commands run on the GUI thread;
//   the file's reading, the parsing of its sections, the protocol scan and
//   the key file's decryption go off it as slow work (app/services/slowwork.h),
//   the user's input waiting, and what they bring is taken into the records
//   and the slot state back on the GUI thread, as one step.
//
//   A read looks at the file before it asks for the slots (a missing file,
//   one that is no setup file or of another model is refused at once), and
//   asks before it gives up edits not yet saved (as the program's end asks);
//   a refusal or a Cancel leaves the slot state as it was, the marks the
//   picker clears included. No record the read does not replace is
//   cleared, in either layout; a slot whose section or package is damaged
//   stays as it was, loaded, with the modified mark of the edits it holds.
//   So does a slot whose custom text or package lines hold a text that no
//   save would write (a line, a name, a password, a URL the file's readers
//   would take for one of the file's own): it is refused with the save's
//   words (a password by its place alone), among the damaged slots and
//   before the question about unsaved edits. User information that no
//   save would write (a field holding such a text) is not taken: the
//   record keeps what it holds, and the read, which goes on for the slots,
//   says so after them in the save's words, the field named.
//   A file that ends inside a section replaces nothing after the cut: the
//   cut slot and every later slot keep record, state and marks (their keys
//   from the key file too), and the user is told which slots it did not
//   hold. Only the slots the read loaded take their keys from the key file;
//   a read without a usable key file (none, or one that cannot be read or
//   decrypted, which is said) leaves every slot's cipher-key settings (the
//   journal's key and its logins) as they were.
//
//   A key file that a read could not take still belongs to the records read
//   from its file: a save over that file leaves it as it stands, neither
//   replaced by the settings memory holds nor removed, as long as every
//   code-81 slot the save writes holds the journal settings that read left
//   it (UntakenKeyFiles). Once one of them changes (the user sets a key or a
//   login, a device read or another file's key file brings its own), or a
//   later read takes a key file, a save writes memory's as it does for any
//   file. A save under another name writes memory's: the key file beside the
//   file read stays where it is.
#pragma once

#include "app/services/appstate.h"
#include "app/services/filecause.h"
#include "app/services/ui_services.h"
#include "app/setupdata/cfgfile/state.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/paramfile.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kiptel {

// The ".cfg5" files whose key files a read could not take (damaged, sealed
// under another password, no regular file), each with every slot's journal
// settings (its JTS text) as that read left them. One list for the run of
// the program, kept by the file commands.
struct UntakenKeyFile {
  std::filesystem::path setupFile;  // absolute, links resolved
  std::array<std::string, kSetupSlotCount> journal;
};
struct UntakenKeyFiles {
  std::vector<UntakenKeyFile> files;
  UntakenKeyFiles() = default;
  UntakenKeyFiles(const UntakenKeyFiles&) = delete;
  UntakenKeyFiles& operator=(const UntakenKeyFiles&) = delete;
  ~UntakenKeyFiles() { Clear(); }
  // The entry of `setupFile`, or null.
  const UntakenKeyFile* Find(const std::filesystem::path& setupFile) const;
  // Forgets the entry of `setupFile`, its settings wiped.
  void Forget(const std::filesystem::path& setupFile);
  void Clear();
};

// Everything a file command works on.
struct SetupFileEnv {
  SetupFileEnv(const SetupCtx& ctx, DefaultsHooks& h) : c(ctx), hooks(h) {}
  SetupCtx c;                                  // messages go to c.dialogs
  DefaultsHooks& hooks;                        // busy window, progress, wait state, result list
  SlotPicker* picker = nullptr;                // null: counts as cancelled
  ZtcpPackageService* ztcp = nullptr;          // null: no Zengin TCP/IP packages or key file
  ZtlsPackageService* ztls = nullptr;
  CusPackageService* cus = nullptr;
  cfgfile::UserInfo* user = nullptr;           // the program's user record; null: an empty one is written
  std::array<Flag16, kSetupSlotCount>* optionParamChanged = nullptr;  // cleared by a save
  std::string keyFilePassword;
  UntakenKeyFiles* untakenKeys = nullptr;      // null: a save writes memory's key settings over every key file
  // The file dialog: mode 0 opens, 1 names a file to write; empty on cancel.
  std::function<std::string(int mode)> selectFile;
  // Shows the slots a read skipped for a protocol mismatch (modal).
  std::function<void(const cfgfile::ProtocolScanResult&)> showMismatch;
  // Parameter mode: the files of the start parameters and their protocol.
  paramfile::ParamPaths paramPaths;
  int paramProtocol = 0;
};

// Reads a setup file into the records; true when something was read (also a
// file without slot sections). optionParam selects the busy text.
bool ReadSetupFileFlow(SetupFileEnv& env, bool optionParam);

// Saves the loaded slots into a setup file; true when the file was written.
bool WriteSetupFileFlow(SetupFileEnv& env, bool optionParam);

// Parameter mode: writes the NET, UCT and (by protocol) EXP and KEY files of
// CurSlot; true when they were written.
bool WriteParamOutputFilesFlow(SetupFileEnv& env, bool optionParam);

// Messages of the failures this program reports itself (CP932; details and
// reasons UTF-8).
std::string SetupFileReadFailedText(const std::string& detail);
// The chosen file is no setup file, or holds no section read whole for a
// chosen slot: the file and why; nothing was read.
std::string NotSetupFileText(const std::string& path, const std::string& reason);
// A save refused or failed: says that the file there under the name did not
// change only when one is there (`fileKept`); then the detail.
std::string SetupFileWriteFailedText(bool fileKept, const std::string& detail = {});
// A save that failed: the file the user chose and, when another file of the
// set failed (a file saved beside it), "次のﾌｧｲﾙを書き込めませんでした。" and
// that file; then the cause.
std::string SetupFileSaveFailedText(const std::filesystem::path& chosen, const std::filesystem::path& failed,
                                    const FileFailure& why);
// A read of a file that ends inside a slot's section: the file, the cause
// ("ﾌｧｲﾙが途中で切れています。") and the chosen slots it did not hold, which
// keep what they held (cfgfile::CutShortText).
std::string SetupFileCutText(const std::string& path, const std::vector<int>& slots);
// A read that left chosen slots whose sections are damaged as they were:
// that these slots' setup did not change (the whole setup's, when the read
// replaced no slot), the file and, for each slot, its name and why
// (cfgfile::DamagedSlotsText).
std::string SetupFileDamagedText(const std::string& path, const cfgfile::SetupFileReadResult& result,
                                 const std::vector<int>& slots);
// A read that did not take the file's user information, whose field
// `refusal` names (UserInfoFaultMessage, the words of a save's refusal):
// that the user information did not change, the file and that refusal.
std::string UserInfoNotReadText(const std::string& path, const std::string& refusal);
// Asked before a save under a name that is not "*.cfg5" (which keeps no
// files beside it) of slots whose keys or logins only those files hold:
// the file, then for each such slot its name and what it would lose, then
// the guidance to save as ".cfg5"; Yes saves without them, No (the default)
// writes nothing. Each entry of `lost` is one line (CP932).
std::string KeysNeedCfg5Question(const std::string& path, const std::vector<std::string>& lost);
std::string KeyFileReadFailedText(const std::string& detail);
std::string ParamFileWriteFailedText(const std::string& detail);
// After a slot's name: its package is encrypted, and an encrypted package is
// kept only in the files beside a setup file named "*.cfg5".
inline const std::string kEncryptedNeedsCfg5Text =
    Cp("の拡張ﾊﾟﾗﾒｰﾀは暗号化されているため、拡張子が.cfg5のﾌｧｲﾙにだけ保存できます。");
// "ｾｯﾄｱｯﾌﾟ情報が保存されていません。読み込んでもよろしいですか?" (OK and
// Cancel, program title): asked before a read replaces edits not yet saved;
// Cancel leaves everything as it was.
inline const std::string kUnsavedBeforeReadText = Cp("ｾｯﾄｱｯﾌﾟ情報が保存されていません。読み込んでもよろしいですか?");

}  // namespace kiptel

// What the application core asks of the windows.
//
// Principles of operation
//   The core never touches a widget. Every message box, question, input box
//   and file dialog goes through `Dialogs`; the slot picker through
//   `SlotPicker`; menu items, status-bar panels, the enabled state and the
//   window order of the main window through `MainWindowPort`; and the child
//   windows (setup editors, maintenance window ...) through `ChildWindows`.
//   The program installs Qt implementations at start; tests install the
//   recording fakes of tests/support, which answer from a script and fail on
//   an unexpected call.
//
//   Texts handed across (message texts, titles, captions, panel texts) are
//   CP932 bytes exactly as the core builds them: a line break inside a message
//   is CR LF or a lone CR, as the caller wrote it. The windows convert at the
//   widget boundary (platform/cp932.h). Paths are file-system bytes (UTF-8).
//
//   Menu items and controls are named by object name; an item of a control
//   array is "<array>_<index>", e.g. "menuSlotCheck_13".
//
// Everything here runs on the GUI thread, and so does the core that calls it:
// the device calls of an operation alone run on the long-operation frame's
// device worker (device_api.h), which never calls these interfaces. A
// question asked between two device calls is therefore answered before the
// next one starts, in the operation's order.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel {

// Answers of a message box, as the rest of the program compares them.
inline constexpr std::int16_t kAnswerOk = 1;
inline constexpr std::int16_t kAnswerCancel = 2;
inline constexpr std::int16_t kAnswerAbort = 3;
inline constexpr std::int16_t kAnswerRetry = 4;
inline constexpr std::int16_t kAnswerIgnore = 5;
inline constexpr std::int16_t kAnswerYes = 6;
inline constexpr std::int16_t kAnswerNo = 7;

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Critical, Question, Exclamation, Information };

struct MessageRequest {
  std::string text;                    // CP932
  std::string title;                   // CP932
  MsgButtons buttons = MsgButtons::Ok;
  MsgIcon icon = MsgIcon::None;
  int defaultButton = 0;               // 0 the first button, 1 the second, 2 the third
  bool systemModal = false;            // shown application-modal either way
  bool operator==(const MessageRequest&) const = default;
};

struct InputRequest {
  std::string prompt;                  // CP932
  std::string title;                   // CP932
  std::string initial;                 // CP932
  bool masked = false;                 // a password: shown as dots
  int maxBytes = 0;                    // the longest answer in CP932 bytes (0: any)
  bool operator==(const InputRequest&) const = default;
};

enum class FileDialogMode { Open = 1, Save = 2 };

struct FileDialogRequest {
  FileDialogMode mode = FileDialogMode::Open;
  std::string title;                   // CP932; empty: the toolkit's own
  std::string initialFolder;           // path
  std::string filter;                  // CP932: "description|patterns|description|patterns"
  std::string fileName;                // path or name proposed
  bool confirmOverwrite = true;        // save dialog asks before replacing a file
  bool operator==(const FileDialogRequest&) const = default;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a modal message box; returns the answer (kAnswerOk ... kAnswerNo).
  virtual std::int16_t Message(const MessageRequest& req) = 0;
  // Shows a modal one-line input box; the text (CP932), or nullopt on Cancel.
  virtual std::optional<std::string> Input(const InputRequest& req) = 0;
  // Shows the open or save dialog; the chosen path, or nullopt on Cancel.
  // Never changes the working folder.
  virtual std::optional<std::string> File(const FileDialogRequest& req) = 0;
};

// The modal slot picker. Modes as the main window uses them (4 confirmation
// before a setup-file write or read, 5 program defaults, ...).
class SlotPicker {
 public:
  virtual ~SlotPicker() = default;
  // Shows the picker in `mode`. On OK it writes `slotSelected` (-1 ticked,
  // 0 not) as the mode says and returns 0; on Cancel it leaves `slotSelected`
  // as it was and returns nonzero (the value of `PickCancelled`).
  virtual std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>& slotSelected) = 0;
};

enum class MenuProp { Checked, Enabled, Visible };

class MainWindowPort {
 public:
  virtual ~MainWindowPort() = default;
  // Sets one property of the menu item named `item` (object name).
  virtual void SetMenu(const std::string& item, MenuProp prop, bool value) = 0;
  // Text of status-bar panel 1 (slot), 2 (running operation) or 3 (percentage).
  virtual void SetStatusText(int panel, const std::string& text) = 0;
  // Enabled state of the main window, and of its active child (only when a
  // child window is open).
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetActiveChildEnabled(bool enabled) = 0;
  // Brings the main window to the front of the window order.
  virtual void BringToFront() = 0;
};

// The controls of one window, reached by object name; an item of a control
// array is "<array>_<index>" (ControlName), a page of a tab control
// "<tabs>_<page>" (its text is the page caption). Texts are CP932. A getter
// answers nullopt, a setter false, for a control the window does not have.
class FormAccess {
 public:
  virtual ~FormAccess() = default;
  // Text of a text box or combo box, caption of a label, button or tab page.
  virtual std::optional<std::string> Text(const std::string& control) = 0;
  virtual bool SetText(const std::string& control, const std::string& text) = 0;
  // A number box's value brought into its range: shown in place of what the
  // user typed once the value is taken (the box is left, or Enter), never in
  // the middle of typing; at once when the text was not typed. A later edit
  // drops it.
  virtual bool CorrectText(const std::string& control, const std::string& text) { return SetText(control, text); }
  // State of a check box or option button.
  virtual std::optional<bool> Checked(const std::string& control) = 0;
  virtual bool SetChecked(const std::string& control, bool on) = 0;
  virtual std::optional<bool> Enabled(const std::string& control) = 0;
  virtual bool SetEnabled(const std::string& control, bool on) = 0;
  // List and combo boxes: chosen item (-1 none), number of items, item text.
  virtual std::optional<int> ListIndex(const std::string& control) = 0;
  virtual bool SetListIndex(const std::string& control, int index) = 0;
  virtual std::optional<int> ListCount(const std::string& control) = 0;
  virtual std::optional<std::string> ListText(const std::string& control, int item) = 0;
};

// "<array>_<index>", e.g. ControlName("txtIpAdr", 2) is "txtIpAdr_2".
std::string ControlName(std::string_view array, int index);

// The child windows of the main window, by kind (0 to 16, as `ChildKind` of
// childwin.h numbers them).
class ChildWindows {
 public:
  virtual ~ChildWindows() = default;
  // Asks the open setup editor of `kind` whether `slot` may be left: 0 yes,
  // else the result code of the failed check (its message already shown).
  virtual std::int32_t QuerySlotChange(int kind, std::int16_t slot) = 0;
  // Closes (unloads) the open child window of `kind`.
  virtual void Unload(int kind) = 0;
  // Sets the caption (CP932) of the child window of `kind`, open or not yet.
  virtual void SetCaption(int kind, const std::string& caption) = 0;
  // The controls of the window of `kind` (created when it does not exist
  // yet); null when the window offers none to the core.
  virtual FormAccess* ChildForm(int /*kind*/) { return nullptr; }
};

// ---- services of the Zengin extended-parameter package -------------------------
//
// What the setup data model, the setup files, the parameter files, the
// protocol dialog and the slot copy ask of the Zengin package (app/zgpkg,
// installed by InstallZgPackageServices). The per-slot package records
// (ZtcpExtRecord, ZtlsExtRecord, the journal settings, the custom text) live
// in app/zgpkg/record.h; the encryption state of each slot is
// App().ZgCryptState (appstate.h), the one copy shared with the options menu.
//
// Slots are 0 to 14. Result codes are 0, a device result value, 393 (a work
// file could not take its name) or a package code 30000 to 30010
// (GetAuthErrMsg, errmsg.h). Texts are CP932 bytes. Every reader parses into
// a scratch record and replaces the slot's record only when the whole input
// was read; a failure leaves the record as it was.

// A file beside a setup file that a save writes (bytes) or removes
// (nullopt). The save writes all of them and the setup file itself, or none.
struct SetupSideFile {
  std::filesystem::path path;
  std::optional<std::vector<std::uint8_t>> bytes;
};

// frmSetupInfoZtcp: Zengin TCP/IP (codes 8, 81) and custom-protocol (82)
// packages, the journal settings of code 81.
class ZtcpPackageService {
 public:
  virtual ~ZtcpPackageService() = default;
  // Device read of the slot's package (LAN: on the connection the caller
  // opened), for code 81 with the journal exchange. The records change only
  // when every step succeeded.
  virtual std::int32_t DataKobReadExp(std::int16_t slot) = 0;
  // Device write of the slot's package (encrypted when its Mode asks for
  // it), for code 81 followed by the journal. An encryption failure sends
  // nothing and is returned (30005 to 30008).
  virtual std::int32_t DataKobWriteExp(std::int16_t slot) = 0;
  // Program defaults: the slot's record, journal settings, tab flag and
  // encryption state reset.
  virtual void DefaultExpansionZTCP(std::int16_t slot) = 0;
  // com34clr_slot: the slot's record and journal settings cleared.
  virtual void com34clr_slot(std::int16_t slot) = 0;
  // Appends the slot's package text ("filever", "in_opt", "in_auth",
  // "out_remote" lines) to `out`, lines ending CR LF (crlf) or LF; nothing
  // for slot 0. Returns 0.
  virtual std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf) = 0;

  // Setup-file save of a code-8/81 slot: with Mode 0 its package lines go
  // into `section` (CR LF) and the encrypted companions of an earlier save of
  // that name are to be removed; otherwise `section` stays empty and `side`
  // gets the three companions (base-encryptNN.pwd, base-accessNN.pwd or its
  // removal, base-systemNN.conf). A name without the extension "cfg5" has no
  // companions. 0, or the encryption's code 30005 to 30008.
  virtual std::int32_t SetupFilePackage(std::int16_t slot, const std::filesystem::path& setupFile,
                                        std::string& section, std::vector<SetupSideFile>& side) = 0;
  // Setup-file read of a code-8/81 slot whose section was read whole: its
  // package lines (as the section reader split them: {"in_opt", n, six
  // values}, {"in_auth", n, id, password}, {"filever", index, value},
  // {"out_remote", n, fields...}) and, when the companions say so, the
  // encrypted package beside the setup file (a package text there without
  // its password file is refused, never read as plain). 0, or a package
  // code (30000 and above) or a refusal below 0, with the record unchanged.
  // The slot's journal settings are not touched: only the key file gives them.
  virtual std::int32_t ReadSetupFilePackage(std::int16_t slot, const std::vector<std::vector<std::string>>& items,
                                            const std::filesystem::path& setupFile) = 0;
  // What a save of the slot would refuse of the package those lines give:
  // the message (CP932) of a text the file's readers would take for a
  // section of the file, naming its line and field (a password by its
  // place alone); empty when a save would write them. The read refuses
  // such a slot before anything of it changes.
  virtual std::string SetupFileTextRefusal(std::int16_t slot, const std::vector<std::vector<std::string>>& items) = 0;
  // The slot's public-key work file ("id_rsa" + two digits + ".pub" in Temp).
  virtual std::filesystem::path GetFnId_rsa(std::int16_t slot) = 0;

  // The cipher-key settings of the loaded code-81 slots of the model's range
  // (WriteCipherKeyFile: "KEYCFGVERSION=500" and one "[KEY_SETUP_NN]"
  // section per slot, CR LF); false when no slot has a section. The setup
  // file's save encrypts it into the ".kyx" companion; it is never written
  // in the clear.
  virtual bool CipherKeyText(std::string& out) = 0;
  // ReadCipherKeyFile over the decrypted ".kyx" text: each code-81 slot it
  // has a section for (slot numbers 00 to 14 only) takes exactly what that
  // section holds; every other slot keeps its journal settings.
  virtual void ReadCipherKeyText(std::string_view text) = 0;
  // The slot's JTS text (five lines ending LF: key, id1, passwd1, id2,
  // passwd2) and its reader: the KEY file of parameter mode.
  virtual std::string JtsText(std::int16_t slot) = 0;
  virtual void ReadJtsText(std::int16_t slot, std::string_view text) = 0;
  // Parameter mode, codes 8 and 81: the EXP file's package text into the
  // slot's record (TLS record to its defaults). 0 when read.
  virtual std::int32_t ReadExpParamText(std::int16_t slot, std::string_view text) = 0;

  // The hidden test menu: the package of slot 13 into / from
  // "ExParamete.tmp" in Temp, neither unpacked nor parsed. The device result.
  virtual std::int32_t TestRecv() = 0;
  virtual std::int32_t TestSend() = 0;
};

// frmSetupInfoZtls: Zengin TLS packages (code 83) and the certificate folders.
class ZtlsPackageService {
 public:
  virtual ~ZtlsPackageService() = default;
  // Device read of the slot's TLS package: texts into its record, its
  // certificate folder replaced whole by the files of the certificate archive
  // (the empty folders without one). Only when the package was read whole
  // (30010 when the folder cannot be replaced); on any failure record and
  // folder stay as they were.
  virtual std::int32_t DataKobReadExp(std::int16_t slot) = 0;
  // Device write of the slot's TLS package with its certificate archive.
  virtual std::int32_t DataKobWriteExp(std::int16_t slot) = 0;
  // Before any of the slot's data goes to the device: what the user is told
  // when its settings name certificates that its folders do not hold (the
  // server certificate in force, the client certificate of a remote entry in
  // use), CP932 text naming each missing folder; empty when all are there.
  virtual std::string MissingCertificatesText(std::int16_t slot) = 0;
  virtual void DefaultExpansionZtls(std::int16_t slot) = 0;
  virtual void InitExpParamTlsSlot(std::int16_t slot) = 0;
  // The slot's TLS package text ("tlsfilever" when `setupFile`, "filever" in
  // the package; "server_cert", "scert", "out_remote", then "crl" and
  // "ciphersuite" lines in a setup file); nothing for slot 0. Returns 0.
  virtual std::int16_t WriteExpParam(std::string& out, std::int16_t slot, bool crlf, bool setupFile) = 0;
  // Setup-file read of a code-83 slot whose section was read whole: its TLS
  // lines ({"tlsfilever"|"server_cert", index, value}, {"scert"|"crl", index,
  // four values}, {"ciphersuite", index, two values}, {"out_remote", value,
  // fields...}) over the record's defaults. 0 when stored; 30008 (nothing
  // changed) for a line that breaks the format.
  virtual std::int32_t ReadSetupFileTls(std::int16_t slot, const std::vector<std::vector<std::string>>& items) = 0;
  // What a save of the slot would refuse of the TLS record those lines give
  // (a name, a URL, a passphrase the file's readers would take for a
  // section of the file), as ZtcpPackageService::SetupFileTextRefusal.
  virtual std::string SetupFileTextRefusal(std::int16_t slot, const std::vector<std::vector<std::string>>& items) = 0;
  // Parameter mode: the TLS package archive of the EXP file read into the
  // slot (as DataKobReadExp, the passwords asked through Ui().zgPassword),
  // and the slot's package archive made for the EXP file.
  virtual std::int32_t ReadPackageArchive(std::int16_t slot, const std::filesystem::path& archive) = 0;
  virtual std::int32_t MakePackageArchive(std::int16_t slot, std::vector<std::uint8_t>& archive) = 0;
  // MakeCertificateFolder: the certificate folder tree of every code-83 slot
  // of the model's range.
  virtual void MakeCertificateFolder() = 0;
  // DeleteCertificateFolder at program end, in two steps. The question, once
  // the program is to end: "証明書を削除します。よろしいですか？" when the
  // certificate root exists (Keep, nothing asked, when it does not; Cancel
  // keeps the program running). The deletion of the root, once the program
  // really ends after Delete; a failure is told to the user.
  enum class CertExit { Keep, Delete, Cancel };
  virtual CertExit AskDeleteCertificateFolder() = 0;
  virtual void DeleteCertificateFolder() = 0;
};

// frmSetupInfoCus (protocol code 82).
class CusPackageService {
 public:
  virtual ~CusPackageService() = default;
  // The slot's custom text: with crlf "filever=2", every non-empty line and
  // "filever=2", each ending CR LF; else the text lines ending LF.
  virtual std::int16_t WriteExpParamCus(std::string& out, std::int16_t slot, bool crlf) = 0;
  // The slot's custom text line by line, as its editor shows it.
  virtual std::vector<std::string> CusText(std::int16_t slot) = 0;
  // The custom text of a setup file's section (lines ending CR LF) replaces
  // the slot's text.
  virtual void ReadCusText(std::int16_t slot, std::string_view text) = 0;
  virtual void ClearCusText(std::int16_t slot) = 0;
};

// What a slot copy takes along besides the setup record; the program's
// implementation copies the package records (app/zgpkg).
class CopyPackageHooks {
 public:
  virtual ~CopyPackageHooks() = default;
  // ZtcpExtRecord of dst := that of src.
  virtual void CopyZtcpExt(int /*src*/, int /*dst*/) {}
  // JournalKeyRecord of dst := that of src.
  virtual void CopyJournalKeys(int /*src*/, int /*dst*/) {}
  // Clears the journal key data of dst.
  virtual void ClearJournalKeys(int /*dst*/) {}
  // CusTextRecord of dst := that of src.
  virtual void CopyCusText(int /*src*/, int /*dst*/) {}
  // ZtlsExtRecord of dst := that of src.
  virtual void CopyZtlsExt(int /*src*/, int /*dst*/) {}
  // The channel's in_opt entry of `slot`, from channel s to channel t.
  virtual void CopyChannelInOpt(int /*slot*/, int /*s*/, int /*t*/) {}
};

// frmZGAuthPass / frmZGConPass asked from core code (the TLS decryption of
// parameter mode): shows the dialog modally for App().CurSlot; the typed
// password is then in App().ZgCryptState[CurSlot] (AuthPw or AccessPw).
class ZgPasswordPrompt {
 public:
  virtual ~ZgPasswordPrompt() = default;
  virtual void AskAuthPassword() = 0;
  virtual void AskAccessPassword() = 0;
};

// The installed implementations; each pointer may be null until the program
// or a test installs one. Calls through a null pointer are a programming
// error: the helpers that use them check and do nothing.
struct UiServices {
  Dialogs* dialogs = nullptr;
  SlotPicker* slotPicker = nullptr;
  MainWindowPort* mainWindow = nullptr;
  ChildWindows* children = nullptr;
  ZtcpPackageService* ztcp = nullptr;
  ZtlsPackageService* ztls = nullptr;
  CusPackageService* cus = nullptr;
  CopyPackageHooks* copyHooks = nullptr;
  ZgPasswordPrompt* zgPassword = nullptr;
};

// The program-wide services; tests set them and reset them to {} after use.
UiServices& Ui();

}  // namespace kiptel

// Reader of setup files: the ".cfg5" form and the older kinds whose slot
// sections are introduced by "[BEGIN_SETUP_" and a slot number, and, through
// old.h, the positional kind ("[BEGIN_SETUP]" sections).
//
// ReadSetupFileData works on the whole file in memory. Each section is read
// into a scratch copy of the slot's record, and the record is replaced only
// when the section was read completely; a damaged section leaves the record as
// it was and marks the slot failed. A slot takes only the lines of its own
// section (LayOutSetupFile, customtext.h): a section never runs into
// another, and a slot named by two header lines, or by a line that names
// another slot too, is failed. Package lines of Zengin and TLS slots are
// not interpreted here: they are collected per slot as field lists for the
// editors' package readers. The custom-protocol text of code-82 slots is
// returned per slot; no line of it, nor of the packages' lines, is taken
// for a line of the file (a section, a header, a key of the model check or
// of the protocol scan).
// Within a section, PROTCOLKIND comes first and the byte blocks follow it in
// their order, each found by its key line; a line the reader does not know
// (a key it does not read, a line of NULs) is passed over wherever it
// stands, and a refusal names what is so ("PARAMETER_CH1の前にLAがあります").
//
// A file that ends inside a section (cut short) holds nothing for the slots
// after the cut: they count as failed, not as slots without a section, so
// that a read leaves them as they were (SetupFileReadResult::cutIn). A file
// in the writer's layout, one block per slot 0 to 14 after the user section
// (writer.h), is cut short too when it ends before the block of a slot of
// the model's range, or inside a section's header line: the writer puts an
// empty line for each slot it does not write, so a file that ends early
// tells itself apart from one that holds fewer slots.
//
// The model check (check.h) runs before, the protocol scan after.
#pragma once

#include "app/services/filecause.h"
#include "app/setupdata/cfgfile/types.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel::cfgfile {

struct SetupFileReadContext {
  int modelKind = 1;
  std::array<RecordView, kSlotCount> records;       // each slot's record in its current layout
  std::array<int, kSlotCount> slotProtocol{};       // 5 for four-channel X.25 boards
  std::array<int, kSlotCount> iniProtocolCode{};    // the protocol code configured for the slot
  int lastSlot = kSlotCount - 1;                    // the last slot of the model's range
};

// A package item of a Zengin TCP/IP or TLS section, as a list of texts:
//   in_opt:     "in_opt", index as decimal text, value, the values of the next five items
//   in_auth:    "in_auth", value, the ID and the password (the rest of the line)
//   out_remote: "out_remote", value, fields 0 to 9 (11 after "filever=3"; 4 for code 83) of the rest of the line,
//               the last one keeping the rest of the line
//   tlsfilever, server_cert: key, index, value
//   scert, crl: key, index, value, the values of the next three items
//   ciphersuite: key, index, value, the value of the next item
// "filever" lines are given as "filever", index, value.
using PackageItem = std::vector<std::string>;

struct SetupFileReadResult {
  bool positional = false;
  std::optional<UserInfo> user;  // set when the file has a user section
  std::array<SlotOutcome, kSlotCount> outcome{};
  std::array<std::string, kSlotCount> failReason;
  std::array<std::vector<PackageItem>, kSlotCount> packageItems;
  std::array<std::optional<std::string>, kSlotCount> customText;  // code-82 slots: lines joined with CR LF
  // A file cut short: the first slot it does not hold whole (the slot it
  // ends in, or the slot whose block it ends before), and every later slot
  // without a section, which the file may have held after the cut. Their
  // outcome is Failed (reason CutShortReason), so that a read replaces
  // nothing of them. cutIn is that first slot, or -1.
  int cutIn = -1;
  std::array<bool, kSlotCount> notHeld{};
};


// Reads every section of the file into the records (see above).
SetupFileReadResult ReadSetupFileData(std::string_view data, const SetupFileReadContext& ctx);

// Reads the user section that starts at pos (the line after "[BEGIN_USER]").
UserInfo ReadUserSection(std::string_view data, std::size_t pos);

// The custom-protocol text of a slot, taken from the slot's own section
// (customtext.h): each line of it followed by CR LF; empty when that section
// has none or is not "PROTCOLKIND=82".
std::string ReadCustomText(std::string_view data, int slot);

// The key file beside a ".cfg5" setup file, decrypted in memory.
enum class KeyFileStatus {
  Loaded,   // text holds the cipher-key settings
  NotCfg5,  // the setup file's extension is not "cfg5" (in any case): no key file belongs to it
  Missing,  // no key file: the slots' cipher keys stay as they were
  Failed,   // the key file cannot be read, is damaged or the password does not match (failure says which)
};
struct KeyFileRead {
  KeyFileStatus status = KeyFileStatus::Missing;
  std::vector<std::uint8_t> text;
  FileFailure failure;  // Failed: the cause
  std::string detail;   // Failed: the key file and the cause (UTF-8), lines of their own
};
// The largest key file read: the cipher-key settings of fifteen slots stay
// far below it.
inline constexpr std::size_t kMaxKeyFileSize = 1u << 20;
// Only a name with nothing behind it is Missing; a link that leads nowhere or
// round in a circle, a folder, FIFO or device, a file above kMaxKeyFileSize
// and one the system does not let us read are Failed with their cause.
KeyFileRead ReadKeyFile(const std::filesystem::path& setupFile, std::string_view password);

// The largest setup file read: fifteen slots of the largest layout with
// their package lines and custom texts stay far below it.
inline constexpr std::size_t kMaxSetupFileSize = 16u << 20;

// Reads a whole setup file into memory; false when it cannot be read: a name
// that is no regular file, a file above kMaxSetupFileSize, or a read failure.
// *error (UTF-8) then names the file and the cause.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error);

// Why `data` is no setup file at all (UTF-8), or the empty text: an empty
// file, a file in UTF-16, or one without any slot section (neither
// "[BEGIN_SETUP_" and a slot number nor the positional "[BEGIN_SETUP]").
std::string NotSetupFileReason(std::string_view data);
// Why a read loaded none of the `chosen` slots (UTF-8), or the empty text
// when at least one chosen slot's section was read whole: the file has no
// section for them, or each of theirs is damaged (with the reasons).
std::string NoChosenSlotReason(const SetupFileReadResult& result, const std::array<bool, kSlotCount>& chosen);

// The chosen slots whose sections the file holds and the reader refused
// (Failed with a reason; not those a file cut short did not hold), in
// ascending order.
std::vector<int> ChosenSlotsDamaged(const SetupFileReadResult& result, const std::array<bool, kSlotCount>& chosen);
// The box of a read that left such slots as they were (CP932):
// "ｾｯﾄｱｯﾌﾟﾌｧｲﾙの次のｽﾛｯﾄを読み込めませんでした。" followed by what the reader
// left as it was (`kept`, UTF-8, such as "ｾｯﾄｱｯﾌﾟ情報") and
// "は変更していません。", the file, then each slot's name and why
// ("ｽﾛｯﾄ6: ﾌｧｲﾙの形式が正しくありません(DESTの値が範囲外です)。"), each on a
// line of its own. When the read replaced other slots, the box says that
// only these slots kept what they held ("これらのｽﾛｯﾄの" before `kept`).
std::string DamagedSlotsText(const std::string& path, const SetupFileReadResult& result, const std::vector<int>& slots,
                             std::string_view kept);

// The chosen slots that a file cut short did not hold (notHeld), in
// ascending order. A read tells a cut by these alone: a cut that touches
// none of the chosen slots is not told, and the slots it left out are not
// part of the read.
std::vector<int> ChosenSlotsNotHeld(const SetupFileReadResult& result, const std::array<bool, kSlotCount>& chosen);
// The box of a read that tells a cut (CP932): "ｾｯﾄｱｯﾌﾟﾌｧｲﾙを最後まで読み込めませんでした。",
// the file, the cause ("ﾌｧｲﾙが途中で切れています。"), then
// "次のｽﾛｯﾄはﾌｧｲﾙから読み込んでいません。" followed by `kept` (UTF-8: what the
// reader left as it was, such as "ｾｯﾄｱｯﾌﾟ情報は変更していません。"), and the
// names of `slots`, each line of its own.
std::string CutShortText(const std::string& path, const std::vector<int>& slots, std::string_view kept);

}  // namespace kiptel::cfgfile

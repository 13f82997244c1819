// Incoming PPP options and authentication table "通信(3)" of the Zengin
// TCP/IP editor.
//
// Principles of operation
//   Options: the grid has eight rows and one column per channel. Rows 1 to 6
//   are the channel's in_opt entry of the slot's ZtcpExtRecord (each option
//   stored as the index of its list entry, the remote-assigned address as
//   four octets); rows 7 and 8 are CCP (image byte 244) and Ping (byte 221)
//   of the channel's image.
//
//   Authentication table: up to 3,000 entries (numbers 1 to the record's
//   in_auth count); the grid lists the entries in use, passwords masked. One
//   entry is edited at a time, chosen by its number: Enter loads it, "ﾃﾞｰﾀｸﾘｱ"
//   empties the two boxes and marks a pending clear, "確定" stores the boxes
//   and marks the entry used, or frees it when a clear is pending. A key taken
//   in the ID or password box, or Enter on the number, cancels the pending
//   clear (`InAuthEditor`). A user ID or password the setup file would take
//   for a section of its own ("[END_USER]") is refused by "確定", which then
//   stores nothing (`InAuthRefusal`).
//
//   In the package's access-controlled states (4 and 5) the IDs and
//   passwords are neither shown nor stored; the used flags stay editable.
//
//   Texts are CP932. No Qt.
#pragma once

#include "app/editors/zgtcp/common.h"
#include "app/zgpkg/record.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kiptel::zgtcp {

inline constexpr int kCom3Rows = 8;
inline constexpr std::size_t kOffCcp = 244;
inline constexpr std::size_t kOffPing = 221;
inline constexpr int kCom3Lists = 7;  // cboCom3Data(0..6)

std::string_view Com3RowHeading(int row);  // 1..8 (UTF-8)
std::span<const std::string_view> Com3ListItems(int box);  // UTF-8

// The texts of column rows 1..8 (index 0 = row 1) for a channel.
std::array<std::string, kCom3Rows> Com3Column(const InOptEntry& opt, ConstImage img);
// The list items the option boxes show for a channel (-1 none).
std::array<int, kCom3Lists> Com3ListIndexes(const InOptEntry& opt, ConstImage img);
// A choice in option box `box` (0..6) for a channel.
void StoreCom3Choice(InOptEntry& opt, Image img, int box, int index);

// The Ping notice shown when the Ping box gets the focus while "使用しない"
// is shown (UTF-8, lines joined by CR LF); its title is "Kiptel2".
std::string_view PingNotice();

// One listed entry of the authentication table.
struct InAuthRow {
  int number = 0;          // 1..count
  std::string id;          // empty when locked
  std::string password;    // one "*" per character; empty when locked
  bool locked = false;     // the ID and password cells are greyed
};
std::vector<InAuthRow> InAuthRows(const ZtcpExtRecord& ext, bool locked);
// "0001".
std::string InAuthNumberText(int number);

// The entry number in the number box: 1..count, nullopt otherwise.
std::optional<int> InAuthNumber(const ZtcpExtRecord& ext, std::string_view text);

// The ID or password box (1, 2) whose text "確定" refuses (BoxRefusal),
// named "認証ﾕｰｻﾞID" or "認証ﾊﾟｽﾜｰﾄﾞ" (the password's text not shown);
// nullopt when "確定" stores the texts, or stores none (no valid number, the
// texts locked).
std::optional<BoxRefusal> InAuthRefusal(const ZtcpExtRecord& ext, std::string_view number, std::string_view id,
                                        std::string_view password, bool locked);

// The entry editor of the authentication table (its clear-pending flag
// belongs to the window, not to a slot).
class InAuthEditor {
 public:
  // Enter in the number box: the entry's ID and password for the two boxes
  // (nullopt: nothing to load). A non-empty box cancels a pending clear.
  std::optional<std::array<std::string, 2>> Enter(const ZtcpExtRecord& ext, std::string_view number, bool locked);
  // "ﾃﾞｰﾀｸﾘｱ": true when the two boxes are to be emptied (a clear is pending).
  bool Clear(const ZtcpExtRecord& ext, std::string_view number);
  // A key taken in the ID or password box.
  void KeyTaken() { clearPending_ = false; }
  // "確定": stores the entry; false when the number is not valid or a text
  // is refused (InAuthRefusal): nothing is stored then, a pending clear stays.
  bool Confirm(ZtcpExtRecord& ext, std::string_view number, std::string_view id, std::string_view password,
               bool locked);
  bool ClearPending() const { return clearPending_; }

 private:
  bool clearPending_ = false;
};

}  // namespace kiptel::zgtcp

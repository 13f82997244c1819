// Journal sheet "ｼﾞｬｰﾅﾙ" of the Zengin TCP/IP editor (protocol code 81): the
// two journal servers, the board's external LAN interface, five schedule
// settings and the journal cipher key.
//
// Principles of operation
//   The server addresses and ports, the external LAN interface and the
//   schedules are bytes 512 to 554 of the channel images (written into all
//   four, shown from image 0):
//     512-515 LAN address   516-519 mask   520-523 gateway (not shown)
//     524 link speed (0 AUTO, 2 100FULL, 3 100HALF, 4 10FULL, 5 10HALF)
//     525-528 server 1      529-532 server 2
//     536 + 3s  setting s (0..4): flags (bit 7 enabled, bits 6..0 Monday to
//               Sunday), hour and minute in packed BCD
//     551-552 server 1 port 553-554 server 2 port (16-bit, low byte first)
//   The FTP logins and the cipher key are the slot's journal settings of the
//   package records; the key changes only through the update button, after
//   `CheckKeyUpdate` accepted the two typed texts.
//
//   Only the user's edits store: filling the sheet stores nothing (a port of
//   0 stays 0). A display corrects one thing: a link speed that is no list
//   entry becomes AUTO on a code-81 slot, with a message.
//
//   Texts are CP932. No Qt.
#pragma once

#include "app/editors/zgtcp/common.h"

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel::zgtcp {

inline constexpr std::size_t kOffLanIp = 512;
inline constexpr std::size_t kOffLanMask = 516;
inline constexpr std::size_t kOffLanGateway = 520;
inline constexpr std::size_t kOffLinkSpeed = 524;
inline constexpr std::size_t kOffServer1 = 525;
inline constexpr std::size_t kOffServer2 = 529;
inline constexpr std::size_t kOffSchedule = 536;
inline constexpr std::size_t kOffPort1 = 551;
inline constexpr std::size_t kOffPort2 = 553;
inline constexpr int kSchedules = 5;

// The items of the sheet's lists (UTF-8): setting numbers, enable, hours,
// minutes (two digits), link speeds.
std::span<const std::string_view> JournalSettingItems();
std::span<const std::string_view> JournalEnableItems();
std::vector<std::string> JournalHourItems();
std::vector<std::string> JournalMinuteItems();
std::span<const std::string_view> LinkSpeedItems();
// The code of link-speed item `index` (0, 2, 3, 4, 5); -1 outside the list.
int LinkSpeedCode(int index);

// What the sheet shows of the images.
struct JournalView {
  std::array<std::string, 4> server1, server2, lan, mask, gateway;
  std::string port1, port2;
  bool enabled = false;           // the shown setting's bit 7
  int hour = -1;                  // list position, -1 when no valid BCD hour
  int minute = -1;
  std::array<bool, 7> days{};     // Monday .. Sunday
  int linkSpeed = -1;             // list position, -1 none
  bool linkSpeedCorrected = false;
};
// The view of schedule setting `setting` (0..4). On a code-81 slot a link
// speed that is no list entry is set to AUTO (0) in all four images first.
JournalView JournalDisplay(SetupSlotRecord& rec, int setting, int protocolCode);
// The message of that correction (UTF-8) and its title.
std::string_view LinkSpeedCorrectedText();
std::string_view JournalTitle();

// A typed text of an address or port box: "txtJnl_0".."txtJnl_4",
// "txtJnl2_0".."txtJnl2_4", "txtJnl3_0".."_3" (the mask follows the address:
// the class's default mask), "txtJnl4_0".."_3", "txtJnl5_0".."_3". False for
// another name.
bool StoreJournalBox(SetupSlotRecord& rec, std::string_view control, std::string_view text);
// The text a port box shows once left: its number forced into 1..65535.
std::string JournalPortText(std::string_view text);

// StoreJnlSchedule: setting `setting` (0..4) from the shown controls.
void StoreJnlSchedule(SetupSlotRecord& rec, int setting, bool enabled, int hour, int minute,
                      const std::array<bool, 7>& days);
// The link speed of list position `index` into all four images.
void StoreLinkSpeed(SetupSlotRecord& rec, int index);

enum class KeyUpdate { Ok, BadLength, Mismatch };
// The cipher-key update: each text has 0 or 8 to 30 characters, and both
// are equal.
KeyUpdate CheckKeyUpdate(std::string_view key, std::string_view again);
// Messages (UTF-8): length, mismatch, done.
std::string_view KeyUpdateText(KeyUpdate k);

// PrintJnl without its heading: the label/value rows (label width 25) of
// the two servers (from what the boxes show), the five schedule settings
// (from image 0) and the external LAN interface. CP932.
struct JournalPrinted {
  std::array<std::string, 2> serverHeading;   // frame captions
  std::array<std::string, 4> serverLabels;    // "IPｱﾄﾞﾚｽ", "ﾎﾟｰﾄNo", "FTPﾛｸﾞｲﾝID", "FTPﾛｸﾞｲﾝﾊﾟｽﾜｰﾄﾞ"
  std::array<std::array<std::string, 4>, 2> serverIp;
  std::array<std::string, 2> port, id, password;
  std::string disabledText;                   // the second item of the enable list
  std::string lanHeading;
  std::array<std::string, 3> lanLabels;       // "IPｱﾄﾞﾚｽ", "ﾈｯﾄﾏｽｸ", "ﾘﾝｸ速度"
  std::array<std::string, 4> lanIp, lanMask;
  std::string linkSpeed;
};
std::vector<std::string> JournalPrintLines(const JournalPrinted& shown, ConstImage image0);

}  // namespace kiptel::zgtcp

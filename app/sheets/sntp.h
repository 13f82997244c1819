// SNTP settings of a slot and the logic of the setup editors' SNTP sheet.
//
// Principles of operation
//   A slot's time-correction settings live in its extension area (`ExtArea`,
//   bytes 80 to 95, in the second transfer block): the switch (255 on, any
//   other value off), the time server address, the own UDP port (16-bit
//   little-endian), the daily set time and up to five set days of the month
//   (packed decimal; day 0 = none, "--"), the sampling count and the
//   response wait.
//
//   `DispSntpTab` shows them on a line-protocol editor's sheet, where a
//   stored 0 stands for a default (port 123, count 1, wait 30);
//   `DispSntpTabTcp` on the Zengin TCP/IP and TLS editors' sheet, where only
//   the time server is editable and 0 stays 0. Both clamp out-of-range values
//   to their limits and write the shown value back into the area (without
//   setting SlotModified), so the area holds what the sheet shows.
//   `CheckSntpInput` puts the five chosen days into ascending order, each
//   once, with "--" last.
//
//   The procedures reach the window's controls by name (`SheetForm`,
//   snmp_form.h): `cboSntp`, `txtSntpIp_0..4`, `cboSntpNum_0..1`,
//   `cboSntpTime_0..1`, `cboSntpDay_0..4`, `cmdDebug`, `txtDebug`.
#pragma once

#include "app/setupdata/slot_state.h"
#include "app/sheets/snmp_form.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kiptel {

// ---- layout inside ExtArea ------------------------------------------------------

inline constexpr std::size_t kSntpOffSwitch = 80;   // 255 on
inline constexpr std::size_t kSntpOffServer = 81;   // 4 octets
inline constexpr std::size_t kSntpOffPort = 85;     // 16-bit LE, 0..32767
inline constexpr std::size_t kSntpOffHour = 87;     // BCD 0x00..0x23
inline constexpr std::size_t kSntpOffMinute = 88;   // BCD 0x00..0x59
inline constexpr std::size_t kSntpOffDays = 89;     // 5 x BCD 0x01..0x31, 0 none
inline constexpr std::size_t kSntpOffSamples = 94;  // 1..10
inline constexpr std::size_t kSntpOffWait = 95;     // 1..60 seconds
inline constexpr int kSntpDayCount = 5;
inline constexpr std::uint8_t kSntpOn = 255;
inline constexpr std::uint16_t kSntpDefaultPort = 123;
inline constexpr std::uint8_t kSntpDefaultSamples = 1;
inline constexpr std::uint8_t kSntpDefaultWait = 30;
inline constexpr std::uint8_t kSntpMaxSamples = 10;
inline constexpr std::uint8_t kSntpMaxWait = 60;

// ---- the settings as values -------------------------------------------------------

struct SntpSettings {
  bool on = false;
  std::array<std::uint8_t, 4> server{};
  std::uint16_t port = 0;
  std::uint8_t hour = 0, minute = 0;          // binary
  std::array<std::uint8_t, kSntpDayCount> days{};  // binary; 0 none
  std::uint8_t samples = 0, wait = 0;          // as stored; 0 means the default
  bool operator==(const SntpSettings&) const = default;
};

// Reads the settings from a whole extension area (3,072 bytes; throws
// SetupRangeError for a shorter span); packed decimal is decoded.
SntpSettings ReadSntpSettings(std::span<const std::uint8_t> ext);
// Writes them: the switch as 255 or 0, time and days as packed decimal.
void WriteSntpSettings(std::span<std::uint8_t> ext, const SntpSettings& s);

// ---- sheet procedures -------------------------------------------------------------

// Shows the SNTP settings of CurSlot on a line-protocol editor's sheet;
// cmdDebug and txtDebug are visible exactly in the service mode.
void DispSntpTab(SheetForm& form, SetupCtx ctx);
void DispSntpTab(SheetForm& form);
// The same for the Zengin TCP/IP and TLS editors.
void DispSntpTabTcp(SheetForm& form, SetupCtx ctx);
void DispSntpTabTcp(SheetForm& form);
// Empties the sheet: no choice in any list, every txtSntpIp box empty.
void DispSntpEntry(FormAccess& form);
// Enabled = on for every txtSntpIp, cboSntpNum, cboSntpTime, cboSntpDay.
void EnableSntpControls(FormAccess& form, bool on);
// Enabled = on for every txtSntpIp box, then txtSntpIp_4 (port) disabled.
void EnableSntpIpControls(FormAccess& form, bool on);
// Puts the days chosen in cboSntpDay_0..4 into ascending order without
// repeats, "--" last (an empty sheet stays empty); returns 0. `slot` is not
// used.
std::int32_t CheckSntpInput(FormAccess& form, int slot);

// The ordering of CheckSntpInput on list indices (-1 none, 0 "--", 1..31);
// five lists without a choice (the empty sheet) stay as they are.
std::array<int, kSntpDayCount> SortSntpDays(std::array<int, kSntpDayCount> days);

// ---- edits of the sheet ---------------------------------------------------------------
// What the windows' handlers store into `slot`'s area when the user edits a
// control. Only the address and port boxes set SlotModified. A list choice
// outside the list (or none, -1) stores nothing and answers false.

// The number a box text stands for: the leading decimal number rounded to
// an integer (0 for empty or other text), limited to 0..255 for the address
// boxes 0..3 and to 0..32767 for the port box 4.
std::int32_t SntpBoxValue(int box, std::string_view text);
// txtSntpIp_<box> changed: boxes 0..3 store that server octet, box 4 the
// port; sets SlotModified. False (nothing stored) for another box.
bool StoreSntpIpBox(SetupState& setup, int slot, int box, std::string_view text);
// cboSntp chose "有効" (on) or "無効": byte 80 becomes 255 or 0.
void StoreSntpSwitch(SetupState& setup, int slot, bool on);
// cboSntpNum_<index> chose item `item`: index 0 the sampling count (items
// "1".."10"), 1 the response wait ("1".."60"), stored as item + 1.
bool StoreSntpNum(SetupState& setup, int slot, int index, int item);
// cboSntpTime_<index> chose item `item`: index 0 the hour (0..23), 1 the
// minute (0..59), stored in packed decimal.
bool StoreSntpTime(SetupState& setup, int slot, int index, int item);
// cboSntpDay_<k> chose item `item` (0 "--", 1..31): stored in packed decimal.
bool StoreSntpDay(SetupState& setup, int slot, int k, int item);

}  // namespace kiptel

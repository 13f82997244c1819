// SNMP settings of a slot and the logic of the setup editors' SNMP sheet.
//
// Principles of operation
//   A slot's SNMP settings live in its extension area (`ExtArea`, bytes 256
//   to 2597 of the 3,072-byte area, all in the third transfer block): the
//   agent switch, three agent texts, three manager entries, three trap
//   destinations and the power-on trap choice. Flag bytes are on when not 0;
//   the program writes 255 or 0. A text field is a length byte L (0..255)
//   followed by 255 bytes: L bytes of CP932 text, then zeros. Trap ports are
//   16-bit little-endian, 0 meaning 162.
//
//   The sheet procedures reach the calling window's controls by name
//   (`SheetForm`, snmp_form.h). Every setup editor offers the sheet controls
//   `cboSnmp`, `txtSnmp_0..4`, `cmdSnmp_0..5`, `fraSnmp_2`, `cboSnmpNo_0..1`,
//   `cboSnmpEnb_0..1`, `txtSnmpIp_0..8`, `lblSnmp_3..6` and `cboPowerOnTrap`;
//   the trap dialog "frmSnmpTrap" offers the trap entry controls
//   (`cboSnmpNo_1`, `cboSnmpEnb_1`, `txtSnmpIp_4..8`, `txtSnmp_4`,
//   `cmdSnmp_4`). The procedures only read the record, except where a shown
//   default is written back (trap port 0 -> 162); none sets SlotModified.
//
//   The sheet remembers, program-wide, the slot it showed last and the
//   manager entry shown then (`SnmpTabState`): redisplaying the same slot
//   stays on the entry the user picked, another slot starts on entry 1.
//
//   Every procedure has a form taking the state it works on (tests) and one
//   working on the program's state (App(), Setup(), CurSlot).
#pragma once

#include "app/setupdata/slot_state.h"
#include "app/sheets/snmp_form.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kiptel {

// ---- layout inside ExtArea ------------------------------------------------------

inline constexpr std::size_t kSnmpOffSwitch = 256;
inline constexpr std::size_t kSnmpOffDomain = 257;    // text field "ﾄﾞﾒｲﾝ名"
inline constexpr std::size_t kSnmpOffContact = 513;   // text field "連絡先"
inline constexpr std::size_t kSnmpOffLocation = 769;  // text field "設置場所"
inline constexpr std::size_t kSnmpOffManagers = 1025;
inline constexpr std::size_t kSnmpManagerSize = 261;
inline constexpr std::size_t kSnmpOffTraps = 1808;
inline constexpr std::size_t kSnmpTrapSize = 263;
inline constexpr std::size_t kSnmpOffPowerOnTrap = kExtOffPowerOnTrap;  // 2597
inline constexpr int kSnmpEntryCount = 3;
// Inside an entry: flag byte, four address octets, then (manager) the
// community field, or (trap) the port and the community field.
inline constexpr std::size_t kSnmpEntFlag = 0;
inline constexpr std::size_t kSnmpEntAddr = 1;
inline constexpr std::size_t kSnmpManagerCommunity = 5;
inline constexpr std::size_t kSnmpTrapPort = 5;
inline constexpr std::size_t kSnmpTrapCommunity = 7;
// A text field: length byte + this many bytes.
inline constexpr std::size_t kSnmpTextMax = 255;
inline constexpr std::uint16_t kSnmpDefaultTrapPort = 162;
inline constexpr std::int32_t kSnmpPortMax = 32767;

// Result codes of CheckSnmpInput (messages in errmsg).
inline constexpr std::int32_t kResultSnmpManagerIncomplete = 200100;
inline constexpr std::int32_t kResultSnmpTrapIncomplete = 200101;

// Window name of the trap dialog.
inline constexpr char kSnmpTrapFormName[] = "frmSnmpTrap";

// Entry offsets m and t of entry index 0..2 (0, 261, 522 and 0, 263, 526).
constexpr std::size_t SnmpManagerEntryOffset(int index) { return kSnmpManagerSize * static_cast<std::size_t>(index); }
constexpr std::size_t SnmpTrapEntryOffset(int index) { return kSnmpTrapSize * static_cast<std::size_t>(index); }

// ---- the settings as values -------------------------------------------------------

struct SnmpManagerEntry {
  bool enabled = false;
  std::array<std::uint8_t, 4> addr{};
  std::string community;  // CP932
  bool operator==(const SnmpManagerEntry&) const = default;
};

struct SnmpTrapEntry {
  bool enabled = false;
  std::array<std::uint8_t, 4> addr{};
  std::uint16_t port = 0;  // as stored; 0 means 162
  std::string community;   // CP932
  bool operator==(const SnmpTrapEntry&) const = default;
};

struct SnmpSettings {
  bool on = false;
  std::string domain, contact, location;  // CP932
  std::array<SnmpManagerEntry, kSnmpEntryCount> managers{};
  std::array<SnmpTrapEntry, kSnmpEntryCount> traps{};
  bool powerOnNotify = true;  // byte 2597 is 0
  bool operator==(const SnmpSettings&) const = default;
};

// Reads the settings from a whole extension area (3,072 bytes; throws
// SetupRangeError for a shorter span).
SnmpSettings ReadSnmpSettings(std::span<const std::uint8_t> ext);
// Writes them: flags as 255 or 0, texts cut to 255 bytes at a character
// boundary and zero-filled, ports as given.
void WriteSnmpSettings(std::span<std::uint8_t> ext, const SnmpSettings& s);
// The CP932 text cut to at most 255 bytes without splitting a character.
std::string CutSnmpText(const std::string& text);

// ---- sheet procedures -------------------------------------------------------------

struct SnmpTabState {
  std::int16_t lastSlot = 0;   // slot shown last
  std::int16_t lastEntry = 0;  // manager entry shown then, 0..3 (0: none yet)
};
// The program's one instance.
SnmpTabState& ProgramSnmpTabState();

// Shows the SNMP settings of CurSlot on an editor's sheet.
void DispSnmpTab(SheetForm& form, SetupCtx ctx, SnmpTabState& state);
void DispSnmpTab(SheetForm& form);
// Empties the sheet: switch, agent texts, manager entry, trap area.
void RefreshSnmpTab(SheetForm& form);
// 0 empties the manager controls; 1..3 shows that manager entry of `slot`.
// Other numbers do nothing.
void DispSnmpEntry(SheetForm& form, const SetupState& setup, int slot, int number);
void DispSnmpEntry(SheetForm& form, int number);
// 0 prepares the editor's trap area (power-on list refilled with nothing
// chosen, trap entry controls hidden and disabled); 1..99 shows the power-on
// choice of `slot`; 100 empties the trap entry controls.
void InitSnmpCombos(SheetForm& form, const SetupState& setup, int slot, int number);
void InitSnmpCombos(SheetForm& form, int number);
// Enabled = on for every cmdSnmp, txtSnmp, cboSnmpNo, cboSnmpEnb, txtSnmpIp
// element and cboPowerOnTrap; cboSnmp stays as it is.
void EnableSnmpControls(FormAccess& form, bool on);
// 0 when every enabled entry has an address and a community; else 200100
// (an editor, manager entries, only while cboSnmp is not on "無効") or
// 200101 (the trap dialog, trap entries), after choosing the first faulty
// entry in cboSnmpNo_0 / cboSnmpNo_1 and giving that list the focus.
// Changes no data.
std::int32_t CheckSnmpInput(SheetForm& form, const SetupState& setup, int slot);
std::int32_t CheckSnmpInput(SheetForm& form, int slot);
// In the trap dialog: 100 empties the trap entry controls; 100 + n (n 1..3)
// shows trap entry n of `slot`, storing 162 back for a port of 0. Other codes
// do nothing.
void DispSnmpTrapForm(SheetForm& form, SetupState& setup, int slot, int code);
void DispSnmpTrapForm(SheetForm& form, int code);

// Caption and label of the text input dialog frmSnmp for an item name:
// item + "入力"; item + "を入力して下さい（最大255文字）".
std::string SnmpInputCaption(const std::string& item);
std::string SnmpInputLabel(const std::string& item);
// Shows the text input dialog for `item` starting with `text`; the entered
// text after OK, `text` unchanged after Cancel (or without dialogs).
std::string ShowSnmpInputDialog(Dialogs* dialogs, const std::string& item, const std::string& text);
std::string ShowSnmpInputDialog(const std::string& item, const std::string& text);

// Part 0: the manager entry offset m of the entry chosen in cboSnmpNo_0 (no
// choice: the first); part 1: 0.
std::int32_t GetSnmpEntryOffset(FormAccess& form, int part);
// Part 0: 0; part 1: the trap entry offset t of the entry chosen in
// cboSnmpNo_1 (no choice: the first).
std::int32_t GetSnmpTrapEntryOffset(FormAccess& form, int part);
// ExtArea offset of the text field edited by cmdSnmp_<button> (0..4): 257,
// 513, 769, manager + 1030, trap + 1815, with the trap entry taken as the
// trap dialog does (`trapDialog`) or as an editor does; nullopt otherwise.
std::optional<std::size_t> SnmpTextFieldOffset(FormAccess& form, int button, bool trapDialog);

// ---- edits of the sheet and the trap dialog ----------------------------------------
// What the windows' handlers store into `slot`'s area when the user edits a
// control. Manager controls address the entry chosen in cboSnmpNo_0, trap
// controls the one chosen in cboSnmpNo_1 (no choice: the first).

// The number a box text stands for: the leading decimal number rounded to
// an integer (0 for empty or other text), limited to 0..255 for the address
// boxes 0..7 and to 0..32767 for the port box 8.
std::int32_t SnmpBoxValue(int box, std::string_view text);
// txtSnmpIp_<box> changed: boxes 0..3 store octet box of the manager entry,
// 4..7 octet box - 4 of the trap entry, 8 the trap port; sets SlotModified.
// False (nothing stored) for another box.
bool StoreSnmpIpBox(FormAccess& form, SetupState& setup, int slot, int box, std::string_view text);
// cmdSnmp_<button> (0..4) returned `text` from the input dialog: the text is
// cut to 255 bytes at a character boundary and stored as the button's
// length-prefixed field (SnmpTextFieldOffset); SlotModified unchanged.
// Returns the stored text for the box, nullopt (nothing stored) for another
// button.
std::optional<std::string> StoreSnmpText(FormAccess& form, SetupState& setup, int slot, int button, bool trapDialog,
                                         const std::string& text);
// cboSnmpEnb_<index> (0 manager, 1 trap) chose "有効" (on) or "無効": the
// entry's flag byte becomes 255 or 0; SlotModified unchanged.
void StoreSnmpEntryEnabled(FormAccess& form, SetupState& setup, int slot, int index, bool on);
// cboSnmp chose "有効" (on) or "無効": byte 256 becomes 255 or 0.
void StoreSnmpSwitch(SetupState& setup, int slot, bool on);

}  // namespace kiptel

// Program-wide setup state: the two record tables, the per-slot state arrays
// and the record and extension-area accessors.
//
// Principles of operation
//   `SetupState` holds everything the setup data model keeps for the whole run:
//   two tables of 15 records (standard and X.25 layout), the arrays that say
//   whether a slot holds data, whether it is saved, which slots take part in
//   the running multi-slot operation, which failed and where a slot's data came
//   from, the extension-area work buffer and the main control unit's image.
//   The program uses the one instance `Setup()`, whose
//   layout is the run state's `SlotLayoutX25` (appstate.h); tests make their
//   own over a layout array of their own.
//
//   The data of slot n lives in `x25Records[n]` when `SlotLayoutX25[n]` is 1,
//   otherwise in `stdRecords[n]`; `Record(n)` picks it. `SlotLayoutX25` and
//   `SlotProtocol` follow the slot's protocol code (`LayoutX25ForCode`,
//   `SlotProtocolForCode`): they are set from the ini file at start and when
//   the protocol and LAN settings dialog changes a slot.
//
//   Flags are 16-bit, -1 set, 0 clear. Texts (`SlotSource`, extension-area
//   texts) are CP932 bytes.
//
//   Every accessor checks its slot (0..14), channel and offset; a value outside
//   the record throws `SetupRangeError` and touches nothing. The Ext accessors
//   return -1 (success) otherwise.
//
//   Single-threaded: touched only on the GUI thread.
#pragma once

#include "app/setupdata/defs.h"
#include "app/setupdata/record.h"
#include "platform/cp932.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace kiptel {

using SlotFlags = std::array<Flag16, kSetupSlotCount>;

// SlotSource texts (CP932).
inline constexpr char kSlotSourceDevice[] = "KOB";
// "ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ" (program defaults), half-width katakana.
inline const std::string kSlotSourceDefaults = Cp("ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ");
inline constexpr char kSlotSourceParamMode[] = "Palwyn";

// Protocol kind of a slot (`SlotProtocol`): the protocol code with 3 and 4
// swapped; other codes unchanged.
std::int32_t SlotProtocolForCode(std::int32_t protocolCode);
// 1 when a slot of this protocol code uses the X.25 layout (codes 4 and 5).
std::int32_t LayoutX25ForCode(std::int32_t protocolCode);

using SlotLayoutArray = std::array<std::int32_t, kSetupSlotCount>;

struct SetupState {
  // `layoutX25` is the per-slot layout (1 X.25, else 0) the accessors follow;
  // it must outlive the state.
  explicit SetupState(const SlotLayoutArray* layoutX25);

  // ---- record tables ----
  std::array<SetupSlotRecord, kSetupSlotCount> stdRecords;
  std::array<SetupSlotRecord, kSetupSlotCount> x25Records;

  // ---- slot state arrays ----
  SlotFlags SlotLoaded{};           // record holds setup data
  SlotFlags SlotModified{};         // record holds data no setup file holds
  SlotFlags SlotSelected{};         // takes part in the running operation
  SlotFlags SlotFailed{};           // the running operation failed for it
  std::array<std::string, kSetupSlotCount> SlotSource;  // "KOB", file name (PathText), defaults, "Palwyn", ""
  SlotFlags SlotCopyMark{};         // received data from the slot-copy dialog
  SlotFlags McuSlotTableChanged{};  // MCU editor applied a slot-table change
  std::array<Flag16, kSetupSlotCount + 1> RestartRequest{};  // 0..14 per slot, 15: any set

  // ---- program defaults state ----
  // Default own address per slot from the MCU slot grid (four octets) and
  // whether all four parts were valid numbers.
  std::array<std::array<std::int16_t, 4>, kSetupSlotCount> SlotDefaultIp{};
  SlotFlags SlotDefaultIpValid{};
  // -1 while program defaults run without questions (parameter mode).
  Flag16 QuietDefaults = kFlagClear;

  // ---- channel values ----
  // Destination mode per slot and channel, entry slot + 15 x channel:
  // 0 one destination for the group, 1 destinations differ (the X.25
  // editors store further values).
  std::array<std::int32_t, kSetupSlotCount * kSetupChannelCount> DestIndividual{};
  // INS-P contract code (ASCII) last chosen per line pair (channels 0/1,
  // 2/3); 0 while none was chosen.
  std::array<std::uint8_t, 2> InsPContract{};

  // ---- definition-file default tables ----
  DefTables defs;

  // ---- work buffers ----
  std::array<std::uint8_t, kExtAreaSize> ExtBuffer{};
  std::array<std::uint8_t, kChImageSize> McuSlotImage{};

  // ---- record access ----
  // The record of the slot in the table its layout picks.
  SetupSlotRecord& Record(int slot);
  const SetupSlotRecord& Record(int slot) const;
  bool IsX25(int slot) const;

  // Copies the slot's CommonBlock into out (6,712 bytes).
  void GetSetupCommonBlock(int slot, std::span<std::uint8_t, kCommonBlockSize> out) const;
  // Byte `offset` of the slot's channel image 0 (below 1,024 standard,
  // 4,096 X.25).
  std::uint8_t GetChParamByte(int slot, std::size_t offset) const;
  // Copies slot 0's channel image 0 into McuSlotImage.
  void TakeMcuSlotImage();

  // ---- extension area (offset 0..3071; every byte touched inside) ----
  Flag16 GetExtByte(int slot, std::size_t offset, std::uint8_t& out) const;
  // Little-endian word.
  Flag16 GetExtWord(int slot, std::size_t offset, std::int16_t& out) const;
  // Four bytes into out[0..3]; -1 when any is nonzero, 0 when all are zero.
  Flag16 GetExtIpAddr(int slot, std::size_t offset, std::array<std::uint8_t, 4>& out) const;
  // Appends n bytes (1..255) from offset to text, as they stand (CP932).
  Flag16 GetExtString(int slot, std::size_t offset, std::string& text, std::uint8_t n) const;
  // Empties text; byte L at offset is the length; then L bytes from offset+1.
  Flag16 GetExtLenString(int slot, std::size_t offset, std::string& text) const;
  Flag16 SetExtByte(int slot, std::size_t offset, std::uint8_t value);
  Flag16 SetExtWord(int slot, std::size_t offset, std::int16_t value);
  Flag16 SetExtIpAddr(int slot, std::size_t offset, const std::array<std::uint8_t, 4>& addr);
  // Stores exactly n bytes: the first min(n, L) bytes of the CP932 text, then
  // zeros. A text over 255 bytes is first cut to 255 at a character boundary.
  Flag16 SetExtString(int slot, std::size_t offset, const std::string& text, std::uint8_t n);
  // Stores L (the CP932 byte length, cut to 255 as above) at offset, then,
  // when n is not 0, SetExtString(offset + 1, text, n).
  Flag16 SetExtLenString(int slot, std::size_t offset, const std::string& text, std::uint8_t n);
  // Power-on trap choice of `slot` (the program passes CurSlot): index -1 leaves byte
  // 2597 unchanged, 0 ("notify") stores 0, any other index stores 255.
  void SetExtEnableFlag(int slot, int choiceIndex);

  // ---- helpers for the state arrays ----
  static void ClearAll(SlotFlags& flags);
  static bool AnySet(const SlotFlags& flags);
  // Zeroes both tables, the buffers and every state array; sources empty.
  // The layout stays bound.
  void Reset();

 private:
  const SlotLayoutArray* layoutX25_;
};

// ---- context of the setup rules ------------------------------------------------

struct AppState;
class Dialogs;

// What the setup rules (line modes, X.25 rules, checks, defaults) work on:
// the run state (model, current slot, ini slot table, protocol kinds), the
// setup state, and the dialogs for the few rules that tell the user
// something (may be null: then nothing is shown).
struct SetupCtx {
  AppState& app;
  SetupState& setup;
  Dialogs* dialogs = nullptr;
};

// ---- the program's instance (defined in slot_state_app.cpp) ----------------

// App(), Setup() and Ui().dialogs.
SetupCtx ProgramSetupCtx();

// The program's one instance, over App().SlotLayoutX25. (Inside a GoogleTest
// body write kiptel::Setup(): the test class has a member of that name.)
SetupState& Setup();
// GetSetupCommonBlock for App().CurSlot (used by the sheet printers).
void GetCurCommonBlock(std::span<std::uint8_t, kCommonBlockSize> out);
// SetExtEnableFlag for App().CurSlot: called when the power-on trap choice
// `cboPowerOnTrap` of a setup editor changes.
void SetExtEnableFlag(int choiceIndex);

}  // namespace kiptel

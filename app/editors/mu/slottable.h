// The slot table of the main control unit: the sheet "ｽﾛｯﾄ設定" (slot 0) and
// its apply.
//
// Principles of operation
//   The table is part of slot 0's first channel image: one 16-byte entry per
//   slot, slot s at 512 + 16 s; the sheet shows and edits slots 1 to 12.
//     byte 0  board ID 0 "未装着", 3 LVU, 5 LXU, 6 LTU, 7 LMU, 9 HCU, 10 HMU, 11 HTU
//     1 attribute (0 spare, 1 active), 2 group 1..12, 3 automatic switch-over,
//     4 automatic restart, 5 FB switch (new format 128/129, old 0/1),
//     6..14 FB addresses: new format channel total, then unit and slot
//     address of channels 1..4; old format unit, slot address of channel 1,
//     channel total.
//   The sheet works on the working copy `McuSlotImage` (McuImageWork) and
//   keeps its edits as the texts of a 13 x 17 grid (row s = slot s); every
//   list choice converts the grid into the working copy (`ChangeSlot`) and
//   marks the table pending (`McuSlotTableChanged` of slot 0), which keeps
//   the user on the sheet until "設定" commits it into slot 0's records
//   (both layouts) and the own addresses typed for the slots into theirs,
//   or "ｷｬﾝｾﾙ" throws the edits away. The own address typed for a slot goes
//   to `SlotDefaultIp` / `SlotDefaultIpValid`, each octet held to 0..255 as
//   every octet box holds it (TypedOctet), which the program defaults
//   and the slot copy use; "ｷｬﾝｾﾙ" gives them back as they were before the
//   edits began.
//
//   Texts are CP932. No Qt.
#pragma once

#include "app/editors/mu/common.h"
#include "app/setupdata/slot_state.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kiptel::mu {

inline constexpr int kTableSlots = 12;   // rows 1..12
inline constexpr int kSlotGridCols = 17;
inline constexpr std::size_t kTableFirst = 528;  // entry of slot 1
inline constexpr std::size_t kTableEnd = 720;    // one past slot 12's entry

// Grid columns.
enum SlotCol : int {
  kColOwnIp = 1, kColBoard, kColAttr, kColGroup, kColSwitch, kColRestart, kColFb, kColTotal,
  kColUnit1,  // unit n at kColUnit1 + 2 (n - 1), slot address n one column further
};

// The items of the input lists (UTF-8): cboSlotDataMu(0..6), the FB unit
// address lists and the slot selector.
std::span<const std::string_view> SlotDataItems(int box);
std::span<const std::string_view> FbUnitItems();
std::span<const std::string_view> SlotSelectorItems();
// Labels of the input controls (UTF-8): the own address, cboSlotDataMu(0..6).
std::string_view SlotDataLabel(int box);  // -1: own address

// Slot 0 in the new table format: bit 7 of byte 533 of the working copy set,
// or slot 0 holding no data.
bool McuTableNewFormat(const SetupState& st);

// What DispSlotInp sets up for a row: enabling, list contents and choices.
struct SlotInput {
  int selector = -1;                                   // cboMuSlot item
  std::array<std::string, 4> ownIp;                    // txtSlotDataMu
  std::array<int, 7> data{};                           // cboSlotDataMu items
  std::array<int, 4> unit{};                           // cboFBUnitAddress(1..4) items
  std::array<int, 4> slotAddr{};                       // cboFBSlotAddress(1..4) items
  std::array<std::optional<int>, 4> slotAddrItems{};   // new item count ("0".."n-1"), nullopt: keep
  bool ownIpEnabled = true;
  std::array<bool, 7> dataEnabled{};
  std::array<bool, 4> unitEnabled{};
  std::array<bool, 4> slotAddrEnabled{};
  bool locked = false;                                 // channels 2-4 addresses only shown (old format)
  bool keepAddresses = false;                          // no row: the address lists keep their choice
};

class SlotTableSheet {
 public:
  using Grid = std::array<std::array<std::string, kSlotGridCols>, kTableSlots + 1>;

  explicit SlotTableSheet(SetupState& st) : st_(st) { InitGrid(); }

  const Grid& Cells() const { return grid_; }
  const std::string& Cell(int row, int col) const { return grid_.at(row).at(col); }
  bool Pending() const { return st_.McuSlotTableChanged[0] != 0; }

  // InitGrdSlot: every cell empty but the headings.
  void InitGrid();
  // DispSlotSheet for slot 0 holding data: the old-format address check,
  // then every row. The slots whose slot address the check reset (the
  // notice that names them is due when any is set).
  SlotFlags DispAll(bool newFormat);
  // DispSlot: one row from the working copy.
  void DispSlot(int slot, bool newFormat);
  // FixSlotChannelRange (old format): an active board with FB switch 1 whose
  // slot address leaves no room for its channels gets slot address 0.
  bool FixSlotChannelRange();
  // DispSlotInp for row 1..12 (a negative row clears the controls).
  SlotInput Input(int slot, bool newFormat) const;

  // Edits: a list sets its cell, then ChangeSlot; the own-address boxes set
  // the row's own-address cell. Each marks the table pending.
  void ChooseCell(int slot, int col, const std::string& text, bool newFormat);
  void TypeOwnIp(int slot, const std::array<std::string, 4>& boxes);

  // ChangeSlot: the twelve rows into the working copy and the typed own
  // addresses into SlotDefaultIp.
  void ChangeSlot(bool newFormat);
  // CheckSetupSlotInp: the grid's groups (every mounted board kind).
  std::int32_t CheckInput() const;
  // "設定" after the check passed: ChangeSlot, then the table into slot 0's
  // records (both layouts), the own addresses into the slots' records (with
  // a classful mask where they have none), slot 0 modified, not pending.
  void Commit(bool newFormat);
  // "ｷｬﾝｾﾙ": the working copy from slot 0's record, not pending, the own
  // addresses as they were when the edits began.
  void Cancel();

  // CheckSetupSlot: the groups of the committed table (LVU, LXU, LTU only).
  static std::int32_t CheckCommitted(const SetupState& st);

  // PrintSlot after the sheet head: rows 0..12 with columns 0..6, an empty
  // line, rows 0..12 with column 0 and columns 7..16.
  std::vector<std::string> PrintLines() const;

 private:
  void MarkPending();
  std::string OwnIpCell(int slot) const;

  SetupState& st_;
  Grid grid_;
  SlotFlags addrReset_{};  // FbAddrReset
  // SlotDefaultIp / SlotDefaultIpValid when the pending edits began.
  std::array<std::array<std::int16_t, 4>, kSetupSlotCount> savedIp_{};
  SlotFlags savedIpValid_{};
};

}  // namespace kiptel::mu

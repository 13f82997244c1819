// The rules of the slot picker frmSlotSetup, without its window, and the
// choice of slots of the data menu's device write.
//
// Principles of operation
//   A command that acts on slots shows the picker in one of five modes:
//     1 settings: edit each slot's default mark (SlotTable iCom); the
//       protocol/LAN button is offered;
//     2 choose any slots of the model;
//     3 confirm the slots the caller put into the selection (read only);
//     4 confirm all slots of the model (read only);
//     5 as 2, but custom-protocol slots (code 82) can be neither chosen nor
//       ticked.
//   `SlotPickModel` holds the 15 boxes (0 clear, 1 ticked, 2 ticked and
//   greyed, shown only in modes 3 and 4; any nonzero value counts as chosen),
//   their enabled state and that of the three selection buttons. `Load`
//   prepares them from the slot table, the model's slot range and the
//   caller's selection; `Ok` turns the boxes into the selection.
//
// Single GUI thread only; no window, no dialog.
#pragma once

#include <array>
#include <cstdint>

#include "app/services/appstate.h"
#include "platform/cp932.h"

namespace kiptel {

inline constexpr std::int16_t kPickModeSettings = 1;
inline constexpr std::int16_t kPickModeChoose = 2;
inline constexpr std::int16_t kPickModeConfirm = 3;
inline constexpr std::int16_t kPickModeAll = 4;
inline constexpr std::int16_t kPickModeChooseNoCustom = 5;

// Result code of an empty choice in modes 2 and 5.
inline constexpr std::int32_t kErrNoSlotChosen = 20004;

// "ｽﾛｯﾄが選択されていませんがよろしいですか？" (Yes/No, title ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ)
inline const std::string kMsgNoSlotChosenAsk = Cp("ｽﾛｯﾄが選択されていませんがよろしいですか？");

using PickFlags = std::array<std::int16_t, kAppSlots>;

// What the picker reads of the run state.
struct PickInputs {
  std::array<SlotTableEntry, kAppSlots> slotTable{};
  std::int16_t modelKind = kModelTq5180;
  SlotRangeT slotRange;
  // The selection as the caller left it (read in mode 3).
  PickFlags selected{};
};

// The inputs of the running program.
PickInputs ProgramPickInputs(const PickFlags& selected);

class SlotPickModel {
 public:
  // Outcome of OK.
  enum class OkOutcome {
    Done,         // the selection is written; the dialog closes
    NoSlot,       // modes 2 and 5 with nothing ticked: error 20004, the dialog stays
    AskNoSlot13,  // the TQ-5130 question (kMsgNoSlotChosenAsk) comes next
  };

  // Sets up the boxes and buttons for `mode` (any value other than 1 to 5
  // counts as 2).
  void Load(std::int16_t mode, const PickInputs& in);

  // "全選択", "ﾘｾｯﾄ", "ﾃﾞﾌｫﾙﾄ" and the load's default for mode 5.
  void CheckAll();
  void CheckReset();
  void CheckDefault();
  void CheckDefaultSP();
  // The user clicks a box: clear <-> ticked (nothing when it is disabled).
  void Toggle(int slot);
  void SetBox(int slot, std::int16_t value);

  // OK: writes the selection into `selected` (-1 chosen, 0 not) and, in
  // mode 1, the marks into `slotTable` iCom. On AskNoSlot13 the caller
  // asks the question: Yes -> Finish(), No -> the dialog stays (the
  // selection and marks stay written).
  OkOutcome Ok(PickFlags& selected, std::array<SlotTableEntry, kAppSlots>& slotTable);

  std::int16_t Mode() const { return mode_; }
  std::int16_t Box(int slot) const { return boxes_[static_cast<std::size_t>(slot)]; }
  bool BoxEnabled(int slot) const { return enabled_[static_cast<std::size_t>(slot)]; }
  bool SelectButtonsEnabled() const { return selectButtons_; }
  bool ProtLanEnabled() const { return mode_ == kPickModeSettings; }

 private:
  bool InRange(int slot) const;
  bool IsCustom(int slot) const;
  void Default(bool skipCustomAlways);

  std::int16_t mode_ = kPickModeChoose;
  PickInputs in_;
  std::array<std::int16_t, kAppSlots> boxes_{};
  std::array<bool, kAppSlots> enabled_{};
  bool selectButtons_ = true;
};

// ---- the data menu's device write ------------------------------------------

inline const std::string kMsgSetupNotPrepared = Cp("ｾｯﾄｱｯﾌﾟ情報が用意されていません。");

// Deselects every selected slot that holds no data, or that is a custom
// slot (code 82) whose custom text is empty, and marks it in `failed`
// (cleared first). True when a slot was marked.
bool FilterUnpreparedSlots(PickFlags& selected, const PickFlags& loaded, PickFlags& failed,
                           const std::array<SlotTableEntry, kAppSlots>& slotTable,
                           const std::array<bool, kAppSlots>& customTextEmpty);

// Whether the custom text of each slot is empty, as the custom-protocol
// editor's service (Ui().cus) writes it; every slot counts as empty while no
// such service is installed.
std::array<bool, kAppSlots> ProgramCustomTextEmpty();

}  // namespace kiptel

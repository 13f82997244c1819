// Slot picker rules and the device write's slot filter.
#include "app/shell/slotpick.h"

#include <string>

#include "app/services/ui_services.h"

namespace kiptel {
namespace {

// Decides which slot boxes are ticked and enabled for a picker mode and turns them into a
// selection; two further functions sort out slots that have nothing to write to the device. Load
// has to run first: it copies the inputs, and the tick rules read that copy. Ok takes the slot
// table as a separate argument and writes the marks there, so the copy keeps the old marks until
// the next Load.
constexpr int kSlot13 = 13;

}  // namespace

PickInputs ProgramPickInputs(const PickFlags& selected) {
  const AppState& app = App();
  PickInputs in;
  in.slotTable = app.ini.SlotTable;
  in.modelKind = app.ModelKind;
  in.slotRange = app.SlotRange;
  in.selected = selected;
  return in;
}

bool SlotPickModel::InRange(int slot) const { return slot >= in_.slotRange.first && slot <= in_.slotRange.last; }

bool SlotPickModel::IsCustom(int slot) const { return in_.slotTable[static_cast<std::size_t>(slot)].itejun == 82; }

void SlotPickModel::Load(std::int16_t mode, const PickInputs& in) {
  mode_ = mode >= kPickModeSettings && mode <= kPickModeChooseNoCustom ? mode : kPickModeChoose;
  in_ = in;
  boxes_.fill(0);
  enabled_.fill(false);
  selectButtons_ = true;
  switch (mode_) {
    case kPickModeConfirm:
      selectButtons_ = false;
      for (int s = 0; s < kAppSlots; ++s) boxes_[s] = in_.selected[s] != 0 ? 2 : 0;
      break;
    case kPickModeAll:
      selectButtons_ = false;
      // Slots switched off in the table are ticked here as well; Ok leaves them out of the
      // selection.
      for (int s = 0; s < kAppSlots; ++s) boxes_[s] = InRange(s) ? 2 : 0;
      break;
    case kPickModeChooseNoCustom:
      for (int s = 0; s < kAppSlots; ++s) enabled_[s] = InRange(s) && !IsCustom(s);
      CheckDefaultSP();
      break;
    default:
      for (int s = 0; s < kAppSlots; ++s) enabled_[s] = InRange(s);
      CheckDefault();
      break;
  }
}

void SlotPickModel::CheckAll() {
  for (int s = 0; s < kAppSlots; ++s) {
    if (!InRange(s)) continue;
    if (mode_ == kPickModeChooseNoCustom && IsCustom(s)) continue;
    boxes_[s] = 1;
  }
}

void SlotPickModel::CheckReset() { boxes_.fill(0); }

// A skipped slot keeps the box it had, while the others are overwritten: a box ticked by hand goes
// clear again when its iCom is 0.
void SlotPickModel::Default(bool skipCustomAlways) {
  for (int s = 0; s < kAppSlots; ++s) {
    if (!InRange(s)) continue;
    if ((skipCustomAlways || mode_ == kPickModeChooseNoCustom) && IsCustom(s)) continue;
    boxes_[s] = in_.slotTable[s].iCom != 0 ? 1 : 0;
  }
  // Stands after the loop so that slot 13 ends up ticked on this model even when its iCom is 0.
  if (in_.modelKind == kModelTq5130) boxes_[kSlot13] = 1;
}

void SlotPickModel::CheckDefault() { Default(false); }

void SlotPickModel::CheckDefaultSP() { Default(true); }

void SlotPickModel::Toggle(int slot) {
  if (slot < 0 || slot >= kAppSlots || !enabled_[slot]) return;
  boxes_[slot] = boxes_[slot] != 0 ? 0 : 1;
}

void SlotPickModel::SetBox(int slot, std::int16_t value) {
  if (slot < 0 || slot >= kAppSlots || !enabled_[slot]) return;
  boxes_[slot] = value != 0 ? 1 : 0;
}

SlotPickModel::OkOutcome SlotPickModel::Ok(PickFlags& selected, std::array<SlotTableEntry, kAppSlots>& slotTable) {
  // Cleared before the checks, so the caller's selection is all 0 when NoSlot is returned.
  selected.fill(0);
  if (mode_ == kPickModeChooseNoCustom) mode_ = kPickModeChoose;
  if (mode_ == kPickModeChoose) {
    bool any = false;
    for (auto b : boxes_) any = any || b != 0;
    if (!any) return OkOutcome::NoSlot;
  }
  bool slot13Ticked = false;
  for (int s = 0; s < kAppSlots; ++s) {
    // A slot switched off in the table stays at 0 and keeps its iCom mark.
    if (slotTable[s].bEnable == 0) continue;
    selected[s] = boxes_[s] != 0 ? -1 : 0;
    if (mode_ == kPickModeSettings) {
      slotTable[s].iCom = boxes_[s] != 0 ? 1 : 0;
      if (s == kSlot13 && in_.modelKind == kModelTq5130) slot13Ticked = boxes_[s] != 0;
    }
  }
  if (mode_ != kPickModeChoose) {
    // Modes 3 and 4 enable no box, so they never lead to the question. In mode 1 an unticked or
    // switched-off slot 13 does.
    bool allDisabled = true;
    for (bool e : enabled_) allDisabled = allDisabled && !e;
    if (!allDisabled && in_.modelKind == kModelTq5130 && !slot13Ticked) return OkOutcome::AskNoSlot13;
  }
  return OkOutcome::Done;
}

bool FilterUnpreparedSlots(PickFlags& selected, const PickFlags& loaded, PickFlags& failed,
                           const std::array<SlotTableEntry, kAppSlots>& slotTable,
                           const std::array<bool, kAppSlots>& customTextEmpty) {
  failed.fill(0);
  bool any = false;
  for (int s = 0; s < kAppSlots; ++s) {
    // Passed over before its data is looked at, so an empty slot that nobody chose is not reported
    // as failed.
    if (selected[s] == 0) continue;
    const bool unprepared = loaded[s] == 0 || (slotTable[s].itejun == 82 && customTextEmpty[s]);
    if (!unprepared) continue;
    failed[s] = -1;
    selected[s] = 0;
    any = true;
  }
  return any;
}

std::array<bool, kAppSlots> ProgramCustomTextEmpty() {
  std::array<bool, kAppSlots> empty{};
  for (int s = 0; s < kAppSlots; ++s) {
    // Other slots stay false, which does no harm: the filter looks at this flag only for code 82.
    if (App().ini.SlotTable[s].itejun != 82) continue;
    std::string text;
    if (Ui().cus != nullptr) Ui().cus->WriteExpParamCus(text, static_cast<std::int16_t>(s), false);
    empty[s] = text.empty();
  }
  return empty;
}

}  // namespace kiptel

// Program-default commands on the long-operation frame.
#include "app/services/qt/longop/defaultshooks.h"

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/ui_services.h"

namespace kiptel::ui {

// Hands the steps of the program-default commands to the long-operation frame, turning CP932 texts
// into QString on the way, and the slot choice to the picker. The frame is held by reference and
// the picker by bare pointer, so both must outlive this object.
FrameDefaultsHooks::FrameDefaultsHooks(LongOpFrame& frame, SlotPicker* picker,
                                       std::function<std::int32_t(int)> resetSlot)
    : frame_(frame), picker_(picker), resetSlot_(std::move(resetSlot)) {}

std::int16_t FrameDefaultsHooks::PickSlots(std::array<std::int16_t, kSetupSlotCount>& selected) {
  if (!picker_) return 1;
  const std::int16_t cancelled = picker_->Show(kPickModeDefaults, selected);
  // Done after a cancelled choice too.
  frame_.BringMainToFront();
  return cancelled;
}

void FrameDefaultsHooks::BringMainToFront() { frame_.BringMainToFront(); }

// A nonzero value enables the windows again and ends the wait; 0 begins it.
void FrameDefaultsHooks::SetWaitState(Flag16 on) { frame_.SetWaitState(on != 0); }

void FrameDefaultsHooks::ShowBusy(const std::string& text) { frame_.ShowBusy(FromCp932(text)); }

void FrameDefaultsHooks::HideBusy() { frame_.HideBusy(); }

void FrameDefaultsHooks::ProgressStart(std::int16_t total, std::int16_t start, const std::string& text) {
  frame_.ProgressStart(total, start, FromCp932(text));
}

void FrameDefaultsHooks::ProgressStep() { frame_.ProgressStep(); }

void FrameDefaultsHooks::ProgressEnd() { frame_.ProgressEnd(); }

void FrameDefaultsHooks::ShowResultAndReset() {
  SetupState& st = Setup();
  // RestartRequest goes by reference: the frame reads its marks and then zeroes them, whatever the
  // user answers.
  frame_.ShowResultAndReset(App().ModelKind, st.SlotSelected, st.SlotFailed, st.RestartRequest, resetSlot_);
}

}  // namespace kiptel::ui

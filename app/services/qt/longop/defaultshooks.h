// The program's side of the program-default commands (defaults.h): their
// busy window, wait state, progress and result list go to the main window's
// long-operation frame, their slot choice to the slot picker, and the resets
// of the Zengin package records to the installed package editors.
#pragma once

#include <cstdint>
#include <functional>

#include "app/setupdata/defaults.h"

namespace kiptel {
class SlotPicker;
}

namespace kiptel::ui {

class LongOpFrame;

class FrameDefaultsHooks : public DefaultsHooks {
 public:
  // `picker` may be null (every pick is then cancelled); `resetSlot` resets
  // one slot for the restart offer of the result list and returns 0 when it
  // did (empty: no slot can be reset).
  FrameDefaultsHooks(LongOpFrame& frame, SlotPicker* picker, std::function<std::int32_t(int)> resetSlot = {});

  std::int16_t PickSlots(std::array<std::int16_t, kSetupSlotCount>& selected) override;
  void BringMainToFront() override;
  void SetWaitState(Flag16 on) override;
  void ShowBusy(const std::string& text) override;
  void HideBusy() override;
  void ProgressStart(std::int16_t total, std::int16_t start, const std::string& text) override;
  void ProgressStep() override;
  void ProgressEnd() override;
  // The result list over App().ModelKind and Setup()'s SlotSelected,
  // SlotFailed and RestartRequest.
  void ShowResultAndReset() override;

 private:
  LongOpFrame& frame_;
  SlotPicker* picker_;
  std::function<std::int32_t(int)> resetSlot_;
};

}  // namespace kiptel::ui

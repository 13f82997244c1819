// The main window's side of the device commands (devicectl.h): busy window,
// wait state, progress, waits and result lists go to its long-operation
// frame, the mode dialog is frmDiag, the parameter write goes to the active
// setup editor.
#pragma once

#include <memory>

#include "app/deviceops/devicectl.h"

namespace kiptel {

class MainWindowBase;

class FrameDevOpHooks : public DevOpHooks {
 public:
  explicit FrameDevOpHooks(MainWindowBase& w);
  ~FrameDevOpHooks() override;

  // The program-default hooks of the same window (TAU-FROM load).
  DefaultsHooks& Base() { return *base_; }

  void BringMainToFront() override;
  void SetWaitState(Flag16 on) override;
  void ShowBusy(const std::string& text) override;
  void HideBusy() override;
  void ProgressStart(std::int16_t total, std::int16_t start, const std::string& text) override;
  void ProgressStep() override;
  void ProgressEnd() override;
  void ShowResultAndReset() override;
  void WaitTimerTicks(int intervalMs, int count) override;
  void WaitTimerSteps(int intervalMs, int count) override;
  void ShowSlotErrorList(const std::string& text) override;
  bool AskDiagMode(std::int16_t& mode) override;
  void DataKobWrite2(int kind) override;

 private:
  MainWindowBase& w_;
  std::unique_ptr<DefaultsHooks> base_;
};

}  // namespace kiptel

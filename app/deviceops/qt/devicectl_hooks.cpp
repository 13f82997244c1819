// The device commands' hooks on the main window.
#include "app/deviceops/qt/devicectl_hooks.h"

#include "app/deviceops/qt/devicectl_diag.h"
#include "app/services/childwin.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/windows/mainwindow_base.h"

namespace kiptel {

// The window is kept by reference and must outlive these hooks. Busy, progress and result calls
// are passed to the default hooks made here, while the timer waits and the error list go straight
// to the window's frame.
FrameDevOpHooks::FrameDevOpHooks(MainWindowBase& w) : w_(w), base_(w.MakeDefaultsHooks()) {}
FrameDevOpHooks::~FrameDevOpHooks() = default;

void FrameDevOpHooks::BringMainToFront() { base_->BringMainToFront(); }
void FrameDevOpHooks::SetWaitState(Flag16 on) { base_->SetWaitState(on); }
void FrameDevOpHooks::ShowBusy(const std::string& text) { base_->ShowBusy(text); }
void FrameDevOpHooks::HideBusy() { base_->HideBusy(); }
void FrameDevOpHooks::ProgressStart(std::int16_t total, std::int16_t start, const std::string& text) {
  base_->ProgressStart(total, start, text);
}
void FrameDevOpHooks::ProgressStep() { base_->ProgressStep(); }
void FrameDevOpHooks::ProgressEnd() { base_->ProgressEnd(); }
void FrameDevOpHooks::ShowResultAndReset() { base_->ShowResultAndReset(); }
void FrameDevOpHooks::WaitTimerTicks(int intervalMs, int count) { w_.Frame().WaitTimerTicks(intervalMs, count); }
void FrameDevOpHooks::WaitTimerSteps(int intervalMs, int count) { w_.Frame().WaitTimerSteps(intervalMs, count); }
void FrameDevOpHooks::ShowSlotErrorList(const std::string& text) {
  // The text arrives as CP932 and is converted for Qt. The failure marks come from the shared
  // setup state, so they must still be those of the command just run.
  w_.Frame().ShowSlotErrorList(ui::FromCp932(text), Setup().SlotFailed);
}
bool FrameDevOpHooks::AskDiagMode(std::int16_t& mode) {
  DiagModeDialog dlg(&w_);
  const bool ok = dlg.exec() == QDialog::Accepted;
  // Mode is written only on OK; after a cancel the caller's variable keeps its old value.
  if (ok) mode = dlg.Mode();
  return ok;
}
void FrameDevOpHooks::DataKobWrite2(int kind) {
  ChildWindowInterface* child = w_.ActiveChild();
  // Does nothing if no child window is active or the active one is of another kind.
  if (child && child->Kind() == kind) child->DataKobWrite2();
}

}  // namespace kiptel

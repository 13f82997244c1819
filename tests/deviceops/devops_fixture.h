// Shared fixture of the device-command tests: the program-wide state reset,
// the window fakes and the device fake installed, and hooks that log what
// the commands ask of the windows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/deviceops/devicectl.h"
#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"
#include "tests/support/temp_folder.h"

namespace kiptel::testing {

// Each hook leaves one text in log, so a test can check what was asked for and in what order,
// while diagAnswer and diagMode script the mode dialog.
struct LogHooks : DevOpHooks {
  std::vector<std::string> log;
  SlotFlags selectedAtResult{};
  SlotFlags failedAtResult{};
  int results = 0;
  bool diagAnswer = true;
  std::int16_t diagMode = 1;

  void SetWaitState(Flag16 on) override { log.push_back(on ? "wait:on" : "wait:off"); }
  void ShowBusy(const std::string& text) override { log.push_back("busy:" + text); }
  void HideBusy() override { log.push_back("hide"); }
  void ProgressStart(std::int16_t total, std::int16_t, const std::string&) override {
    log.push_back("progress:" + std::to_string(total));
  }
  void ProgressStep() override { log.push_back("step"); }
  void ProgressEnd() override { log.push_back("end"); }
  void ShowResultAndReset() override {
    // Copied at this moment, so a test sees the flags as the result list would, whatever the
    // command does to them afterwards.
    selectedAtResult = kiptel::Setup().SlotSelected;
    failedAtResult = kiptel::Setup().SlotFailed;
    ++results;
    log.push_back("result");
  }
  void WaitTimerTicks(int ms, int n) override { log.push_back("ticks:" + std::to_string(ms) + "x" + std::to_string(n)); }
  void WaitTimerSteps(int ms, int n) override { log.push_back("steps:" + std::to_string(ms) + "x" + std::to_string(n)); }
  void ShowSlotErrorList(const std::string& text) override {
    // Only the failed flags are copied; selectedAtResult keeps its earlier value.
    failedAtResult = kiptel::Setup().SlotFailed;
    log.push_back("errorlist:" + text);
  }
  bool AskDiagMode(std::int16_t& mode) override {
    log.push_back("diagdialog");
    // On a cancel, mode stays as the caller had it.
    if (diagAnswer) mode = diagMode;
    return diagAnswer;
  }
  void DataKobWrite2(int kind) override { log.push_back("write2:" + std::to_string(kind)); }

  // Counts whole entries: "write2:1" does not match "write2:10".
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& e : log) n += e == entry ? 1 : 0;
    return n;
  }
};

// App() and Setup() are shared by the whole program, so they are reset both before and after each
// test.
class DevOpsTest : public ::testing::Test {
 protected:
  DevOpsTest() {
    ResetAppState();
    kiptel::Setup().Reset();
    App().AppTitle = kAppTitleMain;
    ui.dialogs.AnswerAllMessages(kAnswerOk);  // plain message boxes; questions are scripted
  }
  ~DevOpsTest() override {
    ResetAppState();
    kiptel::Setup().Reset();
  }
  // Sets the kind and the range derived from it together, so that the two cannot disagree.
  void SetModel(std::int16_t kind) {
    App().ModelKind = kind;
    App().SlotRange = ModelSlotRange(kind);
  }
  DevOpCtx Ctx() { return ProgramDevOpCtx(hooks); }
  // The OK default is set again after clearing, as in the constructor: plain boxes without a
  // scripted answer depend on it.
  void ClearDialogs() {
    ui.dialogs.Clear();
    ui.dialogs.AnswerAllMessages(kAnswerOk);
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui.dialogs.messages()) out.push_back(m.text);
    return out;
  }
  // The slots (0..14) set in `flags`.
  static std::vector<int> Slots(const SlotFlags& flags) {
    // The result is in ascending order, so expected lists must be too; any value but 0 counts as
    // set.
    std::vector<int> out;
    for (int s = 0; s < kSetupSlotCount; ++s)
      if (flags[static_cast<std::size_t>(s)] != 0) out.push_back(s);
    return out;
  }

  FakeUi ui;
  FakeDevice dev;
  LogHooks hooks;
  TempFolder tmp{"devops"};
};

}  // namespace kiptel::testing

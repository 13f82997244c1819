// Reset, self-diagnosis, table-area initialisation, parameter write and
// program conversion against a scripted device.
#include <fstream>

#include "app/deviceops/devicectl.h"
#include "app/services/errmsg.h"
#include "app/setupdata/taufrom.h"
#include "tests/deviceops/devops_fixture.h"

namespace kiptel::testing {
namespace {

using DeviceCtlTest = DevOpsTest;

// Flattens each recorded call to its name and slot, for example "KobReset 14", so that one vector
// comparison checks the calls, their order and their slots. Arguments are left out; a test that
// needs them reads dev.calls() itself.
std::vector<std::string> CallTexts(const FakeDevice& dev) {
  std::vector<std::string> out;
  for (const auto& c : dev.calls()) out.push_back(c.name + " " + std::to_string(c.slot));
  return out;
}

// One row: chosen is both the picker's answer and the selection expected when the result list is
// asked for, and calls is written in the form CallTexts gives.
struct ResetCase {
  const char* name;
  std::int16_t model;
  bool lan;
  std::vector<int> chosen;
  std::vector<std::string> calls;
  std::vector<int> failed;
};

// With slots 13 and 14 chosen on the 5160, the serial line gets one request for slot -1, while the
// LAN gets StartLan, LKobReset and EndLan for each slot. Slot 14 alone is sent as 14, but the
// 5130's slot 13 alone already becomes -1 on the serial line.
TEST_F(DeviceCtlTest, ResetByModelConnectionAndChoice) {
  const ResetCase cases[] = {
      {"mcu serial", kModelTq5180, false, {0}, {"KobReset 0"}, {}},
      {"mcu lan", kModelTq5180, true, {0}, {"StartLan -1", "LKobReset 0", "EndLan 0"}, {}},
      {"5160 one slot", kModelTq5160, false, {14}, {"KobReset 14"}, {}},
      {"5160 both serial", kModelTq5160, false, {13, 14}, {"KobReset -1"}, {}},
      {"5160 both lan", kModelTq5160, true, {13, 14},
       {"StartLan -1", "LKobReset 13", "EndLan 13", "StartLan -1", "LKobReset 14", "EndLan 14"}, {}},
      {"5130 serial", kModelTq5130, false, {13}, {"KobReset -1"}, {}},
      {"5130 lan", kModelTq5130, true, {13}, {"StartLan -1", "LKobReset 13", "EndLan 13"}, {}},
  };
  for (const auto& k : cases) {
    dev.Clear();
    hooks.log.clear();
    SetModel(k.model);
    App().ConnIsLan = k.lan ? -1 : 0;
    ui.slotPicker.ExpectOk(k.chosen);
    auto c = Ctx();
    ResetCommand(c);
    EXPECT_EQ(CallTexts(dev), k.calls) << k.name;
    EXPECT_EQ(Slots(hooks.selectedAtResult), k.chosen) << k.name;
    EXPECT_EQ(Slots(hooks.failedAtResult), k.failed) << k.name;
  }
  // The picker is not cleared between rows, so its modes add up over all seven: 3 for the two 5180
  // rows, 2 for the five others.
  EXPECT_EQ(ui.slotPicker.modes(), (std::vector<std::int16_t>{3, 3, 2, 2, 2, 2, 2}));
}

// The one scripted 335 goes to the first StartLan. It costs slot 13 its LKobReset and EndLan, yet
// slot 14 is still reset.
TEST_F(DeviceCtlTest, LanWholeModelResetGoesOnAfterAnUnreachableSlot) {
  SetModel(kModelTq5160);
  App().ConnIsLan = -1;
  ui.slotPicker.ExpectOk({13, 14});
  dev.Return("StartLan", 335);
  auto c = Ctx();
  ResetCommand(c);
  EXPECT_EQ(CallTexts(dev), (std::vector<std::string>{"StartLan -1", "StartLan -1", "LKobReset 14", "EndLan 14"}));
  EXPECT_EQ(Slots(hooks.failedAtResult), (std::vector<int>{13}));
  EXPECT_TRUE(Messages().empty());  // the result list only
  EXPECT_EQ(hooks.Count("ticks:1000x2"), 1);
}

// Unlike the LAN reset of two slots, a reset by one request reports its error in a box as well as
// in the failed flags.
TEST_F(DeviceCtlTest, SingleResetFailureShowsItsMessage) {
  SetModel(kModelTq5180);
  ui.slotPicker.ExpectOk({0});
  dev.Return("KobReset", 7521);
  auto c = Ctx();
  ResetCommand(c);
  EXPECT_EQ(Messages(), (std::vector<std::string>{GetErrMsg(7521)}));
  EXPECT_EQ(Slots(hooks.failedAtResult), (std::vector<int>{0}));
  EXPECT_EQ(hooks.Count("steps:1000x2"), 0);
}

// The empty log shows how early the refusal comes: the mode dialog would have logged "diagdialog"
// and the result list "result".
TEST_F(DeviceCtlTest, SerialOnlyCommandsRefuseTheLan) {
  App().ConnIsLan = -1;
  auto c = Ctx();
  DiagCommand(c);
  InitTblCommand(c);
  EXPECT_EQ(Messages(), (std::vector<std::string>{kLanNotSupported, kLanNotSupported}));
  EXPECT_TRUE(dev.calls().empty());
  EXPECT_TRUE(hooks.log.empty());
}

// Even with slots 1 to 12 all chosen, the request is split into twelve calls, slot by slot,
// instead of one with slot -1.
TEST_F(DeviceCtlTest, DiagnosisOnTheMcuModelNeverAddressesTheWholeDevice) {
  SetModel(kModelTq5180);
  std::vector<int> all;
  for (int s = 1; s <= 12; ++s) all.push_back(s);
  ui.slotPicker.ExpectOk(all);
  hooks.diagMode = 1;
  auto c = Ctx();
  DiagCommand(c);
  ASSERT_EQ(dev.calls().size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(dev.calls()[i].name, "ExecDiag");
    EXPECT_EQ(dev.calls()[i].slot, static_cast<std::int32_t>(i + 1));
    EXPECT_EQ(dev.calls()[i].args, (std::vector<std::int32_t>{1}));
  }
  EXPECT_EQ(App().SlotRange.first, 0);  // restored after the picker
  EXPECT_EQ(DiagMode(), 1);
  EXPECT_EQ(hooks.Count("ticks:2500x1"), 12);
}

// Two picker answers are queued, one for each command. InitTbl fails on its single request for
// slot -1, and since that request stood for both slots, both 13 and 14 are marked failed.
TEST_F(DeviceCtlTest, WholeDeviceRequestWhenEveryModelSlotIsChosen) {
  SetModel(kModelTq5160);
  ui.slotPicker.ExpectOk({13, 14});
  ui.slotPicker.ExpectOk({13, 14});
  dev.Return("InitTbl", 9521);
  auto c = Ctx();
  DiagCommand(c);
  InitTblCommand(c);
  EXPECT_EQ(CallTexts(dev), (std::vector<std::string>{"ExecDiag -1", "InitTbl -1"}));
  EXPECT_EQ(Slots(hooks.failedAtResult), (std::vector<int>{13, 14}));
  EXPECT_TRUE(Messages().empty());
}

// Slot 2 succeeds, slot 4 fails with 9021, and the answer No stops the run. Slots 6 and 8 are
// never sent but count as failed along with 4, while the selection still holds all four.
TEST_F(DeviceCtlTest, StoppingAfterAFailureMarksTheRemainingSlots) {
  SetModel(kModelTq5180);
  for (int pass = 0; pass < 2; ++pass) {
    dev.Clear();
    ClearDialogs();
    ui.slotPicker.ExpectOk({2, 4, 6, 8});
    const char* name = pass == 0 ? "ExecDiag" : "InitTbl";
    dev.Return(name, 0);
    dev.Return(name, 9021);
    ui.dialogs.ExpectMessage(kAnswerNo);
    auto c = Ctx();
    if (pass == 0) DiagCommand(c); else InitTblCommand(c);
    EXPECT_EQ(dev.calls().size(), 2u) << name;
    EXPECT_EQ(Slots(hooks.failedAtResult), (std::vector<int>{4, 6, 8})) << name;
    EXPECT_EQ(Slots(hooks.selectedAtResult), (std::vector<int>{2, 4, 6, 8})) << name;
  }
}

// DiagMode starts at 2 because the hook's own diagMode is 1: a mode taken over despite the cancel
// would show.
TEST_F(DeviceCtlTest, CancelledModeDialogSendsNothing) {
  hooks.diagAnswer = false;
  DiagMode() = 2;
  auto c = Ctx();
  DiagCommand(c);
  EXPECT_EQ(DiagMode(), 2);
  EXPECT_TRUE(ui.slotPicker.modes().empty());
  EXPECT_TRUE(dev.calls().empty());
}

// Slot 2 has no setup data: it is marked failed and taken out of the selection, and the write goes
// on with 1 and 3. The log fixes the order, error list first.
TEST_F(DeviceCtlTest, ParameterWriteListsSlotsWithoutSetupData) {
  kiptel::Setup().SlotLoaded[1] = kFlagSet;
  kiptel::Setup().SlotLoaded[3] = kFlagSet;
  ui.slotPicker.ExpectOk({1, 2, 3});
  auto c = Ctx();
  ParamWriteCommand(c, int(ChildKind::SetupInfo));
  EXPECT_EQ(ui.children.queried.size(), 1u);
  // Filled by ShowSlotErrorList here; ShowResultAndReset is not called, as the log below shows.
  EXPECT_EQ(Slots(hooks.failedAtResult), (std::vector<int>{2}));
  EXPECT_EQ(Slots(kiptel::Setup().SlotSelected), (std::vector<int>{1, 3}));
  EXPECT_EQ(hooks.log, (std::vector<std::string>{std::string("errorlist:") + kMsgSetupNotPrepared, "write2:0"}));
  EXPECT_EQ(ui.slotPicker.modes(), (std::vector<std::int16_t>{kPickModeParamWrite}));
}

TEST_F(DeviceCtlTest, ParameterWriteOnlyFromSetupEditors) {
  struct {
    int kind;
    bool writes;
    bool queries;
  } cases[] = {
      {int(ChildKind::MaintInfo), false, false}, {int(ChildKind::SetupInfoCus), false, false}, {-1, false, false},
      {int(ChildKind::SetupInfoSDLC), true, false}, {int(ChildKind::SetupInfoBkaihan), true, false},
      {int(ChildKind::SetupInfoZtcp), true, true},
  };
  for (const auto& k : cases) {
    hooks.log.clear();
    ui.children.queried.clear();
    if (k.writes) ui.slotPicker.ExpectOk({1});
    auto c = Ctx();
    ParamWriteCommand(c, k.kind);
    EXPECT_EQ(hooks.Count("write2:" + std::to_string(k.kind)), k.writes ? 1 : 0) << k.kind;
    EXPECT_EQ(ui.children.queried.size(), k.queries ? 1u : 0u) << k.kind;
  }
  // A refused slot change ends the command before the picker.
  ui.children.slotChangeAnswer[0] = 200020;
  auto c = Ctx();
  ParamWriteCommand(c, 0);
  EXPECT_EQ(hooks.Count("write2:0"), 0);
}

// The single entry in started shows that the first call, made without the file, never ran the
// start callback.
TEST_F(DeviceCtlTest, ConversionNeedsItsBatchFile) {
  const auto bat = tmp.path / "Fileconv.bat";
  std::vector<std::string> started;
  auto start = [&](const std::string& p) {
    started.push_back(p);
    return true;
  };
  EXPECT_EQ(ConvertCommand(bat, start), 200019);
  EXPECT_EQ(Messages(), (std::vector<std::string>{GetErrMsg(200019)}));
  { std::ofstream(bat) << "rem\r\n"; }
  EXPECT_EQ(ConvertCommand(bat, start), 0);
  EXPECT_EQ(started, (std::vector<std::string>{bat.string()}));
}


TEST_F(DeviceCtlTest, TauFromLoadOnlyFromTheActiveBscEditor) {
  struct {
    const char* name;
    int active;   // active child kind, -1 none open
    bool lan;
    // In the rows below, a set flag leads to the board being checked over the LAN; a clear one has
    // the user asked before any device call.
    Flag16 check;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
  } cases[] = {
      {"no child", -1, true, kFlagSet, {}, {}},
      {"MU editor", int(ChildKind::SetupInfoMu), true, kFlagSet, {}, {}},
      {"serial", int(ChildKind::SetupInfo), false, kFlagSet, {}, {}},
      {"not an INS board", int(ChildKind::SetupInfo), true, kFlagSet, {"StartLan", "LGetComData", "EndLan"},
       {kTauNotInsDirect}},
      {"user declines", int(ChildKind::SetupInfo), true, kFlagClear, {}, {kTauAskStart}},
  };
  App().CurSlot = 5;
  for (const auto& k : cases) {
    dev.Clear();
    ClearDialogs();
    ResetAppState();
    App().CurSlot = 5;
    App().AppTitle = kAppTitleMain;
    kiptel::Setup().SlotSelected[2] = kFlagSet;  // left by an earlier command
    if (k.active >= 0) {
      App().WindowRegistry.SetOpen(k.active, true);
      App().WindowRegistry.SetActive(k.active, true);
    }
    App().ConnIsLan = k.lan ? -1 : 0;
    if (k.check == kFlagClear) ui.dialogs.ExpectMessage(kAnswerNo);
    std::vector<bool> enabled;
    DefaultsHooks plain;
    TauFromCtx t = ProgramTauFromCtx(plain);
    TauFromCommand(t, k.active, k.check, 2, [&](bool on) { enabled.push_back(on); });
    EXPECT_EQ(dev.Names(), k.calls) << k.name;
    EXPECT_EQ(Messages(), k.messages) << k.name;
    // The enable callback goes off and on again in every row with the BSC editor active, the
    // serial row included, although that one makes no device call.
    const bool runs = k.active == int(ChildKind::SetupInfo);
    EXPECT_EQ(enabled, runs ? (std::vector<bool>{false, true}) : std::vector<bool>{}) << k.name;
    if (runs) {
      EXPECT_EQ(Slots(kiptel::Setup().SlotSelected), (std::vector<int>{5})) << k.name;
    }
  }
}

}  // namespace
}  // namespace kiptel::testing

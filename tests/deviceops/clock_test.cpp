// Reading and setting device clocks: texts, the calls per connection, the
// per-slot failure handling of a set.
#include <gtest/gtest.h>

#include "app/deviceops/clockdlg.h"
#include "app/services/ui_services.h"
#include "tests/deviceops/hooks_recorder.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

using testing::FakeDevice;
using testing::FakeUi;
using testing::RecordingHooks;

TEST(ClockTexts, TwoDigitFieldsAndYearModulo100) {
  // "24年01月05日", "00時05分09秒"
  EXPECT_EQ(ClockDateText({24, 1, 5}), "24\x94N" "01\x8C\x8E" "05\x93\xFA");
  // The literals are split because a hex escape takes in every hex digit that follows it: without
  // the break, the digits of "05" would become part of \x9E's neighbour instead of text.
  EXPECT_EQ(ClockTimeText({0, 5, 9}), "00\x8E\x9E" "05\x95\xAA" "09\x95\x62");
  struct Case {
    int year, expected;
  } cases[] = {{2024, 24}, {2100, 0}, {1999, 99}, {2000, 0}};
  // Only the last two digits of the year reach the device data, so 2100 and 2000 both give 0.
  for (const auto& c : cases) {
    EXPECT_EQ(ClockDataOf(ClockStamp{c.year, 3, 4, 23, 59, 58}).ClockDate[0], c.expected) << c.year;
  }
  EXPECT_EQ(ClockDataOf(ClockStamp{2024, 3, 4, 0, 0, 1}).ClockTime, (ClockTriple{0, 0, 1}));
  EXPECT_EQ(SlotAddressPanelText(3, LanAddr{{192, 168, 1, 23}, 999}), "\xBD\xDB\xAF\xC4" "3 [192.168.1.23]");
}

// App() is state shared between tests, so it is reset both before and after each one. The fakes
// are members and start fresh for each test.
class ClockFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    // The last part of each address equals the slot number, so a panel text shows which slot it
    // was made for.
    for (int s = 0; s < kAppSlots; ++s) App().ini.SlotLanAddr[s] = LanAddr{{10, 0, 0, s}, 999};
    App().CurSlot = 3;
  }
  void TearDown() override { ResetAppState(); }
  ClockCtx Ctx() { return ClockCtx{App(), setup, &dev, hooks, [this](bool on) { dialogEnabled.push_back(on); }}; }

  FakeUi ui;
  FakeDevice dev;
  RecordingHooks hooks;
  SetupState setup{&App().SlotLayoutX25};
  std::vector<bool> dialogEnabled;
};

// One read scenario: startLan and read are the codes the fake device returns for connecting and
// for reading, and calls is the exact sequence of device calls expected.
struct ReadCase {
  const char* name;
  bool lan;
  std::int32_t startLan, read;
  std::vector<std::string> calls;
};

// GoogleTest finds this by its name and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ClockRead : public ClockFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ClockRead, ReadsCurrentSlotAndKeepsOldValuesOnFailure) {
  const ReadCase& c = GetParam();
  // -1 selects the LAN calls and 0 the serial ones.
  App().ConnIsLan = c.lan ? -1 : 0;
  const std::string fn = c.lan ? "LGetKobTime" : "GetKobTime";
  if (c.lan) dev.Return("StartLan", c.startLan);
  dev.Return(fn, c.read);
  // The device delivers the time first and then the date, so 9, 30, 15 must land in ClockTime and
  // 24, 1, 5 in ClockDate.
  dev.Fill(fn, {9, 30, 15, 24, 1, 5});
  // A failed connection decides the result, since the read is then not attempted: with startLan
  // 335 and read 0 the expected code is 335, and EndLan is not called either.
  const std::int32_t expected = c.startLan ? c.startLan : c.read;
  if (expected) ui.dialogs.ExpectMessage(kAnswerOk);
  ClockData data;
  // Recognisable old values, so the failure branch can tell that the date was left untouched.
  data.ClockDate = {1, 2, 3};
  ClockCtx ctx = Ctx();
  EXPECT_EQ(RunClockRead(ctx, data), expected);
  EXPECT_EQ(dev.Names(), c.calls);
  if (expected == 0) {
    EXPECT_EQ(data.ClockDate, (ClockTriple{24, 1, 5}));
    EXPECT_EQ(data.ClockTime, (ClockTriple{9, 30, 15}));
  } else {
    EXPECT_EQ(data.ClockDate, (ClockTriple{1, 2, 3}));
    EXPECT_NE(ui.dialogs.messages().at(0).text.find(std::to_string(expected)), std::string::npos);
  }
  for (const auto& call : dev.calls()) {
    if (call.name != "StartLan") {
      EXPECT_EQ(call.slot, 3) << call.name;
    }
  }
  // The hook sequence is the same for success and failure, so the wait state and the progress
  // display are closed on both paths.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"wait-on", "start 1 0", "step", "end", "wait-off"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockRead,
    ::testing::Values(ReadCase{"lan", true, 0, 0, {"StartLan", "LGetKobTime", "EndLan"}},
                      ReadCase{"lanReadFails", true, 0, 2535, {"StartLan", "LGetKobTime", "EndLan"}},
                      ReadCase{"lanNoConnection", true, 335, 0, {"StartLan"}},
                      ReadCase{"serial", false, 0, 0, {"GetKobTime"}},
                      ReadCase{"serialFails", false, 0, 2840, {"GetKobTime"}}),
    [](const ::testing::TestParamInfo<ReadCase>& i) { return std::string(i.param.name); });

TEST_F(ClockFixture, SetSendsOneTimeToEverySlotAndGoesOnAfterAFailure) {
  App().ConnIsLan = -1;
  ui.slotPicker.ExpectOk({3, 5, 7});
  // The two codes are used in order, one per connection: slot 3 gets 0 and slot 5 gets 335.
  dev.Return("StartLan", 0);
  dev.Return("StartLan", 335);  // slot 5 unreachable
  // Yes to the continue question makes the run go on to slot 7.
  ui.dialogs.ExpectMessage(kAnswerYes);
  ClockData sent;
  ClockCtx ctx = Ctx();
  ASSERT_TRUE(RunClockSet(ctx, ClockStamp{2024, 1, 5, 0, 7, 9}, sent));
  EXPECT_EQ(ui.slotPicker.modes(), (std::vector<std::int16_t>{kPickModeMultiSlot}));
  std::vector<int> setSlots;
  for (const auto& call : dev.calls()) {
    if (call.name != "LSetKobTime") continue;
    setSlots.push_back(call.slot);
    // The argument order is time and then date, with the year reduced to 24. Both slots must get
    // the same values.
    EXPECT_EQ(call.args, (std::vector<std::int32_t>{0, 7, 9, 24, 1, 5}));
  }
  // Slot 5 is absent because its connection failed before a set call could be made.
  EXPECT_EQ(setSlots, (std::vector<int>{3, 7}));
  EXPECT_EQ(setup.SlotFailed[3], 0);
  EXPECT_EQ(setup.SlotFailed[5], kFlagSet);
  EXPECT_EQ(setup.SlotFailed[7], 0);
  // The continue question names the code.
  EXPECT_NE(ui.dialogs.messages().at(0).text.find("335"), std::string::npos);
  // The panel named the slots as they were set, and names the current one after.
  EXPECT_EQ(ui.mainWindow.Status(1), "\xBD\xDB\xAF\xC4" "3 [10.0.0.3]");
  // There are three steps for three slots, so the failed slot advances the progress too.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"front", "start 3 0", "wait-on", "step", "step", "step",
                                                   "wait-off", "end", "result"}));
  // The dialog is disabled for the duration of the run and enabled again at its end.
  EXPECT_EQ(dialogEnabled, (std::vector<bool>{false, true}));
}

TEST_F(ClockFixture, StoppingAfterAFailureMarksTheRemainingSlots) {
  App().ConnIsLan = 0;
  ui.slotPicker.ExpectOk({2, 4, 6});
  dev.Return("SetKobTime", 0);
  dev.Return("SetKobTime", 2310);
  // No ends the run at slot 4, so slot 6 is not tried and yet is flagged below like the slot that
  // failed.
  ui.dialogs.ExpectMessage(kAnswerNo);
  ClockData sent;
  ClockCtx ctx = Ctx();
  ASSERT_TRUE(RunClockSet(ctx, ClockStamp{2100, 12, 31, 23, 59, 59}, sent));
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"SetKobTime", "SetKobTime"}));
  EXPECT_EQ(dev.calls().at(0).args, (std::vector<std::int32_t>{23, 59, 59, 0, 12, 31}));
  EXPECT_EQ(setup.SlotFailed[2], 0);
  EXPECT_EQ(setup.SlotFailed[4], kFlagSet);
  EXPECT_EQ(setup.SlotFailed[6], kFlagSet);
  // Only slot 2 counts as a step; stopping at slot 4 leaves before its step, unlike a run that
  // continues after a failure.
  EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), "step"), 1);
  EXPECT_EQ(hooks.calls.back(), "result");
}

// The "front" hook runs before the picker. After a cancel there is no progress, wait state, dialog
// change or result to undo.
TEST_F(ClockFixture, CancelledPickerSetsNothing) {
  ui.slotPicker.ExpectCancel();
  ClockData sent;
  ClockCtx ctx = Ctx();
  EXPECT_FALSE(RunClockSet(ctx, ClockStamp{}, sent));
  EXPECT_TRUE(dev.calls().empty());
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"front"}));
  EXPECT_TRUE(dialogEnabled.empty());
}

}  // namespace
}  // namespace kiptel

// Clock, journal request and loopback test through the real libraries and
// the device simulator, over the LAN and over the serial line (pty).
#include <gtest/gtest.h>

#include <algorithm>

#include "app/deviceops/clockdlg.h"
#include "app/deviceops/journal.h"
#include "app/deviceops/loopback.h"
#include "app/services/devicelib.h"
#include "app/services/errmsg.h"
#include "tests/deviceops/hooks_recorder.h"
#include "tests/devsim/devsim.h"
#include "tests/support/device_e2e.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

using testing::Road;

// Each test runs on a fresh bench whose simulator and api are opened on the road given as the
// parameter. The clock test passes that api in its context, while the journal request is given
// only the application state, so SetUp also publishes the api through Device().
class DialogsOverDevice : public ::testing::TestWithParam<Road>, protected testing::DeviceBench {
 protected:
  void SetUp() override {
    ResetAppState();
    ASSERT_NO_FATAL_FAILURE(OpenRoad(GetParam().lan));
    if (GetParam().lan) App().ConnIsLan = -1;
    for (int s = 0; s < kAppSlots; ++s) App().ini.SlotLanAddr[s] = LanAddress(s);
    Device() = &api;
  }
  void TearDown() override {
    // Cleared while the bench still exists, so that the global keeps no pointer to an api that
    // goes with the fixture.
    Device() = nullptr;
    ResetAppState();
  }

  testing::FakeUi ui;
  testing::RecordingHooks hooks;
  SetupState setup{&App().SlotLayoutX25};
};

TEST_P(DialogsOverDevice, ClockSetOnTwoSlotsReadsBack) {
  ui.slotPicker.ExpectOk({2, 6});
  ClockCtx ctx{App(), setup, &api, hooks, {}};
  ClockData sent;
  ASSERT_TRUE(RunClockSet(ctx, ClockStamp{2031, 7, 9, 18, 4, 52}, sent));
  EXPECT_EQ(setup.SlotFailed[2], 0);
  EXPECT_EQ(setup.SlotFailed[6], 0);
  // The set awaits no reply: wait until the simulator has taken both requests.
  auto clockSets = [&] {
    const auto log = sim.log();
    return std::count_if(log.begin(), log.end(), [](const devsim::LogEntry& e) { return e.code == 0xF3; });
  };
  // n grows by one each pass, so other logged requests only prolong the wait; a wait that fails
  // ends the test instead of looping on.
  for (std::size_t n = 1; clockSets() < 2; ++n) ASSERT_TRUE(sim.wait_for_log(n));
  // Two decimal digits per byte, the century dropped: 2031 becomes 0x31, and 52 seconds becomes
  // 0x52, not 0x34.
  const std::vector<std::uint8_t> bcd = {0x31, 0x07, 0x09, 0x18, 0x04, 0x52};
  EXPECT_EQ(sim.memory(2).read(0x3000, 5, 6), bcd);
  EXPECT_EQ(sim.memory(6).read(0x3000, 5, 6), bcd);

  // The read goes by the current slot, not by the picker, which was scripted for the set alone.
  App().CurSlot = 6;
  ClockData read;
  EXPECT_EQ(RunClockRead(ctx, read), 0);
  EXPECT_EQ(read.ClockDate, (ClockTriple{31, 7, 9}));
  EXPECT_EQ(read.ClockTime, (ClockTriple{18, 4, 52}));
}

TEST_P(DialogsOverDevice, JournalRequestReachesTheSlot) {
  App().CurSlot = 5;
  App().ini.SlotTable[5].itejun = 81;
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_EQ(RequestJournalTransmit(App()), 0);
  // The return value alone would not show that the request arrived, so the simulator's own record
  // of slot 5 must hold exactly one.
  EXPECT_EQ(sim.memory(5).values["ed:requests:9"].size(), 1u);
}

// Stands outside the fixture because it needs the serial road only; the api is handed over
// directly.
TEST(LoopbackOverSerial, AddressOutsideTheNacTableIsRefused) {
  testing::DeviceBench bench;
  ASSERT_NO_FATAL_FAILURE(bench.OpenRoad(false));
  testing::FakeUi ui;
  ui.dialogs.ExpectMessage(kAnswerOk);
  LoopbackState state;
  LoopbackView view;
  LoopbackOk(state, &bench.api, 3, false, {"10", "20", "30", "40"}, LoopbackCommand::Single, view);
  EXPECT_EQ(ui.dialogs.messages().at(0).text, GetErrMsg(12370));
  EXPECT_EQ(state.LoopbackRunning, 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, DialogsOverDevice, ::testing::Values(Road{"lan", true}, Road{"serial", false}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

// Clock, journal request and loopback test through the real libraries and
// the device simulator, over the LAN and over the serial line (pty).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/common/clockdlg.h"
#include "app/common/devicelib.h"
#include "app/common/errmsg.h"
#include "app/common/journal.h"
#include "app/common/loopback.h"
#include "tests/app_devdlg/hooks_recorder.h"
#include "tests/devsim/devsim.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

// The program's binding, with the LAN start-up exports called through their
// exact pointer types.
class TestDeviceApi : public LibraryDeviceApi {
 public:
  explicit TestDeviceApi(DeviceLibs& libs) : LibraryDeviceApi(libs), libs_(libs) {}
  std::int32_t StartLan(const LanAddr& addr) override {
    // The export takes one array of five 32-bit numbers: the four octets, then the port.
    const std::int32_t five[5] = {addr.ip[0], addr.ip[1], addr.ip[2], addr.ip[3], addr.port};
    return libs_.Call<std::int32_t(const std::int32_t*)>(libs_.Tonmar(), "StartLan", five);
  }
  // Start-up must succeed before the timeouts are set: a nonzero start-up code is returned at
  // once, so 0 means that both calls went through.
  std::int32_t OpenLanLibrary() {
    const std::int32_t version[2] = {2, 0};
    const std::int32_t rc = libs_.Call<std::int32_t(const std::int32_t*)>(libs_.Tonmar(), "StartupWinsock", version);
    if (rc != 0) return rc;
    return libs_.Call<std::int32_t(std::int32_t, std::int32_t)>(libs_.Tonmar(), "SetWSTOut", 20, 120);
  }

 private:
  DeviceLibs& libs_;
};

struct Road {
  const char* name;
  bool lan;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

class DialogsOverDevice : public ::testing::TestWithParam<Road> {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
    ResetAppState();
    if (GetParam().lan) {
      ASSERT_EQ(api.OpenLanLibrary(), 0);
      App().ConnIsLan = -1;
    } else {
      sim.use_as_com(1);
      ASSERT_EQ(libs.OpenCom(0), 0);
      ASSERT_EQ(libs.SaveCom(0), 0);
      ASSERT_EQ(libs.InitCom(0), 0);
    }
    // Each simulated slot has its own address of five numbers, a[0] to a[3] the octets and a[4]
    // the port.
    for (int s = 0; s < kAppSlots; ++s) {
      const auto a = sim.lan_address(s);
      for (int k = 0; k < 4; ++k) App().ini.SlotLanAddr[s].ip[k] = a[k];
      App().ini.SlotLanAddr[s].port = a[4];
    }
    Device() = &api;
  }
  void TearDown() override {
    // The global pointer refers to a member of this fixture, so it is cleared before the fixture
    // goes.
    Device() = nullptr;
    if (!GetParam().lan) {
      libs.Call<std::int32_t(std::int32_t)>(libs.Brevik(), "RestoreCom", 0);
      libs.Call<std::int32_t(std::int32_t)>(libs.Brevik(), "CloseCom", 0);
    }
    ResetAppState();
  }

  // Order matters: api keeps a reference to libs, so libs is built before it and destroyed after
  // it.
  devsim::Simulator sim;
  DeviceLibs libs{KIPTEL_STAGE};
  TestDeviceApi api{libs};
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
  // Other requests may be logged too, so the wait asks for one more entry on each pass until two
  // with code 0xF3 are counted. A wait that fails ends the test instead of looping on.
  for (std::size_t n = 1; clockSets() < 2; ++n) ASSERT_TRUE(sim.wait_for_log(n));
  // Each byte holds two decimal digits: 2031 is cut to 31 and stored as 0x31, and hour 18 is 0x18,
  // not 0x12.
  const std::vector<std::uint8_t> bcd = {0x31, 0x07, 0x09, 0x18, 0x04, 0x52};
  EXPECT_EQ(sim.memory(2).read(0x3000, 5, 6), bcd);
  EXPECT_EQ(sim.memory(6).read(0x3000, 5, 6), bcd);

  App().CurSlot = 6;
  ClockData read;
  EXPECT_EQ(RunClockRead(ctx, read), 0);
  // The century isn't stored, so the year comes back as 31, not 2031.
  EXPECT_EQ(read.ClockDate, (ClockTriple{31, 7, 9}));
  EXPECT_EQ(read.ClockTime, (ClockTriple{18, 4, 52}));
}

TEST_P(DialogsOverDevice, JournalRequestReachesTheSlot) {
  App().CurSlot = 5;
  App().ini.SlotTable[5].itejun = 81;
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_EQ(RequestJournalTransmit(App()), 0);
  // Exactly one entry is expected, so a request sent twice fails as well as one that never
  // arrives.
  EXPECT_EQ(sim.memory(5).values["ed:requests:9"].size(), 1u);
}

// This runs on the serial line only, so it opens the line itself instead of using the two-road
// fixture.
TEST(LoopbackOverSerial, AddressOutsideTheNacTableIsRefused) {
  ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
  devsim::Simulator sim;
  DeviceLibs libs{KIPTEL_STAGE};
  LibraryDeviceApi api{libs};
  sim.use_as_com(1);
  ASSERT_EQ(libs.OpenCom(0), 0);
  ASSERT_EQ(libs.SaveCom(0), 0);
  ASSERT_EQ(libs.InitCom(0), 0);
  testing::FakeUi ui;
  ui.dialogs.ExpectMessage(kAnswerOk);
  LoopbackState state;
  LoopbackView view;
  LoopbackOk(state, &api, 3, false, {"10", "20", "30", "40"}, LoopbackCommand::Single, view);
  EXPECT_EQ(ui.dialogs.messages().at(0).text, GetErrMsg(12370));
  EXPECT_EQ(state.LoopbackRunning, 0);
  // The checks above are EXPECTs, so a mismatch there still lets the line be restored and closed.
  libs.Call<std::int32_t(std::int32_t)>(libs.Brevik(), "RestoreCom", 0);
  libs.Call<std::int32_t(std::int32_t)>(libs.Brevik(), "CloseCom", 0);
}

// The road's name becomes the test's suffix, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Roads, DialogsOverDevice, ::testing::Values(Road{"lan", true}, Road{"serial", false}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

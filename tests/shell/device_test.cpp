// Kiptel2's main window starts over the LAN and over the serial line with the
// real libraries, against the device simulator; the restart offer of the
// result list then resets a slot over the connection of the run.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

#include <QAction>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/errmsg.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/shell/qt/mainwindow.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/testsupport.h"
#include "tests/support/device_e2e.h"
#include "tests/support/fake_ui.h"
#include "tests/support/simulator_ini.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

using kiptel::testing::TempFolder;

struct Road {
  const char* name;
  bool lan;
  std::vector<std::string> startCalls;
  std::vector<std::string> resetCalls;
  devsim::Transport transport;
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

// The program's state and folder as at start again when a test ends.
class ProgramTest {
 protected:
  ~ProgramTest() {
    Device() = nullptr;
    Ui() = {};
    kiptel::Setup().Reset();
    ResetAppState();
  }
  TempFolder t;
  testing::ScopedEnv kiptelDir{"KIPTELDIR", t.path.string()};
};

class DeviceStartTest : public ::testing::TestWithParam<Road>, protected ProgramTest {};
class StartTest : public ::testing::Test, protected ProgramTest {};
class DeviceWorkTest : public ::testing::Test, protected ProgramTest {};

TEST_P(DeviceStartTest, StartsAndResetsOverTheConnection) {
  const Road& road = GetParam();
  // The modem-line shim gives the pty its DTR and DSR lines.
  ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (shim " KIPTEL_MODEM_SHIM_PATH ")";
  devsim::Simulator sim;
  testing::SimulatorCom com(sim);
  const int slot = 3;
  testing::WriteSimulatorIni(t.path / "Kiptel2.ini", road.lan, sim, {slot});
  ResetAppState();
  InitAppPaths();

  ui::DialogScript script;  // no dialog is expected at start
  DeviceLibs devices(KIPTEL_STAGE);
  std::vector<std::string> calls;
  devices.SetCallLog(&calls);
  MainWindow w(StartParams{}, devices);
  ASSERT_TRUE(w.Load());
  w.show();
  EXPECT_EQ(calls, road.startCalls);
  EXPECT_EQ(w.windowTitle(), QString::fromUtf8(road.lan ? "TQ-5180 ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ  (LAN接続)"
                                                           : "TQ-5180 ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ  (COM接続)"));
  for (const auto& f : script.failures()) ADD_FAILURE() << f.toStdString();

  calls.clear();
  SlotFlagArray selected{}, failed{};
  selected[slot] = -1;
  std::array<std::int16_t, 16> restart{};
  restart[slot] = restart[15] = -1;
  script.ExpectMessage("正常終了\r  ｽﾛｯﾄ3", "").ExpectMessage("ｽﾛｯﾄ3を再起動しますか？", "", ui::DlgAnswer::Ok);
  std::int32_t resetResult = -2;
  w.Frame().ShowResultAndReset(1, selected, failed, restart, [&](int s) { return resetResult = w.ResetSlot(s); });
  for (const auto& f : script.failures()) ADD_FAILURE() << f.toStdString();
  EXPECT_TRUE(script.done());
  EXPECT_EQ(resetResult, 0);
  EXPECT_EQ(calls, road.resetCalls);
  ASSERT_TRUE(sim.wait_for_log(1));
  const auto log = sim.log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].code, 0xFB);
  EXPECT_EQ(log[0].slot, slot);
  EXPECT_EQ(log[0].transport, road.transport);
  EXPECT_TRUE(log[0].check_ok);
}

// A serial port that does not exist is said at start with the port-open
// failure's message, not found out later as a time-out.
TEST_F(StartTest, MissingSerialPortIsSaidAtOnce) {
  const testing::ScopedEnv com1("KOB_COM1", (t.path / "no-such-port").string());
  // No ini file: the serial line on COM1.
  ResetAppState();
  InitAppPaths();

  ui::DialogScript script;
  script.ExpectMessage(ui::FromCp932(GetErrMsg(330)), ui::FromCp932(kAppTitleMain));
  DeviceLibs devices(KIPTEL_STAGE);
  MainWindow w(StartParams{}, devices);
  ASSERT_TRUE(w.Load());
  for (const auto& f : script.failures()) ADD_FAILURE() << f.toStdString();
  EXPECT_TRUE(script.done());
}

// A LAN library that is not in the program's folder is said at start, as a
// serial port that cannot be opened is.
TEST_F(StartTest, MissingLanLibraryIsSaidAtOnce) {
  devsim::Simulator sim;
  testing::WriteSimulatorIni(t.path / "Kiptel2.ini", true, sim, {3});
  ResetAppState();
  InitAppPaths();

  ui::DialogScript script;
  script.ExpectMessage(QString::fromUtf8("ﾗｲﾌﾞﾗﾘ(libtonmar.so)が読み込めません。"), ui::FromCp932(kAppTitleMain));
  TempFolder empty;
  DeviceLibs devices(empty.path.string());
  MainWindow w(StartParams{}, devices);
  ASSERT_TRUE(w.Load());
  for (const auto& f : script.failures()) ADD_FAILURE() << f.toStdString();
  EXPECT_TRUE(script.done());
}

TEST(DeviceApiTest, MemoryReadOverTheLan) {
  devsim::Simulator sim;
  DeviceLibs devices(KIPTEL_STAGE);
  LibraryDeviceApi api(devices);
  std::int32_t version[2] = {2, 0};
  ASSERT_EQ(devices.StartupWinsock(version), 0);
  ASSERT_EQ(devices.SetWSTOut(20, 120), 0);
  sim.memory(4).set(0x3E40, 0x10, 0x5A);
  const auto a = sim.lan_address(4);
  LanAddr addr;
  for (int k = 0; k < 4; ++k) addr.ip[k] = a[k];
  addr.port = a[4];
  ASSERT_EQ(api.StartLan(addr), 0);
  std::vector<std::uint8_t> out(16, 0xFF);
  EXPECT_EQ(api.LMemDump(4, 0, 0x3E40, 0x10, out), 0);
  EXPECT_EQ(api.EndLan(4), 0);
  EXPECT_EQ(out[0], 0x5A);
  EXPECT_EQ(out[1], 0x00);
  ASSERT_TRUE(sim.wait_for_log(1));
  EXPECT_EQ(sim.log()[0].slot, 4);
}

// A setup read over the LAN from the real menu: the first slot's device stays
// silent, so its read waits out the reply time on the device worker while the
// GUI thread's timers keep running; the question after the failed slot is
// asked on the GUI thread once that device work has ended, and its answer
// (No) is honoured: no later slot is asked anything.
TEST_F(DeviceWorkTest, QuestionAfterAFailedSlotComesBetweenDeviceCalls) {
  ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (shim " KIPTEL_MODEM_SHIM_PATH ")";
  devsim::Simulator sim;
  testing::WriteSimulatorIni(t.path / "Kiptel2.ini", true, sim, {1, 2, 3});
  ResetAppState();
  InitAppPaths();
  kiptel::Setup().ClearAll(kiptel::Setup().SlotLoaded);

  ui::CoreDialogs coreDialogs;
  Ui().dialogs = &coreDialogs;
  testing::FakeSlotPicker picker;
  DeviceLibs devices(KIPTEL_STAGE);
  LibraryDeviceApi api(devices);
  Device() = &api;
  MainWindow w(StartParams{}, devices);
  ASSERT_TRUE(w.Load());
  w.show();
  Ui().slotPicker = &picker;
  App().CurSlot = 1;
  ASSERT_TRUE(testing::ChooseMenu(w, "menuMainSetupEdit"));
  ASSERT_TRUE(App().WindowRegistry.IsWindowActive(0)) << "the BSC editor did not open";

  int ticks = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  struct Seen {
    QString text;
    int ticks;
    bool deviceWork;
    bool busyShown;
  };
  std::vector<Seen> seen;
  ui::Dialogs::SetAnswerer([&](const ui::DialogRequest& r) {
    seen.push_back({r.text, ticks, w.Frame().DeviceWorkRunning(), w.Frame().Busy() != nullptr});
    const bool question = r.buttons == ui::DlgButtons::YesNo;
    return ui::DialogResponse{question ? ui::DlgAnswer::No : ui::DlgAnswer::Ok, {}};
  });
  sim.inject({devsim::Fault::kNoReply});  // the first request: slot 1's network data
  picker.ExpectOk({1, 2, 3});
  ticker.start();
  {
    // The reply's time-out a second: long enough for the loop to turn
    // many times on a loaded machine, not the whole 20 s.
    const devsim::ShortTimeouts quick("0.05");
    EXPECT_TRUE(testing::ChooseMenu(w, "menuDataKobRead"));
  }
  ticker.stop();
  ui::Dialogs::SetAnswerer(nullptr);

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].text.startsWith(QString::fromUtf8("通信ｴﾗｰ("))) << seen[0].text.toStdString();
  // The GUI kept turning while slot 1's device waited in vain (about 200
  // ticks of 5 ms in the 1 s reply time).
  EXPECT_GE(seen[0].ticks, 10);
  EXPECT_FALSE(seen[0].deviceWork);
  EXPECT_TRUE(seen[0].busyShown);
  EXPECT_EQ(seen[1].text, QString::fromUtf8("\rｴﾗｰ終了\r  ｽﾛｯﾄ1  ｽﾛｯﾄ2  ｽﾛｯﾄ3"));
  const auto log = sim.log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].fault, devsim::Fault::kNoReply);
  for (const auto& e : log) EXPECT_EQ(e.slot, 1) << "slot " << e.slot << " was asked after No";
  EXPECT_EQ(kiptel::Setup().SlotLoaded[2], 0);
  EXPECT_FALSE(w.Frame().Waiting());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, DeviceStartTest,
    // Over the LAN the library's set-up waits for the first device call.
    ::testing::Values(Road{"lan", true, {}, {"StartupWinsock", "SetWSTOut", "StartLan", "LKobReset", "EndLan"},
                           devsim::Transport::kLan},
                      Road{"serial", false, {"OpenCom", "SaveCom", "InitCom"}, {"KobReset"},
                           devsim::Transport::kSerial}),
    [](const ::testing::TestParamInfo<Road>& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel

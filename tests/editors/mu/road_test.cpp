// The MU editor the user's way: Kiptel2's main window with the real device
// libraries against the device simulator, over the LAN and over the serial
// line (pty). Read slot 0 (the main control unit) and an MU slot through the
// data menu, edit both through the editor's controls, meet a check's message,
// save a setup file, read it into a fresh program and save it again (byte for
// byte the same), print to PDF and read it back, write to the device and find
// the edits in the simulator's memory.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/sheets/mismatch.h"
#include "app/editors/mu/frame.h"
#include "app/editors/mu/qt/editor.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/setupdata/transfer.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/devsim/devsim.h"
#include "tests/editors/mu/images.h"
#include "tests/support/tab_of.h"
#include "tests/support/device_e2e.h"
#include "tests/support/main_window_road.h"
#include "tests/support/picker_driver.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using kiptel::testing::PickerDriver;
using kiptel::testing::Road;
using kiptel::testing::TempFolder;
using ui::DlgAnswer;
using ui::DlgKind;

constexpr int kMuSlot = 3;
constexpr std::uint16_t kSegment = 0x3000;
constexpr std::uint16_t kChannels = 0xF000;

void WriteIni(const fs::path& file, bool lan, devsim::Simulator& sim) {
  std::ofstream ini(file, std::ios::binary);
  for (int s = 0; s < 15; ++s) {
    ini << "[SLOT_INFO_" << s << "]\r\n";
    ini << "bEnable=" << (s <= 12 ? "True" : "False") << "\r\niCom=0\r\n";
    ini << "iTejun=" << (s == 0 || s == kMuSlot ? 1 : 0) << "\r\niTq5170=1\r\niComPort=0\r\n";
    ini << "bLanCon=" << (lan ? "True" : "False") << "\r\n";
    const auto a = sim.lan_address(s);
    for (int k = 0; k < 4; ++k) ini << "iIpAdr_" << k + 1 << "=" << a[k] << "\r\n";
    ini << "iPortNo=" << a[4] << "\r\niTftpPortNo=0\r\n";
  }
}

// The setup the simulated device holds before the test: slot 0 with its
// monitoring settings and a slot table (slot 3 an active LVU), slot 3 with
// four asynchronous channels.
void SeedDevice(devsim::Simulator& sim, bool lan) {
  DeviceLibs libs{KIPTEL_STAGE};
  LibraryDeviceApi api{libs};
  if (lan) {
    ASSERT_EQ(api.StartupWinsock(2, 0), 0);
    ASSERT_EQ(api.SetWSTOut(20, 120), 0);
  } else {
    ASSERT_EQ(api.OpenCom(0), 0);
    ASSERT_EQ(api.SaveCom(0), 0);
    ASSERT_EQ(api.InitCom(0), 0);
  }
  AppState app;
  app.ConnIsLan = lan ? -1 : 0;
  for (int s = 0; s < kSetupSlotCount; ++s) {
    const auto a = sim.lan_address(s);
    for (int k = 0; k < 4; ++k) app.ini.SlotLanAddr[s].ip[k] = a[k];
    app.ini.SlotLanAddr[s].port = a[4];
  }
  SetupState st(&app.SlotLayoutX25);
  for (int s : {0, kMuSlot}) {
    auto& rec = st.Record(s);
    rec.SetProtocolCode(1);
    const auto cb = rec.CommonBlock();
    const std::uint32_t ip[4] = {10, 1, 0, static_cast<std::uint32_t>(s + 1)};
    for (int k = 0; k < 4; ++k) PutLE32(cb, kCbIp + 4 * k, ip[k]);
    PutLE32(cb, kCbLa, 1);
    PutLE32(cb, kCbMyPort, 1000);
    PutLE32(cb, kCbRemotePort, 2000);
    PutLE32(cb, kCbMskAdr, 255);
    PutLE32(cb, kCbMskAdr + 4, 255);
    for (int ch = 0; ch < 4; ++ch) {
      const auto img = mu::testing::ValidImage(ch == 0 ? 5 : 3);
      std::copy(img.begin(), img.end(), rec.ChImage(ch).begin());
    }
    st.SlotSelected[s] = kFlagSet;
    st.SlotLoaded[s] = kFlagSet;
  }
  auto mcu = st.Record(0).ChImage(0);
  mcu[512] = 1, mcu[513] = 10, mcu[516] = 3, mcu[730] = 1, mcu[731] = 30;
  for (int s = 1; s <= 12; ++s) mcu[512 + 16 * s + 5] = 128;  // the new table format
  mcu[512 + 16 * kMuSlot + 0] = 3;                              // LVU
  mcu[512 + 16 * kMuSlot + 1] = 1;                              // active
  mcu[512 + 16 * kMuSlot + 2] = 1;                              // group 1
  DefaultsHooks hooks;
  TransferCtx t{SetupCtx{app, st, nullptr}, &api, hooks};
  WriteSetupToDevice(t, 0);
  for (int s : {0, kMuSlot}) ASSERT_EQ(st.SlotFailed[s], 0) << s;
  if (!lan) kiptel::testing::CloseSimulatorCom(libs);
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The program as the user starts it, on the folder of the test; the program's
// state is as at start again when it goes.
struct Program {
  kiptel::testing::ScopedEnv kiptelDir{"KIPTELDIR"};
  ui::CoreDialogs dialogs;
  std::unique_ptr<DeviceLibs> devices;
  std::unique_ptr<LibraryDeviceApi> api;
  std::unique_ptr<MainWindow> w;
  explicit Program(const fs::path& dir) {
    setenv("KIPTELDIR", dir.c_str(), 1);
    ResetAppState();
    ResetShellState();
    kiptel::Setup().Reset();
    ComNotice().ComNoticeOff = -1;  // the input-order notice of the frame has its own test
    InitAppPaths();
    App().AppTitle = kAppTitleStart;
    Ui().dialogs = &dialogs;
    devices = std::make_unique<DeviceLibs>(KIPTEL_STAGE);
    api = std::make_unique<LibraryDeviceApi>(*devices);
    Device() = api.get();
    w = std::make_unique<MainWindow>(StartParams{}, *devices);
    EXPECT_TRUE(w->Load());
    w->show();
  }
  ~Program() {
    w.reset();
    Device() = nullptr;
    Ui() = {};
    ComNotice() = {};
    kiptel::Setup().Reset();
    ResetShellState();
    ResetAppState();
  }
  void Menu(const char* name) { kiptel::testing::TriggerMenu(*w, name); }
  setup::MuEditorWindow* Editor() {
    for (QMdiSubWindow* sub : w->Mdi()->subWindowList())
      if (auto* e = dynamic_cast<setup::MuEditorWindow*>(sub->widget())) return e;
    return nullptr;
  }
};

template <typename W>
W* Child(QWidget* w, const char* name) {
  W* c = w->findChild<W*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

// Every scripted dialog came, and no other; `step` names the place.
void ExpectScriptDone(const ui::DialogScript& script, const char* step, std::size_t& reported) {
  const auto& failures = script.failures();
  for (; reported < static_cast<std::size_t>(failures.size()); ++reported)
    ADD_FAILURE() << step << ": " << failures[static_cast<qsizetype>(reported)].toStdString();
  EXPECT_TRUE(script.done()) << step;
}

class MuRoad : public ::testing::TestWithParam<Road> {};

TEST_P(MuRoad, ReadEditSavePrintWrite) {
  const bool lan = GetParam().lan;
  ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
  devsim::Simulator sim;
  kiptel::testing::SimulatorCom com(sim);
  ASSERT_NO_FATAL_FAILURE(SeedDevice(sim, lan));
  TempFolder t;
  WriteIni(t.path / "Kiptel2.ini", lan, sim);
  const fs::path cfg1 = t.path / "first.cfg5";
  const fs::path cfg2 = t.path / "second.cfg5";
  const fs::path pdf = t.path / "mu.pdf";

  {
    Program p(t.path);
    PickerDriver picker;
    ui::DialogScript script;
    std::size_t reported = 0;
    ASSERT_EQ(App().CurSlot, 0);
    p.Menu("menuMainSetupEdit");
    setup::MuEditorWindow* e = p.Editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Tabs()->currentIndex(), mu::kTabSlot);

    // Read the main control unit and the MU slot.
    picker.Next({0, kMuSlot});
    script.ExpectMessage(QStringLiteral("正常終了\r  MCU  ｽﾛｯﾄ3"), {});
    p.Menu("menuDataKobRead");
    ExpectScriptDone(script, "device read", reported);
    ASSERT_EQ(kiptel::Setup().SlotLoaded[0], kFlagSet);
    ASSERT_EQ(kiptel::Setup().SlotLoaded[kMuSlot], kFlagSet);
    EXPECT_EQ(kiptel::Setup().SlotSource[kMuSlot], "KOB");
    EXPECT_EQ(e->windowTitle(), QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報(無手順)"));
    auto* slotGrid = Child<QTableWidget>(e, "grdSlotMu");
    EXPECT_EQ(slotGrid->item(kMuSlot, 2)->text(), "LVU");
    EXPECT_EQ(slotGrid->item(kMuSlot, 1)->text(), "10.1.0.4");

    // Slot table: slot 3's group and own address, applied with "設定".
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboMuSlot"), kMuSlot - 1));
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtSlotDataMu_3"), "44"));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboSlotDataMu_2"), 4));  // group 5
    script.ExpectMessage(QStringLiteral("｢設定｣または｢ｷｬﾝｾﾙ｣により、設定値を確定させて下さい。"), {});
    EXPECT_TRUE(testing::ClickTab(e->Tabs(), mu::kTabMcu));
    EXPECT_EQ(e->Tabs()->currentIndex(), mu::kTabSlot);
    script.ExpectMessage(QStringLiteral("入力値を有効にします。よろしいですか?"), {}, DlgAnswer::Ok);
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdSetMu")));
    ExpectScriptDone(script, "slot table", reported);
    EXPECT_EQ(GetLE32(kiptel::Setup().Record(kMuSlot).CommonBlock(), kCbIp + 12), 44u);  // the slot's own address
    // Monitoring: the interval.
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), mu::kTabMcu));
    ASSERT_EQ(e->Tabs()->currentIndex(), mu::kTabMcu);
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtMcuDataMu_0"), "20"));

    // The MU slot: channel 2 at 19.2K, which the speed group of channel 1
    // (9600) refuses when the sheet is left; 4800 is accepted.
    p.Menu("menuSlotCheck_3");
    ASSERT_EQ(App().CurSlot, kMuSlot);
    ASSERT_EQ(p.Editor(), e);
    EXPECT_EQ(e->Tabs()->currentIndex(), mu::kTabOverview);
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), mu::kTabCom1));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboChMu"), 1));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboComDataMu_1"), 8));  // 7200: group A
    script.ExpectMessage(QStringLiteral("通信速度のｸﾞﾙｰﾌﾟが同一基板で一致していません。"), {});
    EXPECT_TRUE(testing::ClickTab(e->Tabs(), mu::kTabCom3));
    ExpectScriptDone(script, "speed group", reported);
    EXPECT_EQ(e->Tabs()->currentIndex(), mu::kTabCom1);
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboComDataMu_1"), 11));  // 19.2K
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(e, "cboComDataMu_3"), 2));   // even parity
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), mu::kTabCom3));
    ASSERT_EQ(e->Tabs()->currentIndex(), mu::kTabCom3);
    EXPECT_EQ(Child<QComboBox>(e, "cboChMu3")->currentIndex(), 1);
    // (ATM 1 is disabled for the channel's line mode.)
    EXPECT_FALSE(Child<QLineEdit>(e, "txtComDataMu3_2")->isEnabled());
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtComDataMu3_3"), "3.5"));  // ATM 2: 7 half seconds
    const auto ch1 = kiptel::Setup().Record(kMuSlot).ChImage(1);
    EXPECT_EQ(ch1[15], 11);
    EXPECT_EQ(ch1[102] & 0x03, 3);
    EXPECT_EQ(ch1[243], 7);
    EXPECT_EQ(kiptel::Setup().SlotModified[kMuSlot], kFlagSet);

    // Save both slots.
    script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(cfg1.string())})
        .ExpectMessage(QStringLiteral("正常終了\r  MCU  ｽﾛｯﾄ3"), {});
    picker.Next({0, kMuSlot});
    p.Menu("menuDataFileSave");
    ExpectScriptDone(script, "file save", reported);
    ASSERT_TRUE(fs::exists(cfg1));

    // Print to PDF.
    setenv("KIPTEL_PRINT_PDF", pdf.c_str(), 1);
    p.Menu("menuPrintExec");
    unsetenv("KIPTEL_PRINT_PDF");
    ExpectScriptDone(script, "print", reported);

    // Write to the device.
    picker.Next({0, kMuSlot});
    script.ExpectMessage(QStringLiteral("正常終了\r  MCU  ｽﾛｯﾄ3"), {});
    p.Menu("menuDataKobWrite");
    ExpectScriptDone(script, "device write", reported);
    EXPECT_TRUE(picker.done());
  }

  // The device holds the edits.
  auto dev = [&](int slot, int ch, int off) {
    return sim.memory(slot).get(kSegment, static_cast<std::uint16_t>(kChannels + 1024 * ch + off));
  };
  EXPECT_EQ(dev(kMuSlot, 1, 15), 11);
  EXPECT_EQ(dev(kMuSlot, 1, 102) & 0x03, 3);
  EXPECT_EQ(dev(kMuSlot, 1, 243), 7);
  EXPECT_EQ(dev(0, 0, 513), 20);
  EXPECT_EQ(dev(0, 0, 512 + 16 * kMuSlot + 2), 5);
  EXPECT_EQ(sim.memory(kMuSlot).get(kSegment, 0x0649), 44);  // own address, last octet

  // The PDF shows the sheets.
  {
    const fs::path txt = t.path / "mu.txt";
    const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string text = ReadAll(txt);
    for (const char* s : {"ｾｯﾄｱｯﾌﾟ情報(無手順)-通信(1)", "ｾｯﾄｱｯﾌﾟ情報(無手順)-通信(3)", "19.2K", "偶数", "ｽﾛｯﾄ3"})
      EXPECT_NE(text.find(s), std::string::npos) << s;
  }

  // A fresh program reads the file and saves it again, byte for byte.
  {
    Program p(t.path);
    PickerDriver picker;
    ui::DialogScript script;
    std::size_t reported = 0;
    p.Menu("menuMainSetupEdit");
    ASSERT_NE(p.Editor(), nullptr);
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(cfg1.string())});
    picker.Next({0, kMuSlot});
    script.ExpectMessage({}, {});
    p.Menu("menuDataFileRead");
    ExpectScriptDone(script, "file read", reported);
    EXPECT_EQ(kiptel::Setup().Record(kMuSlot).ChImage(1)[15], 11);
    EXPECT_EQ(Child<QTableWidget>(p.Editor(), "grdSlotMu")->item(kMuSlot, 4)->text(), "5");
    script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(cfg2.string())})
        .ExpectMessage(QStringLiteral("正常終了\r  MCU  ｽﾛｯﾄ3"), {});
    picker.Next({0, kMuSlot});
    p.Menu("menuDataFileSave");
    ExpectScriptDone(script, "file save again", reported);
    EXPECT_TRUE(picker.done());
  }
  ASSERT_TRUE(fs::exists(cfg2));
  EXPECT_EQ(ReadAll(cfg1), ReadAll(cfg2));
}

INSTANTIATE_TEST_SUITE_P(Roads, MuRoad, ::testing::Values(Road{"lan", true}, Road{"serial", false}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

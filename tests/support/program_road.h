// Kiptel2's main window on a program folder whose slots reach the device
// simulator, over the LAN or over the serial line (pty): the fixture of the
// road tests that drive the real program through its menus. The including
// target defines KIPTEL_STAGE and links kiptel_test_support.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/mismatch.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/startup.h"
#include "app/shell/windowopen.h"
#include "app/zgpkg/record.h"
#include "tests/support/device_e2e.h"
#include "tests/support/fake_ui.h"
#include "tests/support/simulator_ini.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"

namespace kiptel::testing {

// The definition files of the staged program folder `stage` copied into
// `dir`, as they are installed beside the program.
inline void InstallDefinitionFiles(const std::filesystem::path& stage, const std::filesystem::path& dir) {
  for (const auto& e : std::filesystem::directory_iterator(stage))
    if (e.path().extension() == ".def") std::filesystem::copy_file(e.path(), dir / e.path().filename());
}

// What sets one road test's program apart.
struct ProgramRoadOptions {
  const char* folder;             // name of the test's temporary folder
  std::map<int, int> codes;       // slot -> protocol code in the ini
  bool fakePicker = true;         // the slot picker is the scripted fake
  bool quietComNotice = false;    // the input-order notice has its own test
  bool eventsAfterTrigger = false;  // a menu command's queued events run before Trigger returns
  int tftpPort = 69;              // the ini's TFTP port (0: one the system chooses, free for each run)
};

// The fixture over any parameter that says the road to the device (`lan`).
template <typename Param>
class ProgramRoadOn : public ::testing::TestWithParam<Param>, protected DeviceBench {
 protected:
  explicit ProgramRoadOn(ProgramRoadOptions options) : options_(std::move(options)), dir_{options_.folder} {}

  void SetUp() override {
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
    lan_ = this->GetParam().lan;
    if (!lan_) UseSimulatorCom();
    std::vector<int> all(15);
    for (int n = 0; n < 15; ++n) all[static_cast<std::size_t>(n)] = n;
    WriteSimulatorIni(dir_.path / "Kiptel2.ini", lan_, sim, all, options_.codes, options_.tftpPort);
    ASSERT_NO_FATAL_FAILURE(WriteProgramFiles());
    setenv("KIPTELDIR", dir_.path.c_str(), 1);
    Start();
  }
  // Files the program folder holds beside its ini, as installed.
  virtual void WriteProgramFiles() {}

  // The program started on the folder, afresh (in parameter mode when the
  // parameters say so).
  void Start(const StartParams& params = {}) {
    window_.reset();
    ResetAppState();
    ResetShellState();
    kiptel::Setup().Reset();
    ZgPkgReset();
    InitAppPaths();
    App().AppTitle = kAppTitleStart;
    if (options_.quietComNotice) ComNotice().ComNoticeOff = -1;
    Ui().dialogs = &coreDialogs_;
    if (options_.fakePicker) Ui().slotPicker = &picker_;
    Device() = &api;
    InstallPackageServices();
    window_ = std::make_unique<MainWindow>(params, libs);
    ASSERT_TRUE(window_->Load());
    window_->show();
  }
  void TearDown() override {
    EXPECT_EQ(picker_.pending(), 0u);
    window_.reset();
    Device() = nullptr;
    Ui() = {};
    if (options_.quietComNotice) ComNotice() = {};
    ZgPkgReset();
    kiptel::Setup().Reset();
    ResetShellState();
    ResetAppState();
    unsetenv("KIPTELDIR");
  }

  MainWindow& W() { return *window_; }
  // The menu item chosen as a user chooses it, through its open menus; the
  // events it queued run before this returns.
  void Trigger(const char* name) { ASSERT_TRUE(ChooseMenu(W(), name)) << name; }
  // The current slot, through the slot menu.
  void SelectSlot(int slot) {
    Trigger(("menuSlotCheck_" + std::to_string(slot)).c_str());
    ASSERT_EQ(App().CurSlot, slot);
  }

  // The widget of the active child window; null when none is open.
  QWidget* ActiveChild() {
    QMdiSubWindow* sub = W().Mdi()->activeSubWindow();
    return sub != nullptr ? sub->widget() : nullptr;
  }
  // The active child window closed with its own button `button` (its
  // 閉じる), as a user closes it; fails when the window stays.
  void CloseActiveChildBy(const char* button) {
    ASSERT_TRUE(Click(ActiveChild(), button));
    hands_detail::WaitFor([this] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return ActiveChild() == nullptr;
    });
    ASSERT_EQ(ActiveChild(), nullptr);
  }
  // The setup editor opened on slot 1, then the `chosen` slots read from the device
  // through the data menu (the picker's OK on them, the result list closed).
  void ReadSetupFromDevice(const std::vector<int>& chosen) {
    SelectSlot(1);
    Trigger("menuMainSetupEdit");
    ASSERT_NE(ActiveChild(), nullptr);
    picker_.ExpectOk(chosen);
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    Trigger("menuDataKobRead");
    ASSERT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }

  const ProgramRoadOptions options_;
  bool lan_ = true;
  TempFolder dir_;
  ui::CoreDialogs coreDialogs_;
  FakeSlotPicker picker_;
  std::unique_ptr<MainWindow> window_;
};

class ProgramRoad : public ProgramRoadOn<Road> {
 protected:
  using ProgramRoadOn<Road>::ProgramRoadOn;
};

}  // namespace kiptel::testing

// Shared pieces of the tests that drive the real main window in a running
// event loop: the fixture that starts and ends every test with the program's
// state at its start, answers every message box inside the loop and loads the
// main window, the slot picker that ticks one slot, and a run of code inside
// the loop.
#pragma once

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/mismatch.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/support/user_hands.h"

namespace kiptel::testing {

// Runs `body` inside a running event loop.
inline void InLoop(const std::function<void()>& body) {
  QEventLoop loop;
  QTimer::singleShot(0, &loop, [&] {
    body();
    loop.quit();
  });
  loop.exec();
}

// The main window's menu item `name` chosen as a user chooses it, through
// its open menus (ChooseMenu); the events it queued run before this returns.
template <typename Window>
void TriggerMenu(Window& w, const char* name) {
  ASSERT_TRUE(ChooseMenu(w, name)) << name;
}

// The slot `slot` made the current one as a user makes it: through the slot
// menu (nothing to choose when it is the current one already).
template <typename Window>
bool ChooseSlot(Window& w, int slot) {
  if (App().CurSlot == slot) return true;
  if (!ChooseMenu(w, QStringLiteral("menuSlotCheck_%1").arg(slot))) return false;
  EXPECT_EQ(App().CurSlot, slot) << "the slot menu made another slot the current one";
  return App().CurSlot == slot;
}

// A program folder in `dir`: the shipped definition files (from the source
// tree in $KIPTEL_SOURCE_DIR) and an ini file of model kind `model` on the
// LAN with protocol `code` in `slot`; `adjust` changes the program state
// before the ini file is written. The program state is then as at start,
// with its paths in `dir`.
inline void MakeProgramFolder(const std::filesystem::path& dir, std::int16_t model, int slot, std::int32_t code,
                              const std::function<void()>& adjust = {}) {
  namespace fs = std::filesystem;
  const char* src = std::getenv("KIPTEL_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  for (const auto& e : fs::directory_iterator(fs::path(src) / "data" / "stage"))
    if (e.path().extension() == ".def") fs::copy_file(e.path(), dir / e.path().filename());
  ResetAppState();
  App().paths = BuildAppPaths(dir);
  InitSlotEnableTable(model, App().ini);
  App().ini.bLanCon = -1;
  App().ini.SlotTable[static_cast<std::size_t>(slot)].itejun = code;
  if (adjust) adjust();
  ASSERT_TRUE(WriteIniFile());
  ResetAppState();
  App().paths = BuildAppPaths(dir);
}

// The slot picker ticks `slot`.
class TickingPicker : public SlotPicker {
 public:
  int slot = 0;
  std::int16_t Show(std::int16_t /*mode*/, std::array<std::int16_t, 15>& selected) override {
    selected.fill(0);
    selected[static_cast<std::size_t>(slot)] = -1;
    return App().PickCancelled = 0;
  }
};

// Answers every message box Yes (a Yes/No question) or OK, and keeps its
// text in `seen`.
inline ui::DialogAnswerer AnswerYesOrOk(QStringList& seen) {
  return [&seen](const ui::DialogRequest& r) {
    seen.push_back(r.text);
    ui::DialogResponse resp;
    resp.answer = r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok;
    return resp;
  };
}

// Every message box is answered Yes (a Yes/No question) or OK, and its text
// kept in `seen`; the input-order notice is off (it has a road of its own).
template <typename Param>
class MainWindowRoad : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    ResetAppState();
    ResetShellState();
    kiptel::Setup() = SetupState(&App().SlotLayoutX25);
    ComNotice().ComNoticeOff = -1;
    ui::Dialogs::SetAnswerer(AnswerYesOrOk(seen));
  }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);
    ComNotice() = {};
    Ui() = {};
    kiptel::Setup() = SetupState(&App().SlotLayoutX25);
    ResetShellState();
    ResetAppState();
  }

  // Kiptel2's main window loaded as at start (Load) on the program state as
  // it is, with the staged device libraries ($KIPTEL_STAGE_DIR), which live
  // as long as the fixture; null when it could not be loaded.
  std::unique_ptr<MainWindow> LoadMainWindow(const StartParams& params = {}) {
    const char* stage = std::getenv("KIPTEL_STAGE_DIR");
    EXPECT_NE(stage, nullptr);
    if (stage == nullptr) return nullptr;
    devices_ = std::make_unique<DeviceLibs>(stage);
    auto w = std::make_unique<MainWindow>(params, *devices_);
    if (!w->Load()) {
      ADD_FAILURE() << "the main window did not load";
      return nullptr;
    }
    return w;
  }

  QStringList seen;
  std::unique_ptr<DeviceLibs> devices_;
};

}  // namespace kiptel::testing

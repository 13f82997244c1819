// Shared pieces of the tests that drive the real main window in a running
// event loop: the fixture that starts and ends every test with the program's
// state at its start, answers every message box inside the loop and loads the
// main window, the slot picker that ticks one slot, a run of code inside
// the loop, and the program's own start in this process.
#pragma once

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/mismatch.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/startup.h"
#include "app/shell/windowopen.h"
#include "tests/support/scoped_env.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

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

// Kiptel2 started in this process the way the program starts (RunKiptel,
// with its event loop), with `args` on the program folder `dir` and the
// program's state as at start. `atMain` runs once the main window shows,
// `atChild` once it shows a child window (or 20 s later without one); the
// main window is then closed as the user closes it (edits not saved are let
// go). RunKiptel's result. Each run keeps its instance lock in a folder of
// its own below `dir`, which the process holds until it ends.
inline int RunKiptelOnFolder(const std::filesystem::path& dir, const QStringList& args,
                             const std::function<void(MainWindow&)>& atMain,
                             const std::function<void(MainWindow&)>& atChild) {
  static int runs = 0;
  const std::filesystem::path run = dir / ("run-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
  std::filesystem::create_directories(run);
  std::filesystem::permissions(run, std::filesystem::perms::owner_all);
  ScopedEnv home("KIPTELDIR", dir.string());
  ScopedEnv lock("XDG_RUNTIME_DIR", run.string());
  ResetAppState();
  ResetShellState();
  kiptel::Setup().Reset();
  bool atMainDone = false;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    MainWindow* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* m = qobject_cast<MainWindow*>(top); m != nullptr && m->isVisible()) w = m;
    const bool late = clock.elapsed() > 20000;
    if (w == nullptr) {
      if (late) {
        poll.stop();
        QCoreApplication::exit(2);
      }
      return;
    }
    if (!atMainDone && atMain) atMain(*w);
    atMainDone = true;
    if (w->Mdi()->subWindowList().isEmpty() && !late) return;
    poll.stop();
    if (atChild) atChild(*w);
    kiptel::Setup().SlotModified.fill(0);
    w->close();
  });
  poll.start();
  return RunKiptel(args);
}

// The main window's menu item `name` chosen as a user chooses it, through
// its open menus (ChooseMenu); the events it queued run before this returns.
template <typename Window>
void TriggerMenu(Window& w, const char* name) {
  ASSERT_TRUE(ChooseMenu(w, name)) << name;
}

// ｵﾌﾟｼｮﾝ → TFTP通信ﾎﾟｰﾄの設定 as a user sets it: the port typed into the
// dialog's box and OK clicked.
template <typename Window>
void SetTftpPort(Window& w, const QString& port) {
  WithModal(
      [&port](QWidget* d) {
        ASSERT_EQ(d->objectName(), QStringLiteral("frmTftpSetup"));
        auto* box = d->findChild<QLineEdit*>(QStringLiteral("OptTxt"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(TypeInto(box, port));
        EXPECT_TRUE(Click(d->findChild<QPushButton*>(QStringLiteral("cmdOk"))));
      },
      [&w] { EXPECT_TRUE(ChooseMenu(w, "menuOptionTftpPort_1")); });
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

// A test that starts Kiptel2 itself (RunKiptelOnFolder): the program's
// state as at start before and after it, every message box answered Yes or
// OK and its text kept in `seen`.
template <typename Param>
class ProgramStartTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    ResetAppState();
    ResetShellState();
    kiptel::Setup().Reset();
    ui::Dialogs::SetAnswerer(AnswerYesOrOk(seen));
  }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);
    Device() = nullptr;
    Ui() = {};
    kiptel::Setup().Reset();
    ResetShellState();
    ResetAppState();
  }

  QStringList seen;
};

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

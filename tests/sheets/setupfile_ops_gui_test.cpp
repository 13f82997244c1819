// The program's setup-file commands on a real main window: the Qt file
// dialog, the slot picker and the result list, every dialog scripted.
#include <QApplication>
#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/windowopen.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/shell/qt/mainwindow.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using ui::DlgAnswer;
using ui::DlgKind;

// Each Show call uses up one queued answer and records the mode it was asked for. A nullopt answer
// means the user cancelled, and a list holds the slots to mark, which must lie in 0 to 14 to fit
// sel. The return value is the same number that is put in App().PickCancelled: 1 for cancelled, 0
// for accepted.
class ScriptedPicker : public SlotPicker {
 public:
  std::deque<std::optional<std::vector<int>>> script;
  std::vector<std::int16_t> modes;
  std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>& sel) override {
    modes.push_back(mode);
    EXPECT_FALSE(script.empty());
    // EXPECT_FALSE only records the failure and goes on, and front() on an empty deque is
    // undefined, so an unscripted call is answered as a cancel.
    if (script.empty()) return App().PickCancelled = 1;
    auto answer = script.front();
    script.pop_front();
    if (!answer) return App().PickCancelled = 1;
    // Old marks are wiped first, so exactly the scripted slots end up as -1. With the answer {3},
    // sel[3] is -1 and the other fourteen entries are 0.
    sel.fill(0);
    for (int s : *answer) sel[static_cast<std::size_t>(s)] = -1;
    return App().PickCancelled = 0;
  }
};

// Holds everything the main window leans on. The members are declared before w or stay alive until
// the destructor body has run, so the pointers put in Ui() remain valid for as long as the window
// exists.
struct Window {
  ui::CoreDialogs dialogs;
  ScriptedPicker picker;
  DeviceLibs devices{"/nonexistent"};
  std::unique_ptr<MainWindow> w;
  testing::TempFolder tmp{"fileops"};
  Window() {
    // Application and shell state are global to the process, so each test starts by clearing what
    // an earlier one may have left.
    ResetAppState();
    ResetShellState();
    kiptel::Setup().ClearAll(kiptel::Setup().SlotLoaded);
    kiptel::Setup().ClearAll(kiptel::Setup().SlotSelected);
    kiptel::Setup().ClearAll(kiptel::Setup().SlotModified);
    InitSlotEnableTable(kModelTq5180, App().ini);
    App().AppTitle = kAppTitleMain;
    App().paths.TempDir = tmp.path;
    // The scripted dialogs and picker have to be in place before the main window is built on the
    // line further down.
    Ui().dialogs = &dialogs;
    Ui().slotPicker = &picker;
    w = std::make_unique<MainWindow>(StartParams{}, devices);
    w->show();
  }
  ~Window() {
    // The window goes first, while Ui() and the application state still hold what it was running
    // with. Only then are the pointers to this object's members dropped.
    w.reset();
    Ui() = {};
    ResetAppState();
    ResetShellState();
  }
};

using testing::ReadBytes;

TEST(SetupFileOpsGui, EditorSaveWritesTheChosenFile) {
  Window win;
  ASSERT_NE(EditorSetupFileOps(), nullptr);
  const int slot = App().SlotRange.first;
  kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)] = kFlagSet;
  // The slot starts out modified, so finding the flag clear after the save shows that the save
  // itself cleared it.
  kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
  const fs::path path = win.tmp.path / "gui.cfg5";
  win.picker.script.push_back(std::vector<int>{slot});
  ui::DialogScript script;
  // The dialogs are scripted in the order they must appear: the file dialog, then the result list.
  script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(path.string())});
  script.ExpectMessage({}, {});  // the result list
  EditorSetupFileOps()->WriteSetupFile();
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  EXPECT_TRUE(script.done());
  EXPECT_NE(ReadBytes(path).find("[BEGIN_SETUP_" + std::to_string(slot) + "]"), std::string::npos);
  EXPECT_EQ(kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)], kFlagClear);
  EXPECT_EQ(kiptel::Setup().SlotSource[static_cast<std::size_t>(slot)], path.string());
}

TEST(SetupFileOpsGui, ReadOfAMissingFileSaysSo) {
  Window win;
  ASSERT_NE(EditorSetupFileOps(), nullptr);
  const fs::path path = win.tmp.path / "none.cfg5";
  // An empty list is an accepted picker with no slot marked, which is not the same as nullopt, a
  // cancel. The read therefore goes on to the file dialog.
  win.picker.script.push_back(std::vector<int>{});
  ui::DialogScript script;
  script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(path.string())});
  script.ExpectMessage(QString::fromUtf8("\r該当ファイルが存在しません。\r"), {});
  EXPECT_FALSE(EditorSetupFileOps()->ReadSetupFile());
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  EXPECT_TRUE(script.done());
}

}  // namespace
}  // namespace kiptel

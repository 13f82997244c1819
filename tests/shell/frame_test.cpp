// The long-operation frame on a real main window.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QWindow>
#include <QTimer>
#include <QTranslator>
#include <QHeaderView>
#include <QTreeView>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "app/services/devicelib.h"
#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/longop/defaultshooks.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/services/qt/longop/shellwait.h"
#include "app/services/qt/windows/translations.h"
#include "app/services/qt/longop/frame.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

using ui::DialogScript;
using ui::DlgAnswer;

// Puts a real main window under its long-operation frame, and the tests drive the frame and read
// the effect back from the window's panels, busy window and enabled state. Dialogs are answered by
// a DialogScript set up before the code that opens them. Members are built in the order declared
// and destroyed in reverse: w is given devices, and f is taken from w, so the three must stay in
// this order.
struct Window {
  DeviceLibs devices{"/nonexistent"};
  MainWindow w{StartParams{}, devices};
  ui::LongOpFrame& f = w.Frame();
  // The tests read panel 2 as the text of the operation and panel 3 as its percentage.
  QString Panel(int i) { return w.Panel(i)->text(); }
  // True only when the menu bar and the MDI area are both enabled and the frame is not waiting, so
  // a partly restored window counts as disabled.
  bool MainEnabled() { return w.menuBar()->isEnabled() && w.Mdi()->isEnabled() && !f.Waiting(); }
};

// The threads a piece of device work handed to the frame and a library
// call ran on.
struct WhereRun {
  // A default-constructed id stands for no thread, so work that did not run cannot match the GUI
  // thread or the worker.
  std::thread::id work, call;
};
// Takes both routes to the device: the frame's RunDeviceWork and the free RunDeviceCall. The
// callables write into a local by reference, so both calls must return only after the callable has
// finished.
WhereRun WorkAndCallOf(ui::LongOpFrame& f) {
  WhereRun where;
  EXPECT_TRUE(f.RunDeviceWork([&] { where.work = std::this_thread::get_id(); }));
  // The 7 shows that the callable's own result comes back through the call.
  EXPECT_EQ(RunDeviceCall([&] {
              where.call = std::this_thread::get_id();
              return 7;
            }),
            7);
  return where;
}

// Call it after the code that opens the dialogs. It reports the failures the script collected, and
// also the opposite case, in which an expected dialog did not open. Neither check ends the test,
// so the remaining checks still run.
void ExpectNoFailures(const DialogScript& s) {
  for (const auto& f : s.failures()) ADD_FAILURE() << f.toStdString();
  EXPECT_TRUE(s.done()) << "expected dialogs did not come";
}

TEST(FrameTest, ProgressPanels) {
  Window win;
  win.f.ProgressStart(0, 0, "準備中です");
  EXPECT_EQ(win.Panel(3), "");
  EXPECT_EQ(win.Panel(2), "準備中です");
  // With a total of 0 there is no share to work out; a step must still give 0% and not divide by
  // zero.
  win.f.ProgressStep();
  EXPECT_EQ(win.Panel(3), "現在 0%");
  // The total comes first, then the current count: 3 of 4 gives 75%.
  win.f.ProgressStart(4, 3, "読込中です");
  EXPECT_EQ(win.Panel(3), "現在 75%");
  // Two steps from 3 would reach 5. The count stops at the total of 4, so the panel shows 100% and
  // not 125%.
  win.f.ProgressStep();
  win.f.ProgressStep();
  EXPECT_EQ(win.f.ProgressCurrent(), 4);
  EXPECT_EQ(win.Panel(3), "現在 100%");
  win.f.ProgressEnd();
  EXPECT_EQ(win.Panel(2), "");
  EXPECT_EQ(win.Panel(3), "");
  EXPECT_EQ(win.f.ProgressTotal(), 0);
}

TEST(FrameTest, BusyWindowKeepsFirstTextAndRefusesClose) {
  Window win;
  win.f.ShowBusy("印刷中");
  ui::BusyWindow* busy = win.f.Busy();
  ASSERT_NE(busy, nullptr);
  EXPECT_EQ(busy->objectName(), "frmBusy");
  EXPECT_EQ(busy->findChild<QLabel*>("lblBusyMsg")->text(), "印刷中");
  // A nested operation may ask for the busy window again: the window already up is kept, with the
  // text it was first given.
  win.f.ShowBusy("ｾｯﾄｱｯﾌﾟ情報読込中");
  EXPECT_EQ(win.f.Busy(), busy);
  EXPECT_EQ(busy->Text(), "印刷中");
  EXPECT_FALSE(busy->close());
  busy->reject();  // Escape
  EXPECT_TRUE(busy->isVisible());
  win.f.HideBusy();
  EXPECT_EQ(win.f.Busy(), nullptr);
  // The rule of the first text lasts only while a window is up; after HideBusy the next text is
  // taken.
  win.f.ShowBusy("ﾘｾｯﾄ中");
  EXPECT_EQ(win.f.Busy()->Text(), "ﾘｾｯﾄ中");
  win.f.HideBusy();
}

// A click on the main window during a long operation (the main window
// brought forward, as a window manager does on a click) leaves the busy
// window shown and tied to it, so that the window system keeps it in front.
TEST(FrameTest, BusyWindowStaysInFrontOfTheMainWindow) {
  Window win;
  win.w.show();
  // The native window must exist before the busy window can be tied to it, and windowHandle() is
  // null until then.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&win.w));
  {
    ui::LongOpScope scope(win.f, QStringLiteral("ｾｯﾄｱｯﾌﾟ情報読込中"));
    ui::BusyWindow* busy = win.f.Busy();
    ASSERT_NE(busy, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(busy));
    QTest::mouseClick(win.w.statusBar(), Qt::LeftButton);
    win.w.raise();
    win.w.activateWindow();
    QApplication::processEvents();
    EXPECT_TRUE(busy->isVisible());
    ASSERT_NE(busy->windowHandle(), nullptr);
    // The transient parent is what tells the window system to keep the busy window above the main
    // one; being visible alone would not show that.
    EXPECT_EQ(busy->windowHandle()->transientParent(), win.w.windowHandle())
        << "the busy window is not tied to the main window: a click there hides it";
    // A child widget laid inside the main window would also be visible, so the test asks for a
    // top-level window of the dialog type.
    EXPECT_TRUE(busy->isWindow());
    EXPECT_EQ(busy->windowType(), Qt::Dialog);
  }
  EXPECT_EQ(win.f.Busy(), nullptr);
}

TEST(FrameTest, ScopeRestoresOnEveryExit) {
  Window win;
  win.w.show();
  {
    // The scope alone switches the window to waiting and back. The progress started inside it is
    // not ended by the test, so the empty panel afterwards shows that the scope ends that too.
    ui::LongOpScope scope(win.f, "読込中");
    win.f.ProgressStart(2, 0, "読込中です");
    EXPECT_FALSE(win.MainEnabled());
    EXPECT_NE(win.f.Busy(), nullptr);
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_TRUE(win.MainEnabled());
  EXPECT_EQ(win.f.Busy(), nullptr);
  EXPECT_EQ(win.Panel(2), "");
  // Qt keeps override cursors on a stack, so null here means that each one set has been taken off
  // again.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  try {
    // The scope stands inside the try block, so unwinding destroys it before the handler is
    // entered, and the checks below see what its destructor left.
    ui::LongOpScope scope(win.f, "書込中");
    win.f.ProgressStart(2, 1, "書込中です");
    throw std::runtime_error("device gone");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(win.MainEnabled());
  EXPECT_EQ(win.f.Busy(), nullptr);
  EXPECT_EQ(win.Panel(3), "");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FrameTest, TimerTicksOncePerArming) {
  // The variable belongs to the whole process, so it stays set for tests that run after this one.
  qputenv("KOB_TIME_SCALE", "0.01");
  Window win;
  win.f.StartBusyTimer(500);
  EXPECT_FALSE(win.f.GetBusyTick());
  win.f.ProgressStart(2, 0, "ﾘｾｯﾄ中です");
  // Two timer periods, each moving the progress on by one: 0 to 2 of 2, hence the 100% below.
  win.f.WaitTimerSteps(500, 2);
  EXPECT_TRUE(win.f.GetBusyTick());
  EXPECT_FALSE(win.w.BusyTimer()->isActive());
  EXPECT_EQ(win.Panel(3), "現在 100%");
  win.f.WaitTimerTicks(500, 3);
  EXPECT_EQ(win.f.ProgressCurrent(), 2);
}

TEST(FrameTest, ResultListAndRestartOffer) {
  qputenv("KOB_TIME_SCALE", "0.01");
  struct C {
    const char* name;
    DlgAnswer answer;
    // The reset callback returns 1 for this slot and 0 for the others; a result other than 0
    // counts as a failed reset.
    int failingSlot;  // its reset fails; -1 none
    // A failed reset does not stop the run: when slot 1 fails, slot 2 is still reset, so both are
    // wanted.
    std::vector<int> resetsWanted;
    const char* notResetList;  // nullptr: no such message
  } cases[] = {{"ok resets both", DlgAnswer::Ok, -1, {1, 2}, nullptr},
               {"cancel resets none", DlgAnswer::Cancel, -1, {}, nullptr},
               {"a failed reset is listed", DlgAnswer::Ok, 1, {1, 2}, "\rｴﾗｰ終了\r  ｽﾛｯﾄ1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window win;
    win.w.show();
    // The flags are indexed by slot number, and -1 means set. Slots 1 to 3 are selected and slot 3
    // also failed, so the result message lists 1 and 2 as finished and 3 under the errors.
    SlotFlagArray selected{}, failed{};
    selected[1] = selected[2] = selected[3] = -1;
    failed[3] = -1;
    std::array<std::int16_t, 16> restart{};
    // Slot 15 is flagged for a restart but not selected; it appears neither in the question nor
    // among the resets.
    restart[1] = restart[2] = restart[15] = -1;
    std::vector<int> resets;
    bool enabledDuringReset = true;
    DialogScript script;
    script.ExpectMessage("正常終了\r  ｽﾛｯﾄ1  ｽﾛｯﾄ2\rｴﾗｰ終了\r  ｽﾛｯﾄ3", "")
        .ExpectMessage("ｽﾛｯﾄ1 , ｽﾛｯﾄ2を再起動しますか？", "", c.answer);
    if (c.notResetList) script.ExpectMessage(QString::fromUtf8(c.notResetList), "");
    win.f.ShowResultAndReset(1, selected, failed, restart, [&](int slot) {
      resets.push_back(slot);
      // Turns false at the first reset that finds the main window disabled and stays false from
      // then on.
      enabledDuringReset = enabledDuringReset && win.MainEnabled();
      return slot == c.failingSlot ? 1 : 0;
    });
    ExpectNoFailures(script);
    EXPECT_EQ(resets, c.resetsWanted);
    // When the offer is cancelled no reset runs and the flag keeps its initial true, so an empty
    // list is excused.
    EXPECT_FALSE(enabledDuringReset && !resets.empty());
    EXPECT_TRUE(win.MainEnabled());
    EXPECT_EQ(win.f.Busy(), nullptr);
    // The restart flags are cleared whatever the answer was, including the one of slot 15 that was
    // not offered.
    EXPECT_EQ(restart, (std::array<std::int16_t, 16>{}));
  }
}

// A slot picker that ticks one slot and remembers the mode it was shown in.
class OneSlotPicker : public SlotPicker {
 public:
  // Clears the caller's array before ticking slot 2, so flags left from an earlier choice do not
  // survive. The 0 returned reports a choice made; the hooks pass it on.
  std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>& slotSelected) override {
    modes.push_back(mode);
    slotSelected.fill(0);
    slotSelected[2] = -1;
    return 0;
  }
  // Each call adds an entry, so comparing the whole vector checks the number of calls as well as
  // the mode.
  std::vector<std::int16_t> modes;
};

TEST(FrameTest, DefaultsHooksDriveTheFrame) {
  ResetAppState();
  // ShowResultAndReset of the hooks takes no arguments and reads the slot flags from this global
  // state, so flags left by another test would change its message.
  kiptel::Setup().SlotSelected.fill(0);
  kiptel::Setup().SlotFailed.fill(0);
  Window win;
  win.w.show();
  OneSlotPicker picker;
  ui::FrameDefaultsHooks hooks(win.f, &picker);
  std::array<std::int16_t, kSetupSlotCount> selected{};
  EXPECT_EQ(hooks.PickSlots(selected), 0);
  EXPECT_EQ(picker.modes, std::vector<std::int16_t>{kPickModeDefaults});
  EXPECT_EQ(selected[2], -1);

  // The flag tells whether the main window is usable: kFlagClear disables it and kFlagSet enables
  // it again.
  hooks.SetWaitState(kFlagClear);
  hooks.ShowBusy(kBusySetupReading);
  hooks.ProgressStart(2, 0, kProgressReading);
  EXPECT_FALSE(win.MainEnabled());
  ASSERT_NE(win.f.Busy(), nullptr);
  EXPECT_EQ(win.f.Busy()->Text(), "ｾｯﾄｱｯﾌﾟ情報読込中");
  EXPECT_EQ(win.Panel(2), "読込中です");
  hooks.ProgressStep();
  EXPECT_EQ(win.Panel(3), "現在 50%");
  hooks.HideBusy();
  hooks.ProgressEnd();
  hooks.SetWaitState(kFlagSet);
  EXPECT_TRUE(win.MainEnabled());
  EXPECT_EQ(win.f.Busy(), nullptr);
  EXPECT_EQ(win.Panel(2), "");

  // Hands the picker's choice on through the global state; with no failure flagged, slot 2 is
  // listed as finished.
  kiptel::Setup().SlotSelected = selected;
  DialogScript script;
  script.ExpectMessage("正常終了\r  ｽﾛｯﾄ2", "");
  hooks.ShowResultAndReset();
  ExpectNoFailures(script);

  // Without a picker there is nothing to choose with, and PickSlots must answer with something
  // other than 0 instead of using the null pointer.
  ui::FrameDefaultsHooks noPicker(win.f, nullptr);
  EXPECT_NE(noPicker.PickSlots(selected), 0);
  // The main window's own hooks reach its frame.
  std::unique_ptr<DefaultsHooks> own = win.w.MakeDefaultsHooks();
  own->ShowBusy(kBusySetupReading);
  ASSERT_NE(win.f.Busy(), nullptr);
  own->HideBusy();
  EXPECT_EQ(win.f.Busy(), nullptr);
  kiptel::Setup().SlotSelected.fill(0);
  ResetAppState();
}

TEST(FrameTest, SlotErrorListClearsFailures) {
  Window win;
  SlotFlagArray failed{};
  failed[4] = -1;
  DialogScript script;
  script.ExpectMessage("ｾｯﾄｱｯﾌﾟ情報が用意されていません。\r\r ｽﾛｯﾄ4", "");
  // The array is passed by reference: its slots are listed below the text, then its flags are
  // cleared, so the same failure is not reported twice.
  win.f.ShowSlotErrorList("ｾｯﾄｱｯﾌﾟ情報が用意されていません。", failed);
  ExpectNoFailures(script);
  EXPECT_EQ(failed, SlotFlagArray{});
}

TEST(FrameTest, UnexpectedDialogIsReported) {
  DialogScript script;
  // With a script in place and nothing expected, the message is answered with Cancel and noted as
  // a failure, so a test does not hang on a dialog nobody closes.
  EXPECT_EQ(ui::Dialogs::Message(nullptr, "x", "t", ui::DlgButtons::OkCancel), DlgAnswer::Cancel);
  EXPECT_EQ(script.failures().size(), 1);
}

TEST(FrameTest, FileDialogFilters) {
  // The input alternates label and pattern, split by bars. Qt reads the patterns from the
  // parentheses at the end of each entry, so the pattern is appended even where the label already
  // shows it.
  EXPECT_EQ(ui::Dialogs::QtNameFilters("ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.cfg5)|*.cfg5|すべてのﾌｧｲﾙ(*.*)|*.*"),
            (QStringList{"ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.cfg5) (*.cfg5)", "すべてのﾌｧｲﾙ(*.*) (*.*)"}));
  DialogScript script;
  script.Expect(ui::DlgKind::SaveFile, "", "", {DlgAnswer::Ok, "/tmp/x.cfg5"})
      .Expect(ui::DlgKind::OpenFile, "", "", {DlgAnswer::Cancel, {}});
  // Mode 1 opens the save dialog and mode 0 the open dialog; the script answers them in the order
  // given.
  EXPECT_EQ(ui::Dialogs::FileDialog(nullptr, 1, "Data", "ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.cfg5)|*.cfg5"), "/tmp/x.cfg5");
  EXPECT_EQ(ui::Dialogs::FileDialog(nullptr, 0, "Data", "ｾｯﾄｱｯﾌﾟﾌｧｲﾙ(*.cfg5)|*.cfg5"), "");
  ExpectNoFailures(script);
}

TEST(FrameTest, ShellWaitKeepsTheTimerRunning) {
  Window win;
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  // The program ends only after the event loop has run the timer.
  EXPECT_EQ(ui::ShellWait({"/bin/sh", "-c", "sleep 0.2"}), 0);
  // A wait that blocked the thread would leave this at 0, since a QTimer fires only while events
  // are processed.
  EXPECT_GT(ticks, 0);
  // A program that cannot be started gives -1, distinct from the 0 of one that ran and succeeded.
  EXPECT_EQ(ui::ShellWait({"/nonexistent/aescrypt"}), -1);
}

// Each wrapper's dialog kind, first folder and filter; a cancel gives "".
TEST(FrameTest, FileDialogWrappers) {
  ResetAppState();
  App().paths = BuildAppPaths("/kiptel-app");
  const QString data = QStringLiteral("/kiptel-app/Data");
  using K = ui::DlgKind;
  struct C {
    const char* name;
    // Held as a callable so that the dialog opens only after the row's script is in place.
    std::function<QString()> call;
    // Stated per row because the wrapper names do not settle it: SelectDumpFileOpen brings the
    // save dialog and SelectDumpFileSave the open one.
    K kind;
    // Some wrappers start in the absolute data folder from the application paths, others in the
    // relative folder "Data"; the rows keep the two apart.
    QString folder;
    const char* filter;
  } cases[] = {
      {"setup open", [] { return ui::SelectSetupFile(0); }, K::OpenFile, data, ui::kSetupOpenFilter},
      {"setup save", [] { return ui::SelectSetupFile(1); }, K::SaveFile, data, ui::kSetupSaveFilter},
      {"maint open", [] { return ui::SelectMaintFile(0); }, K::OpenFile, data, ui::kMaintFilter},
      {"maint save", [] { return ui::SelectMaintFile(1); }, K::SaveFile, data, ui::kMaintFilter},
      {"dump output", [] { return ui::SelectDumpFileOpen(); }, K::SaveFile, data, ui::kDumpFilter},
      {"dump input", [] { return ui::SelectDumpFileSave(); }, K::OpenFile, data, ui::kDumpFilter},
      {"csv import", [] { return ui::SelectCsvFile(0); }, K::OpenFile, "Data", ui::kCsvFilter},
      {"csv export", [] { return ui::SelectCsvFile(1); }, K::SaveFile, "Data", ui::kCsvFilter},
      {"journal file", [] { return ui::SelectAnyDataFile(); }, K::OpenFile, "Data", ui::kAnyFilter},
      {"zip", [] { return ui::SelectZipFile(); }, K::SaveFile, "Data", ui::kZipFilter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript script;
    script.Expect(c.kind, "", "", {DlgAnswer::Cancel, {}});
    EXPECT_EQ(c.call(), "");
    ExpectNoFailures(script);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen().front().folder, c.folder);
    EXPECT_EQ(script.seen().front().filter, QString::fromUtf8(c.filter));
  }
  ResetAppState();
}

TEST(FrameTest, SelectProgramFile) {
  namespace fs = std::filesystem;
  const kiptel::testing::TempFolder tmp("kiptel-pgm");
  const fs::path& root = tmp.path;
  ResetAppState();
  App().paths = BuildAppPaths(root);
  ui::CoreDialogs coreDialogs;
  Ui().dialogs = &coreDialogs;
  // Binary mode keeps the line ends and sizes exactly as written here.
  auto write = [](const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; };
  write(root / "A.PGM", std::string(2048, 'x'));  // the one block of its list
  write(root / "A.nfg", "\"Q\",1\r\n");
  write(root / "B.pgm", std::string(2048, 'x'));
  // The first field of the first row is the list's type, with or without quotes. For kind 0 the Q
  // of A.nfg is accepted, while the B here is refused with a message naming the file and the type.
  write(root / "B.nfg", "B,1\r\n");
  // Has no .nfg beside it: kind 8 takes the image alone, and fails only when the image itself is
  // absent.
  write(root / "z.pgm", "x");
  const std::string a = (root / "A.PGM").string(), b = (root / "B.pgm").string();
  struct C {
    const char* name;
    int mode, kind;
    std::string chosen;  // empty: cancel
    // The chosen path without its extension, whether that is .PGM or .pgm; empty after a cancel or
    // an error.
    QString want;
    QString message;     // expected error message, empty for none
  } cases[] = {
      {"capital extension, Q list", 0, 0, a, QString::fromStdString((root / "A").string()), ""},
      {"boot list for a program", 0, 0, b, "",
       QString::fromStdString("ﾌｧｲﾙが無効です。\r\n" + (root / "B.nfg").string() +
                              "\r\nﾌｧｲﾙの形式が正しくありません。1行目の種別 \"B\" はﾌﾟﾛｸﾞﾗﾑの種別(P、Q)ではありません。")},
      {"not a pgm", 0, 0, (root / "x.bin").string(), "", "ﾌｧｲﾙが無効です。"},
      {"missing block list", 0, 1, (root / "none.pgm").string(), "", "PGM(NFG)ﾌｧｲﾙが存在しません。"},
      {"zengin needs no list", 0, 8, (root / "z.pgm").string(), QString::fromStdString((root / "z").string()), ""},
      {"zengin needs its image", 0, 8, (root / "y.pgm").string(), "", "PGM(NFG)ﾌｧｲﾙが存在しません。"},
      {"cancel", 0, 0, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript script;
    if (c.chosen.empty()) {
      script.Expect(ui::DlgKind::OpenFile, "", "", {DlgAnswer::Cancel, {}});
    } else {
      script.Expect(ui::DlgKind::OpenFile, "", "", {DlgAnswer::Ok, QString::fromStdString(c.chosen)});
    }
    // Where no message is expected none is scripted, so an error dialog that comes anyway is
    // recorded as a failure.
    if (!c.message.isEmpty()) script.ExpectMessage(c.message, "");
    EXPECT_EQ(ui::SelectProgramFile(c.mode, c.kind), c.want);
    ExpectNoFailures(script);
    if (!script.seen().empty()) {
      EXPECT_EQ(script.seen().front().filter, QString::fromUtf8(ui::kProgramFilter));
      EXPECT_EQ(script.seen().front().folder,
                QString::fromStdString((c.kind == 1 ? App().paths.BootDir : App().paths.PgmDir).string()));
    }
  }
  {
    DialogScript none;  // another kind opens no dialog
    EXPECT_EQ(ui::SelectProgramFile(0, 2), "");
    EXPECT_TRUE(none.seen().empty());
  }
  // Drops the pointer to coreDialogs before that local object is destroyed; the global would
  // otherwise point at a dead object.
  Ui() = {};
  ResetAppState();
}

// The file dialog's list under a locale that is not Japanese (the tests run
// under C.UTF-8): the size, type and time of a folder and of a file hold no
// English word; the type of a file may name its suffix.
TEST(FrameTest, FileDialogListsInJapanese) {
  testing::TempFolder dir;
  std::filesystem::create_directory(dir.path / "sub");
  const std::filesystem::path file = dir.path / std::filesystem::u8path(u8"設定１.cfg5");
  std::ofstream(file) << "text";
  std::unique_ptr<QFileDialog> dlg = ui::Dialogs::FileDialogBox(
      nullptr, 0, QString::fromStdString(dir.path.string()), QString::fromUtf8("すべてのﾌｧｲﾙ(*.*)|*.*"));
  // The test looks into the dialog's child widgets, which exist only in Qt's own dialog, not in a
  // platform one.
  dlg->setOption(QFileDialog::DontUseNativeDialog);
  auto* view = dlg->findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(view, nullptr);
  // The folder is read on a thread of Qt's own: its rows come when they come.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (view->model()->rowCount(view->rootIndex()) < 2 && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  const QAbstractItemModel* list = view->model();
  ASSERT_EQ(list->rowCount(view->rootIndex()), 2);
  // Two Latin letters in a row count as a word, so a single letter is let through.
  const QRegularExpression latin(QStringLiteral("[A-Za-z]{2,}"));
  for (int row = 0; row < 2; ++row) {
    const QString name = list->index(row, 0, view->rootIndex()).data().toString();
    for (int column = 1; column <= 3; ++column) {
      QString shown = list->index(row, column, view->rootIndex()).data().toString();
      if (column == 2) shown.remove(QStringLiteral("cfg5"));
      // Size units are allowed at the end of the text: "4 KB" becomes "4 " before the search for
      // words.
      if (column == 1) shown.remove(QRegularExpression(QStringLiteral("[KMG]?B$")));
      EXPECT_FALSE(shown.contains(latin)) << name.toStdString() << ", column " << column << ": " << shown.toStdString();
    }
    const QString time = list->index(row, 3, view->rootIndex()).data().toString();
    EXPECT_FALSE(time.isEmpty()) << name.toStdString();
    // The column must be at least as wide as the text of the time, or the view would cut it short.
    EXPECT_GE(view->header()->sectionSize(3), view->fontMetrics().horizontalAdvance(time)) << time.toStdString();
  }
}

}  // namespace
}  // namespace kiptel

namespace kiptel {
namespace {

// Device work leaves the GUI thread; the GUI's timers keep running meanwhile,
// an exception comes back, and a second piece started from an event handled
// during the first is refused.
TEST(FrameTest, DeviceWorkRunsOnTheWorkerWhileTheLoopTurns) {
  Window win;
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id ranOn;
  // Counted on the GUI thread and read by the work on the worker, hence atomic.
  std::atomic<int> ticks = 0;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start();
  bool nestedRefused = false;
  std::int32_t nestedCall = 0;
  // Fires from the event loop that turns while RunDeviceWork waits, so it runs on the GUI thread
  // in the middle of the first piece of work.
  QTimer::singleShot(1, [&] {
    EXPECT_TRUE(win.f.DeviceWorkRunning());
    nestedRefused = !win.f.RunDeviceWork([] { ADD_FAILURE() << "nested work ran"; });
    // The callable would return 0 and the variable starts at 0, so kDeviceBusy can only come from
    // the refusal.
    nestedCall = RunDeviceCall([] { return 0; });  // a library call meanwhile
  });
  EXPECT_TRUE(win.f.RunDeviceWork([&] {
    ranOn = std::this_thread::get_id();
    // Work handed over from the worker runs in place.
    bool inner = false;
    // The worker cannot wait for itself: queueing this piece behind the one now running would
    // deadlock.
    EXPECT_TRUE(win.f.RunDeviceWork([&] { inner = std::this_thread::get_id() == ranOn; }));
    EXPECT_TRUE(inner);
    // The work goes on until the loop has turned the ticker a few times
    // (a loaded machine may take long to get there; a loop that stands
    // still never does).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The deadline turns a loop that stands still into a failed check on ticks instead of a test
    // that hangs.
    while (ticks < 5 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }));
  ticker.stop();
  EXPECT_NE(ranOn, gui);
  EXPECT_GE(ticks, 5);
  EXPECT_TRUE(nestedRefused);
  EXPECT_EQ(nestedCall, kDeviceBusy);
  EXPECT_FALSE(win.f.DeviceWorkRunning());

  // The exception is thrown on the worker and must be rethrown to the caller on the GUI thread;
  // the pieces run next show that the worker outlives it.
  EXPECT_THROW(win.f.RunDeviceWork([] { throw std::runtime_error("line dropped"); }), std::runtime_error);
  // One worker for every piece; the library calls of the binding go there too.
  const WhereRun again = WorkAndCallOf(win.f);
  EXPECT_EQ(again.work, ranOn);
  EXPECT_EQ(again.call, ranOn);
}

// No Window is made here, so the call has no worker to go to and runs on the caller's thread. It
// also relies on windows of earlier tests leaving nothing behind when destroyed.
TEST(FrameTest, DeviceCallsRunInPlaceWithoutAFrame) {
  const std::thread::id gui = std::this_thread::get_id();
  std::thread::id ranOn;
  EXPECT_EQ(RunDeviceCall([&] {
              ranOn = std::this_thread::get_id();
              return 3;
            }),
            3);
  EXPECT_EQ(ranOn, gui);
}

TEST(FrameTest, QtTextsInJapanese) {
  QTranslator* t = ui::InstallQtTranslations();
  ASSERT_NE(t, nullptr) << "Qt's Japanese translations (qt6-translations-l10n) are missing";
  {
    // Built after the translator is installed, because the button texts are looked up as the
    // buttons are made.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("はい(&Y)"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8("いいえ(&N)"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("キャンセル"));
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    auto* label = dlg.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(label, nullptr);
    // Only the difference from the English text is checked, so the exact wording of the
    // translation may change.
    EXPECT_NE(label->text(), QStringLiteral("File &name:"));
  }
  // Taken off the application before it is deleted, so that later tests run without these
  // translations.
  QCoreApplication::removeTranslator(t);
  delete t;
  EXPECT_EQ(ui::InstallQtTranslations(QStringLiteral("/nonexistent")), nullptr);
}

}  // namespace
}  // namespace kiptel

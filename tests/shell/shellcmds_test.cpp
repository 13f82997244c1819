// The main window's data, print, help, version, setup-editor and slot
// commands on the real actions, with recording child windows.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/devicelib.h"
#include "app/services/print.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/windowopen.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/printing/printer.h"
#include "app/deviceops/qt/slotproto_dlg.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/slotpicker.h"
#include "app/shell/qt/versiondlg.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

using Calls = std::vector<std::string>;

// Default mask of a RecordingChild: each command item is offered unless a test takes its bit away,
// as the grey-item test does with kAllCommands & ~bit.
constexpr ChildCommands kAllCommands =
    kCmdKobRead | kCmdKobWrite | kCmdParamWrite | kCmdFileRead | kCmdFileSave | kCmdDefault | kCmdPrint;

// Child window that does no work of its own: each command the main window passes on appends its
// name, and a slot number where there is one, to a log owned by the test. Comparing the whole log
// therefore checks which calls came, in which order, and that no others came between them.
class RecordingChild : public QWidget, public ChildWindowInterface {
 public:
  RecordingChild(int kind, Calls& calls) : kind_(kind), calls_(calls) {}
  int Kind() const override { return kind_; }
  // Returns the field as it stands at the moment of asking, so a test may change the mask after
  // AddChild; the menu has to be recomputed with SetMainMenuState to follow it.
  ChildCommands Commands() const override { return commands; }
  void DataKobRead() override { calls_.push_back("DataKobRead"); }
  void DataKobWrite() override { calls_.push_back("DataKobWrite"); }
  void DataFileRead() override { calls_.push_back("DataFileRead"); }
  void DataFileSave() override { calls_.push_back("DataFileSave"); }
  std::int32_t DataDefault() override {
    calls_.push_back("DataDefault");
    return 0;
  }
  void PrintProc() override {
    // Logged before the hook runs, so a hook that throws still leaves its PrintProc entry.
    calls_.push_back("PrintProc");
    // The hook is empty unless a test sets it, and calling an empty std::function would throw.
    if (onPrint) onPrint();
  }
  // Answers 0, which lets the save, write or slot switch go on, and leaves the slot reference as
  // it was. The number logged is the slot being left: going from slot 1 to slot 2 logs
  // "QuerySlotChange 1".
  std::int32_t QuerySlotChange(std::int16_t& slot) override {
    calls_.push_back("QuerySlotChange " + std::to_string(slot));
    return 0;
  }
  // Logs the slot the window showed before; the new one is by then in App().CurSlot. Going from
  // slot 2 to slot 3 gives "SlotChange 2".
  void SlotChange(std::int16_t& oldSlot) override { calls_.push_back("SlotChange " + std::to_string(oldSlot)); }
  void DataKobWrite2() override { calls_.push_back("DataKobWrite2"); }
  void DispForm() override { calls_.push_back("DispForm"); }
  std::function<void()> onPrint;
  ChildCommands commands = kAllCommands;  // what it says it carries out

 private:
  int kind_;
  // A reference, not a copy: all children of one test write into the same log, which has to
  // outlive them.
  Calls& calls_;
};

// Answers the picker from a script: OK with the given slots, or Cancel.
class ScriptedPicker : public SlotPicker {
 public:
  // One entry is used up per showing, front first: a list of slots means OK with just those,
  // nullopt means Cancel.
  std::deque<std::optional<std::vector<int>>> script;
  // The mode of each showing in order; an empty list proves that the picker never came up.
  std::vector<std::int16_t> modes;
  // Keeps the convention that callers rely on: 0 for OK and 1 for Cancel, both returned and stored
  // in App().PickCancelled, with chosen slots as -1 in sel. On Cancel sel is left untouched.
  std::int16_t Show(std::int16_t mode, std::array<std::int16_t, 15>& sel) override {
    modes.push_back(mode);
    EXPECT_FALSE(script.empty());
    // EXPECT_FALSE does not end the function, and front() on an empty deque is undefined, so a
    // showing nobody planned is reported and then treated as a Cancel.
    if (script.empty()) return 1;
    auto answer = script.front();
    script.pop_front();
    if (!answer) return App().PickCancelled = 1;
    // The array may come in with an earlier selection; without the clearing those slots would
    // count as chosen too.
    sel.fill(0);
    for (int s : *answer) sel[s] = -1;
    return App().PickCancelled = 0;
  }
};

// A real main window on freshly reset application state, with scripted dialogs and picker in place
// of the user. App(), Shell(), Setup() and Ui() are shared by the whole process, so only one
// Window may live at a time; tests that loop over cases build a new one in each pass.
struct Window {
  ui::CoreDialogs dialogs;
  ScriptedPicker picker;
  DeviceLibs devices{"/nonexistent"};
  std::unique_ptr<MainWindow> w;
  Calls calls;
  // The order matters: first the shared state is reset, then the slot table is filled for the
  // TQ-5180 (slots 0 to 12 enabled), then the scripted services are put into Ui(), and only then
  // is the main window made. A test that needs other paths or slots sets them after this has run.
  Window() {
    ResetAppState();
    ResetShellState();
    // The loaded and selected flags are kept in Setup(), so they are cleared here by name; a slot
    // left loaded by an earlier test would pass as prepared in the device write.
    kiptel::Setup().ClearAll(kiptel::Setup().SlotLoaded);
    kiptel::Setup().ClearAll(kiptel::Setup().SlotSelected);
    InitSlotEnableTable(kModelTq5180, App().ini);
    App().AppTitle = kAppTitleMain;
    // Ui() holds plain pointers into this object, which is why the destructor has to empty it.
    Ui().dialogs = &dialogs;
    Ui().slotPicker = &picker;
    w = std::make_unique<MainWindow>(StartParams{}, devices);
    w->show();
    w->SetMenuBar();
  }
  ~Window() {
    // Destroyed by hand, first of all: calls is declared after w and would otherwise be gone
    // before it, while the children still refer to it. The services in Ui() are also still in
    // place at this point.
    w.reset();
    Ui() = {};
    ResetAppState();
    ResetShellState();
  }
  // Finds the menu item by name, so the tests run through the real QAction and its connections
  // instead of calling handlers directly.
  QAction* A(const char* name) {
    QAction* a = w->Action(QLatin1String(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  // The same kind goes to the child and to AddChild, so that Kind() and the window registry agree.
  // The child is handed to the main window; the returned pointer serves to set commands or onPrint
  // afterwards.
  RecordingChild* Add(int kind) {
    auto* child = new RecordingChild(kind, calls);
    w->AddChild(child, kind);
    return child;
  }
};

// Checks both directions: no dialog went against the script, and each expected one did appear.
// With a script that expects nothing it asserts that no message was shown.
void ExpectNoFailures(const ui::DialogScript& script) {
  for (const auto& f : script.failures()) ADD_FAILURE() << f.toStdString();
  EXPECT_TRUE(script.done());
}

// With no child there is nobody to carry out a command. The picker's script is empty, so a device
// command that got as far as the picker would be reported in Show as well as by the check of
// modes.
TEST(ShellCommandsTest, NoChildNoCommand) {
  Window win;
  for (const char* item : {"menuDataKobRead", "menuDataKobWrite", "menuDataFileRead", "menuDataFileSave",
                           "menuDataDefault", "menuPrintExec"})
    win.A(item)->trigger();
  EXPECT_TRUE(win.picker.modes.empty());
}

// Some window kinds have to agree to leave their current input before the data is saved or
// written, others are not asked. Kind 10 is asked for the save only, so its log reads
// QuerySlotChange 0, DataFileSave, DataKobWrite, DataKobRead.
TEST(ShellCommandsTest, SlotCheckBeforeSaveAndWriteByKind) {
  struct Case {
    int kind;
    bool saveAsks;
    bool writeAsks;
    // The mode both device commands hand to the picker. Kind 3 alone uses 5, the mode that shuts
    // out slots with protocol code 82.
    std::int16_t pickMode;
  } cases[] = {{0, true, true, 2},   {3, true, true, 5},   {10, true, false, 2}, {11, false, false, 2},
               {1, false, false, 2}, {13, true, true, 2},  {16, true, true, 2},  {14, false, false, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Window win;
    // The write drops slots without loaded data and shows a message about them. Slot 1 counts as
    // loaded here, so the write goes through silently.
    kiptel::Setup().SlotLoaded[1] = -1;
    // Two answers, one for the write and one for the read; the save does not show the picker.
    win.picker.script.push_back(std::vector<int>{1});
    win.picker.script.push_back(std::vector<int>{1});
    win.Add(c.kind);
    win.A("menuDataFileSave")->trigger();
    win.A("menuDataKobWrite")->trigger();
    win.A("menuDataKobRead")->trigger();
    Calls want;
    // The slot is 0 because the fixture leaves CurSlot as the reset set it; the slot 1 chosen in
    // the picker plays no part in this question.
    if (c.saveAsks) want.push_back("QuerySlotChange 0");
    want.push_back("DataFileSave");
    if (c.writeAsks) want.push_back("QuerySlotChange 0");
    want.push_back("DataKobWrite");
    want.push_back("DataKobRead");
    EXPECT_EQ(win.calls, want);
    EXPECT_EQ(win.picker.modes, (std::vector<std::int16_t>{c.pickMode, c.pickMode}));
  }
}

// Slot 1 has data and slot 2 has none. Choosing {1, 2} leaves {1}; choosing {2} leaves nothing,
// and the child is still called, so a child's DataKobWrite must cope with an empty selection.
TEST(ShellCommandsTest, WriteLeavesOutSlotsWithoutData) {
  struct Case {
    std::vector<int> chosen;
    std::vector<int> left;
  } cases[] = {{{1, 2}, {1}}, {{2}, {}}};
  for (const auto& c : cases) {
    Window win;
    kiptel::Setup().SlotLoaded[1] = -1;
    win.picker.script.push_back(c.chosen);
    win.Add(0);
    ui::DialogScript script;
    script.ExpectMessage("", "ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ");
    win.A("menuDataKobWrite")->trigger();
    ExpectNoFailures(script);
    // ASSERT rather than EXPECT, since seen()[0] is read next.
    ASSERT_EQ(script.seen().size(), 1u);
    const QString text = script.seen()[0].text;
    EXPECT_TRUE(text.contains("ｾｯﾄｱｯﾌﾟ情報が用意されていません。")) << text.toStdString();
    EXPECT_TRUE(text.contains("ｽﾛｯﾄ2")) << text.toStdString();
    // Only the dropped slot is named. Slot 1 is prepared in the first case and not chosen in the
    // second.
    EXPECT_FALSE(text.contains("ｽﾛｯﾄ1")) << text.toStdString();
    SlotFlags want{};
    for (int s : c.left) want[s] = -1;
    EXPECT_EQ(kiptel::Setup().SlotSelected, want);
    // No failure mark remains after the command, even though slot 2 was left out.
    EXPECT_EQ(kiptel::Setup().SlotFailed, SlotFlags{});
    EXPECT_EQ(win.calls.back(), "DataKobWrite");  // called whatever is left
  }
}

// One Cancel for each command. Kind 1 is not asked before a write, so the log has to stay
// completely empty, without even a QuerySlotChange.
TEST(ShellCommandsTest, CancelledPickerStopsTheDeviceCommands) {
  Window win;
  win.picker.script = {std::nullopt, std::nullopt};
  win.Add(1);
  win.A("menuDataKobRead")->trigger();
  win.A("menuDataKobWrite")->trigger();
  EXPECT_TRUE(win.calls.empty()) << ::testing::PrintToString(win.calls);
}

// Replaces the print dialog with a fixed answer and counts how often it is asked for; nullopt
// stands for a cancelled dialog. The hook and the environment variable are process-wide and the
// hook keeps a pointer to this object, so the tests declare it before the Window and it outlives
// the printing.
struct PrintEnv {
  testing::TempFolder dir{"kiptel-shell-print"};
  std::filesystem::path pdf = dir.path / "out.pdf";
  int dialogs = 0;
  // `viaEnv`: the PDF file of KIPTEL_PRINT_PDF; else the dialog's answer alone.
  explicit PrintEnv(std::optional<ui::PrintTarget> answer, bool viaEnv = true) {
    if (viaEnv) setenv(ui::kPrintPdfEnv, pdf.c_str(), 1);
    MainWindow::SetPrintDialogHook([this, answer](QWidget*) {
      ++dialogs;
      return answer;
    });
  }
  // Undoes both process-wide settings; a hook left behind would point to a dead object in the next
  // test.
  ~PrintEnv() {
    MainWindow::SetPrintDialogHook(nullptr);
    unsetenv(ui::kPrintPdfEnv);
  }
};

// A command the active child does not carry out is grey while it is active,
// also after something enables the item (as a window's own menu rules do), and
// it reaches the child nowhere: no slot picker, no printer dialog, no call,
// even when the item's signal comes without the menu. The other commands
// stay offered.
TEST(ShellCommandsTest, ACommandTheChildDoesNotCarryOutIsGreyAndAsksNothing) {
  const struct {
    const char* item;
    ChildCommand command;
  } items[] = {{"menuDataKobRead", kCmdKobRead},   {"menuDataKobWrite", kCmdKobWrite},
               {"menuDataFileRead", kCmdFileRead}, {"menuDataFileSave", kCmdFileSave},
               {"menuDataDefault", kCmdDefault},   {"menuPrintExec", kCmdPrint},
               {"menuMainCeParamWrite", kCmdParamWrite}};
  for (const auto& c : items) {
    SCOPED_TRACE(c.item);
    // The dialog would answer with a target, so a print command that slipped through would go on
    // to the child and show in the log as well as in the dialog count.
    PrintEnv env{ui::PrintTarget{}};
    Window win;
    kiptel::Setup().SlotLoaded[0] = -1;
    RecordingChild* child = win.Add(0);
    child->commands = kAllCommands & ~static_cast<ChildCommands>(c.command);
    // The mask was changed after the child had been added, so the menu state is computed again.
    win.w->Host().SetMainMenuState();
    EXPECT_FALSE(win.A(c.item)->isEnabled());
    // Enabling the item from outside must not win over the child's mask.
    win.w->SetMenu(c.item, MenuProp::Enabled, true);
    EXPECT_FALSE(win.A(c.item)->isEnabled());
    // trigger() does nothing on a disabled QAction, so only emitting the signal itself tests that
    // the handler checks the mask too.
    emit win.A(c.item)->triggered(false);
    EXPECT_TRUE(win.calls.empty()) << ::testing::PrintToString(win.calls);
    EXPECT_TRUE(win.picker.modes.empty());
    EXPECT_EQ(env.dialogs, 0);
    for (const auto& other : items) {
      if (other.command != c.command) {
        EXPECT_TRUE(win.A(other.item)->isEnabled()) << other.item;
      }
    }
    EXPECT_TRUE(win.A("menuData")->isEnabled());
    // Printing is the only one of these commands behind the print menu, so the menu greys with it.
    // The data menu stays, since taking one bit away leaves its other items usable.
    EXPECT_EQ(win.A("menuPrint")->isEnabled(), c.command != kCmdPrint);
  }
  // A child that carries out none of them (the security and journal
  // windows): the data and print menus are grey as a whole.
  Window win;
  win.Add(static_cast<int>(ChildKind::Security))->commands = 0;
  win.w->Host().SetMainMenuState();
  EXPECT_FALSE(win.A("menuData")->isEnabled());
  EXPECT_FALSE(win.A("menuPrint")->isEnabled());
}

// The hook runs in the middle of the print command and notes what the user would see then; once
// trigger() has returned, the busy window and the wait state must both be gone.
TEST(ShellCommandsTest, PrintRunsTheChildInsideTheBusyWindow) {
  PrintEnv env{ui::PrintTarget{}};
  Window win;
  RecordingChild* child = win.Add(1);
  QString busyText;
  bool waiting = false;
  child->onPrint = [&] {
    // Busy() is null when no busy window is up; the check turns that into a failed comparison
    // instead of a crash.
    busyText = win.w->Frame().Busy() ? win.w->Frame().Busy()->Text() : QString();
    waiting = win.w->Frame().Waiting();
    Printer().PrintLine("ABC");
  };
  win.A("menuPrintExec")->trigger();
  EXPECT_EQ(env.dialogs, 1);
  EXPECT_EQ(win.calls, Calls{"PrintProc"});
  EXPECT_EQ(busyText, "印刷中");
  EXPECT_TRUE(waiting);
  EXPECT_FALSE(win.w->Frame().Waiting());
  EXPECT_EQ(win.w->Frame().Busy(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(env.pdf));
}

// A cancelled dialog ends the command before the child is called, even though KIPTEL_PRINT_PDF
// names a file, and it does so without a message.
TEST(ShellCommandsTest, PrintDialogCancelledPrintsNothing) {
  PrintEnv env{std::nullopt};
  Window win;
  win.Add(1);
  ui::DialogScript script;  // no message expected
  win.A("menuPrintExec")->trigger();
  EXPECT_EQ(env.dialogs, 1);
  EXPECT_TRUE(win.calls.empty()) << ::testing::PrintToString(win.calls);
  ExpectNoFailures(script);
}

// Here the path comes from the dialog's answer alone. In the second case the folder "none" is
// never created, so the file cannot be opened: the message has to come first and PrintProc must
// not appear in the log.
TEST(ShellCommandsTest, PdfFileIsAPrinterWithoutAnInstalledOne) {
  ASSERT_TRUE(QPrinterInfo::availablePrinters().isEmpty()) << "the test wants a machine without printers";
  struct Case {
    const char* name;
    bool writable;  // the chosen PDF file can be written
  } cases[] = {{"ok", true}, {"folder missing", false}};
  for (const auto& c : cases) {
    testing::TempFolder dir{"kiptel-shell-pdf"};
    const std::filesystem::path out = c.writable ? dir.path / "chosen.pdf" : dir.path / "none" / "chosen.pdf";
    PrintEnv env{ui::PrintTarget{QString::fromStdString(out.string()), {}}, false};
    Window win;
    RecordingChild* child = win.Add(1);
    child->onPrint = [] { Printer().PrintLine("ABC"); };
    ui::DialogScript script;
    // A file that cannot be made is named with its cause (the folder that
    // is not there) before the window prints anything.
    if (!c.writable)
      script.ExpectMessage(QStringLiteral("PDFﾌｧｲﾙを書き込めませんでした。\r\n") + QString::fromStdString(out.string()) +
                               QStringLiteral("\r\n") + QString::fromStdString((dir.path / "none").string()) +
                               QStringLiteral("\r\nﾌｫﾙﾀﾞが見つかりません。"),
                           "TQPlw");
    win.A("menuPrintExec")->trigger();
    EXPECT_EQ(env.dialogs, 1) << c.name;
    EXPECT_EQ(std::filesystem::exists(out), c.writable) << c.name;
    EXPECT_EQ(win.calls, c.writable ? Calls{"PrintProc"} : Calls{}) << c.name;
    ExpectNoFailures(script);
    // Holds in both cases: giving up on the file must also release the wait state.
    EXPECT_FALSE(win.w->Frame().Waiting()) << c.name;
  }
}

// The real print dialog on a machine without printers: it offers a PDF file
// (in the Data folder), and OK prints there.
TEST(ShellCommandsTest, PrintDialogOffersAPdfFileWithoutAPrinter) {
  ASSERT_TRUE(QPrinterInfo::availablePrinters().isEmpty()) << "the test wants a machine without printers";
  // With the variable unset, only the dialog can name the file.
  unsetenv(ui::kPrintPdfEnv);
  testing::TempFolder dir{"kiptel-shell-pdfdlg"};
  Window win;
  // Set after the Window is built, because its constructor resets the application state.
  App().paths.DataDir = dir.path;
  RecordingChild* child = win.Add(1);
  child->onPrint = [] { Printer().PrintLine("ABC"); };
  // Stays -1 if the dialog or its printer list is not found, which keeps that apart from an empty
  // list.
  int choices = -1;
  // Queued before the command starts: trigger() blocks in the modal dialog, whose own event loop
  // then runs this and accepts it.
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dlg = qobject_cast<QPrintDialog*>(top);
      if (dlg == nullptr || !dlg->isVisible()) continue;
      if (auto* printers = dlg->findChild<QComboBox*>(QStringLiteral("printers"))) choices = printers->count();
      dlg->accept();
    }
  });
  ui::DialogScript script;  // no message
  win.A("menuPrintExec")->trigger();
  ExpectNoFailures(script);
  EXPECT_EQ(choices, 1);  // the PDF file alone
  EXPECT_EQ(win.calls, Calls{"PrintProc"});
  EXPECT_TRUE(std::filesystem::exists(dir.path / "Kiptel2.pdf"));
}

// The option window is not sent through the main window's print dialog: PrintProc is called
// although the hook was never asked.
TEST(ShellCommandsTest, OptionWindowPrintsItsOwnReport) {
  PrintEnv env{ui::PrintTarget{}};
  Window win;
  win.Add(static_cast<int>(ChildKind::OptionPara));
  win.A("menuPrintExec")->trigger();
  EXPECT_EQ(env.dialogs, 0);
  EXPECT_EQ(win.calls, Calls{"PrintProc"});
}

// The exception leaves PrintProc after the call was logged and has to be caught in the print
// command. The user gets the general printer message, not the exception's text, and the menu bar,
// wait state and busy window are all back to normal.
TEST(ShellCommandsTest, FailedPrintEndsTheWaitState) {
  PrintEnv env{ui::PrintTarget{}};
  Window win;
  RecordingChild* child = win.Add(0);
  child->onPrint = [] { throw PrintError("paper jam"); };
  ui::DialogScript script;
  script.ExpectMessage("ﾌﾟﾘﾝﾀｰの設定がされていません。\r\nﾌﾟﾘﾝﾀｰ設定後、再度実行して下さい。", "TQPlw");
  win.A("menuPrintExec")->trigger();
  ExpectNoFailures(script);
  EXPECT_FALSE(win.w->Frame().Waiting());
  EXPECT_TRUE(win.w->menuBar()->isEnabled());
  EXPECT_EQ(win.w->Frame().Busy(), nullptr);
}

// The slot's protocol decides the editor: itejun 0 on slot 1 opens kind 0, itejun 1 on slots 2 and
// 3 opens kind 7. A switch to a slot with another editor replaces the window, a switch within the
// same editor keeps it.
TEST(ShellCommandsTest, SetupEditorOpensAndIsReplacedOnSlotSwitch) {
  Window win;
  // The factories go into a registry shared by the process and capture win by reference, so they
  // are taken out again at the end of the test.
  for (int kind : {0, 7})
    MainWindow::RegisterChildWindow(kind, [&win, kind](MainWindowBase&) -> QWidget* {
      win.calls.push_back("new " + std::to_string(kind));
      return new RecordingChild(kind, win.calls);
    });
  App().CurSlot = 1;
  App().ini.SlotTable[1].itejun = 0;
  App().ini.SlotTable[2].itejun = 1;
  App().ini.SlotTable[3].itejun = 1;
  win.A("menuMainSetupEdit")->trigger();
  EXPECT_TRUE(App().WindowRegistry.IsWindowActive(0));
  EXPECT_EQ(win.w->Panel(2)->text(), "");  // "準備中です" cleared again
  win.A("menuSlotCheck_2")->trigger();
  EXPECT_EQ(App().CurSlot, 2);
  EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(0));
  EXPECT_TRUE(App().WindowRegistry.IsWindowActive(7));
  EXPECT_TRUE(win.A("menuSlotCheck_2")->isChecked());
  EXPECT_FALSE(win.A("menuSlotCheck_1")->isChecked());
  win.A("menuSlotCheck_3")->trigger();  // same editor: it shows the new slot
  win.A("menuMainSetupEdit")->trigger();  // open: front only
  EXPECT_EQ(win.w->Mdi()->subWindowList().size(), 1);
  // From slot 1 to 2 the old editor is asked and then replaced, so it gets no SlotChange. From 2
  // to 3 the kind 7 editor is asked and told that it left slot 2. Choosing the setup menu once
  // more adds nothing.
  EXPECT_EQ(win.calls, (Calls{"new 0", "QuerySlotChange 1", "new 7", "QuerySlotChange 2", "SlotChange 2"}));
  EXPECT_TRUE(win.w->menuBar()->isEnabled());
  // A window kind with no window registered: nothing happens.
  MainWindow::RegisterChildWindow(static_cast<int>(ChildKind::DumpPatch), nullptr);
  win.A("menuMainCeMemory")->trigger();
  EXPECT_TRUE(App().WindowRegistry.IsWindowOpen(7));
  for (int kind : {0, 7}) MainWindow::RegisterChildWindow(kind, nullptr);
}

// The protocol settings redraw the active child after clearing its data.
TEST(ShellCommandsTest, ProtocolSettingsRedrawTheActiveChild) {
  // The hook is called directly, without the settings dialog. DispForm alone in the log means the
  // redraw neither asks about nor reports a slot change.
  Window win;
  win.Add(0);
  MainWindowProLanHooks(*win.w).dispActiveForm();
  EXPECT_EQ(win.calls, Calls{"DispForm"});
}

// The refresh is an ordinary slot change from the current slot to itself, so the child is asked
// with 4 and told 4, and CurSlot stays. Mode 1 is the picker's settings mode.
TEST(ShellCommandsTest, SlotSettingsRefreshTheCurrentSlot) {
  Window win;
  win.picker.script.push_back(std::nullopt);  // cancelled: the refresh runs all the same
  App().CurSlot = 4;
  win.Add(1);
  win.A("menuOptionSlot")->trigger();
  EXPECT_EQ(win.picker.modes, std::vector<std::int16_t>{1});
  EXPECT_EQ(win.calls, (Calls{"QuerySlotChange 4", "SlotChange 4"}));
  EXPECT_EQ(App().CurSlot, 4);
}

// The security dialog stays the active child while a modal picker is shown.
TEST(ShellCommandsTest, ActiveChildSurvivesTheModalPicker) {
  Window win;
  QtSlotPicker real;
  Ui().slotPicker = &real;
  win.Add(static_cast<int>(ChildKind::Security));
  // Show blocks in its own event loop, so the click on Cancel has to be queued beforehand; without
  // it the test would hang.
  QTimer::singleShot(0, [] {
    if (QWidget* modal = QApplication::activeModalWidget())
      if (auto* b = modal->findChild<QPushButton*>("cmdCancel")) b->click();
  });
  std::array<std::int16_t, 15> sel{};
  EXPECT_EQ(real.Show(kPickModeChoose, sel), 1);
  // Lets pending window activation events arrive before the registry is checked; a lost active
  // child might show only then.
  QApplication::processEvents();
  EXPECT_TRUE(App().WindowRegistry.IsWindowActive(static_cast<int>(ChildKind::Security)));
  EXPECT_TRUE(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::Security)));
}

// Option parameters not yet saved hold the program open like setup data.
TEST(ShellCommandsTest, CloseAsksAboutUnsavedOptionParameters) {
  testing::TempFolder dir{"kiptel-shell-close"};
  Window win;
  App().paths = BuildAppPaths(dir.path);
  // One changed slot is enough to bring up the question; no setup data is marked as changed here.
  Shell().OptionParamChanged[3] = kFlagSet;
  ui::DialogScript script;
  script.ExpectMessage("ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?", "", ui::DlgAnswer::Cancel);
  // close() returns false when the close event is refused, which is what the Cancel answer must
  // lead to.
  EXPECT_FALSE(win.w->close());
  ExpectNoFailures(script);
}

// A flag of -1 puts an N before the number, 0 leaves it out. The dialog part uses no Window, so
// the shared state is reset here before the model name is set.
TEST(ShellCommandsTest, VersionText) {
  EXPECT_EQ(VersionText(0), "Version　6.10");
  EXPECT_EQ(VersionText(-1), "Version　N6.10");
  ResetAppState();
  App().ModelName = "TQ-5160";
  VersionDialog dlg;
  EXPECT_EQ(dlg.windowTitle(), "ﾊﾞｰｼﾞｮﾝ");
  EXPECT_EQ(dlg.findChild<QLabel*>("lblTqType")->text(), "TQ-5160");
  EXPECT_EQ(dlg.findChild<QLabel*>("lblVersion")->text(), "Version　6.10");
  EXPECT_NE(dlg.findChild<QPushButton*>("cmdOk"), nullptr);
}

// The message has to name the missing file, so the user can tell what to look for.
TEST(ShellCommandsTest, HelpWithoutTheHelpFileSaysSo) {
  Window win;
  ui::DialogScript script;
  script.ExpectMessage("", "ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ");
  win.A("menuHelpHelp")->trigger();
  ExpectNoFailures(script);
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_TRUE(script.seen()[0].text.contains("Kiptel2.chm"));
}

}  // namespace
}  // namespace kiptel

// The child windows' shape, the boxes over the main window and the focus
// where the user works, on the demo unit in the device simulator, through
// the menus:
//   - a setup editor opened in place of a maximised window (the security
//     window, shown maximised; an editor the user maximised with its window
//     menu) shows maximised whichever way it opens: the setup menu, a slot
//     switch to a slot of another protocol, the maintenance menu and back;
//     one opened in place of an editor shown normally (restored by the user)
//     shows normally, taking the child area;
//   - the certificate question at 終了, after the question about the unsaved
//     setup, stands centred over the main window as every other box does
//     (also under a window manager: scripts/screenshots.sh runs this test);
//   - every child window (each setup editor, the option-parameter window,
//     the maintenance, service and security windows) keeps the focus on the
//     control the user was in, its caret where the user put it and its
//     selection as it was, through a maximise and a restore, by the
//     title-bar buttons, by the window menu and by a double click on the
//     caption, and through a click on the caption or on the window menu's
//     icon, with no other box showing a selection; the maintenance window's
//     grids keep their current cell and the page shown through the same;
//   - ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集 opens with the focus in its grid, not on 閉じる:
//     Space and Enter leave it open;
//   - after a device read through the data menu, whichever editor and sheet,
//     the focus is on the sheet's input as choosing the sheet put it there,
//     never on the tab bar: the main control unit's editor opening on its
//     slot sheet too;
//   - a box's check on leaving that puts its value right (the network (2)
//     sheet's) says so before the program's end or any menu command (or
//     the editor's 閉じる) starts, which then goes no further; after its
//     warning, from every way out of the box, the focus is back in the box
//     with the value put right; the command chosen again saves that value;
//   - the main window's window destroyed by another program (under X) is
//     made again and shown as it was, the typing and the focus kept;
//   - a dialog's refusal puts the focus in the box refused, its text
//     selected for typing over: the PLP details' receive buffer size, the
//     password dialog's password or its repeat, the loopback's address
//     (over the serial line); いいえ to the PLP details' question about a
//     total of no LCN puts it in the LCN count's box.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/cfgfile/check.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_dialog.h"
#include "tests/support/real_boxes.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::Road;

QString NameOf(const QWidget* w) {
  return w == nullptr ? QStringLiteral("(nothing)") : testing::hands_detail::Named(w);
}

class WindowsRoad : public testing::ProgramRoad {
 protected:
  WindowsRoad() : ProgramRoad({"windows_road", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }
  void SetUp() override {
    ProgramRoad::SetUp();
    W().resize(1024, 768);
    QApplication::processEvents();
  }

  QMdiSubWindow* ActiveSub() { return W().Mdi()->activeSubWindow(); }
  // The slot's data from the device through the data menu of the open
  // window (the result list shown and closed).
  void ReadFromDevice(int slot) {
    picker_.ExpectOk({slot});
    testing::ProgramBoxes boxes;
    testing::ClosingEveryModal([this] { Trigger("menuDataKobRead"); });
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_TRUE(boxes.asked[0].text.contains(QStringLiteral("正常終了"))) << boxes.asked[0].text.toStdString();
  }
  // The item of the active child's window menu whose text, without its
  // "&", reads `text`.
  QAction* WindowMenuItem(const char* text) {
    for (QAction* a : ActiveSub()->systemMenu()->actions())
      if (a->text().remove(QLatin1Char('&')) == QLatin1String(text)) return a;
    ADD_FAILURE() << "no " << text << " in the window menu";
    return nullptr;
  }
};

// The shape of the active child: maximised, or shown normally over the
// whole child area (as the editors open); `what` names the moment.
void ExpectShape(QMdiSubWindow* sub, bool maximised, const std::string& what) {
  ASSERT_NE(sub, nullptr) << what;
  EXPECT_EQ(sub->isMaximized(), maximised) << what << ": " << NameOf(sub->widget()).toStdString();
  EXPECT_EQ(sub->geometry(), sub->mdiArea()->viewport()->rect()) << what;
}

TEST_P(WindowsRoad, AnEditorInPlaceOfAMaximisedWindowIsMaximisedWhicheverWayItOpens) {
  // The slots of the demo unit, each of another protocol than the one before.
  const int kSwitches[] = {2, 5, 11, 12, 9, 6, 1};
  const auto switchRound = [&](bool maximised, const char* after) {
    for (int slot : kSwitches) {
      SelectSlot(slot);
      ExpectShape(ActiveSub(), maximised, std::string(after) + ", the slot switch to slot " + std::to_string(slot));
    }
  };
  // The security window shows maximised; the editor the setup menu opens
  // over it too, and so does each editor a slot switch opens.
  SelectSlot(1);
  Trigger("menuMainSecurity");
  ExpectShape(ActiveSub(), true, "the security window");
  Trigger("menuMainSetupEdit");
  ExpectShape(ActiveSub(), true, "the editor from the setup menu over the security window");
  switchRound(true, "over the security window");

  // Restored by the user: each editor after it shows normally.
  ASSERT_TRUE(testing::ChooseFromWindowMenu(ActiveSub(), WindowMenuItem("Restore")));
  ExpectShape(ActiveSub(), false, "the editor restored");
  switchRound(false, "restored");

  // Maximised by the user: the editor after a slot switch, the maintenance
  // window in its place and the editor back in the maintenance window's.
  ASSERT_TRUE(testing::ChooseFromWindowMenu(ActiveSub(), WindowMenuItem("Maximize")));
  ExpectShape(ActiveSub(), true, "the editor maximised by the user");
  switchRound(true, "maximised by the user");
  Trigger("menuMainMaintMaint");
  ExpectShape(ActiveSub(), true, "the maintenance window from its menu");
  Trigger("menuMainSetupEdit");
  ExpectShape(ActiveSub(), true, "the editor from the setup menu in place of the maintenance window");
}

// The box's place over the main window: its centre on the main window's,
// the whole box within it.
void ExpectCentredOver(const QRect& box, const QRect& main, const QString& text) {
  SCOPED_TRACE(text.toStdString());
  EXPECT_TRUE(main.contains(box)) << "the box at " << box.x() << "," << box.y() << " " << box.width() << "x"
                                  << box.height() << " reaches beyond the main window at " << main.x() << ","
                                  << main.y() << " " << main.width() << "x" << main.height();
  // (a frame and a title bar of the window manager's apart)
  const QPoint off = box.center() - main.center();
  EXPECT_LE(std::abs(off.x()), 2) << "the box's centre lies " << off.x() << " px to the side of the main window's";
  EXPECT_LE(std::abs(off.y()), 40) << "the box's centre lies " << off.y() << " px below the main window's";
}

TEST_P(WindowsRoad, TheCertificateQuestionAtTheEndStandsOverTheMainWindow) {
  // The main window where the screen's centre is not its own.
  W().move(0, 0);
  QApplication::processEvents();
  ASSERT_TRUE(std::filesystem::is_directory(App().paths.CertDir)) << "the TLS board's certificate folder";
  // A read from the device leaves the setup unsaved: 終了 asks first.
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({12}));
  const QString unsaved = QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?");
  const QString certificates = QStringLiteral("証明書を削除します。よろしいですか？");
  struct Seen {
    QString text;
    QRect box, main;
  };
  std::vector<Seen> seen;
  testing::ProgramBoxes boxes;
  // Each box, once it has the keys: OK (Enter) on the first question, ｷｬﾝｾﾙ
  // (Esc) on the certificate question, which keeps the program running. The
  // program turns to the key as it comes, nothing of the window system's
  // run meanwhile (the window manager gives the main window back the keys
  // in its own time).
  QTimer hands;
  hands.setInterval(5);
  QPointer<QMessageBox> answered;
  QObject::connect(&hands, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QWidget* focus = QApplication::focusWidget();
    if (box == nullptr || box == answered || focus == nullptr || focus->window() != box) return;
    answered = box;
    seen.push_back({box->text(), box->frameGeometry(), W().frameGeometry()});
    QTest::keyClick(focus, box->text() == certificates ? Qt::Key_Escape : Qt::Key_Return);
  });
  hands.start();
  Trigger("menuMainQuit");
  hands.stop();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, unsaved);
  EXPECT_EQ(seen[1].text, certificates);
  for (const Seen& s : seen) ExpectCentredOver(s.box, s.main, s.text);
  EXPECT_TRUE(W().isVisible()) << "ｷｬﾝｾﾙ keeps the program running";
  EXPECT_TRUE(std::filesystem::is_directory(App().paths.CertDir));
  kiptel::Setup().SlotModified.fill(0);
}

// The editor of each family on the demo unit, as its slot opens it.
struct Family {
  const char* name;
  int slot;
};
constexpr Family kFamilies[] = {{"MCU", 0}, {"BSC", 1}, {"MU", 2}, {"LAPB", 3}, {"X25", 5}, {"X25 4CH", 6},
                                {"B改半二重", 7}, {"Zengin TCP/IP", 9}, {"Zengin TLS", 12}};

// Where the focus is after a read: on the control `expected`, of the sheet
// shown.
void ExpectFocusOn(QWidget* expected, QTabWidget* tabs, const std::string& after) {
  testing::hands_detail::WaitFor([expected] { return QApplication::focusWidget() == expected; });
  QWidget* focus = QApplication::focusWidget();
  EXPECT_EQ(focus, expected) << "after " << after << " the focus is on " << NameOf(focus).toStdString() << ", not "
                             << NameOf(expected).toStdString();
  EXPECT_NE(focus, tabs->tabBar()) << "after " << after << " the focus is on the tab bar";
}

// The main control unit's editor opens on its slot sheet, grey while the
// slot holds no data, with the focus waiting on the tab bar; a read from the
// device puts it on the sheet's slot list, and a second read leaves it
// there; so after a slot switch from another MU slot's overview.
TEST_P(WindowsRoad, TheMainControlUnitsEditorKeepsTheFocusOnItsSlotSheetThroughADeviceRead) {
  SelectSlot(0);
  Trigger("menuMainSetupEdit");
  QTabWidget* tabs = testing::ShownTabs(ActiveChild());
  ASSERT_NE(tabs, nullptr);
  auto* slotList = ActiveChild()->findChild<QComboBox*>(QStringLiteral("cboMuSlot"));
  ASSERT_NE(slotList, nullptr);
  ASSERT_TRUE(tabs->currentWidget()->isAncestorOf(slotList)) << "the editor opens on " << tabs->tabText(tabs->currentIndex()).toStdString();
  testing::hands_detail::WaitFor([tabs] { return QApplication::focusWidget() == tabs->tabBar(); });
  EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar())
      << "on the slot without data the focus is on " << NameOf(QApplication::focusWidget()).toStdString();
  EXPECT_FALSE(slotList->isEnabled()) << "the slot list offered on a slot without data";
  ASSERT_NO_FATAL_FAILURE(ReadFromDevice(0));
  ExpectFocusOn(slotList, tabs, "the device read");
  ASSERT_NO_FATAL_FAILURE(ReadFromDevice(0));
  ExpectFocusOn(slotList, tabs, "the second device read");

  // From slot 2's overview (the focus on the tab bar) back to slot 0.
  SelectSlot(2);
  ASSERT_EQ(tabs->currentIndex(), 0);
  SelectSlot(0);
  ExpectFocusOn(slotList, tabs, "the slot switch back to the main control unit");
  ASSERT_NO_FATAL_FAILURE(ReadFromDevice(0));
  ExpectFocusOn(slotList, tabs, "the device read after the slot switch");
}

// ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集 through the setup menu, on slot 1 read from the device
// and on the main control unit: the window opens with the focus in the grid
// of the channel shown, where the user works, not on 閉じる: Space leaves it
// open, and Enter takes the user into the entry box on the first byte.
TEST_P(WindowsRoad, TheOptionParameterWindowOpensWithTheFocusInItsGrid) {
  for (int slot : {1, 0}) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    SelectSlot(slot);
    Trigger("menuMainSetupEdit");
    ASSERT_NO_FATAL_FAILURE(ReadFromDevice(slot));
    // (the editor closed: an editor open asks first whether to leave it)
    ASSERT_NO_FATAL_FAILURE(CloseActiveChildBy("cmdClose"));
    Trigger("menuMainCeComm");
    const QPointer<QWidget> win = W().findChild<QWidget*>(QStringLiteral("frmOptionPara"));
    ASSERT_FALSE(win.isNull()) << "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集 opens no window";
    ASSERT_EQ(ActiveChild(), win.data());
    auto* grid = win->findChild<QTableView*>(QStringLiteral("grdOption_0"));
    auto* entry = win->findChild<QLineEdit*>(QStringLiteral("txtData"));
    ASSERT_TRUE(grid != nullptr && entry != nullptr);
    QWidget* focus = testing::ReadyKeyTarget();
    ASSERT_NE(focus, nullptr) << testing::NoKeyTarget().toStdString();
    EXPECT_EQ(focus, grid) << "the window opens with the focus on " << NameOf(focus).toStdString();
    ASSERT_TRUE(testing::PressKey(Qt::Key_Space));
    ASSERT_FALSE(win.isNull()) << "Space closed the window";
    EXPECT_TRUE(win->isVisible()) << "Space closed the window";
    ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
    ASSERT_FALSE(win.isNull()) << "Enter closed the window";
    EXPECT_TRUE(win->isVisible()) << "Enter closed the window";
    EXPECT_EQ(QApplication::focusWidget(), entry)
        << "Enter in the grid puts the focus on " << NameOf(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(entry->text().size(), 2) << "the entry box holds the first byte";
    testing::ClosingEveryModal([&] { EXPECT_TRUE(testing::Click(win.data(), "btnClose")); });
    testing::hands_detail::WaitFor([&win] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return win.isNull();
    });
    ASSERT_TRUE(win.isNull()) << "閉じる leaves the window open";
  }
}

// Every sheet of every editor, chosen with a click on a slot without data
// yet (the sheet grey, the focus waits on the tab bar), then read from the
// device: the focus goes to an input of the sheet, never left on the tab
// bar.
TEST_P(WindowsRoad, AfterADeviceReadTheFocusIsOnTheSheetsInputInEveryEditor) {
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.name);
    QTabWidget* tabs = nullptr;
    for (int tab = 1;; ++tab) {
      // A program with no slot read, the editor through the setup menu.
      Start();
      W().resize(1024, 768);
      SelectSlot(family.slot);
      Trigger("menuMainSetupEdit");
      tabs = testing::ShownTabs(ActiveChild());
      ASSERT_NE(tabs, nullptr);
      if (tab >= tabs->count()) break;
      if (!tabs->isTabEnabled(tab) || !tabs->tabBar()->isTabVisible(tab)) continue;
      const std::string sheet = tabs->tabText(tab).toStdString();
      SCOPED_TRACE(sheet);
      if (tabs->currentIndex() != tab) {
        ASSERT_TRUE(testing::ChooseTab(tabs, tab));
      }
      testing::hands_detail::WaitFor([tabs] { return QApplication::focusWidget() == tabs->tabBar(); });
      EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar())
          << "choosing " << sheet << " puts the focus on " << NameOf(QApplication::focusWidget()).toStdString();
      ASSERT_NO_FATAL_FAILURE(ReadFromDevice(family.slot));
      ASSERT_EQ(tabs->currentIndex(), tab);
      // (the window comes back active once the window manager has got round
      // to it after the result list)
      const auto onSheet = [tabs] {
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && focus != tabs->tabBar() && tabs->currentWidget()->isAncestorOf(focus) &&
               focus->isEnabled();
      };
      testing::hands_detail::WaitFor(onSheet);
      EXPECT_TRUE(onSheet()) << "after the read of " << sheet << " the focus is on "
                             << NameOf(QApplication::focusWidget()).toStdString();
      kiptel::Setup().SlotModified.fill(0);
    }
  }
}

// A box whose check on leaving puts a value beyond its range right and
// says so (the TCP retry timer of the BSC board's ﾈｯﾄﾜｰｸ（2）, the window
// size of the X.25 board's ﾈｯﾄﾜｰｸ(2)), left holding such a value: its
// warning comes first and alone, and the focus is back in the box with the
// value put right, so that the next key edits it. The program's end (the
// main window's close box, which Alt+F4 and the window menu's close item
// are as well, Alt+F4 as the window manager hands it over under X, and
// ﾒｲﾝﾒﾆｭｰ → 終了 with the mouse) asks nothing after it, the program going
// on; Alt+M, a click into another box and Tab leave the focus in the box
// too (the keys reach the menus through the menu bar, which Alt+M shows
// leaving the box). Every other command started from the menus with the
// mouse (a file save, a device read, a slot change, another window, the
// slot settings), and a click on the editor's own 閉じる start nothing
// after the warning either: no file dialog, no slot picker, no read, the
// slot and the editor as they were. The save chosen again then runs, and
// the file holds the value put right. With the value in range the end asks its question (ｷｬﾝｾﾙ keeps
// the program running).
TEST_P(WindowsRoad, ABoxsCorrectionIsSaidFirstAndTheFocusComesBackToTheBox) {
  const struct Case {
    const char* name;
    int slot;
    int elsewhere;  // a slot of another protocol
    const char* box;
    const char* typed;
    const char* corrected;
    const char* item;  // as the warning names it
    const char* key;   // the setup file's key of the value
  } cases[] = {
      {"BSC", 1, 5, "txtDouitsuNet", "30", "25", "TCPﾘﾄﾗｲﾀｲﾏ(同一)", "TCP_DOUITSU_DATA"},
      {"X.25", 5, 1, "txtWinSize", "100", "256", "Windowｻｲｽﾞ", "WINDOWS_SIZE"},
  };
  // (Alt+F4 through the window manager where there is one: its request
  // comes in its own time, once it has the key)
  const bool underX = QGuiApplication::platformName() == QStringLiteral("xcb");
  struct Leaving {
    const Case& c;
    QWidget* editor;
    QLineEdit* other;  // another box of the sheet
    const testing::ProgramBoxes& boxes;
  };
  const struct {
    const char* name;
    std::function<void(const Leaving&)> leave;
    // after the warning, the same command chosen again: it runs
    std::function<void(const Case&)> again;
  } roads[] = {
      {"the main window's close box", [this](const Leaving&) { EXPECT_TRUE(testing::PressCloseBox(&W())); }, {}},
      {"Alt+F4 through the window manager",
       [](const Leaving& l) {
         EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")}), 0);
         testing::hands_detail::WaitFor([&l] { return !l.boxes.asked.empty(); });
       },
       {}},
      {"終了", [this](const Leaving&) { Trigger("menuMainQuit"); }, {}},
      {"Alt+M", [](const Leaving&) { EXPECT_TRUE(testing::PressKey(Qt::Key_M, Qt::AltModifier)); }, {}},
      {"a click into another box", [](const Leaving& l) { EXPECT_TRUE(testing::ClickInto(l.other)); }, {}},
      {"Tab", [](const Leaving&) { EXPECT_TRUE(testing::PressKey(Qt::Key_Tab)); }, {}},
      {"ﾃﾞｰﾀ → ﾌｧｲﾙへの保存", [this](const Leaving&) { Trigger("menuDataFileSave"); },
       [&](const Case& c) {
         const std::filesystem::path saved = dir_.path / (std::string(c.name) + ".cfg5");
         picker_.ExpectOk({c.slot});
         ui::DialogScript script;
         script.Expect(ui::DlgKind::SaveFile, {}, {}, {ui::DlgAnswer::Ok, {}, true});  // for the user's hands
         script.ExpectMessage({}, {});  // the result list
         testing::WithModal(
             [&](QWidget* dlg) { testing::ChooseFileByName(dlg, QString::fromStdString(saved.string())); },
             [&] { Trigger("menuDataFileSave"); });
         ASSERT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
         const QString result = script.seen().back().text;
         EXPECT_TRUE(result.contains(QStringLiteral("正常終了"))) << result.toStdString();
         const std::string section = "BEGIN_SETUP_" + std::to_string(c.slot);
         EXPECT_EQ(cfgfile::GetFileKeyValue(testing::ReadBytes(saved), section, c.key), c.corrected);
       }},
      {"ﾃﾞｰﾀ → KOBからの読込", [this](const Leaving&) { Trigger("menuDataKobRead"); }, {}},
      {"表示 → a slot of another protocol",
       [this](const Leaving& l) { Trigger(("menuSlotCheck_" + std::to_string(l.c.elsewhere)).c_str()); }, {}},
      {"ﾒｲﾝﾒﾆｭｰ → ﾒﾝﾃﾅﾝｽ情報", [this](const Leaving&) { Trigger("menuMainMaintMaint"); }, {}},
      {"ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定", [this](const Leaving&) { Trigger("menuOptionSlot"); }, {}},
      {"the editor's 閉じる", [](const Leaving& l) { EXPECT_TRUE(testing::Click(l.editor, "cmdClose")); }, {}},
  };
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1, 5}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SelectSlot(c.slot);
    QWidget* editor = ActiveChild();
    ASSERT_NE(editor, nullptr);
    auto* box = editor->findChild<QLineEdit*>(QString::fromLatin1(c.box));
    auto* other = editor->findChild<QLineEdit*>(QStringLiteral("txtTcpRetrySu"));
    ASSERT_TRUE(box != nullptr && other != nullptr);
    ASSERT_TRUE(testing::ShowTabOf(box));
    const QString corrected = QString::fromLatin1(c.corrected);
    const QString warning = QString::fromUtf8(c.item) + QStringLiteral("の値を強制的に変更します。");
    for (const auto& road : roads) {
      if (!underX && std::string(road.name).find("window manager") != std::string::npos) continue;
      SCOPED_TRACE(road.name);
      ASSERT_TRUE(testing::ClickInto(box));
      ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
      ASSERT_TRUE(testing::Type(QString::fromLatin1(c.typed)));
      {
        testing::ProgramBoxes boxes;
        const QStringList closed = testing::ClosingEveryModal([&] { road.leave({c, editor, other, boxes}); });
        QStringList asked;
        for (const ui::DialogRequest& r : boxes.asked) asked << r.text;
        ASSERT_EQ(asked.size(), 1) << asked.join(QStringLiteral(" / ")).toStdString();
        EXPECT_TRUE(asked[0].contains(warning)) << asked[0].toStdString();
        EXPECT_EQ(closed.size(), 1) << closed.join(QStringLiteral(" / ")).toStdString();
      }
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened over the warning";
      testing::hands_detail::CloseMenus();
      ASSERT_TRUE(W().isVisible());
      ASSERT_EQ(ActiveChild(), editor);
      ASSERT_EQ(App().CurSlot, c.slot);
      testing::hands_detail::WaitFor([box] { return QApplication::focusWidget() == box; });
      EXPECT_EQ(QApplication::focusWidget(), box)
          << "after the warning the focus is on " << NameOf(QApplication::focusWidget()).toStdString();
      EXPECT_EQ(box->text(), corrected);
      // (what the focus's coming set going, before the user's next key)
      QApplication::processEvents();
      if (road.again) {
        ASSERT_NO_FATAL_FAILURE(road.again(c));
        ASSERT_EQ(QApplication::focusWidget(), box) << NameOf(QApplication::focusWidget()).toStdString();
        // (the box full: its text selected to be typed over)
        ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
      }
      // The next key edits the box; the value put back as the check left it.
      ASSERT_TRUE(testing::Type(QStringLiteral("7")));
      EXPECT_TRUE(box->text() != corrected && box->text().contains(QLatin1Char('7'))) << box->text().toStdString();
      ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
      ASSERT_TRUE(testing::Type(corrected));
    }
  }
  // In range, the end asks whether to end without saving.
  testing::ProgramBoxes boxes;
  testing::ClosingEveryModal([&] { Trigger("menuMainQuit"); });
  ASSERT_EQ(boxes.asked.size(), 1u);
  EXPECT_EQ(boxes.asked[0].text, QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?"));
  EXPECT_TRUE(W().isVisible());
  kiptel::Setup().SlotModified.fill(0);
}

// The main window's window on the screen destroyed by another program, as
// `xdotool windowclose` destroys it (not the window manager's close, which
// asks the program), while the Zengin TLS editor of slot C (its program
// default) has "[END_USER]" typed into 通信(2)'s URL box, a text the box
// refuses when it is left: the program shows its window again at once, with
// everything as it was and nothing said: the editor on its sheet, the box
// with the text and the focus, the window on the screen taking the keys.
// (Under X only: scripts/screenshots.sh runs it there.)
TEST_P(WindowsRoad, AMainWindowDestroyedByAnotherProgramShowsAgainAsItWas) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "the X window system's windows";
  constexpr int kSlotTls = 12;
  SelectSlot(kSlotTls);
  Trigger("menuMainSetupEdit");
  QWidget* editor = ActiveChild();
  ASSERT_NE(editor, nullptr);
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk({kSlotTls});
    Trigger("menuDataDefault");
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  auto* entry = editor->findChild<QComboBox*>(QStringLiteral("cboCRLindex"));
  auto* url = editor->findChild<QLineEdit*>(QStringLiteral("txtCRLaddress"));
  ASSERT_TRUE(entry != nullptr && url != nullptr);
  ASSERT_TRUE(testing::ShowTabOf(entry));
  ASSERT_TRUE(testing::ChooseItem(entry, 0));
  ASSERT_TRUE(testing::TypeInto(url, "[END_USER]"));
  QTabWidget* tabs = testing::ShownTabs(editor);
  const int sheet = tabs->currentIndex();
  const WId gone = W().winId();
  // The windows of this process that the window system shows.
  const auto shownWindows = [] {
    QProcess search;
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--pid"),
                                             QString::number(QCoreApplication::applicationPid())});
    search.waitForFinished();
    return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  };
  ASSERT_TRUE(shownWindows().contains(QString::number(gone)));
  testing::ProgramBoxes boxes;
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowclose"), QString::number(gone)}), 0);
  testing::hands_detail::WaitFor([&] {
    return W().winId() != gone && W().windowHandle()->isExposed() && QApplication::activeWindow() == &W();
  });
  EXPECT_NE(W().winId(), gone) << "no window made again";
  EXPECT_TRUE(W().windowHandle()->isExposed());
  EXPECT_TRUE(shownWindows().contains(QString::number(W().winId()))) << "the window system shows no window of it";
  EXPECT_TRUE(boxes.asked.empty()) << boxes.asked.front().text.toStdString();
  ASSERT_EQ(ActiveChild(), editor);
  EXPECT_EQ(tabs->currentIndex(), sheet);
  EXPECT_EQ(url->text().toStdString(), "[END_USER]");
  testing::hands_detail::WaitFor([url] { return QApplication::focusWidget() == url; });
  EXPECT_EQ(QApplication::focusWidget(), url)
      << "the focus is on " << NameOf(QApplication::focusWidget()).toStdString();
  // The keys reach the box; the text put right for the end.
  ASSERT_TRUE(testing::TypeInto(url, "http://x/END_USER"));
  EXPECT_EQ(url->text().toStdString(), "http://x/END_USER");
  kiptel::Setup().SlotModified.fill(0);
}

// The PLP details of the X.25 board and of the four-channel board's CH2:
// a receive buffer size refused by 閉じる (a text that is no number, one
// above 4096, one below the packet size) leaves the focus in its box with
// the text selected; the dialog stays open.
TEST_P(WindowsRoad, ThePlpDetailsRefusalOfTheReceiveBufferSizePutsTheFocusInItsBox) {
  for (int slot : {5, 6}) {
    SCOPED_TRACE(slot);
    SelectSlot(slot);
    if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
    ASSERT_NO_FATAL_FAILURE(ReadFromDevice(slot));
    QWidget* editor = ActiveChild();
    ASSERT_TRUE(testing::ChooseTabCaptioned(testing::ShownTabs(editor), "通信(1)"));
    if (slot == 6) {
      ASSERT_TRUE(testing::ChooseItem(editor->findChild<QComboBox*>(QStringLiteral("cboX25Ch")), 1));
    }
    testing::WithModal(
        [&](QWidget* dlg) {
          auto* size = dlg->findChild<QLineEdit*>(QStringLiteral("txtSize"));
          auto* close = dlg->findChild<QPushButton*>(QStringLiteral("cmdCloseX25Sub"));
          ASSERT_NE(size, nullptr);
          ASSERT_NE(close, nullptr);
          for (const char* typed : {"", "9999", "1"}) {
            SCOPED_TRACE(std::string("\"") + typed + "\"");
            if (*typed == '\0') {
              ASSERT_TRUE(testing::ClickInto(size));
              ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
              ASSERT_TRUE(testing::PressKey(Qt::Key_Delete));
            } else {
              ASSERT_TRUE(testing::TypeInto(size, typed));
            }
            testing::ProgramBoxes boxes;
            const QStringList closed = testing::ClosingEveryModal([&] { EXPECT_TRUE(testing::Click(close)); });
            ASSERT_EQ(boxes.asked.size(), 1u);
            EXPECT_EQ(boxes.asked[0].text, QStringLiteral("受信ﾊﾞｯﾌｧｻｲｽﾞの値が不正です"));
            EXPECT_EQ(closed.size(), 1);
            ASSERT_TRUE(dlg->isVisible()) << "the refusal keeps the dialog";
            testing::hands_detail::WaitFor([size] { return QApplication::focusWidget() == size; });
            EXPECT_EQ(QApplication::focusWidget(), size)
                << "after the refusal the focus is on " << NameOf(QApplication::focusWidget()).toStdString();
            EXPECT_EQ(size->selectedText().toStdString(), std::string(typed));
          }
          EXPECT_TRUE(testing::Click(dlg, "cmdCancelX25"));
        },
        [&] { EXPECT_TRUE(testing::Click(editor, "cmdLCGNX25")); });
    kiptel::Setup().SlotModified.fill(0);
  }
}

// The PLP details of the X.25 board on an INS direct connection, every
// LCGN's count typed as 0: 閉じる asks whether to go on with no LCN at all,
// and いいえ (Esc) keeps the dialog open with the focus in the LCN count's
// box, its text selected for typing over.
TEST_P(WindowsRoad, ThePlpDetailsNoToANoLcnTotalPutsTheFocusInTheLcnBox) {
  constexpr int kSlot = 5;
  // CH1's image in segment 3000h: INS direct connection on an HSD line.
  constexpr std::uint16_t kImage = 0xF000;
  const std::uint8_t on[] = {1}, hsd[] = {'8'};
  sim.memory(kSlot).write(0x3000, kImage + 370, on);
  sim.memory(kSlot).write(0x3000, kImage + 385, hsd);
  SelectSlot(kSlot);
  if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
  ASSERT_NO_FATAL_FAILURE(ReadFromDevice(kSlot));
  QWidget* editor = ActiveChild();
  ASSERT_TRUE(testing::ChooseTabCaptioned(testing::ShownTabs(editor), "通信(1)"));
  testing::WithModal(
      [&](QWidget* dlg) {
        auto* lcgn = dlg->findChild<QComboBox*>(QStringLiteral("cboLCGNX25"));
        auto* lcn = dlg->findChild<QLineEdit*>(QStringLiteral("txtLCN"));
        ASSERT_NE(lcgn, nullptr);
        ASSERT_NE(lcn, nullptr);
        for (int k = 0; k < lcgn->count(); ++k) {
          if (lcgn->currentIndex() != k) {
            ASSERT_TRUE(testing::ChooseItem(lcgn, k));
          }
          ASSERT_TRUE(testing::TypeInto(lcn, "0"));
        }
        testing::ProgramBoxes boxes;
        testing::ClosingEveryModal([&] { EXPECT_TRUE(testing::Click(dlg, "cmdCloseX25Sub")); });
        ASSERT_EQ(boxes.asked.size(), 1u);
        EXPECT_EQ(boxes.asked[0].text, QStringLiteral("総LCN数が0になります。作業を継続しますか？"));
        ASSERT_TRUE(dlg->isVisible()) << "いいえ keeps the dialog";
        testing::hands_detail::WaitFor([lcn] { return QApplication::focusWidget() == lcn; });
        EXPECT_EQ(QApplication::focusWidget(), lcn)
            << "after いいえ the focus is on " << NameOf(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(lcn->selectedText().toStdString(), "0");
        EXPECT_TRUE(testing::Click(dlg, "cmdCancelX25"));
      },
      [&] { EXPECT_TRUE(testing::Click(editor, "cmdLCGNX25")); });
  kiptel::Setup().SlotModified.fill(0);
}

// The password dialog of the authentication information's encryption
// (ｵﾌﾟｼｮﾝ → 暗号化する on the Zengin TCP/IP slot): 設定 refuses a
// password too short and a repeat that differs, each time with the focus in
// the box refused and its text selected; the dialog stays open.
TEST_P(WindowsRoad, ThePasswordDialogsRefusalPutsTheFocusInTheBoxRefused) {
  SelectSlot(9);
  const struct {
    const char* what;
    const char* first;
    const char* repeat;
    const char* refused;  // the box refused
    const char* message;
  } cases[] = {
      {"too short", "abc", "abcdefgh", "PassText_0", "ﾊﾟｽﾜｰﾄﾞは、8～15桁で入力して下さい。"},
      {"the repeat too short", "abcdefgh", "abc", "PassText_1", "ﾊﾟｽﾜｰﾄﾞは、8～15桁で入力して下さい。"},
      {"a repeat that differs", "abcdefgh", "abcdefgx", "PassText_1", "ﾊﾟｽﾜｰﾄﾞが違います。"},
  };
  testing::WithModal(
      [&](QWidget* dlg) {
        ASSERT_EQ(dlg->objectName(), "frmZGAuthPass");
        for (const auto& c : cases) {
          SCOPED_TRACE(c.what);
          ASSERT_TRUE(testing::TypeInto(dlg->findChild<QLineEdit*>(QStringLiteral("PassText_0")), c.first));
          ASSERT_TRUE(testing::TypeInto(dlg->findChild<QLineEdit*>(QStringLiteral("PassText_1")), c.repeat));
          testing::ProgramBoxes boxes;
          testing::ClosingEveryModal([&] { EXPECT_TRUE(testing::Click(dlg, "cmdOK")); });
          ASSERT_EQ(boxes.asked.size(), 1u);
          EXPECT_EQ(boxes.asked[0].text, QString::fromUtf8(c.message));
          ASSERT_TRUE(dlg->isVisible());
          auto* box = dlg->findChild<QLineEdit*>(QString::fromLatin1(c.refused));
          testing::hands_detail::WaitFor([box] { return QApplication::focusWidget() == box; });
          EXPECT_EQ(QApplication::focusWidget(), box)
              << "after the refusal the focus is on " << NameOf(QApplication::focusWidget()).toStdString();
          EXPECT_EQ(box->selectedText().size(), box->text().size());
        }
        EXPECT_TRUE(testing::Click(dlg, "cmdCAN"));
      },
      [&] { Trigger("menuOptionAuSel_1"); });
}

// A child window as its menu opens it, and the control the user works in.
struct ChildCase {
  const char* name;
  int slot;
  const char* menu;   // the menu item that opens it
  bool read;          // the slot read from the device first
  const char* sheet;  // the sheet chosen first (its caption's start); null: the one it opens on
  // The box clicked into; null: the second box of the sheet (its only one);
  // empty: no click, the control the window gives the focus as it opens.
  const char* box;
  // An item chosen before the sheet, on the sheet `on` (its caption's
  // start): item `item` of the list `list`, the channel or slot the sheet
  // shows; null `on`: none.
  struct Before {
    const char* on;
    const char* list;
    int item;
  } before = {nullptr, nullptr, 0};
};
constexpr ChildCase kChildCases[] = {
    // (the sheet it opens on, the slot table, ｽﾛｯﾄ1 chosen for editing: its
    // inputs wait for a slot)
    {"MCU", 0, "menuMainSetupEdit", true, nullptr, nullptr, {"ｽﾛｯﾄ設定", "cboMuSlot", 0}},
    // (the slot table's own address of slot 1, its first and last box)
    {"MCU own IP (1)", 0, "menuMainSetupEdit", true, "ｽﾛｯﾄ設定", "txtSlotDataMu_0", {"ｽﾛｯﾄ設定", "cboMuSlot", 0}},
    {"MCU own IP (4)", 0, "menuMainSetupEdit", true, "ｽﾛｯﾄ設定", "txtSlotDataMu_3", {"ｽﾛｯﾄ設定", "cboMuSlot", 0}},
    {"MCU monitoring interval", 0, "menuMainSetupEdit", true, "監視機能", "txtMcuDataMu_0"},
    {"BSC", 1, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ", "txtJikAdress_1"},
    {"BSC network (2)", 1, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ（2）", "txtTcpRetrySu"},
    {"MU", 2, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ", nullptr},
    {"LAPB", 3, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ", nullptr},
    {"X.25", 5, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ", nullptr},
    {"X.25 line (1)", 5, "menuMainSetupEdit", true, "通信(1)", "txtX25ComData_0", {"通信(1)", "cboX25Ch", 0}},
    {"X.25 4CH", 6, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ", nullptr},
    // (CH1 of the demo board is a PVC: CH2's VC sheet)
    {"X.25 4CH CH2 DTE address", 6, "menuMainSetupEdit", true, "通信(2)", "txtX25ComData1_0", {"通信(1)", "cboX25Ch", 1}},
    {"X.25 4CH CH2 sub-address", 6, "menuMainSetupEdit", true, "通信(2)", "txtX25ComData1_2", {"通信(1)", "cboX25Ch", 1}},
    {"B改半二重", 7, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ", nullptr},
    {"SDLC", 8, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ", nullptr},
    {"Zengin TCP/IP", 9, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ", nullptr},
    {"Zengin TLS", 12, "menuMainSetupEdit", true, "ﾈｯﾄﾜｰｸ", nullptr},
    {"custom", 11, "menuMainSetupEdit", true, nullptr, nullptr},
    {"option parameters", 1, "menuMainCeComm", false, nullptr, "txtData"},
    {"maintenance", 1, "menuMainMaintMaint", false, nullptr, ""},
    {"dump/patch", 1, "menuMainCeMemory", false, nullptr, "txtMemAddr_1"},
    {"NAC/ACT", 1, "menuMainCeNacAct", false, nullptr, "grdNac"},
    {"status", 1, "menuMainCeStatus", false, nullptr, ""},
    {"security", 1, "menuMainSecurity", false, nullptr, "txtPass_1"},
    {"journal", 10, "menuMaintJournalOperation", false, nullptr, ""},
};

// The text a box shows selected (a box of one line or of many).
QString SelectedIn(const QWidget* box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->selectedText();
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(box)) return text->textCursor().selectedText();
  return {};
}

// Where a box's caret stands (a box of one line or of many); -1 for a
// control without one.
int CaretIn(const QWidget* box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->cursorPosition();
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(box)) return text->textCursor().position();
  return -1;
}

// The boxes a user types into on `page`, in the order Tab reaches them.
std::vector<QWidget*> BoxesOf(QWidget* page) {
  std::vector<QWidget*> boxes;
  // (the page itself may be the box: a sheet of one text)
  QWidget* w = page;
  do {
    const auto* line = qobject_cast<QLineEdit*>(w);
    const auto* text = qobject_cast<QPlainTextEdit*>(w);
    if ((line != nullptr && !line->isReadOnly()) || (text != nullptr && !text->isReadOnly()))
      if ((w == page || page->isAncestorOf(w)) && w->isVisible() && w->isEnabled() &&
          (w->focusPolicy() & Qt::TabFocus) != 0 && std::find(boxes.begin(), boxes.end(), w) == boxes.end())
        boxes.push_back(w);
    w = w->nextInFocusChain();
  } while (w != nullptr && w != page);
  return boxes;
}

// The focus on `box` (its selection as it was, `selected`, its caret at
// `caret`), no other box of `child` showing a selection; `after` names the
// moment.
void ExpectFocusKept(QWidget* child, QWidget* box, const QString& selected, int caret, const std::string& after) {
  QApplication::processEvents();
  QWidget* focus = QApplication::focusWidget();
  EXPECT_EQ(focus, box) << "after " << after << " the focus is on " << NameOf(focus).toStdString() << ", not "
                        << NameOf(box).toStdString();
  EXPECT_EQ(SelectedIn(box), selected) << "after " << after;
  EXPECT_EQ(CaretIn(box), caret) << "after " << after;
  for (QWidget* other : child->findChildren<QWidget*>()) {
    if (other == box || !other->isVisible() || SelectedIn(other).isEmpty()) continue;
    ADD_FAILURE() << "after " << after << " " << NameOf(other).toStdString() << " shows \""
                  << SelectedIn(other).toStdString() << "\" selected";
  }
}

// The ways a user maximises a child window and shows it normally again.
struct Way {
  const char* name;
  std::function<bool(QMdiSubWindow*)> maximise, restore;
};
std::vector<Way> WaysToMaximise(const std::function<QAction*(const char*)>& windowMenuItem) {
  const auto button = [](QStyle::SubControl b) {
    return [b](QMdiSubWindow* sub) { return testing::ClickTitleBar(sub, b); };
  };
  return {
      {"the title-bar buttons", button(QStyle::SC_TitleBarMaxButton), button(QStyle::SC_TitleBarNormalButton)},
      {"the window menu",
       [windowMenuItem](QMdiSubWindow* sub) { return testing::ChooseFromWindowMenu(sub, windowMenuItem("Maximize")); },
       [windowMenuItem](QMdiSubWindow* sub) { return testing::ChooseFromWindowMenu(sub, windowMenuItem("Restore")); }},
      // (a maximised window's caption is the main window's: its button
      // restores it)
      {"a double click on the caption",
       [](QMdiSubWindow* sub) {
         return testing::ClickTitleBar(sub, QStyle::SC_TitleBarLabel, testing::TitleClick::Twice);
       },
       button(QStyle::SC_TitleBarNormalButton)},
  };
}

// The clicks on a child window's title bar that change nothing of it: one
// on the caption, one on the window menu's icon (the menu closed with Esc).
struct Touch {
  const char* name;
  std::function<bool(QMdiSubWindow*)> touch;
};
const Touch kTouches[] = {
    {"a click on the caption", [](QMdiSubWindow* sub) { return testing::ClickTitleBar(sub, QStyle::SC_TitleBarLabel); }},
    {"the window menu opened on its icon and closed with Esc",
     [](QMdiSubWindow* sub) { return testing::EscapeWindowMenuOpenedOnItsIcon(sub); }},
};

// Every setup editor, the option-parameter window and the maintenance,
// service and security windows, maximised and restored by the buttons of
// the title bar (a maximised window's in the menu bar), by the window menu
// and by a double click on the caption, each twice, and their title bars
// clicked, keep the focus on the control the user clicked into (or the one
// the window opened with), its caret at the end of its text where End put
// it, nothing selected, no other box selected; with a click into another
// box while maximised, that box keeps it.
TEST_P(WindowsRoad, MaximiseAndRestoreKeepTheFocusInTheBoxClicked) {
  const std::vector<Way> ways = WaysToMaximise([this](const char* text) { return WindowMenuItem(text); });
  // (the service menu's windows too)
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  for (const ChildCase& c : kChildCases) {
    SCOPED_TRACE(c.name);
    SelectSlot(c.slot);
    if (ActiveChild() == nullptr || std::string(c.menu) != "menuMainSetupEdit") Trigger(c.menu);
    if (c.read) {
      ASSERT_NO_FATAL_FAILURE(ReadFromDevice(c.slot));
    }
    QWidget* child = ActiveChild();
    ASSERT_NE(child, nullptr);
    // (a window that opens maximised shown normally first, as a user does)
    if (ActiveSub()->isMaximized()) {
      ASSERT_TRUE(testing::ChooseFromWindowMenu(ActiveSub(), WindowMenuItem("Restore")));
    }
    QTabWidget* tabs = testing::ShownTabs(child);
    if (c.before.on != nullptr) {
      ASSERT_TRUE(testing::ChooseTabCaptioned(tabs, c.before.on));
      ASSERT_TRUE(testing::ChooseItem(child->findChild<QComboBox*>(QString::fromLatin1(c.before.list)), c.before.item));
    }
    if (c.sheet != nullptr) {
      ASSERT_TRUE(testing::ChooseTabCaptioned(tabs, c.sheet));
    }
    QWidget* page = tabs != nullptr && c.box == nullptr ? tabs->currentWidget() : child;
    const std::vector<QWidget*> boxes = BoxesOf(page);
    QWidget* box = c.box == nullptr ? (boxes.empty() ? nullptr : boxes[std::min<std::size_t>(1, boxes.size() - 1)])
                   : *c.box == '\0' ? QApplication::focusWidget()
                                    : child->findChild<QWidget*>(QString::fromLatin1(c.box));
    ASSERT_TRUE(box != nullptr && child->isAncestorOf(box))
        << "no control to work in on " << NameOf(page).toStdString() << ": " << NameOf(box).toStdString();
    // (another box for the click while maximised: the next, else the one
    // before; none where the window's own focus is the one kept)
    QWidget* other = nullptr;
    for (std::size_t i = 0; i < boxes.size() && (c.box == nullptr || *c.box != '\0'); ++i)
      if (boxes[i] == box) other = i + 1 < boxes.size() ? boxes[i + 1] : i > 0 ? boxes[i - 1] : nullptr;

    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      if (c.box == nullptr || *c.box != '\0') {
        ASSERT_TRUE(testing::ClickInto(box));
      }
      // (the caret after the text, nothing selected: the next key adds to it)
      if (CaretIn(box) >= 0) {
        ASSERT_TRUE(testing::PressKey(Qt::Key_End));
      }
      const QString selected = SelectedIn(box);
      const int caret = CaretIn(box);
      ExpectFocusKept(child, box, selected, caret, "the click into the box");
      for (int round = 1; round <= 2; ++round) {
        const std::string n = " (" + std::to_string(round) + ")";
        ASSERT_TRUE(way.maximise(ActiveSub()));
        ASSERT_TRUE(ActiveSub()->isMaximized());
        ExpectFocusKept(child, box, selected, caret, "the maximise" + n);
        ASSERT_TRUE(way.restore(ActiveSub()));
        ASSERT_FALSE(ActiveSub()->isMaximized());
        ExpectFocusKept(child, box, selected, caret, "the restore" + n);
      }
      for (const Touch& t : kTouches) {
        ASSERT_TRUE(t.touch(ActiveSub())) << t.name;
        ExpectFocusKept(child, box, selected, caret, t.name);
      }
      if (other != nullptr) {
        ASSERT_TRUE(way.maximise(ActiveSub()));
        ASSERT_TRUE(testing::ClickInto(other));
        const QString otherSelected = SelectedIn(other);
        const int otherCaret = CaretIn(other);
        ASSERT_TRUE(way.restore(ActiveSub()));
        ExpectFocusKept(child, other, otherSelected, otherCaret,
                        "a click into another box while maximised and the restore");
      }
    }
    kiptel::Setup().SlotModified.fill(0);
  }
}

// The number (from 1) of the first row `grid` shows whole at its top; 0
// when none.
int FirstWholeRow(const QTableView* grid) {
  int row = grid->rowAt(0);
  if (row < 0) return 0;
  if (grid->rowViewportPosition(row) < 0) ++row;
  return row < grid->model()->rowCount() ? row + 1 : 0;
}

// The maintenance window after a read from the device: the error log's
// current cell (a click on the error code of row 6) and the line trace's
// page (次画面 twice) stay as they were through every way of maximising and
// restoring it, and through the clicks on its title bar; Down then goes to
// row 7 of the same column.
TEST_P(WindowsRoad, TheMaintenanceGridsKeepTheirCellAndPageThroughMaximiseAndRestore) {
  const std::vector<Way> ways = WaysToMaximise([this](const char* text) { return WindowMenuItem(text); });
  SelectSlot(1);
  Trigger("menuMainMaintMaint");
  QWidget* win = ActiveChild();
  ASSERT_TRUE(win != nullptr && win->objectName() == QLatin1String("frmMaintInfo")) << NameOf(win).toStdString();
  ASSERT_NO_FATAL_FAILURE(ReadFromDevice(1));
  if (ActiveSub()->isMaximized()) {
    ASSERT_TRUE(testing::ChooseFromWindowMenu(ActiveSub(), WindowMenuItem("Restore")));
  }
  auto* tabs = win->findChild<QTabWidget*>(QStringLiteral("stabMaint"));
  auto* errLog = win->findChild<QTableView*>(QStringLiteral("grdMente"));
  auto* trace = win->findChild<QTableView*>(QStringLiteral("grdTrace"));
  ASSERT_TRUE(tabs != nullptr && errLog != nullptr && trace != nullptr);
  // Every way, then the title bar's clicks, each with what it is to keep
  // checked after it.
  const auto throughEveryWay = [&](const std::function<void(const std::string&)>& expectKept) {
    for (const Way& way : ways) {
      ASSERT_TRUE(way.maximise(ActiveSub())) << way.name;
      ASSERT_TRUE(ActiveSub()->isMaximized());
      expectKept(std::string("the maximise by ") + way.name);
      ASSERT_TRUE(way.restore(ActiveSub())) << way.name;
      ASSERT_FALSE(ActiveSub()->isMaximized());
      expectKept(std::string("the restore by ") + way.name);
    }
    for (const Touch& t : kTouches) {
      ASSERT_TRUE(t.touch(ActiveSub())) << t.name;
      expectKept(t.name);
    }
  };

  ASSERT_TRUE(testing::ChooseTab(tabs, 0));
  constexpr int kCodeColumn = 3;  // ｴﾗｰｺｰﾄﾞ
  ASSERT_GT(errLog->model()->rowCount(), 6);
  ASSERT_TRUE(testing::ClickCell(errLog, errLog->model()->index(5, kCodeColumn)));
  throughEveryWay([&](const std::string& after) {
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), errLog) << "after " << after;
    EXPECT_EQ(errLog->currentIndex().row(), 5) << "after " << after;
    EXPECT_EQ(errLog->currentIndex().column(), kCodeColumn) << "after " << after;
  });
  ASSERT_TRUE(testing::PressKey(Qt::Key_Down));
  EXPECT_EQ(errLog->currentIndex().row(), 6);
  EXPECT_EQ(errLog->currentIndex().column(), kCodeColumn);

  ASSERT_TRUE(testing::ChooseTab(tabs, 1));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(testing::Click(win, "cmdTracePageDown"));
  }
  const int top = FirstWholeRow(trace);
  ASSERT_GT(top, 1) << "次画面 shows no later page";
  throughEveryWay([&](const std::string& after) {
    QApplication::processEvents();
    EXPECT_EQ(FirstWholeRow(trace), top) << "after " << after;
  });
}

// The controls drawn while it lives.
class DrawnControls : public QObject {
 public:
  DrawnControls() { qApp->installEventFilter(this); }
  ~DrawnControls() override { qApp->removeEventFilter(this); }
  void Clear() { drawn_.clear(); }
  // The first of the controls of `window` the user sees (its buttons, boxes,
  // lists, grids and tabs shown) that has not been drawn; null when all have.
  QWidget* FirstNotDrawn(QWidget* window) const {
    for (QWidget* w : window->findChildren<QWidget*>()) {
      const bool control = qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr ||
                           qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QAbstractItemView*>(w) != nullptr ||
                           qobject_cast<QTabBar*>(w) != nullptr;
      if (control && w->isVisible() && !w->visibleRegion().isEmpty() && !drawn_.contains(w)) return w;
    }
    return nullptr;
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Paint) drawn_.insert(o);
    return false;
  }

 private:
  QSet<const QObject*> drawn_;
};

// An editor the setup menu opens, and each editor a slot switch puts in its
// place, is drawn whole (every control the user sees), and so is a sheet
// chosen after.
TEST_P(WindowsRoad, AnEditorIsDrawnWholeHoweverItOpens) {
  DrawnControls drawn;
  const auto expectDrawn = [&](QWidget* part, const std::string& what) {
    ASSERT_NE(part, nullptr) << what;
    EXPECT_TRUE(testing::hands_detail::WaitFor([&] { return drawn.FirstNotDrawn(part) == nullptr; }))
        << what << ": " << NameOf(drawn.FirstNotDrawn(part)).toStdString() << " not drawn";
  };
  SelectSlot(1);
  drawn.Clear();
  Trigger("menuMainSetupEdit");
  expectDrawn(ActiveChild(), "the editor from the setup menu");
  for (int slot : {5, 9, 0, 12}) {
    drawn.Clear();
    SelectSlot(slot);
    expectDrawn(ActiveChild(), "the editor after the switch to slot " + std::to_string(slot));
  }
  // Another sheet chosen with the mouse is drawn whole too.
  auto* tabs = ActiveChild()->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  drawn.Clear();
  ASSERT_TRUE(testing::ChooseTab(tabs, tabs->currentIndex() == 1 ? 2 : 1));
  expectDrawn(tabs->currentWidget(), "the sheet chosen");
  kiptel::Setup().SlotModified.fill(0);
}

INSTANTIATE_TEST_SUITE_P(Lan, WindowsRoad, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

// Over the serial line.
using SerialWindowsRoad = WindowsRoad;

// ﾙｰﾌﾟﾊﾞｯｸ起動's OK refuses an address of none (the boxes empty) or of
// 255.255.255.255 with the focus in the address's first box, its text
// selected; the dialog stays open.
TEST_P(SerialWindowsRoad, TheLoopbacksRefusalOfTheAddressPutsTheFocusInItsFirstBox) {
  SelectSlot(2);
  testing::WithModal(
      [&](QWidget* dlg) {
        for (const char* octet : {"", "255"}) {
          SCOPED_TRACE(std::string("\"") + octet + "\"");
          for (int k = 0; k < 4; ++k) {
            auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("txtIpAddr_%1").arg(k));
            ASSERT_TRUE(testing::ClickInto(box));
            ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
            ASSERT_TRUE(testing::PressKey(Qt::Key_Delete));
            if (*octet != '\0') {
              ASSERT_TRUE(testing::Type(QString::fromLatin1(octet)));
            }
          }
          testing::ProgramBoxes boxes;
          testing::ClosingEveryModal([&] { EXPECT_TRUE(testing::Click(dlg, "cmdOk")); });
          ASSERT_EQ(boxes.asked.size(), 1u);
          EXPECT_TRUE(boxes.asked[0].text.contains(QStringLiteral("宛先IPｱﾄﾞﾚｽが不正です"))) << boxes.asked[0].text.toStdString();
          ASSERT_TRUE(dlg->isVisible());
          auto* first = dlg->findChild<QLineEdit*>(QStringLiteral("txtIpAddr_0"));
          testing::hands_detail::WaitFor([first] { return QApplication::focusWidget() == first; });
          EXPECT_EQ(QApplication::focusWidget(), first)
              << "after the refusal the focus is on " << NameOf(QApplication::focusWidget()).toStdString();
          EXPECT_EQ(first->selectedText().toStdString(), std::string(octet));
        }
        EXPECT_TRUE(testing::Click(dlg, "cmdCancel"));
      },
      [&] { Trigger("menuMainMaintLoop"); });
}

INSTANTIATE_TEST_SUITE_P(Serial, SerialWindowsRoad, ::testing::Values(Road{"serial", false}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

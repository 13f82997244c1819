/*
 * Drives real setup editor windows over setup state held in memory, with fake dialogs and a fake
 * main window in place of the program's. A test puts bytes into the record of slot 1, builds and
 * shows the window, then finds controls by object name and types, clicks or changes tabs. What it
 * checks is the other end: the record's bytes, the slot's modified flag, the messages recorded,
 * and whether the window is still open. The overview grid, the gateway dialog and the printout are
 * tried in the same way, and the last test closes an editor inside an MDI area.
 */
#include "app/sheets/qt/editorwindow.h"
#include "app/sheets/qt/gatewaydlg.h"

#include "app/services/appstate.h"
#include "app/services/print.h"
#include "tests/support/fake_ui.h"

#include <QComboBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kiptel::setup {
namespace {

class TestEditorWindow : public SetupEditorWindow {
 public:
  using SetupEditorWindow::SetupEditorWindow;
};

class EditorWindowTest : public ::testing::Test {
 protected:
  // Slot 1 is current and loaded, with 10 as the first octet of its own address. Tests that want a
  // refused slot set that octet to 0, and tests that want no checks clear SlotLoaded.
  EditorWindowTest() : setup(&layout) {
    app.CurSlot = 1;
    setup.SlotLoaded[1] = kFlagSet;
    PutLE32(setup.Record(1).CommonBlock(), kCbIp, 10);
  }
  // The window works on the fixture's own setup, not on a copy, so a test may change the record or
  // SlotLoaded after this call and the window follows. Record bytes that the first display should
  // show must be written before it.
  std::unique_ptr<TestEditorWindow> Make() {
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    env.mainWindow = &ui.mainWindow;
    EditorFrame::Layout l;
    // The tests count on the three tabs this layout gives: 0 is the overview and 1 the sheet with
    // the own address and port.
    l.snmpTab = -1;
    return std::make_unique<TestEditorWindow>(l, "frmSetupInfo", QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報(BSC)"), env);
  }
  template <typename W>
  static W* Child(QWidget* w, const char* name) {
    // ASSERT_NE cannot stand in a function that returns a value, so a wrong name is reported by
    // EXPECT_NE and null goes back to the caller.
    W* c = w->findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  testing::FakeUi ui;
  SlotLayoutArray layout{};
  SetupState setup;
  AppState app;
  DefaultsHooks hooks;
};

// The overview grid places each column's cells as its alignment code says
// (left by default).
TEST(TableNetListGridTest, CellsFollowTheirColumnAlignment) {
  QTableWidget table;
  TableNetListGrid grid(&table);
  grid.SetCols(3);
  grid.SetRows(1);
  // Code 7 stands for right and vertically centred, code 3 for horizontally centred at the top.
  // Column 0 is given no code, to show the default.
  grid.SetColAlignment(1, 7);
  grid.SetColAlignment(2, 3);
  for (int col = 0; col < 3; ++col) grid.SetTextMatrix(0, col, "x");
  EXPECT_EQ(table.item(0, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
  EXPECT_EQ(table.item(0, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(table.item(0, 2)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignTop));
}

TEST_F(EditorWindowTest, ShowsSlotAndStoresTypedOctet) {
  auto w = Make();
  w->show();
  EXPECT_EQ(w->Tabs()->count(), 3);
  EXPECT_EQ(w->Tabs()->tabText(1), QString::fromUtf8("ﾈｯﾄﾜｰｸ（1）"));
  QLineEdit* ip = Child<QLineEdit>(w.get(), "txtJikAdress_0");
  EXPECT_EQ(ip->text(), "10");
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtLa")->text(), "1");
  EXPECT_EQ(setup.SlotModified[1], 0);
  // setText emits textChanged without any loss of focus, so the octet is stored at once: 300 is
  // held to 255 in the record, and the slot is marked.
  ip->setText("300");
  EXPECT_EQ(GetLE32(setup.Record(1).CommonBlock(), kCbIp), 255u);
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
  EXPECT_EQ(ui.mainWindow.Menu("menuPrint", MenuProp::Enabled), true);
}

// Entering the overview shows what the network sheets hold now.
TEST_F(EditorWindowTest, OverviewFollowsTheNetworkSheets) {
  auto w = Make();
  w->show();
  auto* overview = Child<QTableWidget>(w.get(), "MSFNwAll");
  // Reads the grid afresh at each call. A cell that was never given an item returns null and is
  // skipped.
  const auto text = [overview] {
    QString all;
    for (int r = 0; r < overview->rowCount(); ++r)
      for (int c = 0; c < overview->columnCount(); ++c)
        if (QTableWidgetItem* it = overview->item(r, c)) all += it->text() + "|";
    return all;
  };
  // Octets are padded to three digits, so 10 appears as 010.
  EXPECT_TRUE(text().contains("010.000.000.000")) << text().toStdString();
  Child<QLineEdit>(w.get(), "txtJikAdress_0")->setText("192");
  // Choosing the tab that is already current emits no currentChanged, so the test goes through tab
  // 2 to make the return to 0 a real change.
  w->Tabs()->setCurrentIndex(2);
  w->Tabs()->setCurrentIndex(0);
  EXPECT_TRUE(text().contains("192.000.000.000")) << text().toStdString();
}

// A port box takes its value when it is left: clearing it to type another
// port puts nothing in front of what is typed.
TEST_F(EditorWindowTest, PortBoxIsBroughtIntoRangeWhenLeft) {
  auto w = Make();
  w->show();
  // Focus events reach only an active window, and the range rule under test hangs on the box
  // losing the focus.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  w->Tabs()->setCurrentIndex(1);
  QLineEdit* port = Child<QLineEdit>(w.get(), "txtJikPort");
  port->setFocus();
  port->selectAll();
  QTest::keyClick(port, Qt::Key_Backspace);
  EXPECT_EQ(port->text(), "");
  QTest::keyClicks(port, "69");
  EXPECT_EQ(port->text(), "69");
  EXPECT_EQ(GetLE32(setup.Record(1).CommonBlock(), kCbMyPort), 69u);
  port->selectAll();
  // The record and the box part ways while typing: the record is already held to 32767, but the
  // box keeps 40000 until the focus moves to the next box.
  QTest::keyClicks(port, "40000");
  EXPECT_EQ(port->text(), "40000");
  EXPECT_EQ(GetLE32(setup.Record(1).CommonBlock(), kCbMyPort), 32767u);
  Child<QLineEdit>(w.get(), "txtAitePort")->setFocus();
  EXPECT_EQ(port->text(), "32767");
}

TEST_F(EditorWindowTest, TimerUnitOptionRestartsTimer) {
  auto w = Make();
  w->show();
  // One click changes both sides: the box restarts at 0.1 and the stored byte becomes 0x81.
  Child<QRadioButton>(w.get(), "OptDouituNet_1")->click();
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtDouitsuNet")->text(), "0.1");
  EXPECT_EQ(setup.Record(1).CommonBlock()[kCbTcpDouitsu], 0x81);
  Child<QComboBox>(w.get(), "cboNet2Data_3")->setCurrentIndex(1);
  EXPECT_EQ(setup.Record(1).ChImage(0)[365], 0x80);
  EXPECT_FALSE(Child<QLineEdit>(w.get(), "txtNet2Data_3")->isEnabled());
}

TEST_F(EditorWindowTest, CloseButtonClosesWhenTheSlotPassesItsChecks) {
  // A slot without data is refused nothing, so the close needs no answer to a message.
  setup.SlotLoaded[1] = 0;
  auto w = Make();
  w->show();
  Child<QPushButton>(w.get(), "cmdClose")->click();
  EXPECT_FALSE(w->isVisible());
}

TEST_F(EditorWindowTest, GatewayDialogConfirmsAndCancels) {
  GatewayDialogWindow dlg(setup, 1, &ui.dialogs);
  auto* no = Child<QComboBox>(&dlg, "cboNo");
  ASSERT_EQ(no->count(), 32);
  // Index 4 is the fifth route: its record offset is 4 * kRouteSize, and its grid row is 5 because
  // the rows of routes start at 1.
  no->setCurrentIndex(4);
  const char* texts[] = {"10", "0", "0", "1", "192", "168", "5", "0", "255", "255", "255", "0"};
  // Boxes 4 to 7 hold the destination net, here 192.168.5.0. The temporary behind constData()
  // lives until the end of the full expression, so the name is valid throughout Child.
  for (int b = 0; b < 12; ++b) Child<QLineEdit>(&dlg, QString("IPAddress_%1").arg(b).toLatin1().constData())->setText(texts[b]);
  Child<QPushButton>(&dlg, "cmdKakutei")->click();
  EXPECT_EQ(GetLE32(setup.Record(1).CommonBlock(), kCbDestNetAdr + 4 * kRouteSize), 192u);
  auto* grid = Child<QTableWidget>(&dlg, "MSFGateWay");
  EXPECT_EQ(grid->item(5, 2)->text(), "192.168.005.000");
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
  // The confirm button has already written the route and marked the slot, so cancelling must take
  // back both: the first octet goes from 192 to 0 and the flag is cleared.
  Child<QPushButton>(&dlg, "cmdCancelX25Koyu")->click();
  EXPECT_EQ(GetLE32(setup.Record(1).CommonBlock(), kCbDestNetAdr + 4 * kRouteSize), 0u);
  EXPECT_EQ(setup.SlotModified[1], kFlagClear);  // as the dialog found it
}

}  // namespace
}  // namespace kiptel::setup

namespace kiptel::setup {
namespace {

// The printouts of both network sheets read the window's controls by name.
TEST_F(EditorWindowTest, PrintsBothNetworkSheetsFromTheControls) {
  PutLE32(setup.Record(1).CommonBlock(), kCbGwtAdr, 10);
  auto w = Make();
  w->show();
  RecordingPrintSink sink;
  SetPrintSink(&sink);
  EXPECT_NO_THROW(w->PrintProc());
  // The sink is a local, so it is taken out before it goes out of scope. EXPECT_NO_THROW lets the
  // test run on after a throw, so this line is reached either way.
  SetPrintSink(nullptr);
  std::string all;
  for (const auto& e : sink.entries()) all += e.text + "\n";
  EXPECT_NE(all.find("010.000.000.000"), std::string::npos) << all;
  EXPECT_NE(all.find("6144"), std::string::npos) << all;
  EXPECT_NE(all.find("1460"), std::string::npos) << all;
}

}  // namespace
}  // namespace kiptel::setup

namespace kiptel::setup {
namespace {

TEST_F(EditorWindowTest, LeavingAFailingTabReturnsToIt) {
  // A first octet of 0 makes the check of tab 1 refuse.
  PutLE32(setup.Record(1).CommonBlock(), kCbIp, 0);
  auto w = Make();
  w->show();
  w->Tabs()->setCurrentIndex(1);
  ui.dialogs.ExpectMessage(kAnswerOk);
  // The refusal puts the window back on tab 1. That return is itself a tab change but must not run
  // the check again, hence exactly one message below.
  w->Tabs()->setCurrentIndex(2);
  EXPECT_EQ(w->Tabs()->currentIndex(), 1);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  ui.dialogs.Clear();
  // Without data the same tab can be left, although the octet is still 0.
  setup.SlotLoaded[1] = 0;
  w->Tabs()->setCurrentIndex(2);
  EXPECT_EQ(w->Tabs()->currentIndex(), 2);
}

}  // namespace
}  // namespace kiptel::setup

namespace kiptel::setup {
namespace {

// The main window marks its children's closes, so that they close without
// their checks.
class Host : public QWidget {
 public:
  Host() : mdi(new QMdiArea(this)) {}
  QMdiArea* mdi;

 protected:
  void closeEvent(QCloseEvent* e) override {
    // The marks come first because closeAllSubWindows runs each child's close before it returns.
    // The host then accepts its own close only if no sub window is left.
    for (QMdiSubWindow* sub : mdi->subWindowList())
      if (auto* child = dynamic_cast<ChildWindowInterface*>(sub->widget())) child->MarkClose(CloseMode::Shutdown);
    mdi->closeAllSubWindows();
    e->setAccepted(mdi->subWindowList().isEmpty());
  }
};

TEST_F(EditorWindowTest, FailingSlotKeepsEditorOpenUnlessTheMainWindowCloses) {
  PutLE32(setup.Record(1).CommonBlock(), kCbIp, 0);
  Host host;
  auto w = Make();
  // addSubWindow hands the editor to the MDI area, so the unique_ptr must give it up or it would
  // be deleted twice.
  TestEditorWindow* editor = w.release();
  editor->setAttribute(Qt::WA_DeleteOnClose);
  host.mdi->addSubWindow(editor);
  host.show();
  editor->show();
  // One answer serves the refused close by button. The count is still 1 after the host closes,
  // which shows that the marked close asked nothing.
  ui.dialogs.ExpectMessage(kAnswerOk);
  Child<QPushButton>(editor, "cmdClose")->click();
  EXPECT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(host.mdi->subWindowList().size(), 1);
  EXPECT_TRUE(host.close());
  EXPECT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_TRUE(host.mdi->subWindowList().isEmpty());
}

}  // namespace
}  // namespace kiptel::setup

// The option-parameter window in the main window's child area, headless.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/qt/optparam_win.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

template <typename T>
T* Find(QObject* root, const QString& name) {
  // EXPECT is used because ASSERT cannot appear in a function that returns a value. A missing
  // child is therefore logged by name and null still goes back to the caller.
  T* w = root->findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

class OptionParamGui : public ::testing::Test {
 protected:
  // The slot, its loaded flag, its source and its image byte are set before OpenChild, because the
  // first test expects the window to show them without a further load.
  void SetUp() override {
    ResetAppState();
    ResetShellState();
    kiptel::Setup().Reset();
    App().CurSlot = 2;
    kiptel::Setup().SlotLoaded[2] = kFlagSet;
    kiptel::Setup().SlotSource[2] = "KOB";
    // Offset 0x12 is 18, which at 16 bytes a row is row 1, column 2 of the second channel's grid.
    kiptel::Setup().Record(2).ChImage(1)[0x12] = 5;
    Ui().dialogs = &ui.dialogs;
    w.show();
    RegisterOptionParamWindow();
    ASSERT_TRUE(w.OpenChild(static_cast<int>(ChildKind::OptionPara)));
    win = w.findChild<OptionParamWindow*>(QStringLiteral("frmOptionPara"));
    ASSERT_NE(win, nullptr);
  }
  void TearDown() override {
    // The child windows go before the state is reset, as w itself lives on until the fixture is
    // destroyed. The loop walks a list returned by value, so deleting its windows does not disturb
    // it.
    for (QMdiSubWindow* sub : w.Mdi()->subWindowList()) delete sub;
    // An answer still queued here means that an expected question was never asked.
    EXPECT_EQ(ui.dialogs.pending(), 0u);
    kiptel::Setup().Reset();
    ResetShellState();
    ResetAppState();
  }

  // Members are built in this order and destroyed in reverse, so devices exists before w takes it
  // and outlives it.
  testing::FakeUi ui;
  DeviceLibs devices{"/nonexistent"};
  MainWindow w{StartParams{}, devices};
  // Found in w's object tree and not owned here; deleting the sub-windows in TearDown ends its
  // use.
  OptionParamWindow* win = nullptr;
};

TEST_F(OptionParamGui, ShowsEditsAndWritesBack) {
  EXPECT_EQ(Find<QLabel>(win, "lblReadHyouji")->text(), "KOB");
  auto* tabs = Find<QTabWidget>(win, "stabCh");
  tabs->setCurrentIndex(1);
  auto* grid = Find<QTableWidget>(win, "grdOption_1");
  EXPECT_EQ(grid->rowCount(), 64);
  // 64 rows of 16 bytes cover 1024 bytes, so the last row starts at 63 * 16 = 1008, or 03F0.
  EXPECT_EQ(grid->verticalHeaderItem(63)->text(), "03F0");
  EXPECT_EQ(grid->item(1, 2)->text(), "05");
  grid->setCurrentCell(1, 2);
  EXPECT_EQ(Find<QLabel>(win, "lblAddr")->text(), "0012 = ");
  auto* box = Find<QLineEdit>(win, "txtData");
  EXPECT_EQ(box->text(), "05");

  // Typing 7 empties the box first; Cancel stores nothing.
  box->setFocus();
  QTest::keyClicks(box, "7");
  EXPECT_EQ(box->text(), "7");
  // The answer is queued before the key press, since the question comes up while Return is
  // handled.
  ui.dialogs.ExpectMessage(kAnswerCancel);
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(kiptel::Setup().Record(2).ChImage(1)[0x12], 5);
  EXPECT_EQ(Shell().OptionParamChanged[2], kFlagClear);

  // The refused 7 is still in the box, so a second Return asks again without retyping.
  ui.dialogs.ExpectMessage(kAnswerOk);
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(kiptel::Setup().Record(2).ChImage(1)[0x12], 7);
  EXPECT_EQ(Shell().OptionParamChanged[2], kFlagSet);
  // A loaded byte shows two digits ("05"), but an applied entry keeps the text as typed, hence "7"
  // and not "07".
  EXPECT_EQ(grid->item(1, 2)->text(), "7");
  EXPECT_TRUE(grid->item(1, 2)->font().bold());
  EXPECT_EQ(grid->currentColumn(), 3);  // moved on
  EXPECT_EQ(Find<QLabel>(win, "lblAddr")->text(), "0013 = ");

  // The write-back on close stores the grid texts.
  grid->item(0, 0)->setText("AB");
  // The text was set straight into the cell, past the entry box and its question, so only closing
  // carries it to the image.
  Find<QAbstractButton>(win, "btnClose")->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(kiptel::Setup().Record(2).ChImage(1)[0], 0xAB);
  EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::OptionPara)));
}

// Every grid's corner shows three ideographic spaces. An entry applied by
// "ﾃﾞｰﾀ変更" is stored as one applied by Enter, and the button alone gives
// the selected cell the system's highlight-text colour again.
TEST_F(OptionParamGui, CornerTextAndTheDataChangeButton) {
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Find<QLabel>(win, QStringLiteral("grdOption_%1_corner").arg(i))->text(), QStringLiteral("\u3000\u3000\u3000"));

  auto* grid = Find<QTableWidget>(win, "grdOption_0");
  auto* box = Find<QLineEdit>(win, "txtData");
  const QColor system = grid->style()->standardPalette().color(QPalette::HighlightedText);
  const QColor other(0, 128, 0);
  // With equal colours the final palette check could not tell a restored colour from an untouched
  // one.
  ASSERT_NE(system, other);
  struct Case {
    const char* how;
    bool button;
    int column;  // of the cell applied to (row 1)
  } cases[] = {{"Enter", false, 2}, {"ﾃﾞｰﾀ変更", true, 3}};
  // Selected only once: applying the first case moves on to column 3, where the second case
  // starts.
  grid->setCurrentCell(1, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    QPalette p = grid->palette();
    p.setColor(QPalette::HighlightedText, other);
    grid->setPalette(p);
    ASSERT_EQ(grid->currentColumn(), c.column);
    box->setText("A5");
    ui.dialogs.ExpectMessage(kAnswerOk);
    if (c.button)
      QTest::mouseClick(Find<QPushButton>(win, "cmdWrite"), Qt::LeftButton);
    else
      QTest::keyClick(box, Qt::Key_Return);
    // Row 1 starts at 0x10, so the two cases store at 0x12 and 0x13.
    EXPECT_EQ(kiptel::Setup().Record(2).ChImage(0)[0x10 + c.column], 0xA5);
    EXPECT_TRUE(grid->item(1, c.column)->font().bold());
    EXPECT_EQ(grid->item(1, c.column)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(grid->currentColumn(), c.column + 1) << "moved on";
    EXPECT_EQ(grid->palette().color(QPalette::HighlightedText), c.button ? system : other);
  }
}

TEST_F(OptionParamGui, SlotZeroOffersOnlyCh1) {
  auto* tabs = Find<QTabWidget>(win, "stabCh");
  // Starting away from the first tab makes the return to it visible.
  tabs->setCurrentIndex(2);
  std::int16_t old = 2;
  App().CurSlot = 0;
  win->SlotChange(old);
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(tabs->isTabEnabled(0));
  EXPECT_FALSE(tabs->isTabEnabled(1));
  EXPECT_FALSE(tabs->isTabEnabled(3));
  // SetUp gives only slot 2 a source and a loaded flag, so slot 0 has an empty label and cells
  // with no item at all.
  EXPECT_EQ(Find<QLabel>(win, "lblReadHyouji")->text(), "");
  EXPECT_EQ(Find<QTableWidget>(win, "grdOption_0")->item(0, 0), nullptr);
}

}  // namespace
}  // namespace kiptel

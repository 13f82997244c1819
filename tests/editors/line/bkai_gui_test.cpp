#include "app/editors/line/qt/bkai_editor.h"
#include "app/editors/line/qt/lapb_linepage.h"

#include "app/services/appstate.h"
#include "app/services/print.h"
#include "platform/cp932.h"
#include "tests/editors/line/gui_fixture.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kiptel::setup {
namespace {

class BkaiEditorTest : public LineGuiFixture<BkaiEditorWindow> {
 protected:
  BkaiEditorTest() {
    for (int ch = 0; ch < 4; ++ch) {
      auto img = setup.Record(1).ChImage(ch);
      img[371] = 3;
      img[15] = 6;
    }
  }
};

TEST_F(BkaiEditorTest, SpeedRewritesTimersAndTheUnitPairsFollow) {
  auto w = Make();
  w->show();
  EXPECT_EQ(w->Tabs()->count(), 8);
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(0);
  Child<QComboBox>(w.get(), "cboCom1Data_1")->setCurrentIndex(2);  // 9.6K
  EXPECT_EQ(Ch(0)[15], 9);
  EXPECT_EQ(Ch(0)[122], 0x81);
  EXPECT_EQ(Ch(0)[128], 1);
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
  w->Tabs()->setCurrentIndex(BkaiEditorWindow::kTabCom1 + 1);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboCom2Ch")->currentIndex(), 0);
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtCom2Data_0")->text(), "0.2");
  EXPECT_TRUE(Child<QRadioButton>(w.get(), "OptTim0_1")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(w.get(), "OptTim3_0")->isChecked());
  Child<QLineEdit>(w.get(), "txtCom2Data_0")->setText("1.3");
  EXPECT_EQ(Ch(0)[122], 0x86);
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdCom2")->item(1, 1)->text(), "1.2");
}

TEST_F(BkaiEditorTest, UnitChangeKeepsOrResetsTheTime) {
  Ch(0)[122] = 0x02;  // 1 s in 0.5 s units
  Ch(0)[110] = 0x03;  // 1.5 s
  auto w = Make();
  w->show();
  w->Tabs()->setCurrentIndex(BkaiEditorWindow::kTabCom1 + 1);
  Child<QComboBox>(w.get(), "cboCom2Ch")->setCurrentIndex(0);
  Child<QRadioButton>(w.get(), "OptTim0_1")->click();
  EXPECT_EQ(Ch(0)[122], 0x85);
  EXPECT_TRUE(ui.dialogs.messages().empty());
  ui.dialogs.ExpectMessage(kAnswerOk);
  Child<QRadioButton>(w.get(), "OptTim1_1")->click();
  EXPECT_EQ(Ch(0)[110], 0x81);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtCom2Data_1")->text(), "0.2");
}

TEST_F(BkaiEditorTest, KindWithoutItsFileKeepsTheChannel) {
  auto w = Make();
  w->show();
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(1);
  ui.dialogs.ExpectMessage(kAnswerOk);
  Child<QComboBox>(w.get(), "cboCom1Data_0")->setCurrentIndex(0);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(Ch(1)[371], 3);
  EXPECT_EQ(Ch(1)[15], 6);
}

// The user chooses each connection kind in turn: the channel takes the image
// of that kind's own definition file (its speed byte 20h + kind, its kind
// byte 371 the kind's number).
TEST_F(BkaiEditorTest, EachKindLoadsItsOwnDefinitionFile) {
  kiptel::testing::TempFolder dir{"kiptel-bkai-kinds"};
  app.paths = BuildAppPaths(dir.path);
  const std::pair<int, const char*> kinds[] = {
      {0, "C_CAFIS.def"}, {1, "B_CAFIS.def"}, {2, "B_ANSER.def"}, {3, "B_SOCSACS.def"}, {4, "B_ATM.def"}};
  for (auto [kind, file] : kinds) {
    std::ofstream out(dir.path / file, std::ios::binary);
    for (int i = 0; i < 1024; ++i) {  // a whole table
      if (i == 15) out << "2" << kind << "\r\n";
      else if (i == 371) out << kind + 1 << "\r\n";
      else out << "00\r\n";
    }
  }
  auto w = Make();
  w->show();
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(1);
  auto* kind = Child<QComboBox>(w.get(), "cboCom1Data_0");
  for (auto [k, file] : kinds) {
    kind->setCurrentIndex(k);
    EXPECT_EQ(Ch(1)[15], 0x20 + k) << file;
    EXPECT_EQ(Ch(1)[371], k + 1) << file;
    EXPECT_EQ(kind->currentIndex(), k) << file;
  }
  EXPECT_TRUE(ui.dialogs.messages().empty());
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
}

TEST_F(BkaiEditorTest, BlockLengthTypingIsHeldAndMarksTheSlot) {
  auto w = Make();
  w->show();
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(2);
  Child<QLineEdit>(w.get(), "txtCom1Data_2")->setText("5000");
  EXPECT_EQ(Ch(2)[23] | (Ch(2)[24] << 8), 4096);
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdCom1")->item(11, 3)->text(), "4096");
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);  // a stored byte changed
  EXPECT_FALSE(Child<QLineEdit>(w.get(), "txtCom1Data_1")->isEnabled());  // no send deblocking
}

TEST_F(BkaiEditorTest, PrintsTheThreeCommunicationSheets) {
  auto w = Make();
  w->show();
  RecordingPrintSink sink;
  SetPrintSink(&sink);
  EXPECT_NO_THROW(w->PrintProc());
  SetPrintSink(nullptr);
  std::string all;
  for (const auto& e : sink.entries()) all += e.text + "\n";
  EXPECT_NE(all.find(Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟ情報(B改半二重)-通信(3)")), std::string::npos);
}

// Communication (1) sets its channel list and, below it, its inputs in two
// columns below its wide grid, the list in line with the first column; the
// Tab key goes from the list down the first column, then down the second.
// The unit choices of communication (2) stand beside their inputs.
TEST_F(BkaiEditorTest, CommunicationOneTabsDownItsTwoColumns) {
  auto w = Make();
  w->resize(1000, 700);
  w->show();
  // The sheet of `x` shown, its layout done.
  const auto show = [&w](QWidget* x) {
    QTabWidget* tabs = w->Tabs();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->isAncestorOf(x)) tabs->setCurrentIndex(i);
    QApplication::processEvents();
  };
  LineComPage& page = w->Page(1);
  QWidget* frame = page.Frame();
  show(frame);
  std::vector<QWidget*> order;
  QWidget* at = page.Selector();
  do {
    if ((qobject_cast<QComboBox*>(at) != nullptr || qobject_cast<QLineEdit*>(at) != nullptr) && frame->isAncestorOf(at))
      order.push_back(at);
    at = at->nextInFocusChain();
  } while (at != page.Selector() && at != nullptr);
  std::vector<QWidget*> inputs{page.Selector()};
  for (int row = 1; page.Input(row) != nullptr; ++row) inputs.push_back(page.Input(row));
  ASSERT_EQ(order, inputs);
  // Down a column: the same x, each below the one before; then the second
  // column to the right, from the top of the inputs.
  const auto pos = [frame](QWidget* x) { return x->mapTo(frame, QPoint(0, 0)); };
  int columns = 1;
  for (std::size_t i = 1; i < order.size(); ++i) {
    if (pos(order[i]).x() == pos(order[i - 1]).x()) {
      EXPECT_GT(pos(order[i]).y(), pos(order[i - 1]).y()) << i;
    } else {
      EXPECT_GT(pos(order[i]).x(), pos(order[i - 1]).x()) << i;
      EXPECT_EQ(pos(order[i]).y(), pos(order[1]).y()) << i;
      ++columns;
    }
  }
  EXPECT_EQ(columns, 2);

  // (in the grid of its frame's inputs: the place after the input's)
  auto* form = qobject_cast<QGridLayout*>(w->Page(2).Inputs()->layout());
  ASSERT_NE(form, nullptr);
  const auto place = [form](QWidget* x) {
    int row = -1;
    int col = -1;
    int rows = 0;
    int cols = 0;
    if (const int i = form->indexOf(x); i >= 0) form->getItemPosition(i, &row, &col, &rows, &cols);
    return std::pair{row, col};
  };
  for (int pair = 0; pair < 2; ++pair) {
    auto* unit = Child<QRadioButton>(w.get(), QString("OptTim%1_0").arg(pair).toLatin1().constData());
    QWidget* input = w->Page(2).Input(bkai::PairRow(pair));
    ASSERT_NE(input, nullptr);
    const auto [row, col] = place(input);
    EXPECT_EQ(place(unit->parentWidget()), std::pair(row, col + 1)) << pair;
  }
}

}  // namespace
}  // namespace kiptel::setup

#include "app/editors/line/qt/bkai_editor.h"
#include "app/editors/line/qt/lapb_linepage.h"

#include "app/services/appstate.h"
#include "app/services/print.h"
#include "platform/cp932.h"
#include "tests/editors/line/gui_fixture.h"
#include "tests/support/temp_folder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>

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

}  // namespace
}  // namespace kiptel::setup

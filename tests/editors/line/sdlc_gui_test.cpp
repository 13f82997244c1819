/*
 * Drives the SDLC editor window through its Qt controls and checks the images of slot 1, the
 * locking of rows, the sheet check on leaving a tab, and the printed titles. The tests start from
 * channels that pass the sheet checks, so one changed byte is enough to make a sheet fail.
 */
#include "app/editors/line/qt/lapb_linepage.h"
#include "app/editors/line/qt/sdlc_editor.h"

#include "app/services/appstate.h"
#include "app/services/print.h"
#include "platform/cp932.h"
#include "tests/editors/line/gui_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kiptel::setup {
namespace {

class SdlcEditorTest : public LineGuiFixture<SdlcEditorWindow> {
 protected:
  SdlcEditorTest() {
    for (int ch = 0; ch < 4; ++ch) {
      auto img = setup.Record(1).ChImage(ch);
      img[15] = 9;
      img[16] = 0x02;  // 半二重, 公衆回線
      img[82] = 1;
      img[84] = 2;
      img[18] = 1;
      img[112] = 3;
      // With byte 24 left at 0 this makes N1 1, the lowest value the sheet stores.
      img[23] = 1;
      img[86] = 7;
    }
  }
};

TEST_F(SdlcEditorTest, ArmForcesAndLocksTheNrmRows) {
  auto w = Make();
  w->show();
  EXPECT_EQ(w->Tabs()->count(), 8);
  w->Tabs()->setCurrentIndex(SdlcEditorWindow::kTabCom1);
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(0);
  auto* duplex = Child<QComboBox>(w.get(), "cboCom1Data_2");
  EXPECT_EQ(duplex->currentText(), QString::fromUtf8("半二重"));
  Child<QComboBox>(w.get(), "cboCom1Data_1")->setCurrentIndex(1);  // ARM
  EXPECT_EQ(Ch(0)[78], 2);
  // ARM turns 0x02 into 0x01: full duplex is set and the public line is cleared.
  EXPECT_EQ(Ch(0)[16] & 0x03, 0x01);
  EXPECT_EQ(duplex->currentText(), QString::fromUtf8("全二重"));
  EXPECT_FALSE(duplex->isEnabled());
  EXPECT_FALSE(Child<QComboBox>(w.get(), "cboCom1Data_3")->isEnabled());
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
  Child<QComboBox>(w.get(), "cboCom1Data_1")->setCurrentIndex(0);  // NRM
  EXPECT_TRUE(duplex->isEnabled());
  // Going back to NRM unlocks the rows but does not bring the old bits back.
  EXPECT_EQ(Ch(0)[16] & 0x03, 0x01);
}

TEST_F(SdlcEditorTest, TypingStoresAndMarksTheSlot) {
  auto w = Make();
  w->show();
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(1);
  Child<QLineEdit>(w.get(), "txtCom1Data_1")->setText("FF");
  // The text is hexadecimal: FF is 255 and is held to 254. The grid shows the stored FE, while the
  // box keeps what was typed.
  EXPECT_EQ(Ch(1)[82], 254);
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdCom1")->item(9, 2)->text(), "FE");
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtCom1Data_1")->text(), "FF");
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);  // a stored byte changed
}

TEST_F(SdlcEditorTest, LeavingAFailingSheetReturnsToIt) {
  Ch(3)[18] = 0;  // no secondary stations
  auto w = Make();
  w->show();
  // Sheet 2 holds the station count, so the fault in CH4 is found on leaving this tab, even though
  // the test has chosen no channel.
  w->Tabs()->setCurrentIndex(SdlcEditorWindow::kTabCom1 + 1);
  ui.dialogs.ExpectMessage(kAnswerOk);
  w->Tabs()->setCurrentIndex(SdlcEditorWindow::kTabCom1 + 2);
  EXPECT_EQ(w->Tabs()->currentIndex(), SdlcEditorWindow::kTabCom1 + 1);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(w->CheckOwnSheets(1), 0);  // the sheet checks are not part of the slot check
}

TEST_F(SdlcEditorTest, PrintsTheThreeCommunicationSheets) {
  auto w = Make();
  w->show();
  RecordingPrintSink sink;
  SetPrintSink(&sink);
  EXPECT_NO_THROW(w->PrintProc());
  // Detached here because the sink lives only as long as this test.
  SetPrintSink(nullptr);
  std::string all;
  for (const auto& e : sink.entries()) all += e.text + "\n";
  for (const char* t : {"ｾｯﾄｱｯﾌﾟ情報(SDLC)-通信(1)", "ｾｯﾄｱｯﾌﾟ情報(SDLC)-通信(2)", "ｾｯﾄｱｯﾌﾟ情報(SDLC)-通信(3)"})
    EXPECT_NE(all.find(Utf8ToCp932Lossy(t)), std::string::npos) << t;
}

}  // namespace
}  // namespace kiptel::setup

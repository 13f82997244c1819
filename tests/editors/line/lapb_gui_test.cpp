/*
 * Drives the LAPB editor window through its Qt controls and compares the result with the channel
 * images, the grids, the tab position and the printed text. Controls are found by object name, and
 * a change made on one must show both in the record of slot 1 and in the grid. The test that needs
 * a faulty channel changes its image before the window is made.
 */
#include "app/editors/line/qt/lapb_editor.h"
#include "app/editors/line/qt/lapb_linepage.h"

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

class LapbEditorTest : public LineGuiFixture<LapbEditorWindow> {
 protected:
  // Byte 14 = 2 makes the channel count as LAPB in the sheet check, and byte 15 = 9 is the speed
  // code shown as 9600.
  LapbEditorTest() {
    for (int ch = 0; ch < 4; ++ch) {
      auto img = setup.Record(1).ChImage(ch);
      img[14] = 2;
      img[15] = 9;
    }
  }
};

TEST_F(LapbEditorTest, ChoiceStoresAndRefreshesTheColumn) {
  auto w = Make();
  w->show();
  EXPECT_EQ(w->Tabs()->count(), 7);
  auto* grid = Child<QTableWidget>(w.get(), "grdComDataLapb");
  EXPECT_EQ(grid->item(1, 2)->text(), "9600");
  auto* speed = Child<QComboBox>(w.get(), "cboComDataLapb_0");
  speed->setCurrentIndex(6);  // no channel chosen: nothing stored
  EXPECT_EQ(Ch(0)[15], 9);
  // Index 1 is CH2, so the speed list reloads from that image: its byte 15 is 9, and the earlier
  // pick of index 6 must not remain.
  Child<QComboBox>(w.get(), "cboLapbCh")->setCurrentIndex(1);
  EXPECT_EQ(speed->currentText(), "9600");
  speed->setCurrentIndex(6);
  EXPECT_EQ(Ch(1)[15], 33);
  EXPECT_EQ(grid->item(1, 2)->text(), "57.6K");
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
}

TEST_F(LapbEditorTest, TypedTimerIsClampedAndDerivesByte90) {
  auto w = Make();
  w->show();
  w->Tabs()->setCurrentIndex(LapbEditorWindow::kTabCom2);
  Child<QComboBox>(w.get(), "cboLapbCh2")->setCurrentIndex(0);
  Child<QLineEdit>(w.get(), "txtLapbComData2_4")->setText("10");
  Child<QLineEdit>(w.get(), "txtLapbComData2_0")->setText("1.5");
  EXPECT_EQ(Ch(0)[88], 3);
  EXPECT_EQ(Ch(0)[93], 10);
  // Byte 90 follows from both edits: 3 half steps times 10, plus 10, gives 40.
  EXPECT_EQ(Ch(0)[90], 40);
  Child<QLineEdit>(w.get(), "txtComDataLapb_2");  // the other sheet's box exists
  auto* grid = Child<QTableWidget>(w.get(), "grdComDataLapb2");
  EXPECT_EQ(grid->item(1, 1)->text(), "1.5");
}

TEST_F(LapbEditorTest, LeavingAFailingSheetReturnsToIt) {
  Ch(2)[80] = 0x03;  // OPEN/CLOSE bits partly set
  auto w = Make();
  w->show();
  w->Tabs()->setCurrentIndex(LapbEditorWindow::kTabCom1);
  Child<QComboBox>(w.get(), "cboLapbCh")->setCurrentIndex(2);
  // The answer is queued before the tab change because the message appears inside setCurrentIndex.
  ui.dialogs.ExpectMessage(kAnswerOk);
  w->Tabs()->setCurrentIndex(LapbEditorWindow::kTabCom2);
  EXPECT_EQ(w->Tabs()->currentIndex(), LapbEditorWindow::kTabCom1);
  // Going back is itself a tab change, yet it must not bring up a second message.
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  Child<QComboBox>(w.get(), "cboComDataLapb_5")->setCurrentIndex(1);  // なし repairs the bits
  w->Tabs()->setCurrentIndex(LapbEditorWindow::kTabCom2);
  EXPECT_EQ(w->Tabs()->currentIndex(), LapbEditorWindow::kTabCom2);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboLapbCh2")->currentIndex(), 2);  // the channel follows
}

TEST_F(LapbEditorTest, PrintsBothCommunicationSheets) {
  setup.SlotSource[1] = "KOB";
  // The shared sheet printers read the program's current slot and record.
  App().CurSlot = 1;
  kiptel::Setup().Record(1).SetProtocolCode(2);
  auto w = Make();
  w->show();
  RecordingPrintSink sink;
  SetPrintSink(&sink);
  EXPECT_NO_THROW(w->PrintProc());
  // The sink is a local object, so it is detached before the test ends; EXPECT_NO_THROW lets this
  // line run even after a throw.
  SetPrintSink(nullptr);
  std::string all;
  for (const auto& e : sink.entries()) all += e.text + "\n";
  EXPECT_NE(all.find(Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟ情報（LAPB）-通信(1)")), std::string::npos);
  EXPECT_NE(all.find(Utf8ToCp932Lossy("ｾｯﾄｱｯﾌﾟ情報（LAPB）-通信(2)")), std::string::npos);
  EXPECT_NE(all.find("9600            9600"), std::string::npos);
  // Every section names the data source, the shared sheets' headings too.
  const std::string source = Utf8ToCp932Lossy("読込元 ：") + "KOB";
  std::size_t sections = 0;
  for (std::size_t at = all.find(source); at != std::string::npos; at = all.find(source, at + 1)) ++sections;
  EXPECT_EQ(sections, 6u) << all;  // network (1) and (2), 通信(1) and (2), SNMP, SNTP
  // App() and Setup() are not the fixture's own app and setup, so what this test put there is
  // cleared for later tests.
  kiptel::Setup().Reset();
  ResetAppState();
}

}  // namespace
}  // namespace kiptel::setup

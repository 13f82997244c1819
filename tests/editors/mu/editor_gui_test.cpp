// The MU editor offscreen on its own state: tabs by slot, edits through the
// controls, the slot-table pending rule and the monitoring display.
#include "app/sheets/mismatch.h"
#include "app/editors/mu/qt/editor.h"

#include "app/editors/mu/frame.h"
#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/print.h"
#include "platform/cp932.h"
#include "tests/editors/mu/images.h"
#include "tests/support/fake_ui.h"
#include "tests/support/named_child.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kiptel::setup {
namespace {

using kiptel::testing::Child;

using namespace mu;

// Sets up two loaded slots, the main control unit in slot 0 and a line slot 2, for a window whose
// dialogs are scripted through ui. Tests change bytes or CurSlot first and then call Make, because
// the start tab, the title and the display corrections are settled while the window is built.
class MuEditorTest : public ::testing::Test {
 protected:
  MuEditorTest() : setup(&layout) {
    ComNotice().ComNoticeOff = -1;  // the input-order notice of the frame has its own test
    app.ModelKind = 1;
    app.CurSlot = 2;
    for (int s : {0, 2}) {
      setup.SlotLoaded[s] = kFlagSet;
      PutLE32(setup.stdRecords[s].CommonBlock(), kCbIp, 10);
      PutLE32(setup.stdRecords[s].CommonBlock(), kCbLa, 1);
      PutLE32(setup.stdRecords[s].CommonBlock(), kCbMskAdr, 255);
      for (int ch = 0; ch < 4; ++ch) {
        // Channel 1 gets another line mode than the rest, so a grid column that reads the wrong
        // channel shows up.
        const auto img = mu::testing::ValidImage(ch == 0 ? 5 : 3);
        std::copy(img.begin(), img.end(), setup.stdRecords[s].ChImage(ch).begin());
      }
    }
    // Slot 0: monitoring bytes the sheet can show, a slot table in the new format.
    auto mcu = setup.stdRecords[0].ChImage(0);
    mcu[730] = 1, mcu[731] = 30;
    // Byte 5 of a 16-byte slot entry carries the format mark in bit 7; for slot 1 that is byte
    // 533.
    for (int s = 1; s <= 12; ++s) mcu[512 + 16 * s + 5] = 128;
    mcu[512 + 16 + 0] = 3, mcu[512 + 16 + 1] = 1, mcu[512 + 16 + 2] = 1;  // slot 1: an active LVU in group 1
    // Has to follow the writes above, so that the working slot table starts out equal to the
    // record and nothing is pending.
    setup.TakeMcuSlotImage();
  }
  std::unique_ptr<MuEditorWindow> Make() {
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    env.mainWindow = &ui.mainWindow;
    auto w = std::make_unique<MuEditorWindow>(env);
    w->show();
    return w;
  }
  std::uint8_t Byte(int slot, int ch, std::size_t off) { return setup.stdRecords[slot].ChImage(ch)[off]; }
  static QString U(const char* utf8) { return QString::fromUtf8(utf8); }

  kiptel::testing::FakeUi ui;
  // Declared before setup, which receives its address in the constructor and so needs it
  // initialized first.
  SlotLayoutArray layout{};
  SetupState setup;
  AppState app;
  DefaultsHooks hooks;
};

TEST_F(MuEditorTest, LineSlotTabsAndOtherSlotsKeepTheirMarks) {
  setup.SlotModified[5] = kFlagSet;
  auto w = Make();
  EXPECT_EQ(w->Tabs()->count(), kTabCount);
  EXPECT_EQ(w->Tabs()->currentIndex(), kTabOverview);
  for (int tab = 0; tab <= kTabCom3; ++tab) EXPECT_TRUE(w->Tabs()->isTabEnabled(tab)) << tab;
  EXPECT_FALSE(w->Tabs()->isTabEnabled(kTabMcu));
  EXPECT_FALSE(w->Tabs()->isTabEnabled(kTabSlot));
  EXPECT_FALSE(w->Tabs()->isTabEnabled(kTabSntp));  // model 1
  EXPECT_EQ(setup.SlotModified[5], kFlagSet);
  EXPECT_EQ(setup.SlotModified[2], 0);
  auto* grid = Child<QTableWidget>(w.get(), "grdComDataMu");
  EXPECT_EQ(grid->item(1, 1)->text(), U("無 STX/ETX"));
  EXPECT_EQ(grid->item(2, 2)->text(), "9600");
  EXPECT_EQ(grid->item(0, 1)->text(), U("　　　　　CH1　　　　　"));
}

TEST_F(MuEditorTest, ChoicesAndTextsGoIntoTheChannel) {
  auto w = Make();
  w->Tabs()->setCurrentIndex(kTabCom1);
  Child<QComboBox>(w.get(), "cboChMu")->setCurrentIndex(1);
  Child<QComboBox>(w.get(), "cboComDataMu_1")->setCurrentIndex(13);  // 48K
  // List position and stored code differ: item 13 is code 12.
  EXPECT_EQ(Byte(2, 1, 15), 12);
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdComDataMu")->item(2, 2)->text(), "48K");
  EXPECT_EQ(setup.SlotModified[2], kFlagSet);
  Child<QComboBox>(w.get(), "cboComDataMu_7")->setCurrentIndex(1);  // HayesAT: the AT boxes open
  EXPECT_TRUE(Child<QLineEdit>(w.get(), "txtComDataMu_0")->isEnabled());
  Child<QLineEdit>(w.get(), "txtComDataMu_0")->setText("ATS0=0");
  EXPECT_EQ(Byte(2, 1, 256), 'A');
  // The six characters fill bytes 256 to 261, and a CR follows them directly.
  EXPECT_EQ(Byte(2, 1, 262), 13);
  EXPECT_EQ(Byte(2, 1, 10) & 0x80, 0x80);
  // The channel travels to the next sheet.
  w->Tabs()->setCurrentIndex(kTabCom2);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboChMu2")->currentIndex(), 1);
  Child<QLineEdit>(w.get(), "txtComDataMu2_7")->setText("5000");
  // 5000 is cut to 4100, which is 0x1004, stored low byte first in 23 and 24.
  EXPECT_EQ(Byte(2, 1, 23), 0x04);
  EXPECT_EQ(Byte(2, 1, 24), 0x10);
  // The grid still echoes the typed text here although the bytes already hold the limit; the
  // focus-out event below brings the two together.
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdComDataMu2")->item(8, 2)->text(), "5000");
  // Leaving the box shows the stored value.
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  // Sent straight to the box, so the test does not depend on the offscreen window really holding
  // the focus.
  QApplication::sendEvent(Child<QLineEdit>(w.get(), "txtComDataMu2_7"), &out);
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdComDataMu2")->item(8, 2)->text(), "4100");
  w->Tabs()->setCurrentIndex(kTabCom3);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboChMu3")->currentIndex(), 1);
  Child<QLineEdit>(w.get(), "txtComDataMu3_2")->setText("0.7");
  EXPECT_EQ(Byte(2, 1, 242), 1);
}

TEST_F(MuEditorTest, LeavingAFailingSheetShowsItsMessage) {
  // The fault sits in channel 4 while the sheet shows channel 1, so the check has to look beyond
  // the channel on display.
  setup.stdRecords[2].ChImage(3)[108] = 1;  // error control no list names
  auto w = Make();
  w->Tabs()->setCurrentIndex(kTabCom2);
  // The answer is queued before the tab change because the message opens inside that call.
  ui.dialogs.ExpectMessage(kAnswerOk);
  w->Tabs()->setCurrentIndex(kTabCom3);
  // The refused change puts the tab back where it was.
  EXPECT_EQ(w->Tabs()->currentIndex(), kTabCom2);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, GetErrMsg(200028));
  ui.dialogs.ExpectMessage(kAnswerOk);
  std::int16_t slot = 2;
  // A slot change runs the same check and hands the message number to its caller.
  EXPECT_EQ(w->QuerySlotChange(slot), 200028);
}

TEST_F(MuEditorTest, MainControlUnitStartsOnTheSlotTable) {
  app.CurSlot = 0;
  setup.McuSlotImage[533] = 0;  // bit 7 clear: the old format
  // Record and working table are cleared alike, so they differ from the fixture in format but not
  // from each other.
  setup.stdRecords[0].ChImage(0)[533] = 0;
  auto w = Make();
  EXPECT_EQ(w->Tabs()->currentIndex(), kTabSlot);
  EXPECT_EQ(w->windowTitle(), U("ｾｯﾄｱｯﾌﾟ情報(無手順)旧ﾌｫｰﾏｯﾄ"));
  for (int tab : {kTabOverview, kTabNet2, kTabCom1, kTabCom2, kTabCom3}) EXPECT_FALSE(w->Tabs()->isTabEnabled(tab)) << tab;
  EXPECT_TRUE(w->Tabs()->isTabEnabled(kTabNet1));
  EXPECT_TRUE(w->Tabs()->isTabEnabled(kTabMcu));
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdSlotMu")->item(1, 2)->text(), "LVU");
}

// Slot table edits live in McuSlotImage until they are confirmed. While they are pending, a tab
// change, a slot change and closing are all refused with message 20015. The set button copies the
// table into the record; the cancel button restores it from there.
TEST_F(MuEditorTest, PendingSlotTableKeepsTheUserOnTheSheet) {
  app.CurSlot = 0;
  auto w = Make();
  EXPECT_EQ(w->windowTitle(), U("ｾｯﾄｱｯﾌﾟ情報(無手順)"));
  Child<QComboBox>(w.get(), "cboMuSlot")->setCurrentIndex(0);
  Child<QComboBox>(w.get(), "cboSlotDataMu_2")->setCurrentIndex(2);  // group 3
  EXPECT_TRUE(w->SlotTable().Pending());
  // Combo item 0 is slot 1, whose entry starts at 512 + 16, and item 2 stores group 3 in its third
  // byte. The record still holds group 1.
  EXPECT_EQ(setup.McuSlotImage[512 + 16 + 2], 3);
  EXPECT_EQ(Byte(0, 0, 512 + 16 + 2), 1);
  EXPECT_EQ(setup.SlotModified[0], 0);  // edits alone do not mark the slot
  ui.dialogs.ExpectMessage(kAnswerOk);
  w->Tabs()->setCurrentIndex(kTabMcu);
  EXPECT_EQ(w->Tabs()->currentIndex(), kTabSlot);
  EXPECT_EQ(ui.dialogs.messages().back().text, GetErrMsg(20015));
  ui.dialogs.ExpectMessage(kAnswerOk);
  std::int16_t slot = 0;
  EXPECT_EQ(w->QuerySlotChange(slot), 20015);
  ui.dialogs.ExpectMessage(kAnswerOk);
  // False keeps the window open.
  EXPECT_FALSE(w->QueryClose(CloseMode::Code));
  EXPECT_EQ(ui.dialogs.messages().back().text, GetErrMsg(20015));
  // "設定", confirmed: the table reaches slot 0's record.
  ui.dialogs.ExpectMessage(kAnswerOk);
  Child<QPushButton>(w.get(), "cmdSetMu")->click();
  EXPECT_EQ(ui.dialogs.messages().back().text, Cp("入力値を有効にします。よろしいですか?"));
  EXPECT_FALSE(w->SlotTable().Pending());
  EXPECT_EQ(Byte(0, 0, 512 + 16 + 2), 3);
  // The slot counts as modified from the moment the table reaches the record.
  EXPECT_EQ(setup.SlotModified[0], kFlagSet);
  // "ｷｬﾝｾﾙ" answered with OK after another edit gives the record's table back.
  Child<QComboBox>(w.get(), "cboMuSlot")->setCurrentIndex(0);
  Child<QComboBox>(w.get(), "cboSlotDataMu_1")->setCurrentIndex(0);  // spare
  EXPECT_EQ(setup.McuSlotImage[512 + 16 + 1], 0);
  ui.dialogs.ExpectMessage(kAnswerOk);
  Child<QPushButton>(w.get(), "cmdCancelMu")->click();
  // The value comes from the record, where it was 1 all along, and the grid is redrawn with it.
  EXPECT_EQ(setup.McuSlotImage[512 + 16 + 1], 1);
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdSlotMu")->item(1, 3)->text(), U("本番"));
}

TEST_F(MuEditorTest, MonitoringDisplayCorrectionMarksSlotZero) {
  app.CurSlot = 0;
  // 5 matches no item of the list, so building the window stores 0 and marks the slot although the
  // user has typed nothing and another tab is in front.
  setup.stdRecords[0].ChImage(0)[522] = 5;
  auto w = Make();
  EXPECT_EQ(Byte(0, 0, 522), 0);
  EXPECT_EQ(setup.SlotModified[0], kFlagSet);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboMcuDataMu2")->currentText(), U("しない"));
  w->Tabs()->setCurrentIndex(kTabMcu);
  Child<QLineEdit>(w.get(), "txtMcuDataMu_7")->setText("7");
  // The two typed digits are kept as hex digits, so "7" becomes 0x07.
  EXPECT_EQ(Byte(0, 0, 724), 0x07);
  // The resend timer out of range: stored at once, the warning on leaving.
  auto* timer = Child<QLineEdit>(w.get(), "txtMCUGarp");
  timer->setFocus();
  timer->setText("2");
  // 2 lies below the minimum and is raised to 3 while the box still has the focus.
  EXPECT_EQ(Byte(0, 0, 365), 3);
}

TEST_F(MuEditorTest, PrintsFourPagesForALineSlot) {
  auto w = Make();
  RecordingPrintSink sink(1, 32000);  // pages end only where the printout starts one
  SetPrintSink(&sink);
  // The sink is a local set globally. A failure must not skip the reset below, or later printing
  // would use a dead object.
  EXPECT_NO_THROW(w->PrintProc());
  SetPrintSink(nullptr);
  // The first page has no Page entry of its own, so the count starts at 1.
  int pages = 1;
  std::string all;
  for (const auto& e : sink.entries()) {
    if (e.kind == RecordingPrintSink::Entry::Page) ++pages;
    all += e.text + "\n";
  }
  EXPECT_EQ(pages, 4);
  // Printed text is in code page 932, so the UTF-8 titles are converted before the search.
  for (const char* t : {"ｾｯﾄｱｯﾌﾟ情報（無手順）-通信(1)", "ｾｯﾄｱｯﾌﾟ情報（無手順）-通信(2)", "ｾｯﾄｱｯﾌﾟ情報（無手順）-通信(3)"})
    EXPECT_NE(all.find(Utf8ToCp932Lossy(t)), std::string::npos) << t;
}

}  // namespace
}  // namespace kiptel::setup

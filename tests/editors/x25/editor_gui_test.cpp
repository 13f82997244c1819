// The X.25 editors offscreen: the window over a private run and setup state,
// driven through its controls by name; modal dialogs answered inside the
// running event loop.
#include "app/editors/x25/qt/editor.h"
#include "app/editors/x25/qt/plp_dlg.h"

#include "app/editors/x25/image.h"
#include "app/services/appstate.h"
#include "app/services/print.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/x25rules.h"
#include "app/sheets/mismatch.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"
#include "tests/support/named_child.h"
#include "tests/support/with_modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kiptel::setup {
namespace {

using kiptel::testing::Child;
using kiptel::testing::WithModal;

using namespace kiptel::x25;

constexpr int kSlot = 3;

class X25EditorTest : public ::testing::Test {
 protected:
  X25EditorTest() : setup(&app.SlotLayoutX25) {
    ComNotice().ComNoticeOff = kFlagSet;  // the input-order notice has its own tests
    app.CurSlot = kSlot;
    app.ModelKind = 2;
  }
  void Slot(int code) {
    app.ini.SlotTable[kSlot].itejun = static_cast<std::int16_t>(code);
    app.SlotProtocol[kSlot] = SlotProtocolForCode(code);
    app.SlotLayoutX25[kSlot] = 1;
    setup.SlotLoaded[kSlot] = kFlagSet;
    setup.x25Records[kSlot].SetProtocolCode(static_cast<std::int16_t>(code));
    PutLE32(setup.x25Records[kSlot].CommonBlock(), kCbLa, 7);
    for (int ch = 0; ch < 4; ++ch) {
      Ch(ch)[kOffSpeed] = 9;
      Ch(ch)[kOffPlpMode] = kPlpVc;
      Ch(ch)[kOffOwnAddr] = static_cast<std::uint8_t>(10 + ch);
    }
  }
  // The window over the slot (prepared with Slot first, or here).
  std::unique_ptr<X25EditorWindow> Make(Variant v = Variant::Single) {
    if (setup.SlotLoaded[kSlot] == 0) Slot(v == Variant::Four ? 5 : 4);
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    env.mainWindow = &ui.mainWindow;
    auto w = std::make_unique<X25EditorWindow>(v, env);
    w->show();
    return w;
  }
  static QString Cell(QWidget* w, const char* grid, int r, int c) {
    const QTableWidgetItem* it = Child<QTableWidget>(w, grid)->item(r, c);
    return it ? it->text() : QString();
  }
  static void LeaveBox(QLineEdit* box) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
  }
  std::span<std::uint8_t> Ch(int ch) { return setup.x25Records[kSlot].ChImage(ch); }

  testing::FakeUi ui;
  AppState app;
  SetupState setup;
  DefaultsHooks hooks;
};

TEST_F(X25EditorTest, ShowsCh1OnTenTabs) {
  Slot(4);
  Ch(0)[kOffPlpMode] = kPlpPvc;
  auto w = Make();
  QTabWidget* tabs = w->Tabs();
  ASSERT_EQ(tabs->count(), 10);
  EXPECT_EQ(tabs->objectName(), "stabSetupX25");
  EXPECT_EQ(tabs->tabText(1), QString::fromUtf8("ﾈｯﾄﾜｰｸ(1)"));
  EXPECT_EQ(tabs->tabText(7), QString::fromUtf8("通信(5)"));
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報(X25 共通)"));
  // CH1's PVC mode: the PVC tabs, not the VC tabs.
  EXPECT_FALSE(tabs->isTabEnabled(4));
  EXPECT_FALSE(tabs->isTabEnabled(5));
  EXPECT_TRUE(tabs->isTabEnabled(6));
  EXPECT_TRUE(tabs->isTabEnabled(7));
  EXPECT_EQ(w->PlpModeIndex(), 1);
  EXPECT_FALSE(Child<QPushButton>(w.get(), "cmdChCopy")->isEnabled());  // the INS box was never ticked
  for (const char* sel : {"cboX25Ch", "cboX25Ch2", "cboX25Ch3", "cboX25Ch4", "cboX25Ch5"})
    EXPECT_EQ(Child<QComboBox>(w.get(), sel)->count(), 1) << sel;
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 1, 1), "9600");
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 1, 2), "");  // CH2 is not edited on this board
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 9, 1), "PVC");
  // Network (1): the record's LA, CH1's destination only.
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtLaX25")->text(), "7");
  EXPECT_FALSE(Child<QLineEdit>(w.get(), "txtAteCh2X25_0")->isEnabled());
  tabs->setCurrentIndex(6);
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報(X25 PVC(1/2))"));
  EXPECT_EQ(setup.SlotModified[kSlot], 0);  // showing changes nothing
}

TEST_F(X25EditorTest, TypedValuesAreHeldToTheirRanges) {
  auto w = Make();
  w->Tabs()->setCurrentIndex(3);
  Child<QComboBox>(w.get(), "cboX25Ch")->setCurrentIndex(0);
  auto* own = Child<QLineEdit>(w.get(), "txtX25ComData_0");
  EXPECT_EQ(own->text(), "10");
  own->setText("300");
  EXPECT_EQ(Ch(0)[kOffOwnAddr], 254);
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 2, 1), "300");  // the cell shows what was typed ...
  LeaveBox(own);
  EXPECT_EQ(own->text(), "254");  // ... until the box is left
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 2, 1), "254");
  Child<QLineEdit>(w.get(), "txtX25ComData_4")->setText("12.5");
  EXPECT_EQ(Ch(0)[kOffRespTimer], 25);
  EXPECT_EQ(setup.SlotModified[kSlot], kFlagSet);

  // The DTE address box shows "なし" for an empty address; a digit typed
  // after it is stored alone.
  w->Tabs()->setCurrentIndex(4);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboX25Ch2")->currentIndex(), 0);  // the channel follows
  auto* dte = Child<QLineEdit>(w.get(), "txtX25ComData1_0");
  EXPECT_EQ(dte->text(), QString::fromUtf8("なし"));
  dte->setText(QString::fromUtf8("なし5"));
  EXPECT_EQ(dte->text(), "5");
  EXPECT_EQ(Ch(0)[kOffDteLen], 1);
  EXPECT_EQ(Ch(0)[kOffDte], 0x50);
}

TEST_F(X25EditorTest, ChoicesWriteTheirBytes) {
  auto w = Make();
  w->Tabs()->setCurrentIndex(4);
  auto* sel = Child<QComboBox>(w.get(), "cboX25Ch2");
  sel->setCurrentIndex(0);
  Child<QComboBox>(w.get(), "cboThroughPut")->setCurrentIndex(10);  // 64K
  for (std::size_t o = 533; o <= 536; ++o) EXPECT_EQ(Ch(0)[o], 0xDD);
  EXPECT_EQ(Cell(w.get(), "grdComDataX25B", 2, 1), "64K");
  setup.SlotModified[kSlot] = 0;
  // Choosing what is shown again: "compare first" stores nothing ...
  auto* tp = Child<QComboBox>(w.get(), "cboThroughPut");
  emit tp->activated(10);
  EXPECT_EQ(setup.SlotModified[kSlot], 0);
  // ... the PA/LCN relation always stores, here the bytes it holds: the
  // mark stays as it was.
  auto* pa = Child<QComboBox>(w.get(), "cboPA_LCN");
  emit pa->activated(pa->currentIndex());
  EXPECT_EQ(setup.SlotModified[kSlot], 0);
  Child<QComboBox>(w.get(), "cboSetuzoku_CUD")->setCurrentIndex(0);
  for (std::size_t o = 553; o <= 556; ++o) EXPECT_EQ(Ch(0)[o], 0x08);
}

TEST_F(X25EditorTest, RefusedSpeedComesBackWithoutAnotherCheck) {
  Slot(4);
  SetupCtx c{app, setup, nullptr};
  SetX25ChFlag(c, kFlagSet);
  Ch(0)[kOffLineCode] = '6';  // INS-P: only 64K
  Ch(0)[kOffSpeed] = 12;      // 48K, itself not allowed
  FrameEnv env(app, setup, &ui.dialogs, hooks);
  X25EditorWindow w(Variant::Single, env);
  ui.dialogs.ExpectMessage(kAnswerOk);  // the line attributes are put right first
  w.show();
  ui.dialogs.Clear();
  EXPECT_TRUE(Child<QCheckBox>(&w, "chkINSX25")->isChecked());
  EXPECT_EQ(Ch(0)[kOffLineCode], '6');  // showing the INS state switches nothing
  EXPECT_EQ(Ch(0)[kOffSpeed], 13);      // only the correction: 48K is no INS-P speed
  w.Tabs()->setCurrentIndex(3);
  Child<QComboBox>(&w, "cboX25Ch")->setCurrentIndex(0);
  auto* speed = Child<QComboBox>(&w, "cboComDataX25");
  EXPECT_EQ(speed->currentText(), "64K");
  ui.dialogs.ExpectMessage(kAnswerOk);
  speed->setCurrentIndex(speed->findText("128K"));
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, Utf8ToCp932Lossy("無効な通信速度です。"));
  EXPECT_EQ(speed->currentText(), "64K");
  EXPECT_EQ(Ch(0)[kOffSpeed], 13);
  // A redisplay that clears the ticked box offers the channel copy.
  EXPECT_FALSE(Child<QPushButton>(&w, "cmdChCopy")->isEnabled());
  SetX25ChFlag(c, kFlagClear);
  w.DispForm();
  EXPECT_FALSE(Child<QCheckBox>(&w, "chkINSX25")->isChecked());
  EXPECT_TRUE(Child<QPushButton>(&w, "cmdChCopy")->isEnabled());
}

TEST_F(X25EditorTest, InsSwitchByTheUser) {
  auto w = Make();
  Ch(0)[kOffSpeed] = 35;  // 56K stays only with INS
  auto* chk = Child<QCheckBox>(w.get(), "chkINSX25");
  EXPECT_FALSE(chk->isChecked());
  w->Tabs()->setCurrentIndex(3);
  chk->click();  // on: an INS-C line at its top speed
  EXPECT_EQ(Ch(0)[kOffInsFlag], 1);
  EXPECT_EQ(Ch(0)[kOffLineCode], '5');
  EXPECT_EQ(Ch(0)[kOffSpeed], 13);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboComDataX25")->count(), 8);
  EXPECT_EQ(setup.SlotModified[kSlot], kFlagSet);
  Ch(0)[kOffSpeed] = 35;
  ui.dialogs.ExpectMessage(kAnswerOk);
  chk->click();  // off: 56K becomes 48K, with its message
  EXPECT_EQ(Ch(0)[kOffInsFlag], 0);
  EXPECT_EQ(Ch(0)[kOffSpeed], 12);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, kSpeedForcedText);
  // The copy comes back with the box cleared, once a channel is chosen.
  auto* copy = Child<QPushButton>(w.get(), "cmdChCopy");
  EXPECT_FALSE(copy->isEnabled());
  Child<QComboBox>(w.get(), "cboX25Ch")->setCurrentIndex(0);
  EXPECT_TRUE(copy->isEnabled());
}

TEST_F(X25EditorTest, GeneralInsPContractWatchesCdOffForTwoSeconds) {
  Slot(4);
  SetupCtx c{app, setup, nullptr};
  SetX25ChFlag(c, kFlagSet);
  Ch(0)[kOffLineCode] = '5';  // INS-C
  Ch(0)[kOffSpeed] = 13;
  auto w = Make();
  w->Tabs()->setCurrentIndex(3);
  Child<QComboBox>(w.get(), "cboX25Ch")->setCurrentIndex(0);
  auto* ins = Child<QPushButton>(w.get(), "cmdINSX25");
  ASSERT_TRUE(ins->isEnabled());
  // The INS dialog: the INS-P line with a general (B1) contract.
  WithModal(
      [](QWidget* dlg) {
        EXPECT_EQ(dlg->objectName(), "frmINSX25");
        Child<QComboBox>(dlg, "cboINSX25Patern")->setCurrentIndex(2);
        auto* contract = Child<QComboBox>(dlg, "cboINSX25INS_0");
        ASSERT_TRUE(contract->isEnabled());
        contract->setCurrentIndex(2);
        emit contract->activated(2);
        Child<QPushButton>(dlg, "cmdINSX25End")->click();
      },
      [&] { ins->click(); });
  EXPECT_EQ(Ch(0)[kOffLineCode], 'C');
  EXPECT_EQ(Ch(0)[kOffCdOffTimer], 2);
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 8, 1), "2");
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtX25ComData_5")->text(), "2");
  EXPECT_EQ(setup.SlotModified[kSlot], kFlagSet);
  EXPECT_TRUE(Child<QPushButton>(w.get(), "Command1_0")->isEnabled());  // an INS-P line has a line
}

TEST_F(X25EditorTest, PlpDetailDialogStoresOnClose) {
  auto w = Make();
  w->Tabs()->setCurrentIndex(3);
  WithModal(
      [](QWidget* dlg) {
        EXPECT_EQ(dlg->objectName(), "frmSetupInfoX25Sub");
        Child<QLineEdit>(dlg, "txtLCN")->setText("2");
        Child<QComboBox>(dlg, "CboPLP_Mode")->setCurrentIndex(1);
        emit Child<QComboBox>(dlg, "CboPLP_Mode")->activated(1);
        Child<QComboBox>(dlg, "cboComDataX25Sub_1")->setCurrentIndex(0);  // 128
        Child<QLineEdit>(dlg, "txtSize")->setText("0");
        Child<QPushButton>(dlg, "cmdCloseX25Sub")->click();
      },
      [&] { Child<QPushButton>(w.get(), "cmdLCGNX25")->click(); });
  EXPECT_EQ(Ch(0)[kOffLcnCount], 2);
  EXPECT_EQ(LcnCode(Ch(0), 0), 0x41);
  EXPECT_EQ(Ch(0)[kOffPlpMode], kPlpPvc);
  EXPECT_EQ(Ch(0)[23], 0x83);
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 9, 1), "PVC");
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 12, 1), "128");
  EXPECT_TRUE(w->Tabs()->isTabEnabled(6));
  EXPECT_FALSE(w->Tabs()->isTabEnabled(4));
  EXPECT_EQ(setup.SlotModified[kSlot], kFlagSet);

  // Cancel stores nothing.
  WithModal(
      [](QWidget* dlg) {
        Child<QLineEdit>(dlg, "txtLCN")->setText("5");
        Child<QPushButton>(dlg, "cmdCancelX25")->click();
      },
      [&] { Child<QPushButton>(w.get(), "cmdLCGNX25")->click(); });
  EXPECT_EQ(Ch(0)[kOffLcnCount], 2);
}

// A slot without data shows empty; its record keeps what it holds, and
// nothing typed is stored.
TEST_F(X25EditorTest, NotLoadedSlotShowsEmptyAndStoresNothing) {
  auto w = Make();
  setup.SlotLoaded[kSlot] = 0;
  const auto bytes = setup.x25Records[kSlot].Bytes();
  const std::vector<std::uint8_t> before(bytes.begin(), bytes.end());
  ASSERT_NE(std::count(before.begin(), before.end(), 0), static_cast<std::ptrdiff_t>(before.size()));
  w->DispForm();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), bytes.begin(), bytes.end()));
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 1, 1), "");
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboX25Ch")->currentIndex(), -1);
  Child<QLineEdit>(w.get(), "txtX25ComData_0")->setText("5");
  EXPECT_TRUE(std::equal(before.begin(), before.end(), bytes.begin(), bytes.end()));
}

TEST_F(X25EditorTest, FourChannelEditorEditsEveryChannel) {
  Slot(5);
  Ch(2)[kOffPlpMode] = kPlpPvc;
  auto w = Make(Variant::Four);
  EXPECT_EQ(w->objectName(), "frmSetupInfoX25_4CH");
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報(X25_4CH 共通)"));
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboX25Ch")->count(), 4);
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 2, 4), "13");
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 5, 1), "IA5");  // the partner sub-address class row
  // Packet-level tabs follow the chosen channel.
  w->Tabs()->setCurrentIndex(3);
  Child<QComboBox>(w.get(), "cboX25Ch")->setCurrentIndex(2);
  EXPECT_EQ(w->CurCh(), 2);
  EXPECT_TRUE(w->Tabs()->isTabEnabled(6));
  EXPECT_FALSE(w->Tabs()->isTabEnabled(4));
  Child<QLineEdit>(w.get(), "txtX25ComData_5")->setText("5");  // CD off, row 9 here
  EXPECT_EQ(Ch(2)[kOffCdOffTimer], 5);
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 9, 3), "5");
  Child<QComboBox>(w.get(), "cboSubAdr")->setCurrentIndex(1);
  EXPECT_EQ(Ch(2)[kOffSubAddrClass], 0xFF);
  // The own sub-address on VC 1/2 (channel 1 is VC).
  w->Tabs()->setCurrentIndex(3);
  Child<QComboBox>(w.get(), "cboX25Ch")->setCurrentIndex(1);
  w->Tabs()->setCurrentIndex(4);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboX25Ch2")->currentIndex(), 1);
  Child<QLineEdit>(w.get(), "txtX25ComData1_2")->setText("AB-");
  EXPECT_EQ(Ch(1)[kOffSubAddrLen], 2);
  EXPECT_EQ(Cell(w.get(), "grdComDataX25B", 2, 2), "AB");
  // Consistency highlight of the chosen channel.
  Ch(1)[555] = 1;
  w->Mujun();
  EXPECT_TRUE(Child<QComboBox>(w.get(), "cboMBitBrock")->property("marked").toBool());
  // A network (1) button chooses the channel of its reference; leaving the
  // sheet takes the common sheet's channel back.
  w->Tabs()->setCurrentIndex(1);
  EXPECT_FALSE(Child<QPushButton>(w.get(), "cmdChCopy")->isEnabled());
  WithModal(
      [](QWidget* ref) {
        EXPECT_EQ(ref->objectName(), "frmSetupInfoX25Net");
        ref->close();
      },
      [&] { Child<QPushButton>(w.get(), "Command1_2")->click(); });
  EXPECT_EQ(w->CurCh(), 2);
  w->Tabs()->setCurrentIndex(4);
  EXPECT_EQ(w->CurCh(), 1);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboX25Ch2")->currentIndex(), 1);
  EXPECT_TRUE(Child<QPushButton>(w.get(), "cmdChCopy")->isEnabled());
}

TEST_F(X25EditorTest, FourChannelSpeedNeedsAChosenChannel) {
  auto w = Make(Variant::Four);
  w->Tabs()->setCurrentIndex(3);
  auto* sel = Child<QComboBox>(w.get(), "cboX25Ch");
  sel->setCurrentIndex(1);
  {
    // The selector loses its channel (as after the INS settings), CurCh stays.
    const QSignalBlocker block(sel);
    sel->setCurrentIndex(-1);
  }
  const std::vector<std::uint8_t> before(setup.x25Records[kSlot].Bytes().begin(), setup.x25Records[kSlot].Bytes().end());
  auto* speed = Child<QComboBox>(w.get(), "cboComDataX25");
  speed->setCurrentIndex(speed->findText("64K"));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), setup.x25Records[kSlot].Bytes().begin()));
}

// Records the wait state and progress of the window's commands.
struct WaitHooks : DefaultsHooks {
  void SetWaitState(Flag16 on) override { waits.push_back(on); }
  void ProgressEnd() override { ++ends; }
  std::vector<Flag16> waits;
  int ends = 0;
};

TEST_F(X25EditorTest, PrinterErrorGivesTheWindowsBack) {
  Slot(4);
  auto waitHooks = std::make_unique<WaitHooks>();
  WaitHooks* seen = waitHooks.get();
  FrameEnv env(app, setup, &ui.dialogs, *waitHooks);
  X25EditorWindow w(Variant::Single, env, std::move(waitHooks));
  w.show();
  seen->waits.clear();
  SetPrintSink(nullptr);  // no printer: the job fails at its first line
  EXPECT_THROW(w.PrintProc(), PrintError);
  ASSERT_FALSE(seen->waits.empty());
  EXPECT_EQ(seen->waits.front(), kFlagClear);
  EXPECT_EQ(seen->waits.back(), kFlagSet);
  EXPECT_EQ(seen->ends, 1);
}

TEST_F(X25EditorTest, FourChannelSelectorRefusesAChannelWithoutLine) {
  Slot(5);
  SetupCtx c{app, setup, nullptr};
  SetX25ChFlag(c, kFlagSet);
  Ch(0)[kOffLineCode] = '5';  // INS-C CH1, CH2 unused
  Ch(2)[kOffLineCode] = '5';  // pattern 7
  FrameEnv env(app, setup, &ui.dialogs, hooks);
  X25EditorWindow w(Variant::Four, env);
  w.show();
  w.Tabs()->setCurrentIndex(3);
  auto* sel = Child<QComboBox>(&w, "cboX25Ch");
  sel->setCurrentIndex(0);
  ui.dialogs.ExpectMessage(kAnswerOk);
  sel->setCurrentIndex(1);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, Utf8ToCp932Lossy("このチャネルは選択できません"));
  EXPECT_EQ(sel->currentIndex(), 0);
  EXPECT_EQ(w.CurCh(), 0);
}

TEST_F(X25EditorTest, FourChannelOnModelThree) {
  app.ModelKind = 3;
  auto w = Make(Variant::Four);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboX25Ch5")->count(), 2);
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 2, 2), "11");
  EXPECT_EQ(Cell(w.get(), "grdComDataX25", 2, 3), "");
  EXPECT_TRUE(Child<QPushButton>(w.get(), "Command1_2")->isHidden());
  EXPECT_FALSE(Child<QPushButton>(w.get(), "Command1_1")->isHidden());
}

}  // namespace
}  // namespace kiptel::setup

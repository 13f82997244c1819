#include "app/editors/bsc/qt/editor.h"

#include "app/editors/bsc/check.h"
#include "app/editors/bsc/line.h"
#include "app/services/appstate.h"
#include "app/services/print.h"
#include "tests/support/fake_ui.h"
#include "tests/support/named_child.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace kiptel::setup {
namespace {

using kiptel::testing::Child;

using namespace bsc;

class BscEditorTest : public ::testing::Test {
 protected:
  BscEditorTest() : setup(&layout) {
    app.CurSlot = 1;
    setup.SlotLoaded[1] = kFlagSet;
    for (int ch = 0; ch < 4; ++ch) {
      auto img = setup.stdRecords[1].ChImage(ch);
      img[14] = 1;       // BSC family, Zengin code set
      img[190] = 0x10;
      img[kOffHeader] = 0x04;
      img[kOffSpeed] = 9;
    }
  }
  std::unique_ptr<BscEditorWindow> Make() {
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    env.mainWindow = &ui.mainWindow;
    auto w = std::make_unique<BscEditorWindow>(env);
    w->show();
    return w;
  }
  std::uint8_t Byte(int ch, std::size_t off) { return setup.stdRecords[1].ChImage(ch)[off]; }

  testing::FakeUi ui;
  SlotLayoutArray layout{};
  SetupState setup;
  AppState app;
  DefaultsHooks hooks;
};

TEST_F(BscEditorTest, ShowsTheChannelsWithoutWriting) {
  auto w = Make();
  EXPECT_EQ(w->Tabs()->count(), 9);
  EXPECT_FALSE(w->Tabs()->isTabEnabled(BscEditorWindow::kTabSntp));
  EXPECT_FALSE(w->Tabs()->isTabEnabled(BscEditorWindow::kTabModem));
  auto* grid = Child<QTableWidget>(w.get(), "grdCom1");
  EXPECT_EQ(grid->item(0, 0)->text(), QString::fromUtf8("全銀"));
  EXPECT_EQ(grid->item(2, 3)->text(), "9600");
  EXPECT_EQ(grid->item(5, 1)->text(), QString::fromUtf8("あり"));
  EXPECT_TRUE(Child<QRadioButton>(w.get(), "optLVU")->isChecked());
  EXPECT_EQ(setup.SlotModified[1], 0);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboCom1Data_2")->count(), 11);
}

TEST_F(BscEditorTest, ItemChoiceWritesTheChannel) {
  auto w = Make();
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabCom1);
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(1);
  auto* header = Child<QComboBox>(w.get(), "cboCom1Data_5");
  EXPECT_EQ(header->currentIndex(), 0);
  header->setCurrentIndex(1);
  EXPECT_EQ(Byte(1, kOffHeader), 0x00);
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdCom1")->item(5, 1)->text(), QString::fromUtf8("なし"));
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
  // Communication (2): the EBCDIC choice also sets LPAD.
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabCom1_2);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboCom1_2Ch")->currentIndex(), 1);
  Child<QComboBox>(w.get(), "cboCom1_2Data_3")->setCurrentIndex(1);
  EXPECT_EQ(Byte(1, 107), 1);
  EXPECT_EQ(Byte(1, 103), 0x16);
  Child<QLineEdit>(w.get(), "txtCom1_2Data_7")->setText("128");
  EXPECT_EQ(Byte(1, 74), 140);
}

TEST_F(BscEditorTest, LineTypeChoices) {
  struct Case {
    const char* option;
    bool lan;
    std::uint8_t b370, b371;
    bool tauFrom, modemTab;
  };
  const std::vector<Case> cases = {
      {"optLTU", false, 1, 0, false, false},
      {"optLTU", true, 1, 0, true, false},
      {"optMODEM", true, 1, 1, false, true},
      {"optLXU", false, 2, 0, false, false},
  };
  for (const auto& c : cases) {
    app.ConnIsLan = c.lan ? kFlagSet : 0;
    auto w = Make();
    Child<QRadioButton>(w.get(), c.option)->click();
    for (int ch = 0; ch < 4; ++ch) {
      EXPECT_EQ(Byte(ch, kOffLineType), c.b370) << c.option << ch;
      EXPECT_EQ(Byte(ch, kOffLineType2), c.b371) << c.option << ch;
    }
    EXPECT_EQ(ui.mainWindow.Menu("menuMainMaintTAUFROM", MenuProp::Enabled), c.tauFrom) << c.option;
    EXPECT_EQ(ui.mainWindow.Menu("menuMainCeTAUFROM", MenuProp::Enabled), c.tauFrom) << c.option;
    EXPECT_EQ(w->Tabs()->isTabEnabled(BscEditorWindow::kTabModem), c.modemTab) << c.option;
    EXPECT_EQ(setup.SlotModified[1], kFlagSet) << c.option;
    w.reset();
  }
}

TEST_F(BscEditorTest, InsDirectPicksTheAdapterPattern) {
  auto w = Make();
  Child<QRadioButton>(w.get(), "optLTU")->click();
  auto* tach = Child<QComboBox>(w.get(), "cboTACH");
  EXPECT_EQ(tach->currentText(), "CH1  CH2  CH3  CH4");
  EXPECT_EQ(Child<QLabel>(w.get(), "lblTACHNote")->text(), QString::fromUtf8("公衆 公衆 公衆 公衆"));
  // The pattern allows up to 19.2k: every channel is set to it.
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Byte(ch, kOffSpeed), 11) << ch;
  // "CH1" leased: CH2 can no longer be chosen for editing.
  tach->setCurrentIndex(0);
  EXPECT_TRUE(Byte(1, kOffTaUnused) & 1);
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabCom1);
  ui.dialogs.ExpectMessage(kAnswerOk);
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(1);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboCom1Ch")->currentIndex(), -1);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.pending(), 0u);
}

TEST_F(BscEditorTest, LeavingABadPageStaysOnIt) {
  setup.stdRecords[1].ChImage(2)[kOffHeader] = 0x02;
  auto w = Make();
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabCom1);
  ui.dialogs.ExpectMessage(kAnswerOk);
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabCom1_2);
  EXPECT_EQ(w->Tabs()->currentIndex(), BscEditorWindow::kTabCom1);
  EXPECT_EQ(ui.dialogs.pending(), 0u);
  EXPECT_EQ(w->CheckOwnSheets(1), kErrHeaderKind);
}

}  // namespace
}  // namespace kiptel::setup

namespace kiptel::setup {
namespace {

TEST_F(BscEditorTest, CommunicationThreeStoresTypedValues) {
  auto w = Make();
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabCom2);
  Child<QComboBox>(w.get(), "cboCom2Ch")->setCurrentIndex(2);
  Child<QLineEdit>(w.get(), "txtCom2Data_0")->setText("3");
  EXPECT_EQ(Byte(2, 110), 6);
  EXPECT_EQ(Byte(2, 111), 6);
  Child<QComboBox>(w.get(), "cboCom2Data_0")->setCurrentIndex(1);
  EXPECT_EQ(Byte(2, 22), 1);
  EXPECT_FALSE(Child<QLineEdit>(w.get(), "txtCom2Data_14")->isEnabled());
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdCom2")->item(0, 2)->text(), "3");
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
}

}  // namespace
}  // namespace kiptel::setup

namespace kiptel::setup {
namespace {

TEST_F(BscEditorTest, PrintsTheBscSheets) {
  auto w = Make();
  RecordingPrintSink sink;
  SetPrintSink(&sink);
  EXPECT_NO_THROW(w->PrintProc());
  SetPrintSink(nullptr);
  std::string all;
  for (const auto& e : sink.entries()) all += e.text + "\n";
  EXPECT_NE(all.find("V.25 bis"), std::string::npos) << all;
  EXPECT_NE(all.find("9600"), std::string::npos) << all;
  // "ﾀｲﾏｰ0:呼出ENQ送信後応答待ち" row of communication (3)
  EXPECT_NE(all.find("\xC0\xB2\xCF\xB0" "0:"), std::string::npos);
}

}  // namespace
}  // namespace kiptel::setup

namespace kiptel::setup {
namespace {

TEST_F(BscEditorTest, ModemSheetFollowsTheLineType) {
  for (int ch = 0; ch < 4; ++ch) {
    setup.stdRecords[1].ChImage(ch)[kOffLineType] = 1;
    setup.stdRecords[1].ChImage(ch)[kOffLineType2] = 1;
  }
  auto w = Make();
  ASSERT_TRUE(w->Tabs()->isTabEnabled(BscEditorWindow::kTabModem));
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabModem);
  Child<QComboBox>(w.get(), "cboModemCh")->setCurrentIndex(3);
  EXPECT_FALSE(Child<QComboBox>(w.get(), "MIU_para_4")->isEnabled());
  Child<QComboBox>(w.get(), "MIU_para_12")->setCurrentIndex(13);
  EXPECT_EQ(Byte(3, 483), 0xF0);
  EXPECT_EQ(Child<QTableWidget>(w.get(), "grdModem")->item(12, 3)->text(), "-22dBm");
  // Back to V.25 bis: the modem tab closes at the next redisplay.
  Child<QRadioButton>(w.get(), "optLVU")->click();
  w->DispForm();
  EXPECT_FALSE(w->Tabs()->isTabEnabled(BscEditorWindow::kTabModem));
  EXPECT_EQ(w->Tabs()->currentIndex(), 0);
}

}  // namespace
}  // namespace kiptel::setup

namespace kiptel::setup {
namespace {

TEST_F(BscEditorTest, ModelThreeOffersTwoChannels) {
  app.ModelKind = 3;
  auto w = Make();
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboCom1Ch")->count(), 2);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboModemCh")->count(), 2);
  EXPECT_FALSE(Child<QPushButton>(w.get(), "cmdSlotCopy")->isEnabled());
  auto* grid = Child<QTableWidget>(w.get(), "grdCom1");
  EXPECT_EQ(grid->item(2, 2)->text(), "");
  EXPECT_EQ(grid->item(2, 1)->text(), "9600");
  EXPECT_TRUE(w->Tabs()->isTabEnabled(BscEditorWindow::kTabSntp));
}

}  // namespace
}  // namespace kiptel::setup

#include "app/editors/bsc/qt/editor.h"

#include "app/editors/bsc/check.h"
#include "app/editors/bsc/com3.h"
#include "app/editors/bsc/line.h"
#include "app/editors/bsc/sheets.h"
#include "app/services/appstate.h"
#include "app/services/print.h"
#include "app/services/qt/focus/taborder.h"
#include "app/setupdata/record.h"
#include "app/sheets/mismatch.h"
#include "app/sheets/userinfo.h"
#include "tests/support/fake_ui.h"
#include "tests/support/named_child.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiptel::setup {
namespace {

using kiptel::testing::Child;

using namespace bsc;

class BscEditorTest : public ::testing::Test {
 protected:
  BscEditorTest() : setup(&layout) {
    ComNotice().ComNoticeOff = -1;  // the input-order notice has its own test
    app.CurSlot = 1;
    setup.SlotLoaded[1] = kFlagSet;
    for (int ch = 0; ch < 4; ++ch) {
      auto img = setup.stdRecords[1].ChImage(ch);
      img[14] = 1;       // BSC family, Zengin code set
      img[190] = 0x10;
      img[10] = 0x04;
      img[15] = 9;
    }
  }
  ~BscEditorTest() override { ComNotice() = {}; }
  std::unique_ptr<BscEditorWindow> Make() {
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    env.mainWindow = &ui.mainWindow;
    auto w = std::make_unique<BscEditorWindow>(env);
    w->show();
    return w;
  }
  std::uint8_t Byte(int ch, std::size_t off) { return setup.stdRecords[1].ChImage(ch)[off]; }

  // The progress of a print job.
  struct Progress : DefaultsHooks {
    void ProgressStart(std::int16_t total, std::int16_t, const std::string&) override { totals.push_back(total); }
    void ProgressStep() override { ++steps; }
    std::vector<int> totals;
    int steps = 0;
  };
  // What PrintProc prints, one line per entry.
  std::string Printed(Progress& progress) {
    FrameEnv env(app, setup, &ui.dialogs, progress);
    env.mainWindow = &ui.mainWindow;
    BscEditorWindow w(env);
    w.show();
    RecordingPrintSink sink;
    SetPrintSink(&sink);
    EXPECT_NO_THROW(w.PrintProc());
    SetPrintSink(nullptr);
    std::string all;
    for (const auto& e : sink.entries()) all += e.text + "\n";
    return all;
  }

  testing::FakeUi ui;
  SlotLayoutArray layout{};
  SetupState setup;
  AppState app;
  DefaultsHooks hooks;
};

TEST_F(BscEditorTest, ShowsTheChannelsWithoutWriting) {
  setup.SlotModified[4] = kFlagSet;  // unsaved edits of another slot
  auto w = Make();
  EXPECT_EQ(setup.SlotModified[4], kFlagSet) << "opening an editor keeps them";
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

// A display that corrects the channel bytes of the line type marks the slot
// modified, so that the correction is saved or warned about.
TEST_F(BscEditorTest, DisplayCorrectingTheLineTypeMarksTheSlot) {
  struct Case {
    const char* what;
    std::uint8_t b370, b371, b16;
    bool marked;
  } cases[] = {
      {"V.25 bis as stored", 0, 0, 0, false},
      {"modem direct: speed and modem bits set", 1, 1, 0, true},
      {"X.21 call on a public line: its fixed bytes", 2, 0, 0x02, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setup.SlotModified[1] = 0;
    for (int ch = 0; ch < 4; ++ch) {
      auto img = setup.stdRecords[1].ChImage(ch);
      img[370] = c.b370;
      img[371] = c.b371;
      img[16] = c.b16;
    }
    auto w = Make();
    EXPECT_EQ(setup.SlotModified[1], c.marked ? kFlagSet : 0);
  }
}

TEST_F(BscEditorTest, ItemChoiceWritesTheChannel) {
  auto w = Make();
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabCom1);
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(1);
  auto* header = Child<QComboBox>(w.get(), "cboCom1Data_5");
  EXPECT_EQ(header->currentIndex(), 0);
  header->setCurrentIndex(1);
  EXPECT_EQ(Byte(1, 10), 0x00);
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
      EXPECT_EQ(Byte(ch, 370), c.b370) << c.option << ch;
      EXPECT_EQ(Byte(ch, 371), c.b371) << c.option << ch;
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
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Byte(ch, 15), 11) << ch;
  // "CH1" leased: CH2 can no longer be chosen for editing.
  tach->setCurrentIndex(0);
  EXPECT_TRUE(Byte(1, 384) & 1);
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabCom1);
  ui.dialogs.ExpectMessage(kAnswerOk);
  Child<QComboBox>(w.get(), "cboCom1Ch")->setCurrentIndex(1);
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboCom1Ch")->currentIndex(), -1);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.pending(), 0u);
}

TEST_F(BscEditorTest, LeavingABadPageStaysOnIt) {
  setup.stdRecords[1].ChImage(2)[10] = 0x02;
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
  // Channel 2's own address, for the address lines of communication (2).
  auto img = setup.stdRecords[1].ChImage(1);
  img[400] = 3;
  img[401] = '1', img[402] = '2', img[403] = '3';
  ProgramUserInfo().sysName = "SYSNAME";
  Progress progress;
  const std::string all = Printed(progress);
  ProgramUserInfo() = {};
  EXPECT_NE(all.find("V.25 bis"), std::string::npos) << all;
  EXPECT_NE(all.find("9600"), std::string::npos) << all;
  EXPECT_NE(all.find("SYSNAME"), std::string::npos) << "the user information heads the printout";
  // "ﾀｲﾏｰ0:呼出ENQ送信後応答待ち" row of communication (3)
  EXPECT_NE(all.find("\xC0\xB2\xCF\xB0" "0:"), std::string::npos);
  // "CH2:123", an address line of 自ｱﾄﾞﾚｽ
  EXPECT_NE(all.find("CH2 \x81\x40:123"), std::string::npos) << all;
  EXPECT_EQ(progress.totals, std::vector<int>{8});
  EXPECT_EQ(progress.steps, 8);  // no modem sheet: every other section one step
}

}  // namespace
}  // namespace kiptel::setup

namespace kiptel::setup {
namespace {

// Parameter mode prints no user information, and the SNMP and SNTP sheets
// only when the command line asked for them.
TEST_F(BscEditorTest, PrintsTheNetworkSheetsAsTheModeAsks) {
  struct Case {
    const char* what;
    std::int16_t cmdLineMode;
    std::int32_t sntpSnmp;
    bool userInfo, snmpSntp;
    int steps;
  } cases[] = {
      {"normal mode", 0, 0, true, true, 8},
      {"parameter mode without SNMP/SNTP", -1, 0, false, false, 5},
      {"parameter mode with SNMP/SNTP", -1, 1, false, true, 7},
  };
  app.ModelKind = 2;  // both network sheets on the device
  ProgramUserInfo().sysName = "SYSNAME";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    app.CmdLineMode = c.cmdLineMode;
    app.SntpSnmpMode = c.sntpSnmp;
    Progress progress;
    const std::string all = Printed(progress);
    EXPECT_EQ(all.find("SYSNAME") != std::string::npos, c.userInfo) << all;
    EXPECT_EQ(all.find("-SNMP\n") != std::string::npos, c.snmpSntp) << all;
    EXPECT_EQ(all.find("-SNTP\n") != std::string::npos, c.snmpSntp) << all;
    EXPECT_NE(all.find("V.25 bis"), std::string::npos) << "the line sheets in every mode";
    EXPECT_EQ(progress.steps, c.steps);
  }
  ProgramUserInfo() = {};
}

TEST_F(BscEditorTest, ModemSheetFollowsTheLineType) {
  for (int ch = 0; ch < 4; ++ch) {
    setup.stdRecords[1].ChImage(ch)[370] = 1;
    setup.stdRecords[1].ChImage(ch)[371] = 1;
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
  EXPECT_EQ(grid->item(2, 2)->background(), w->palette().brush(QPalette::Button));  // CH3 shaded
  EXPECT_TRUE(w->Tabs()->isTabEnabled(BscEditorWindow::kTabSntp));
  // A cell of a channel the device lacks shows no focus frame and no text.
  grid->setCurrentCell(1, 3);
  EXPECT_EQ(grid->selectionMode(), QAbstractItemView::NoSelection);
  grid->setCurrentCell(1, 0);
  EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
  // INS direct sets the INC bit on the model's two channels only.
  for (int ch = 0; ch < 4; ++ch) setup.stdRecords[1].ChImage(ch)[10] &= static_cast<std::uint8_t>(~0x40);
  Child<QRadioButton>(w.get(), "optLTU")->click();
  EXPECT_TRUE(Byte(0, 10) & 0x40);
  EXPECT_TRUE(Byte(1, 10) & 0x40);
  EXPECT_FALSE(Byte(2, 10) & 0x40);
  EXPECT_FALSE(Byte(3, 10) & 0x40);
}

TEST_F(BscEditorTest, CommunicationThreeInputsCarryTheShortCaptions) {
  auto w = Make();
  EXPECT_EQ(Child<QLabel>(w.get(), "lblTuusin2_0")->text(), QString::fromUtf8("ﾀｲﾏ-0"));
  EXPECT_EQ(Child<QLabel>(w.get(), "lblTuusin2_6")->text(), QString::fromUtf8("*ﾀｲﾏ-20"));
  EXPECT_EQ(Child<QLabel>(w.get(), "lblTuusin2_19")->text(), QString::fromUtf8("RS信号制御"));
}

}  // namespace
}  // namespace kiptel::setup

namespace kiptel::setup {
namespace {

// The boxes of `frames` in the order the tab key visits them from `first`.
std::vector<QWidget*> TabOrderIn(QWidget* first, const std::vector<QWidget*>& frames) {
  std::vector<QWidget*> seen;
  QWidget* w = first;
  do {
    if (qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr)
      for (QWidget* f : frames)
        if (f->isAncestorOf(w)) seen.push_back(w);
    w = w->nextInFocusChain();
  } while (w != first && w != nullptr);
  return seen;
}

// The edit panels of communication (2) and (3) set out their rows in columns
// beside the grid; the tab key goes in the order of the rows, as the rows
// are to be entered: the channel list, then down the first column, then
// down the next one, from frame to frame.
TEST_F(BscEditorTest, EditPanelsTabDownEachColumnThenTheNext) {
  auto w = Make();
  w->resize(1000, 700);
  struct Sheet {
    int tab;
    const char* channel;
    std::vector<const char*> frames;
    int rows;
    int (*listRow)(int);  // the grid row (from 0) of list i, of box i
    int (*boxRow)(int);
    const char* list;
    const char* box;
  };
  const Sheet sheets[] = {
      {BscEditorWindow::kTabCom1_2, "cboCom1_2Ch", {"fraCom1_2Data", "fraCom1_2_2Data"}, 22, Com2ListRow, Com2TextRow,
       "cboCom1_2Data_%1", "txtCom1_2Data_%1"},
      {BscEditorWindow::kTabCom2, "cboCom2Ch", {"fraCom2Data"}, kCom3Rows, Com3ListRow, Com3TextRow, "cboCom2Data_%1",
       "txtCom2Data_%1"},
  };
  for (const Sheet& s : sheets) {
    SCOPED_TRACE(s.channel);
    w->Tabs()->setCurrentIndex(s.tab);
    QApplication::processEvents();
    // (the order Tab goes in, as the program's first Tab on the sheet puts it)
    ui::OrderTabByScreen(w.get());
    std::vector<QWidget*> frames;
    for (const char* f : s.frames) frames.push_back(Child<QWidget>(w.get(), f));
    const std::vector<QWidget*> order = TabOrderIn(Child<QWidget>(w.get(), s.channel), frames);
    // The rows' order: the channel list, then the box of each row.
    std::vector<std::string> rows(static_cast<std::size_t>(s.rows));
    for (int i = 0; i < s.rows; ++i) {
      for (int k = 0; k < s.rows; ++k) {
        if (s.listRow(k) == i) rows[static_cast<std::size_t>(i)] = QString::fromLatin1(s.list).arg(k).toStdString();
        if (s.boxRow(k) == i) rows[static_cast<std::size_t>(i)] = QString::fromLatin1(s.box).arg(k).toStdString();
      }
    }
    std::vector<std::string> reached;
    for (QWidget* b : order) reached.push_back(b->objectName().toStdString());
    rows.insert(rows.begin(), s.channel);
    EXPECT_EQ(reached, rows);
    // The rows are in more than one column.
    int columns = 0;
    for (std::size_t i = 1; i < order.size(); ++i)
      if (order[i]->mapTo(w.get(), QPoint(0, 0)).x() > order[i - 1]->mapTo(w.get(), QPoint(0, 0)).x()) ++columns;
    EXPECT_GE(columns, 1);
  }
}

// A sheet chosen while another window is the active one (as under a window
// manager a dialog just closed leaves the window below not active yet): the
// control the window gives the focus to is scrolled into view, the window's
// own focus, whatever has the application's.
TEST_F(BscEditorTest, TheWindowsOwnFocusIsBroughtIntoViewWhileAnotherWindowIsActive) {
  auto w = Make();
  // (narrow and low: the edit frames stand below the grid, out of view)
  w->resize(520, 420);
  QWidget other;
  other.show();
  other.activateWindow();
  for (int i = 0; i < 2000 && QApplication::activeWindow() != &other; ++i)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_EQ(QApplication::activeWindow(), &other);
  w->Tabs()->setCurrentIndex(BscEditorWindow::kTabCom1_2);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &other);
  auto* channel = Child<QComboBox>(w.get(), "cboCom1_2Ch");
  EXPECT_EQ(w->focusWidget(), channel);
  auto* area = qobject_cast<QScrollArea*>(w->Tabs()->currentWidget());
  ASSERT_NE(area, nullptr);
  const QRect at(channel->mapTo(area->viewport(), QPoint(0, 0)), channel->size());
  EXPECT_TRUE(area->viewport()->rect().contains(at))
      << "the channel list stands at " << at.y() << ".." << at.bottom() << ", the sheet shows 0.."
      << area->viewport()->height() - 1;
}

// A refusal of one of the editor's own checks by a save or a slot change
// (QuerySlotChange) or a close while another sheet is shown: after the
// message the sheet of that check is shown, the focus on its channel list
// (the check went over every channel); a refusal on the sheet shown keeps
// it.
TEST_F(BscEditorTest, ARefusalShowsTheSheetOfTheRefusedCheck) {
  ui.dialogs.AnswerAllMessages(kAnswerOk);
  // (the network sheets pass: an own station number)
  PutLE32(setup.stdRecords[1].CommonBlock(), kCbLa, 1);
  const struct {
    const char* what;
    std::size_t offset;  // of CH2, made faulty
    std::uint8_t value;
    int tab;
    const char* channel;
  } cases[] = {
      {"header kind", kOffHeader, 0x01, BscEditorWindow::kTabCom1, "cboCom1Ch"},
      {"transmission code", kOffTransCode, 2, BscEditorWindow::kTabCom1_2, "cboCom1_2Ch"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    auto img = setup.stdRecords[1].ChImage(1);
    const std::uint8_t kept = img[k.offset];
    img[k.offset] = k.value;
    for (int from : {0, 2, k.tab}) {
      for (const bool close : {false, true}) {
        SCOPED_TRACE(std::string("from tab ") + std::to_string(from) + (close ? ", closed" : ", slot left"));
        auto w = Make();
        w->Tabs()->setCurrentIndex(from);
        QApplication::processEvents();
        std::int16_t slot = 1;
        if (close) EXPECT_FALSE(w->QueryClose(CloseMode::Code));
        else EXPECT_NE(w->QuerySlotChange(slot), 0);
        EXPECT_EQ(w->Tabs()->currentIndex(), k.tab);
        EXPECT_EQ(w->focusWidget(), Child<QComboBox>(w.get(), k.channel));
      }
    }
    img[k.offset] = kept;
  }
}

}  // namespace
}  // namespace kiptel::setup

// The Zengin TCP/IP editor offscreen on its own state: tabs, edits through
// the controls of every sheet, what the display puts right, the two tables
// with their CSV files, and the printout.
#include "app/editors/zgtcp/qt/editor.h"

#include "app/editors/zgtcp/com1.h"
#include "app/editors/zgtcp/com2.h"
#include "app/editors/zgtcp/frame.h"
#include "app/editors/zgtcp/journal.h"
#include "app/services/appstate.h"
#include "app/services/print.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/sheets/mismatch.h"
#include "app/shell/windowopen.h"
#include "app/zgpkg/record.h"
#include "app/sheets/qt/sheetgrid.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"
#include "tests/support/layout_check.h"
#include "tests/support/named_child.h"
#include "tests/support/temp_folder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace kiptel::setup {
namespace {

using namespace zgtcp;
using kiptel::testing::Child;
namespace fs = std::filesystem;

constexpr int kSlot = 2;

class ZtcpEditorTest : public ::testing::Test {
 protected:
  ZtcpEditorTest() : setup(&layout) {
    ComNotice().ComNoticeOff = -1;  // the input-order notice has its own test
    ZgPkgReset();
    app.ModelKind = 2;
    app.CurSlot = kSlot;
    app.ini.SlotTable[kSlot].itejun = 8;
    setup.SlotLoaded[kSlot] = kFlagSet;
    auto& rec = setup.stdRecords[kSlot];
    PutLE32(rec.CommonBlock(), kCbIp, 10);
    PutLE32(rec.CommonBlock(), kCbLa, 1);
    PutLE32(rec.CommonBlock(), kCbMskAdr, 255);
    for (int ch = 0; ch < 4; ++ch) rec.ChImage(ch)[15] = 9;
    ClearZtcpRecord(Ext());
  }
  ~ZtcpEditorTest() override {
    ZgPkgReset();
    ComNotice() = {};
  }
  std::unique_ptr<ZtcpEditorWindow> Make() {
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    env.mainWindow = &ui.mainWindow;
    auto w = std::make_unique<ZtcpEditorWindow>(env);
    w->show();
    return w;
  }
  static void Leave(QWidget* w) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
  }
  std::uint8_t Byte(int ch, std::size_t off) { return setup.stdRecords[kSlot].ChImage(ch)[off]; }
  ZtcpExtRecord& Ext() { return ZgPkg().ztcp[kSlot]; }
  static QString U(const char* utf8) { return QString::fromUtf8(utf8); }

  kiptel::testing::FakeUi ui;
  SlotLayoutArray layout{};
  SetupState setup;
  AppState app;
  DefaultsHooks hooks;
};

TEST_F(ZtcpEditorTest, OpensOnItsSheetsWithTheZenginNetworkSheets) {
  PutLE32(setup.stdRecords[kSlot].CommonBlock(), kCbRemotePort, 70000);
  setup.stdRecords[kSlot].ChImage(0)[365] = 0x82;  // resend off, timer 2
  auto w = Make();
  EXPECT_EQ(w->windowTitle(), U("ｾｯﾄｱｯﾌﾟ情報（全銀TCP）"));
  EXPECT_EQ(w->Tabs()->currentIndex(), kTabOverview);
  EXPECT_EQ(w->Tabs()->tabText(kTabCom4), U("通信(4)"));
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtJikPort")->text(), "999");
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtAitePort")->text(), "65535");
  // Network (2): only the Gratuitous ARP group is filled and live.
  EXPECT_FALSE(Child<QLineEdit>(w.get(), "txtTcpRetrySu")->isEnabled());
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtTcpRetrySu")->text(), "");
  EXPECT_EQ(Child<QComboBox>(w.get(), "cboNet2Data_3")->currentIndex(), 1);
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtNet2Data_3")->text(), "3");
  EXPECT_EQ(Byte(0, 365), 0x83);
  // Typing letters into the remote port stores 1.
  Child<QLineEdit>(w.get(), "txtAitePort")->setText("abc");
  EXPECT_EQ(GetLE32(setup.stdRecords[kSlot].CommonBlock(), kCbRemotePort), 1u);
}

TEST_F(ZtcpEditorTest, ConnectionSheetStoresTheUsersEditsOnly) {
  auto w = Make();
  w->Tabs()->setCurrentIndex(kTabCom1);
  setup.SlotModified[kSlot] = 0;
  Child<QLineEdit>(w.get(), "txtDaiAdress_0")->setText("300");
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Byte(ch, 128), 255);
  EXPECT_EQ(setup.SlotModified[kSlot], kFlagSet);
  Leave(Child<QLineEdit>(w.get(), "txtDaiAdress_0"));
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtDaiAdress_0")->text(), "255");
  Child<QComboBox>(w.get(), "cboCom1Data_1")->setCurrentIndex(6);  // 32K on CH2
  EXPECT_EQ(Byte(1, 80 + 1), 0x80);
  auto* pass = Child<QLineEdit>(w.get(), "txtCom1NinDataPass");
  EXPECT_EQ(pass->echoMode(), QLineEdit::Password);
  pass->setText("kobpw");
  EXPECT_EQ(KobText(setup.stdRecords[kSlot], true), "kobpw");

  // A slot without data: typing into the KOB boxes stores nothing.
  app.CurSlot = 4;
  app.ini.SlotTable[4].itejun = 8;
  std::int16_t old = kSlot;
  w->SlotChange(old);
  Child<QLineEdit>(w.get(), "txtCom1NinDataID")->setText("stray");
  EXPECT_EQ(KobText(setup.stdRecords[4], false), "");
  EXPECT_EQ(setup.SlotModified[4], 0);
}

TEST_F(ZtcpEditorTest, LineSheetMarksWhatItPutsRight) {
  setup.stdRecords[kSlot].ChImage(2)[15] = 10;  // no valid code
  auto w = Make();
  EXPECT_EQ(Byte(2, 15), 33);
  EXPECT_EQ(setup.SlotModified[kSlot], kFlagSet);
  w->Tabs()->setCurrentIndex(kTabCom2);
  auto* grid = Child<QTableWidget>(w.get(), "grdComDataZtcp");
  EXPECT_EQ(grid->item(1, 3)->text(), "57.6k");
  // HTU: TA on every channel, the modem/TA list closed, the phone boxes open.
  Child<QRadioButton>(w.get(), "OptType_1")->setChecked(true);
  for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Byte(ch, 369), kBoardHtu);
  Child<QComboBox>(w.get(), "cboCh2")->setCurrentIndex(1);
  EXPECT_FALSE(Child<QComboBox>(w.get(), "cboCom2Data_3")->isEnabled());
  auto* phone = Child<QLineEdit>(w.get(), "txtCom2DataHTU_0");
  EXPECT_TRUE(phone->isEnabled());
  phone->setText("03-1234");
  EXPECT_EQ(phone->text(), "031234");
  EXPECT_EQ(grid->item(10, 2)->text(), "031234");
  Child<QLineEdit>(w.get(), "txtCom2DataOther_2")->setText("3000");
  EXPECT_EQ(Byte(1, 84 + 1), 0x08);
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtCom2DataOther_2")->text(), "2048");
}

TEST_F(ZtcpEditorTest, AuthenticationTableThroughItsButtons) {
  auto w = Make();
  w->Tabs()->setCurrentIndex(kTabCom3);
  auto* number = Child<QLineEdit>(w.get(), "txtCom3Data_0");
  auto* id = Child<QLineEdit>(w.get(), "txtCom3Data_1");
  auto* pw = Child<QLineEdit>(w.get(), "txtCom3Data_2");
  EXPECT_EQ(pw->echoMode(), QLineEdit::Password);
  number->setText("5");
  id->setText("user5");
  pw->setText("secret");
  Child<QPushButton>(w.get(), "cmdDone3")->click();
  auto* grid = Child<QTableWidget>(w.get(), "grdComDataZtcp3");
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(1, 0)->text(), "0005");
  EXPECT_EQ(grid->item(1, 2)->text(), "******");
  // Number, clear, confirm: the entry leaves the list.
  Child<QPushButton>(w.get(), "CmdNinsyouClear_0")->click();
  EXPECT_EQ(id->text(), "");
  Child<QPushButton>(w.get(), "cmdDone3")->click();
  EXPECT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(Ext().InAuth[4].Used, 0);

  // Access-controlled: no texts, no CSV, the used flag still editable.
  Ext().InAuth[6] = {kInAuthUsed, "u7", "p7"};
  app.ZgCryptState[kSlot].State = 5;
  w->Tabs()->setCurrentIndex(kTabCom4);
  w->Tabs()->setCurrentIndex(kTabCom3);
  EXPECT_EQ(grid->item(1, 1)->text(), "");
  EXPECT_FALSE(id->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(w.get(), "cmdImpExt1_0")->isEnabled());
}

// A full authentication table: the list shows its heading and ten entries
// whole, and every entry down to the last is a whole line of text high.
TEST_F(ZtcpEditorTest, FullAuthenticationTableShowsEveryEntryWhole) {
  for (int i = 0; i < kInAuthEntries; ++i)
    Ext().InAuth[static_cast<std::size_t>(i)] = {kInAuthUsed, "user" + std::to_string(i + 1), "pass"};
  auto w = Make();
  w->Tabs()->setCurrentIndex(kTabCom3);
  QApplication::processEvents();
  auto* grid = Child<QTableWidget>(w.get(), "grdComDataZtcp3");
  ASSERT_EQ(grid->rowCount(), kInAuthEntries + 1);
  EXPECT_EQ(kiptel::testing::GridCut(grid, kListRowsShown), QStringList());
  EXPECT_EQ(kiptel::testing::NarrowColumns(grid), QStringList());
  auto* view = static_cast<QAbstractItemView*>(grid);
  for (int row : {1, kListRowsShown, kInAuthEntries / 2, kInAuthEntries})
    EXPECT_GE(grid->rowHeight(row), view->sizeHintForRow(row)) << "row " << row;
}

TEST_F(ZtcpEditorTest, RemoteTableAndItsCsvFile) {
  kiptel::testing::TempFolder dir;
  Ext().OutRemote[2] = DefaultOutRemoteRecord(2);
  Ext().OutRemote[2].Address = {10, 0, 0, 3};
  Ext().OutRemote[2].Phone = "0310";
  Ext().OutRemote[2].Port = "80";
  auto w = Make();
  w->Tabs()->setCurrentIndex(kTabCom4);
  auto* grid = Child<QTableWidget>(w.get(), "grdComDataZtcp4");
  ASSERT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->item(1, 0)->text(), "0003");
  EXPECT_EQ(grid->item(1, 5)->text(), "");  // one-way: greyed
  // Enter on a free entry gives it the port 5020.
  auto* number = Child<QLineEdit>(w.get(), "txtCom4Data_0");
  number->setText("9");
  QMetaObject::invokeMethod(number, "returnPressed");
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtCom4Data_2")->text(), "5020");
  Child<QLineEdit>(w.get(), "txtCom4Data_1")->setText("0311");
  Child<QLineEdit>(w.get(), "txtKobetuCh1_4")->setText("300");
  Child<QPushButton>(w.get(), "cmdDone4")->click();
  EXPECT_EQ(Ext().OutRemote[8].Address, (Octets{255, 0, 0, 0}));
  EXPECT_EQ(grid->rowCount(), 3);

  // A CSV file with a bad third line keeps the table and names the line.
  const fs::path bad = dir.path / "bad.csv";
  std::ofstream(bad, std::ios::binary) << "1,0312,1.2.3.4,80,CHAP,,ON,OFF,OFF,0,\r\n"
                                       << "2,0313,1.2.3.5,80,CHAP,,ON,OFF,OFF,0,\r\n"
                                       << "3,03-14,1.2.3.6,80,CHAP,,ON,OFF,OFF,0,\r\n";
  const auto before = Ext().OutRemote;
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(bad.string())});
    ui.dialogs.ExpectMessage(kAnswerOk);
    Child<QPushButton>(w.get(), "cmdImpExt1_3")->click();
    EXPECT_TRUE(script.done());
  }
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, Utf8ToCp932Lossy("3行目が不正です。"));
  EXPECT_TRUE(Ext().OutRemote == before);
  // The exported table reads back.
  const fs::path out = dir.path / "out.csv";
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::SaveFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(out.string())});
    ui.dialogs.ExpectMessage(kAnswerOk);
    Child<QPushButton>(w.get(), "cmdImpExt1_2")->click();
    ui.dialogs.ExpectMessage(kAnswerOk);
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(out.string())});
    Child<QPushButton>(w.get(), "cmdImpExt1_3")->click();
    EXPECT_TRUE(script.done());
  }
  EXPECT_EQ(ui.dialogs.messages().back().text, Utf8ToCp932Lossy("正常終了\r\n2件のレコードを取得しました。"));
  EXPECT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(Ext().OutRemote[8].Phone, "0311");
}

// An import whose file cannot be read, or is larger than any table's file,
// names the file and its cause and keeps the table; a name without a file
// says so.
TEST_F(ZtcpEditorTest, CsvFileThatCannotBeReadIsNamedWithItsCause) {
  kiptel::testing::TempFolder dir;
  Ext().InAuth[4] = {kInAuthUsed, "u5", "p5"};
  Ext().OutRemote[2] = DefaultOutRemoteRecord(2);
  Ext().OutRemote[2].Address = {10, 0, 0, 3};
  const fs::path oversize = dir.path / "oversize.csv";
  std::ofstream(oversize, std::ios::binary) << "1,0312,1.2.3.4,80,CHAP,,ON,OFF,OFF,0,\r\n";
  fs::resize_file(oversize, (16u << 20) + 1);
  const struct {
    const char* name;
    fs::path file;
    const char* message;
  } kFiles[] = {
      {"oversize", oversize, "ﾌｧｲﾙが大きすぎます(上限 16777216ﾊﾞｲﾄ)。"},
      // A regular file whose first byte cannot be read.
      {"unreadable", "/proc/self/mem", "ﾃﾞｨｽｸまたは装置で入出力ｴﾗｰが発生しました。"},
      {"missing", dir.path / "none.csv", nullptr},
  };
  auto w = Make();
  const auto authBefore = Ext().InAuth;
  const auto remoteBefore = Ext().OutRemote;
  for (const char* button : {"cmdImpExt1_0", "cmdImpExt1_3"}) {
    w->Tabs()->setCurrentIndex(std::string_view(button) == "cmdImpExt1_0" ? kTabCom3 : kTabCom4);
    for (const auto& f : kFiles) {
      SCOPED_TRACE(std::string(button) + " " + f.name);
      ui::DialogScript script;
      script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(f.file.string())});
      ui.dialogs.ExpectMessage(kAnswerOk);
      const std::size_t shown = ui.dialogs.messages().size();
      Child<QPushButton>(w.get(), button)->click();
      EXPECT_TRUE(script.done());
      ASSERT_EQ(ui.dialogs.messages().size(), shown + 1);
      const std::string text = Cp932ToUtf8Lossy(ui.dialogs.messages().back().text);
      if (f.message == nullptr) {
        EXPECT_EQ(text, "\r該当ファイルが存在しません。\r");
      } else {
        EXPECT_EQ(text.rfind("ﾌｧｲﾙを読み込めませんでした。ｾｯﾄｱｯﾌﾟ情報は変更していません。\r\n" + f.file.string() + "\r\n", 0), 0u)
            << text;
        EXPECT_NE(text.find(f.message), std::string::npos) << text;
      }
    }
  }
  EXPECT_TRUE(Ext().InAuth == authBefore);
  EXPECT_TRUE(Ext().OutRemote == remoteBefore);
}

TEST_F(ZtcpEditorTest, JournalSheetStoresOnlyEditsAndKeepsTheKeyBehindItsButton) {
  app.ini.SlotTable[kSlot].itejun = 81;
  auto& rec = setup.stdRecords[kSlot];
  for (int ch = 0; ch < 4; ++ch) rec.ChImage(ch)[524] = 1;  // no list entry
  ZgPkg().journal[kSlot] = {"oldkey99", "id1", "", "pw1", ""};
  ui.dialogs.ExpectMessage(kAnswerOk);
  auto w = Make();
  // Filling the sheet: the link speed put right with its message and the
  // slot marked; the ports of 0 stay 0.
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, Utf8ToCp932Lossy("外部LAN I/F ﾘﾝｸ速度をAUTOに変更しました"));
  EXPECT_EQ(Byte(3, 524), 0);
  EXPECT_EQ(setup.SlotModified[kSlot], kFlagSet);
  w->Tabs()->setCurrentIndex(kTabJournal);
  ASSERT_EQ(w->Tabs()->currentIndex(), kTabJournal);
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtJnl_4")->text(), "0");
  EXPECT_EQ(Byte(0, 551), 0);
  EXPECT_EQ(Child<QLineEdit>(w.get(), "txtJnl_6")->echoMode(), QLineEdit::Password);

  // Edits store into all four images and the journal settings.
  setup.SlotModified[kSlot] = 0;
  Child<QLineEdit>(w.get(), "txtJnl2_4")->setText("");
  EXPECT_EQ(Byte(2, 553), 1);
  Child<QLineEdit>(w.get(), "txtJnl_1")->setText("300");
  EXPECT_EQ(Byte(3, 525 + 1), 255);
  Child<QLineEdit>(w.get(), "txtJnl2_5")->setText("ftp2");
  EXPECT_EQ(ZgPkg().journal[kSlot].id2, "ftp2");
  EXPECT_EQ(setup.SlotModified[kSlot], kFlagSet);
  // Schedule 2: Monday and Friday at 23:45, then switched off (its days and
  // time stay).
  Child<QComboBox>(w.get(), "cboJnl_0")->setCurrentIndex(1);
  Child<QComboBox>(w.get(), "cboJnl_1")->setCurrentIndex(0);
  Child<QComboBox>(w.get(), "cboJnl_2")->setCurrentIndex(23);
  Child<QComboBox>(w.get(), "cboJnl_3")->setCurrentIndex(45);
  Child<QCheckBox>(w.get(), "checkJnl_0")->setChecked(true);
  Child<QCheckBox>(w.get(), "checkJnl_4")->setChecked(true);
  EXPECT_EQ(Byte(1, 536 + 3), 0x80 | 0x40 | 0x04);
  EXPECT_EQ(Byte(1, 536 + 4), 0x23);
  EXPECT_EQ(Byte(1, 536 + 5), 0x45);
  Child<QComboBox>(w.get(), "cboJnl_1")->setCurrentIndex(1);
  EXPECT_EQ(Byte(0, 536 + 3), 0x44);
  EXPECT_FALSE(Child<QCheckBox>(w.get(), "checkJnl_0")->isEnabled());
  EXPECT_EQ(Byte(0, 536), 0);  // setting 1 untouched

  // The cipher key: typing stores nothing; the button checks both texts.
  auto* key = Child<QLineEdit>(w.get(), "txtJnl_14");
  auto* again = Child<QLineEdit>(w.get(), "txtJnl_15");
  struct {
    const char* key;
    const char* again;
    const char* message;
    const char* stored;
  } cases[] = {
      {"short", "short", "文字数は0、又は8～30です。", "oldkey99"},
      {"newkey123", "newkey124", "暗号鍵と暗号鍵（再入力）が違います。", "oldkey99"},
      {"newkey123", "newkey123", "暗号鍵を更新しました。", "newkey123"},
      {"", "", "暗号鍵を更新しました。", ""},
  };
  for (const auto& c : cases) {
    const std::string stored = ZgPkg().journal[kSlot].key;
    key->setText(c.key);
    again->setText(c.again);
    EXPECT_EQ(ZgPkg().journal[kSlot].key, stored);
    ui.dialogs.ExpectMessage(kAnswerOk);
    Child<QPushButton>(w.get(), "cmdCipherKey")->click();
    EXPECT_EQ(ui.dialogs.messages().back().text, Utf8ToCp932Lossy(c.message)) << c.key;
    EXPECT_EQ(ZgPkg().journal[kSlot].key, c.stored) << c.key;
    EXPECT_EQ(key->text(), QString::fromUtf8(c.stored)) << c.key;
  }

  // The printout ends with the journal, its FTP password masked.
  RecordingPrintSink sink(1, 32000);
  SetPrintSink(&sink);
  w->PrintProc();
  SetPrintSink(nullptr);
  std::string all;
  for (const auto& e : sink.entries()) all += e.text + "\n";
  EXPECT_NE(all.find(Utf8ToCp932Lossy("ｼﾞｬｰﾅﾙｻｰﾊﾞｰ2")), std::string::npos);
  EXPECT_NE(all.find(Utf8ToCp932Lossy("ｽｹｼﾞｭｰﾙ2")), std::string::npos);
  EXPECT_EQ(all.find("pw1"), std::string::npos);

  // A slot without data: the journal boxes store nothing.
  app.CurSlot = 4;
  app.ini.SlotTable[4].itejun = 81;
  std::int16_t old = kSlot;
  w->SlotChange(old);
  w->Tabs()->setCurrentIndex(kTabJournal);
  Child<QLineEdit>(w.get(), "txtJnl_4")->setText("2121");
  Child<QLineEdit>(w.get(), "txtJnl_5")->setText("stray");
  EXPECT_EQ(setup.stdRecords[4].ChImage(0)[551], 0);
  EXPECT_EQ(ZgPkg().journal[4].id1, "");
}

TEST_F(ZtcpEditorTest, WindowRulesOfTheFrameReachItsSheets) {
  // Code 8: the journal tab is neither shown nor reachable; the channel
  // carries from the line sheet to the incoming sheet.
  {
    auto w = Make();
    EXPECT_FALSE(w->Tabs()->isTabVisible(kTabJournal));
    EXPECT_EQ(w->Tabs()->tabText(kTabJournal), U("ｼﾞｬｰﾅﾙ"));
    w->Tabs()->setCurrentIndex(kTabCom2);
    Child<QComboBox>(w.get(), "cboCh2")->setCurrentIndex(2);
    w->Tabs()->setCurrentIndex(kTabCom3);
    EXPECT_EQ(Child<QComboBox>(w.get(), "cboCh3")->currentIndex(), 2);
    EXPECT_TRUE(Child<QWidget>(w.get(), "cmdChCopy")->isEnabled());
  }
  // Model TQ-5130 in read mode: two channels, the edit frames closed.
  app.ModelKind = 3;
  Shell().ReadOnlyMode = kFlagSet;
  {
    auto w = Make();
    EXPECT_EQ(Child<QComboBox>(w.get(), "cboCh2")->count(), 2);
    EXPECT_EQ(Child<QComboBox>(w.get(), "cboCh3")->count(), 2);
    for (const char* frame : {"fraSetup_3", "fraComData", "fraSetup_5", "fraSetup_6"})
      EXPECT_FALSE(Child<QWidget>(w.get(), frame)->isEnabled()) << frame;
    EXPECT_FALSE(Child<QWidget>(w.get(), "cmdSlotCopy")->isEnabled());
  }
  Shell().ReadOnlyMode = 0;
}

TEST_F(ZtcpEditorTest, PrintsEverySheetWithTheKobPasswordMasked) {
  StoreKobText(setup.stdRecords[kSlot], true, "kobpw");
  auto w = Make();
  RecordingPrintSink sink(1, 32000);
  SetPrintSink(&sink);
  EXPECT_NO_THROW(w->PrintProc());
  SetPrintSink(nullptr);
  std::string all;
  for (const auto& e : sink.entries()) all += e.text + "\n";
  for (const char* t : {"ｾｯﾄｱｯﾌﾟ情報（全銀TCP）-通信(1)", "ｾｯﾄｱｯﾌﾟ情報（全銀TCP）-通信(2)", "基板種別：HCU",
                        "ｾｯﾄｱｯﾌﾟ情報（全銀TCP）-通信(4)", "GratuitousARP 送信制御", "KOBﾊﾟｽﾜｰﾄﾞ"})
    EXPECT_NE(all.find(Utf8ToCp932Lossy(t)), std::string::npos) << t;
  EXPECT_EQ(all.find("kobpw"), std::string::npos);
  EXPECT_NE(all.find("*****"), std::string::npos);
}

// The grid sheets print each column as wide as its widest cell and the gap:
// a trace size of 2048 under the heading CH2, or CHAP under CH1, no longer
// runs into the next column.
TEST_F(ZtcpEditorTest, GridPrintoutsKeepEveryCellInItsColumn) {
  auto& rec = setup.stdRecords[kSlot];
  rec.ChImage(1)[84] = 0x00;
  rec.ChImage(1)[84 + 1] = 0x08;  // 2048; the others show 16
  auto w = Make();
  RecordingPrintSink sink(1, 32000);
  SetPrintSink(&sink);
  EXPECT_NO_THROW(w->PrintProc());
  SetPrintSink(nullptr);
  std::vector<std::string> lines;
  for (const auto& e : sink.entries()) lines.push_back(e.text);
  // The line holding `text` after line `from`.
  const auto lineWith = [&](std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < lines.size(); ++i)
      if (lines[i].find(Utf8ToCp932Lossy(text)) != std::string::npos) return i;
    ADD_FAILURE() << text;
    return lines.size() - 1;
  };
  const struct {
    const char* sheet;  // a line just before the grid's heading line
    const char* row;    // the row's heading
    std::array<const char*, 4> cells;
  } kRows[] = {
      {"基板種別：", "ﾄﾚｰｽﾃﾞｰﾀｻｲｽﾞ", {"16", "2048", "16", "16"}},
      {"ｾｯﾄｱｯﾌﾟ情報（全銀TCP）-通信(3)", "認証方式", {"CHAP", "CHAP", "CHAP", "CHAP"}},
  };
  for (const auto& r : kRows) {
    SCOPED_TRACE(r.row);
    const std::size_t heading = lineWith("CH1", lineWith(r.sheet, 0));
    const std::string& row = lines[lineWith(r.row, heading)];
    for (std::size_t ch = 0; ch < 4; ++ch) {
      const std::size_t at = lines[heading].find("CH" + std::to_string(ch + 1));
      ASSERT_NE(at, std::string::npos);
      const std::string cell = r.cells[ch];
      EXPECT_EQ(row.substr(at, cell.size() + 1), cell + " ") << "CH" << ch + 1 << ": " << row;
    }
  }
}

}  // namespace
}  // namespace kiptel::setup

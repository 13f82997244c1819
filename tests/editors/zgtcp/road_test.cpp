// The Zengin TCP/IP editor the user's way: Kiptel2's main window with the
// real device libraries against the device simulator, over the LAN and over
// the serial line (pty), on a slot of protocol code 8 and one of code 81.
// The editor opens from the main menu; the program defaults load both slots;
// the sheets are edited through their controls (KOB login, authentication
// table, a remote table from a CSV file whose bad line keeps the table, the
// journal sheet with its cipher key); the options menu turns the package's
// encryption on; both slots are saved to a setup file, printed, written to
// the device (which receives the encrypted package and the journal
// settings) and read back into emptied records.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>
#include <vector>

#include "app/editors/zgtcp/com1.h"
#include "app/editors/zgtcp/frame.h"
#include "app/editors/zgtcp/journal.h"
#include "app/editors/zgtcp/qt/editor.h"
#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/mismatch.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/startup.h"
#include "app/shell/windowopen.h"
#include "app/zgpkg/journal.h"
#include "app/zgpkg/record.h"
#include "platform/aescrypt.h"
#include "platform/zipfile.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/support/tab_of.h"
#include "tests/support/device_e2e.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_road.h"
#include "tests/support/named_child.h"
#include "tests/support/password_answer.h"
#include "tests/support/zip_members.h"
#include "tests/support/pdf_text.h"
#include "tests/support/picker_driver.h"
#include "tests/support/simulator_ini.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Member;
using testing::Members;
using testing::TypePasswordNext;
using testing::Child;
using testing::PickerDriver;
using testing::ReadBytes;
using testing::WriteBytes;
using ui::DialogScript;
using ui::DlgAnswer;
using ui::DlgKind;
using namespace zgtcp;

constexpr int kSlotTcp = 2;      // protocol code 8
constexpr int kSlotJournal = 3;  // protocol code 81
constexpr std::uint16_t kSegment = 0x3000;
constexpr std::uint16_t kChannels = 0xF000;

class ZtcpRoad : public testing::ProgramRoad {
 protected:
  // The slot picker is the real window, answered by pickerWindow_.
  ZtcpRoad()
      : ProgramRoad({"zgtcp_road", {{kSlotTcp, 8}, {kSlotJournal, 81}}, /*fakePicker=*/false,
                     /*quietComNotice=*/true, /*eventsAfterTrigger=*/true}) {}
  // The program's default images beside it, as installed.
  void WriteProgramFiles() override {
    for (const char* def : {"hcuZtcp.def", "htuZtcp.def"})
      fs::copy_file(fs::path(KIPTEL_STAGE) / def, dir_.path / def);
  }
  setup::ZtcpEditorWindow* Editor() {
    for (QMdiSubWindow* sub : W().Mdi()->subWindowList())
      if (auto* e = dynamic_cast<setup::ZtcpEditorWindow*>(sub->widget())) return e;
    return nullptr;
  }
  // A data-menu command over `slotList` whose last message is the result list.
  void DataCommand(const char* menu, std::vector<int> slotList, DialogScript& script, const char* step) {
    pickerWindow_.Next(std::move(slotList));
    Trigger(menu);
    Done(script, step);
  }
  static void Done(const DialogScript& script, const char* step) {
    EXPECT_TRUE(script.failures().isEmpty()) << step << ": " << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done()) << step;
  }
  // The editor from the main menu on the code-8 slot, which the program
  // defaults load.
  setup::ZtcpEditorWindow* DefaultedEditor() {
    Trigger("menuSlotCheck_2");
    Trigger("menuMainSetupEdit");
    setup::ZtcpEditorWindow* e = Editor();
    if (e == nullptr) return nullptr;
    DialogScript script;
    script.ExpectMessage({}, {});
    DataCommand("menuDataDefault", {kSlotTcp}, script, "defaults");
    return e;
  }
  std::uint8_t Dev(int slot, int ch, std::size_t off) {
    return sim.memory(slot).get(kSegment, static_cast<std::uint16_t>(kChannels + 1024 * ch + off));
  }

  PickerDriver pickerWindow_;
};

TEST_P(ZtcpRoad, EditSaveWriteAndReadBackBothCodes) {
  const QString ok = QStringLiteral("正常終了\r  ｽﾛｯﾄ2  ｽﾛｯﾄ3");

  // The editor from the main menu on the code-8 slot; the program defaults
  // load both slots.
  Trigger("menuSlotCheck_2");
  ASSERT_EQ(App().CurSlot, kSlotTcp);
  Trigger("menuMainSetupEdit");
  setup::ZtcpEditorWindow* e = Editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->windowTitle(), QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報（全銀TCP）"));
  EXPECT_FALSE(e->Tabs()->isTabVisible(kTabJournal));
  {
    DialogScript script;
    script.ExpectMessage(ok, {});
    DataCommand("menuDataDefault", {kSlotTcp, kSlotJournal}, script, "defaults");
  }
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlotTcp], kFlagSet);
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlotJournal], kFlagSet);

  // Network (1): an own address the check refuses keeps the user on the
  // sheet; the address given back lets the user go on.
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabNet1));
  ASSERT_EQ(e->Tabs()->currentIndex(), kTabNet1);
  std::array<QString, 4> own;
  for (int k = 0; k < 4; ++k) {
    auto* box = Child<QLineEdit>(e, ("txtJikAdress_" + std::to_string(k)).c_str());
    own[static_cast<std::size_t>(k)] = box->text();
    EXPECT_TRUE(testing::TypeInto(box, "255"));
  }
  {
    DialogScript script;
    script.ExpectMessage({}, {});
    EXPECT_TRUE(testing::ClickTab(e->Tabs(), kTabCom1));
    Done(script, "network check");
  }
  EXPECT_EQ(e->Tabs()->currentIndex(), kTabNet1);
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, ("txtJikAdress_" + std::to_string(k)).c_str()),
                                  own[static_cast<std::size_t>(k)]));

  // Connection sheet: the KOB login (the password masked on screen).
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom1));
  ASSERT_EQ(e->Tabs()->currentIndex(), kTabCom1);
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom1NinDataID"), "kobid"));
  auto* kobPass = Child<QLineEdit>(e, "txtCom1NinDataPass");
  EXPECT_EQ(kobPass->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(testing::TypeInto(kobPass, "kobpw123"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtKobetuCh1po"), "6000"));

  // Incoming authentication: entry 5 through its buttons.
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom3));
  ASSERT_EQ(e->Tabs()->currentIndex(), kTabCom3);
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_0"), "5"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_1"), "user5"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_2"), "secret5"));
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone3")));
  EXPECT_EQ(ZgPkg().ztcp[kSlotTcp].InAuth[4].Password, "secret5");

  // Remote table from CSV files: a bad third line keeps the table and names
  // the line; the good file replaces it.
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom4));
  ASSERT_EQ(e->Tabs()->currentIndex(), kTabCom4);
  const fs::path bad = dir_.path / "bad.csv";
  const fs::path good = dir_.path / "good.csv";
  WriteBytes(bad, "1,0312,10.0.1.1,80,CHAP,,ON,OFF,OFF,0,\r\n2,0313,10.0.1.2,80,CHAP,,ON,OFF,OFF,0,\r\n"
                  "3,03-14,10.0.1.3,80,CHAP,,ON,OFF,OFF,0,\r\n");
  WriteBytes(good, "7,0317,10.0.2.7,5020,PAP,,ON,OFF,OFF,0,\r\n9,0319,10.0.2.9,5021,CHAP,,OFF,ON,OFF,1,\r\n");
  const auto before = ZgPkg().ztcp[kSlotTcp].OutRemote;
  {
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(bad.string())});
    script.ExpectMessage(QStringLiteral("3行目が不正です。"), {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdImpExt1_3")));
    Done(script, "bad CSV");
  }
  EXPECT_TRUE(ZgPkg().ztcp[kSlotTcp].OutRemote == before);
  {
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(good.string())});
    script.ExpectMessage(QStringLiteral("正常終了\r\n2件のレコードを取得しました。"), {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdImpExt1_3")));
    Done(script, "good CSV");
  }
  auto* remoteGrid = Child<QTableWidget>(e, "grdComDataZtcp4");
  ASSERT_EQ(remoteGrid->rowCount(), 3);
  EXPECT_EQ(remoteGrid->item(2, 0)->text(), "0009");

  // The options menu: the package of slot 2 encrypted.
  TypePasswordNext("frmZGAuthPass", QStringLiteral("authpw99"));
  Trigger("menuOptionAuSel_1");
  EXPECT_EQ(App().ZgCryptState[kSlotTcp].Mode, 1);

  // The code-81 slot: the window comes back with the journal sheet.
  Trigger("menuSlotCheck_3");
  ASSERT_EQ(App().CurSlot, kSlotJournal);
  e = Editor();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->Tabs()->isTabVisible(kTabJournal));
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabJournal));
  ASSERT_EQ(e->Tabs()->currentIndex(), kTabJournal);
  const char* server[] = {"10", "0", "0", "9"};
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, ("txtJnl_" + std::to_string(k)).c_str()), server[k]));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtJnl_4"), "2121"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtJnl_5"), "ftpid"));
  auto* ftpPass = Child<QLineEdit>(e, "txtJnl_6");
  EXPECT_EQ(ftpPass->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(testing::TypeInto(ftpPass, "ftppw"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtJnl_14"), "jkey5678"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtJnl_15"), "jkey5678"));
  {
    DialogScript script;
    script.ExpectMessage(QStringLiteral("暗号鍵を更新しました。"), {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdCipherKey")));
    Done(script, "cipher key");
  }
  EXPECT_EQ(ZgPkg().journal[kSlotJournal], (JournalKeyEntry{"jkey5678", "ftpid", "", "ftppw", ""}));

  // Save both slots; the package of slot 2 lies encrypted beside the file.
  const fs::path cfg = dir_.path / "Data" / "zengin.cfg5";
  {
    DialogScript script;
    script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(cfg.string())})
        .ExpectMessage(ok, {});
    DataCommand("menuDataFileSave", {kSlotTcp, kSlotJournal}, script, "file save");
  }
  ASSERT_TRUE(fs::exists(cfg));
  const std::string saved = ReadBytes(cfg);
  for (const char* secret : {"secret5", "10.0.2.9"}) EXPECT_EQ(saved.find(secret), std::string::npos) << secret;
  EXPECT_TRUE(fs::exists(dir_.path / "Data" / "zengin-encrypt02.pwd"));
  EXPECT_TRUE(fs::exists(dir_.path / "Data" / "zengin.kyx"));

  // Print to PDF: the KOB password never in the clear.
  const fs::path pdf = dir_.path / "ztcp.pdf";
  Trigger("menuSlotCheck_2");
  ASSERT_EQ(App().CurSlot, kSlotTcp);
  setenv("KIPTEL_PRINT_PDF", pdf.c_str(), 1);
  Trigger("menuPrintExec");
  unsetenv("KIPTEL_PRINT_PDF");
  {
    const std::string text = testing::Squeeze(testing::PdfText(pdf, dir_.path / "ztcp.txt"));
    for (const char* s : {"ｾｯﾄｱｯﾌﾟ情報（全銀TCP）-通信(1)", "ｾｯﾄｱｯﾌﾟ情報（全銀TCP）-通信(4)", "KOBﾊﾟｽﾜｰﾄﾞ********", "0319"})
      EXPECT_NE(text.find(s), std::string::npos) << s;
    EXPECT_EQ(text.find("kobpw123"), std::string::npos);
  }

  // Write both slots to the device.
  {
    DialogScript script;
    script.ExpectMessage(ok, {});
    DataCommand("menuDataKobWrite", {kSlotTcp, kSlotJournal}, script, "device write");
  }
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(Dev(kSlotTcp, 0, 191 + i), "kobpw123"[i]) << i;
  EXPECT_EQ(Dev(kSlotJournal, 0, 525 + 3), 9);
  EXPECT_EQ(Dev(kSlotJournal, 0, 551) + 256 * Dev(kSlotJournal, 0, 551 + 1), 2121);
  // Slot 2's package arrives encrypted, slot 3's in the clear; the journal
  // settings reach the board of slot 3.
  const auto& package = sim.memory(kSlotTcp).values[devsim::xfer::kPackageIn];
  EXPECT_EQ(Members(package), (std::vector<std::string>{"system.conf", "encrypt.pwd"}));
  const std::vector<std::uint8_t> sealed = Member(package, "system.conf");
  ASSERT_GE(sealed.size(), 3u);
  EXPECT_EQ(std::string(sealed.begin(), sealed.begin() + 3), "AES");
  std::vector<std::uint8_t> plain;
  ASSERT_EQ(AesCryptDecrypt(sealed.data(), sealed.size(), "authpw99", plain), AesCryptStatus::Ok);
  const std::string text(plain.begin(), plain.end());
  EXPECT_NE(text.find("in_auth=5,user5,secret5"), std::string::npos);
  EXPECT_NE(text.find("out_remote=7,0317,10.0.2.7,5020,PAP"), std::string::npos);
  EXPECT_EQ(Members(sim.memory(kSlotJournal).values[devsim::xfer::kPackageIn]),
            (std::vector<std::string>{"system.conf"}));
  const auto& jts = sim.memory(kSlotJournal).values[devsim::xfer::kJournalText];
  EXPECT_EQ(std::string(jts.begin(), jts.end()), JtsText(ZgPkg().journal[kSlotJournal]));

  // Emptied records read back from the device; the editor shows them.
  ClearZtcpRecord(ZgPkg().ztcp[kSlotTcp]);
  ZgPkg().journal[kSlotJournal] = JournalKeyEntry{};
  {
    DialogScript script;
    script.ExpectMessage(ok, {});
    DataCommand("menuDataKobRead", {kSlotTcp, kSlotJournal}, script, "device read");
  }
  EXPECT_EQ(ZgPkg().ztcp[kSlotTcp].InAuth[4].Password, "secret5");
  EXPECT_EQ(ZgPkg().ztcp[kSlotTcp].OutRemote[8].Address, (Octets{10, 0, 2, 9}));
  EXPECT_EQ(ZgPkg().journal[kSlotJournal].key, "jkey5678");
  EXPECT_EQ(KobText(kiptel::Setup().Record(kSlotTcp), true), "kobpw123");
  e = Editor();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom1));
  EXPECT_EQ(Child<QLineEdit>(e, "txtCom1NinDataPass")->text(), "kobpw123");
  EXPECT_EQ(Child<QLineEdit>(e, "txtKobetuCh1po")->text(), "6000");
  Trigger("menuSlotCheck_3");
  e = Editor();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabJournal));
  EXPECT_EQ(Child<QLineEdit>(e, "txtJnl_5")->text(), "ftpid");
  EXPECT_EQ(Child<QLineEdit>(e, "txtJnl_4")->text(), "2121");
  EXPECT_TRUE(pickerWindow_.done());
}

// ﾌｧｲﾙへの保存 of an encrypted package under a name whose extension the
// user typed in upper case: the package lies encrypted beside the file and
// reads back. Under a name that is no ".cfg5" the save says what is wrong
// with the name and writes nothing.
TEST_P(ZtcpRoad, EncryptedPackageSavedUnderAnUpperCaseExtension) {
  setup::ZtcpEditorWindow* e = DefaultedEditor();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom3));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_0"), "5"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_1"), "user5"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_2"), "secret5"));
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone3")));
  TypePasswordNext("frmZGAuthPass", QStringLiteral("authpw99"));
  Trigger("menuOptionAuSel_1");
  ASSERT_EQ(App().ZgCryptState[kSlotTcp].Mode, 1);

  const fs::path data = dir_.path / "Data";
  const fs::path other = data / "C.cfg";
  {
    DialogScript script;
    script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(other.string())})
        .ExpectMessage({}, {})
        .ExpectMessage({}, {});  // the result list
    DataCommand("menuDataFileSave", {kSlotTcp}, script, "save as .cfg");
    ASSERT_GE(script.seen().size(), 2u);
    const QString text = script.seen()[1].text;
    EXPECT_TRUE(text.contains(QString::fromStdString(other.string()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(".cfg5"))) << text.toStdString();
  }
  EXPECT_FALSE(fs::exists(other));

  const fs::path upper = data / "B.CFG5";
  {
    DialogScript script;
    script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(upper.string())})
        .ExpectMessage(QStringLiteral("正常終了\r  ｽﾛｯﾄ2"), {});
    DataCommand("menuDataFileSave", {kSlotTcp}, script, "save as .CFG5");
  }
  ASSERT_TRUE(fs::exists(upper));
  EXPECT_EQ(ReadBytes(upper).find("secret5"), std::string::npos);
  EXPECT_TRUE(fs::exists(data / "B-encrypt02.pwd"));

  ClearZtcpRecord(ZgPkg().ztcp[kSlotTcp]);
  {
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(upper.string())})
        .ExpectMessage(QStringLiteral("正常終了\r  ｽﾛｯﾄ2"), {});
    DataCommand("menuDataFileRead", {kSlotTcp}, script, "read B.CFG5");
  }
  EXPECT_EQ(ZgPkg().ztcp[kSlotTcp].InAuth[4].Password, "secret5");
  EXPECT_TRUE(pickerWindow_.done());
}

// The CSV files of the authentication and remote tables hold only what
// reads back. An import line holding a byte no key types (a NUL that would
// cut a password, a tab) is refused with its number and the table stays;
// an entry the device's package brought that a CSV line cannot carry (a
// comma in a password, a hyphen in a telephone number) refuses the export
// with the entry's number before a file is asked for.
TEST_P(ZtcpRoad, CsvFilesCarryOnlyWhatReadsBack) {
  if (!lan_) GTEST_SKIP() << "the serial road reads the same package";
  setup::ZtcpEditorWindow* e = DefaultedEditor();
  ASSERT_NE(e, nullptr);
  {
    DialogScript script;
    script.ExpectMessage({}, {});
    DataCommand("menuDataKobWrite", {kSlotTcp}, script, "device write");
  }
  // The board's package: a password and a telephone number no CSV line
  // carries as they stand.
  const std::string text =
      "filever=1\nin_auth=3,user3,pass3\nin_auth=5,user5,pa,ss\n"
      "out_remote=4,0314,10.0.0.4,5020,CHAP,,ON,ON,OFF,0,\nout_remote=7,03-17,10.0.0.7,5020,CHAP,,ON,ON,OFF,0,\n";
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members{
      {"system.conf", {text.begin(), text.end()}}};
  ASSERT_EQ(ZipWriteBuffer(members, sim.memory(kSlotTcp).values[devsim::xfer::kPackageOut]), ZipError::None);
  {
    DialogScript script;
    script.ExpectMessage({}, {});
    DataCommand("menuDataKobRead", {kSlotTcp}, script, "device read");
  }
  ASSERT_EQ(ZgPkg().ztcp[kSlotTcp].InAuth[4].Password, "pa,ss");
  ASSERT_EQ(ZgPkg().ztcp[kSlotTcp].OutRemote[6].Phone, "03-17");

  const struct {
    int tab;
    const char* button;
    const char* entry;
  } exports[] = {{kTabCom3, "cmdImpExt1_1", "No.5の"}, {kTabCom4, "cmdImpExt1_2", "No.7の"}};
  for (const auto& x : exports) {
    SCOPED_TRACE(x.button);
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), x.tab));
    DialogScript script;  // no file dialog: the refusal alone
    script.ExpectMessage({}, {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, x.button)));
    Done(script, "export");
    ASSERT_EQ(script.seen().size(), 1u);
    const QString told = script.seen()[0].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("異常終了\r\n")) && told.contains(QString::fromUtf8(x.entry)))
        << told.toStdString();
  }
  EXPECT_TRUE(fs::is_empty(dir_.path / "Data"));

  // Imports of lines with a byte no key types.
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom3));
  const auto table = ZgPkg().ztcp[kSlotTcp].InAuth;
  const struct {
    const char* name;
    std::string content;
    const char* told;
  } imports[] = {
      {"a NUL inside a password", "1,kobuser01,pa" + std::string(64, '\0') + "ss0001\r\n2,kobuser02,pass0002\r\n",
       "1行目が不正です。"},
      {"a tab inside an ID", "1,kobuser01,pass0001\r\n2,kob\tuser02,pass0002\r\n", "2行目が不正です。"},
  };
  for (const auto& in : imports) {
    SCOPED_TRACE(in.name);
    const fs::path file = dir_.path / "auth.csv";
    WriteBytes(file, in.content);
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage(QString::fromUtf8(in.told), {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdImpExt1_0")));
    Done(script, "import");
    EXPECT_TRUE(ZgPkg().ztcp[kSlotTcp].InAuth == table);
  }
  kiptel::Setup().SlotModified.fill(0);
  EXPECT_TRUE(pickerWindow_.done());
}

// The demo unit (scripts/demo.sh): its Zengin board keeps the package the
// program writes, so that a device read brings back what was written, not
// the unit's first tables.
class ZtcpDemoRoad : public testing::ProgramRoad {
 protected:
  static constexpr int kSlot = 9;  // the demo's Zengin TCP/IP slot
  ZtcpDemoRoad() : ProgramRoad({"zgtcp_demo_road", devsim::demo_codes(), /*fakePicker=*/false, true, true}) {
    devsim::load_demo(sim);
  }
  // The program's default images beside it, as installed.
  void WriteProgramFiles() override { testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path); }
  // A data-menu command on the slot whose last message is the result list.
  void DataCommand(const char* menu, const char* step) {
    DialogScript script;
    script.ExpectMessage(QStringLiteral("正常終了\r  ｽﾛｯﾄ9"), {});
    pickerWindow_.Next({kSlot});
    Trigger(menu);
    EXPECT_TRUE(script.failures().isEmpty()) << step << ": " << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done()) << step;
  }
  PickerDriver pickerWindow_;
};

TEST_P(ZtcpDemoRoad, DeviceReadBringsBackWhatWasWritten) {
  SelectSlot(kSlot);
  Trigger("menuMainSetupEdit");
  auto* e = dynamic_cast<setup::ZtcpEditorWindow*>(ActiveChild());
  ASSERT_NE(e, nullptr);
  DataCommand("menuDataKobRead", "first read");
  const auto& auth = ZgPkg().ztcp[kSlot].InAuth;
  ASSERT_EQ(auth[1].Id, "kobuser02");

  // Entry 2 of the incoming authentication changed, entry 3 added, through
  // the sheet's boxes and buttons; then the slot written to the device.
  EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom3));
  for (const auto& [no, id, pw] : {std::tuple{"2", "walkuser2", "walkpw02"}, std::tuple{"3", "walkuser3", "walkpw03"}}) {
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_0"), no));
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_1"), id));
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_2"), pw));
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone3")));
  }
  const auto written = auth;
  ASSERT_EQ(written[1].Id, "walkuser2");
  ASSERT_EQ(written[2].Password, "walkpw03");
  DataCommand("menuDataKobWrite", "write");

  // The records emptied, then read back: the tables as written.
  ClearZtcpRecord(ZgPkg().ztcp[kSlot]);
  DataCommand("menuDataKobRead", "read back");
  EXPECT_TRUE(auth == written);
  EXPECT_EQ(auth[0].Id, "kobuser01");
  EXPECT_EQ(auth[1].Id, "walkuser2");
  EXPECT_EQ(auth[2].Id, "walkuser3");
}

// The tables' editors on 通信(3) and 通信(4) (the entry boxes and lists,
// 確定 and ﾃﾞｰﾀｸﾘｱ) and their Import and Export work on a slot that holds
// data: before the slot is read they are grey, never a control that looks
// offered and does nothing; once the slot is read, an entry typed and
// confirmed is stored and listed, and Import on 通信(3) asks for the file
// and takes its lines into the table.
TEST_P(ZtcpDemoRoad, TheTablesAreOfferedOnceTheSlotHoldsData) {
  SelectSlot(kSlot);
  Trigger("menuMainSetupEdit");
  auto* e = dynamic_cast<setup::ZtcpEditorWindow*>(ActiveChild());
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagClear);
  const struct {
    int tab;
    std::vector<const char*> controls;
  } sheets[] = {
      {kTabCom3,
       {"txtCom3Data_0", "txtCom3Data_1", "txtCom3Data_2", "cmdDone3", "CmdNinsyouClear_0", "cmdImpExt1_0",
        "cmdImpExt1_1"}},
      {kTabCom4,
       {"txtCom4Data_0", "txtCom4Data_1", "txtKobetuCh1_4", "txtKobetuCh1_5", "txtKobetuCh1_6", "txtKobetuCh1_7",
        "txtCom4Data_2", "cboCom4Data_0", "cboCom4Data_1", "cboCom4Data_2", "cboCom4Data_3", "cboCom4Data_4",
        "cmdDone4", "CmdNinsyouClear_1", "cmdImpExt1_3", "cmdImpExt1_2"}},
  };
  for (const bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "the slot read" : "before the slot holds data");
    if (loaded) DataCommand("menuDataKobRead", "read");
    for (const auto& sheet : sheets) {
      ASSERT_TRUE(testing::ChooseTab(e->Tabs(), sheet.tab));
      for (const char* name : sheet.controls) {
        auto* control = Child<QWidget>(e, name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(control->isVisible()) << name;
        EXPECT_EQ(control->isEnabled(), loaded) << name;
      }
    }
  }
  // Entry 7 of each table typed and confirmed.
  ASSERT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom3));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_0"), "7"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom3Data_1"), "user7"));
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone3")));
  EXPECT_EQ(ZgPkg().ztcp[kSlot].InAuth[6].Id, "user7");
  EXPECT_FALSE(Child<QTableWidget>(e, "grdComDataZtcp3")->findItems(QStringLiteral("0007"), Qt::MatchExactly).isEmpty());
  ASSERT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom4));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom4Data_0"), "7"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtCom4Data_1"), "0312"));
  EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, "txtKobetuCh1_4"), "10"));
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdDone4")));
  EXPECT_EQ(ZgPkg().ztcp[kSlot].OutRemote[6].Phone, "0312");
  EXPECT_EQ(ZgPkg().ztcp[kSlot].OutRemote[6].Address[0], 10);
  EXPECT_FALSE(Child<QTableWidget>(e, "grdComDataZtcp4")->findItems(QStringLiteral("0007"), Qt::MatchExactly).isEmpty());
  const fs::path file = dir_.path / "auth.csv";
  WriteBytes(file, "1,csvuser1,csvpass1\r\n2,csvuser2,csvpass2\r\n");
  ASSERT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom3));
  DialogScript script;
  script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
  script.ExpectMessage(QStringLiteral("正常終了\r\n2件のレコードを取得しました。"), {});
  EXPECT_TRUE(testing::Click(Child<QPushButton>(e, "cmdImpExt1_0")));
  EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  EXPECT_EQ(ZgPkg().ztcp[kSlot].InAuth[0].Id, "csvuser1");
  EXPECT_EQ(ZgPkg().ztcp[kSlot].InAuth[1].Password, "csvpass2");
  kiptel::Setup().SlotModified.fill(0);
}

// Export writes the entries a table holds in use, and no file while there
// is none: on 通信(3) and 通信(4) it is grey while its table is empty (after
// ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ), offered as soon as an entry is typed and confirmed, grey
// again once ﾃﾞｰﾀｸﾘｱ and 確定 have freed the last entry, and offered once an
// import has filled the table.
TEST_P(ZtcpDemoRoad, ExportIsOfferedWhileTheTableHoldsAnEntry) {
  SelectSlot(kSlot);
  Trigger("menuMainSetupEdit");
  auto* e = dynamic_cast<setup::ZtcpEditorWindow*>(ActiveChild());
  ASSERT_NE(e, nullptr);
  DataCommand("menuDataDefault", "program default");
  const struct {
    int tab;
    const char* number;  // the entry's number box
    std::vector<std::pair<const char*, const char*>> typed;
    const char* confirm;
    const char* clear;
    const char* exportButton;
    const char* importButton;
    const char* file;  // one entry
  } tables[] = {
      {kTabCom3, "txtCom3Data_0", {{"txtCom3Data_1", "user7"}}, "cmdDone3", "CmdNinsyouClear_0", "cmdImpExt1_1",
       "cmdImpExt1_0", "1,csvuser1,csvpass1\r\n"},
      {kTabCom4, "txtCom4Data_0", {{"txtCom4Data_1", "0312"}, {"txtKobetuCh1_4", "10"}}, "cmdDone4",
       "CmdNinsyouClear_1", "cmdImpExt1_2", "cmdImpExt1_3", "1,0311,10.0.0.1,5020,CHAP,,ON,ON,OFF,1,\r\n"},
  };
  for (const auto& t : tables) {
    SCOPED_TRACE(t.exportButton);
    ASSERT_TRUE(testing::ChooseTab(e->Tabs(), t.tab));
    auto* exportButton = Child<QPushButton>(e, t.exportButton);
    ASSERT_NE(exportButton, nullptr);
    EXPECT_TRUE(exportButton->isVisible());
    EXPECT_FALSE(exportButton->isEnabled()) << "offered for an empty table";
    EXPECT_TRUE(Child<QPushButton>(e, t.importButton)->isEnabled());

    // Entry 7 typed and confirmed, then freed again.
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, t.number), "7"));
    for (const auto& [box, text] : t.typed) EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, box), text));
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, t.confirm)));
    EXPECT_TRUE(exportButton->isEnabled()) << "not offered once an entry is used";
    EXPECT_TRUE(testing::TypeInto(Child<QLineEdit>(e, t.number), "7"));
    EXPECT_TRUE(testing::PressKey(Qt::Key_Return));
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, t.clear)));
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, t.confirm)));
    EXPECT_FALSE(exportButton->isEnabled()) << "offered once the last entry is freed";

    const fs::path file = dir_.path / "table.csv";
    WriteBytes(file, t.file);
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage(QStringLiteral("正常終了\r\n1件のレコードを取得しました。"), {});
    EXPECT_TRUE(testing::Click(Child<QPushButton>(e, t.importButton)));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(exportButton->isEnabled()) << "not offered once an import has filled the table";
  }
  kiptel::Setup().SlotModified.fill(0);
}

INSTANTIATE_TEST_SUITE_P(Lan, ZtcpDemoRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Roads, ZtcpRoad, ::testing::Values(testing::Road{"lan", true}, testing::Road{"serial", false}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

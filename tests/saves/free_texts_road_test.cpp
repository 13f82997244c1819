// The free texts a setup file carries on lines of its own making (the user
// information, the texts of a Zengin package's lines), the user's way on the
// demo unit: a text the file's readers would take for a section of the file
// ("[BEGIN_SETUP_3]", "[END_USER]"...) is refused where it is entered and by
// every save, naming the field and the text, so that no save writes a file
// that reads back wrong; a file an earlier version wrote with such a text
// reads every slot from its own section. (The custom text has the same rule
// in tests/editors/custom/road_test.cpp; the SNMP texts travel as the bytes
// of the extension area, which no reader takes for a line.) The Zengin
// tables take no such text in: the CSV import names its line and changes
// nothing, "確定" names its box and stores nothing.
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/editors/zgtls/frame.h"
#include "app/services/errmsg.h"
#include "app/services/slotstate_ui.h"
#include "app/shell/qt/slotpicker.h"
#include "app/sheets/userinfo.h"
#include "app/zgpkg/record.h"
#include "platform/cp932.h"
#include "platform/zipfile.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mismatch_watch.h"
#include "tests/support/program_road.h"
#include "tests/support/scoped_env.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"
#include "tests/support/zip_members.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::ChooseMenu;

constexpr int kSlotTcp = 9;   // the demo unit's Zengin TCP/IP board
constexpr int kSlotTls = 12;  // ... and its Zengin TLS board

// The refusal of a text holding a section name: the rule, then the field
// and the text.
QString Refused(const QString& field, const QString& text) {
  return QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む文字列は設定できません。\r\n") +
         field + QStringLiteral("：") + text;
}
// The same refusal of a password box: the field alone, not its text.
QString RefusedHidden(const QString& field) {
  return QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む文字列は設定できません。\r\n") +
         field;
}

// The texts of a grid's cells, row by row.
QStringList GridTexts(const QTableWidget* grid) {
  QStringList rows;
  for (int r = 0; r < grid->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c) cells << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
    rows << cells.join('|');
  }
  return rows;
}

// While it lives, the program's file dialogs show for real, for the test's
// hands to use; its messages are kept and answered with OK.
class ShownFileDialogs {
 public:
  ShownFileDialogs() {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      ui::DialogResponse a;
      if (r.kind == ui::DlgKind::OpenFile || r.kind == ui::DlgKind::SaveFile) {
        a.show = true;
      } else if (r.kind == ui::DlgKind::Message) {
        messages << r.text;
        a.answer = ui::DlgAnswer::Ok;
      } else {
        ADD_FAILURE() << "unexpected dialog: " << r.text.toStdString();
        a.answer = ui::DlgAnswer::Cancel;
      }
      return a;
    });
  }
  ~ShownFileDialogs() { ui::Dialogs::SetAnswerer(nullptr); }
  ShownFileDialogs(const ShownFileDialogs&) = delete;
  ShownFileDialogs& operator=(const ShownFileDialogs&) = delete;

  QStringList messages;
};

// The CSV file `file` imported the user's way: the button `button` of the
// editor clicked, the file's path typed into the file dialog's name box and
// Enter pressed. The messages the import shows.
QStringList ImportCsv(QWidget* editor, const char* button, const fs::path& file) {
  ShownFileDialogs dialogs;
  bool chosen = false;
  testing::WithModal(
      [&](QWidget* modal) {
        auto* dlg = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dlg, nullptr) << modal->metaObject()->className();
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(testing::ClickInto(name));
        ASSERT_TRUE(testing::Type(QString::fromStdString(file.string())));
        // The names the box offers while typing are put away first, as a
        // user puts them away, so that Enter is the dialog's.
        if (name->completer() != nullptr && name->completer()->popup()->isVisible()) {
          ASSERT_TRUE(testing::PressKey(Qt::Key_Escape));
        }
        ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
        if (dlg->isVisible()) {
          ADD_FAILURE() << "Enter did not choose the file";
          dlg->reject();
          return;
        }
        chosen = true;
      },
      [&] { ASSERT_TRUE(testing::ClickOnItsTab(editor, button)); });
  EXPECT_TRUE(chosen);
  return dialogs.messages;
}

// Messages as one text, for a failure to show.
std::string Texts(const QStringList& texts) { return texts.join(QStringLiteral("\n--\n")).toStdString(); }

// "確定" clicked; the messages it shows (each answered with OK).
QStringList Confirm(QWidget* editor, const char* button) {
  ShownFileDialogs dialogs;
  EXPECT_TRUE(testing::ClickOnItsTab(editor, button));
  return dialogs.messages;
}

// The headline of a refused save: over a file that is there (which stays),
// and under a new name.
const QString kSaveFailed = QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。元のﾌｧｲﾙは変更していません。");
const QString kNewSaveFailed = QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。");

class FreeTextsRoad : public testing::ProgramRoad {
 protected:
  FreeTextsRoad() : ProgramRoad({"freetexts", devsim::demo_codes(), true, true, true}) {
    devsim::load_demo(sim);
    ProgramUserInfo() = {};  // (the program's record lives as long as the program)
  }
  ~FreeTextsRoad() override { ProgramUserInfo() = {}; }

  // The setup editor of slot 1 open, the `chosen` slots read from the device.
  void ReadSlots(const std::vector<int>& chosen) { ReadSetupFromDevice(chosen); }

  // A data command of the open editor on the `chosen` slots, with the file
  // dialog answered with `file` and the messages `before` the result list;
  // the result list's text (empty when `list` is false: the command ends
  // before it).
  QString DataCommand(const char* menu, const std::vector<int>& chosen, const fs::path& file, ui::DlgKind fileDialog,
                      const std::vector<QString>& before = {}, bool list = true) {
    ui::DialogScript script;
    script.Expect(fileDialog, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    for (const QString& text : before) script.ExpectMessage(text, {});
    if (list) script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk(chosen);
    EXPECT_TRUE(ChooseMenu(W(), menu));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << menu << script.failures().join('\n').toStdString();
    return list && !script.seen().empty() ? script.seen().back().text : QString();
  }

  // The editor of `slot` from the main menu: the slot chosen in the slot
  // menu, the editor opened when the window shown is another one.
  QWidget* EditorOf(int slot, const QString& name) {
    SelectSlot(slot);
    if (ActiveChild() == nullptr || ActiveChild()->objectName() != name) Trigger("menuMainSetupEdit");
    QWidget* e = ActiveChild();
    return e != nullptr && e->objectName() == name ? e : nullptr;
  }
  // The `chosen` slots saved to a setup file through the data menu, which
  // clears their modified marks (the read from the device sets them).
  void SaveSlots(const std::vector<int>& chosen) {
    const fs::path file = dir_.path / "Data" / "saved.cfg5";
    EXPECT_TRUE(DataCommand("menuDataFileSave", chosen, file, ui::DlgKind::SaveFile).contains(QStringLiteral("正常終了")));
    for (int slot : chosen) EXPECT_EQ(kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)], 0) << slot;
  }
  static QLineEdit* Box(QWidget* editor, const char* name) {
    return editor->findChild<QLineEdit*>(QString::fromLatin1(name));
  }
};

// The TLS remote entries compared field by field.
bool SameTlsRemote(const std::vector<TlsRemoteEntry>& a, const std::vector<TlsRemoteEntry>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TlsRemoteEntry& x, const TlsRemoteEntry& y) {
    return x.Number == y.Number && x.Phone == y.Phone && x.Address == y.Address && x.Port == y.Port &&
           x.ClientCert == y.ClientCert;
  });
}

// Every box of the user information that can hold a section name refuses
// one at OK, typed or pasted, naming its field and the text; the dialog
// stays open on that box and the record keeps what it held.
TEST_P(FreeTextsRoad, UserInformationRefusesASectionNameInEveryField) {
  ReadSlots({1});
  QWidget* editor = ActiveChild();
  ASSERT_NE(editor, nullptr);
  const QString kNames[] = {
      QStringLiteral("[BEGIN_SETUP_3]"), QStringLiteral("[END_USER]"),       QStringLiteral("[begin_user]"),
      QStringLiteral("x [BEGIN_SETUP] y"), QStringLiteral("[END_SETUP]"),    QStringLiteral("[ BEGIN_SETUP_05 ]"),
  };
  const std::vector<UserInfoField>& fields = UserInfoFields();
  const std::vector<std::string> before = UserInfoTexts(ProgramUserInfo());
  int tried = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // (the date boxes hold 4 and 2 characters: no section name fits)
    if (fields[i].maxLength > 0) continue;
    const QString name = kNames[static_cast<std::size_t>(tried) % std::size(kNames)];
    const bool paste = tried % 2 == 1;
    ++tried;
    const QString field = ui::FromCp932(UserInfoFieldName(i));
    SCOPED_TRACE(field.toStdString() + " " + name.toStdString());
    testing::WithModal(
        [&](QWidget* dlg) {
          const QString control = QString::fromLatin1(fields[i].control) +
                                  (fields[i].index < 0 ? QString() : QStringLiteral("_%1").arg(fields[i].index));
          auto* box = dlg->findChild<QLineEdit*>(control);
          ASSERT_NE(box, nullptr) << control.toStdString();
          ASSERT_TRUE(testing::ClickInto(box));
          ASSERT_TRUE(paste ? testing::Paste(name, testing::PasteWay::CtrlV) : testing::Type(name));
          ASSERT_EQ(box->text(), name);
          {
            ui::DialogScript script;
            script.ExpectMessage(Refused(field, name), {});
            ASSERT_TRUE(testing::Click(dlg, "cmdOk"));
            EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
          }
          EXPECT_TRUE(dlg->isVisible());
          EXPECT_TRUE(box->hasFocus());
          EXPECT_EQ(UserInfoTexts(ProgramUserInfo()), before);
          ASSERT_TRUE(testing::Click(dlg, "cmdCancel"));
        },
        [&] { ASSERT_TRUE(testing::Click(editor, "cmdUser")); });
  }
  EXPECT_EQ(tried, 16);
  // The issue's road: the system name taken back, the dialog stores it, and
  // every slot saved reads back from its own section.
  testing::WithModal(
      [&](QWidget* dlg) {
        auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("txtSysName"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(testing::ClickInto(box));
        ASSERT_TRUE(testing::Type(QStringLiteral("[BEGIN_SETUP_3]")));
        {
          ui::DialogScript script;
          script.ExpectMessage(Refused(QStringLiteral("ｼｽﾃﾑ名"), QStringLiteral("[BEGIN_SETUP_3]")), {});
          ASSERT_TRUE(testing::Click(dlg, "cmdOk"));
          EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
        }
        box->selectAll();
        ASSERT_TRUE(testing::Type(QStringLiteral("BEGIN_SETUP_3 system")));
        ASSERT_TRUE(testing::Click(dlg, "cmdOk"));
      },
      [&] { ASSERT_TRUE(testing::Click(editor, "cmdUser")); });
  EXPECT_EQ(ProgramUserInfo().sysName, "BEGIN_SETUP_3 system");
}

// A user information read from a file an earlier version wrote with a
// section name in it is refused at the read in the save's words, the file
// and the field named: the user information keeps what it held, every slot
// reads from its own section, and the next save writes what it held.
TEST_P(FreeTextsRoad, UserInformationFromAnEarlierFileIsRefusedAtTheReadAndTheSlotsRead) {
  ReadSlots({1, 2, 3, 4});
  const fs::path file = dir_.path / "Data" / "earlier.cfg5";
  EXPECT_TRUE(DataCommand("menuDataFileSave", {1, 2, 3, 4}, file, ui::DlgKind::SaveFile).contains(QStringLiteral("正常終了")));
  std::vector<std::vector<std::uint8_t>> records;
  for (int s = 1; s <= 4; ++s)
    records.emplace_back(kiptel::Setup().Record(s).Bytes().begin(), kiptel::Setup().Record(s).Bytes().end());
  // As an earlier version wrote it: the system name "[BEGIN_SETUP_3]", the
  // customer's department "[END_USER]".
  std::string bytes = testing::ReadBytes(file);
  const std::string user = "[BEGIN_USER]\r\n,,,,\r\n,,,,,,\r\n";
  ASSERT_NE(bytes.find(user), std::string::npos);
  bytes.replace(bytes.find(user), user.size(), "[BEGIN_USER]\r\nR-1,2026,12,15,[BEGIN_SETUP_3]\r\nA,B,[END_USER],D,E,F,G\r\n");
  testing::WriteBytes(file, bytes);

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(SelectSlot(1));
  Trigger("menuMainSetupEdit");
  QWidget* editor = ActiveChild();
  ASSERT_NE(editor, nullptr);
  // The user information the user keeps in the program.
  testing::WithModal(
      [&](QWidget* dlg) {
        auto* box = dlg->findChild<QLineEdit*>(QStringLiteral("txtSysName"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(testing::ClickInto(box));
        ASSERT_TRUE(testing::Type(QStringLiteral("held system")));
        ASSERT_TRUE(testing::Click(dlg, "cmdOk"));
      },
      [&] { ASSERT_TRUE(testing::Click(editor, "cmdUser")); });
  const std::vector<std::string> held = UserInfoTexts(ProgramUserInfo());
  ASSERT_EQ(ProgramUserInfo().sysName, "held system");

  testing::MismatchWatch mismatch;
  const QString list = DataCommand(
      "menuDataFileRead", {1, 2, 3, 4}, file, ui::DlgKind::OpenFile,
      {QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙのﾕｰｻﾞｰ情報を読み込めませんでした。ﾕｰｻﾞｰ情報は変更していません。\r\n") +
       QString::fromStdString(file.string()) + QStringLiteral("\r\n") +
       Refused(QStringLiteral("ｼｽﾃﾑ名"), QStringLiteral("[BEGIN_SETUP_3]"))});
  EXPECT_EQ(mismatch.shown, 0);
  EXPECT_TRUE(list.contains(QStringLiteral("正常終了"))) << list.toStdString();
  EXPECT_FALSE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
  for (int s = 1; s <= 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)], kFlagSet);
    const auto& r = records[static_cast<std::size_t>(s - 1)];
    EXPECT_TRUE(std::equal(r.begin(), r.end(), kiptel::Setup().Record(s).Bytes().begin()));
  }
  EXPECT_EQ(UserInfoTexts(ProgramUserInfo()), held);

  const fs::path again = dir_.path / "Data" / "again.cfg5";
  EXPECT_TRUE(DataCommand("menuDataFileSave", {1, 2, 3, 4}, again, ui::DlgKind::SaveFile).contains(QStringLiteral("正常終了")));
  EXPECT_NE(testing::ReadBytes(again).find("[BEGIN_USER]\r\n,,,,held system\r\n"), std::string::npos);
}

// A Zengin package whose table holds a section name (the board's package:
// a user ID of the incoming authentication) is not saved into a setup file:
// the save names the slot, the line and the text, and writes nothing.
TEST_P(FreeTextsRoad, AZenginPackageTextWithASectionNameIsNotSaved) {
  const std::string package = "filever=1\nin_auth=1,[BEGIN_SETUP_3],secret\n";
  const std::pair<std::string, std::vector<std::uint8_t>> members[] = {
      {"system.conf", std::vector<std::uint8_t>(package.begin(), package.end())}};
  std::vector<std::uint8_t> zip;
  ASSERT_EQ(ZipWriteBuffer(members, zip), ZipError::None);
  sim.memory(kSlotTcp).values[devsim::xfer::kPackageOut] = zip;
  ReadSlots({1, kSlotTcp});
  ASSERT_EQ(ZgPkg().ztcp[kSlotTcp].InAuth[0].Id, "[BEGIN_SETUP_3]");
  const fs::path file = dir_.path / "Data" / "earlier.cfg5";
  testing::WriteBytes(file, "CFGVERSION=610\r\n");

  const QString list = DataCommand(
      "menuDataFileSave", {1, kSlotTcp}, file, ui::DlgKind::SaveFile,
      {kSaveFailed + QStringLiteral("\r\nｽﾛｯﾄ9の拡張ﾊﾟﾗﾒｰﾀは保存できません。\r\n") +
       Refused(QStringLiteral("in_auth=1の2番目の項目"), QStringLiteral("[BEGIN_SETUP_3]"))});
  EXPECT_TRUE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
  EXPECT_FALSE(list.contains(QStringLiteral("正常終了"))) << list.toStdString();
  EXPECT_EQ(testing::ReadBytes(file), "CFGVERSION=610\r\n");

  // The Zengin editor's own check refuses it as well: the slot is not left.
  ASSERT_NO_FATAL_FAILURE(SelectSlot(kSlotTcp));
  if (ActiveChild() == nullptr || ActiveChild()->objectName() != QStringLiteral("frmSetupInfoZtcp"))
    Trigger("menuMainSetupEdit");
  ASSERT_NE(ActiveChild(), nullptr);
  ASSERT_EQ(ActiveChild()->objectName(), QStringLiteral("frmSetupInfoZtcp"));
  {
    ui::DialogScript script;
    script.ExpectMessage(Refused(QStringLiteral("in_auth=1の2番目の項目"), QStringLiteral("[BEGIN_SETUP_3]")), {});
    Trigger("menuSlotCheck_1");
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  EXPECT_EQ(App().CurSlot, kSlotTcp);
  kiptel::Setup().SlotModified.fill(0);
  ZgPkg().ztcp[kSlotTcp].InAuth[0].Id = "id";
}

// The Zengin TCP/IP tables import no text the setup file would take for a
// section of its own: the user's CSV file with one in a user ID, a password
// or a KOB login is refused naming its line, whatever the other lines, and
// the table, its list and the slot's modified mark stay as they were; a
// file of near misses imports whole.
TEST_P(FreeTextsRoad, TheZenginTcpTablesImportNoSectionName) {
  ReadSlots({1, kSlotTcp});
  QWidget* editor = EditorOf(kSlotTcp, QStringLiteral("frmSetupInfoZtcp"));
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(SaveSlots({1, kSlotTcp}));
  auto* authGrid = editor->findChild<QTableWidget*>(QStringLiteral("grdComDataZtcp3"));
  auto* remoteGrid = editor->findChild<QTableWidget*>(QStringLiteral("grdComDataZtcp4"));
  ASSERT_NE(authGrid, nullptr);
  ASSERT_NE(remoteGrid, nullptr);
  ASSERT_TRUE(testing::ShowTabOf(authGrid));
  const ZtcpExtRecord before = ZgPkg().ztcp[kSlotTcp];
  const QStringList authRows = GridTexts(authGrid);
  const QStringList remoteRows = GridTexts(remoteGrid);
  ASSERT_EQ(authRows.size(), 3);  // the headings, entries 1 and 2
  ASSERT_EQ(remoteRows.size(), 3);
  ASSERT_EQ(kiptel::Setup().SlotModified[kSlotTcp], 0);

  const std::string remote1 = "1,0311,10.0.0.1,5020,CHAP,,ON,ON,OFF,1,,KOBID1,kp1\r\n";
  const struct {
    const char* button;
    std::string text;
    QString message;
  } cases[] = {
      {"cmdImpExt1_0", "1,user01,pw01\r\n2,[BEGIN_SETUP_05],pw02\r\n3,user03,pw03\r\n",
       QStringLiteral("2行目が不正です。")},
      {"cmdImpExt1_0", "1,user01,pw01\r\n2,user02,pw02\r\n3,[END_USER],pw03\r\n", QStringLiteral("3行目が不正です。")},
      {"cmdImpExt1_0", "1,user01,x[end_setup]\n", QStringLiteral("1行目が不正です。")},
      {"cmdImpExt1_3", remote1 + "2,0312,10.0.0.2,5020,CHAP,,ON,ON,OFF,1,,[BEGIN_USER],kp2\r\n",
       QStringLiteral("2行目が不正です。")},
      {"cmdImpExt1_3", remote1 + "2,0312,10.0.0.2,5020,CHAP,,ON,ON,OFF,1,,KOBID2,[ END_SETUP ]\r\n",
       QStringLiteral("2行目が不正です。")},
  };
  const fs::path file = dir_.path / "Data" / "table.csv";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testing::WriteBytes(file, c.text);
    EXPECT_EQ(Texts(ImportCsv(editor, c.button, file)), Texts({c.message}));
    EXPECT_TRUE(ZgPkg().ztcp[kSlotTcp].InAuth == before.InAuth);
    EXPECT_TRUE(ZgPkg().ztcp[kSlotTcp].OutRemote == before.OutRemote);
    EXPECT_EQ(GridTexts(authGrid).join('\n').toStdString(), authRows.join('\n').toStdString());
    EXPECT_EQ(GridTexts(remoteGrid).join('\n').toStdString(), remoteRows.join('\n').toStdString());
    EXPECT_EQ(kiptel::Setup().SlotModified[kSlotTcp], 0);
  }

  // Names without their brackets, or brackets around other words, import.
  testing::WriteBytes(file, "1,BEGIN_SETUP_05,pw01\r\n2,[END],pw02\r\n3,user03,[BEGIN]_USER\r\n");
  EXPECT_EQ(Texts(ImportCsv(editor, "cmdImpExt1_0", file)),
            Texts({QStringLiteral("正常終了\r\n3件のレコードを取得しました。")}));
  EXPECT_EQ(ZgPkg().ztcp[kSlotTcp].InAuth[1].Id, "[END]");
  EXPECT_EQ(GridTexts(authGrid).size(), 4);
  kiptel::Setup().SlotModified.fill(0);
}

// "確定" of the Zengin TCP/IP tables stores no text the setup file would
// take for a section of its own: it names the box by its caption and the
// text (a password box by its caption alone: the user typed it masked),
// stores nothing, leaves the slot's modified mark as it was and the focus
// in that box, whose text stays for the user to put right.
TEST_P(FreeTextsRoad, TheZenginTcpTablesConfirmNoSectionName) {
  ReadSlots({1, kSlotTcp});
  QWidget* editor = EditorOf(kSlotTcp, QStringLiteral("frmSetupInfoZtcp"));
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(SaveSlots({1, kSlotTcp}));
  auto* authGrid = editor->findChild<QTableWidget*>(QStringLiteral("grdComDataZtcp3"));
  auto* remoteGrid = editor->findChild<QTableWidget*>(QStringLiteral("grdComDataZtcp4"));
  ASSERT_NE(authGrid, nullptr);
  ASSERT_NE(remoteGrid, nullptr);
  const ZtcpExtRecord before = ZgPkg().ztcp[kSlotTcp];
  ASSERT_EQ(kiptel::Setup().SlotModified[kSlotTcp], 0);
  const struct {
    const char* number;  // the number box of the table
    const char* box;
    QString text;
    QString message;
    bool hidden;  // a password box
  } cases[] = {
      {"txtCom3Data_0", "txtCom3Data_1", QStringLiteral("x[END_SETUP]"),
       Refused(QStringLiteral("認証ﾕｰｻﾞID"), QStringLiteral("x[END_SETUP]")), false},
      {"txtCom3Data_0", "txtCom3Data_2", QStringLiteral("[BEGIN_SETUP_05]"), RefusedHidden(QStringLiteral("認証ﾊﾟｽﾜｰﾄﾞ")),
       true},
      {"txtCom4Data_0", "txtCom4Data_5", QStringLiteral("KOB[end_user]"),
       Refused(QStringLiteral("KOB ID"), QStringLiteral("KOB[end_user]")), false},
      {"txtCom4Data_0", "txtCom4Data_6", QStringLiteral("[ BEGIN_USER ]"), RefusedHidden(QStringLiteral("KOB ﾊﾟｽﾜｰﾄﾞ")),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    const bool auth = QByteArray(c.box).startsWith("txtCom3");
    // Entry 2 loaded by its number, then the box typed over.
    ASSERT_TRUE(testing::TypeInto(Box(editor, c.number), "2"));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
    QLineEdit* box = Box(editor, c.box);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled());
    const QString loaded = box->text();
    ASSERT_FALSE(loaded.isEmpty());
    ASSERT_TRUE(testing::TypeInto(box, c.text));
    ASSERT_EQ(box->text().toStdString(), c.text.toStdString());
    const QStringList shown = Confirm(editor, auth ? "cmdDone3" : "cmdDone4");
    EXPECT_EQ(Texts(shown), Texts({c.message}));
    if (c.hidden) {
      EXPECT_FALSE(shown.join('\n').contains(c.text));
    }
    EXPECT_TRUE(ZgPkg().ztcp[kSlotTcp].InAuth == before.InAuth);
    EXPECT_TRUE(ZgPkg().ztcp[kSlotTcp].OutRemote == before.OutRemote);
    EXPECT_EQ(kiptel::Setup().SlotModified[kSlotTcp], 0);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text().toStdString(), c.text.toStdString());
    EXPECT_EQ(box->selectedText().toStdString(), c.text.toStdString());
    ASSERT_TRUE(testing::TypeInto(box, loaded));
  }
  // The texts put right, "確定" stores them.
  ASSERT_TRUE(testing::TypeInto(Box(editor, "txtCom4Data_5"), "KOB-END_USER"));
  EXPECT_EQ(Texts(Confirm(editor, "cmdDone4")), Texts({}));
  EXPECT_EQ(ZgPkg().ztcp[kSlotTcp].OutRemote[1].KobId, "KOB-END_USER");
  EXPECT_TRUE(GridTexts(remoteGrid).join('\n').contains(QStringLiteral("KOB-END_USER")));
  ASSERT_TRUE(testing::TypeInto(Box(editor, "txtCom3Data_1"), "user[2]"));
  EXPECT_EQ(Texts(Confirm(editor, "cmdDone3")), Texts({}));
  EXPECT_EQ(ZgPkg().ztcp[kSlotTcp].InAuth[1].Id, "user[2]");
  EXPECT_TRUE(GridTexts(authGrid).join('\n').contains(QStringLiteral("user[2]")));
  kiptel::Setup().SlotModified.fill(0);
}

// The remote table of the Zengin TLS board has no box that could hold such
// a text: its phone box takes digits and "/", its port box digits, typed or
// pasted (the box keeps what it held); and a CSV line with one is refused by its line number like any
// bad line, the table, its list and the modified mark unchanged.
TEST_P(FreeTextsRoad, TheZenginTlsRemoteTableTakesNoSectionName) {
  ReadSlots({1, kSlotTls});
  QWidget* editor = EditorOf(kSlotTls, QStringLiteral("frmSetupInfoZtls"));
  ASSERT_NE(editor, nullptr);
  ASSERT_NO_FATAL_FAILURE(SaveSlots({1, kSlotTls}));
  auto* grid = editor->findChild<QTableWidget*>(QStringLiteral("grdRemoteinfo"));
  ASSERT_NE(grid, nullptr);
  ASSERT_TRUE(testing::ShowTabOf(grid));
  const std::vector<TlsRemoteEntry> before = ZgPkg().ztls[kSlotTls].Remote;
  const QStringList rows = GridTexts(grid);
  ASSERT_EQ(kiptel::Setup().SlotModified[kSlotTls], 0);
  const struct {
    std::string text;
    QString message;
  } cases[] = {
      {"1,0311,10.0.0.1,5020,ccert001\r\n2,[END_USER],10.0.0.2,5020,ccert002\r\n", QStringLiteral("2行目が不正です。")},
      {"1,0311,10.0.0.1,5020,ccert001\r\n2,0312,10.0.0.2,[BEGIN_SETUP_1],ccert002\r\n",
       QStringLiteral("2行目が不正です。")},
  };
  const fs::path file = dir_.path / "Data" / "remote.csv";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    testing::WriteBytes(file, c.text);
    EXPECT_EQ(Texts(ImportCsv(editor, "cmdImpExt1_3", file)), Texts({c.message}));
    EXPECT_TRUE(SameTlsRemote(ZgPkg().ztls[kSlotTls].Remote, before));
    EXPECT_EQ(GridTexts(grid).join('\n').toStdString(), rows.join('\n').toStdString());
    EXPECT_EQ(kiptel::Setup().SlotModified[kSlotTls], 0);
  }
  for (const char* name : {"txtCom4Data_1", "txtCom4Data_2"}) {
    SCOPED_TRACE(name);
    QLineEdit* box = Box(editor, name);
    ASSERT_NE(box, nullptr);
    const std::string was = box->text().toStdString();
    ASSERT_TRUE(testing::TypeInto(box, "[END_USER]"));
    EXPECT_EQ(box->text().toStdString(), was);
    ASSERT_TRUE(testing::Paste(QStringLiteral("[END_USER]"), testing::PasteWay::CtrlV));
    EXPECT_EQ(box->text().toStdString(), was);
  }
  EXPECT_TRUE(SameTlsRemote(ZgPkg().ztls[kSlotTls].Remote, before));
  EXPECT_EQ(kiptel::Setup().SlotModified[kSlotTls], 0);
}

// The text of `box` replaced by `text` as a user replaces it: all of it
// selected, then typed over (or deleted).
bool Retype(QLineEdit* box, const QString& text) {
  return testing::TypeInto(box, text) && (!text.isEmpty() || testing::PressKey(Qt::Key_Delete));
}

// The messages a dialog script saw, as one text.
std::string Seen(const ui::DialogScript& script) {
  QStringList texts;
  for (const ui::DialogRequest& r : script.seen()) texts << r.text;
  return Texts(texts);
}

// The revocation-list entries and server-certificate passphrases of a TLS record.
std::vector<std::string> Com2Texts(const ZtlsExtRecord& r) {
  std::vector<std::string> out;
  for (const CrlEntry& c : r.Crl) out.push_back(c.Url);
  for (const ServerCertBlock& b : r.ServerCertBlocks) out.push_back(b.Passphrase);
  return out;
}

// The TLS sheet 通信(2) of slot C, entry CRL002 and certificate scert002
// chosen, saved (which clears the modified mark the choice set); the
// program's definition files installed, for the program default.
class TlsSheetRoad : public FreeTextsRoad {
 protected:
  void WriteProgramFiles() override { testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path); }
  QWidget* OpenSheet() {
    ReadSlots({1, kSlotTls});
    QWidget* editor = EditorOf(kSlotTls, QStringLiteral("frmSetupInfoZtls"));
    if (editor == nullptr) return nullptr;
    auto* crl = editor->findChild<QComboBox*>(QStringLiteral("cboCRLindex"));
    auto* cert = editor->findChild<QComboBox*>(QStringLiteral("cboConfSCERT"));
    EXPECT_TRUE(testing::ShowTabOf(crl));
    EXPECT_TRUE(testing::ChooseItem(crl, 1));
    EXPECT_TRUE(testing::ChooseItem(cert, 1));
    SaveSlots({1, kSlotTls});
    return editor;
  }
  // The sheet opened as OpenSheet opens it, its URL box holding kRefusedUrl,
  // typed; null when it does not open.
  QLineEdit* UrlBoxWithRefusedText(QWidget*& editor) {
    editor = OpenSheet();
    if (editor == nullptr) return nullptr;
    QLineEdit* box = Box(editor, "txtCRLaddress");
    EXPECT_TRUE(testing::TypeInto(box, kRefusedUrl));
    return box;
  }
  const QString kRefusedUrl = QStringLiteral("http://x/[END_USER]?a=12");

  // `leave` (a way out of the URL box `box` of `editor`, which holds the
  // refused `text`) shows the refusal once (`message`; by default the URL
  // box's) and nothing else; the program and the editor stay, the box keeps
  // the text, selected, with the focus, and the sheet's texts are still
  // `before`.
  void ExpectRefusedOnce(const std::function<bool()>& leave, QWidget* editor, QLineEdit* box, const QString& text,
                         const std::vector<std::string>& before, const QString& message = {}) {
    {
      ui::DialogScript script;
      script.ExpectMessage(message.isEmpty() ? Refused(QStringLiteral("URL"), text) : message, {});
      ASSERT_TRUE(leave());
      QApplication::processEvents();
      EXPECT_TRUE(script.done() && script.failures().isEmpty()) << Seen(script);
      EXPECT_EQ(script.seen().size(), 1u) << Seen(script);
    }
    ASSERT_TRUE(W().isVisible());
    ASSERT_EQ(ActiveChild(), editor);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text().toStdString(), text.toStdString());
    EXPECT_EQ(box->selectedText().toStdString(), text.toStdString());
    EXPECT_EQ(Com2Texts(ZgPkg().ztls[kSlotTls]), before);
  }
};

// The boxes of the TLS sheet 通信(2), the issue's road: a URL or passphrase
// holding a section name, typed, is refused on leaving the box by Tab,
// named by the box's caption (the passphrase, shown masked, by its caption
// alone); nothing is stored (the grid and the record as they were; the slot
// marked, its typing not saved) and the box keeps the text, selected, with
// the focus. The
// proxy boxes take digits alone: such a text is not taken, and the box
// keeps its number.
TEST_P(TlsSheetRoad, TheTlsBoxesRefuseASectionNameOnLeaving) {
  QWidget* editor = OpenSheet();
  ASSERT_NE(editor, nullptr);
  auto* grid = editor->findChild<QTableWidget*>(QStringLiteral("grdCRList"));
  ASSERT_NE(grid, nullptr);
  const struct {
    const char* box;
    QString text;
    QString message;  // empty: none (the text not taken)
  } cases[] = {
      {"txtCRLaddress", QStringLiteral("http://x/[END_USER]?a=12"),
       Refused(QStringLiteral("URL"), QStringLiteral("http://x/[END_USER]?a=12"))},
      {"txtPassphrase", QStringLiteral("p[END_USER]"), RefusedHidden(QStringLiteral("ﾊﾟｽﾌﾚｰｽﾞ"))},
      {"txtPassphrase", QStringLiteral("[begin_setup_05]"), RefusedHidden(QStringLiteral("ﾊﾟｽﾌﾚｰｽﾞ"))},
      {"txtProxyIP_0", QStringLiteral("[END_USER]"), {}},
      {"txtProxyPort", QStringLiteral("[END_USER]"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    QLineEdit* box = Box(editor, c.box);
    ASSERT_NE(box, nullptr);
    const std::vector<std::string> before = Com2Texts(ZgPkg().ztls[kSlotTls]);
    const QStringList rows = GridTexts(grid);
    kiptel::Setup().SlotModified.fill(0);
    const QString was = box->text();
    ASSERT_TRUE(testing::TypeInto(box, c.text));
    // (the proxy boxes take 3 and 5 characters)
    if (!c.message.isEmpty()) {
      ASSERT_EQ(box->text().toStdString(), c.text.toStdString());
    }
    {
      ui::DialogScript script;
      if (!c.message.isEmpty()) script.ExpectMessage(c.message, {});
      ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
      QApplication::processEvents();
      EXPECT_TRUE(script.done() && script.failures().isEmpty()) << Seen(script);
      if (box->echoMode() == QLineEdit::Password) {
        EXPECT_EQ(Seen(script).find(c.text.toStdString()), std::string::npos);
      }
    }
    EXPECT_EQ(Com2Texts(ZgPkg().ztls[kSlotTls]), before);
    EXPECT_EQ(GridTexts(grid).join('\n').toStdString(), rows.join('\n').toStdString());
    if (c.message.isEmpty()) {
      EXPECT_EQ(box->text().toStdString(), was.toStdString());
      ASSERT_TRUE(Retype(box, was));
      ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
      continue;
    }
    EXPECT_EQ(kiptel::Setup().SlotModified[kSlotTls], -1);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->text().toStdString(), c.text.toStdString());
    EXPECT_EQ(box->selectedText().toStdString(), c.text.toStdString());
    ASSERT_TRUE(Retype(box, was));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
  }
  // Put right, the URL is taken as it is typed and shows in the grid.
  ASSERT_TRUE(testing::TypeInto(Box(editor, "txtCRLaddress"), "http://x/END_USER?a=12"));
  {
    ui::DialogScript script;
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    QApplication::processEvents();
    EXPECT_TRUE(script.seen().empty()) << Seen(script);
  }
  EXPECT_EQ(ZgPkg().ztls[kSlotTls].Crl[1].Url, "http://x/END_USER?a=12");
  EXPECT_TRUE(GridTexts(grid).join('\n').contains(QStringLiteral("http://x/END_USER?a=12")));
  kiptel::Setup().SlotModified.fill(0);
}

// However the user leaves the URL box holding a refused text (a click into
// another box, another tab, 閉じる, a save, another slot) or would have
// what it shows replaced (KOBからの読込, ﾌｧｲﾙからの読込, ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ,
// refused before their slot picker or file dialog) or would end the program
// (ﾒｲﾝﾒﾆｭｰ → 終了, the main window's close box, refused before the questions
// of the end: the setup not saved, the certificates deleted), the refusal
// shows once, naming the box; the program, the window, its sheet and the
// slot stay, the box keeps the text, selected, with the focus, and nothing
// is stored.
TEST_P(TlsSheetRoad, EveryWayOutOfTheUrlBoxRefusesItsSectionName) {
  QWidget* editor = nullptr;
  QLineEdit* box = UrlBoxWithRefusedText(editor);
  ASSERT_NE(box, nullptr);
  auto* tabs = editor->findChild<QTabWidget*>(QStringLiteral("stabSetup"));
  ASSERT_NE(tabs, nullptr);
  const QString& text = kRefusedUrl;
  const int sheet = tabs->currentIndex();
  const std::vector<std::string> before = Com2Texts(ZgPkg().ztls[kSlotTls]);
  const struct {
    const char* way;
    std::function<bool()> leave;
  } ways[] = {
      {"click into the interval", [&] { return testing::ClickInto(Box(editor, "txtCRLinterval")); }},
      {"another tab", [&] { return testing::ClickTab(tabs, zgtls::kTabCom3); }},
      {"閉じる", [&] { return testing::Click(editor, "cmdClose"); }},
      {"save", [&] { return ChooseMenu(W(), "menuDataFileSave"); }},
      {"another slot", [&] { return ChooseMenu(W(), "menuSlotCheck_1"); }},
      {"KOBからの読込", [&] { return ChooseMenu(W(), "menuDataKobRead"); }},
      {"ﾌｧｲﾙからの読込", [&] { return ChooseMenu(W(), "menuDataFileRead"); }},
      {"ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ", [&] { return ChooseMenu(W(), "menuDataDefault"); }},
      {"終了", [&] { return ChooseMenu(W(), "menuMainQuit"); }},
      {"the main window's close box", [&] { return testing::PressCloseBox(&W()); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedOnce(w.leave, editor, box, text, before));
    EXPECT_EQ(App().CurSlot, kSlotTls);
    EXPECT_EQ(tabs->currentIndex(), sheet);
    EXPECT_EQ(kiptel::Setup().SlotModified[kSlotTls], -1);
  }
  kiptel::Setup().SlotModified.fill(0);
}

// The URL and the passphrase box holding a refused text: ﾒﾝﾃﾅﾝｽ情報 chosen
// with the keys (Alt+M, M, M), which would close the editor, refuses it once
// and opens nothing; 終了 with the editor minimised refuses it once and
// shows it: the editor shown again, its sheet, the box with the text
// selected and the focus in it.
TEST_P(TlsSheetRoad, TheMaintenanceWindowAndAMinimisedEditorShowTheRefusalOnce) {
  QWidget* editor = OpenSheet();
  ASSERT_NE(editor, nullptr);
  auto* tabs = editor->findChild<QTabWidget*>(QStringLiteral("stabSetup"));
  ASSERT_NE(tabs, nullptr);
  const int sheet = tabs->currentIndex();
  const struct {
    const char* box;
    QString text;
    QString message;
  } boxes[] = {
      {"txtCRLaddress", kRefusedUrl, Refused(QStringLiteral("URL"), kRefusedUrl)},
      {"txtPassphrase", QStringLiteral("p[END_USER]"), RefusedHidden(QStringLiteral("ﾊﾟｽﾌﾚｰｽﾞ"))},
  };
  const struct {
    const char* way;
    std::function<bool()> leave;
  } ways[] = {
      {"ﾒﾝﾃﾅﾝｽ情報 by Alt+M M M",
       [] {
         return testing::PressKey(Qt::Key_M, Qt::AltModifier) && testing::PressKey(Qt::Key_M) &&
                testing::PressKey(Qt::Key_M);
       }},
      {"終了 with the editor minimised",
       [this] {
         return testing::ClickTitleBarButton(W().Mdi()->activeSubWindow(), QStyle::SC_TitleBarMinButton) &&
                ChooseMenu(W(), "menuMainQuit");
       }},
  };
  for (const auto& b : boxes) {
    QLineEdit* box = Box(editor, b.box);
    ASSERT_NE(box, nullptr);
    const QString was = box->text();
    const std::vector<std::string> before = Com2Texts(ZgPkg().ztls[kSlotTls]);
    for (const auto& w : ways) {
      SCOPED_TRACE(std::string(b.box) + ", " + w.way);
      ASSERT_TRUE(testing::TypeInto(box, b.text));
      ASSERT_NO_FATAL_FAILURE(ExpectRefusedOnce(w.leave, editor, box, b.text, before, b.message));
      EXPECT_FALSE(W().Mdi()->activeSubWindow()->isMinimized());
      EXPECT_EQ(tabs->currentIndex(), sheet);
      EXPECT_EQ(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::MaintInfo)), false);
    }
    ASSERT_TRUE(Retype(box, was));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
  }
  kiptel::Setup().SlotModified.fill(0);
}

// The program's end on the issue's road: slot C given the program default,
// CRL001 chosen and "[END_USER]" typed into the URL box of 通信(2) (which
// is grey until an entry is chosen). 終了 and the main window's
// close box each refuse the text once, before the end asks anything: the
// program, the editor and the box's text stay, selected, with the focus.
// Put right, the end asks its usual questions (the certificates' deletion
// last), and OK to them ends the program.
TEST_P(TlsSheetRoad, TheProgramsEndRefusesTheUrlBoxFirst) {
  QWidget* editor = EditorOf(kSlotTls, QStringLiteral("frmSetupInfoZtls"));
  ASSERT_NE(editor, nullptr);
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk({kSlotTls});
    ASSERT_TRUE(ChooseMenu(W(), "menuDataDefault"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << Seen(script);
  }
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlotTls], kFlagSet);
  ASSERT_TRUE(fs::is_directory(App().paths.CertDir)) << "the TLS board's certificate folder";
  auto* crl = editor->findChild<QComboBox*>(QStringLiteral("cboCRLindex"));
  ASSERT_TRUE(testing::ShowTabOf(crl));
  ASSERT_TRUE(testing::ChooseItem(crl, 0));
  QLineEdit* box = Box(editor, "txtCRLaddress");
  ASSERT_TRUE(testing::TypeInto(box, "[END_USER]"));
  const QString text = box->text();
  ASSERT_TRUE(text.contains(QStringLiteral("[END_USER]"))) << text.toStdString();
  const std::vector<std::string> before = Com2Texts(ZgPkg().ztls[kSlotTls]);
  const struct {
    const char* way;
    std::function<bool()> end;
  } ways[] = {
      {"終了", [&] { return ChooseMenu(W(), "menuMainQuit"); }},
      {"the main window's close box", [&] { return testing::PressCloseBox(&W()); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    ASSERT_NO_FATAL_FAILURE(ExpectRefusedOnce(w.end, editor, box, text, before));
    EXPECT_TRUE(fs::is_directory(App().paths.CertDir));
  }
  ASSERT_TRUE(Retype(box, QStringLiteral("http://x/END_USER")));
  ShownFileDialogs answers;  // (each question answered with OK)
  ASSERT_TRUE(ChooseMenu(W(), "menuMainQuit"));
  ASSERT_FALSE(answers.messages.isEmpty());
  EXPECT_EQ(answers.messages.back().toStdString(), "証明書を削除します。よろしいですか？") << Texts(answers.messages);
  EXPECT_FALSE(answers.messages.join('\n').contains(QStringLiteral("[END_USER]"))) << Texts(answers.messages);
  EXPECT_FALSE(W().isVisible());
  EXPECT_FALSE(fs::exists(App().paths.CertDir));
}

// A click on ﾕｰｻﾞｰ情報 while the URL box holds a refused text, at any pace
// (a quick click whose release comes before or after the program has turned
// to its press, a slow press): the refusal comes first, once, and the
// button does nothing (no dialog opens); the box keeps the text, selected,
// with the focus. The quick click again and again, so that a dependence on
// its timing shows. Put right, the same click opens the dialog.
TEST_P(TlsSheetRoad, AClickOnUserInformationAtAnyPaceComesAfterTheRefusal) {
  using testing::ClickPace;
  QWidget* editor = nullptr;
  QLineEdit* box = UrlBoxWithRefusedText(editor);
  ASSERT_NE(box, nullptr);
  auto* user = editor->findChild<QAbstractButton*>(QStringLiteral("cmdUser"));
  ASSERT_NE(user, nullptr);
  const QString& text = kRefusedUrl;
  const struct {
    ClickPace pace;
    int times;
  } paces[] = {{ClickPace::Quick, 20}, {ClickPace::QuickEventsBetween, 3}, {ClickPace::Slow, 3}};
  for (const auto& p : paces) {
    for (int i = 0; i < p.times; ++i) {
      SCOPED_TRACE(std::string(testing::ClickPaceName(p.pace)) + " #" + std::to_string(i + 1));
      ui::DialogScript script;
      script.ExpectMessage(Refused(QStringLiteral("URL"), text), {});
      const QStringList opened = testing::ClosingEveryModal([&] {
        EXPECT_TRUE(testing::ClickAtPace(user, p.pace, [&script] { return !script.seen().empty(); }));
      });
      QApplication::processEvents();
      EXPECT_TRUE(script.done() && script.failures().isEmpty()) << Seen(script);
      EXPECT_EQ(script.seen().size(), 1u) << Seen(script);
      EXPECT_TRUE(opened.isEmpty()) << opened.join(QStringLiteral(", ")).toStdString();
      ASSERT_EQ(ActiveChild(), editor);
      EXPECT_TRUE(box->hasFocus());
      EXPECT_EQ(box->text().toStdString(), text.toStdString());
      EXPECT_EQ(box->selectedText().toStdString(), text.toStdString());
    }
  }
  ASSERT_TRUE(Retype(box, QStringLiteral("http://x/END_USER?a=12")));
  ui::DialogScript none;
  const QStringList opened =
      testing::ClosingEveryModal([&] { EXPECT_TRUE(testing::ClickAtPace(user, ClickPace::Quick)); });
  EXPECT_EQ(opened.join(QStringLiteral(", ")).toStdString(), "frmUserInfo");
  EXPECT_TRUE(none.seen().empty()) << Seen(none);
  kiptel::Setup().SlotModified.fill(0);
}

// Opening a menu of the menu bar and closing it again is not leaving the
// URL box: with a refused text in it, every menu opens by its access key
// (under X by a click too) and closes with Esc without a word, the box
// keeping the focus and the text. From the menu bar on to another control
// (Alt+D, Esc, a click into the interval) the box is left: the refusal
// comes, once, and the box has the focus again.
TEST_P(TlsSheetRoad, OpeningAndClosingAMenuIsNotLeavingTheUrlBox) {
  QWidget* editor = nullptr;
  QLineEdit* box = UrlBoxWithRefusedText(editor);
  ASSERT_NE(box, nullptr);
  const QString& text = kRefusedUrl;
  ASSERT_EQ(box->text().toStdString(), text.toStdString());
  const int menus = testing::EveryMenuLeavesTheBoxAsItWas(W(), box, [box] { return box->text(); });
  EXPECT_GE(menus, 6);  // ﾒｲﾝﾒﾆｭｰ, ﾃﾞｰﾀ, 表示, 印刷, ｵﾌﾟｼｮﾝ and ﾍﾙﾌﾟ at least
  ui::DialogScript script;
  script.ExpectMessage(Refused(QStringLiteral("URL"), text), {});
  ASSERT_TRUE(testing::PressKey(Qt::Key_D, Qt::AltModifier));
  ASSERT_TRUE(testing::PressKey(Qt::Key_Escape));
  ASSERT_TRUE(W().menuBar()->hasFocus());
  ASSERT_TRUE(testing::ClickInto(Box(editor, "txtCRLinterval")));
  QApplication::processEvents();
  EXPECT_TRUE(script.done() && script.failures().isEmpty()) << Seen(script);
  EXPECT_EQ(script.seen().size(), 1u) << Seen(script);
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(box->text().toStdString(), text.toStdString());
  EXPECT_EQ(box->selectedText().toStdString(), text.toStdString());
  kiptel::Setup().SlotModified.fill(0);
}

// A printout while the URL box holds a refused text (the window waits,
// disabled, and shows again) refuses nothing: the box keeps the text and,
// after the printout, the focus; the entry its value.
TEST_P(TlsSheetRoad, APrintoutLeavesTheUrlBoxsRefusedTextWithoutAWord) {
  QWidget* editor = nullptr;
  QLineEdit* box = UrlBoxWithRefusedText(editor);
  ASSERT_NE(box, nullptr);
  const QString& text = kRefusedUrl;
  const std::vector<std::string> before = Com2Texts(ZgPkg().ztls[kSlotTls]);
  {
    testing::ScopedEnv pdf("KIPTEL_PRINT_PDF", (dir_.path / "tls.pdf").string());
    ui::DialogScript script;
    ASSERT_TRUE(ChooseMenu(W(), "menuPrintExec"));
    QApplication::processEvents();
    EXPECT_TRUE(script.seen().empty()) << Seen(script);
  }
  EXPECT_TRUE(fs::exists(dir_.path / "tls.pdf"));
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(box->text().toStdString(), text.toStdString());
  EXPECT_EQ(Com2Texts(ZgPkg().ztls[kSlotTls]), before);
  kiptel::Setup().SlotModified.fill(0);
}

// The hands of a user who means to make slot C a BSC slot: ｵﾌﾟｼｮﾝ →
// ｽﾛｯﾄの設定, in the slot picker ﾌﾟﾛﾄｺﾙ / LAN設定, there slot C's list set to
// "BSC系" and OK, Yes to the question whether to clear its data, then the
// picker cancelled. While they live they act on each window as it comes;
// the windows met and the messages shown, in order.
class ProtocolChangeHands {
 public:
  ProtocolChangeHands() {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      messages << r.text;
      return ui::DialogResponse{r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok, {}};
    });
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  ~ProtocolChangeHands() { ui::Dialogs::SetAnswerer(nullptr); }
  ProtocolChangeHands(const ProtocolChangeHands&) = delete;
  ProtocolChangeHands& operator=(const ProtocolChangeHands&) = delete;

  QStringList windows;
  QStringList messages;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == met_) return;
    met_ = modal;
    windows << modal->objectName();
    // (acted on in a pass of the event loop of its own, so that a window
    // the action opens is met in turn)
    QTimer::singleShot(0, modal, [this, modal] { Act(modal); });
  }
  void Act(QWidget* w) {
    if (w->objectName() == QStringLiteral("FrmProLanSetup")) {
      auto* list = w->findChild<QComboBox*>(QStringLiteral("PCombo_%1").arg(kSlotTls - 1));
      EXPECT_TRUE(testing::ChooseItem(list, 0));  // "BSC系"
      EXPECT_TRUE(testing::Click(w, "cmdOk"));
    } else if (w->objectName() == QStringLiteral("frmSlotSetup")) {
      // back in the picker once the protocols are set
      EXPECT_TRUE(testing::Click(w, windows.size() == 1 ? "cmdProtLanSt" : "cmdCancel"));
    } else {
      ADD_FAILURE() << "unexpected window " << w->objectName().toStdString();
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    }
  }
  QTimer timer_;
  QPointer<QWidget> met_;
};

// ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定 while the URL box holds a refused text: its
// ﾌﾟﾛﾄｺﾙ / LAN設定, changing the protocol of the slot shown, clears the
// slot's data and shows the editor again from the cleared record, the typed
// text gone without a word. The command refuses the text before its slot
// picker, as the reads do: the refusal once, no window opens; the box keeps
// the text, selected, with the focus; the slot keeps its protocol and its
// data.
TEST_P(TlsSheetRoad, TheSlotSettingsRefuseTheUrlBoxsTextBeforeTheirPicker) {
  QWidget* editor = nullptr;
  QLineEdit* box = UrlBoxWithRefusedText(editor);
  ASSERT_NE(box, nullptr);
  const QString& text = kRefusedUrl;
  const std::vector<std::string> before = Com2Texts(ZgPkg().ztls[kSlotTls]);
  QtSlotPicker realPicker;
  Ui().slotPicker = &realPicker;
  QStringList windows, messages;
  {
    ProtocolChangeHands hands;
    EXPECT_TRUE(ChooseMenu(W(), "menuOptionSlot"));
    QApplication::processEvents();
    windows = hands.windows;
    messages = hands.messages;
  }
  Ui().slotPicker = &picker_;
  EXPECT_EQ(Texts(messages), Texts({Refused(QStringLiteral("URL"), text)}));
  EXPECT_TRUE(windows.isEmpty()) << windows.join(QStringLiteral(", ")).toStdString();
  EXPECT_EQ(App().SlotProtocol[kSlotTls], 83);
  EXPECT_EQ(kiptel::Setup().SlotLoaded[kSlotTls], kFlagSet);
  EXPECT_EQ(Com2Texts(ZgPkg().ztls[kSlotTls]), before);
  ASSERT_EQ(ActiveChild(), editor);
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(box->text().toStdString(), text.toStdString());
  EXPECT_EQ(box->selectedText().toStdString(), text.toStdString());
  kiptel::Setup().SlotModified.fill(0);
}

// A ZIP package with the member `name` holding `bytes` and the other
// members of `zip` as they are.
std::vector<std::uint8_t> WithMember(const std::vector<std::uint8_t>& zip, const std::string& name,
                                     const std::vector<std::uint8_t>& bytes) {
  std::vector<ZipEntry> entries;
  EXPECT_EQ(ZipListBuffer(zip, entries), ZipError::None);
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members{{name, bytes}};
  for (const ZipEntry& e : entries) {
    if (e.name == name) continue;
    std::vector<std::uint8_t> other;
    EXPECT_EQ(ZipReadMemberFromBuffer(zip, e.name, 1 << 20, other), ZipError::None);
    members.emplace_back(e.name, std::move(other));
  }
  std::vector<std::uint8_t> out;
  EXPECT_EQ(ZipWriteBuffer(members, out), ZipError::None);
  return out;
}
std::vector<std::uint8_t> WithSystemConf(const std::vector<std::uint8_t>& zip, const std::string& text) {
  return WithMember(zip, "system.conf", std::vector<std::uint8_t>(text.begin(), text.end()));
}

// `zip` with `from` in the text of its member `name` replaced by `to`; a
// name "cert.zip/..." is a member of the archive "cert.zip" inside it.
std::vector<std::uint8_t> Replaced(const std::vector<std::uint8_t>& zip, const std::string& name,
                                   const std::string& from, const std::string& to) {
  const std::string inner = "cert.zip/";
  if (name.starts_with(inner))
    return WithMember(zip, "cert.zip", Replaced(testing::Member(zip, "cert.zip"), name.substr(inner.size()), from, to));
  const std::vector<std::uint8_t> bytes = testing::Member(zip, name.c_str());
  std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << name << ": " << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return WithMember(zip, name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A secret holding a section name in a package from the board (the TLS
// passphrase of scert002, an authentication password of the TCP/IP
// board): the save and 閉じる refuse it naming its field alone; no message
// shows the secret.
TEST_P(FreeTextsRoad, ASecretFromTheBoardIsNamedWithoutItsText) {
  const std::vector<std::uint8_t> tls = sim.memory(kSlotTls).values[devsim::xfer::kPackageOut];
  std::string conf;
  {
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(ZipReadMemberFromBuffer(tls, "system.conf", 1 << 20, bytes), ZipError::None);
    conf.assign(bytes.begin(), bytes.end());
  }
  const std::size_t scert2 = conf.find("scert2=ON,");
  ASSERT_NE(scert2, std::string::npos) << conf;
  conf.insert(scert2 + 10, "p[END_USER]");
  const struct {
    int slot;
    const char* editor;
    std::vector<std::uint8_t> package;
    std::string secret;
    QString field;
    std::function<void()> putRight;  // (the record, for the next case)
  } cases[] = {
      {kSlotTls, "frmSetupInfoZtls", WithSystemConf(tls, conf), "p[END_USER]", QStringLiteral("scert2の2番目の項目"),
       [] { ZgPkg().ztls[kSlotTls].ServerCertBlocks[1].Passphrase.clear(); }},
      {kSlotTcp, "frmSetupInfoZtcp", WithSystemConf(ZipEmptyArchive(), "filever=1\nin_auth=1,user01,pw[END_USER]\n"),
       "pw[END_USER]", QStringLiteral("in_auth=1の3番目の項目"),
       [] { ZgPkg().ztcp[kSlotTcp].InAuth[0].Password = "pw"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.editor);
    sim.memory(c.slot).values[devsim::xfer::kPackageOut] = c.package;
    ReadSlots({1, c.slot});
    const fs::path file = dir_.path / "Data" / "secret.cfg5";
    const QString list =
        DataCommand("menuDataFileSave", {1, c.slot}, file, ui::DlgKind::SaveFile,
                    {kNewSaveFailed + QStringLiteral("\r\n") + ui::FromCp932(GetSlotName(c.slot)) + QStringLiteral("の拡張ﾊﾟﾗﾒｰﾀは保存できません。\r\n") +
                     RefusedHidden(c.field)});
    EXPECT_TRUE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
    QWidget* editor = EditorOf(c.slot, QString::fromLatin1(c.editor));
    ASSERT_NE(editor, nullptr);
    ShownFileDialogs dialogs;
    ASSERT_TRUE(testing::Click(editor, "cmdClose"));
    EXPECT_EQ(Texts(dialogs.messages), Texts({RefusedHidden(c.field)}));
    EXPECT_EQ(ActiveChild(), editor);
    for (const QString& m : dialogs.messages) EXPECT_FALSE(m.contains(QString::fromStdString(c.secret)));
    c.putRight();
    kiptel::Setup().SlotModified.fill(0);
    ASSERT_NO_FATAL_FAILURE(SelectSlot(1));
  }
}

// What a control of a sheet shows as chosen: a box its text, a list its
// item, a grid its current row.
QString Chosen(QWidget* w) {
  if (auto* box = qobject_cast<QLineEdit*>(w)) return box->text();
  if (auto* list = qobject_cast<QComboBox*>(w)) return list->currentText();
  if (auto* grid = qobject_cast<QTableWidget*>(w)) return QString::number(grid->currentRow());
  return QStringLiteral("(no such control)");
}

// A text of a Zengin package that no setup file can carry, from the board,
// leads each refusal of it to where it is put right: KOBへの書込, ﾌｧｲﾙへの
// 保存 and 閉じる, from the overview, each name it once (a password by its
// place alone) and then show the sheet of its table, with its entry chosen
// and the focus in the box of its field.
TEST_P(FreeTextsRoad, ARefusedPackageTextIsShownOnItsSheetAtItsEntry) {
  const std::vector<std::uint8_t> tcp = sim.memory(kSlotTcp).values[devsim::xfer::kPackageOut];
  const std::vector<std::uint8_t> tls = sim.memory(kSlotTls).values[devsim::xfer::kPackageOut];
  const struct {
    int slot;
    const char* editor;
    std::vector<std::uint8_t> package;
    QString message;
    QString sheet;
    const char* chooser;  // the entry's number box or list
    QString chosen;
    const char* box;  // where the focus is put
  } cases[] = {
      {kSlotTcp, "frmSetupInfoZtcp", Replaced(tcp, "system.conf", "TOKYO-0001,kobpass1", "TOKYO-0001,[END_USER]"),
       RefusedHidden(QStringLiteral("out_remote=1の13番目の項目")), QStringLiteral("通信(4)"), "txtCom4Data_0",
       QStringLiteral("1"), "txtCom4Data_6"},
      {kSlotTcp, "frmSetupInfoZtcp", Replaced(tcp, "system.conf", "0662345678", "06[END_USER]"),
       Refused(QStringLiteral("out_remote=2の2番目の項目"), QStringLiteral("06[END_USER]")), QStringLiteral("通信(4)"),
       "txtCom4Data_0", QStringLiteral("2"), "txtCom4Data_1"},
      {kSlotTcp, "frmSetupInfoZtcp", Replaced(tcp, "system.conf", "kobuser02,pass0002", "kobuser02,p[BEGIN_SETUP_05]"),
       RefusedHidden(QStringLiteral("in_auth=2の3番目の項目")), QStringLiteral("通信(3)"), "txtCom3Data_0",
       QStringLiteral("2"), "txtCom3Data_2"},
      {kSlotTls, "frmSetupInfoZtls", Replaced(tls, "system.conf", "scert2=ON,", "scert2=ON,p[END_USER]"),
       RefusedHidden(QStringLiteral("scert2の2番目の項目")), QStringLiteral("通信(2)"), "cboConfSCERT",
       QStringLiteral("scert002"), "txtPassphrase"},
      {kSlotTls, "frmSetupInfoZtls", Replaced(tls, "cert.zip/Rcert/CRL.txt", "demo-ca.crl", "[END_USER].crl"),
       Refused(QStringLiteral("crl1の1番目の項目"), QStringLiteral("http://crl.example.jp/[END_USER].crl")),
       QStringLiteral("通信(2)"), "cboCRLindex", QStringLiteral("CRL001"), "txtCRLaddress"},
      {kSlotTls, "frmSetupInfoZtls", Replaced(tls, "system.conf", "0312345678", "03[END_USER]"),
       Refused(QStringLiteral("out_remote=1の2番目の項目"), QStringLiteral("03[END_USER]")), QStringLiteral("通信(3)"),
       "txtCom4Data_0", QStringLiteral("1"), "txtCom4Data_1"},
      {kSlotTls, "frmSetupInfoZtls",
       Replaced(tls, "cert.zip/Scert/scert001/CipherSuites.txt", "TLS_AES_128_GCM", "TLS_[END_USER]"),
       Refused(QStringLiteral("ciphersuiteの1番目の項目"), QStringLiteral("TLS_[END_USER]_SHA256")),
       QStringLiteral("暗号ｽｲｰﾄ"), "grdCiphersuite", QStringLiteral("2"), "grdCiphersuite"},
  };
  const struct {
    const char* name;
    std::function<bool(QWidget* editor)> refused;
  } ways[] = {
      {"KOBへの書込", [this](QWidget*) { return ChooseMenu(W(), "menuDataKobWrite"); }},
      {"ﾌｧｲﾙへの保存", [this](QWidget*) { return ChooseMenu(W(), "menuDataFileSave"); }},
      {"閉じる", [](QWidget* editor) { return testing::Click(editor, "cmdClose"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    kiptel::Setup().SlotModified.fill(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    sim.memory(c.slot).values[devsim::xfer::kPackageOut] = c.package;
    ReadSlots({1, c.slot});
    QWidget* editor = EditorOf(c.slot, QString::fromLatin1(c.editor));
    ASSERT_NE(editor, nullptr);
    auto* tabs = editor->findChild<QTabWidget*>(QStringLiteral("stabSetup"));
    ASSERT_NE(tabs, nullptr);
    for (const auto& w : ways) {
      SCOPED_TRACE(w.name);
      if (tabs->currentIndex() != 0) {
        ASSERT_TRUE(testing::ChooseTab(tabs, 0));
      }
      ShownFileDialogs dialogs;
      ASSERT_TRUE(w.refused(editor));
      QApplication::processEvents();
      EXPECT_EQ(Texts(dialogs.messages), Texts({c.message}));
      ASSERT_EQ(ActiveChild(), editor);
      EXPECT_EQ(tabs->tabText(tabs->currentIndex()).toStdString(), c.sheet.toStdString());
      EXPECT_EQ(Chosen(editor->findChild<QWidget*>(QString::fromLatin1(c.chooser))).toStdString(),
                c.chosen.toStdString());
      EXPECT_TRUE(testing::hands_detail::WaitFor([&] {
        return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->objectName() == c.box;
      })) << "the focus is on " << testing::hands_detail::Named(QApplication::focusWidget()).toStdString();
    }
  }
  kiptel::Setup().SlotModified.fill(0);
}

// A setup file whose Zengin package line holds a text no save can carry
// (written by hand, or by another program) is refused by the read for that
// slot, named in the save's words (a password by its place alone, never
// its text); the slot keeps what it held, and every other slot reads from
// its own section, slot 5 too when the text is "[BEGIN_SETUP_5]".
TEST_P(FreeTextsRoad, AFileWhosePackageTextNoSaveCarriesIsRefusedForItsSlot) {
  ReadSlots({1, 5, kSlotTcp, kSlotTls});
  const fs::path saved = dir_.path / "Data" / "saved.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveSlots({1, 5, kSlotTcp, kSlotTls}));
  const std::string bytes = testing::ReadBytes(saved);
  const std::vector<std::uint8_t> slot5(kiptel::Setup().Record(5).Bytes().begin(), kiptel::Setup().Record(5).Bytes().end());
  const struct {
    int slot;
    std::string from, to;
    QString refusal;
    std::string secret;  // shown in no message
  } cases[] = {
      {kSlotTcp, "in_auth=1,kobuser01,pass0001", "in_auth=1,kobuser01,[BEGIN_SETUP_05]",
       RefusedHidden(QStringLiteral("in_auth=1の3番目の項目")), "[BEGIN_SETUP_05]"},
      {kSlotTcp, "TOKYO-0001,kobpass1", "TOKYO-0001,[END_USER]", RefusedHidden(QStringLiteral("out_remote=1の13番目の項目")),
       "[END_USER]"},
      {kSlotTls, "crl1=http://crl.example.jp/demo-ca.crl", "crl1=http://x/[BEGIN_SETUP_5]",
       Refused(QStringLiteral("crl1の1番目の項目"), QStringLiteral("http://x/[BEGIN_SETUP_5]")), {}},
  };
  const fs::path file = dir_.path / "Data" / "edited.cfg5";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    std::string edited = bytes;
    ASSERT_NE(edited.find(c.from), std::string::npos);
    edited.replace(edited.find(c.from), c.from.size(), c.to);
    testing::WriteBytes(file, edited);
    kiptel::Setup().SlotModified.fill(0);
    ASSERT_NO_FATAL_FAILURE(Start());
    // The slot holds the board's data, which the read keeps.
    ReadSlots({1, c.slot});
    kiptel::Setup().SlotModified.fill(0);
    const std::vector<std::uint8_t> held(kiptel::Setup().Record(c.slot).Bytes().begin(),
                                         kiptel::Setup().Record(c.slot).Bytes().end());
    const ZtcpExtRecord tcpHeld = ZgPkg().ztcp[kSlotTcp];
    const ZtlsExtRecord tlsHeld = ZgPkg().ztls[kSlotTls];
    testing::MismatchWatch mismatch;
    const QString list = DataCommand(
        "menuDataFileRead", {5, c.slot}, file, ui::DlgKind::OpenFile,
        {QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙの次のｽﾛｯﾄを読み込めませんでした。これらのｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報は変更していません。\r\n") +
         QString::fromStdString(file.string()) + QStringLiteral("\r\n") + ui::FromCp932(GetSlotName(c.slot)) +
         QStringLiteral(": ") + c.refusal});
    EXPECT_EQ(mismatch.shown, 0);
    EXPECT_TRUE(list.contains(QStringLiteral("正常終了"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
    if (!c.secret.empty()) {
      EXPECT_FALSE(list.contains(QString::fromStdString(c.secret)));
    }
    EXPECT_EQ(kiptel::Setup().SlotLoaded[5], kFlagSet);
    EXPECT_TRUE(std::equal(slot5.begin(), slot5.end(), kiptel::Setup().Record(5).Bytes().begin()));
    EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(c.slot)], kFlagSet);
    EXPECT_TRUE(std::equal(held.begin(), held.end(), kiptel::Setup().Record(c.slot).Bytes().begin()));
    if (c.slot == kSlotTcp) {
      EXPECT_TRUE(ZgPkg().ztcp[kSlotTcp].InAuth == tcpHeld.InAuth);
      EXPECT_TRUE(ZgPkg().ztcp[kSlotTcp].OutRemote == tcpHeld.OutRemote);
    } else {
      EXPECT_EQ(Com2Texts(ZgPkg().ztls[kSlotTls]), Com2Texts(tlsHeld));
    }
  }
  kiptel::Setup().SlotModified.fill(0);
}

// The SNMP agent texts travel as the bytes of the slot's extension area,
// which no reader takes for a line: a section name entered as one comes
// back whole from the file, and every slot with it.
TEST_P(FreeTextsRoad, AnSnmpTextWithASectionNameReadsBackWholeWithEverySlot) {
  ReadSlots({1, 2, 3});
  QWidget* editor = ActiveChild();
  ASSERT_NE(editor, nullptr);
  auto* use = editor->findChild<QComboBox*>(QStringLiteral("cboSnmp"));
  ASSERT_NE(use, nullptr);
  ASSERT_TRUE(testing::ShowTabOf(use));
  ASSERT_TRUE(testing::ChooseItem(use, 0));  // "有効"
  const QString name = QStringLiteral("[BEGIN_SETUP_3]");
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::Input, {}, {}, {ui::DlgAnswer::Ok, name});
    ASSERT_TRUE(testing::Click(editor, "cmdSnmp_0"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  auto shownText = [this] {
    auto* box = ActiveChild() ? ActiveChild()->findChild<QPlainTextEdit*>(QStringLiteral("txtSnmp_0")) : nullptr;
    return box != nullptr ? box->toPlainText() : QString();
  };
  ASSERT_EQ(shownText(), name);
  const fs::path file = dir_.path / "Data" / "snmp.cfg5";
  EXPECT_TRUE(DataCommand("menuDataFileSave", {1, 2, 3}, file, ui::DlgKind::SaveFile).contains(QStringLiteral("正常終了")));
  std::vector<std::vector<std::uint8_t>> records;
  for (int s = 1; s <= 3; ++s)
    records.emplace_back(kiptel::Setup().Record(s).Bytes().begin(), kiptel::Setup().Record(s).Bytes().end());

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(SelectSlot(1));
  Trigger("menuMainSetupEdit");
  ASSERT_NE(ActiveChild(), nullptr);
  testing::MismatchWatch mismatch;
  const QString list = DataCommand("menuDataFileRead", {1, 2, 3}, file, ui::DlgKind::OpenFile);
  EXPECT_EQ(mismatch.shown, 0);
  EXPECT_TRUE(list.contains(QStringLiteral("正常終了"))) << list.toStdString();
  EXPECT_FALSE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
  for (int s = 1; s <= 3; ++s) {
    SCOPED_TRACE(s);
    const auto& r = records[static_cast<std::size_t>(s - 1)];
    EXPECT_TRUE(std::equal(r.begin(), r.end(), kiptel::Setup().Record(s).Bytes().begin()));
  }
  EXPECT_EQ(shownText(), name);
}

INSTANTIATE_TEST_SUITE_P(Lan, FreeTextsRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const auto& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Lan, TlsSheetRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

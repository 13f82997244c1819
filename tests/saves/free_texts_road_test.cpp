// The free texts a setup file carries on lines of its own making (the user
// information, the texts of a Zengin package's lines), the user's way on the
// demo unit: a text the file's readers would take for a section of the file
// ("[BEGIN_SETUP_3]", "[END_USER]"...) is refused where it is entered and by
// every save, naming the field and the text, so that no save writes a file
// that reads back wrong; a file an earlier version wrote with such a text
// reads every slot from its own section. (The custom text has the same rule
// in tests/editors/custom/road_test.cpp; the SNMP texts travel as the bytes
// of the extension area, which no reader takes for a line.)
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/services/errmsg.h"
#include "app/sheets/userinfo.h"
#include "app/zgpkg/record.h"
#include "platform/cp932.h"
#include "platform/zipfile.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/mismatch_watch.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::ChooseMenu;

constexpr int kSlotTcp = 9;  // the demo unit's Zengin TCP/IP board

// The refusal of a text holding a section name: the rule, then the field
// and the text.
QString Refused(const QString& field, const QString& text) {
  return QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む文字列は設定できません。\r\n") +
         field + QStringLiteral("：") + text;
}
const QString kSaveFailed = QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。元のﾌｧｲﾙは変更していません。");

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
};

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
  // The road: the system name taken back, the dialog stores it, and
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
// section name in it reads back whole, every slot from its own section; a
// save of it is refused naming the field and the text, and the file stays.
TEST_P(FreeTextsRoad, UserInformationFromAnEarlierFileReadsWholeAndIsNotSavedAgain) {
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
  ASSERT_NE(ActiveChild(), nullptr);
  testing::MismatchWatch mismatch;
  const QString list = DataCommand("menuDataFileRead", {1, 2, 3, 4}, file, ui::DlgKind::OpenFile);
  EXPECT_EQ(mismatch.shown, 0);
  EXPECT_TRUE(list.contains(QStringLiteral("正常終了"))) << list.toStdString();
  EXPECT_FALSE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
  for (int s = 1; s <= 4; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)], kFlagSet);
    const auto& r = records[static_cast<std::size_t>(s - 1)];
    EXPECT_TRUE(std::equal(r.begin(), r.end(), kiptel::Setup().Record(s).Bytes().begin()));
  }
  EXPECT_EQ(ProgramUserInfo().sysName, "[BEGIN_SETUP_3]");
  EXPECT_EQ(ProgramUserInfo().party[0].syozoku, "[END_USER]");
  EXPECT_EQ(ProgramUserInfo().party[0].fax, "G");

  const fs::path again = dir_.path / "Data" / "again.cfg5";
  DataCommand("menuDataFileSave", {1, 2, 3, 4}, again, ui::DlgKind::SaveFile,
              {kSaveFailed + QStringLiteral("\r\n") + QString::fromStdString(again.string()) +
               QStringLiteral("\r\nﾕｰｻﾞｰ情報は保存できません。\r\n") +
               Refused(QStringLiteral("ｼｽﾃﾑ名"), QStringLiteral("[BEGIN_SETUP_3]"))},
              false);
  EXPECT_FALSE(fs::exists(again));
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

}  // namespace
}  // namespace kiptel

// Saves and printouts that cannot be written say only what is so, the
// user's way on the demo unit read from the device simulator through the
// real main window:
//   - ﾌｧｲﾙへの保存 of the setup editor and of the maintenance window into a
//     folder no file may be made in: under a new name the box names the file
//     and the cause and says nothing of an old file, since there was none;
//     over a file that is there it says that file did not change, and it
//     did not;
//   - 印刷実行 into a PDF file whose folder is not there, or is a file: the box
//     names that folder and says so, not that a file was not found;
//   - ﾌｧｲﾙへの保存 with a name typed into the save dialog whose folder is not
//     there, or is a file: the dialog refuses it in a box over itself and
//     stays, the slot picker never asked;
//   - ﾌｧｲﾙへの保存 of the whole unit past the file-size limit: the program
//     lives on and tells the file and the limit, the set saved before and
//     the records read stay.
#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/printing/printer.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_dialog.h"
#include "tests/support/hostile_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/program_road.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

// The cause of a file refused in a read-only folder: a read-only mount, or
// a folder without write permission.
bool SaysReadOnly(const QString& text) {
  return text.endsWith(QStringLiteral("\r\n読み取り専用の場所です。")) ||
         text.endsWith(QStringLiteral("\r\nｱｸｾｽが許可されていません。"));
}

class RefusedSavesRoad : public testing::ProgramRoad {
 protected:
  RefusedSavesRoad() : ProgramRoad({"refusedsaves", devsim::demo_codes(), true, true, true, 0}) {
    devsim::load_demo(sim);
  }

  // A data command of the active window, its file dialog answered with
  // `file`, the picker's OK on `chosen`: the texts of the boxes that
  // followed (`boxes` of them).
  QStringList DataCommand(const char* menu, const std::vector<int>& chosen, const fs::path& file, ui::DlgKind dialog,
                          int boxes) {
    ui::DialogScript script;
    script.Expect(dialog, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    for (int n = 0; n < boxes; ++n) script.ExpectMessage({}, {});
    picker_.ExpectOk(chosen);
    EXPECT_TRUE(testing::ChooseMenu(W(), menu)) << menu;
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << menu << script.failures().join('\n').toStdString();
    QStringList texts;
    for (std::size_t i = 1; i < script.seen().size(); ++i) texts << script.seen()[i].text;
    return texts;
  }

  // ﾃﾞｰﾀ → ﾌｧｲﾙへの保存 of the active window, each name of `refused` typed
  // into its save dialog and refused there: a box over the dialog, under
  // its title (closed with OK; a question whether to replace the name, which
  // is no refusal, answered No), the dialog staying and the slot picker not
  // asked. Then `good`, a name in the dialog's folder, saves (the picker's
  // OK on slot 1, the result list "正常終了"). The boxes' texts, in order.
  QStringList RefusedInTheSaveDialog(const std::vector<const char*>& refused, const char* good) {
    const std::size_t asked = picker_.modes().size();  // the slot picker's showings so far
    // The save dialog and, while it is open, its boxes show for real; the
    // boxes after it are kept and answered with OK.
    bool shown = true;
    QStringList after;
    ui::Dialogs::SetAnswerer([&](const ui::DialogRequest& r) {
      ui::DialogResponse a;
      if (r.kind == ui::DlgKind::SaveFile || (shown && r.kind == ui::DlgKind::Message)) {
        a.show = true;
      } else {
        after << r.text;
        a.answer = r.kind == ui::DlgKind::Message ? ui::DlgAnswer::Ok : ui::DlgAnswer::Cancel;
      }
      return a;
    });
    struct Unset {
      ~Unset() { ui::Dialogs::SetAnswerer(nullptr); }
    } unset;
    QStringList said;
    bool saved = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          ASSERT_NE(qobject_cast<QFileDialog*>(dlg), nullptr) << dlg->metaObject()->className();
          for (const char* name : refused) {
            SCOPED_TRACE(name);
            QString title;
            const QWidget* over = nullptr;
            testing::WithModal(
                [&](QWidget* modal) {
                  auto* box = qobject_cast<QMessageBox*>(modal);
                  ASSERT_NE(box, nullptr) << modal->metaObject()->className();
                  said << box->text().remove(QChar(0x200B));
                  title = box->windowTitle();
                  over = box->parentWidget();
                  QAbstractButton* ok = box->button(QMessageBox::Ok);
                  EXPECT_NE(ok, nullptr) << "a question came: " << said.back().toStdString();
                  EXPECT_TRUE(testing::Click(ok != nullptr ? ok : box->button(QMessageBox::No)));
                },
                [&] { testing::ChooseFileByName(dlg, QString::fromUtf8(name)); });
            EXPECT_EQ(over, dlg) << "the box does not stand over the dialog";
            EXPECT_EQ(title, dlg->windowTitle());
            ASSERT_TRUE(dlg->isVisible()) << "the dialog took the name";
          }
          EXPECT_EQ(picker_.modes().size(), asked) << "the slot picker was asked";
          shown = false;
          picker_.ExpectOk({1});
          testing::ChooseFileByName(dlg, QString::fromUtf8(good));
          saved = !dlg->isVisible();
        },
        [&] { Trigger("menuDataFileSave"); });
    EXPECT_TRUE(saved) << "the dialog did not take a name in its own folder";
    EXPECT_EQ(after.size(), 1) << after.join('\n').toStdString();  // the result list
    EXPECT_TRUE(!after.isEmpty() && after[0].contains(QStringLiteral("正常終了"))) << after.join('\n').toStdString();
    EXPECT_TRUE(fs::is_regular_file(fs::path(App().paths.DataDir) / good));
    return said;
  }

  // ﾌｧｲﾙへの保存 of the active window into a read-only folder, under a new
  // name and then over a file that is there: the box begins with
  // `headline` (and says the old file did not change only over the file),
  // names the file and says why; `boxes` boxes come (the refusal, and the
  // result list after it).
  void ExpectReadOnlyRefusals(const QString& headline, const char* extension, const std::vector<int>& chosen,
                              int boxes) {
    const fs::path locked = dir_.path / "locked";
    fs::create_directories(locked);
    const fs::path old = locked / (std::string("old") + extension);
    testing::WriteBytes(old, "the file saved before");
    const fs::path fresh = locked / (std::string("new") + extension);
    testing::ReadOnlyFolder folder(locked);
    if (!folder.Holds()) GTEST_SKIP() << "no folder can be made read-only here";
    const QString kept = QStringLiteral("元のﾌｧｲﾙは変更していません。");
    {
      SCOPED_TRACE("new name");
      const QStringList texts = DataCommand("menuDataFileSave", chosen, fresh, ui::DlgKind::SaveFile, boxes);
      ASSERT_EQ(texts.size(), boxes);
      EXPECT_TRUE(texts[0].startsWith(headline + QStringLiteral("\r\n") + QString::fromStdString(fresh.string()) +
                                      QStringLiteral("\r\n")))
          << texts[0].toStdString();
      EXPECT_FALSE(texts[0].contains(kept)) << texts[0].toStdString();
      EXPECT_TRUE(SaysReadOnly(texts[0])) << texts[0].toStdString();
      EXPECT_FALSE(fs::exists(fresh));
    }
    {
      SCOPED_TRACE("file there");
      const QStringList texts = DataCommand("menuDataFileSave", chosen, old, ui::DlgKind::SaveFile, boxes);
      ASSERT_EQ(texts.size(), boxes);
      EXPECT_TRUE(texts[0].startsWith(headline + kept + QStringLiteral("\r\n") +
                                      QString::fromStdString(old.string()) + QStringLiteral("\r\n")))
          << texts[0].toStdString();
      EXPECT_TRUE(SaysReadOnly(texts[0])) << texts[0].toStdString();
      EXPECT_EQ(testing::ReadBytes(old), "the file saved before");
    }
  }
};

TEST_P(RefusedSavesRoad, ASetupFileSaveIntoAReadOnlyFolderSpeaksOfAnOldFileOnlyWhenThereIsOne) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  ExpectReadOnlyRefusals(QStringLiteral("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。"), ".cfg5", {1}, 2);
}

TEST_P(RefusedSavesRoad, AMaintenanceSaveIntoAReadOnlyFolderSpeaksOfAnOldFileOnlyWhenThereIsOne) {
  Trigger("menuMainMaintMaint");
  SelectSlot(1);
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk({1});
    Trigger("menuDataKobRead");
    ASSERT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_TRUE(script.seen().back().text.startsWith(QStringLiteral("正常終了"))) << script.seen().back().text.toStdString();
  }
  ExpectReadOnlyRefusals(QStringLiteral("ﾒﾝﾃﾅﾝｽﾌｧｲﾙを書き込めませんでした。"), ".mnt3", {}, 1);
}

// 印刷実行 of the setup editor into a PDF file whose folder is not there (also
// two folders deep), or is a file: one box names that folder, and nothing is
// written.
TEST_P(RefusedSavesRoad, APrintoutIntoNoFolderNamesThatFolder) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  const fs::path afile = dir_.path / "afile";
  testing::WriteBytes(afile, "a file, not a folder");
  const struct {
    const char* name;
    fs::path pdf;
    fs::path folder;  // the folder the box names
    const char* cause;
  } cases[] = {
      {"missing folder", dir_.path / "none" / "p.pdf", dir_.path / "none", "ﾌｫﾙﾀﾞが見つかりません。"},
      {"two missing", dir_.path / "none" / "nor" / "p.pdf", dir_.path / "none", "ﾌｫﾙﾀﾞが見つかりません。"},
      {"folder is a file", afile / "p.pdf", afile, "ﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::DialogScript script;
    script.ExpectMessage(QStringLiteral("PDFﾌｧｲﾙを書き込めませんでした。\r\n") + QString::fromStdString(c.pdf.string()) +
                             QStringLiteral("\r\n") + QString::fromStdString(c.folder.string()) +
                             QStringLiteral("\r\n") + QString::fromUtf8(c.cause),
                         QStringLiteral("TQPlw"));
    setenv(ui::kPrintPdfEnv, c.pdf.c_str(), 1);
    Trigger("menuPrintExec");
    unsetenv(ui::kPrintPdfEnv);
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_FALSE(fs::exists(c.pdf));
  }
  EXPECT_EQ(testing::ReadBytes(afile), "a file, not a folder");
  EXPECT_FALSE(W().Frame().Waiting());
}

// ﾃﾞｰﾀ → ﾌｧｲﾙへの保存 of the setup editor, the save dialog (its folder
// "Data") given a name whose folder is not there ("無い/新.cfg5"), or is a
// file: a box over the dialog, under its title, names that folder and says
// why; the dialog stays, nothing is written and the slot picker is not
// asked. A name in a folder that is there then saves.
TEST_P(RefusedSavesRoad, TheSaveDialogRefusesANameWhoseFolderIsNotThere) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  const fs::path data = fs::path(App().paths.DataDir).lexically_normal();
  testing::WriteBytes(data / "afile", "a file, not a folder");
  const struct {
    const char* typed;
    fs::path folder;  // the folder the box names
    const char* cause;
  } cases[] = {
      {"無い/新.cfg5", data / "無い", "ﾌｫﾙﾀﾞが見つかりません。"},
      {"無い/下/新.cfg5", data / "無い", "ﾌｫﾙﾀﾞが見つかりません。"},
      {"afile/新.cfg5", data / "afile", "ﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。"},
  };
  std::vector<const char*> typed;
  for (const auto& c : cases) typed.push_back(c.typed);
  const QStringList said = RefusedInTheSaveDialog(typed, "新.cfg5");
  ASSERT_EQ(said.size(), std::size(cases));
  for (std::size_t n = 0; n < std::size(cases); ++n)
    EXPECT_EQ(said[static_cast<qsizetype>(n)].toStdString(), cases[n].folder.string() + "\n" + cases[n].cause);
  EXPECT_FALSE(fs::exists(data / "無い"));
  EXPECT_EQ(testing::ReadBytes(data / "afile"), "a file, not a folder");
}

// The same save dialog given a name under which something stands that is
// no plain file: a FIFO, a socket, a link to a device, a device typed by its
// whole path and a link to a FIFO. The box names the file and says
// "通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。" before any question
// whether to replace it; the dialog stays and nothing changes.
TEST_P(RefusedSavesRoad, TheSaveDialogRefusesANameThatIsNoPlainFile) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  const fs::path data = fs::path(App().paths.DataDir).lexically_normal();
  testing::MakeHostile(data / "fifo.cfg5", testing::Hostile::Fifo);
  testing::MakeHostile(data / "sock.cfg5", testing::Hostile::Socket);
  fs::create_symlink("/dev/null", data / "null.cfg5");
  fs::create_symlink(data / "fifo.cfg5", data / "tofifo.cfg5");
  const struct {
    const char* typed;
    std::string file;  // the file the box names
  } cases[] = {
      {"fifo.cfg5", (data / "fifo.cfg5").string()},
      {"sock.cfg5", (data / "sock.cfg5").string()},
      {"null.cfg5", (data / "null.cfg5").string()},
      {"/dev/null", "/dev/null"},
      {"tofifo.cfg5", (data / "tofifo.cfg5").string()},
  };
  std::vector<const char*> typed;
  for (const auto& c : cases) typed.push_back(c.typed);
  const QStringList said = RefusedInTheSaveDialog(typed, "plain.cfg5");
  ASSERT_EQ(said.size(), std::size(cases));
  for (std::size_t n = 0; n < std::size(cases); ++n)
    EXPECT_EQ(said[static_cast<qsizetype>(n)].toStdString(),
              cases[n].file + "\n通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。");
  EXPECT_TRUE(fs::is_fifo(data / "fifo.cfg5"));
  EXPECT_TRUE(fs::is_symlink(data / "null.cfg5") && fs::is_symlink(data / "tofifo.cfg5"));
}

// ﾌｧｲﾙへの保存 of every slot of the demo unit read from the device, as
// "big.cfg5" over the set saved before, past the file-size limit ("ulimit
// -f"; its signal left as the program set it, which must not end it): one
// box names the file (and the file of the set that failed, when another)
// and the cause, the limit in it; the set saved before stays byte for byte
// with no work file beside it, the slots keep their marks, and with the
// limit lifted the same save writes the records read, as before.
TEST_P(RefusedSavesRoad, ASaveOfTheUnitPastTheFileSizeLimitIsToldAndTheRecordsStay) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  const fs::path data = fs::path(App().paths.DataDir).lexically_normal();
  const fs::path file = data / "big.cfg5";
  QStringList texts = DataCommand("menuDataFileSave", devsim::demo_slots(), file, ui::DlgKind::SaveFile, 1);
  ASSERT_EQ(texts.size(), 1);
  ASSERT_TRUE(texts[0].startsWith(QStringLiteral("正常終了"))) << texts[0].toStdString();
  const std::string saved = testing::ReadBytes(file);
  const std::map<std::string, std::string> set = testing::FilesIn(data);
  const SlotFlags modified = kiptel::Setup().SlotModified;
  const std::uintmax_t limit = saved.size() / 2;
  {
    const testing::FileSizeLimit past(limit, testing::FileSizeSignal::AsItIs);
    texts = DataCommand("menuDataFileSave", devsim::demo_slots(), file, ui::DlgKind::SaveFile, 2);
  }
  ASSERT_TRUE(W().isVisible());
  ASSERT_EQ(texts.size(), 2);
  const std::string told = texts[0].toStdString();
  EXPECT_EQ(told.rfind("ｾｯﾄｱｯﾌﾟﾌｧｲﾙを保存できませんでした。元のﾌｧｲﾙは変更していません。\r\n" + file.string() + "\r\n", 0), 0u)
      << told;
  EXPECT_TRUE(texts[0].endsWith(QString::fromStdString("\r\n" + testing::PastFileSizeLimit(limit)))) << told;
  EXPECT_TRUE(texts[1].contains(QStringLiteral("ｴﾗｰ終了"))) << texts[1].toStdString();
  EXPECT_EQ(testing::FilesIn(data), set);
  EXPECT_EQ(kiptel::Setup().SlotModified, modified);

  texts = DataCommand("menuDataFileSave", devsim::demo_slots(), file, ui::DlgKind::SaveFile, 1);
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].startsWith(QStringLiteral("正常終了"))) << texts[0].toStdString();
  EXPECT_EQ(testing::ReadBytes(file), saved);
}

INSTANTIATE_TEST_SUITE_P(Lan, RefusedSavesRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

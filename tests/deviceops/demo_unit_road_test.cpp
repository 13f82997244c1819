// The demo unit (a TQ-5180 whose slots hold every protocol) read from the
// device simulator into the real main window, driven by a user's hands:
//   - the journal window's decryption (its journal board, slot A, brings
//     its cipher key): "ｼﾞｬｰﾅﾙﾌｧｲﾙ操作" from the maintenance menu, the names
//     typed into the window's boxes and "実行" clicked. A large journal
//     decrypts under the busy window with its progress in the status bar;
//     an output name typed over a file that is there is asked about in the
//     save dialog's words (No keeps the file and decrypts nothing), while a
//     name the save dialog gave (it asked already) is not asked about again;
//     a name under which a FIFO, a folder or a link to /dev/zero is, is
//     told as what it is, not as a journal not found;
//   - ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定 → ﾌﾟﾛﾄｺﾙ / LAN設定 and OK with nothing changed:
//     slot B keeps its custom protocol (82), which its list cannot show;
//   - ｽﾛｯﾄｺﾋﾟｰ: a destination typed or pasted into the list is refused as no
//     destination, also when it spells an item; one chosen from the list is
//     taken;
//   - 印刷実行 while the journal window, which prints nothing, is the active
//     one: it is grey, and no PDF file is written;
//   - each child window, the security window first: the data and print
//     commands it cannot carry out are grey while it is the active one (no
//     slot picker whose OK does nothing); a setup editor opened next offers
//     them again, and KOBからの読込 reads.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/deviceops/journal.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/windows/translations.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/slotpicker.h"
#include "platform/aescrypt.h"
#include "platform/cp932.h"
#include "app/services/qt/printing/printer.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_dialog.h"
#include "tests/support/hostile_files.h"
#include "tests/support/private_folders.h"
#include "tests/support/program_road.h"
#include "tests/support/service_road.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Road;

constexpr int kSlotA = 10;  // the demo unit's journal board (code 81)

class DemoUnitRoad : public testing::ProgramRoad {
 protected:
  DemoUnitRoad() : ProgramRoad({"demo_unit_road", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }
  // ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定 → ﾌﾟﾛﾄｺﾙ / LAN設定 (the real slot picker):
  // `rows` acts on the dialog, then OK, and the picker is cancelled; no
  // question or message comes.
  void InTheProtocolDialog(const std::function<void(QWidget* dlg)>& rows) {
    QtSlotPicker realPicker;
    Ui().slotPicker = &realPicker;
    ui::DialogScript none;
    testing::WithModal(
        [&](QWidget* pick) {
          testing::WithModal(
              [&](QWidget* dlg) {
                rows(dlg);
                EXPECT_TRUE(testing::Click(dlg, "cmdOk"));
              },
              [&] { EXPECT_TRUE(testing::Click(pick, "cmdProtLanSt")); });
          EXPECT_TRUE(testing::Click(pick, "cmdCancel"));
        },
        [&] { Trigger("menuOptionSlot"); });
    EXPECT_TRUE(none.failures().isEmpty()) << none.failures().join('\n').toStdString();
    Ui().slotPicker = &picker_;
  }
  // The unit read from the device, then slot A's journal window opened
  // through the maintenance menu (`win`); `key` the slot's journal key the
  // read brought.
  void OpenJournalWindow(QWidget*& win, std::string& key) {
    ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
    SelectSlot(kSlotA);
    Trigger("menuMaintJournalOperation");
    win = W().findChild<QWidget*>(QStringLiteral("frmJournalOperation"));
    ASSERT_NE(win, nullptr);
    key = JournalCipherKeySource()(kSlotA);
    ASSERT_FALSE(key.empty()) << "the read brought no journal key";
  }
  void SetUp() override {
    ProgramRoad::SetUp();
    // Qt's Japanese texts, as the program installs them at its start.
    translator_ = ui::InstallQtTranslations();
  }
  void TearDown() override {
    if (translator_ != nullptr) {
      QCoreApplication::removeTranslator(translator_);
      delete translator_;
    }
    ProgramRoad::TearDown();
  }

  // `box` of the journal window holds `text`, typed over what it held.
  void TypeInto(QWidget* win, const char* box, const fs::path& text) {
    auto* e = win->findChild<QLineEdit*>(QString::fromLatin1(box));
    ASSERT_TRUE(testing::ClickInto(e));
    ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Delete));
    ASSERT_TRUE(testing::Type(QString::fromStdString(text.string())));
    ASSERT_EQ(e->text().toStdString(), text.string());
  }

  QTranslator* translator_ = nullptr;
};

// The busy window and the status bar as they show while the decryption
// runs.
struct Watched {
  QStringList busy;      // the busy window's texts, as it shows
  QStringList progress;  // the texts of status-bar panels 2 and 3
};

TEST_P(DemoUnitRoad, ALargeJournalDecryptsUnderTheBusyWindowAndAReplacedOutputIsAsked) {
  QWidget* win = nullptr;
  std::string key;
  ASSERT_NO_FATAL_FAILURE(OpenJournalWindow(win, key));
  // A journal of 8 MB, sealed with the slot's key as the board seals it.
  std::vector<std::uint8_t> plain(8u << 20);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>('A' + i % 26);
  const fs::path journal = dir_.path / "Data" / "CodedJTS.bin";
  const fs::path out = dir_.path / "Data" / "journal.txt";
  ASSERT_EQ(AesCryptEncryptToFile(plain, Cp932ToUtf8Lossy(JournalPassword(key)), journal), AesCryptStatus::Ok);
  testing::WriteBytes(out, std::string("kept"));

  Watched seen;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* busy = W().findChild<QDialog*>(QStringLiteral("frmBusy")); busy != nullptr && busy->isVisible()) {
      const QString text = busy->findChild<QLabel*>(QStringLiteral("lblBusyMsg"))->text();
      if (seen.busy.isEmpty() || seen.busy.back() != text) seen.busy << text;
    }
    const QString panels = W().Panel(2)->text() + QLatin1Char('|') + W().Panel(3)->text();
    if (panels != QStringLiteral("|") && (seen.progress.isEmpty() || seen.progress.back() != panels)) seen.progress << panels;
  });
  watch.start();

  ASSERT_NO_FATAL_FAILURE(TypeInto(win, "txtJnlOpe_0", journal));
  ASSERT_NO_FATAL_FAILURE(TypeInto(win, "txtJnlOpe_1", out));
  const QString question =
      QStringLiteral("%1 は既に存在します。\n置き換えますか?").arg(QString::fromStdString(out.filename().string()));
  // No: the file stays, nothing is decrypted.
  {
    ui::DialogScript script;
    script.ExpectMessage(question, {}, ui::DlgAnswer::No);
    ASSERT_TRUE(testing::Click(win, "cmdJnlOpe_2"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_FALSE(script.seen().empty());
    EXPECT_EQ(script.seen()[0].defaultAnswer, ui::DlgAnswer::No);
    EXPECT_EQ(script.seen()[0].buttons, ui::DlgButtons::YesNo);
  }
  EXPECT_TRUE(testing::ReadBytes(out) == "kept") << "the file kept is gone";
  EXPECT_TRUE(seen.busy.isEmpty());
  // Yes: decrypted under the busy window, the progress going up.
  {
    ui::DialogScript script;
    script.ExpectMessage(question, {}, ui::DlgAnswer::Yes);
    script.ExpectMessage(QStringLiteral("ｼﾞｬｰﾅﾙﾌｧｲﾙを復号しました。"), {});
    ASSERT_TRUE(testing::Click(win, "cmdJnlOpe_2"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  EXPECT_EQ(seen.busy, QStringList{QStringLiteral("ｼﾞｬｰﾅﾙﾌｧｲﾙ復号中")});
  ASSERT_FALSE(seen.progress.isEmpty());
  for (const QString& p : seen.progress)
    EXPECT_TRUE(p.startsWith(QStringLiteral("復号中です|"))) << p.toStdString();
  EXPECT_TRUE(seen.progress.join(' ').contains(QStringLiteral("%"))) << seen.progress.join(" / ").toStdString();
  EXPECT_EQ(W().findChild<QDialog*>(QStringLiteral("frmBusy")), nullptr);
  EXPECT_TRUE(W().Panel(2)->text().isEmpty());
  const std::string decrypted = testing::ReadBytes(out);
  EXPECT_TRUE(decrypted.size() == plain.size() && std::equal(plain.begin(), plain.end(), decrypted.begin()));

  // The name the save dialog gave: no second question.
  seen = {};
  fs::remove(out);
  testing::WriteBytes(out, std::string("kept"));
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::SaveFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(out.string())});
    script.ExpectMessage(QStringLiteral("ｼﾞｬｰﾅﾙﾌｧｲﾙを復号しました。"), {});
    ASSERT_TRUE(testing::Click(win, "cmdJnlOpe_1"));
    ASSERT_TRUE(testing::Click(win, "cmdJnlOpe_2"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  EXPECT_EQ(testing::ReadBytes(out).size(), plain.size()) << "not decrypted";
}

// "実行" of the decryption with a name under which something other than a
// file is (a FIFO, never waited for; a folder; a link to /dev/zero): the box
// names it and says what it is, under the window's headline of a failed
// decryption, never "not found"; a name with nothing behind it is "not
// found" and no more. Nothing is written under the output name.
TEST_P(DemoUnitRoad, AJournalNameThatIsNoFileIsNotCalledMissing) {
  SelectSlot(kSlotA);
  Trigger("menuMaintJournalOperation");
  QWidget* win = W().findChild<QWidget*>(QStringLiteral("frmJournalOperation"));
  ASSERT_NE(win, nullptr);
  const fs::path dir = dir_.path / "Data";
  const fs::path out = dir / "journal.txt";
  ASSERT_NO_FATAL_FAILURE(TypeInto(win, "txtJnlOpe_1", out));
  const QString notAFile = QStringLiteral("通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。");
  const struct {
    const char* name;
    testing::Hostile kind;  // (the missing name: none made)
    bool missing;
  } cases[] = {
      {"fifo", testing::Hostile::Fifo, false},
      {"folder", testing::Hostile::Folder, false},
      {"link to /dev/zero", testing::Hostile::DevZero, false},
      {"nothing", testing::Hostile::Empty, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path journal = dir / (std::string(testing::HostileName(c.kind)) + ".bin");
    if (!c.missing) testing::MakeHostile(journal, c.kind);
    ASSERT_NO_FATAL_FAILURE(TypeInto(win, "txtJnlOpe_0", journal));
    ui::DialogScript script;
    script.ExpectMessage(c.missing ? QStringLiteral("暗号ｼﾞｬｰﾅﾙﾌｧｲﾙが見つかりません。")
                                   : QStringLiteral("ｼﾞｬｰﾅﾙﾌｧｲﾙの復号に失敗しました。\r\n") +
                                         QString::fromStdString(journal.string()) + QStringLiteral("\r\n") + notAFile,
                         {});
    testing::HangWatch watch(std::string("decryption of ") + c.name, 60);
    ASSERT_TRUE(testing::Click(win, "cmdJnlOpe_2"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_FALSE(fs::exists(out));
  }
}

// "実行" of the decryption of a journal sealed with the slot's key, its
// output named in a folder that is not there (also two deep), or under a
// file: the box names the output and that folder and says what it is, as
// every writer of the program does, before any work: no busy window, no
// progress, nothing decrypted, nothing made on the way.
TEST_P(DemoUnitRoad, AJournalOutputIntoNoFolderIsToldBeforeTheWork) {
  QWidget* win = nullptr;
  std::string key;
  ASSERT_NO_FATAL_FAILURE(OpenJournalWindow(win, key));
  const fs::path dir = dir_.path / "Data";
  const fs::path journal = dir / "CodedJTS.bin";
  ASSERT_EQ(AesCryptEncryptToFile(std::vector<std::uint8_t>(1u << 20, 'J'), Cp932ToUtf8Lossy(JournalPassword(key)),
                                  journal),
            AesCryptStatus::Ok);
  const fs::path afile = dir / "afile";
  testing::WriteBytes(afile, "a file, not a folder");
  ASSERT_NO_FATAL_FAILURE(TypeInto(win, "txtJnlOpe_0", journal));

  Watched seen;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* busy = W().findChild<QDialog*>(QStringLiteral("frmBusy")); busy != nullptr && busy->isVisible())
      seen.busy << busy->findChild<QLabel*>(QStringLiteral("lblBusyMsg"))->text();
    const QString panels = W().Panel(2)->text() + W().Panel(3)->text();
    if (!panels.isEmpty()) seen.progress << panels;
  });
  watch.start();
  const struct {
    const char* name;
    fs::path out;
    fs::path folder;  // the folder the box names
    const char* cause;
  } cases[] = {
      {"missing folder", dir / "none" / "journal.txt", dir / "none", "ﾌｫﾙﾀﾞが見つかりません。"},
      {"two missing", dir / "none" / "nor" / "journal.txt", dir / "none", "ﾌｫﾙﾀﾞが見つかりません。"},
      {"folder is a file", afile / "journal.txt", afile, "ﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(TypeInto(win, "txtJnlOpe_1", c.out));
    ui::DialogScript script;
    script.ExpectMessage(QStringLiteral("ｼﾞｬｰﾅﾙﾌｧｲﾙの復号に失敗しました。\r\n") + QString::fromStdString(c.out.string()) +
                             QStringLiteral("\r\n") + QString::fromStdString(c.folder.string()) +
                             QStringLiteral("\r\n") + QString::fromUtf8(c.cause),
                         {});
    ASSERT_TRUE(testing::Click(win, "cmdJnlOpe_2"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(seen.busy.isEmpty()) << seen.busy.join(" / ").toStdString();
    EXPECT_TRUE(seen.progress.isEmpty()) << seen.progress.join(" / ").toStdString();
    EXPECT_FALSE(fs::exists(c.out));
  }
  watch.stop();
  EXPECT_FALSE(fs::exists(dir / "none"));
  EXPECT_EQ(testing::ReadBytes(afile), "a file, not a folder");
}

// ﾌｧｲﾙ名指定 of 暗号ｼﾞｬｰﾅﾙﾌｧｲﾙ名 (the open dialog of the folder "Data" below
// the working folder, the program's folder), a name typed that stands in
// the folder but leads to no file: links that lead round in a circle, and
// /dev/zero by a relative path that climbs past "/". The dialog takes each
// into the box, never calling it missing, and 実行 names it and says what it
// is, as for a FIFO.
TEST_P(DemoUnitRoad, AJournalNameTypedThatStandsInTheFolderReachesTheWindow) {
  SelectSlot(kSlotA);
  Trigger("menuMaintJournalOperation");
  QWidget* win = W().findChild<QWidget*>(QStringLiteral("frmJournalOperation"));
  ASSERT_NE(win, nullptr);
  // (the program starts in its folder)
  struct Back {
    fs::path to;
    ~Back() {
      std::error_code ec;
      fs::current_path(to, ec);
    }
  } back{fs::current_path()};
  fs::current_path(dir_.path);
  const fs::path data = fs::current_path() / "Data";
  ASSERT_NO_FATAL_FAILURE(TypeInto(win, "txtJnlOpe_1", data / "journal.txt"));
  testing::MakeHostile(data / "loop.bin", testing::Hostile::LinkLoop);
  testing::MakeHostile(data / "fifo.bin", testing::Hostile::Fifo);
  // As many steps up as the folder is deep, and more.
  std::string up;
  for (const fs::path& part : data.relative_path()) up += part.empty() ? "" : "../";
  up += "../../dev/zero";
  const QString notAFile = QStringLiteral("通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。");
  const struct {
    QString typed;
    fs::path file;  // the file the box names
    QString cause;
  } cases[] = {
      {QStringLiteral("loop.bin"), data / "loop.bin", QStringLiteral("ﾘﾝｸが循環しています。")},
      {QString::fromStdString(up), data.string() + "/" + up, notAFile},
      {QStringLiteral("fifo.bin"), data / "fifo.bin", notAFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    testing::HangWatch watch("ﾌｧｲﾙ名指定 of " + c.typed.toStdString(), 60);
    QStringList refused;  // the dialog's own boxes
    ui::Dialogs::SetAnswerer([](const ui::DialogRequest& r) {
      ui::DialogResponse a;
      a.show = r.kind == ui::DlgKind::OpenFile;
      return a;
    });
    testing::WithModal(
        [&](QWidget* dlg) {
          refused = testing::ClosingEveryModal([&] { testing::ChooseFileByName(dlg, c.typed); });
          if (dlg->isVisible()) qobject_cast<QDialog*>(dlg)->reject();
        },
        [&] { EXPECT_TRUE(testing::Click(win, "cmdJnlOpe_0")); });
    ui::Dialogs::SetAnswerer(nullptr);
    ASSERT_TRUE(refused.isEmpty()) << "the dialog refused the name: " << refused.join(' ').toStdString();
    // (the name as the dialog gives it: below the folder "Data" as the
    // dialog names it, a path that climbs past "/" with its steps up cut
    // to the ones above "/")
    const QString shown = win->findChild<QLineEdit*>(QStringLiteral("txtJnlOpe_0"))->text();
    EXPECT_EQ(fs::absolute(shown.toStdString()).lexically_normal(), c.file.lexically_normal()) << shown.toStdString();
    ui::DialogScript script;
    script.ExpectMessage(QStringLiteral("ｼﾞｬｰﾅﾙﾌｧｲﾙの復号に失敗しました。\r\n") + shown + QStringLiteral("\r\n") + c.cause, {});
    ASSERT_TRUE(testing::Click(win, "cmdJnlOpe_2"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  EXPECT_FALSE(fs::exists(data / "journal.txt"));
}

// ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定 → ﾌﾟﾛﾄｺﾙ / LAN設定, OK with nothing changed: slot B
// holds the custom protocol (82), which the lists of slots 1 to C do not
// offer (its row shows "全銀TLS"); it keeps 82, in memory and in the ini
// file, and no question comes.
TEST_P(DemoUnitRoad, OkInTheProtocolDialogKeepsTheCodeOfARowLeftAlone) {
  constexpr int kSlotB = 11;
  ASSERT_EQ(App().ini.SlotTable[kSlotB].itejun, 82);
  bool shown = false;
  InTheProtocolDialog([&](QWidget* dlg) {
    shown = true;
    auto* row = dlg->findChild<QComboBox*>(QStringLiteral("PCombo_%1").arg(kSlotB - 1));
    EXPECT_TRUE(row != nullptr && row->currentText() == QStringLiteral("全銀TLS"));
  });
  ASSERT_TRUE(shown);
  EXPECT_EQ(App().ini.SlotTable[kSlotB].itejun, 82);
  EXPECT_EQ(App().SlotProtocol[kSlotB], 82);
  EXPECT_EQ(GetIniString("SLOT_INFO_11", "itejun", App().paths.IniPath), "82");
}

// Every folder the program makes for the certificates (they hold keys) is
// private (0700) on every road: the start makes slot C's tree, KOBからの読込
// of slot C puts the board's tree in its place, and ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定 →
// ﾌﾟﾛﾄｺﾙ / LAN設定 making slot 7 a TLS slot makes its tree.
TEST_P(DemoUnitRoad, EveryCertificateFolderIsPrivateOnEveryRoad) {
  constexpr int kSlotC = 12, kSlot7 = 7;
  const fs::path root = App().paths.CertDir;
  ASSERT_TRUE(fs::is_directory(root / "SlotC" / "Ccert" / "ccert001"));
  EXPECT_EQ(testing::FoldersNotPrivate(root), std::vector<std::string>{});

  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1, kSlotC}));
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlotC], kFlagSet);
  ASSERT_TRUE(fs::is_regular_file(root / "SlotC" / "Scert" / "scert001" / "server.pem"));
  EXPECT_EQ(testing::FoldersNotPrivate(root), std::vector<std::string>{});
  // (the editor closed, so that the slot settings change no slot shown)
  kiptel::Setup().SlotModified.fill(0);
  ASSERT_TRUE(testing::Click(ActiveChild(), "cmdClose"));

  // (no question: slot 7 holds no data)
  InTheProtocolDialog([&](QWidget* dlg) {
    auto* row = dlg->findChild<QComboBox*>(QStringLiteral("PCombo_%1").arg(kSlot7 - 1));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(testing::ChooseItem(row, row->findText(QStringLiteral("全銀TLS"))));
  });
  ASSERT_EQ(App().ini.SlotTable[kSlot7].itejun, 83);
  ASSERT_TRUE(fs::is_directory(root / "Slot7" / "Scert" / "scert002"));
  EXPECT_EQ(testing::FoldersNotPrivate(root), std::vector<std::string>{});

}

// Certificate folders an earlier version made open to the group and others
// (0755: the root, slot C's tree, a folder a board's archive brought) are
// private after the next start, and the program's own roads keep them so;
// a folder outside the tree that a link in it leads to stays as it was.
TEST_P(DemoUnitRoad, CertificateFoldersAnEarlierVersionLeftOpenArePrivateAfterTheStart) {
  const fs::path root = App().paths.CertDir;
  ASSERT_TRUE(fs::is_directory(root / "SlotC" / "Ccert" / "ccert001"));
  const fs::path brought = root / "SlotC" / "Ccert" / "ccert002";
  fs::create_directory(brought);
  const fs::path outside = dir_.path / "outside";
  fs::create_directory(outside);
  fs::create_directory_symlink(outside, root / "SlotC" / "Rcert" / "linked");
  std::vector<fs::path> folders{root};
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_directory() && !e.is_symlink()) folders.push_back(e.path());
  for (const fs::path& f : folders) fs::permissions(f, fs::perms(0755));
  fs::permissions(outside, fs::perms(0755));
  ASSERT_GE(folders.size(), 9u);

  ASSERT_NO_FATAL_FAILURE(Start());
  // (the link gone, so that only folders are listed)
  fs::remove(root / "SlotC" / "Rcert" / "linked");
  EXPECT_EQ(testing::FoldersNotPrivate(root), std::vector<std::string>{});
  EXPECT_EQ(fs::status(outside).permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_TRUE(fs::is_directory(brought));
}

// ｽﾛｯﾄｺﾋﾟｰ of slot 1 (BSC): "ｽﾛｯﾄA" typed, or pasted, into "ｺﾋﾟｰ先 ｽﾛｯﾄ" and
// OK is "ｺﾋﾟｰ先が不正です。" and copies nothing, the dialog staying open;
// ｽﾛｯﾄA chosen from the list and OK goes on to the copy (the question a
// copy between protocols asks, answered No).
TEST_P(DemoUnitRoad, ACopyTargetTypedIntoTheListIsNoTarget) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  SelectSlot(1);
  QWidget* ed = ActiveChild();
  ASSERT_NE(ed, nullptr);
  const auto slotA = [] {
    const auto bytes = std::as_const(kiptel::Setup()).Record(kSlotA).Bytes();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  };
  const std::vector<std::uint8_t> before = slotA();
  const QString name = QStringLiteral("ｽﾛｯﾄA");
  const QString refused = QStringLiteral("ｺﾋﾟｰ先が不正です。");
  testing::WithModal(
      [&](QWidget* dlg) {
        auto* list = dlg->findChild<QComboBox*>(QStringLiteral("cboCopy_1"));
        ASSERT_NE(list, nullptr);
        ASSERT_GE(list->findText(name), 0);
        const struct {
          const char* how;
          bool paste;
        } ways[] = {{"typed", false}, {"pasted", true}};
        for (const auto& way : ways) {
          SCOPED_TRACE(way.how);
          ASSERT_TRUE(testing::ClickInto(list));
          ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
          ASSERT_TRUE(testing::PressKey(Qt::Key_Delete));
          if (way.paste) {
            QApplication::clipboard()->setText(name);
            ASSERT_TRUE(testing::PressKey(Qt::Key_V, Qt::ControlModifier));
          } else {
            ASSERT_TRUE(testing::Type(name));
          }
          ASSERT_EQ(list->currentText().toStdString(), name.toStdString());
          ui::DialogScript script;
          script.ExpectMessage(refused, {});
          ASSERT_TRUE(testing::Click(dlg, "cmdOk"));
          EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
          EXPECT_TRUE(dlg->isVisible());
        }
        // Chosen from the list: the copy goes on to its question.
        ASSERT_TRUE(testing::ChooseItem(list, list->findText(name)));
        {
          ui::DialogScript script;
          script.ExpectMessage(QStringLiteral("異なるプロトコルの通信パラメータがコピーされてしまいます。\r\n続行しますか？"),
                               {}, ui::DlgAnswer::No);
          ASSERT_TRUE(testing::Click(dlg, "cmdOk"));
          EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
        }
        EXPECT_TRUE(testing::Click(dlg, "cmdCancel"));
      },
      [&] { ASSERT_TRUE(testing::Click(ed, "cmdSlotCopy")); });
  EXPECT_TRUE(slotA() == before) << "slot A was copied over";
}

// ｼﾞｬｰﾅﾙﾌｧｲﾙ操作 opens the journal window with the focus on the box the user
// fills first, the encrypted journal's name (not on the window's one tab).
TEST_P(DemoUnitRoad, TheJournalWindowOpensOnTheEncryptedJournalsName) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  SelectSlot(kSlotA);
  Trigger("menuMaintJournalOperation");
  ASSERT_NE(W().findChild<QWidget*>(QStringLiteral("frmJournalOperation")), nullptr);
  EXPECT_EQ(testing::hands_detail::Named(testing::ReadyKeyTarget()).toStdString(), "txtJnlOpe_0");
}

// 印刷実行 into a PDF file (KIPTEL_PRINT_PDF) while the journal window is the
// active one: the window has nothing to print, so 印刷 is grey and a user
// cannot start a printout; an old file of that name stays as it was.
TEST_P(DemoUnitRoad, APrintOfTheJournalWindowWritesNoFile) {
  SelectSlot(kSlotA);
  Trigger("menuMaintJournalOperation");
  ASSERT_NE(W().findChild<QWidget*>(QStringLiteral("frmJournalOperation")), nullptr);
  const fs::path pdf = dir_.path / "Data" / "journal.pdf";
  testing::WriteBytes(pdf, "old printout");
  setenv(ui::kPrintPdfEnv, pdf.c_str(), 1);
  EXPECT_FALSE(testing::MenuItemOffered(W(), "menuPrint"));
  EXPECT_FALSE(testing::MenuItemOffered(W(), "menuPrintExec"));
  unsetenv(ui::kPrintPdfEnv);
  const std::string bytes = testing::ReadBytes(pdf);
  EXPECT_TRUE(bytes == "old printout") << "rewritten, now " << bytes.size() << " bytes";
}

// The data and print commands, and the service menu's parameter write, as
// the menus offer them: which of them a user can choose now.
const char* const kChildCommandItems[] = {"menuDataKobRead",  "menuDataKobWrite", "menuDataFileRead",
                                          "menuDataFileSave", "menuDataDefault",  "menuPrintExec",
                                          "menuMainCeParamWrite"};

// One mark per item above: 'x' offered, '.' grey (or in a grey menu), '?'
// either (what the window holds from an earlier test of the run decides).
std::string OfferedItems(MainWindow& w) {
  std::string marks;
  for (const char* item : kChildCommandItems) marks += testing::MenuItemOffered(w, item) ? 'x' : '.';
  return marks;
}

bool SameMarks(const std::string& seen, const std::string& want) {
  if (seen.size() != want.size()) return false;
  for (std::size_t i = 0; i < seen.size(); ++i)
    if (want[i] != '?' && want[i] != seen[i]) return false;
  return true;
}

// The closed window's events run (its deletion included, which the
// registry follows).
void Settle() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

// ｾｷｭﾘﾃｨ opened over the LAN: its window sends its requests through its own
// buttons and carries out no data or print command, so while it is the
// active one the data menu and 印刷 are grey (before, KOBからの読込 showed the
// slot picker, whose OK did nothing). The setup editor opened next (the
// security window goes) offers them again, and KOBからの読込 reads the slot
// chosen in the picker.
TEST_P(DemoUnitRoad, TheSecurityWindowOffersNoDataCommandAndTheEditorReadsAgain) {
  SelectSlot(1);
  Trigger("menuMainSecurity");
  ASSERT_NE(W().findChild<QWidget*>(QStringLiteral("frmSecurity")), nullptr);
  ASSERT_EQ(App().WindowRegistry.FindActiveWindow(), static_cast<int>(ChildKind::Security));
  for (const char* item : {"menuData", "menuDataKobRead", "menuDataKobWrite", "menuDataFileRead", "menuDataFileSave",
                           "menuDataDefault", "menuPrint", "menuPrintExec"})
    EXPECT_FALSE(testing::MenuItemOffered(W(), item)) << item;

  Trigger("menuMainSetupEdit");
  Settle();
  EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::Security)));
  ASSERT_EQ(App().WindowRegistry.FindActiveWindow(), static_cast<int>(ChildKind::SetupInfo));
  for (const char* item : {"menuDataKobRead", "menuDataFileRead", "menuDataDefault"})
    EXPECT_TRUE(testing::MenuItemOffered(W(), item)) << item;
  ASSERT_EQ(kiptel::Setup().SlotLoaded[1], kFlagClear);
  QtSlotPicker realPicker;
  Ui().slotPicker = &realPicker;
  bool picked = false;
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    testing::WithModal(
        [&](QWidget* pick) {
          picked = true;
          for (int s = 0; s < 15; ++s) {
            auto* box = pick->findChild<QCheckBox*>(QStringLiteral("chkSlot_%1").arg(s));
            ASSERT_NE(box, nullptr);
            if ((box->checkState() == Qt::Checked) != (s == 1)) {
              ASSERT_TRUE(testing::Click(box));
            }
          }
          EXPECT_TRUE(testing::Click(pick, "cmdOk"));
        },
        [&] { Trigger("menuDataKobRead"); });
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  Ui().slotPicker = &picker_;
  EXPECT_TRUE(picked);
  EXPECT_EQ(kiptel::Setup().SlotLoaded[1], kFlagSet);
  // The slot holds data now: the write, the save and printing too.
  EXPECT_EQ(OfferedItems(W()), "xxxxxx.");  // the service menu is hidden
}

// Each child window through its menu item on the demo unit (service mode,
// slot 1 read): the data and print commands it carries out are offered as its
// own rules give them, every other one is grey.
TEST_P(DemoUnitRoad, EachWindowOffersOnlyTheCommandsItCarriesOut) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  const struct {
    const char* open;    // its menu item
    const char* window;
    const char* close;   // its close button
    int slot;
    const char* offered;  // marks of kChildCommandItems
  } windows[] = {
      {"menuMainSetupEdit", "frmSetupInfo", "cmdClose", 1, "xxxxxxx"},
      // The custom protocol: no program default, no parameter write; slot B holds no data.
      {"menuMainSetupEdit", "frmSetupInfoCus", "cmdClose", 11, "xxxx..."},
      {"menuMainCeComm", "frmOptionPara", "btnClose", 1, "xxxxxx."},
      {"menuMainMaintMaint", "frmMaintInfo", "cmdClose", 1, "x.x...."},
      {"menuMainCeMemory", "frmDumpPatch", "cmdClose", 1, ".....?."},
      {"menuMainCeNacAct", "frmNacActTbl", "btnClose", 1, "x.x...."},
      {"menuMainCeStatus", "frmStatusRequest", "cmdClose", 1, "x......"},
      {"menuMainSecurity", "frmSecurity", "cmdClose", 1, "......."},
      {"menuMaintJournalOperation", "frmJournalOperation", "cmdClose", kSlotA, "......."},
  };
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  for (const auto& x : windows) {
    SCOPED_TRACE(x.window);
    ui::DialogScript none;  // no window asks anything as it opens
    SelectSlot(x.slot);
    Trigger(x.open);
    Settle();
    QWidget* win = ActiveChild();
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(win->objectName().toStdString(), x.window);
    const std::string seen = OfferedItems(W());
    EXPECT_TRUE(SameMarks(seen, x.offered)) << "offered " << seen << ", want " << x.offered;
    ASSERT_TRUE(testing::Click(win, x.close));
    Settle();
    ASSERT_TRUE(App().WindowRegistry.NoChildWindowOpen());
    EXPECT_TRUE(none.failures().isEmpty()) << none.failures().join('\n').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, DemoUnitRoad, ::testing::Values(Road{"lan", true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel

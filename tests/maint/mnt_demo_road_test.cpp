// The maintenance window on the demo unit, driven through the real main
// window and its menus against the device simulator: whatever "ﾌｧｲﾙへの
// 保存" saves under a name the file dialog offers (".mnt3", ".mnt2", ".mnt")
// "ﾌｧｲﾙからの読込" reads back with the same records, the boards' archives
// beside it named after the file as ever, and a ".mnt3" file longer than
// its records (a save over a longer file) reads with them; and a window
// opened again after another window closed it holds nothing, so it offers
// nothing to save or print until something is read; the dump window's
// ﾌｧｲﾙ入力 names a name it cannot read a file from, and why, and shows the
// row a file of one line loads (the grid scrolled down before), and its
// address and entry box follow the current cell, a cell past a shorter page
// taking no entry; and a file read from a long Japanese path, typed into the
// file dialog, leaves the window inside the child area, its source showing
// what fits and the whole path on hover; the line trace and a full history
// page by ten rows from the first row the user sees whole at the top (a
// row cut by no more than its grid line looks whole and counts so), and the
// option-parameter grid by sixteen by the same rule; a
// name typed into the file dialog that stands in the folder but leads to
// no file (links round in a circle, a device by a relative path) reaches
// the read, which names it and says what it is.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/maint/mntfile.h"
#include "app/maint/qt/maintinfo.h"
#include "app/maint/read.h"
#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/shell/windowopen.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"
#include "tests/maint/gui_util.h"
#include "tests/support/crash_steps.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_dialog.h"
#include "tests/support/hostile_files.h"
#include "tests/support/layout_check.h"
#include "tests/support/program_road.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Road;
using testing::Rows;

// Slots whose views are compared: a BSC board, a four-channel X.25 board
// (twelve trace blocks in the file) and a Zengin board (its history).
const std::vector<int> kShownSlots = {1, 6, 10};

// The files of the folder by name.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DemoMaintFiles : public testing::ProgramRoad {
 protected:
  // (The boards' archives come by TFTP on a port of each run's own.)
  DemoMaintFiles() : ProgramRoad({"demomnt", devsim::demo_codes(), true, true, true, 0}) { devsim::load_demo(sim); }

  MaintInfoWindow* Window() { return W().findChild<MaintInfoWindow*>(QStringLiteral("frmMaintInfo")); }
  // "ﾒﾝﾃﾅﾝｽ情報(&M)" from its menu, on slot 1.
  MaintInfoWindow* OpenWindow() {
    Trigger("menuMainMaintMaint");
    SelectSlot(1);
    return Window();
  }
  // A command of the data menu that ends in the per-slot result list (or
  // the box that refuses it), the picker's OK on `ticked`; that box's text.
  QString Command(const char* item, const std::vector<int>& ticked, ui::DlgKind fileKind = ui::DlgKind::Message,
                  const fs::path& file = {}) {
    ui::DialogScript script;
    if (fileKind != ui::DlgKind::Message)
      script.Expect(fileKind, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});
    picker_.ExpectOk(ticked);
    Trigger(item);
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done());
    return script.seen().empty() ? QString() : script.seen().back().text;
  }
  QString SaveAs(const fs::path& file) { return Command("menuDataFileSave", {}, ui::DlgKind::SaveFile, file); }
  // ﾌｧｲﾙへの保存 over `file`, which is there: its path typed into the save
  // dialog, the dialog's question whether to replace it answered Yes, the
  // picker's OK; the box that followed.
  QString SaveOver(const fs::path& file) {
    QStringList said;
    ui::Dialogs::SetAnswerer([&said](const ui::DialogRequest& r) {
      ui::DialogResponse a;
      a.answer = ui::DlgAnswer::Ok;
      a.show = r.kind == ui::DlgKind::SaveFile;  // for the test's hands
      if (!a.show) said << r.text;
      return a;
    });
    picker_.ExpectOk({});
    bool asked = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          testing::WithModal(
              [&](QWidget* question) {
                auto* box = qobject_cast<QMessageBox*>(question);
                ASSERT_NE(box, nullptr);
                asked = true;
                EXPECT_TRUE(testing::Click(box->button(QMessageBox::Yes)));
              },
              [&] { testing::ChooseFileByName(dlg, QString::fromStdString(file.string())); });
        },
        [&] { Trigger("menuDataFileSave"); });
    ui::Dialogs::SetAnswerer(nullptr);
    EXPECT_TRUE(asked) << "the save dialog did not ask whether to replace the file";
    EXPECT_EQ(said.size(), 1) << said.join('|').toStdString();
    return said.isEmpty() ? QString() : said.back();
  }
  QString Open(const fs::path& file) { return Command("menuDataFileRead", {}, ui::DlgKind::OpenFile, file); }
  // What the window shows of each compared slot: the error log, the line
  // trace, the history with its date and the versions, line by line.
  std::string Shown() {
    QStringList shown;
    for (int s : kShownSlots) {
      SelectSlot(s);
      MaintInfoWindow* win = Window();
      if (win == nullptr) return "no window";
      shown << QString::number(s);
      for (const char* grid : {"grdMente", "grdTrace", "grdHistory"})
        shown += Rows(win->findChild<QTableWidget*>(QString::fromLatin1(grid)));
      shown << win->findChild<QLabel*>(QStringLiteral("lblHistDataDate"))->text();
      for (int r = 1; r < 5; ++r)
        for (const char* column : {"lblType", "lblVerName", "lblVerVer", "lblVerSakudei"})
          shown << win->findChild<QLabel*>(QStringLiteral("%1_%2").arg(QLatin1String(column)).arg(r))->text();
    }
    SelectSlot(1);
    return shown.join(QLatin1Char('\n')).toStdString();
  }
  bool Offered(const char* item) { return W().Action(QString::fromLatin1(item))->isEnabled(); }
  std::map<std::string, std::string> SaveSiteAndStartAgain();
  // out/site.mnt3, the file of SaveSiteAndStartAgain.
  fs::path Site() const { return dir_.path / "out" / "site.mnt3"; }

  // ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ from the service menu, on slot 1.
  QWidget* OpenDumpWindow() {
    EXPECT_TRUE(testing::EnterServiceMode(W()));
    SelectSlot(1);
    Trigger("menuMainCeMemory");
    return W().findChild<QWidget*>(QStringLiteral("frmDumpPatch"));
  }
  // The page at `segment`:`offset` read with ﾀﾞﾝﾌﾟ (the slot picker's OK, the
  // result list closed).
  void DumpFrom(QWidget* win, const char* segment, const char* offset) {
    ASSERT_TRUE(testing::TypeInto(win->findChild<QLineEdit*>(QStringLiteral("txtMemAddr_0")), segment));
    ASSERT_TRUE(testing::TypeInto(win->findChild<QLineEdit*>(QStringLiteral("txtMemAddr_1")), offset));
    ui::DialogScript script;
    script.ExpectMessage({}, {});
    picker_.ExpectOk({1});
    EXPECT_TRUE(testing::Click(win, "cmdDump"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  // ﾌｧｲﾙ入力 of `file`, which loads without a word.
  void DumpFileIn(QWidget* win, const fs::path& file) {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    EXPECT_TRUE(testing::Click(win, "cmdIn"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
};

// Saved as ".mnt3" and under the older formats' endings the dialog offers
// too: each file reads back in a fresh program with the same records (the
// views show what they showed, and saved again it is the ".mnt3" file byte
// for byte). The boards' archives are written beside the ".mnt3" file under
// its name only.
TEST_P(DemoMaintFiles, EverySaveReadsBackWithTheSameRecords) {
  ASSERT_NE(OpenWindow(), nullptr);
  const std::vector<int> all = devsim::demo_slots();
  ASSERT_TRUE(Command("menuDataKobRead", all).startsWith(QStringLiteral("正常終了")));
  const std::string before = Shown();
  const fs::path out = dir_.path / "out";
  fs::create_directories(out);
  const fs::path reference = out / "ref.mnt3";
  ASSERT_TRUE(SaveAs(reference).startsWith(QStringLiteral("正常終了")));
  const std::string refBytes = testing::ReadBytes(reference);
  ASSERT_FALSE(refBytes.empty());
  // Slots 9 to 12 are the Zengin boards: their three archives each.
  std::vector<std::string> expected = {"ref.mnt3"};
  for (const char* tag : {"-zcd", "-ztm", "-zts"})
    for (int s = 9; s <= 12; ++s) expected.push_back("ref" + std::string(tag) + (s < 10 ? "0" : "") + std::to_string(s) + ".zip");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(out), expected);

  const std::vector<fs::path> older = {out / "旧形式.mnt2", out / "old.mnt"};
  for (const fs::path& file : older) {
    ASSERT_TRUE(SaveAs(file).startsWith(QStringLiteral("正常終了")));
    expected.push_back(file.filename().string());
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(out), expected);  // no archive beside a name without "mnt3"

  for (const fs::path& file : older) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(OpenWindow(), nullptr);
    EXPECT_TRUE(Open(file).startsWith(QStringLiteral("正常終了")));
    EXPECT_EQ(Shown(), before);
    const fs::path again = dir_.path / "again.mnt3";
    fs::remove(again);
    ASSERT_TRUE(SaveAs(again).startsWith(QStringLiteral("正常終了")));
    EXPECT_TRUE(testing::ReadBytes(again) == refBytes);
  }
}

// ﾌｧｲﾙへの保存 under the name of an earlier save replaces that save's whole
// set. The Zengin boards (slots 9 to 12) read with ﾒﾝﾃ情報+設定情報 and
// saved: the file and each board's three archives. Read again with ﾒﾝﾃ情報
// and saved over it (the save dialog's question answered Yes): the file and
// each board's log archive, no other archive of the earlier save. In a
// fresh program slot 1 alone (a BSC board: no archives) read and saved over
// it: the file alone. ﾌｧｲﾙからの読込 of that file shows what it holds: slot
// 1 read, the Zengin boards with nothing. A device read of the Zengin
// boards, then ﾌｧｲﾙからの読込 of that file and a save under another name:
// the file alone (the archives went with the records the file replaced).
TEST_P(DemoMaintFiles, ASaveOverAnEarlierOneLeavesNoArchiveItDidNotWrite) {
  ASSERT_NE(OpenWindow(), nullptr);
  const fs::path out = dir_.path / "out";
  fs::create_directories(out);
  const fs::path file = out / "site.mnt3";
  const std::vector<int> zengin = {9, 10, 11, 12};
  // site.mnt3 and the archives of the Zengin boards under `tags`.
  const auto set = [&zengin](std::vector<const char*> tags) {
    std::vector<std::string> names = {"site.mnt3"};
    for (const char* tag : tags)
      for (int s : zengin)
        names.push_back("site" + std::string(tag) + (s < 10 ? "0" : "") + std::to_string(s) + ".zip");
    std::sort(names.begin(), names.end());
    return names;
  };

  Trigger("menuZtismenttSet_1");
  ASSERT_TRUE(Command("menuDataKobRead", zengin).startsWith(QStringLiteral("正常終了")));
  ASSERT_TRUE(SaveAs(file).startsWith(QStringLiteral("正常終了")));
  ASSERT_EQ(Names(out), set({"-zcd", "-ztm", "-zts"}));

  Trigger("menuZtismenttSet_0");
  ASSERT_TRUE(Command("menuDataKobRead", zengin).startsWith(QStringLiteral("正常終了")));
  const QString saved = SaveOver(file);
  EXPECT_TRUE(saved.startsWith(QStringLiteral("正常終了"))) << saved.toStdString();
  EXPECT_EQ(Names(out), set({"-ztm"})) << "an archive of the earlier save left beside the file";

  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NE(OpenWindow(), nullptr);
  ASSERT_TRUE(Command("menuDataKobRead", {1}).startsWith(QStringLiteral("正常終了")));
  const QString again = SaveOver(file);
  EXPECT_TRUE(again.startsWith(QStringLiteral("正常終了"))) << again.toStdString();
  EXPECT_EQ(Names(out), set({})) << "an archive of an earlier save left beside the file";

  ASSERT_NO_FATAL_FAILURE(Start());
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  const QString read = Open(file);
  EXPECT_EQ(read.toStdString(), "正常終了\r  ｽﾛｯﾄ1") << "the slots the file holds";
  for (int s : zengin) {
    SCOPED_TRACE(s);
    SelectSlot(s);
    EXPECT_EQ(win->findChild<QTableWidget*>(QStringLiteral("grdHistory"))->item(0, 1), nullptr);
  }

  // A file read after a device read replaces the records the archives came
  // with: a save then puts none of them beside its file.
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NE(OpenWindow(), nullptr);
  Trigger("menuZtismenttSet_1");
  ASSERT_TRUE(Command("menuDataKobRead", zengin).startsWith(QStringLiteral("正常終了")));
  ASSERT_TRUE(Open(file).startsWith(QStringLiteral("正常終了")));
  ASSERT_TRUE(SaveAs(out / "other.mnt3").startsWith(QStringLiteral("正常終了")));
  EXPECT_EQ(Names(out), (std::vector<std::string>{"other.mnt3", "site.mnt3"}))
      << "archives of the records the file read replaced saved beside a file of other records";
}

// The archives beside `file` (its name up to ".mnt3", "-z..."), each with
// its bytes, by name.
std::map<std::string, std::string> ArchivesBeside(const fs::path& file) {
  std::map<std::string, std::string> archives;
  const std::string prefix = file.stem().string() + "-z";
  for (const std::string& name : Names(file.parent_path()))
    if (name.starts_with(prefix))
      archives[name.substr(file.stem().string().size())] = testing::ReadBytes(file.parent_path() / name);
  return archives;
}

// The Zengin boards (slots 9 to 12) read with ﾒﾝﾃ情報+設定情報 and saved as
// out/site.mnt3 (Site()): the file and each board's three archives, whose
// bytes this returns; then a fresh program with the window open on slot 1.
std::map<std::string, std::string> DemoMaintFiles::SaveSiteAndStartAgain() {
  const fs::path site = Site();
  fs::create_directories(site.parent_path());
  EXPECT_NE(OpenWindow(), nullptr);
  Trigger("menuZtismenttSet_1");
  EXPECT_TRUE(Command("menuDataKobRead", {9, 10, 11, 12}).startsWith(QStringLiteral("正常終了")));
  EXPECT_TRUE(SaveAs(site).startsWith(QStringLiteral("正常終了")));
  const std::map<std::string, std::string> archives = ArchivesBeside(site);
  EXPECT_EQ(archives.size(), 12u);
  Start();
  EXPECT_NE(OpenWindow(), nullptr);
  return archives;
}

// The brief's road: site.mnt3 saved with the Zengin boards' twelve archives;
// in a fresh program (its scope menu at ﾒﾝﾃ情報, as a new start has it)
// ﾌｧｲﾙからの読込 of site.mnt3, then ﾌｧｲﾙへの保存 over it with Yes to the
// replace question: the twelve archives stand beside it byte for byte, the
// only copy of those boards' logs. A save under another name writes them
// beside that file too: the records' archives travel with them.
TEST_P(DemoMaintFiles, ASaveOverAReadFileKeepsItsArchivesByteForByte) {
  const std::map<std::string, std::string> archives = SaveSiteAndStartAgain();
  ASSERT_EQ(archives.size(), 12u);
  const fs::path site = Site();
  const std::string siteBytes = testing::ReadBytes(site);

  const QString read = Open(site);
  ASSERT_TRUE(read.startsWith(QStringLiteral("正常終了"))) << read.toStdString();
  const QString saved = SaveOver(site);
  EXPECT_EQ(saved.toStdString(), "正常終了\r  ｽﾛｯﾄ9  ｽﾛｯﾄA  ｽﾛｯﾄB  ｽﾛｯﾄC\r");
  EXPECT_EQ(ArchivesBeside(site), archives) << "the archives of the records read from the file changed";
  EXPECT_TRUE(testing::ReadBytes(site) == siteBytes);

  const fs::path other = site.parent_path() / "other.mnt3";
  ASSERT_TRUE(SaveAs(other).startsWith(QStringLiteral("正常終了")));
  EXPECT_EQ(ArchivesBeside(other), archives) << "the records' archives did not go with them";
  EXPECT_EQ(ArchivesBeside(site), archives);
}

// After ﾌｧｲﾙからの読込 of site.mnt3, slot 9 read from the device again with
// ﾒﾝﾃ情報 (the board now serves another log archive) and saved over
// site.mnt3: slot 9 has that read's log archive beside the file and none of
// the earlier read's other two; slots A to C keep theirs byte for byte.
TEST_P(DemoMaintFiles, ADeviceReadOfOneSlotAfterAFileReadGivesThatSlotItsArchives) {
  const std::map<std::string, std::string> archives = SaveSiteAndStartAgain();
  ASSERT_EQ(archives.size(), 12u);
  const fs::path site = Site();
  ASSERT_TRUE(Open(site).startsWith(QStringLiteral("正常終了")));

  const std::vector<std::uint8_t> newLog = sim.memory(10).values.at(devsim::xfer::tftp_serve_key(2));
  ASSERT_NE(std::string(newLog.begin(), newLog.end()), archives.at("-ztm09.zip"));
  sim.memory(9).values[devsim::xfer::tftp_serve_key(2)] = newLog;
  Trigger("menuZtismenttSet_0");
  ASSERT_TRUE(Command("menuDataKobRead", {9}).startsWith(QStringLiteral("正常終了")));
  const QString saved = SaveOver(site);
  EXPECT_TRUE(saved.startsWith(QStringLiteral("正常終了"))) << saved.toStdString();

  std::map<std::string, std::string> expected = archives;
  expected.erase("-zts09.zip");
  expected.erase("-zcd09.zip");
  expected["-ztm09.zip"] = std::string(newLog.begin(), newLog.end());
  EXPECT_EQ(ArchivesBeside(site), expected);
}

// ﾌｧｲﾙからの読込 of a file that is no maintenance file: empty, cut short
// (the records of one slot short of its size), random bytes, far too large:
// the box names the file and what is wrong with it before the slot picker
// would ask for slots (it never comes), and the window shows what it
// showed.
TEST_P(DemoMaintFiles, AFileThatIsNoMaintenanceFileIsToldBeforeTheSlotPicker) {
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(Command("menuDataKobRead", {1}).startsWith(QStringLiteral("正常終了")));
  const fs::path good = dir_.path / "good.mnt3";
  ASSERT_TRUE(SaveAs(good).startsWith(QStringLiteral("正常終了")));
  const std::string goodBytes = testing::ReadBytes(good);
  const std::string before = Shown();
  const QString source = win->findChild<QLabel*>(QStringLiteral("lblSource"))->text();
  // (a record of a slot with four trace blocks)
  const std::size_t oneShort = goodBytes.size() - MntRecordSize(MntFormat::Mnt3, false);
  const struct {
    const char* name;
    testing::Hostile kind;
    std::size_t bytes;  // the good file's first bytes instead (0: the hostile file)
    const char* headline;
    const char* cause;  // (none: the bound, which the file refusal tests check)
  } cases[] = {
      {"empty.mnt3", testing::Hostile::Empty, 0, "ﾒﾝﾃﾅﾝｽﾌｧｲﾙの形式が正しくありません。", "ﾌｧｲﾙが空です。"},
      {"cut.mnt3", testing::Hostile::Cut, 0, "ﾒﾝﾃﾅﾝｽﾌｧｲﾙの形式が正しくありません。", "ﾌｧｲﾙが途中で切れています。"},
      {"oneshort.mnt3", testing::Hostile::Empty, oneShort, "ﾒﾝﾃﾅﾝｽﾌｧｲﾙの形式が正しくありません。",
       "ﾌｧｲﾙが途中で切れています。"},
      {"random.mnt3", testing::Hostile::Random, 0, "ﾒﾝﾃﾅﾝｽﾌｧｲﾙの形式が正しくありません。", "ﾌｧｲﾙの形式が正しくありません。"},
      {"huge.mnt3", testing::Hostile::Huge, 0, "ﾒﾝﾃﾅﾝｽﾌｧｲﾙを読み込めませんでした。", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_.path / c.name;
    testing::MakeHostile(file, c.kind, goodBytes);
    if (c.bytes != 0) testing::WriteBytes(file, goodBytes.substr(0, c.bytes));
    const std::size_t asked = picker_.modes().size();
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});
    Trigger("menuDataFileRead");
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_EQ(picker_.modes().size(), asked) << "the slot picker came before the refusal";
    ASSERT_FALSE(script.seen().empty());
    const QStringList lines = script.seen().back().text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << script.seen().back().text.toStdString();
    EXPECT_EQ(lines[0].toStdString(), c.headline);
    EXPECT_EQ(lines[1].toStdString(), file.string());
    if (c.cause != nullptr) {
      EXPECT_EQ(lines[2].toStdString(), c.cause);
    }
    EXPECT_EQ(win->findChild<QLabel*>(QStringLiteral("lblSource"))->text(), source);
  }
  EXPECT_EQ(Shown(), before);
}

// A save that wrote its records over a longer, older file without cutting
// it short leaves the old file's end behind them: ﾌｧｲﾙからの読込 of such a
// ".mnt3" file, in a fresh program, shows the same records as the file
// without that end, and the file's name as their source.
TEST_P(DemoMaintFiles, AFileLongerThanItsRecordsReadsWithThem) {
  ASSERT_NE(OpenWindow(), nullptr);
  ASSERT_TRUE(Command("menuDataKobRead", devsim::demo_slots()).startsWith(QStringLiteral("正常終了")));
  const std::string before = Shown();
  const fs::path saved = dir_.path / "saved.mnt3";
  ASSERT_TRUE(SaveAs(saved).startsWith(QStringLiteral("正常終了")));
  const std::string bytes = testing::ReadBytes(saved);
  // (the end of a file saved when one more board had twelve trace blocks)
  const fs::path longer = dir_.path / "longer.mnt3";
  testing::WriteBytes(longer, bytes + std::string(12 * 2084 - 4 * 2084, '\x5A'));

  ASSERT_NO_FATAL_FAILURE(Start());
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  const QString said = Open(longer);
  EXPECT_TRUE(said.startsWith(QStringLiteral("正常終了"))) << said.toStdString();
  EXPECT_EQ(Shown(), before);
  EXPECT_EQ(win->findChild<QLabel*>(QStringLiteral("lblSource"))->text(), QString::fromStdString(longer.string()));
}

// Maintenance information read, ﾒﾓﾘﾀﾞﾝﾌﾟ opened (which closes the window),
// ﾒﾝﾃﾅﾝｽ情報 opened again: the window shows nothing and offers nothing to
// save or print, on any slot; a read offers both again.
TEST_P(DemoMaintFiles, AReopenedWindowOffersNothingToSaveOrPrint) {
  ASSERT_NE(OpenWindow(), nullptr);
  ASSERT_TRUE(Command("menuDataKobRead", devsim::demo_slots()).startsWith(QStringLiteral("正常終了")));
  EXPECT_TRUE(Offered("menuDataFileSave"));
  EXPECT_TRUE(Offered("menuPrint"));

  ASSERT_TRUE(testing::EnterServiceMode(W()));
  Trigger("menuMainCeMemory");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::MaintInfo)));
  Trigger("menuMainMaintMaint");
  MaintInfoWindow* win = Window();
  ASSERT_NE(win, nullptr);
  for (int s : kShownSlots) {
    SCOPED_TRACE(s);
    SelectSlot(s);
    EXPECT_EQ(win->findChild<QTableWidget*>(QStringLiteral("grdHistory"))->item(0, 1), nullptr);
    EXPECT_TRUE(Offered("menuDataFileRead"));
    EXPECT_FALSE(Offered("menuDataFileSave"));
    EXPECT_FALSE(Offered("menuPrint"));
  }

  SelectSlot(1);
  ASSERT_TRUE(Command("menuDataKobRead", {1}).startsWith(QStringLiteral("正常終了")));
  EXPECT_TRUE(Offered("menuDataFileSave"));
  EXPECT_TRUE(Offered("menuPrint"));
}

// The Zengin boards read with ﾒﾝﾃ情報+設定情報, the window closed with 閉じる
// (its records gone) and opened again, slot 1 alone read and saved: the
// file alone, no archive of the records the closed window held beside it.
TEST_P(DemoMaintFiles, AWindowOpenedAgainSavesNoArchiveOfTheOneClosed) {
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  Trigger("menuZtismenttSet_1");
  ASSERT_TRUE(Command("menuDataKobRead", {9, 10, 11, 12}).startsWith(QStringLiteral("正常終了")));
  ASSERT_TRUE(testing::Click(win, "cmdClose"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(Window(), nullptr);
  ASSERT_NE(OpenWindow(), nullptr);
  ASSERT_TRUE(Command("menuDataKobRead", {1}).startsWith(QStringLiteral("正常終了")));
  const fs::path out = dir_.path / "out";
  fs::create_directories(out);
  ASSERT_TRUE(SaveAs(out / "one.mnt3").startsWith(QStringLiteral("正常終了")));
  EXPECT_EQ(Names(out), std::vector<std::string>{"one.mnt3"}) << "archives of records no window holds";
}

// ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ → ﾌｧｲﾙ入力 of a name under which no ".dmp" file can be read:
// only a name with nothing behind it is "該当ファイルが存在しません。"; a FIFO
// (never waited for), a folder, a link to /dev/zero, a socket, links that
// lead round and a link that leads nowhere are each named with their cause.
// The page read before stays on the screen.
TEST_P(DemoMaintFiles, TheDumpWindowNamesAFileItCannotReadAndWhy) {
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  Trigger("menuMainCeMemory");
  QWidget* win = W().findChild<QWidget*>(QStringLiteral("frmDumpPatch"));
  ASSERT_NE(win, nullptr);
  auto* grid = win->findChild<QTableWidget*>(QStringLiteral("grdMem"));
  ASSERT_NE(grid, nullptr);
  const fs::path dir = dir_.path / "dumps";
  fs::create_directories(dir);
  // ﾌｧｲﾙ入力, `file` given in the open dialog: the boxes that followed.
  const auto fileIn = [&](const fs::path& file, bool box) {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file.string())});
    if (box) script.ExpectMessage({}, {});
    testing::HangWatch watch("ﾌｧｲﾙ入力 of " + file.filename().string(), 60);
    EXPECT_TRUE(testing::Click(win, "cmdIn"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    QStringList texts;
    for (std::size_t i = 1; i < script.seen().size(); ++i) texts << script.seen()[i].text;
    return texts;
  };
  const fs::path good = dir / "good.dmp";
  testing::WriteBytes(good, "3000:1B50 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F\r\n");
  ASSERT_TRUE(fileIn(good, false).isEmpty());
  const QStringList page = Rows(grid);
  ASSERT_TRUE(page.join(' ').contains(QStringLiteral("3000:1B50"))) << page.join('\n').toStdString();

  EXPECT_EQ(fileIn(dir / "none.dmp", true).join('|').toStdString(), "\r\n該当ファイルが存在しません。\r\n");
  const struct {
    testing::Hostile kind;
    const char* cause;
  } cases[] = {
      {testing::Hostile::Fifo, "通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。"},
      {testing::Hostile::Folder, "通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。"},
      {testing::Hostile::DevZero, "通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。"},
      {testing::Hostile::Socket, "通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。"},
      {testing::Hostile::LinkLoop, "ﾘﾝｸが循環しています。"},
      {testing::Hostile::Dangling, "ﾘﾝｸ先のﾌｧｲﾙがありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::HostileName(c.kind));
    const fs::path file = dir / (std::string(testing::HostileName(c.kind)) + ".dmp");
    testing::MakeHostile(file, c.kind);
    EXPECT_EQ(fileIn(file, true).join('|').toStdString(),
              "ﾀﾞﾝﾌﾟﾌｧｲﾙを読み込めませんでした。\r\n" + file.string() + "\r\n" + c.cause);
    EXPECT_EQ(Rows(grid), page);
  }
}

// A whole page dumped from the device and its last row reached with
// Ctrl+End, then ﾌｧｲﾙ入力 of a file of one line: the grid shows that line,
// not the empty rows below it.
TEST_P(DemoMaintFiles, TheDumpWindowShowsTheRowAFileOfOneLineLoads) {
  QWidget* win = OpenDumpWindow();
  ASSERT_NE(win, nullptr);
  auto* grid = win->findChild<QTableWidget*>(QStringLiteral("grdMem"));
  ASSERT_NE(grid, nullptr);
  ASSERT_NO_FATAL_FAILURE(DumpFrom(win, "3000", "0000"));
  ASSERT_FALSE(grid->item(127, 1)->text().isEmpty()) << "no whole page";
  ASSERT_TRUE(testing::ClickInto(grid));
  ASSERT_TRUE(testing::PressKey(Qt::Key_End, Qt::ControlModifier));
  ASSERT_EQ(grid->currentRow(), 127);
  ASSERT_GT(grid->verticalScrollBar()->value(), 0);

  const fs::path file = dir_.path / "one.dmp";
  testing::WriteBytes(file, "3000:1B50 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F\r\n");
  DumpFileIn(win, file);
  ASSERT_EQ(grid->verticalHeaderItem(0)->text(), QStringLiteral("3000:1B50"));
  QApplication::processEvents();
  const QRect row = grid->visualRect(grid->model()->index(0, 1));
  EXPECT_TRUE(grid->viewport()->rect().contains(row))
      << "the loaded row at " << row.y() << " in a grid " << grid->viewport()->height() << " high";
}

// ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ: the address and the entry box follow the current cell. With
// no page they show nothing and take nothing; a whole page dumped from the
// device, then ﾌｧｲﾙ入力 of a shorter one (three bytes): a cell past its end,
// clicked or reached with the arrow keys, shows no address and no value, its
// box and ﾃﾞｰﾀ変更 grey, and Enter there stores nothing and says nothing.
// On the page's last byte a value typed with Enter is stored and the cell
// stays there (there is no byte after it to go on to).
TEST_P(DemoMaintFiles, TheDumpWindowTakesNoEntryOnACellPastThePage) {
  QWidget* win = OpenDumpWindow();
  ASSERT_NE(win, nullptr);
  auto* grid = win->findChild<QTableWidget*>(QStringLiteral("grdMem"));
  auto* label = win->findChild<QLabel*>(QStringLiteral("lblAddr"));
  auto* box = win->findChild<QLineEdit*>(QStringLiteral("txtData"));
  auto* write = win->findChild<QPushButton*>(QStringLiteral("cmdWrite"));
  ASSERT_TRUE(grid != nullptr && label != nullptr && box != nullptr && write != nullptr);
  // What the address, the box and ﾃﾞｰﾀ変更 show: "" and "grey" for a cell
  // without a byte.
  const auto grey = [](const QWidget* w) { return w->isEnabled() ? QString() : QStringLiteral("|grey"); };
  const auto shown = [&] {
    return (label->text() + QStringLiteral("|") + box->text() + grey(box) + grey(write)).toStdString();
  };
  EXPECT_EQ(shown(), "||grey|grey") << "no page";

  ASSERT_NO_FATAL_FAILURE(DumpFrom(win, "3000", "0000"));
  ASSERT_TRUE(testing::ClickCell(grid, grid->model()->index(0, 12)));
  EXPECT_EQ(shown(), "3000:000B = |" + grid->item(0, 12)->text().toStdString());

  const fs::path file = dir_.path / "three.dmp";
  testing::WriteBytes(file, "3000:1B50 0A 0B 0C\r\n");
  DumpFileIn(win, file);
  const QStringList page = Rows(grid);
  ASSERT_EQ(grid->item(0, 3)->text(), QStringLiteral("0C"));
  ASSERT_EQ(grid->item(0, 4)->text(), QString());
  EXPECT_EQ(shown(), "3000:1B50 = |0A") << "the first byte, in place of the cell past the page";

  ui::DialogScript silent;  // nothing below asks or says anything
  ASSERT_TRUE(testing::ClickCell(grid, grid->model()->index(0, 5)));
  EXPECT_EQ(shown(), "||grey|grey") << "clicked past the page";
  ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
  EXPECT_EQ(QApplication::focusWidget(), grid) << "Enter in the grid: the box takes nothing";
  ASSERT_TRUE(testing::PressKey(Qt::Key_Left));
  EXPECT_EQ(shown(), "||grey|grey") << "arrowed to another cell past the page";
  ASSERT_TRUE(testing::PressKey(Qt::Key_Left));
  EXPECT_EQ(shown(), "3000:1B52 = |0C") << "the page's last byte";
  EXPECT_EQ(Rows(grid), page);

  ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
  ASSERT_EQ(QApplication::focusWidget(), box);
  ASSERT_TRUE(testing::Type(QStringLiteral("5A")));
  ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
  EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("5A"));
  EXPECT_EQ(grid->currentColumn(), 3) << "Enter on the last byte stays on it";
  EXPECT_EQ(QApplication::focusWidget(), box);
  EXPECT_EQ(shown(), "3000:1B52 = |5A");

  ASSERT_TRUE(testing::PressKey(Qt::Key_Escape));
  ASSERT_EQ(QApplication::focusWidget(), grid);
  ASSERT_TRUE(testing::PressKey(Qt::Key_Right));
  EXPECT_EQ(shown(), "||grey|grey") << "arrowed past the page";
  ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->item(0, 3)->text(), QStringLiteral("5A"));
  EXPECT_EQ(grid->item(0, 4)->text(), QString());
  EXPECT_TRUE(silent.seen().empty()) << silent.seen().front().text.toStdString();
}

// A maintenance file under a folder and a name as long as users name them
// in Japanese, read through the file dialog with its path typed: on an
// 800 x 600 and a 1024 x 768 main window the maintenance window stays
// inside the child area and nothing of it is cut; its source shows what
// fits of the path and the whole path where the mouse rests on it.
TEST_P(DemoMaintFiles, ALongJapanesePathLeavesTheWindowInsideTheChildArea) {
  ASSERT_NE(OpenWindow(), nullptr);
  ASSERT_TRUE(Command("menuDataKobRead", {1}).startsWith(QStringLiteral("正常終了")));
  const fs::path folder = dir_.path / "東京本社営業部ネットワーク保守記録保管用フォルダ二〇二六年度版";
  fs::create_directories(folder);
  const fs::path file = folder / "全銀協手順ＴＣＰＩＰ接続装置保守情報東京第二データセンター向け定期点検分.mnt3";
  const QString path = QString::fromStdString(file.string());
  ASSERT_TRUE(SaveAs(file).startsWith(QStringLiteral("正常終了")));

  for (const QSize size : {QSize(800, 600), QSize(1024, 768)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    ASSERT_NO_FATAL_FAILURE(Start());
    W().resize(size);
    QApplication::processEvents();
    MaintInfoWindow* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    // ﾌｧｲﾙからの読込, the path typed into the file dialog; the result list
    // answered.
    QStringList said;
    ui::Dialogs::SetAnswerer([&said](const ui::DialogRequest& r) {
      said << r.text;
      ui::DialogResponse a;
      a.answer = ui::DlgAnswer::Ok;
      a.show = r.kind == ui::DlgKind::OpenFile;
      return a;
    });
    picker_.ExpectOk({});
    testing::WithModal(
        [&](QWidget* dlg) { testing::ChooseFileByName(dlg, path); },
        [&] { Trigger("menuDataFileRead"); });
    ui::Dialogs::SetAnswerer(nullptr);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.back().startsWith(QStringLiteral("正常終了"))) << said.join('|').toStdString();
    auto* source = win->findChild<QLabel*>(QStringLiteral("lblSource"));
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(source->text().toStdString(), path.toStdString());
    QApplication::processEvents();

    auto* sub = qobject_cast<QMdiSubWindow*>(win->parentWidget());
    ASSERT_NE(sub, nullptr);
    const QRect area = W().Mdi()->viewport()->rect();
    EXPECT_LE(sub->width(), area.width()) << "child area " << area.width();
    EXPECT_LE(sub->minimumSizeHint().width(), area.width()) << "the least width of the window";
    EXPECT_TRUE(area.contains(sub->geometry())) << "child area " << area.width() << " x " << area.height();
    const QStringList cut = testing::OutOfReach(win);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
    EXPECT_EQ(testing::RestOn(source).remove(QLatin1Char('\n')).toStdString(), path.toStdString());
  }
}

// The demo unit with slot 1's history ring full: 100 entries.
class DemoMaintHistory : public DemoMaintFiles {
 protected:
  DemoMaintHistory() { devsim::put_demo_history(sim, 1, 100); }
};

// The number (from 1) of the first row the grid shows whole at the top, as
// the user sees it: a row whose grid line alone (one pixel) is out of view
// looks whole; 0 when none.
int FirstWhole(const QTableWidget* grid) {
  int row = grid->rowAt(0);
  if (row < 0) return 0;
  if (grid->rowViewportPosition(row) < -1) ++row;
  return row < grid->rowCount() ? row + 1 : 0;
}

// `window` sized `size`, a few pixels lower where needed, so that `grid`
// scrolled to its end cuts its top row by its grid line alone (`byLine`)
// or by more: the end's view hides of its top row what the view's height
// lacks of a whole number of rows.
void SizeForCut(QWidget* window, const QSize& size, const QTableWidget* grid, bool byLine) {
  const QStringList unsized = testing::ResizedAtRest(window, size);
  ASSERT_TRUE(unsized.isEmpty()) << unsized.join('\n').toStdString();
  ASSERT_TRUE(grid->showGrid());
  const int rowHeight = grid->rowHeight(0);
  const auto cut = [&] { return (rowHeight - grid->viewport()->height() % rowHeight) % rowHeight; };
  if (byLine ? cut() != 1 : cut() <= 1) {
    const int lower = byLine ? (grid->viewport()->height() + 1) % rowHeight : rowHeight / 2;
    const QStringList resized = testing::ResizedAtRest(window, size - QSize(0, lower));
    ASSERT_TRUE(resized.isEmpty()) << resized.join('\n').toStdString();
  }
  if (byLine) {
    ASSERT_EQ(cut(), 1) << "the view " << grid->viewport()->height() << " px high";
  } else {
    ASSERT_GT(cut(), 1) << "the view " << grid->viewport()->height() << " px high";
  }
}

// A list view paged with its four buttons on a main window of a size at
// which the grid's height is no whole number of rows: each step moves the
// first row shown whole by ten rows. 最終 shows the last row whole at the
// bottom, cut at the top the row above the first whole one; 前画面 from there
// shows ten rows earlier whole at the top (not eleven: the cut row does not
// count). 先頭 and 次画面 go down by ten rows to the end's view; 前画面 stops
// where ten rows earlier would be above the first row. Where the end's top
// row is cut by its grid line alone it looks whole and counts as the first
// whole one: 前画面 from there shows the row ten above it at the top (where
// before it counted as cut, and 前画面 showed nine rows up from it). ﾄﾚｰｽ of
// the MCU (slot 0's switch-over trace) and ﾋｽﾄﾘ of 100 rows, read from the
// device, on a 1024 x 768 and a 1024 x 730 main window, each a few pixels
// lower where its grid's height leaves the top row at the end cut by no
// more than its line there; and about a 1024 x 768 one, as high as leaves
// it cut by its line alone.
TEST_P(DemoMaintHistory, ListsPageByTenRowsFromTheFirstWholeRow) {
  const struct {
    int slot;
    int tab;
    const char* grid;
    const char* paging;
    QSize size;
    bool byLine;  // the end's top row cut by its grid line alone, else by more
  } cases[] = {
      {0, 1, "grdTrace", "cmdTrace", {1024, 768}, false}, {0, 1, "grdTrace", "cmdTrace", {1024, 730}, false},
      {0, 1, "grdTrace", "cmdTrace", {1024, 768}, true},  {1, 5, "grdHistory", "cmdHis", {1024, 768}, false},
      {1, 5, "grdHistory", "cmdHis", {1024, 730}, false}, {1, 5, "grdHistory", "cmdHis", {1024, 768}, true},
  };
  MaintInfoWindow* win = OpenWindow();
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(Command("menuDataKobRead", {0, 1}).startsWith(QStringLiteral("正常終了")));
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " at " + std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) +
                 (c.byLine ? ", the end's top row cut by its line" : ""));
    SelectSlot(c.slot);
    ASSERT_TRUE(testing::ChooseTab(win->findChild<QTabWidget*>(QStringLiteral("stabMaint")), c.tab));
    auto* grid = win->findChild<QTableWidget*>(QString::fromLatin1(c.grid));
    ASSERT_NE(grid, nullptr);
    ASSERT_NO_FATAL_FAILURE(SizeForCut(&W(), c.size, grid, c.byLine));
    const auto press = [&](const char* move) {
      EXPECT_TRUE(testing::Click(win, QString::fromLatin1(c.paging) + QString::fromLatin1(move))) << move;
      QApplication::processEvents();
    };

    press("PageEnd");
    const int last = grid->rowCount() - 1;
    EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), last) << "the last row at the bottom";
    EXPECT_LE(grid->rowViewportPosition(last) + grid->rowHeight(last), grid->viewport()->height()) << "the last row whole";
    ASSERT_LT(grid->rowViewportPosition(grid->rowAt(0)), 0) << "no row cut at the top at the end";
    const int end = FirstWhole(grid);
    ASSERT_GT(end, 11) << "the view shows fewer rows than the grid has";
    for (int top = end - 10; top >= 1; top -= 10) {
      press("PageUp");
      EXPECT_EQ(FirstWhole(grid), top) << "前画面 from the end";
    }
    const int first = FirstWhole(grid);
    press("PageUp");
    EXPECT_EQ(FirstWhole(grid), first) << "前画面 above the first row";

    press("PageTop");
    EXPECT_EQ(FirstWhole(grid), 1);
    for (int top = 11; top < end + 10; top += 10) {
      press("PageDown");
      EXPECT_EQ(FirstWhole(grid), std::min(top, end)) << "次画面";
    }
    press("PageDown");
    EXPECT_EQ(FirstWhole(grid), end) << "次画面 at the end";
    press("PageUp");
    EXPECT_EQ(FirstWhole(grid), end - 10) << "前画面 after 次画面 to the end";
  }
}

// The grid of ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集 (slot 1, CH1) on a 1024 x 768 main window,
// a few pixels lower where needed, pages by sixteen rows from the first row
// the user sees whole at the top, by the same rule: 最終 shows the last row
// whole at the bottom, and 前画面 from there shows the row sixteen above the
// first whole one at the top, whether the row above it is cut by its grid
// line alone (it looks whole and counts as the first) or by more (where
// before the cut row counted, and 前画面 went up seventeen rows as seen).
TEST_P(DemoMaintFiles, TheOptionParameterGridPagesBySixteenFromTheFirstWholeRow) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  // (the editor closed: an editor open asks first whether to leave it)
  ASSERT_NO_FATAL_FAILURE(CloseActiveChildBy("cmdClose"));
  Trigger("menuMainCeComm");
  QWidget* win = ActiveChild();
  ASSERT_NE(win, nullptr);
  ASSERT_EQ(win->objectName(), QStringLiteral("frmOptionPara"));
  auto* grid = win->findChild<QTableWidget*>(QStringLiteral("grdOption_0"));
  ASSERT_NE(grid, nullptr);
  for (const bool byLine : {false, true}) {
    SCOPED_TRACE(byLine ? "the end's top row cut by its line" : "the end's top row cut by more");
    ASSERT_NO_FATAL_FAILURE(SizeForCut(&W(), QSize(1024, 768), grid, byLine));
    EXPECT_TRUE(testing::Click(win, "cmdEnd"));
    QApplication::processEvents();
    const int last = grid->rowCount() - 1;
    EXPECT_EQ(grid->rowAt(grid->viewport()->height() - 1), last) << "the last row at the bottom";
    ASSERT_LT(grid->rowViewportPosition(grid->rowAt(0)), 0) << "no row cut at the top at the end";
    const int end = FirstWhole(grid);
    ASSERT_GT(end, 17) << "the view shows fewer rows than the grid has";
    EXPECT_TRUE(testing::Click(win, "cmdUp"));
    QApplication::processEvents();
    EXPECT_EQ(FirstWhole(grid), end - 16) << "前画面 from the end";
  }
}

// ﾌｧｲﾙからの読込, names typed into the open dialog that stand in the Data
// folder but lead to no file: links that lead round in a circle (typed by
// name, and whole), /dev/zero by a relative path that climbs past "/", and
// a link that leads nowhere.
// The dialog takes each (it calls none of them missing), and the program
// names it and says what it is, as it does for a FIFO.
TEST_P(DemoMaintFiles, ANameTypedThatStandsInTheFolderReachesTheProgram) {
  ASSERT_NE(OpenWindow(), nullptr);
  const fs::path data = App().paths.DataDir;
  testing::MakeHostile(data / "loop.mnt3", testing::Hostile::LinkLoop);
  testing::MakeHostile(data / "fifo.mnt3", testing::Hostile::Fifo);
  testing::MakeHostile(data / "gone.mnt3", testing::Hostile::Dangling);
  // As many steps up as the folder is deep, and more.
  std::string up;
  for (const fs::path& part : data.relative_path()) up += part.empty() ? "" : "../";
  up += "../../dev/zero";
  const struct {
    QString typed;
    fs::path file;  // the file the box names
    const char* cause;
  } cases[] = {
      {QStringLiteral("loop.mnt3"), data / "loop.mnt3", "ﾘﾝｸが循環しています。"},
      {QString::fromStdString((data / "loop.mnt3").string()), data / "loop.mnt3", "ﾘﾝｸが循環しています。"},
      {QString::fromStdString(up), data.string() + "/" + up, "通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。"},
      {QStringLiteral("fifo.mnt3"), data / "fifo.mnt3", "通常のﾌｧｲﾙではありません(ﾌｫﾙﾀﾞ、FIFOまたはﾃﾞﾊﾞｲｽ)。"},
      {QStringLiteral("gone.mnt3"), data / "gone.mnt3", "ﾘﾝｸ先のﾌｧｲﾙがありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    QStringList said;
    ui::Dialogs::SetAnswerer([&said](const ui::DialogRequest& r) {
      if (r.kind != ui::DlgKind::OpenFile) said << r.text;
      ui::DialogResponse a;
      a.answer = ui::DlgAnswer::Ok;
      a.show = r.kind == ui::DlgKind::OpenFile;
      return a;
    });
    QStringList refused;  // the dialog's own boxes
    testing::HangWatch watch("ﾌｧｲﾙからの読込 of " + c.typed.toStdString(), 60);
    testing::WithModal(
        [&](QWidget* dlg) {
          refused = testing::ClosingEveryModal([&] { testing::ChooseFileByName(dlg, c.typed); });
          if (dlg->isVisible()) qobject_cast<QDialog*>(dlg)->reject();
        },
        [&] { Trigger("menuDataFileRead"); });
    ui::Dialogs::SetAnswerer(nullptr);
    ASSERT_TRUE(refused.isEmpty()) << "the dialog refused the name: " << refused.join(' ').toStdString();
    ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
    const QStringList lines = said[0].split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3) << said[0].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("ﾒﾝﾃﾅﾝｽﾌｧｲﾙを読み込めませんでした。"));
    // (the name as the dialog gives it: a path that climbs past "/" may come
    // with its steps up cut to the ones above "/")
    EXPECT_EQ(fs::path(lines[1].toStdString()).lexically_normal(), c.file.lexically_normal()) << lines[1].toStdString();
    EXPECT_EQ(lines[2].toStdString(), c.cause);
  }
}

// A maintenance read of the Zengin boards (slots 9 to 12) ended by a kill
// once the first board's archive has arrived leaves its private folder
// below Temp (".maintread-" + six characters, 0700, holding that archive).
// The next start of the program on its folder removes it; one met all the
// same by the next maintenance read goes before that read begins, which
// leaves nothing below Temp but the archives it fetched.
constexpr char kReadKillVar[] = "KIPTEL_TEST_MAINT_READ_KILL";

TEST_P(DemoMaintFiles, AReadKilledMidwayLeavesNoFolderBehindInTemp) {
  const std::vector<int> zengin = {9, 10, 11, 12};
  if (std::getenv(kReadKillVar) != nullptr) {
    // The child: the read, ended as the first archive has arrived.
    ASSERT_NE(OpenWindow(), nullptr);
    maintread_testing::SetArchiveHook([](const fs::path&) { ::_exit(testing::kEndedAtStep); });
    picker_.ExpectOk(zengin);
    Trigger("menuDataKobRead");
    ADD_FAILURE() << "the read was not ended";
    return;
  }
  const fs::path childTmp = dir_.path / "child";
  ASSERT_EQ(testing::RunThisTestInAChild({{kReadKillVar, "1"}}, childTmp), testing::kEndedAtStep);
  // The program folder the ended program ran on.
  fs::path folder;
  for (const auto& e : fs::directory_iterator(childTmp))
    if (e.path().filename().string().rfind(options_.folder, 0) == 0) folder = e.path();
  ASSERT_FALSE(folder.empty());
  const fs::path temp = folder / "Temp";
  auto hiddenInTemp = [&temp] {
    std::vector<fs::path> hidden;
    for (const auto& e : fs::directory_iterator(temp))
      if (e.path().filename().string().front() == '.') hidden.push_back(e.path());
    return hidden;
  };
  const std::vector<fs::path> left = hiddenInTemp();
  ASSERT_EQ(left.size(), 1u) << "the ended read left its folder below Temp";
  EXPECT_EQ(left[0].filename().string().rfind(".maintread-", 0), 0u) << left[0];
  EXPECT_EQ(fs::symlink_status(left[0]).permissions() & fs::perms::all, fs::perms::owner_all) << left[0];
  EXPECT_EQ(Names(left[0]), std::vector<std::string>{"LogTrace09.zip"});

  // The program started again on that folder, against the same unit; a
  // copy of the folder kept away from the start, for the read to meet.
  std::vector<int> all(15);
  for (int n = 0; n < 15; ++n) all[static_cast<std::size_t>(n)] = n;
  testing::WriteSimulatorIni(folder / "Kiptel2.ini", lan_, sim, all, options_.codes, options_.tftpPort);
  setenv("KIPTELDIR", folder.c_str(), 1);
  const fs::path aside = folder / "aside";
  fs::copy(left[0], aside);
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(hiddenInTemp().empty()) << "the start removes what the ended read left";
  std::error_code ec;
  fs::rename(aside, left[0], ec);  // (fails where the start left the folder)
  ASSERT_NE(OpenWindow(), nullptr);
  ASSERT_TRUE(Command("menuDataKobRead", zengin).startsWith(QStringLiteral("正常終了")));
  EXPECT_TRUE(hiddenInTemp().empty()) << "the read removes what the ended read left";
  for (int s : zengin) EXPECT_TRUE(fs::exists(folder / GetFnMaint(s))) << GetFnMaint(s);
}

INSTANTIATE_TEST_SUITE_P(Lan, DemoMaintFiles, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Lan, DemoMaintHistory, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

// ﾒﾝﾃﾅﾝｽ情報 on the demo unit, driven through the real main window and its
// menus against the device simulator, each window a command opens answered
// as a user answers it (the slot picker ticked, the file dialog's name
// typed, the print choice ticked, each box shown and closed with Enter):
// after a read from the device or a file, a save, a print, whether done,
// refused or given up, the focus stands where the window shows its data,
// and the next Enter keeps the window and what it holds; a Temp folder that
// takes no file (read-only, or on a full disk) is told once per read, with
// the folder and its cause, and the read goes on without the archives,
// keeping what was read before. The memory dump window's reads, patches,
// files and printouts leave the focus on the page they show.
#include <netinet/in.h>
#include <sys/socket.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/maint/qt/maintinfo.h"
#include "app/maint/record.h"
#include "platform/unique_fd.h"
#include "tests/devsim/devsim.h"
#include "tests/maint/gui_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_dialog.h"
#include "tests/support/full_disk.h"
#include "tests/support/hostile_files.h"
#include "tests/support/main_window_road.h"
#include "tests/support/picker_driver.h"
#include "tests/support/program_road.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/real_boxes.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Road;
using testing::Rows;

constexpr int kTabVersion = 6;
// The demo unit's Zengin boards: over the LAN each sends three archives.
const std::vector<int> kZenginSlots = {9, 10, 11, 12};

// While it lives, the windows a command opens are answered as a user
// answers them: the slot picker's OK on the slots given (PickerDriver), or
// its Esc; the file dialog with `file` typed into its name box, or its Esc
// (no file); the print choice with ﾊﾞｰｼﾞｮﾝ情報印刷 ticked and 印刷実行, or its
// Esc; the dump window's patch range with its OK as proposed, or its Esc;
// every box shown as the program shows it and closed with Enter. The boxes'
// texts.
class UserAnswers {
 public:
  struct Script {
    std::optional<std::vector<int>> picked;  // the slots ticked in the picker (none: no picker comes)
    bool pickerGivenUp = false;
    fs::path file;  // typed into the file dialog
    bool printGivenUp = false;
    bool rangeGivenUp = false;
  };
  static Script Pick(std::vector<int> ticked) { return {std::move(ticked), false, {}, false}; }
  static Script PickerGivenUp() { return {std::nullopt, true, {}, false}; }
  // (a file refused before the picker: `picker` false)
  static Script File(fs::path file, bool picker = true) {
    return {picker ? std::optional<std::vector<int>>(std::vector<int>{}) : std::nullopt, false, std::move(file), false};
  }
  static Script Print(bool givenUp) { return {std::nullopt, false, {}, givenUp}; }
  static Script FileGivenUp() { return {}; }
  static Script Patch(bool rangeGivenUp) { return {std::vector<int>{1}, false, {}, false, rangeGivenUp}; }
  explicit UserAnswers(Script script) : script_(std::move(script)) {
    if (script_.picked) picker_.Next(*script_.picked);
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start();
  }
  ~UserAnswers() {
    EXPECT_TRUE(picker_.done() && script_.pickerGivenUp == pickerEscaped_) << "the slot picker was not shown";
  }
  UserAnswers(const UserAnswers&) = delete;
  UserAnswers& operator=(const UserAnswers&) = delete;

  QStringList Texts() const {
    QStringList t;
    for (const ui::DialogRequest& r : boxes_.asked)
      if (r.kind == ui::DlgKind::Message) t << r.text;
    return t;
  }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == answered_ || QApplication::activeWindow() != modal) return;
    const QString name = modal->objectName();
    if (name == QStringLiteral("frmSlotSetup")) {
      if (!script_.pickerGivenUp) return;  // PickerDriver's
      answered_ = modal;
      pickerEscaped_ = testing::PressKey(Qt::Key_Escape);
    } else if (qobject_cast<QFileDialog*>(modal) != nullptr) {
      answered_ = modal;
      if (script_.file.empty()) {
        EXPECT_TRUE(testing::PressKey(Qt::Key_Escape));
      } else {
        testing::ChooseFileByName(modal, QString::fromStdString(script_.file.string()));
      }
    } else if (name == QStringLiteral("frmDumpPatchDialog")) {
      answered_ = modal;
      EXPECT_TRUE(script_.rangeGivenUp ? testing::PressKey(Qt::Key_Escape) : testing::Click(modal, "cmdOk"));
    } else if (name == QStringLiteral("frmMaintPrint")) {
      answered_ = modal;
      if (script_.printGivenUp) {
        EXPECT_TRUE(testing::PressKey(Qt::Key_Escape));
      } else {
        EXPECT_TRUE(testing::Click(modal, "chkVersionInfo"));
        EXPECT_TRUE(testing::Click(modal, "cmdOK"));
      }
    } else if (qobject_cast<QMessageBox*>(modal) != nullptr) {
      answered_ = modal;
      EXPECT_TRUE(testing::PressKey(Qt::Key_Return));
    }
  }

  Script script_;
  testing::PickerDriver picker_;
  testing::ProgramBoxes boxes_;
  QTimer poll_;
  QPointer<QWidget> answered_;
  bool pickerEscaped_ = false;
};

class DemoMaintOutcome : public testing::ProgramRoad {
 protected:
  // (The boards' archives come by TFTP on a port of each run's own.)
  DemoMaintOutcome() : ProgramRoad({"maintoutcome", devsim::demo_codes(), /*fakePicker=*/false, true, true, 0}) {
    devsim::load_demo(sim);
  }
  MaintInfoWindow* Window() { return W().findChild<MaintInfoWindow*>(QStringLiteral("frmMaintInfo")); }
  QTabWidget* Tabs() { return Window()->findChild<QTabWidget*>(QStringLiteral("stabMaint")); }
  // What `press` does with the windows it opens answered by `script`; the
  // boxes' texts.
  QStringList Answered(const UserAnswers::Script& script, const std::function<void()>& press) {
    UserAnswers user(script);
    press();
    testing::hands_detail::WaitFor([] { return QApplication::activeModalWidget() == nullptr; });
    return user.Texts();
  }
  // The menu item chosen with its windows answered by `script`; the boxes' texts.
  QStringList Command(const char* item, const UserAnswers::Script& script) {
    return Answered(script, [&] { Trigger(item); });
  }
  // The rows of the slot's history and its error log as the window shows them.
  QStringList Shown(int slot) {
    SelectSlot(slot);
    QStringList rows = Rows(Window()->findChild<QTableWidget*>(QStringLiteral("grdHistory")));
    rows += Rows(Window()->findChild<QTableWidget*>(QStringLiteral("grdMente")));
    return rows;
  }
};

// From the ﾊﾞｰｼﾞｮﾝ tab, each data command and printout: the focus ends on
// the grid of the tab the command shows (ｴﾗｰﾛｸﾞ after a read), or, where the
// versions stay shown, on the tab bar; never on 閉じる. The next Enter keeps
// the window and what it shows.
TEST_P(DemoMaintOutcome, TheFocusStandsWhereTheOutcomeShows) {
  Trigger("menuMainMaintMaint");
  SelectSlot(1);
  ASSERT_NE(Window(), nullptr);
  const fs::path good = dir_.path / "good.mnt3";
  ASSERT_TRUE(Command("menuDataKobRead", UserAnswers::Pick({1})).join('|').startsWith(QStringLiteral("正常終了")));
  ASSERT_TRUE(Command("menuDataFileSave", UserAnswers::File(good)).join('|').startsWith(QStringLiteral("正常終了")));
  const fs::path cut = dir_.path / "cut.mnt3";
  testing::WriteBytes(cut, testing::ReadBytes(good).substr(0, 5000));
  const fs::path fifo = dir_.path / "fifo.mnt3";
  testing::MakeHostile(fifo, testing::Hostile::Fifo);
  const testing::PdfPrinter printer(dir_.path / "versions.pdf");

  const struct {
    const char* name;
    const char* item;
    UserAnswers::Script script;
    int tab;  // the tab shown afterwards
  } cases[] = {
      {"read from the device", "menuDataKobRead", UserAnswers::Pick({1}), 0},
      {"read from the device given up in the picker", "menuDataKobRead", UserAnswers::PickerGivenUp(), kTabVersion},
      {"read of a good file", "menuDataFileRead", UserAnswers::File(good), 0},
      {"read of a file cut short", "menuDataFileRead", UserAnswers::File(cut, false), kTabVersion},
      {"read of a FIFO", "menuDataFileRead", UserAnswers::File(fifo, false), kTabVersion},
      {"save", "menuDataFileSave", UserAnswers::File(dir_.path / "again.mnt3"), kTabVersion},
      {"print", "menuPrintExec", UserAnswers::Print(false), kTabVersion},
      {"print given up in its choice", "menuPrintExec", UserAnswers::Print(true), kTabVersion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(testing::ChooseTab(Tabs(), kTabVersion));
    const QStringList said = Command(c.item, c.script);
    EXPECT_FALSE(c.tab == 0 && said.isEmpty()) << "no result list";
    ASSERT_EQ(Tabs()->currentIndex(), c.tab);
    QWidget* where = c.tab == 0 ? static_cast<QWidget*>(Window()->findChild<QTableWidget*>(QStringLiteral("grdMente")))
                                : Tabs()->tabBar();
    QWidget* focus = testing::ReadyKeyTarget();
    ASSERT_NE(focus, nullptr) << testing::NoKeyTarget().toStdString();
    EXPECT_EQ(focus, where) << "the focus is on " << testing::hands_detail::Named(focus).toStdString();
    const QStringList before = Shown(1);
    QPointer<MaintInfoWindow> win = Window();
    ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
    ASSERT_FALSE(win.isNull()) << "Enter closed the window";
    ASSERT_TRUE(win->isVisible()) << "Enter closed the window";
    EXPECT_EQ(Shown(1), before);
  }
}

// The status window and the NAC/ACT view, which hold what they read while
// they are open: after KOBからの読込 the focus stands in what was read (the
// status values, the NAC table), not on 閉じる; the next Enter keeps the
// window.
TEST_P(DemoMaintOutcome, TheInspectionWindowsKeepTheFocusOnWhatWasRead) {
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  SelectSlot(1);
  const struct {
    const char* item;
    const char* window;
    const char* where;
  } cases[] = {{"menuMainCeStatus", "frmStatusRequest", "lblSlotNoData"}, {"menuMainCeNacAct", "frmNacActTbl", "grdNac"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    Trigger(c.item);
    QPointer<QWidget> win = W().findChild<QWidget*>(QString::fromLatin1(c.window));
    ASSERT_FALSE(win.isNull());
    const QStringList said = Command("menuDataKobRead", UserAnswers::Pick({1}));
    ASSERT_TRUE(said.join('|').startsWith(QStringLiteral("正常終了"))) << said.join('|').toStdString();
    QWidget* focus = testing::ReadyKeyTarget();
    ASSERT_NE(focus, nullptr) << testing::NoKeyTarget().toStdString();
    EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.where))
        << "the focus is on " << testing::hands_detail::Named(focus).toStdString();
    ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
    ASSERT_FALSE(win.isNull()) << "Enter closed the window";
    EXPECT_TRUE(win->isVisible()) << "Enter closed the window";
  }
}

// 状態要求 on slot 1 read from a unit whose program texts hold bytes CP932
// reads as no character: each value shows what CP932 reads, each such byte
// as the one replacement mark, never the character a file's name keeps
// behind the byte FD ("A", FD, the UTF-8 bytes of "ñ", "B" shows
// "A\uFFFDﾃｱB", not "AñB").
TEST_P(DemoMaintOutcome, TheStatusWindowShowsTheUnitsTextsAsCp932ReadsThem) {
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  SelectSlot(1);
  const struct {
    const char* label;
    std::string bytes;  // 8 bytes, as the unit sends them
    QString shown;
  } texts[] = {
      {"lblType", std::string("A\xFD\xC3\xB1" "BCDE"), QStringLiteral("A\uFFFDﾃｱBCDE")},
      {"lblName", std::string("\xFF\xFD\x80\xA0" "wxyz"), QString(4, QChar(0xFFFD)) + QStringLiteral("wxyz")},
      {"lblVer", std::string(8, '\xFD'), QString(8, QChar(0xFFFD))},
      {"lblDate", "V01L02A\x81", QStringLiteral("V01L02A\uFFFD")},
  };
  std::vector<std::uint8_t> status(44, 0);
  for (std::size_t t = 0; t < std::size(texts); ++t)
    std::copy(texts[t].bytes.begin(), texts[t].bytes.end(), status.begin() + static_cast<std::ptrdiff_t>(12 + 8 * t));
  sim.memory(1).values["status"] = status;
  Trigger("menuMainCeStatus");
  QPointer<QWidget> win = W().findChild<QWidget*>(QStringLiteral("frmStatusRequest"));
  ASSERT_FALSE(win.isNull());
  const QStringList said = Command("menuDataKobRead", UserAnswers::Pick({1}));
  ASSERT_TRUE(said.join('|').startsWith(QStringLiteral("正常終了"))) << said.join('|').toStdString();
  for (const auto& t : texts) {
    auto* value = win->findChild<QLabel*>(QString::fromLatin1(t.label));
    ASSERT_NE(value, nullptr) << t.label;
    EXPECT_EQ(value->text(), t.shown) << t.label;
  }
}

// ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ on slot 1, each command pressed on its button (印刷 chosen
// from the menu with the focus in the segment box): afterwards, done, refused
// by the device or a file, or given up, the focus stands on the memory grid
// that shows the page (not on the button, which Enter would press again,
// nor nowhere after a file), and the next Enter keeps the window and the
// page; ﾀﾞﾝﾌﾟ of an address it refuses leaves it in the box refused, for
// the user to mend: no segment (the failed read left the boxes empty), then
// no offset.
TEST_P(DemoMaintOutcome, TheDumpWindowKeepsTheFocusOnThePage) {
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  SelectSlot(1);
  Trigger("menuMainCeMemory");
  const QPointer<QWidget> win = W().findChild<QWidget*>(QStringLiteral("frmDumpPatch"));
  ASSERT_FALSE(win.isNull());
  auto* grid = win->findChild<QTableWidget*>(QStringLiteral("grdMem"));
  auto* segment = win->findChild<QLineEdit*>(QStringLiteral("txtMemAddr_0"));
  auto* offset = win->findChild<QLineEdit*>(QStringLiteral("txtMemAddr_1"));
  ASSERT_TRUE(grid != nullptr && segment != nullptr && offset != nullptr);
  ASSERT_TRUE(testing::TypeInto(segment, "3000"));
  ASSERT_TRUE(testing::TypeInto(offset, "0000"));
  const fs::path page = dir_.path / "page.dmp";
  const fs::path bad = dir_.path / "bad.dmp";
  testing::WriteBytes(bad, "3000:0000 00\r\n3000:0010 01\r\n");  // a short line before the last
  const testing::PdfPrinter printer(dir_.path / "page.pdf");

  using Script = UserAnswers::Script;
  const struct {
    const char* name;
    const char* button;  // null: 印刷 from the menu
    Script script;
    bool deviceFails;
    const char* said;  // the start of the boxes' texts ("": no box)
    const char* where;
    const char* segment = nullptr;  // typed into the segment box first
  } cases[] = {
      {"ﾀﾞﾝﾌﾟ", "cmdDump", UserAnswers::Pick({1}), false, "正常終了", "grdMem"},
      {"次画面", "cmdNext", UserAnswers::Pick({1}), false, "正常終了", "grdMem"},
      {"前画面 given up in the picker", "cmdBefore", UserAnswers::PickerGivenUp(), false, "", "grdMem"},
      {"ﾊﾟｯﾁ", "cmdPatch", UserAnswers::Patch(false), false, "正常終了", "grdMem"},
      {"ﾊﾟｯﾁ given up in its range", "cmdPatch", UserAnswers::Patch(true), false, "", "grdMem"},
      {"ﾌｧｲﾙ出力", "cmdOut", UserAnswers::File(page, false), false, "", "grdMem"},
      {"ﾌｧｲﾙ出力 given up", "cmdOut", UserAnswers::FileGivenUp(), false, "", "grdMem"},
      {"ﾌｧｲﾙ入力", "cmdIn", UserAnswers::File(page, false), false, "", "grdMem"},
      {"ﾌｧｲﾙ入力 of a bad file", "cmdIn", UserAnswers::File(bad, false), false, "指定されたDMPファイルは不正です。",
       "grdMem"},
      {"ﾌｧｲﾙ入力 given up", "cmdIn", UserAnswers::FileGivenUp(), false, "", "grdMem"},
      {"印刷", nullptr, Script{}, false, "", "grdMem"},
      {"ﾀﾞﾝﾌﾟ failed on the device", "cmdDump", UserAnswers::Pick({1}), true, "[ｴﾗｰ]", "grdMem"},
      {"ﾀﾞﾝﾌﾟ without an address", "cmdDump", UserAnswers::Pick({1}), false, "設定値が不正です。", "txtMemAddr_0"},
      {"ﾀﾞﾝﾌﾟ without an offset", "cmdDump", UserAnswers::Pick({1}), false, "設定値が不正です。", "txtMemAddr_1",
       "3000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.deviceFails) sim.inject({devsim::Fault::kStatus, 0x21, 0});
    if (c.segment != nullptr) {
      ASSERT_TRUE(testing::TypeInto(segment, c.segment));
    }
    const QStringList said = Answered(c.script, [&] {
      if (c.button != nullptr) {
        EXPECT_TRUE(testing::Click(win, c.button));
      } else {
        EXPECT_TRUE(testing::ClickInto(segment));
        Trigger("menuPrintExec");
      }
    });
    sim.clear_faults();
    const QString want = QString::fromUtf8(c.said);
    EXPECT_TRUE(want.isEmpty() ? said.isEmpty() : said.join('|').startsWith(want)) << said.join('|').toStdString();
    QWidget* focus = testing::ReadyKeyTarget();
    ASSERT_NE(focus, nullptr) << testing::NoKeyTarget().toStdString();
    // (Enter on a button would start its command again, its windows unanswered)
    ASSERT_EQ(focus->objectName().toStdString(), c.where)
        << "the focus is on " << testing::hands_detail::Named(focus).toStdString();
    const QStringList shown = Rows(grid);
    ASSERT_TRUE(testing::PressKey(Qt::Key_Return));
    ASSERT_FALSE(win.isNull()) << "Enter closed the window";
    ASSERT_TRUE(win->isVisible()) << "Enter closed the window";
    EXPECT_EQ(Rows(grid), shown);
  }
}

// KOBからの読込 of slot 1 and the Zengin boards 9 to 12 while the program's
// Temp takes no file: read-only, on a full disk, or past the file-size limit
// (the archives received by TFTP or block transfer). One question names Temp
// and why; answered Yes, the read goes on without the archives: slot 1 is
// read whole, each board's history arrives, the boards are listed as
// failed. Boards 9 and 10, read before, show what they showed and keep
// their archives in Temp.
TEST_P(DemoMaintOutcome, ATempThatTakesNoFileIsToldOncePerRead) {
  const fs::path temp = App().paths.AppDir / "Temp";
  const std::vector<int> earlier = {9, 10};
  const struct {
    const char* name;
    std::optional<testing::NoRoom> full;  // none: read-only
  } cases[] = {{"read-only", std::nullopt}, {"full disk", testing::NoRoom::Disk},
               {"file-size limit", testing::NoRoom::FileSizeLimit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Start());
    Trigger("menuMainMaintMaint");
    ASSERT_NE(Window(), nullptr);
    std::map<int, QStringList> shownBefore;
    std::map<std::string, std::string> archives;
    ASSERT_TRUE(Command("menuDataKobRead", UserAnswers::Pick(earlier)).join('|').startsWith(QStringLiteral("正常終了")));
    for (int s : earlier) {
      shownBefore[s] = Shown(s);
      for (const std::string& name : {GetFnMaint(s), GetFnInt(s), GetFnCoreDump(s)})
        archives[name] = testing::ReadBytes(App().paths.AppDir / name);
    }
    ASSERT_FALSE(archives.begin()->second.empty());

    QStringList said;
    std::string cause = "読み取り専用の場所です。";
    {
      std::unique_ptr<testing::ReadOnlyFolder> locked;
      std::unique_ptr<testing::FullDisk> full;
      if (!c.full) {
        locked = std::make_unique<testing::ReadOnlyFolder>(temp);
        if (!locked->Holds()) GTEST_SKIP() << "no read-only folder here";
      } else {
        full = std::make_unique<testing::FullDisk>(temp, *c.full);
        full->Fill();
        cause = full->Cause();
      }
      std::vector<int> chosen = {1};
      chosen.insert(chosen.end(), kZenginSlots.begin(), kZenginSlots.end());
      said = Command("menuDataKobRead", UserAnswers::Pick(chosen));
    }
    ASSERT_EQ(said.size(), 2) << said.join("\n----\n").toStdString();
    const QStringList lines = said[0].split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QString::fromStdString(temp.string()))) << said[0].toStdString();
    EXPECT_TRUE(lines.contains(QString::fromStdString(cause))) << said[0].toStdString();
    EXPECT_TRUE(said[0].endsWith(QStringLiteral("処理を続けますか ?"))) << said[0].toStdString();
    EXPECT_TRUE(said[1].startsWith(QStringLiteral("正常終了\r  ｽﾛｯﾄ1"))) << said[1].toStdString();
    for (int s : kZenginSlots) {
      SCOPED_TRACE(s);
      const QString name = QStringLiteral("ｽﾛｯﾄ%1").arg(QString::number(s, 16).toUpper());
      EXPECT_TRUE(said[1].section(QStringLiteral("ｴﾗｰ終了"), 1).contains(name)) << said[1].toStdString();
      if (shownBefore.count(s) != 0) {
        EXPECT_EQ(Shown(s), shownBefore[s]);
      } else {
        SelectSlot(s);
        EXPECT_FALSE(Window()->findChild<QTableWidget*>(QStringLiteral("grdHistory"))->item(0, 1) == nullptr)
            << "the board's history";
      }
    }
    for (const auto& [name, bytes] : archives) EXPECT_EQ(testing::ReadBytes(App().paths.AppDir / name), bytes) << name;
    SelectSlot(1);
    EXPECT_FALSE(Window()->findChild<QTableWidget*>(QStringLiteral("grdMente"))->item(0, 1) == nullptr)
        << "slot 1's error log";
  }
}

// KOBからの読込 of slot 1 and the Zengin boards 9 to 12 while another
// program holds the TFTP port set in ｵﾌﾟｼｮﾝ → TFTP通信ﾎﾟｰﾄの設定: one question
// says that the port, by its number, is in use, and that the read goes on
// without the archives; answered Yes, no archive asks again, slot 1 is read
// whole and the boards are listed as failed, each board's history read.
// Before, every archive asked "通信ｴﾗｰ(3421)" or "(11921)" in turn.
TEST_P(DemoMaintOutcome, ATftpPortHeldByAnotherProgramIsToldOncePerRead) {
  // The other program: a UDP socket on a port of its own.
  const UniqueFd other(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(other.valid());
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(::bind(other.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  socklen_t len = sizeof a;
  ASSERT_EQ(::getsockname(other.get(), reinterpret_cast<sockaddr*>(&a), &len), 0);
  const QString port = QString::number(ntohs(a.sin_port));
  testing::SetTftpPort(W(), port);
  ASSERT_EQ(QString::number(App().ini.iTftpPortNo), port);

  Trigger("menuMainMaintMaint");
  ASSERT_NE(Window(), nullptr);
  std::vector<int> chosen = {1};
  chosen.insert(chosen.end(), kZenginSlots.begin(), kZenginSlots.end());
  const QStringList said = Command("menuDataKobRead", UserAnswers::Pick(chosen));
  ASSERT_EQ(said.size(), 2) << said.join("\n----\n").toStdString();
  EXPECT_EQ(said[0], QStringLiteral("TFTP通信ﾎﾟｰﾄ(%1)は他のﾌﾟﾛｸﾞﾗﾑが使用しています。\r\n"
                                    "続ける場合、この読込ではｱｰｶｲﾌﾞ(zip)を受信しません。\r\n処理を続けますか ?")
                          .arg(port));
  EXPECT_TRUE(said[1].startsWith(QStringLiteral("正常終了\r  ｽﾛｯﾄ1"))) << said[1].toStdString();
  for (int s : kZenginSlots) {
    SCOPED_TRACE(s);
    const QString name = QStringLiteral("ｽﾛｯﾄ%1").arg(QString::number(s, 16).toUpper());
    EXPECT_TRUE(said[1].section(QStringLiteral("ｴﾗｰ終了"), 1).contains(name)) << said[1].toStdString();
    SelectSlot(s);
    EXPECT_FALSE(Window()->findChild<QTableWidget*>(QStringLiteral("grdHistory"))->item(0, 1) == nullptr)
        << "the board's history";
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, DemoMaintOutcome, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

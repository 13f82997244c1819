// Every setup editor with its lists filled as a user fills them: the demo
// unit read from the device simulator through the data menu, then a CSV file
// of 40 entries imported through the "Import" button of each list of the
// Zengin editors (the authentication and outgoing-remote lists of the Zengin
// TCP/IP editor, the remote list of the Zengin TLS editor). On a 1024 x 768
// and an 800 x 600 main window, each slot's editor chosen through the slot
// menu and each of its tabs clicked, its channel lists on CH1:
//   - every grid shows the rows its sheet gives it and all its columns
//     (a list wider than the small window scrolls them), every column is as
//     wide as its texts, nothing lies cut off (the sheets of every editor;
//     the shared network, SNMP and SNTP sheets are checked with the shared
//     dialogs);
//   - every box that shows a grid cell shows the whole value of that cell;
//   - every grid scrolled to its end with the mouse wheel keeps its headings
//     in sight, and every grid scrolled sideways with its scroll bar's
//     arrow its row captions;
//   - a long value typed into each text box moves nothing: no frame, control
//     or grid column changes its place or size while the text grows.
// And on the unit just read, on the 800 x 600 main window, each summary grid
// of each editor filled with the longest values its lists and boxes give
// (testing::CutWhenFilled: every channel, every list at its widest item,
// every box typed full with the widest character it takes, full-width ones
// included): no cell shows its value cut, and every column keeps the width
// the sheet first showed it with.
// And on the unit just read, each slot's editor chosen and its sheets
// visited in turn with Ctrl+Tab, the input-order notice answered where it
// comes as a user answers it (once it is in front of the sheet drawn behind
// it; with Esc, or with a click on its OK): on every visit, the first one
// included, the control that has the focus is in sight once the editor is
// in front again, and no grid's heading bar shows in part. Besides the two
// sizes, a main window 50 pixels lower than 800 x 600 (the room a desktop
// with taller title and menu bars leaves there): its "B改半二重" 通信(1)
// scrolls its focused channel list into sight by about the height of the
// grid's heading bar.
// With KIPTEL_LAYOUT_SHOTS naming a folder, every tab is saved there as a
// PNG of the main window ("Filled_..."), and once more scrolled to the ends
// of its grids where one of them scrolls ("..._end").
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "app/editors/zgtcp/com4.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/qt/sheetgrid.h"
#include "app/zgpkg/record.h"
#include "tests/devsim/devsim.h"
#include "tests/sheets/form_rows.h"
#include "tests/support/layout_check.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRoad;
using testing::Road;
using ui::DialogScript;
using ui::DlgAnswer;
using ui::DlgKind;

constexpr int kEntries = 40;
// The demo unit's Zengin TCP/IP and Zengin TLS slots.
constexpr int kZtcpSlot = 9;
constexpr int kZtlsSlot = 12;

// The outgoing-remote list of 13 columns scrolls its columns within it on
// the small window, and on the large one too once its texts (KOB logins,
// user IDs of 30 characters) are wider than the window.
// And a grid whose columns are wider than the room its sheet leaves it
// scrolls them.
bool ColumnsScroll(const QAbstractItemView* grid) {
  return grid->objectName() == "grdComDataZtcp4" || testing::ColumnsBeyondTheirRoom(grid);
}

bool SharedSheet(const QString& caption) {
  return caption.startsWith(QString::fromUtf8("ﾈｯﾄﾜｰｸ")) || caption == "SNMP" || caption == "SNTP";
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The three CSV files, 40 entries each (with user IDs where the slot
// authenticates both ways, with KOB logins: the demo package is of file
// version 3).
std::string AuthCsv() {
  std::string out;
  for (int n = 1; n <= kEntries; ++n)
    out += std::to_string(n) + ",kobuser" + std::to_string(100 + n) + ",pass" + std::to_string(1000 + n) + "\r\n";
  return out;
}
std::string RemoteCsv(bool twoWay) {
  std::string out;
  for (int n = 1; n <= kEntries; ++n) {
    const std::string id = twoWay ? "ppp" + std::to_string(n) : std::string();
    const std::string pass = twoWay ? "secret" + std::to_string(n) : std::string();
    out += std::to_string(n) + ",0312" + std::to_string(340000 + n) + "/9,10.20." + std::to_string(n) + ".5,5020," +
           (n % 2 == 0 ? "PAP" : "CHAP") + "," + id + ",ON,OFF,OFF," + (n % 3 == 0 ? "0" : "1") + "," + pass +
           ",KOBID-REMOTE-" + std::to_string(1000 + n) + ",kobpass" + std::to_string(n) + "\r\n";
  }
  return out;
}
std::string TlsCsv() {
  std::string out;
  for (int n = 1; n <= kEntries; ++n) {
    char cert[16];
    std::snprintf(cert, sizeof cert, "ccert%03d", n);
    out += std::to_string(n) + ",0612" + std::to_string(340000 + n) + ",10.30." + std::to_string(n) + ".7,5021," + cert +
           "\r\n";
  }
  return out;
}

// How a user answers the input-order notice.
enum class NoticeAnswer { Esc, ClickOk };

// Answers every input-order notice that opens while it lives as a user
// does: once the notice has come up in front (the active window, the focus
// on one of its controls) and the sheet behind it, the one chosen, has been
// drawn, and the user has read it; with Esc, or with a click on its OK.
class NoticeAnswerer : public QObject {
 public:
  explicit NoticeAnswerer(NoticeAnswer answer) : answer_(answer) {
    qApp->installEventFilter(this);
    poll_.setInterval(5);
    connect(&poll_, &QTimer::timeout, this, [this] { Poll(); });
    poll_.start();
  }
  ~NoticeAnswerer() override { qApp->removeEventFilter(this); }

  int Answered() const { return answered_; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (!o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (e->type() == QEvent::Show && w->objectName() == "frmWarningCom" && w->parentWidget() != nullptr) {
      // (the sheet chosen stands behind it)
      const auto* tabs = w->parentWidget()->findChild<QTabWidget*>();
      notice_ = w;
      sheet_ = tabs != nullptr ? tabs->currentWidget() : nullptr;
      drawn_ = false;
      deadline_ = QDeadlineTimer(20000);
    } else if (e->type() == QEvent::Paint && sheet_ != nullptr && (w == sheet_ || sheet_->isAncestorOf(w))) {
      drawn_ = true;
    }
    return false;
  }

 private:
  void Poll() {
    if (notice_ == nullptr || !notice_->isVisible() || QApplication::activeModalWidget() != notice_) return;
    const QWidget* focus = QApplication::focusWidget();
    const bool inFront = QApplication::activeWindow() == notice_ && focus != nullptr && focus->window() == notice_;
    if (!(inFront && drawn_)) {
      if (!deadline_.hasExpired()) return;
      ADD_FAILURE() << "the notice never came up in front of its drawn sheet";
    } else {
      // (and the user reads it: the window system meanwhile does what it
      // does with a window that came up)
      if (!read_.isValid()) read_.start();
      if (read_.elapsed() < kReadingMs) return;
    }
    read_.invalidate();
    QWidget* notice = notice_;
    notice_ = nullptr;
    ++answered_;
    if (answer_ == NoticeAnswer::Esc) {
      testing::PressKey(Qt::Key_Escape);
    } else {
      testing::Click(notice, "cmdOk");
    }
  }

  // The least time a user takes to read the notice.
  static constexpr int kReadingMs = 500;

  NoticeAnswer answer_;
  QTimer poll_;
  QPointer<QWidget> notice_;
  QPointer<QWidget> sheet_;
  bool drawn_ = false;
  QDeadlineTimer deadline_;
  QElapsedTimer read_;
  int answered_ = 0;
};

class FilledLists : public ProgramRoad {
 protected:
  FilledLists() : ProgramRoad({"filledlists", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }

  QWidget* Editor() {
    QMdiSubWindow* sub = W().Mdi()->activeSubWindow();
    return sub != nullptr ? sub->widget() : nullptr;
  }
  // The editor of `slot`, chosen through the slot menu (opened through the
  // setup menu when none is open).
  QWidget* EditorOf(int slot) {
    EXPECT_TRUE(testing::ChooseMenu(W(), QString("menuSlotCheck_%1").arg(slot)));
    if (Editor() == nullptr) {
      EXPECT_TRUE(testing::ChooseMenu(W(), "menuMainSetupEdit"));
    }
    QApplication::processEvents();
    return Editor();
  }
  // The tab captioned `caption` of `ed`, clicked.
  bool ShowTab(QWidget* ed, const QString& caption) {
    auto* tabs = ed->findChild<QTabWidget*>();
    if (tabs == nullptr) return false;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == caption) return testing::ChooseTab(tabs, i);
    ADD_FAILURE() << "no tab " << caption.toStdString();
    return false;
  }
  // The CSV file `text` imported through the button `button` of `ed`.
  void Import(QWidget* ed, const char* button, const std::string& name, const std::string& text) {
    const fs::path file = dir_.path / name;
    WriteFile(file, text);
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage(QString::fromUtf8("正常終了\r\n%1件のレコードを取得しました。").arg(kEntries), {});
    EXPECT_TRUE(testing::Click(ed, button));
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done()) << name;
  }

  // The unit read from the device.
  void Read() {
    ASSERT_NE(EditorOf(1), nullptr);
    picker_.ExpectOk(devsim::demo_slots());
    {
      DialogScript script;
      script.ExpectMessage({}, {});  // the result list
      ASSERT_TRUE(testing::ChooseMenu(W(), "menuDataKobRead"));
      ASSERT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    }
    for (int s : devsim::demo_slots()) ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)], kFlagSet) << s;
  }

  // The unit read from the device, the lists filled.
  void Fill() {
    ASSERT_NO_FATAL_FAILURE(Read());
    QWidget* ztcp = EditorOf(kZtcpSlot);
    ASSERT_NE(ztcp, nullptr);
    const bool twoWay = zgtcp::RemoteRulesOf(kiptel::Setup().Record(kZtcpSlot), ZgPkg().ztcp[kZtcpSlot], false).twoWay;
    ASSERT_TRUE(ShowTab(ztcp, QString::fromUtf8("通信(3)")));
    Import(ztcp, "cmdImpExt1_0", "auth.csv", AuthCsv());
    ASSERT_TRUE(ShowTab(ztcp, QString::fromUtf8("通信(4)")));
    Import(ztcp, "cmdImpExt1_3", "remote.csv", RemoteCsv(twoWay));
    EXPECT_EQ(ztcp->findChild<QTableWidget*>("grdComDataZtcp3")->rowCount(), 1 + kEntries);
    EXPECT_EQ(ztcp->findChild<QTableWidget*>("grdComDataZtcp4")->rowCount(), 1 + kEntries);

    QWidget* ztls = EditorOf(kZtlsSlot);
    ASSERT_NE(ztls, nullptr);
    ASSERT_TRUE(ShowTab(ztls, QString::fromUtf8("通信(3)")));
    Import(ztls, "cmdImpExt1_3", "tls.csv", TlsCsv());
    EXPECT_EQ(ztls->findChild<QTableWidget*>("grdRemoteinfo")->rowCount(), 1 + kEntries);
  }

  // `visit` with each slot of the demo unit: its editor chosen through the
  // slot menu, and the tabs it shows.
  // (`only`: those slots alone; every slot of the unit when empty)
  void EachEditor(const std::function<void(int slot, QWidget* ed, QTabWidget* tabs)>& visit,
                  const std::vector<int>& only = {}) {
    for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
      if (!only.empty() && std::find(only.begin(), only.end(), d.slot) == only.end()) continue;
      SCOPED_TRACE("slot " + std::to_string(d.slot) + " code " + std::to_string(d.protocol));
      QWidget* ed = EditorOf(d.slot);
      ASSERT_NE(ed, nullptr);
      QTabWidget* tabs = testing::ShownTabs(ed);
      ASSERT_NE(tabs, nullptr);
      visit(d.slot, ed, tabs);
      if (HasFatalFailure()) return;
    }
  }

  // Every tab of every slot's editor on a main window of `size`.
  void WalkAll(QSize size) {
    W().resize(size);
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(Fill());
    const QString sizeName = QString("%1x%2").arg(size.width()).arg(size.height());
    EachEditor([&](int slot, QWidget* ed, QTabWidget* tabs) {
      for (int i = 0; i < tabs->count(); ++i) {
        const QString caption = tabs->tabText(i);
        SCOPED_TRACE(std::to_string(i) + " " + caption.toStdString());
        if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
        ASSERT_TRUE(testing::ChooseTab(tabs, i));
        for (int k = 0; k < 3; ++k) QApplication::processEvents();
        QWidget* sheet = tabs->currentWidget();
        // The channel lists on CH1, as a user chooses a channel to edit.
        for (QComboBox* c : sheet->findChildren<QComboBox*>())
          if (c->isVisible() && c->isEnabled() && c->currentIndex() < 0 && c->count() > 0 &&
              c->itemText(0) == QStringLiteral("CH1")) {
            EXPECT_TRUE(testing::ChooseItem(c, 0)) << c->objectName().toStdString();
          }
        const QString name = QString("Filled_%1_%2_%3_%4")
                                 .arg(slot, 2, 10, QLatin1Char('0'))
                                 .arg(sizeName)
                                 .arg(i, 2, 10, QLatin1Char('0'))
                                 .arg(caption);
        EXPECT_TRUE(testing::Shot(&W(), name));
        bool scrolls = false;
        for (const QAbstractItemView* g : sheet->findChildren<QAbstractItemView*>())
          scrolls = scrolls || (g->isVisible() && g->verticalScrollBar()->maximum() > 0);
        if (!SharedSheet(caption)) {
          for (const QStringList& faults : {testing::SqueezedGrids(sheet, testing::FormRowsOf, ColumnsScroll),
                                            testing::OutOfReach(ed), testing::NarrowColumns(sheet)})
            EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        }
        for (const QStringList& faults :
             {testing::BoxesShortOfCells(sheet), testing::CaptionsOutOfSight(sheet), testing::HeadingsOutOfSight(sheet)})
          EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
        if (scrolls) {
          EXPECT_TRUE(testing::Shot(&W(), name + "_end"));
        }
        const QStringList moved = testing::MovesWhileTyping(ed, sheet);
        EXPECT_TRUE(moved.isEmpty()) << moved.join("\n").toStdString();
      }
    });
  }

  // The unit read on a main window of `size`; each slot's editor chosen,
  // its first sheet a user can choose clicked, then every other one reached
  // with Ctrl+Tab, the input-order notice answered as a user answers it
  // (`answer`): the focus in sight on each, once the editor is in front
  // again.
  void VisitAll(QSize size, NoticeAnswer answer) {
    W().resize(size);
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(Read());
    ComNotice().ComNoticeOff = 0;
    NoticeAnswerer answerer(answer);
    EachEditor([&](int, QWidget* ed, QTabWidget* tabs) {
      if (!tabs->tabBar()->isVisible()) return;
      int first = 0;
      while (first < tabs->count() && !(tabs->isTabVisible(first) && tabs->isTabEnabled(first))) ++first;
      ASSERT_LT(first, tabs->count());
      ASSERT_TRUE(testing::ChooseTab(tabs, first));
      for (int press = 1; press < tabs->count(); ++press) {
        const int from = tabs->currentIndex();
        ASSERT_TRUE(testing::PressKey(Qt::Key_Tab, Qt::ControlModifier));
        // (what a user looks at: the editor in front again, the focus in it)
        EXPECT_TRUE(testing::hands_detail::WaitFor([ed] {
          QWidget* focus = QApplication::focusWidget();
          return QApplication::activeModalWidget() == nullptr && focus != nullptr && ed->isAncestorOf(focus);
        })) << "the focus is not in the editor";
        for (int k = 0; k < 3; ++k) QApplication::processEvents();
        if (tabs->currentIndex() <= from) break;
        SCOPED_TRACE(std::to_string(tabs->currentIndex()) + " " + tabs->tabText(tabs->currentIndex()).toStdString());
        const QStringList unseen = testing::FocusOutOfView(ed);
        EXPECT_TRUE(unseen.isEmpty()) << unseen.join("\n").toStdString();
        const QStringList cut = testing::HeadingsCut(tabs->currentWidget());
        EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
      }
    });
    // (the communication sheets of the editors bring the notice)
    EXPECT_GT(answerer.Answered(), 0);
  }
};

TEST_P(FilledLists, FocusInSightOnFirstVisitsOfALargeWindow) { VisitAll(QSize(1024, 768), NoticeAnswer::Esc); }
TEST_P(FilledLists, FocusInSightOnFirstVisitsOfASmallWindow) { VisitAll(QSize(800, 600), NoticeAnswer::Esc); }
TEST_P(FilledLists, FocusInSightOnFirstVisitsOfASmallWindowTheNoticeClickedAway) {
  VisitAll(QSize(800, 600), NoticeAnswer::ClickOk);
}
TEST_P(FilledLists, FocusInSightOnFirstVisitsOfAWindowLowerThanSmall) {
  VisitAll(QSize(800, 550), NoticeAnswer::Esc);
}

// The unit with the definition files installed beside the program (the
// choices of a line kind read them); every message a choice or a typed
// value brings shows, and is closed as a user closes it.
class FilledGrids : public FilledLists {
 protected:
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }
  // From now on every message shows.
  static void ShowMessages() {
    ui::Dialogs::SetAnswerer([](const ui::DialogRequest&) {
      ui::DialogResponse shown;
      shown.show = true;
      return shown;
    });
  }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);
    FilledLists::TearDown();
  }
  void FillEveryGrid(const std::vector<int>& only);
};

// Each summary grid of the editors of the slots `only` of the unit just read on the
// small window, filled with the longest values its lists and boxes give: no
// cell shows its value cut. (The editors in groups, each a test of its own:
// filling every box of every editor takes a while.)
void FilledGrids::FillEveryGrid(const std::vector<int>& only) {
  W().resize(800, 600);
  QApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(Read());
  ShowMessages();
  int filled = 0;
  EachEditor(
      [&](int, QWidget*, QTabWidget* tabs) {
        for (int i = 0; i < tabs->count(); ++i) {
          const QString caption = tabs->tabText(i);
          if (SharedSheet(caption) || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
          SCOPED_TRACE(std::to_string(i) + " " + caption.toStdString());
          ASSERT_TRUE(testing::ChooseTab(tabs, i));
          for (int k = 0; k < 3; ++k) QApplication::processEvents();
          QWidget* sheet = tabs->currentWidget();
          if (sheet->findChild<QTableWidget*>() != nullptr) ++filled;
          const QStringList cut = testing::CutWhenFilled(sheet);
          EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
        }
      },
      only);
  EXPECT_GT(filled, 0);
}

TEST_P(FilledGrids, TheMcuMuAndBscGridsShowTheirLongestValuesWhole) { FillEveryGrid({0, 1, 2, 4}); }
TEST_P(FilledGrids, TheLineGridsShowTheirLongestValuesWhole) { FillEveryGrid({3, 7, 8}); }
TEST_P(FilledGrids, TheX25GridsShowTheirLongestValuesWhole) { FillEveryGrid({5, 6}); }
TEST_P(FilledGrids, TheZenginGridsShowTheirLongestValuesWhole) { FillEveryGrid({9, 10, 11, 12}); }

TEST_P(FilledLists, EveryTabOnALargeWindow) { WalkAll(QSize(1024, 768)); }
TEST_P(FilledLists, EveryTabOnASmallWindow) { WalkAll(QSize(800, 600)); }

INSTANTIATE_TEST_SUITE_P(Lan, FilledGrids, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& tpi) { return std::string(tpi.param.name); });
INSTANTIATE_TEST_SUITE_P(Lan, FilledLists, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel

// The setup editors' summary grids on the demo unit read from the device
// simulator through the real main window:
//   - the longest address a user types into a box of the VC sheet (通信(2))
//     of the X.25 editor (slot 5) and of the four-channel editor (slot 6),
//     channel CH1, shows whole in its grid cell once the box is left with
//     Tab: the CH1 column is at least as wide as the cell's text, as the
//     grid draws it; and every column of the grid keeps the width it had at
//     the sheet's first display while the widest value is typed and after
//     (the width is the room of the widest value, never the text typed),
//     as does the Zengin TCP/IP editor's 通信(3) (slot 9) with the four
//     octets of its ﾘﾓｰﾄ割当IPｱﾄﾞﾚｽ typed;
//   - on a 1024 x 768 and an 800 x 600 main window, the MU editor's
//     communication sheets (slot 2) scrolled sideways as a user scrolls
//     them, one click on the scroll bar's arrow at a time, with the mouse
//     wheel and with the arrow keys, keep their row captions in sight;
//   - at both sizes, choosing CH4 in the channel list of the four-channel
//     X.25 editor's 通信(2) and of the MU editor's 通信(1) brings the CH4
//     column whole into view beside the captions; and where the user has
//     scrolled back to CH1, typing 40 characters into CH4's 自ｻﾌﾞｱﾄﾞﾚｽ
//     brings it into view again;
//   - CH4's column of the four-channel editor's 通信(2), 40 "W" in its
//     自ｻﾌﾞｱﾄﾞﾚｽ, stays whole in sight as the main window shrinks from
//     1024 x 768 to 800 x 600, as the box is typed into and as CH4 is
//     chosen again;
//   - Shift with the wheel over each channel grid of every editor at
//     500 x 400 scrolls the grid's columns sideways and moves nothing else;
//   - in parameter mode, the BSC slot's NET file giving LA 5: ﾈｯﾄ情報's LA
//     row shows 5, as ﾈｯﾄﾜｰｸ(1)'s LA box does and as ﾌｧｲﾙへの保存 writes it.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/qt/sheetgrid.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/layout_check.h"
#include "tests/support/param_files.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::Road;

constexpr int kSlotBsc = 1;
constexpr int kSlotMu = 2;
constexpr int kSlotX25 = 5;
constexpr int kSlotX25FourChannels = 6;
constexpr int kSlotZtcp = 9;
// The main window's sizes a user works at.
const QSize kSizes[] = {QSize(1024, 768), QSize(800, 600)};

class GridValuesDemo : public testing::ProgramRoad {
 protected:
  GridValuesDemo() : ProgramRoad({"gridvalues", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  // The definition files installed beside the program.
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }

  // The MU, X.25 and Zengin TCP/IP slots of the unit from the device.
  void ReadX25() {
    ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({kSlotMu, kSlotX25, kSlotX25FourChannels, kSlotZtcp}));
    for (int s : {kSlotMu, kSlotX25, kSlotX25FourChannels, kSlotZtcp})
      ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)], kFlagSet) << s;
  }
  // The sheet of the channel list `channel` of the editor `ed` shown (an
  // X.25 editor's common sheet with CH1 chosen first: its packet-level
  // sheets follow the PLP mode of that channel).
  void ShowChannelSheet(QWidget* ed, QComboBox* channel) {
    if (auto* common = ed->findChild<QComboBox*>("cboX25Ch")) {
      ASSERT_TRUE(testing::ShowTabOf(common));
      if (common->currentIndex() != 0) {
        ASSERT_TRUE(testing::ChooseItem(common, 0));
      }
    }
    ASSERT_TRUE(testing::ShowTabOf(channel));
  }
  // The main window at `size`, the events run.
  void SizeTo(QSize size) {
    W().resize(size);
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
  }
  // The setup editor of `slot`, through the slot menu and the setup menu.
  QWidget* EditorOf(int slot) {
    SelectSlot(slot);
    if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
    QApplication::processEvents();
    return ActiveChild();
  }
};

// A box of the VC sheet, the value typed into it and the grid row that
// shows it.
struct Typed {
  const char* editor;
  int slot;
  const char* box;
  const char* text;
  int row;
};

const Typed kTyped[] = {
    {"X.25 自局DTEｱﾄﾞﾚｽ", kSlotX25, "txtX25ComData1_0", "123456789012345", 1},
    {"X.25_4CH 自局DTEｱﾄﾞﾚｽ", kSlotX25FourChannels, "txtX25ComData1_0", "123456789012345", 1},
    {"X.25_4CH 自ｻﾌﾞｱﾄﾞﾚｽ", kSlotX25FourChannels, "txtX25ComData1_2", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", 2},
};

TEST_P(GridValuesDemo, TheLongestAddressShowsWholeInItsCell) {
  W().resize(1024, 768);
  QApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(ReadX25());
  for (const Typed& t : kTyped) {
    SCOPED_TRACE(t.editor);
    QWidget* ed = EditorOf(t.slot);
    ASSERT_NE(ed, nullptr);
    auto* box = ed->findChild<QLineEdit*>(t.box);
    auto* channel = ed->findChild<QComboBox*>("cboX25Ch2");
    auto* grid = ed->findChild<QTableWidget*>("grdComDataX25B");
    auto* common = ed->findChild<QComboBox*>("cboX25Ch");
    ASSERT_TRUE(box != nullptr && channel != nullptr && grid != nullptr && common != nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowChannelSheet(ed, channel));
    if (channel->currentIndex() != 0) {
      ASSERT_TRUE(testing::ChooseItem(channel, 0));
    }
    const QString text = QString::fromUtf8(t.text);
    ASSERT_TRUE(testing::TypeInto(box, text));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    EXPECT_EQ(box->text(), text);
    const QTableWidgetItem* cell = grid->item(t.row, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), text);
    // The text and the margins a cell draws round it.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int need = QFontMetrics(grid->font()).horizontalAdvance(text) + margin;
    EXPECT_GE(grid->columnWidth(1), need) << "the CH1 column cuts \"" << t.text << "\"";
    const QStringList cut = testing::NarrowColumns(grid);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
  }
}

// No fault, else each told.
void ExpectNone(const QStringList& faults) { EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString(); }

// The widths of the columns of `grid`.
std::vector<int> ColumnWidths(const QTableWidget* grid) {
  std::vector<int> widths;
  for (int c = 0; c < grid->columnCount(); ++c) widths.push_back(grid->columnWidth(c));
  return widths;
}

// The widest value the boxes of a grid's row take, typed there (into each
// box of a row of several): every column of the grid keeps the width of the
// sheet's first display, before anything was typed, while the value stands
// typed and once the box is left.
struct Widest {
  const char* editor;
  int slot;
  const char* grid;
  const char* channel;
  std::vector<const char*> boxes;
  const char* text;  // typed into each box
  int row;
  const char* shown;  // the row's cell
};

TEST_P(GridValuesDemo, EveryColumnKeepsTheWidthOfTheFirstDisplayWhateverIsTyped) {
  W().resize(1024, 768);
  QApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(ReadX25());
  // (the widest character each box takes, its limit full)
  const std::string wide(40, 'W');
  const Widest kWidest[] = {
      {"X.25 自局DTEｱﾄﾞﾚｽ", kSlotX25, "grdComDataX25B", "cboX25Ch2", {"txtX25ComData1_0"}, "888888888888888", 1,
       "888888888888888"},
      {"X.25_4CH 自局DTEｱﾄﾞﾚｽ", kSlotX25FourChannels, "grdComDataX25B", "cboX25Ch2", {"txtX25ComData1_0"},
       "888888888888888", 1, "888888888888888"},
      {"X.25_4CH 自ｻﾌﾞｱﾄﾞﾚｽ", kSlotX25FourChannels, "grdComDataX25B", "cboX25Ch2", {"txtX25ComData1_2"}, wide.c_str(),
       2, wide.c_str()},
      {"全銀TCP ﾘﾓｰﾄ割当IPｱﾄﾞﾚｽ", kSlotZtcp, "grdComDataZtcp2", "cboCh3",
       {"txtWariateAdress_0", "txtWariateAdress_1", "txtWariateAdress_2", "txtWariateAdress_3"}, "255", 6,
       "255.255.255.255"},
  };
  for (const Widest& t : kWidest) {
    SCOPED_TRACE(t.editor);
    QWidget* ed = EditorOf(t.slot);
    ASSERT_NE(ed, nullptr);
    auto* channel = ed->findChild<QComboBox*>(t.channel);
    auto* grid = ed->findChild<QTableWidget*>(t.grid);
    ASSERT_TRUE(channel != nullptr && grid != nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowChannelSheet(ed, channel));
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    const std::vector<int> first = ColumnWidths(grid);
    if (channel->currentIndex() != 0) {
      ASSERT_TRUE(testing::ChooseItem(channel, 0));
    }
    for (const char* name : t.boxes) {
      auto* box = ed->findChild<QLineEdit*>(name);
      ASSERT_NE(box, nullptr) << name;
      ASSERT_TRUE(testing::TypeInto(box, t.text));
    }
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    const QString shown = QString::fromUtf8(t.shown);
    ASSERT_EQ(grid->item(t.row, 1)->text(), shown);
    EXPECT_EQ(ColumnWidths(grid), first) << "while \"" << t.shown << "\" stands typed";
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    EXPECT_EQ(grid->item(t.row, 1)->text(), shown);
    EXPECT_EQ(ColumnWidths(grid), first) << "once \"" << t.shown << "\" is left";
    const QStringList cut = testing::NarrowColumns(grid);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
  }
}

// Whether column `c` of `grid` shows whole in its view.
::testing::AssertionResult ColumnInView(const QTableWidget* grid, int c) {
  const int left = grid->columnViewportPosition(c);
  const int right = left + grid->columnWidth(c);
  if (left >= 0 && right <= grid->viewport()->width()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "column " << c << " of " << grid->objectName().toStdString()
                                       << " lies from " << left << " to " << right << " in a view "
                                       << grid->viewport()->width() << " wide";
}

// The MU editor's communication sheets scrolled sideways by a user: with a
// click on the scroll bar's arrow at a time to the last column and back,
// with a turn of the mouse wheel sideways over the grid, and with the right
// arrow key from a cell of CH1 to CH4; the row captions stay in sight.
TEST_P(GridValuesDemo, MuGridsScrolledSidewaysKeepTheirCaptions) {
  ASSERT_NO_FATAL_FAILURE(ReadX25());
  int scrolled = 0;
  for (const QSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    SizeTo(size);
    QWidget* ed = EditorOf(kSlotMu);
    ASSERT_NE(ed, nullptr);
    for (const char* name : {"grdComDataMu", "grdComDataMu2"}) {
      SCOPED_TRACE(name);
      auto* grid = ed->findChild<QTableWidget*>(name);
      ASSERT_NE(grid, nullptr);
      ASSERT_TRUE(testing::ShowTabOf(grid));
      for (int k = 0; k < 3; ++k) QApplication::processEvents();
      ExpectNone(testing::CaptionsNotInSight(grid));
      QScrollBar* bar = grid->horizontalScrollBar();
      if (!bar->isVisible() || bar->maximum() <= bar->minimum()) continue;
      ++scrolled;
      // One click, as in the first look of a user.
      bar->setValue(bar->minimum());
      ASSERT_TRUE(testing::ClickScrollArrow(bar, true));
      EXPECT_GT(bar->value(), bar->minimum());
      ExpectNone(testing::CaptionsNotInSight(grid));
      // To the end and back.
      ExpectNone(testing::CaptionsOutOfSight(grid));
      // The wheel turned sideways over the channels' cells.
      ASSERT_EQ(bar->value(), bar->minimum());
      testing::hands_detail::ScrollTo(grid);
      QPoint at;
      ASSERT_TRUE(testing::hands_detail::PointToClick(grid->viewport(), grid->viewport()->rect(), at).isEmpty());
      testing::TurnWheel(grid->viewport(), at, QPoint(-120, 0));
      QApplication::processEvents();
      EXPECT_GT(bar->value(), bar->minimum()) << "the wheel scrolls nothing";
      ExpectNone(testing::CaptionsNotInSight(grid));
      // The keys: from a cell of CH1 to CH4 with the right arrow.
      ASSERT_TRUE(testing::ClickCell(grid, grid->model()->index(1, 1)));
      for (int c = 1; c < 4; ++c) ASSERT_TRUE(testing::PressKey(Qt::Key_Right));
      EXPECT_EQ(grid->currentColumn(), 4);
      EXPECT_TRUE(ColumnInView(grid, 4));
      ExpectNone(testing::CaptionsNotInSight(grid));
    }
  }
  // (the first sheet scrolls its columns at 1024 x 768)
  EXPECT_GT(scrolled, 0);
}

// CH4 chosen in a sheet's channel list: its column comes whole into view
// beside the captions.
TEST_P(GridValuesDemo, TheChosenChannelComesIntoView) {
  ASSERT_NO_FATAL_FAILURE(ReadX25());
  struct Sheet {
    int slot;
    const char* grid;
    const char* channel;
  };
  const Sheet kSheets[] = {{kSlotX25FourChannels, "grdComDataX25B", "cboX25Ch2"},
                           {kSlotMu, "grdComDataMu", "cboChMu"}};
  for (const QSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    SizeTo(size);
    for (const Sheet& sheet : kSheets) {
      SCOPED_TRACE(sheet.grid);
      QWidget* ed = EditorOf(sheet.slot);
      ASSERT_NE(ed, nullptr);
      auto* grid = ed->findChild<QTableWidget*>(sheet.grid);
      auto* channel = ed->findChild<QComboBox*>(sheet.channel);
      ASSERT_TRUE(grid != nullptr && channel != nullptr);
      ASSERT_NO_FATAL_FAILURE(ShowChannelSheet(ed, channel));
      if (channel->currentIndex() != 0) {
        ASSERT_TRUE(testing::ChooseItem(channel, 0));
      }
      for (int k = 0; k < 3; ++k) QApplication::processEvents();
      // (the four channels do not show at once)
      ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0);
      ASSERT_TRUE(testing::ChooseItem(channel, 3));
      for (int k = 0; k < 3; ++k) QApplication::processEvents();
      EXPECT_TRUE(ColumnInView(grid, 4));
      ExpectNone(testing::CaptionsNotInSight(grid));
      ASSERT_TRUE(testing::ChooseItem(channel, 0));
      for (int k = 0; k < 3; ++k) QApplication::processEvents();
      EXPECT_TRUE(ColumnInView(grid, 1));
      ExpectNone(testing::CaptionsNotInSight(grid));
    }
  }
}

// CH4 chosen on the four-channel X.25 editor's 通信(2), the grid scrolled
// back to CH1 with the scroll bar's arrow, then 40 characters typed into
// CH4's 自ｻﾌﾞｱﾄﾞﾚｽ: CH4's column comes whole into view beside the
// captions, the value whole in it.
TEST_P(GridValuesDemo, TypingIntoAChannelsBoxBringsItsColumnIntoView) {
  ASSERT_NO_FATAL_FAILURE(ReadX25());
  const QString text = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN");
  for (const QSize size : kSizes) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    SizeTo(size);
    QWidget* ed = EditorOf(kSlotX25FourChannels);
    ASSERT_NE(ed, nullptr);
    auto* grid = ed->findChild<QTableWidget*>("grdComDataX25B");
    auto* channel = ed->findChild<QComboBox*>("cboX25Ch2");
    auto* common = ed->findChild<QComboBox*>("cboX25Ch");
    auto* box = ed->findChild<QLineEdit*>("txtX25ComData1_2");
    ASSERT_TRUE(grid != nullptr && channel != nullptr && common != nullptr && box != nullptr);
    ASSERT_TRUE(testing::ShowTabOf(common));
    if (common->currentIndex() != 0) {
      ASSERT_TRUE(testing::ChooseItem(common, 0));
    }
    ASSERT_TRUE(testing::ShowTabOf(channel));
    if (channel->currentIndex() != 3) {
      ASSERT_TRUE(testing::ChooseItem(channel, 3));
    }
    QScrollBar* bar = grid->horizontalScrollBar();
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    ASSERT_GT(bar->maximum(), 0);
    // Back to CH1, as a user looks at the first channel.
    for (int click = 0; click < 100 && bar->value() > bar->minimum(); ++click)
      ASSERT_TRUE(testing::ClickScrollArrow(bar, false));
    ASSERT_EQ(bar->value(), bar->minimum());
    ASSERT_FALSE(ColumnInView(grid, 4));
    ASSERT_TRUE(testing::TypeInto(box, text));
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    EXPECT_EQ(grid->item(2, 4)->text(), text);
    EXPECT_TRUE(ColumnInView(grid, 4));
    ExpectNone(testing::CaptionsNotInSight(grid));
    const QStringList cut = testing::NarrowColumns(grid);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
  }
}

// Whether column `c` of `grid` shows whole where a user looks: its cells
// between the left and right edges of what the grid's view and every
// scrolling sheet around it let show.
::testing::AssertionResult ColumnWholeInSight(const QTableWidget* grid, int c) {
  const QWidget* view = grid->viewport();
  const QRect shown = testing::hands_detail::ShownPart(view, view->rect());
  if (shown.isEmpty()) return ::testing::AssertionFailure() << grid->objectName().toStdString() << " shows nowhere";
  const QRect column(grid->columnViewportPosition(c), shown.top(), grid->columnWidth(c), shown.height());
  const QRect seen = testing::hands_detail::ShownPart(view, column);
  if (seen.width() == column.width()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "column " << c << " of " << grid->objectName().toStdString() << " lies from "
                                       << column.left() << " to " << column.right() + 1 << " where "
                                       << shown.left() << " to " << shown.right() + 1 << " shows";
}

// The four-channel X.25 editor's 通信(2) with CH4 chosen and 40 "W" in its
// 自ｻﾌﾞｱﾄﾞﾚｽ, whole at 1024 x 768: as the main window shrinks to 800 x 600,
// and as the user types into CH4's box again and chooses CH1 and then CH4,
// CH4's column stays whole in sight beside the captions (it fits there).
TEST_P(GridValuesDemo, TheChosenChannelsColumnStaysWholeAsTheWindowShrinks) {
  ASSERT_NO_FATAL_FAILURE(ReadX25());
  SizeTo(kSizes[0]);
  QWidget* ed = EditorOf(kSlotX25FourChannels);
  ASSERT_NE(ed, nullptr);
  auto* grid = ed->findChild<QTableWidget*>("grdComDataX25B");
  auto* channel = ed->findChild<QComboBox*>("cboX25Ch2");
  auto* box = ed->findChild<QLineEdit*>("txtX25ComData1_2");
  ASSERT_TRUE(grid != nullptr && channel != nullptr && box != nullptr);
  ASSERT_NO_FATAL_FAILURE(ShowChannelSheet(ed, channel));
  if (channel->currentIndex() != 3) {
    ASSERT_TRUE(testing::ChooseItem(channel, 3));
  }
  ASSERT_TRUE(testing::TypeInto(box, QString(40, QLatin1Char('W'))));
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  EXPECT_TRUE(ColumnWholeInSight(grid, 4)) << "at 1024 x 768";
  SizeTo(kSizes[1]);
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  const QRect shown = testing::hands_detail::ShownPart(grid->viewport(), grid->viewport()->rect());
  ASSERT_LE(grid->columnWidth(4), shown.width()) << "CH4's column does not fit at 800 x 600";
  EXPECT_TRUE(ColumnWholeInSight(grid, 4)) << "once the window has shrunk";
  ASSERT_TRUE(testing::TypeInto(box, QString(39, QLatin1Char('W'))));
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  EXPECT_TRUE(ColumnWholeInSight(grid, 4)) << "once typed into";
  ExpectNone(testing::CaptionsNotInSight(grid));
  ASSERT_TRUE(testing::ChooseItem(channel, 0));
  ASSERT_TRUE(testing::ChooseItem(channel, 3));
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  EXPECT_TRUE(ColumnWholeInSight(grid, 4)) << "once chosen";
  ExpectNone(testing::CaptionsNotInSight(grid));
  // And back to the larger window: still whole.
  SizeTo(kSizes[0]);
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
  EXPECT_TRUE(ColumnWholeInSight(grid, 4)) << "once the window has grown again";
}

// The editors of the demo unit whose channel grids scroll their columns at
// 500 x 400, by their slots (the X.25 editor's grids of one channel show
// whole there).
struct GridEditor {
  const char* label;
  int slot;
};
const GridEditor kGridEditors[] = {{"BSC", 1},     {"MU", 2},       {"LAPB", 3}, {"BSC3", 4},
                                   {"X25_4CH", 6}, {"Bkaihan", 7},  {"SDLC", 8}, {"Ztcp", 9},
                                   {"ZtcpJournal", 10}};

// Whether every tab that holds `w` is offered (shown and enabled).
bool Offered(const QWidget* w) {
  for (const QWidget* p = w; p != nullptr && !p->isWindow(); p = p->parentWidget()) {
    const auto* stack = qobject_cast<const QStackedWidget*>(p->parentWidget());
    const auto* tabs = stack != nullptr ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs == nullptr) continue;
    const int index = tabs->indexOf(const_cast<QWidget*>(p));
    if (index >= 0 && (!tabs->isTabVisible(index) || !tabs->isTabEnabled(index))) return false;
  }
  return true;
}

// Every scroll bar of `grid` and of the scrolling areas around it, up to its
// window, with where it stands; the grid's sideways bar left out.
std::vector<std::pair<const QScrollBar*, int>> BarsAround(const QTableWidget* grid) {
  std::vector<std::pair<const QScrollBar*, int>> bars;
  for (const QWidget* p = grid; p != nullptr && !p->isWindow(); p = p->parentWidget())
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
      for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        if (bar != grid->horizontalScrollBar()) bars.emplace_back(bar, bar->value());
  return bars;
}

// The bars of BarsAround that no longer stand where they stood.
std::string Moved(const std::vector<std::pair<const QScrollBar*, int>>& bars) {
  std::string moved;
  for (const auto& [bar, at] : bars)
    if (bar->value() != at)
      moved += std::string(" ") + bar->parentWidget()->parentWidget()->metaObject()->className() + " " +
               (bar->orientation() == Qt::Horizontal ? "sideways" : "down") + " from " + std::to_string(at) +
               " to " + std::to_string(bar->value());
  return moved;
}

// Shift held with the wheel turned over the cells of each channel grid of
// every editor, at 500 x 400 where they scroll their columns: a notch
// towards the end scrolls the grid sideways towards its last channel, a
// notch back scrolls it back, and neither moves the grid down nor the
// sheet around it.
TEST_P(GridValuesDemo, ShiftAndTheWheelScrollEveryChannelGridSideways) {
  std::vector<int> read;
  for (const GridEditor& e : kGridEditors) read.push_back(e.slot);
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(read));
  SizeTo(QSize(500, 400));
  for (const GridEditor& e : kGridEditors) {
    SCOPED_TRACE(e.label);
    QWidget* ed = EditorOf(e.slot);
    ASSERT_NE(ed, nullptr);
    // (the X.25 editors offer their channels' packet-level sheets once a
    // channel is chosen on the common sheet)
    if (auto* common = ed->findChild<QComboBox*>("cboX25Ch"); common != nullptr && common->currentIndex() < 0) {
      ASSERT_TRUE(testing::ShowTabOf(common));
      ASSERT_TRUE(testing::ChooseItem(common, 0));
    }
    int scrolled = 0;
    for (QTableWidget* grid : ed->findChildren<QTableWidget*>()) {
      // (a grid of all rows that may scroll its columns, on a sheet the
      // slot offers)
      if (setup::LeastWidth(grid) == 0 || !Offered(grid)) continue;
      SCOPED_TRACE(grid->objectName().toStdString());
      ASSERT_TRUE(testing::ShowTabOf(grid));
      for (int k = 0; k < 3; ++k) QApplication::processEvents();
      QScrollBar* bar = grid->horizontalScrollBar();
      if (bar->maximum() <= bar->minimum()) continue;
      ++scrolled;
      for (int click = 0; click < 100 && bar->value() > bar->minimum(); ++click)
        ASSERT_TRUE(testing::ClickScrollArrow(bar, false));
      testing::hands_detail::ScrollTo(grid);
      const auto around = BarsAround(grid);
      QPoint at;
      ASSERT_EQ(testing::hands_detail::PointToClick(grid->viewport(), grid->viewport()->rect(), at), QString());
      testing::TurnWheel(grid->viewport(), at, QPoint(0, -120), Qt::ShiftModifier);
      QApplication::processEvents();
      EXPECT_GT(bar->value(), bar->minimum()) << "the grid did not scroll sideways";
      EXPECT_EQ(Moved(around), "");
      const int far = bar->value();
      testing::TurnWheel(grid->viewport(), at, QPoint(0, 120), Qt::ShiftModifier);
      QApplication::processEvents();
      EXPECT_LT(bar->value(), far) << "the grid did not scroll back";
      EXPECT_EQ(Moved(around), "");
    }
    EXPECT_GT(scrolled, 0) << "no channel grid of the editor scrolls its columns";
  }
}

// Parameter mode on the BSC slot with a NET file whose LA (its byte 0) is
// 5: ﾈｯﾄ情報 shows "LA 5", as ﾈｯﾄﾜｰｸ(1)'s LA box shows it and ﾌｧｲﾙへの保存
// writes it back (where before the list showed "LA 1" whatever the slot
// held).
TEST_P(GridValuesDemo, TheNetworkListShowsTheLaOfTheNetFile) {
  const std::filesystem::path net = dir_.path / "n.net";
  const std::filesystem::path uct = dir_.path / "u.uct";
  // (the own network at NAC entry 5, where LA 5 finds it)
  std::string netBytes = testing::ParamNetFile();
  netBytes[0] = 5;
  for (std::size_t k = 0; k < 3; ++k) netBytes[793 + 3 * 5 + k] = netBytes[793 + 3 + k];
  testing::WriteBytes(net, netBytes);
  testing::WriteBytes(uct, std::string(4096, '\x11'));
  QStringList said;
  ui::Dialogs::SetAnswerer([&said](const ui::DialogRequest& r) {
    said << r.text;
    return ui::DialogResponse{ui::DlgAnswer::Ok, {}};
  });
  ASSERT_NO_FATAL_FAILURE(Start(testing::ParamModeOn(uct, net, kSlotBsc, 0))) << said.join('|').toStdString();
  QWidget* ed = ActiveChild();
  ASSERT_NE(ed, nullptr) << said.join('|').toStdString();
  auto* list = ed->findChild<QTableWidget*>(QStringLiteral("MSFNwAll"));
  auto* la = ed->findChild<QLineEdit*>(QStringLiteral("txtLa"));
  ASSERT_TRUE(list != nullptr && la != nullptr);
  ASSERT_TRUE(testing::ShowTabOf(list));
  QString shown = QStringLiteral("(no LA row)");
  for (int r = 0; r < list->rowCount(); ++r)
    if (list->item(r, 0) != nullptr && list->item(r, 0)->text() == QStringLiteral("LA") && list->item(r, 1) != nullptr)
      shown = list->item(r, 1)->text();
  EXPECT_EQ(shown, QStringLiteral("5"));
  ASSERT_TRUE(testing::ShowTabOf(la));
  EXPECT_EQ(la->text(), QStringLiteral("5"));
  Trigger("menuDataFileSave");
  ui::Dialogs::SetAnswerer(nullptr);
  const std::string saved = testing::ReadBytes(net);
  ASSERT_EQ(saved.size(), 5100u) << said.join('|').toStdString();
  EXPECT_EQ(static_cast<int>(saved[0]), 5);
}

INSTANTIATE_TEST_SUITE_P(Lan, GridValuesDemo, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel

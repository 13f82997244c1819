// The grids of the demo unit, read from the device simulator into the real
// main window, lay out their texts as each window's design sets them: BSC
// communication (2) shows the own address and sub-address typed into their
// boxes at the left of their channels' cells, every other value centred;
// and every grid of every editor, and of the maintenance window, aligns each
// of its cells and headings as the program's table of the designs says.
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/services/gridalign.h"
#include "app/services/qt/grids/gridfit.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::Road;

// Where the text of a cell is drawn: the blank columns of pixels between
// the cell's left edge and the text, and between the text and its right
// edge (grid lines and the cell's margin of a pixel left out); both -1 when
// the cell shows no text or lies out of view.
struct Ink {
  int left = -1;
  int right = -1;
};

Ink InkOf(QTableWidget* grid, int row, int column) {
  const QTableWidgetItem* item = grid->item(row, column);
  if (item == nullptr) return {};
  const QRect cell = grid->visualItemRect(item).adjusted(1, 1, -2, -2);
  if (!grid->viewport()->rect().contains(cell)) return {};
  const QImage image = grid->viewport()->grab(cell).toImage();
  const QRgb ground = image.pixel(0, image.height() / 2);
  int first = -1;
  int last = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = 0; y < image.height(); ++y) {
      const QRgb p = image.pixel(x, y);
      if (std::abs(qGray(p) - qGray(ground)) > 60) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  if (first < 0) return {};
  return {first, image.width() - 1 - last};
}

std::string Describe(const Ink& ink) {
  return "blank left " + std::to_string(ink.left) + " px, right " + std::to_string(ink.right) + " px";
}

// Drawn at the left of its cell: no more blank before the text than the
// view's margin, far less than after it.
bool AtTheLeft(const Ink& ink) { return ink.left >= 0 && ink.left <= 8 && ink.left + 8 < ink.right; }
// Drawn in the middle: as much blank on either side, to a pixel or two.
bool Centred(const Ink& ink) { return ink.left >= 0 && std::abs(ink.left - ink.right) <= 2; }

Qt::Alignment Horizontal(const QVariant& alignment, Qt::Alignment otherwise) {
  const Qt::Alignment a = alignment.isValid() ? Qt::Alignment::fromInt(alignment.toInt()) : otherwise;
  // (a cell without an alignment of its own is drawn at the left)
  return (a & Qt::AlignHorizontal_Mask) == 0 ? Qt::AlignLeft : (a & Qt::AlignHorizontal_Mask);
}

QString Side(Qt::Alignment a) { return a == Qt::AlignLeft ? QStringLiteral("left") : QStringLiteral("centred"); }

// Each cell and heading of `grid` that shows a text aligned otherwise than
// the design: "grid (row, column): left, wants centred". Rows and columns
// counted as the design counts them: a grid whose row 0 is its heading row
// holds it as its first row (the heading bar shows it); another shows its
// headings in its header and its captions in its side header.
QStringList Misaligned(const QTableWidget* grid) {
  const QString name = grid->objectName();
  if (!GridAlignKnown(name.toStdString())) return {name + QStringLiteral(": a grid the table does not know")};
  const bool headingRow =
      grid->findChild<QObject*>(QStringLiteral("kiptelHeadingRow"), Qt::FindDirectChildrenOnly) != nullptr;
  const int rowOffset = headingRow ? 0 : 1;
  // (a grid that shows its column 0 in its side header while its other
  // columns scroll keeps that column in its cells)
  const bool sideCaptions = !grid->verticalHeader()->isHidden();
  const int columnOffset = sideCaptions && !ui::KeepsHeadingColumn(grid) ? 1 : 0;
  QStringList wrong;
  const auto check = [&](int row, int column, const QString& text, Qt::Alignment shown) {
    if (text.trimmed().isEmpty()) return;
    const Qt::Alignment want =
        GridCellAlign(name.toStdString(), row, column) == CellAlign::Left ? Qt::AlignLeft : Qt::AlignHCenter;
    if (shown != want)
      wrong << QStringLiteral("%1 (%2, %3) \"%4\": %5, wants %6")
                   .arg(name)
                   .arg(row)
                   .arg(column)
                   .arg(text.trimmed(), Side(shown), Side(want));
  };
  for (int r = 0; r < grid->rowCount(); ++r) {
    for (int c = 0; c < grid->columnCount(); ++c) {
      if (grid->isColumnHidden(c)) continue;
      const QTableWidgetItem* item = grid->item(r, c);
      if (item == nullptr) continue;
      check(r + rowOffset, c + columnOffset, item->text(), Horizontal(item->data(Qt::TextAlignmentRole), {}));
    }
  }
  const QAbstractItemModel* m = grid->model();
  if (!grid->horizontalHeader()->isHidden()) {
    for (int c = 0; c < grid->columnCount(); ++c)
      check(0, c + columnOffset, m->headerData(c, Qt::Horizontal).toString(),
            Horizontal(m->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole),
                       grid->horizontalHeader()->defaultAlignment()));
  }
  if (sideCaptions) {
    for (int r = 0; r < grid->rowCount(); ++r)
      check(r + rowOffset, 0, m->headerData(r, Qt::Vertical).toString(),
            Horizontal(m->headerData(r, Qt::Vertical, Qt::TextAlignmentRole), grid->verticalHeader()->defaultAlignment()));
  }
  return wrong;
}

// The grid's channels scrolled with clicks into its sideways scroll bar
// (beyond its slider, a page at a time) until `column` shows whole; false
// when it does not come.
bool ScrollIntoView(QTableWidget* grid, int column) {
  QScrollBar* bar = grid->horizontalScrollBar();
  for (int k = 0; k < 20; ++k) {
    const QRect cell = grid->visualRect(grid->model()->index(0, column));
    if (cell.left() >= 0 && cell.right() < grid->viewport()->width()) return true;
    if (!bar->isVisible()) return false;
    const QRect page =
        testing::ScrollBarPart(bar, cell.left() < 0 ? QStyle::SC_ScrollBarSubPage : QStyle::SC_ScrollBarAddPage);
    if (page.isEmpty()) return false;
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, page.center());
    QApplication::processEvents();
  }
  return false;
}

class GridAlignRoad : public testing::ProgramRoad {
 protected:
  GridAlignRoad() : ProgramRoad({"gridalign", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  // The definition files installed beside the program.
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }

  QWidget* Editor() { return ActiveChild(); }
  template <typename T>
  T* Named(const char* name) {
    auto* w = Editor()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // `text` typed into the box `name` of the editor, then Tab out of it
  // (which shows its channel again from the record).
  void TypeInto(const char* name, const QString& text) {
    auto* box = Named<QLineEdit>(name);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled()) << name;
    ASSERT_TRUE(testing::ClickInto(box));
    ASSERT_TRUE(testing::PressKey(Qt::Key_End));
    ASSERT_TRUE(testing::Type(text));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    QApplication::processEvents();
  }
};

// BSC communication (2) on slot 1, its line type INS direct (which opens the
// address boxes): an own address and an own sub-address typed into CH1 and
// into CH4 show at the left of their cells (rows 15 and 16); the other
// values of the sheet stand in the middle of theirs.
TEST_P(GridAlignRoad, BscOwnAddressesStandAtTheLeftOfTheirCells) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({1}));
  ASSERT_NE(Editor(), nullptr);
  QTabWidget* tabs = Named<QTabWidget>("stabSetup");
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(testing::ChooseTab(tabs, 3));
  auto* ins = Named<QRadioButton>("optLTU");
  ASSERT_NE(ins, nullptr);
  if (!ins->isChecked()) {
    ASSERT_TRUE(testing::Click(ins));
  }
  ASSERT_TRUE(ins->isChecked());
  ASSERT_TRUE(testing::ChooseTab(tabs, 4));
  auto* grid = Named<QTableWidget>("grdCom1_2");
  auto* channel = Named<QComboBox>("cboCom1_2Ch");
  ASSERT_TRUE(grid != nullptr && channel != nullptr);
  for (int ch : {0, 3}) {
    SCOPED_TRACE("CH" + std::to_string(ch + 1));
    ASSERT_TRUE(testing::ChooseItem(channel, ch));
    ASSERT_NO_FATAL_FAILURE(TypeInto("txtCom1_2Data_3", QStringLiteral("0312345678")));
    ASSERT_NO_FATAL_FAILURE(TypeInto("txtCom1_2Data_4", QStringLiteral("4321")));
  }
  QApplication::processEvents();
  // (the grid's rows are the design's rows 1 on, its columns CH1 to CH4)
  for (int column : {0, 3}) {
    ASSERT_TRUE(ScrollIntoView(grid, column)) << "CH" << column + 1;
    for (int row : {14, 15}) {
      SCOPED_TRACE("row " + std::to_string(row + 1) + ", CH" + std::to_string(column + 1));
      ASSERT_NE(grid->item(row, column), nullptr);
      EXPECT_FALSE(grid->item(row, column)->text().isEmpty());
      const Ink ink = InkOf(grid, row, column);
      EXPECT_TRUE(AtTheLeft(ink)) << grid->item(row, column)->text().toStdString() << ": " << Describe(ink);
    }
    // 送信SYNC数, 伝送制御ｺｰﾄﾞ, ﾀｲﾑﾌｨﾗｰ使用, LPAD: centred
    for (int row : {5, 6, 17, 19}) {
      SCOPED_TRACE("row " + std::to_string(row + 1) + ", CH" + std::to_string(column + 1));
      const Ink ink = InkOf(grid, row, column);
      EXPECT_TRUE(Centred(ink)) << (grid->item(row, column) ? grid->item(row, column)->text().toStdString() : "")
                                << ": " << Describe(ink);
    }
  }
  const QStringList wrong = Misaligned(grid);
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

// Every slot of the demo unit read from the device, each slot's editor
// opened through the menu and each of its sheets chosen: every grid shows
// each text where its design puts it. Then the maintenance window on a BSC
// and an X.25 slot read from the device: its grids as well.
TEST_P(GridAlignRoad, EveryGridAlignsItsCellsAsItsDesign) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  int grids = 0;
  for (int slot : devsim::demo_slots()) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    ASSERT_NO_FATAL_FAILURE(SelectSlot(slot));
    if (Editor() == nullptr) Trigger("menuMainSetupEdit");
    ASSERT_NE(Editor(), nullptr);
    QTabWidget* tabs = testing::ShownTabs(Editor());
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      SCOPED_TRACE(tabs->tabText(i).toStdString());
      if (tabs->tabBar()->isVisible() && tabs->currentIndex() != i) {
        ASSERT_TRUE(testing::ChooseTab(tabs, i));
      }
      QApplication::processEvents();
      for (QTableWidget* grid : tabs->currentWidget()->findChildren<QTableWidget*>()) {
        if (!grid->isVisible()) continue;
        ++grids;
        const QStringList wrong = Misaligned(grid);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
      }
    }
  }
  EXPECT_GE(grids, 30);

  Trigger("menuMainMaintMaint");
  QWidget* maint = W().findChild<QWidget*>(QStringLiteral("frmMaintInfo"));
  ASSERT_NE(maint, nullptr);
  for (int slot : {1, 6}) {
    SCOPED_TRACE("maintenance, slot " + std::to_string(slot));
    ASSERT_NO_FATAL_FAILURE(SelectSlot(slot));
    picker_.ExpectOk({slot});
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    Trigger("menuDataKobRead");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    const QList<QTableWidget*> shown = maint->findChildren<QTableWidget*>();
    EXPECT_GE(shown.size(), 6);
    for (QTableWidget* grid : shown) {
      const QStringList wrong = Misaligned(grid);
      EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, GridAlignRoad, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

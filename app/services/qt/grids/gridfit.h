// Grids that show what they hold: rows as tall as a line of their text (as
// the forms' grids have them), every column as wide as the widest text it
// holds or will hold, and a smallest size that shows a given number of rows
// and every column, so that a window built around a grid opens showing it
// and nothing is reached only by scrolling sideways. All measures come from
// the grid's own font and style, so they hold for any font.
#pragma once

#include <QString>

#include <vector>

class QTableView;
class QTableWidget;

namespace kiptel::ui {

// Cells put into `grid` while a CellBatch lives reach the grid's views as
// one change when it ends, not one change per cell: a list of thousands of
// entries fills at once. The rows are added before it starts.
class CellBatch {
 public:
  explicit CellBatch(QTableWidget* grid);
  ~CellBatch();
  CellBatch(const CellBatch&) = delete;
  CellBatch& operator=(const CellBatch&) = delete;

 private:
  QTableWidget* grid_;
  bool wasBlocked_;
};

// Row 0 of `grid` holds its headings (as the forms' fixed row): the grid
// shows them in its heading bar, which stays in view while the rows scroll
// beneath it, and leaves row 0 out of the rows it shows. The row stays in
// the grid: its cells are read and written as before and every other row
// keeps its number; the bar follows each change of them (its texts without
// the blanks that pad them to a width, their alignment and font).
void KeepHeadingRow(QTableWidget* grid);

// Column 0 of `grid` holds its rows' captions (as the forms' fixed column):
// the grid shows them in its row heading bar, which stays in place while
// the other columns scroll sideways beside it, and leaves column 0 out of
// the columns it shows. The column stays in the grid: its cells are read and
// written as before and every other column keeps its number; the bar
// follows each change of them (their texts without the blanks that pad
// them, their alignment, left where a cell has none, and font). The bar's
// rows are as high as the grid's own rows ask, and a click on a caption
// chooses nothing.
void KeepHeadingColumn(QTableWidget* grid);
// Whether `grid` shows its column 0 so (KeepHeadingColumn).
bool KeepsHeadingColumn(const QTableView* grid);

// Rows of `grid` one line of its text tall, with a little air.
void CompactRows(QTableView* grid);

// Every column of `grid` as wide as the widest of its cells, its heading
// (when the heading bar shows) and samples[column] (a text the column will
// show once filled, as "000.000.000.000"; empty for none). A column with no
// text at all keeps its width.
void FitColumns(QTableWidget* grid, const std::vector<QString>& samples = {});

// The smallest size of `grid`: its first `rows` shown rows (the heading bar
// besides; a heading row 0 of KeepHeadingRow is not shown) and every column, with room for the vertical scroll bar when
// there are more rows; no wider than that (no empty band beside the
// columns), and a grid that shows all its rows keeps that height.
void HoldRows(QTableWidget* grid, int rows);

// The width column `column` of `grid` asks to show its texts whole: its
// cells as the grid draws them, and its heading when the heading bar shows.
int ColumnAsks(const QTableView* grid, int column);

// The size of `grid` that shows its first `rows` shown rows (all of them
// when `rows` is negative) below the heading bar and every shown column
// beside the row headings, frame included, with room for the vertical
// scroll bar when rows are left below; `scrolls` tells whether they are.
// Column c counts as `columnWidths[c]` wide where given (as a caller that
// measured what the columns ask has it; a stretched column does not take
// it), else as wide as it is set.
struct RowsSize {
  int width = 0;
  int height = 0;
  bool scrolls = false;
};
RowsSize SizeForRows(const QTableView* grid, int rows, const std::vector<int>& columnWidths = {});

// The first row (its index) that `grid` shows whole at the top of its view,
// as the user sees it: the rule a paged list counts its pages from. Where the
// view's height is no whole number of rows, the grid scrolled to its end
// shows its last row whole at the bottom and cuts the one at the top; a row
// the view hides no more of than a grid line's width (one pixel where the
// grid draws its lines) looks whole and counts as whole, a row cut more
// does not. -1 when the grid shows no row.
int FirstWholeRow(const QTableView* grid);

}  // namespace kiptel::ui

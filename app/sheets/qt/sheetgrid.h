// A grid of a setup sheet shown whole: its columns as wide as their texts and
// headings, and a height that shows all its rows. A row whose values the
// user types into a box or chooses in a list keeps in each channel's column
// the room of the widest value that control can put there, from the first
// display on (see KeepRoomForValues): every value shows whole, and the sheet's
// arrangement follows the window's size, never the text being typed. A list
// of entries instead takes the height its sheet leaves it, never less than
// a few entries, and scrolls the rest within it below its heading bar. The
// grid keeps that size as its texts change, as the least the sheet's layout
// gives it: where the window is smaller, the sheet scrolls as a whole and
// the grid is never squeezed. A grid wider than its sheet can show at the
// window's width scrolls its columns within the width the sheet leaves it
// instead (its captions and its widest column whole at least), its headings
// and rows whole; so does a list whose entries would make its sheet so, down
// to the width its headings ask (its first column whole): the entries a
// list holds never make its sheet wider than it is without them. A grid
// that may scroll its columns shows its rows'
// captions, column 0, in a row heading bar that stays in place while they
// scroll (ui::KeepHeadingColumn), and brings the column of the channel
// chosen in a list of its rows into view as the channel is chosen, and as
// a value of that channel changes in it (typed, chosen or redrawn), until
// the user scrolls it or moves to a cell: whole, where it fits, at any size
// of the window. Shift held with the wheel over such a grid scrolls its
// columns sideways, and nothing else.
#pragma once

#include <QString>

#include <functional>

class QComboBox;
class QFont;
class QTableWidget;
class QWidget;

namespace kiptel::setup {

// The entries a list shows at least below its heading bar, where its sheet
// leaves it no more room; the rest scroll within the list.
inline constexpr int kListRowsShown = 4;

// Makes `grid` show its rows and its columns whole from now on: all its rows
// when `rows` is -1, else (a list) at least its first `rows` shown rows and
// as many more as the height its layout gives it holds (give the list the
// stretch of its sheet). A `wide` grid (a list of many columns) shows as many
// of its columns as the sheet's width holds and scrolls the others within it.
// A grid of all rows, or a wide one, without row headings of its own holds
// its rows' captions in column 0: they stay in place as the others scroll.
// The grid takes its size once the events have run (the window that builds
// it fills it first), or at FitGridsNow.
void ShowGridWhole(QTableWidget* grid, int rows = -1, bool wide = false);

// Row `row` of `grid` shows values the user types or chooses: in the
// column of each channel `chooser` offers (its item i in column
// firstColumn + i; without a chooser, every column from `firstColumn` on)
// its cells keep the room of the text `widest` gives for the grid's font,
// whatever they show now. A text box or list marked as showing a grid cell
// (ui::ShowsCell) keeps the room of its ui::WidestValue in its row of
// itself, from column 1 (column 0 holds the rows' captions).
void KeepRoomForValues(QTableWidget* grid, int row, std::function<QString(const QFont&)> widest,
                       const QComboBox* chooser, int firstColumn = 1);
// The same for the values of `input`, a text box or a list (ui::WidestValue).
void KeepRoomForValues(QTableWidget* grid, int row, const QWidget* input, const QComboBox* chooser, int firstColumn = 1);

// Column `column` of `grid` shows, in each row, a value the user types or
// chooses for that row (a table of one row per slot or entry, one
// control per column): it keeps the room of the text `widest` gives for the
// grid's font, whatever its cells show now, from the first display on.
void KeepColumnRoom(QTableWidget* grid, int column, std::function<QString(const QFont&)> widest);
// The same for the values of `input`, a text box or a list (ui::WidestValue).
void KeepColumnRoom(QTableWidget* grid, int column, const QWidget* input);

// The width at which `w`, a grid or a list, shows all its columns (0 for
// any other widget): a sheet that puts it beside its edit frame rather
// stacks the two than scroll the grid's columns where stacked they show
// whole.
int WholeWidth(const QWidget* w);
// The least width of `w`, a grid or a list, when it scrolls its columns (a
// grid of all rows: its captions and its widest column whole; a list: the
// width its headings ask, its first column whole; 0 for any other widget).
int LeastWidth(const QWidget* w);
// Whether `w` is a grid that shows all its rows (not a list).
bool ShowsAllRows(const QWidget* w);
// Lets `w`, a grid of all rows, scroll its columns within the width its
// sheet leaves it beside its edit frame (`beside`), or not: the sheet keeps
// the two side by side so where below each other they would not show
// without scrolling down and side by side they would.
void KeepBeside(QWidget* w, bool beside);

// Brings every such grid below `root` that changed since its last fit to
// its size now (the sizes otherwise follow a change of the texts, font or
// style once the events have run); the others keep theirs.
void FitGridsNow(QWidget* root);

}  // namespace kiptel::setup

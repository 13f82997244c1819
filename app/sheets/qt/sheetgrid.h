// A grid of a setup sheet shown whole: its columns as wide as their texts and
// headings, and a height that shows all its rows. A row whose values the
// user types into a box keeps a room of its own in each channel's column
// instead (see KeepRoomForTyping): the sheet's arrangement follows the
// window's size, never the text being typed. A list of entries instead
// takes the height its sheet leaves it, never less than a few entries, and
// scrolls the rest within it below its heading bar. The grid keeps that size
// as its texts change, as the least the sheet's layout gives it: where the
// window is smaller, the sheet scrolls as a whole and the grid is never
// squeezed.
#pragma once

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
void ShowGridWhole(QTableWidget* grid, int rows = -1, bool wide = false);

// Row `row` of `grid` shows, in each column from `firstColumn` on (a
// channel's column), a value the user types into a box of at most `chars`
// characters: its cells keep the room of that many digits (eight at most)
// whatever is typed, and a longer value shows cut in its cell, whole in its
// box. A text box marked as showing a grid cell (ui::ShowsCell) makes its
// row so of itself, from column 1 (column 0 holds the rows' captions).
void KeepRoomForTyping(QTableWidget* grid, int row, int chars, int firstColumn = 1);

// The width at which `w`, a wide grid, shows all its columns (0 for any
// other widget): a sheet that puts it beside its edit frame rather stacks
// the two than scroll the grid's columns where stacked they show whole.
int WholeWidth(const QWidget* w);

// Brings every such grid below `root` that changed since its last fit to
// its size now (the sizes otherwise follow a change of the texts, font or
// style once the events have run); the others keep theirs.
void FitGridsNow(QWidget* root);

}  // namespace kiptel::setup

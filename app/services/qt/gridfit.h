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

// Rows of `grid` one line of its text tall, with a little air.
void CompactRows(QTableView* grid);

// Every column of `grid` as wide as the widest of its cells, its heading
// (when the heading bar shows) and samples[column] (a text the column will
// show once filled, as "000.000.000.000"; empty for none). A column with no
// text at all keeps its width.
void FitColumns(QTableWidget* grid, const std::vector<QString>& samples = {});

// The smallest size of `grid`: its first `rows` rows (the heading bar
// besides) and every column, with room for the vertical scroll bar when
// there are more rows; no wider than that (no empty band beside the
// columns), and a grid that shows all its rows keeps that height.
void HoldRows(QTableWidget* grid, int rows);

}  // namespace kiptel::ui

// How the program's grids lay out the texts of their cells: each grid's
// columns left-aligned or centred as its design sets them (the headings
// with their columns), and the few cells that differ from their column.
#pragma once

#include <string_view>

namespace kiptel {

enum class CellAlign { Left, Centre };

// The alignment of cell (row, column) of the grid named `grid` (its control
// name), counted as the grid's design counts them: row 0 the headings,
// column 0 the row captions. A grid the table does not know is centred.
CellAlign GridCellAlign(std::string_view grid, int row, int column);

// Whether the table knows the grid named `grid`.
bool GridAlignKnown(std::string_view grid);

}  // namespace kiptel

// BSC editor: the printed form of its grid sheets.
//
// A sheet prints as text lines: its heading row and item rows, each cell
// followed by half-width blanks up to the byte length (CP932) of its
// column's heading plus a fixed extra (a longer cell gets the full width of
// blanks). Texts are CP932. No Qt.
#pragma once

#include <string>
#include <vector>

namespace kiptel::bsc {

// Which grid: communication (1), (2), (3) or the modem sheet.
enum class BscGrid { Com1, Com2, Com3, Modem };

// The heading texts of the grid's five columns (row 0).
std::vector<std::string> GridHeadings(BscGrid grid);
// Blanks added to each column's heading length.
int GridExtraWidth(BscGrid grid);

// One printed line of a grid row; `headingRow` pads each cell first (its
// blanks moved to its end).
std::string GridPrintLine(const std::vector<std::string>& cells, const std::vector<std::string>& headings,
                          int extra, bool headingRow);

// The address lines of one grid row (`cells`: the row caption, then the
// channel cells) for channels 1..lastCh: the caption (the heading of column
// 0 after the first line) padded as a cell of column 0, the channel's
// heading without its half-width blanks, ":", the cell.
std::vector<std::string> GridAddressLines(const std::vector<std::string>& cells,
                                          const std::vector<std::string>& headings, int extra, int lastCh);

}  // namespace kiptel::bsc

/*
 * Checks the column widths of the printed grids and how a line of cells is padded to them.
 */
#include "app/editors/bsc/print.h"

#include <gtest/gtest.h>

namespace kiptel::bsc {
namespace {

TEST(BscPrint, ColumnWidths) {
  struct Case {
    BscGrid grid;
    std::size_t col0, col1;
    int extra;
  };
  const Case cases[] = {{BscGrid::Com1, 20, 11, 1}, {BscGrid::Com2, 28, 10, 2}, {BscGrid::Com3, 42, 7, 1}, {BscGrid::Modem, 20, 15, 1}};
  for (const auto& c : cases) {
    const auto h = GridHeadings(c.grid);
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[0].size(), c.col0);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(h[static_cast<std::size_t>(i)].size(), c.col1);
    EXPECT_EQ(GridExtraWidth(c.grid), c.extra);
  }
}

TEST(BscPrint, CellsArePaddedToTheirColumn) {
  const std::vector<std::string> headings{"abcd", "xy"};
  // Each column is its heading's length plus the extra width: 4 + 1 and 2 + 1 make eight
  // characters.
  EXPECT_EQ(GridPrintLine({"ab", "1"}, headings, 1, false), "ab   1  ");
  // A cell longer than its column gets the full width of blanks.
  EXPECT_EQ(GridPrintLine({"abcdefg", "123"}, headings, 1, false), "abcdefg     123");
  // The last argument drops the leading blank before padding, so the line length holds.
  EXPECT_EQ(GridPrintLine({" a", ""}, headings, 1, true), "a       ");
}

}  // namespace
}  // namespace kiptel::bsc

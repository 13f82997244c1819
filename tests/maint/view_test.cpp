// Error-log, history and version views, window rules and grid printing.
#include "app/maint/view.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kiptel {
namespace {

// Checks the tables and labels the maintenance window shows, together with the rules for its tabs,
// channels, paging and printing. The record tests fill a MaintSlotRecord by hand, with Put32
// writing each number low byte first at its offset, and then build a view from it. View row 0 is
// the heading, and short tables are filled up to ten data rows, which is why 11 is the smallest
// grid size here. The later tests call rule functions directly with tables of cases.
void Put32(std::span<std::uint8_t> b, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Leaves the detail length alone, so a test that wants status words must set it. Filling an entry
// also makes it count as not empty, even with code and result 0.
void FillEntry(MaintSlotRecord& r, int i, std::int32_t code, std::int32_t result) {
  auto e = r.ErrorEntry(i);
  Put32(e, kElHour, 9);
  Put32(e, kElMinute, 5);
  Put32(e, kElSecond, 30);
  Put32(e, kElResult, static_cast<std::uint32_t>(result));
  Put32(e, kElCode, static_cast<std::uint32_t>(code));
  Put32(e, kElTerminal, 0x00C1);
  e[kElSymbol1] = 'A'; e[kElSymbol1 + 1] = 'B'; e[kElSymbol1 + 2] = 'C';
  e[kElSymbol2] = 'X'; e[kElSymbol2 + 1] = 'Y';
}

TEST(MaintView, ErrLogCells) {
  struct Case { std::int32_t code, result, words; std::string codeCell, status; };
  // The result picks the suffix: 1 gives OK, 7 gives WN and 0 gives ER. Status words take two
  // detail bytes each, so two words print as "0102 0304 ".
  const Case cases[] = {
      {0x01A2, 1, 0, "01A2OK", ""},
      {0x01A2, 7, 1, "01A2WN", "0102 "},
      {0xFFFF, 0, 2, "FFFFER", "0102 0304 "},
      {0x0001, 0, 99, "0001ER", "0102 0304 0506 0708 090A 0B0C 0D0E 0F10 1112 1314 "},  // count cut to 10
  };
  for (const auto& c : cases) {
    MaintSlotRecord r;
    FillEntry(r, 0, c.code, c.result);
    auto e = r.ErrorEntry(0);
    Put32(e, kElDetailLen, static_cast<std::uint32_t>(c.words));
    for (int i = 0; i < 20; ++i) e[kElDetail + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    const auto cells = ErrLogCells(e);
    EXPECT_EQ(cells[0], "09:05:30");
    EXPECT_EQ(cells[1], "ABC-XY");
    EXPECT_EQ(cells[2], c.codeCell);
    EXPECT_EQ(cells[3], "00C1");
    EXPECT_EQ(cells[4], c.status);
  }
}

TEST(MaintView, ErrLogRowsAndCounts) {
  struct Case { int count; std::vector<int> empties; bool lan; std::size_t rows; std::string label; };
  // Grid size is the heading plus at least ten data rows: 3 entries give 11 and 12 entries give
  // 13.
  const Case cases[] = {
      {3, {}, false, 11, "3"},
      {3, {1}, false, 10, "3"},          // serial: one row fewer, label keeps the count
      {3, {1}, true, 11, "2"},           // LAN: the rows shown, at least ten
      {12, {}, false, 13, "12"},
      {455, {}, true, 456, "455"},
  };
  for (const auto& c : cases) {
    MaintSlotRecord r;
    r.SetErrCount(c.count);
    for (int i = 0; i < c.count; ++i)
      if (std::find(c.empties.begin(), c.empties.end(), i) == c.empties.end()) FillEntry(r, i, i, 0);
    const auto v = BuildErrLogView(r, true, c.lan);
    EXPECT_EQ(v.cells.size(), c.rows) << c.count;
    EXPECT_EQ(v.recordLabel, c.label);
    EXPECT_EQ(v.cells[1][0], "1");
  }
  // Forty empty entries among 455 on a LAN connection.
  MaintSlotRecord r;
  r.SetErrCount(455);
  // Skips entries 5, 16 and so on up to 434, which makes 40. Entry 445 also fits the pattern but
  // lies above 440 and is filled. That leaves 455 - 40 = 415 entries, or 416 rows with the
  // heading.
  for (int i = 0; i < 455; ++i)
    if (i % 11 != 5 || i > 11 * 40) FillEntry(r, i, i, 0);
  const auto v = BuildErrLogView(r, true, true);
  EXPECT_EQ(v.cells.size(), 416u);
  EXPECT_EQ(v.recordLabel, "415");
  EXPECT_EQ(v.cells[415][0], "415");
  EXPECT_EQ(v.cells[6][3], "0006ER");  // entry 5 was empty, entry 6 moves up
}

TEST(MaintView, ErrLogInvalidAndDamagedCount) {
  MaintSlotRecord r;
  r.SetErrCount(100000);
  // With the valid flag off, the count is not used at all: the grid is blank and the label empty.
  EXPECT_EQ(BuildErrLogView(r, false, false).cells.size(), 11u);
  EXPECT_EQ(BuildErrLogView(r, false, false).recordLabel, "");
  // A count beyond the table reads only the table; all entries empty here.
  EXPECT_EQ(BuildErrLogView(r, true, false).recordLabel, "455");
  // A negative count gives the blank grid of ten data rows.
  r.SetErrCount(-4);
  EXPECT_EQ(BuildErrLogView(r, true, false).cells.size(), 11u);
}

TEST(MaintView, HistoryRows) {
  MaintSlotRecord r;
  r.SetHistCount(100);
  for (int i = 0; i < 100; ++i) {
    auto h = r.History(i);
    Put32(h, 0, 26); Put32(h, 4, 1); Put32(h, 8, 2);
    Put32(h, 12, 3); Put32(h, 16, 4); Put32(h, 20, 5);
    Put32(h, 24, 0xA); Put32(h, 28, 0xFF);
    // With all nine bytes used there is no closing zero, so the reader must stop at the field
    // width or it would run into the "B" at offset 50.
    const std::string a = "V1.00", b = "ABCDEFGHI";  // second text fills its 9 bytes
    std::copy(a.begin(), a.end(), h.begin() + 32);
    std::copy(b.begin(), b.end(), h.begin() + 41);
    h[50] = 'B';
  }
  const auto g = BuildHistoryView(r, true);
  ASSERT_EQ(g.size(), 101u);
  const std::vector<std::string> row1 = {"1", "26/01/02", "03:04:05", "0A", "FF", "V1.00 ABCDEFGHI", "B ", " "};
  EXPECT_EQ(g[1], row1);
  EXPECT_EQ(g[100][0], "100");
  r.SetHistCount(3);
  EXPECT_EQ(BuildHistoryView(r, true).size(), 11u);
  EXPECT_EQ(BuildHistoryView(r, true)[4][0], "");
  // The count is cut to the 100 entries the table holds.
  r.SetHistCount(5000);
  EXPECT_EQ(BuildHistoryView(r, true).size(), 101u);
  EXPECT_EQ(BuildHistoryView(r, false).size(), 11u);
  EXPECT_EQ(OpTimeText(3600), "3600 \x95\x62");
}

TEST(MaintView, VersionRowsMapModules) {
  MaintSlotRecord r;
  std::vector<std::uint8_t> wire(144, 0);
  // The 144 bytes are four modules of four 9-byte texts. Offset 36 * m + 9 is the second text of
  // module m, which lands in column 1; the rows show the modules swapped in pairs.
  for (int m = 0; m < 4; ++m) wire[static_cast<std::size_t>(9 * 4 * m + 9)] = static_cast<std::uint8_t>('0' + m);
  r.VersionsFromWire(wire);
  const auto v = BuildVersionLabels(r, true);
  EXPECT_EQ(v[0][1], "1");  // row 1 PRG2
  EXPECT_EQ(v[1][1], "0");  // row 2 PRG1
  EXPECT_EQ(v[2][1], "3");  // row 3 BOOT2
  EXPECT_EQ(v[3][1], "2");  // row 4 BOOT1
  EXPECT_EQ(BuildVersionLabels(r, false)[0][1], "");
}

TEST(MaintView, TabsChannelsAndChannelChoice) {
  struct TabCase { std::int32_t layout, code; std::array<bool, 7> enabled; int forced; };
  // In these cases the layout decides tabs 2 to 4, while codes 81 and 83 switch off tabs 0 and 1
  // and force tab 5.
  const TabCase tabs[] = {
      {1, 4, {true, true, true, true, true, true, true}, -1},
      {0, 0, {true, true, false, false, false, true, true}, -1},
      {0, 81, {false, false, false, false, false, true, true}, 5},
      {1, 83, {false, false, true, true, true, true, true}, 5},
  };
  for (const auto& t : tabs) {
    const auto s = MaintTabsFor(t.layout, t.code);
    EXPECT_EQ(s.enabled, t.enabled) << t.code;
    EXPECT_EQ(s.forcedTab, t.forced);
  }
  EXPECT_EQ(MaintChannelItems(3, 0).size(), 1u);
  EXPECT_EQ(MaintChannelItems(0, 3).size(), 2u);
  EXPECT_EQ(MaintChannelItems(0, 0).size(), 4u);

  struct ChCase { int slot, chosen, list, resetTo; bool redraw; int channel; };
  // The fields are slot, chosen channel and channel listed now, then the expected result, where -1
  // means none. Slot 0 is set back to channel 1 and redraws only if another channel was listed;
  // slot 2 redraws only when the choice differs from the listed one.
  const ChCase chs[] = {
      {0, 3, 1, 1, false, -1},  // main unit: back to CH2, nothing drawn
      {0, 2, 3, 1, true, 1},
      {2, 1, 1, -1, false, -1},
      {2, 2, 1, -1, true, 2},
      {2, -1, 0, -1, false, -1},
  };
  for (const auto& c : chs) {
    const auto r = ChooseTraceChannel(c.slot, c.chosen, c.list);
    EXPECT_EQ(r.resetTo, c.resetTo);
    EXPECT_EQ(r.redraw, c.redraw);
    EXPECT_EQ(r.channel, c.channel);
  }
}

TEST(MaintView, Paging) {
  struct Case { PageMove move; int top, rows; bool err; int want; };
  // A page is ten rows. With 25 rows, Down goes 1, 11, 21 and then stays, as 31 is past the end,
  // while End gives 25 - 10 = 15. Up from row 5 reaches row 1 only with the err flag set; without
  // it the view stays put.
  const Case cases[] = {
      {PageMove::Down, 1, 25, false, 11}, {PageMove::Down, 11, 25, false, 21}, {PageMove::Down, 21, 25, false, 21},
      {PageMove::End, 1, 25, false, 15},  {PageMove::Top, 21, 25, false, 1},   {PageMove::Down, 1, 8, false, 1},
      {PageMove::End, 1, 8, false, 1},    {PageMove::Up, 5, 25, true, 1},      {PageMove::Up, 5, 25, false, 5},
      {PageMove::Up, 15, 25, false, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(PageTopRow(c.move, c.top, c.rows, c.err), c.want);
}

TEST(MaintView, GridListingLines) {
  GridRows g = {{" 00 ", "AB"}, {"1", "ABCDEFG"}, {"", "x"}};
  // The first row sets the column widths, plus one blank: "x" is padded to 3. A longer text is not
  // cut and pushes the line out.
  EXPECT_EQ(GridListingLines(g, false), (std::vector<std::string>{" 00  AB ", "1    ABCDEFG   ", "     x  "}));
  // Trimming takes the blanks off the text but not off the column, so "00" is still padded to five
  // characters.
  EXPECT_EQ(GridListingLines(g, true)[0], "00   AB ");
  // Widths count CP932 bytes, not characters: two full-width blanks are 4 bytes, plus 1.
  EXPECT_EQ(GridPrintWidths({"\x81\x40\x81\x40", "S1\x81\x40"}), (std::vector<int>{5, 5}));
}

TEST(MaintView, DataDateTexts) {
  constexpr double kNewYear2025 = 45658;  // 1 January 2025, days since 30 December 1899
  struct Case { std::optional<double> date; DateForm form; std::string text; };
  // The whole part of a date is the day and the fraction the time of day. The default form leaves
  // the hour unpadded ("9:03:07"), while the trace forms use two digits and CP932 unit characters.
  // The value 3e6 would fall after the year 9999.
  const Case cases[] = {
      {kNewYear2025 + 0.5, DateForm::Default, "2025/01/01 12:00:00"},
      {kNewYear2025 + (9 * 3600 + 3 * 60 + 7) / 86400.0, DateForm::Default, "2025/01/01 9:03:07"},
      {kNewYear2025 + (9 * 3600 + 3 * 60 + 7) / 86400.0, DateForm::TraceDate, "25\x94\x4E" "01\x8C\x8E" "01\x93\xFA"},
      {kNewYear2025 + (9 * 3600 + 3 * 60 + 7) / 86400.0, DateForm::TraceTime, "09\x8E\x9E" "03\x95\xAA" "07\x95\x62"},
      {kNewYear2025 + 86399.7 / 86400, DateForm::Default, "2025/01/02 0:00:00"},  // rounds into the next day
      {2.0, DateForm::Default, "1900/01/01 0:00:00"},
      // No date, or no date a file could hold: nothing shown.
      {std::nullopt, DateForm::Default, ""},
      {std::nan(""), DateForm::TraceDate, ""},
      {-1.0, DateForm::Default, ""},
      {3e6, DateForm::Default, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DataDateText(c.date, c.form), c.text) << (c.date ? *c.date : -9);
  const std::string now = DataDateText(OleDateNow(), DateForm::Default);
  ASSERT_EQ(now.size() >= 17, true) << now;
  EXPECT_GE(std::stoi(now.substr(0, 4)), 2024);
}

}  // namespace
}  // namespace kiptel

/*
 * Turns a slot's maintenance record into the cell texts and labels of a window, and holds the
 * rules for tabs, channels and paging. The grid builders clamp the count found in the record,
 * create an empty grid with row 0 left for the heading, and fill it through a per-record cell
 * function that reads fixed offsets. The date code converts between day counts and calendar dates.
 * The listing functions take their column widths from row 0, so a grid needs its headings before
 * it goes there. No state is kept between calls.
 */
#include "app/maint/view.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/services/pathtext.h"
#include "app/services/textutil.h"
#include "platform/cp932.h"

namespace kiptel {

namespace {

std::int32_t Le32(std::span<const std::uint8_t> b, std::size_t off) {
  // A word that does not fit completely reads as 0, so a short record behaves as if padded with
  // zeros.
  if (off + 4 > b.size()) return 0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[off]) | (static_cast<std::uint32_t>(b[off + 1]) << 8) |
                                   (static_cast<std::uint32_t>(b[off + 2]) << 16) |
                                   (static_cast<std::uint32_t>(b[off + 3]) << 24));
}

// A text field of the unit's up to its first zero byte, as the window and
// the printout show it (UnitText).
std::string FieldText(std::span<const std::uint8_t> b, std::size_t off, std::size_t len) {
  // Without this test the subtraction below would wrap around for an offset past the end.
  if (off >= b.size()) return {};
  return UnitText(ByteArrayToText(b.subspan(off, std::min(len, b.size() - off))));
}

std::string Dec2(std::int32_t v) { return NumToText(v, 2, false); }
GridRows EmptyGrid(std::size_t rows, std::size_t cols) {
  return GridRows(rows, std::vector<std::string>(cols));
}

}  // namespace

bool ErrLogEntryEmpty(std::span<const std::uint8_t> entry) {
  // The bound is an offset and is included: an entry with nothing but a detail length still counts
  // as filled.
  for (std::size_t off = 0; off <= kElDetailLen; off += 4)
    if (Le32(entry, off) != 0) return false;
  return true;
}

std::array<std::string, 5> ErrLogCells(std::span<const std::uint8_t> entry) {
  std::array<std::string, 5> c;
  c[0] = Dec2(Le32(entry, kElHour)) + ":" + Dec2(Le32(entry, kElMinute)) + ":" + Dec2(Le32(entry, kElSecond));
  c[1] = FieldText(entry, kElSymbol1, 4) + "-" + FieldText(entry, kElSymbol2, 4);
  const std::int32_t result = Le32(entry, kElResult);
  // The mask keeps the low 16 bits, so a stored -1 is passed on as 0xFFFF. Results other than 0
  // and 1 all show as WN.
  c[2] = NumToText(Le32(entry, kElCode) & 0xFFFF, 4, true) + (result == 0 ? "ER" : result == 1 ? "OK" : "WN");
  c[3] = NumToText(Le32(entry, kElTerminal) & 0xFFFF, 4, true);
  // The device never sends more than ten words; a larger count from a damaged
  // file is cut so that only the detail field is read.
  const std::int32_t words = std::clamp<std::int32_t>(Le32(entry, kElDetailLen), 0, kElDetailWordsMax);
  for (std::int32_t w = 0; w < words; ++w) {
    // A detail word is two bytes, written in stored order and followed by a blank, the last one
    // too.
    const std::size_t off = kElDetail + 2 * static_cast<std::size_t>(w);
    if (off + 2 > entry.size()) break;
    c[4] += Hex2(entry[off]) + Hex2(entry[off + 1]) + " ";
  }
  return c;
}

ErrLogView BuildErrLogView(const MaintSlotRecord& rec, bool valid, bool lan) {
  ErrLogView v;
  if (!valid) {
    v.cells = EmptyGrid(kMaintMinGridRows, kErrLogColumns);
    return v;
  }
  const int n = std::clamp<std::int32_t>(rec.ErrCount(), 0, kErrorLogEntries);
  v.cells = EmptyGrid(static_cast<std::size_t>(std::max(n + 1, kMaintMinGridRows)), kErrLogColumns);
  v.recordLabel = std::to_string(n);
  // r is the next free row. An entry either fills a row or removes one, so r stays inside the
  // grid.
  std::size_t r = 1;
  for (int i = 0; i < n; ++i) {
    const auto entry = rec.ErrorEntry(i);
    if (ErrLogEntryEmpty(entry)) {
      // An empty entry takes no row: the grid loses one row at its end.
      if (v.cells.size() > 1) v.cells.pop_back();
      // r is not advanced, so the numbers of the rows shown have no gaps.
      continue;
    }
    if (r >= v.cells.size()) break;
    auto& row = v.cells[r];
    row[0] = std::to_string(r);
    const auto c = ErrLogCells(entry);
    std::copy(c.begin(), c.end(), row.begin() + 1);
    ++r;
  }
  // With three entries, one of them empty, the label is "3" and the grid has 10 rows; on a LAN the
  // label becomes "2" and the grid grows back to 11.
  if (lan) {
    // The entries actually shown (the grid may carry padding rows).
    v.recordLabel = std::to_string(r - 1);
    if (v.cells.size() < kMaintMinGridRows) v.cells.resize(kMaintMinGridRows, std::vector<std::string>(kErrLogColumns));
  }
  return v;
}

std::array<std::string, 7> HistoryCells(std::span<const std::uint8_t> rec) {
  std::array<std::string, 7> c;
  c[0] = Dec2(Le32(rec, 0)) + "/" + Dec2(Le32(rec, 4)) + "/" + Dec2(Le32(rec, 8));
  c[1] = Dec2(Le32(rec, 12)) + ":" + Dec2(Le32(rec, 16)) + ":" + Dec2(Le32(rec, 20));
  c[2] = NumToText(static_cast<std::uint8_t>(Le32(rec, 24)), 2, true);
  c[3] = NumToText(static_cast<std::uint8_t>(Le32(rec, 28)), 2, true);
  // The six text fields are 9 bytes each and lie back to back from offset 32 to 85; each cell
  // joins two of them.
  c[4] = FieldText(rec, 32, 9) + " " + FieldText(rec, 41, 9);
  c[5] = FieldText(rec, 50, 9) + " " + FieldText(rec, 59, 9);
  c[6] = FieldText(rec, 68, 9) + " " + FieldText(rec, 77, 9);
  return c;
}

GridRows BuildHistoryView(const MaintSlotRecord& rec, bool valid) {
  if (!valid) return EmptyGrid(kMaintMinGridRows, kHistoryColumns);
  const int n = std::clamp<std::int32_t>(rec.HistCount(), 0, kHistoryRecords);
  // One row more than the records, for the heading: 3 records give the minimum of 11 rows, 20 give
  // 21. Unlike the error log, blank records keep their row.
  GridRows g = EmptyGrid(static_cast<std::size_t>(std::max(n + 1, kMaintMinGridRows)), kHistoryColumns);
  for (int i = 0; i < n; ++i) {
    auto& row = g[static_cast<std::size_t>(i) + 1];
    row[0] = std::to_string(i + 1);
    const auto c = HistoryCells(rec.History(i));
    std::copy(c.begin(), c.end(), row.begin() + 1);
  }
  return g;
}

std::string OpTimeText(std::int32_t seconds) {
  return std::to_string(seconds) + Cp(" 秒");
}

int VersionRowModule(int row) {
  static constexpr int kMap[4] = {1, 0, 3, 2};
  return (row >= 1 && row <= 4) ? kMap[row - 1] : -1;
}

std::array<std::array<std::string, 4>, 4> BuildVersionLabels(const MaintSlotRecord& rec, bool valid) {
  std::array<std::array<std::string, 4>, 4> out;
  if (!valid) return out;
  for (int row = 1; row <= 4; ++row)
    for (int t = 0; t < 4; ++t) out[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(t)] =
        UnitText(rec.VersionText(VersionRowModule(row), t));
  return out;
}

namespace {

// Days between 30 December 1899 and 1 January 1970.
constexpr std::int64_t kOleEpochOffset = 25569;
// The last day of the year 9999 in the same count.
constexpr double kOleLastDay = 2958465.0;

// Civil date of a day count from 1 January 1970 (proleptic Gregorian).
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  // Moves the origin to 1 March of year 0. Years then start in March and the leap day comes last.
  // Day 0 becomes 719468: era 4, day 135080 of the era, year 369 of the era, day 306 of that year,
  // hence 1 January 1970.
  z += 719468;
  // Division truncates towards zero; the correction makes it round down for negative day counts.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

std::int64_t DaysFromCivil(int y, int m, int d) {
  // Inverse of CivilFromDays: January and February count as months 10 and 11 of the previous year.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * static_cast<unsigned>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<unsigned>(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

}  // namespace

std::string DataDateText(std::optional<double> date, DateForm form) {
  // The negated comparison also rejects NaN, and the upper bound keeps the cast to an integer in
  // range.
  if (!date || !(*date >= 0.0) || *date > kOleLastDay + 1.0) return {};
  auto days = static_cast<std::int64_t>(*date);
  auto secs = static_cast<std::int64_t>(std::llround((*date - static_cast<double>(days)) * 86400.0));
  // Rounding can reach a full day: a fraction of 0.999999 gives 86400 seconds, which becomes
  // 0:00:00 of the next day.
  if (secs >= 86400) {
    ++days;
    secs -= 86400;
  }
  // Checked again because that carry can pass the last day.
  if (static_cast<double>(days) > kOleLastDay) return {};
  int y = 0, m = 0, d = 0;
  CivilFromDays(days - kOleEpochOffset, y, m, d);
  const int hh = static_cast<int>(secs / 3600), nn = static_cast<int>(secs / 60 % 60), ss = static_cast<int>(secs % 60);
  switch (form) {
    case DateForm::TraceDate:  // yy年mm月dd日
      return Dec2(y % 100) + Cp("年") + Dec2(m) + Cp("月") + Dec2(d) + Cp("日");
    case DateForm::TraceTime:  // hh時nn分ss秒
      return Dec2(hh) + Cp("時") + Dec2(nn) + Cp("分") + Dec2(ss) + Cp("秒");
    case DateForm::Default:
      break;
  }
  return NumToText(y, 4, false) + "/" + Dec2(m) + "/" + Dec2(d) + " " + std::to_string(hh) + ":" + Dec2(nn) + ":" +
         Dec2(ss);
}

double OleDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::int64_t days = DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) + kOleEpochOffset;
  return static_cast<double>(days) + (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

bool IsArchiveMaintCode(std::int32_t code) { return code == 8 || code == 81 || code == 82 || code == 83; }

MaintTabState MaintTabsFor(std::int32_t slotLayoutX25, std::int32_t protocolCode) {
  MaintTabState s;
  s.enabled.fill(true);
  const bool x25 = slotLayoutX25 == 1;
  for (int t = 2; t <= 4; ++t) s.enabled[static_cast<std::size_t>(t)] = x25;
  // Applied after the X.25 rule, so tabs 2 to 4 keep their state while 0 and 1 are disabled.
  if (IsArchiveMaintCode(protocolCode)) {
    s.enabled[0] = s.enabled[1] = false;
    s.forcedTab = kMaintTabHistory;
  }
  return s;
}

std::vector<std::string> MaintChannelItems(std::int32_t slotProtocol, std::int16_t modelKind) {
  // Tested first, so it wins over the model kind.
  if (slotProtocol == 3) return {"CH1"};
  if (modelKind == 3) return {"CH1", "CH2"};
  return {"CH1", "CH2", "CH3", "CH4"};
}

ChannelChoice ChooseTraceChannel(int curSlot, int chosen, int listNumber) {
  ChannelChoice c;
  if (chosen < 0) return c;
  int n = chosen;
  // With channel 1 shown, choosing index 3 sets the box back to 1 and draws nothing. If listNumber
  // is neither 0 nor 1, channel 1 is drawn.
  if (curSlot == 0 && n > 1) {
    // The main control unit has two channels: back to the one shown.
    c.resetTo = (listNumber == 0 || listNumber == 1) ? listNumber : 1;
    n = c.resetTo;
  }
  if (n != listNumber) {
    c.redraw = true;
    c.channel = n;
  }
  return c;
}

int PageTopRow(PageMove move, int top, int rows, bool errorLog) {
  switch (move) {
    case PageMove::Top:
      return 1;
    case PageMove::Down:
      // With 30 rows, top 15 moves to 25 and then stays, since 35 is past the last row; End goes
      // to 20.
      return top + 10 < rows ? top + 10 : top;
    case PageMove::End:
      return rows - 10 >= 1 ? rows - 10 : top;
    case PageMove::Up:
      if (top - 10 >= 1) return top - 10;
      return errorLog ? 1 : top;
  }
  return top;
}

std::vector<int> GridPrintWidths(const std::vector<std::string>& headings) {
  std::vector<int> w;
  w.reserve(headings.size());
  // Widths are in bytes, so a double-byte character counts as two columns.
  for (const auto& h : headings) w.push_back(static_cast<int>(h.size()) + 1);
  return w;
}

std::string GridPrintLine(const std::vector<std::string>& cells, const std::vector<int>& widths) {
  std::string line;
  for (std::size_t j = 0; j < widths.size(); ++j) {
    // A row shorter than the widths is filled up with empty cells; cells beyond the widths are not
    // printed.
    const std::string& t = j < cells.size() ? cells[j] : std::string();
    const int len = static_cast<int>(t.size());
    line += t;
    // For width 5, a 3-byte cell gets 2 blanks, a 5-byte cell none, and a 6-byte cell 5, which
    // pushes the later columns to the right.
    line.append(static_cast<std::size_t>(len <= widths[j] ? widths[j] - len : widths[j]), ' ');
  }
  return line;
}

std::vector<std::string> GridListingLines(const GridRows& rows, bool realignHeading) {
  std::vector<std::string> out;
  if (rows.empty()) return out;
  // Measured on the headings as given, before any realignment, so the data columns are the same in
  // both modes.
  const auto widths = GridPrintWidths(rows[0]);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r == 0 && realignHeading) {
      std::vector<std::string> h;
      for (const auto& t : rows[0]) h.push_back(PadLeftAnsi(t));
      out.push_back(GridPrintLine(h, widths));
    } else {
      out.push_back(GridPrintLine(rows[r], widths));
    }
  }
  return out;
}

}  // namespace kiptel

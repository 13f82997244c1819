// Rows and rules of the maintenance window's views: the error-log and
// history grids, the version labels, tab availability, the channel choice
// and the paging of the list views, and the grid lines of printouts.
//
// Principles of operation
//   Everything here is pure: it reads a slot's record and flags and returns
//   the texts the window puts into its controls. Grids are returned as rows
//   of cells with row 0 the heading row (left empty here; the window keeps
//   its headings), so `cells.size()` is the grid's row count. Texts are CP932;
//   a text of the unit's in them shows each byte CP932 reads as no
//   character as U+FFFD (UnitText).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/maint/record.h"
#include "platform/cp932.h"

namespace kiptel {

using GridRows = std::vector<std::vector<std::string>>;

inline constexpr int kMaintMinGridRows = 11;  // heading + 10 rows

// \r\n該当ファイルが存在しません。\r\n (a file named in an open dialog that does
// not exist: the dump and NAC/ACT windows)
inline const std::string kMsgFileMissing = Cp("\r\n該当ファイルが存在しません。\r\n");
inline constexpr int kErrLogColumns = 6;
inline constexpr int kHistoryColumns = 8;

// Error-log grid and the record-count label.
struct ErrLogView {
  GridRows cells;           // row 0 heading (empty), rows 1.. data
  std::string recordLabel;  // lblRecord
};

// Cells 1..5 of one 60-byte error-log entry (time, symbol, code, terminal,
// status words).
std::array<std::string, 5> ErrLogCells(std::span<const std::uint8_t> entry);
// True when the first eight words of the entry are all zero.
bool ErrLogEntryEmpty(std::span<const std::uint8_t> entry);
// The grid of the slot's error log. Empty entries get no row; on a LAN
// connection the label counts the rows shown.
ErrLogView BuildErrLogView(const MaintSlotRecord& rec, bool valid, bool lan);

// Cells 1..7 of one 88-byte history record.
std::array<std::string, 7> HistoryCells(std::span<const std::uint8_t> record);
// The history grid (HistCount rows, at least 10); nothing but the empty
// rows when not valid. A count outside 0..100 is cut to that range.
GridRows BuildHistoryView(const MaintSlotRecord& rec, bool valid);
// lblKadouTime: the operating time in seconds followed by " 秒".
std::string OpTimeText(std::int32_t seconds);

// Version rows 1..4 show modules PRG2, PRG1, BOOT2, BOOT1 (1, 0, 3, 2).
int VersionRowModule(int row);
// Labels of rows 1..4 (index 0..3): type, name, version, creation date;
// all empty when not valid.
std::array<std::array<std::string, 4>, 4> BuildVersionLabels(const MaintSlotRecord& rec, bool valid);

// ---- data date ----------------------------------------------------------------------

// The forms in which the views show `DataDate`.
enum class DateForm {
  Default,    // "yyyy/mm/dd h:nn:ss", the date-and-time form of a Japanese desktop
  TraceDate,  // "yy年mm月dd日"
  TraceTime,  // "hh時nn分ss秒"
};
// The text of a data date (days since 30 December 1899, local time); empty
// when no date is set or the value is no date of the years 1900 to 9999
// (a damaged file).
std::string DataDateText(std::optional<double> date, DateForm form);
// The local date and time now in that count.
double OleDateNow();

// ---- window rules -----------------------------------------------------------------

inline constexpr int kMaintTabs = 7;
inline constexpr int kMaintTabHistory = 5;

// Boards whose maintenance information is an archive (codes 8, 81, 82, 83).
bool IsArchiveMaintCode(std::int32_t protocolCode);

struct MaintTabState {
  std::array<bool, kMaintTabs> enabled{};
  int forcedTab = -1;  // the tab to show, -1 to keep the current one
};
MaintTabState MaintTabsFor(std::int32_t slotLayoutX25, std::int32_t protocolCode);

// Items of the channel combo boxes: "CH1" only for X.25 (SlotProtocol 3),
// else CH1, CH2 and, unless ModelKind is 3, CH3 and CH4.
std::vector<std::string> MaintChannelItems(std::int32_t slotProtocol, std::int16_t modelKind);

// A channel chosen in one of the channel combo boxes.
struct ChannelChoice {
  int resetTo = -1;     // list index the combo box is set back to, or -1
  bool redraw = false;  // draw channel `channel` and move all combo boxes there
  int channel = -1;
};
ChannelChoice ChooseTraceChannel(int curSlot, int chosen, int listNumber);

// Paging of a list view with top row `top` and `rows` grid rows (heading
// included), ten rows a step. Page up of the error log stops at row 1; the
// other views do not move when a full step does not fit.
enum class PageMove { Top, Up, Down, End };
int PageTopRow(PageMove move, int top, int rows, bool errorLog);

// ---- grid printing ------------------------------------------------------------------

// Column widths of a printed grid: byte length of each heading plus 1.
std::vector<int> GridPrintWidths(const std::vector<std::string>& headings);
// One printed grid line: each cell followed by blanks up to its column width,
// or by the full width when the cell is longer.
std::string GridPrintLine(const std::vector<std::string>& cells, const std::vector<int>& widths);
// All lines of a grid from its heading row; with `realignHeading` each
// heading is first trimmed and padded on the right (PadLeftAnsi).
std::vector<std::string> GridListingLines(const GridRows& rows, bool realignHeading);

}  // namespace kiptel

// Printing the maintenance information of a slot: the print choice rules,
// the print work grid of a line trace, and the whole printout.
//
// Principles of operation
//   The printout repeats what the maintenance window shows: the caller hands
//   over the texts of its grids and labels (`MaintPrintInput`) and the slot's
//   record for the traces; `PrintMaintInfo` prints the chosen sections in
//   their fixed order (error log, line traces per channel with the X.25
//   traces, history, versions) and takes 4 x channels + 3 progress steps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/maint/record.h"
#include "app/maint/trace_interp.h"
#include "app/maint/view.h"
#include "platform/cp932.h"

namespace kiptel {

class PrintSink;

// What the print-choice dialog lets the user tick and what was ticked.
struct MaintPrintItems {
  bool errLog = false;
  std::array<bool, 4> ch{};
  bool version = false;
  bool history = false;
  bool Any() const { return errLog || ch[0] || ch[1] || ch[2] || ch[3] || version || history; }
};
struct MaintPrintEnables {
  bool errLog = true;
  bool channelFrame = true;
  std::array<bool, 4> ch{true, true, true, true};
  bool version = true;
  bool history = true;
};
MaintPrintEnables MaintPrintChoiceEnables(std::int16_t modelKind, std::int32_t slotLayoutX25,
                                          std::int32_t slotProtocol, int curSlot);

// Channels of the slot by its protocol kind (SlotProtocol, in which the
// X.25 code 4 is 3): 1 for X.25, else 2 for ModelKind 3, else 4.
int MaintPrintChannelCount(std::int32_t slotProtocol, std::int16_t modelKind);

// The interpretation line ("翻訳形式" + suffix), the interpretation code and
// whether the channel counters are printed, from the trace tab's options.
struct MaintPrintInterp {
  std::string line;
  std::int16_t code = 3;
  bool counters = false;
};
MaintPrintInterp MaintPrintInterpretation(const HonyakuOptions& options, std::int32_t slotLayoutX25);

// The print work grid of one channel's line trace (2,084-byte block): data
// rows of 10 cells (number, eight bytes, interpretation line). Zero records
// are skipped; numbers count the printed records.
GridRows MakePrintTraceRows(int slot, int channel, std::int16_t code, std::span<const std::uint8_t> block);
// The five counter lines of a line-trace block.
std::vector<std::string> TraceCounterLines(std::span<const std::uint8_t> block);

// Headings of the window's grids (also the printed column widths).
const std::vector<std::string>& MenteHeadings();
const std::vector<std::string>& HistoryHeadings();
const std::vector<std::string>& PrintTraceHeadings();  // with the interpretation column
const std::vector<std::string>& PrintX25Headings();    // number and eight bytes

// Trace rows of the view builders as grid rows below `headings`.
GridRows TraceRowsToGrid(const std::vector<TraceRow>& rows, const std::vector<std::string>& headings);

// Tab captions of the maintenance window, tab 0..6.
const std::array<std::string, 7>& MaintTabCaptions();
inline const std::string kMaintCaption = Cp("ﾒﾝﾃﾅﾝｽ情報");

struct MaintPrintInput {
  int curSlot = 0;
  std::string slotName;
  std::string sourceText;  // lblSource
  std::int32_t slotLayoutX25 = 0;
  int channelCount = 4;
  // Error-log tab: the grid as shown (row 0 the headings) and lblRecord.
  GridRows errLog;
  std::string recordLabel;
  // Trace tab: labels and interpretation options as shown.
  std::string module, date, time;
  HonyakuOptions options{};
  const MaintSlotRecord* record = nullptr;
  // The packet, state and TRM grids of a channel of an X.25 slot (row 0 the
  // headings); unset for other slots.
  std::function<std::array<GridRows, 3>(int channel)> x25Grids;
  // History tab.
  GridRows history;
  std::string histDataDate;
  // Version tab: lblDataDate and the 5 x 5 label matrix (row i: module
  // caption, type, name, version, date).
  std::string dataDate;
  std::array<std::array<std::string, 5>, 5> versions;
};

// Prints the chosen sections; `step` runs once per progress step.
void PrintMaintInfo(PrintSink& out, const MaintPrintInput& in, const MaintPrintItems& choice,
                    const std::function<void()>& step);

}  // namespace kiptel

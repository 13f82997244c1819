// A line-protocol editor's communication sheets as one table: per sheet its
// item rows, frame labels, grid headings, the inputs whose use depends on
// the channel and the check of one channel; for the editor which channels a
// grid and a check take, how a section prints and the print job. The
// "B改半二重" and SDLC editors are such a table plus the few rules of their
// own (their *_sheet.h); the window part that works from the table is
// app/editors/line/qt/editor_base.h. No Qt.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/editors/line/items.h"

namespace kiptel::line {

// Result code of a failed sheet check.
inline constexpr std::int32_t kErrBadValue = 20003;

// The steps of a line editor's print job.
enum class PrintStep : std::uint8_t { UserInfo, Net, PageStart, Net2, Com1, Com2, Com3, Snmp, Sntp };

// The job: the user information outside parameter mode, then `middle`, then
// the SNMP/SNTP page (a page start, SNMP, SNTP) outside parameter mode or
// with SNTP/SNMP mode 1.
std::vector<PrintStep> PrintPlan(std::span<const PrintStep> middle, bool paramMode, int sntpSnmpMode);

// An input of a sheet offered only for channels whose bytes allow it.
struct InputRule {
  int row = 0;  // 1-based
  bool (*enabled)(ConstImage img) = nullptr;
};

struct ComSheet {
  std::span<const LineItem> items{};    // grid rows in order
  std::span<const ItemLabel> labels{};  // frame labels, row for row
  std::string_view tabCaption;          // UTF-8
  std::string_view corner;              // column-0 heading of the grid
  std::span<const std::string_view> channelHeadings{};
  bool secondAlways = false;                    // the grid shows CH2 on slot 0 too
  bool (*channelOk)(ConstImage img) = nullptr;  // the check of one channel; null: none
  std::span<const InputRule> inputRules{};
  // The edit frame's rows set out in this many columns below the grid.
  int frameColumns = 1;
};

struct ComSheets {
  std::span<const ComSheet> sheets{};  // sheet 1 first
  std::string_view caption;            // the window's, heads each printed section
  // The check looks at the channels the grid shows; otherwise at every
  // channel of the model (CH1 and CH2 on model kind 3), whatever the slot.
  bool checkShownOnly = false;
  // Printed column width: the longest cell + 1, else the heading + 1.
  bool printWidestCell = false;
  std::span<const PrintStep> printMiddle{};
  // A list choice of `row` of `sheet` into a channel image, with what it
  // brings along; false when nothing was stored.
  bool (*storeChoice)(int sheet, int row, Image img, int position) = nullptr;

  int Count() const { return static_cast<int>(sheets.size()); }
  // Sheet 1..Count(); an empty sheet outside.
  const ComSheet& Sheet(int sheet) const;
  std::span<const LineItem> ComItems(int sheet) const { return Sheet(sheet).items; }
  std::span<const ItemLabel> ComLabels(int sheet) const { return Sheet(sheet).labels; }
  // The grid of a sheet as the window shows it (CP932); a sheet number
  // outside the table is taken as the nearest sheet.
  Grid ComGrid(int sheet, std::span<const ConstImage> images, int slot, int modelKind) const;
  // The check of a sheet over the slot's channel images (CH1 first): 0, or
  // kErrBadValue for the first channel that fails; 0 when not loaded.
  std::int32_t CheckCom(int sheet, std::span<const ConstImage> images, bool loaded, int slot, int modelKind) const;
  // A printed communication section of a sheet (CP932 in and out).
  std::vector<std::string> PrintComSection(int sheet, const Grid& grid, std::string_view slotName,
                                           std::string_view readSource) const;
  std::vector<PrintStep> PrintPlan(bool paramMode, int sntpSnmpMode) const {
    return line::PrintPlan(printMiddle, paramMode, sntpSnmpMode);
  }
  // The progress steps of the print job: the sections of the whole job, in
  // parameter mode too.
  int PrintProgressSteps() const;
};

}  // namespace kiptel::line

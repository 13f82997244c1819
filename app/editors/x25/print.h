// The printed pages of the X.25 editors: the five communication sheets and
// the INS direct-connection page.
//
// Principles of operation
//   A communication page is its heading (page title and tab caption, an
//   empty line, the slot's name, the read-source line, an empty line) and
//   one line per grid row: the cells of columns 0 to 4, each column as wide
//   as the CP932 byte length of its row-0 cell plus one (a cell is followed
//   by blanks up to that width; a longer one by that full width of blanks).
//   The heading cells of row 0 are trimmed and padded back; the top-left
//   cell prints blank. Timer rows carry their unit after the row heading.
//
//   The one-line editor prints CH1's LCN count per LCGN after the common
//   sheet; the four-channel editor prints every channel's, prints its own DTE
//   addresses and sub-addresses after VC 1/2, and masks with "---" the cells
//   of a channel whose PLP mode is not the page's (VC or PVC).
//
//   Pages are returned as CP932 lines; the window hands them to the printer.
//   No Qt.
#pragma once

#include "app/editors/x25/sheets.h"

#include <span>
#include <string>
#include <vector>

namespace kiptel::x25 {

struct PageInfo {
  std::string slotName;    // CP932
  std::string readSource;  // the "読込元 ：" line, CP932
};

// The lines of one communication page. `images` are the slot's four channel
// images; `channels` the channels the variant prints in its extra lines
// (CH1 and CH2 on the TQ-5130, else all four); `lcgnCount` and `extLcgn`
// the LCGN mode of the one-line editor's LCN lines.
struct ComPageArgs {
  Variant variant = Variant::Single;
  Sheet sheet = Sheet::Common;
  const Grid* grid = nullptr;
  std::span<const ConstImage> images;
  int channels = 4;
  int lcgnCount = 4;
  bool extLcgn = false;
  PageInfo info;
};
std::vector<std::string> ComPageLines(const ComPageArgs& a);

// The INS direct-connection page: CH1 for the one-line editor, the first
// `channels` channels for the four-channel one. `classes` holds each
// channel's line class (0 unused, 1 HSD, 3 INS-C, 6 INS-P, 9 invalid).
std::vector<std::string> InsPageLines(const PageInfo& info, std::span<const ConstImage> images,
                                      std::span<const std::int16_t> classes, int channels);

// One grid line by the page rule above: `cells` against the row-0 widths.
std::string GridLine(const std::vector<std::string>& cells, const std::vector<std::string>& headings,
                     bool headingRow);

}  // namespace kiptel::x25

/*
 * Lays out grid sheets as fixed-width CP932 text lines. GridHeadings supplies the heading texts,
 * whose byte lengths also set the column widths. GridPrintLine pads each cell to them, and
 * GridAddressLines builds on it to give each channel's value a line of its own. Widths count
 * bytes, so a full-width character takes two.
 */
#include "app/editors/bsc/print.h"

#include "app/services/textutil.h"
#include "platform/cp932.h"

namespace kiptel::bsc {

namespace {

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kIdeoSpace = Cp("　");  // U+3000

}  // namespace

std::vector<std::string> GridHeadings(BscGrid grid) {
  std::vector<std::string> h;
  switch (grid) {
    case BscGrid::Com1:
      h.push_back(Repeat(kIdeoSpace, 10));
      // The length of these texts is the layout: 4 + 3 + 4 = 11 bytes a channel here, against 10,
      // 7 and 15 in the other grids.
      for (int c = 1; c <= 4; ++c)
        h.push_back(Repeat(kIdeoSpace, 2) + "CH" + std::to_string(c) + Repeat(kIdeoSpace, 2));
      break;
    case BscGrid::Com2:
      h.push_back(Repeat(kIdeoSpace, 14));
      h.push_back(std::string(" ") + kIdeoSpace + "CH1  " + kIdeoSpace);
      for (int c = 2; c <= 4; ++c)
        h.push_back(std::string(" ") + kIdeoSpace + "CH" + std::to_string(c) + " " + kIdeoSpace + " ");
      break;
    case BscGrid::Com3:
      h.push_back(Repeat(kIdeoSpace, 21));
      for (int c = 1; c <= 4; ++c) h.push_back(std::string(kIdeoSpace) + "CH" + std::to_string(c) + kIdeoSpace);
      break;
    case BscGrid::Modem:
      h.push_back(Repeat(kIdeoSpace, 10));
      h.push_back(std::string(kIdeoSpace) + "  " + kIdeoSpace + "CH1" + kIdeoSpace + "  " + kIdeoSpace);
      h.push_back(std::string(kIdeoSpace) + "  " + kIdeoSpace + "CH2" + kIdeoSpace + "  " + kIdeoSpace);
      h.push_back(std::string("  ") + kIdeoSpace + kIdeoSpace + "CH3" + kIdeoSpace + "  " + kIdeoSpace);
      h.push_back(std::string(kIdeoSpace) + "  " + kIdeoSpace + "CH4 " + kIdeoSpace + " " + kIdeoSpace);
      break;
  }
  return h;
}

int GridExtraWidth(BscGrid grid) { return grid == BscGrid::Com2 ? 2 : 1; }

std::string GridPrintLine(const std::vector<std::string>& cells, const std::vector<std::string>& headings,
                          int extra, bool headingRow) {
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const std::string cell = headingRow ? PadLeftAnsi(cells[c]) : cells[c];
    const int w = static_cast<int>(c < headings.size() ? headings[c].size() : 0) + extra;
    const int n = static_cast<int>(cell.size());
    line += cell;
    // A cell longer than its column still gets the full width in blanks, which keeps it apart from
    // the next one: at width 12, 5 bytes get 7 blanks and 14 bytes get 12.
    line.append(static_cast<std::size_t>(n <= w ? w - n : w), ' ');
  }
  return line;
}

std::vector<std::string> GridAddressLines(const std::vector<std::string>& cells,
                                          const std::vector<std::string>& headings, int extra, int lastCh) {
  std::vector<std::string> lines;
  for (int j = 1; j <= lastCh && j < static_cast<int>(cells.size()) && j < static_cast<int>(headings.size()); ++j) {
    const std::string& lead = j == 1 ? cells[0] : headings[0];
    std::string heading = headings[static_cast<std::size_t>(j)];
    const auto first = heading.find_first_not_of(' ');
    // Trims half-width blanks only. U+3000 is 0x81 0x40 in CP932 and holds no 0x20, so full-width
    // blanks stay whole; an all-blank heading becomes empty.
    heading = first == std::string::npos ? std::string() : heading.substr(first, heading.find_last_not_of(' ') - first + 1);
    lines.push_back(GridPrintLine({lead}, headings, extra, false) + heading + ":" + cells[static_cast<std::size_t>(j)]);
  }
  return lines;
}

}  // namespace kiptel::bsc

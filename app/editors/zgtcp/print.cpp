/*
 * Turns values already gathered by the caller into printable lines; no record or control is read
 * here. The connection sheet and the ARP rows send their label/value pairs through AddPrintRow,
 * which appends whatever TableLines returns to the caller's list. The remote listing builds its
 * lines itself and pads its own headings. Line order is simply the order of the appends.
 */
#include "app/editors/zgtcp/print.h"

#include "app/services/print.h"
#include "app/services/textutil.h"

namespace kiptel::zgtcp {

namespace {

std::string Address(const std::array<std::string, 4>& boxes) { return IpControlsToText(boxes, false); }

void AddRow(std::vector<std::string>& out, int indent, std::string_view label, std::string_view value) {
  AddPrintRow(out, indent, label, value);
}

}  // namespace

void AddPrintRow(std::vector<std::string>& out, int indent, std::string_view label, std::string_view value) {
  for (auto& l : TableLines(indent, 25, 0, label, value)) out.push_back(std::move(l));
}

std::vector<std::string> Com1PrintLines(const Com1Printed& s) {
  std::vector<std::string> out;
  AddRow(out, 0, s.daiLabel, Address(s.dai));
  AddRow(out, 4, s.dai2Label, Address(s.dai2));
  out.push_back(s.kobetuLabel + "  " + std::string(22, ' ') + Cp("ｻｰﾊﾞｰﾎﾟｰﾄ") + "  " + Cp(" 最大ﾃｷｽﾄ長") +
                Cp(" 連続受信回数"));
  for (std::size_t ch = 0; ch < 4; ++ch) {
    const std::string n = std::to_string(ch + 1);
    AddRow(out, 4, "(" + n + ")  CH" + n,
           Address(s.kobetu[ch]) + "  " + s.port[ch] + std::string(6, ' ') + s.textLen[ch] + std::string(10, ' ') +
               s.recvCnt[ch]);
  }
  out.emplace_back();
  AddRow(out, 0, s.authLabels[0], "");
  // Without authentication this row reads "認証なし" in place of the list's text; the unit, KOB ID and
  // password rows still print what they were given.
  AddRow(out, 0, s.authLabels[1], s.authUsed ? s.direction : Cp("認証なし"));
  AddRow(out, 0, s.unitLabel, s.unit);
  AddRow(out, 0, s.authLabels[2], s.kobId);
  AddRow(out, 0, s.authLabels[3], MaskText(s.kobPassword));
  out.emplace_back();
  for (std::size_t i = 0; i < s.timerLabels.size(); ++i) AddRow(out, 0, s.timerLabels[i], s.timerValues[i]);
  return out;
}

std::vector<std::string> RemotePrintLines(const Grid& grid) {
  std::vector<std::string> out;
  if (grid.empty()) return out;
  for (std::size_t r = 1; r < grid.size(); ++r) {
    // Row 0 sets the number of columns: a shorter row prints empty cells, and cells beyond the
    // headings are left out.
    for (std::size_t c = 0; c < grid[0].size(); ++c) {
      const std::string cell = c < grid[r].size() ? grid[r][c] : std::string();
      if (c == 0) {
        out.push_back(cell);
        continue;
      }
      std::string head = grid[0][c];
      // The width counts bytes, so a double-byte character takes two cells. A heading of 8 bytes
      // gets 13 blanks; one of 21 or more gets none and the cell follows directly.
      if (head.size() < 21) head.append(21 - head.size(), ' ');
      out.push_back(head + cell);
    }
    out.emplace_back();
  }
  return out;
}

std::vector<std::string> GarpPrintLines(const std::string& frame, const std::array<std::string, 4>& labels,
                                        const std::array<std::string, 4>& values) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < 4; ++i) AddRow(out, 0, frame + " " + labels[i], values[i]);
  return out;
}

}  // namespace kiptel::zgtcp

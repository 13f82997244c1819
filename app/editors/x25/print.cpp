/*
 * Builds printable pages as lists of text lines, from a prepared grid and the channel images. The
 * communication page starts from the shared heading, adds the grid rows through one line
 * formatter, then appends LCN counts or addresses depending on sheet and variant. The INS page
 * bypasses the grid and reads bytes straight from the images into fixed-width columns. All widths
 * are byte counts, so columns align only in a font where a double-byte character takes two cells.
 * Nothing is kept between calls.
 */
#include "app/editors/x25/print.h"

#include "app/services/textutil.h"
#include "app/setupdata/x25rules.h"

#include <algorithm>

namespace kiptel::x25 {

namespace {

// Blanks up to `width` bytes after the text; a text of `width` or more is cut
// there when `cut`, else left whole.
std::string PadTo(std::string text, std::size_t width, bool cut) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  else if (cut) text.resize(width);
  return text;
}

// A PLP mode that is neither VC nor PVC is masked on both kinds of packet sheet; the common sheet
// is not masked.
bool Masked(Sheet s, std::uint8_t plpMode) {
  switch (s) {
    case Sheet::Vc1:
    case Sheet::Vc2: return plpMode != kPlpVc;
    case Sheet::Pvc1:
    case Sheet::Pvc2: return plpMode != kPlpPvc;
    default: return false;
  }
}

std::string TrimBlanks(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // The all-blank case has already returned, so the backward search must find a character and the
  // length is at least 1.
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Head(const SheetSpec& spec, const PageInfo& info) {
  return {Cp(spec.printTitle) + Cp(spec.tabCaption), std::string(), info.slotName, info.readSource, std::string()};
}

// "LCGN<g>のLCN数" and the blanks after it.
std::string LcgnLabel(int g, int blanks) { return "LCGN" + std::to_string(g) + Cp("のLCN数") + std::string(blanks, ' '); }

}  // namespace

std::string GridLine(const std::vector<std::string>& cells, const std::vector<std::string>& headings,
                     bool headingRow) {
  std::string line;
  for (std::size_t c = 0; c < cells.size(); ++c) {
    std::string text = cells[c];
    if (headingRow) text = c == 0 ? std::string() : PadLeftAnsi(text);
    const std::size_t width = (c < headings.size() ? headings[c].size() : 0) + 1;
    // With a 10-byte heading the width is 11: a 4-byte cell gets 7 blanks, an 11-byte cell none,
    // and a 12-byte cell 11 more, which shifts the rest of its line.
    const std::size_t pad = text.size() <= width ? width - text.size() : width;
    line += text;
    line.append(pad, ' ');
  }
  return line;
}

std::vector<std::string> ComPageLines(const ComPageArgs& a) {
  const SheetSpec& spec = SpecOf(a.variant, a.sheet);
  std::vector<std::string> lines = Head(spec, a.info);
  // Without a grid only the heading is returned, LCN lines included in what is left out; the code
  // below relies on row 0 existing.
  if (a.grid == nullptr || a.grid->empty()) return lines;
  const Grid& grid = *a.grid;
  const bool four = a.variant == Variant::Four;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    if (std::find(spec.printOmitted.begin(), spec.printOmitted.end(), static_cast<int>(r)) != spec.printOmitted.end())
      continue;
    // Work on a copy: the unit and the mask must not reach the grid, whose row 0 sets the widths
    // and whose cells are read again below.
    std::vector<std::string> cells = grid[r];
    if (r > 0) {
      cells[0] += Cp(PrintUnit(spec.rows[r - 1].field));
      // Column 0 is the row heading, so column c belongs to image c - 1. Empty cells stay blank
      // instead of being masked.
      for (std::size_t c = 1; four && c < cells.size() && c - 1 < a.images.size(); ++c)
        if (Masked(a.sheet, At(a.images[c - 1], kOffPlpMode)) && !cells[c].empty()) cells[c] = "---";
    }
    lines.push_back(GridLine(cells, grid[0], r == 0));
  }
  const int shown = std::min<int>(a.channels, static_cast<int>(a.images.size()));
  if (a.sheet == Sheet::Common && four) {
    std::vector<std::array<int, 4>> counts;
    for (int ch = 0; ch < shown; ++ch) counts.push_back(CountLcnsByNibble(a.images[static_cast<std::size_t>(ch)], kLcnCapacityFour));
    for (int g = 0; g < 4; ++g) {
      std::string line = LcgnLabel(g, 13);
      for (const auto& n : counts) line += PadTo(std::to_string(n[static_cast<std::size_t>(g)]), 16, true);
      lines.push_back(line);
    }
  } else if (a.sheet == Sheet::Common && !a.images.empty()) {
    const LcgnCounts counts = CountLcns(a.images[0], kLcnCapacitySingle, a.extLcgn);
    // One blank fewer from LCGN 10 on offsets the extra digit: 12 + 12 + 1 and 13 + 11 + 1 bytes
    // both put the count after 25.
    for (int g = 0; g < std::clamp(a.lcgnCount, 0, 16); ++g)
      lines.push_back(LcgnLabel(g, g >= 10 ? 11 : 12) + " " + std::to_string(counts[static_cast<std::size_t>(g)]));
  } else if (a.sheet == Sheet::Vc1 && four) {
    for (int row : {1, 2}) {
      lines.emplace_back();
      for (int n = 1; n <= shown; ++n) {
        // Only the first channel's line carries the row's heading; later ones use the top-left
        // cell, padded to the same width.
        const std::string label = n == 1 ? grid[static_cast<std::size_t>(row)][0] : grid[0][0];
        std::string line = GridLine({label}, {grid[0][0]}, false);
        line += TrimBlanks(grid[0][static_cast<std::size_t>(n)]) + ":" + grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(n)];
        lines.push_back(line);
      }
    }
  }
  return lines;
}

std::vector<std::string> InsPageLines(const PageInfo& info, std::span<const ConstImage> images,
                                      std::span<const std::int16_t> classes, int channels) {
  std::vector<std::string> lines{Cp("INS直収設定情報"), std::string(), info.slotName, info.readSource, std::string()};
  // The 41 blanks and the 16-byte step (3 + 13) must match the label and cell widths used in
  // `line` below.
  lines.push_back(std::string(41, ' ') + "CH1" + std::string(13, ' ') + "CH2" + std::string(13, ' ') + "CH3" +
                  std::string(13, ' ') + "CH4");
  // The smallest of the three bounds every index into images and classes.
  const int n = std::min({channels, static_cast<int>(images.size()), static_cast<int>(classes.size())});
  const auto line = [&](std::string_view label, auto cell) {
    std::string s = PadTo(Cp(label), 41, false);
    for (int ch = 0; ch < n; ++ch) s += PadTo(cell(ch), 16, true);
    lines.push_back(s);
  };
  line("使用回線と属性", [&](int ch) -> std::string {
    switch (classes[static_cast<std::size_t>(ch)]) {
      case kChClassHsd: return "HSD";
      case kChClassInsC: return "INS-C";
      case kChClassInsP: return "INS-P";
      default: return "---";
    }
  });
  line("INS-P回線契約", [&](int ch) -> std::string {
    if (classes[static_cast<std::size_t>(ch)] != kChClassInsP) return "---";
    const std::uint8_t code = At(images[static_cast<std::size_t>(ch)], kOffLineCode);
    for (const auto& k : kInsPContractKinds)
      if (static_cast<std::uint8_t>(k.code) == code) return k.text;
    return "---";
  });
  line("自己、相手ｱﾄﾞﾚｽ変換", [&](int ch) {
    return (At(images[static_cast<std::size_t>(ch)], kOffAddrConv) & 0x80) != 0 ? std::string("ITU-T T.70") : Cp("固定");
  });
  line("端末速度固定", [&](int ch) {
    // The bit has the inverse sense of the label: set means the speed is not fixed.
    return (At(images[static_cast<std::size_t>(ch)], kOffTermSpeed) & 0x02) != 0 ? Cp("しない") : Cp("する");
  });
  line("ＴＥＩコード", [&](int ch) -> std::string {
    const auto img = images[static_cast<std::size_t>(ch)];
    const char a = static_cast<char>(At(img, kOffTei));
    const char b = static_cast<char>(At(img, kOffTei + 1));
    // Both bytes must be ASCII digits: '0','7' prints "07", while '7' and a blank print "---".
    if (a < '0' || a > '9' || b < '0' || b > '9') return "---";
    // Braces make a two-character string; parentheses would take the first value as a repeat
    // count.
    return std::string{a, b};
  });
  return lines;
}

}  // namespace kiptel::x25

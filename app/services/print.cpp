// Line printing: the primitives over the installed print sink.
#include "app/services/print.h"

#include "app/services/pathtext.h"
#include "app/services/textutil.h"
#include "platform/cp932.h"

#include <algorithm>
#include <limits>

namespace kiptel {

namespace {

// Layout and output are kept apart: WrapCells, TableLines and GridListingLines only build lines,
// and the primitives send lines to a sink. PrintTable hands each line of TableLines to PrintLines,
// which goes through PrintText and so through WrapCells. Cutting rests on PrefixBytes, which steps
// by ShownCharAt. The overloads without a sink look g_sink up through Printer on each call; the
// pointer is not owned, so the sink must stay alive while installed.
PrintSink* g_sink = nullptr;

std::string Blanks(int n) { return std::string(n > 0 ? static_cast<std::size_t>(n) : 0, ' '); }

// Blanks (character 32) removed at both ends.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

constexpr int kNoBound = std::numeric_limits<int>::max();

// Byte length of the longest prefix of a CP932 text of at most `count`
// characters and at most `cells` cells, its characters as the page shows
// them (ShownCharAt); at least one character of a text that is not empty.
std::size_t PrefixBytes(std::string_view s, int count, int cells) {
  std::size_t pos = 0;
  int used = 0;
  for (int i = 0; i < count && pos < s.size(); ++i) {
    const ShownChar c = ShownCharAt(s, pos);
    // The first character is taken even when it is too wide, so a caller that loops over the rest
    // moves on each time (given a count of at least 1). With three full-width characters and 5
    // cells, two are taken (4 cells) and the third would make 6, so 4 bytes are returned.
    if (i > 0 && used + c.cells > cells) break;
    used += c.cells;
    pos += c.bytes;
  }
  return pos;
}

bool AllBlanks(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Counts bytes, which sets the columns; ShownCells counts what the page shows. They differ for a
// kept character: "ñ" is the mark and two UTF-8 bytes, 3 here but 2 there.
int Cells(std::string_view s) { return static_cast<int>(s.size()); }

}  // namespace

void SetPrintSink(PrintSink* sink) { g_sink = sink; }

PrintSink& Printer() {
  if (g_sink == nullptr) throw PrintError("no printer is set up");
  return *g_sink;
}

void PrintPageStart(PrintSink& out) {
  out.NewPage();
  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
}

void PrintNewPage(PrintSink& out) {
  // EndDoc may move the position (the recorder's sets both to 0), so x and y are read before it
  // and put back after.
  const std::int16_t x = out.CurrentX();
  const std::int16_t y = out.CurrentY();
  out.EndDoc();
  out.SetCurrentX(x);
  out.SetCurrentY(y);
}

void PrintText(PrintSink& out, std::string_view text) {
  const std::int16_t x = out.CurrentX();
  for (std::string_view line : WrapCells(text, out.LineCells(x))) {
    // PrintLine leaves x at 0, so x is set again before each wrapped line and once more after the
    // last.
    out.SetCurrentX(x);
    out.PrintLine(line);
  }
  out.SetCurrentX(x);
}

void PrintLines(PrintSink& out, std::string_view text, int blankLines) {
  if (!text.empty()) PrintText(out, text);
  for (int i = 0; i < blankLines; ++i) PrintText(out, "");
}

std::vector<std::string> TableLines(int indent, int labelEnd, int valueWidth, std::string_view label,
                                    std::string_view value, int lineCells) {
  const int width = std::max(valueWidth, 0);
  std::string labelText(labelEnd == 0 ? label : TrimBlanks(label));
  std::string_view rest = width == 0 ? value : TrimBlanks(value);

  // The counts come from the whole texts and hold for every line.
  const int lead = std::max(indent, 0);
  // With indent 2, labelEnd 10, valueWidth 5, label "ABC" and value "1234567", gap is 10 - 5 = 5
  // and fill is 0: "12345" starts after cell 10 and "67" goes under it, left-aligned, as fill is
  // not worked out again. The value "12" gives fill 3 and ends at cell 15.
  const int gap = std::max(labelEnd - (indent + Cells(labelText)), 0);
  const int fill = std::max(width - Cells(rest), 0);
  // The cells left for the value beside its column: a line never runs past
  // the edge while the column holds a full-width character.
  const int room = lineCells - (lead + ShownCells(labelText) + gap + fill);
  // With less than 2 cells PrefixBytes would still take a full-width character that does not fit,
  // so the line is left unbounded; under PrintTable, PrintText then wraps it as a whole.
  const bool bounded = lineCells > 0 && room >= 2;

  std::vector<std::string> lines;
  // Runs at least once, so that an empty value still gives a line with its label.
  do {
    const std::size_t take = PrefixBytes(rest, width == 0 ? kNoBound : width, bounded ? room : kNoBound);
    lines.push_back(Blanks(lead) + labelText + Blanks(gap + fill) + std::string(rest.substr(0, take)));
    labelText = Blanks(Cells(labelText));
    rest.remove_prefix(take);
    if (bounded && AllBlanks(rest)) break;
  } while (!rest.empty());
  return lines;
}

int ShownCells(std::string_view text) {
  int cells = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const ShownChar c = ShownCharAt(text, pos);
    cells += c.cells;
    pos += c.bytes;
  }
  return cells;
}

std::vector<std::string_view> WrapCells(std::string_view text, int cells) {
  // An empty text comes back as one empty line, which PrintLines relies on for its blank lines.
  if (cells < 1 || ShownCells(text) <= cells) return {text};
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t take = PrefixBytes(text, kNoBound, cells);
    lines.push_back(text.substr(0, take));
    text.remove_prefix(take);
    if (AllBlanks(text)) break;
  }
  return lines;
}

void PrintTable(PrintSink& out, int indent, int labelEnd, int valueWidth, std::string_view label,
                std::string_view value, int blankLines) {
  for (const std::string& line :
       TableLines(indent, labelEnd, valueWidth, label, value, out.LineCells(out.CurrentX())))
    PrintLines(out, line, blankLines);
}

std::vector<std::string> GridListingLines(const PrintGrid& grid, std::span<const int> columns,
                                          GridColumnWidth widthRule) {
  std::vector<int> cols(columns.begin(), columns.end());
  if (cols.empty() && !grid.empty())
    for (int c = 0; c < static_cast<int>(grid[0].size()); ++c) cols.push_back(c);
  // The field of each printed column: its heading (or widest cell) and the gap.
  std::vector<std::size_t> fields;
  // An index outside a row counts as an empty cell, a negative one too, since it becomes a huge
  // size_t.
  for (int c : cols) {
    const auto col = static_cast<std::size_t>(c);
    std::size_t w = !grid.empty() && col < grid[0].size() ? grid[0][col].size() : 0;
    if (widthRule == GridColumnWidth::WidestCell)
      for (const auto& row : grid)
        if (col < row.size()) w = std::max(w, row[col].size());
    fields.push_back(w + 1);
  }
  std::vector<std::string> lines;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    std::string line;
    for (std::size_t k = 0; k < cols.size(); ++k) {
      const auto col = static_cast<std::size_t>(cols[k]);
      const std::size_t width = fields[k];
      std::string cell = col < grid[r].size() ? grid[r][col] : std::string();
      if (r == 0) cell = PadLeftAnsi(cell);
      line += cell;
      // Under the Heading rule a heading "ID" gives a field of 3: "7" is followed by 2 blanks,
      // "1234" by 3.
      line.append(cell.size() <= width ? width - cell.size() : width, ' ');
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void PreparePrintJob(PrintSink& out) {
  // The empty line moves y down, so the position is set after it.
  PrintText(out, "");
  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
}

void PrintPageStart() { PrintPageStart(Printer()); }
void PrintNewPage() { PrintNewPage(Printer()); }
void PrintText(std::string_view text) { PrintText(Printer(), text); }
void PrintLines(std::string_view text, int blankLines) { PrintLines(Printer(), text, blankLines); }
void PrintTable(int indent, int labelEnd, int valueWidth, std::string_view label, std::string_view value,
                int blankLines) {
  PrintTable(Printer(), indent, labelEnd, valueWidth, label, value, blankLines);
}

// ---- recorder ---------------------------------------------------------------------

void RecordingPrintSink::PrintLine(std::string_view cp932) {
  // A line at the top of a page never breaks it, however tall. With the default sizes 66 lines fit
  // from y 0 (66 * 240 = 15840); the 67th would end at 16080, past 16000.
  if (y_ > 0 && y_ + lineHeight_ > pageHeight_) NewPage();
  entries_.push_back({Entry::Line, std::string(cp932), x_, y_});
  x_ = 0;
  y_ = static_cast<std::int16_t>(y_ + lineHeight_);
}

void RecordingPrintSink::NewPage() {
  entries_.push_back({Entry::Page, {}, x_, y_});
  x_ = 0;
  y_ = 0;
}

void RecordingPrintSink::EndDoc() {
  entries_.push_back({Entry::End, {}, x_, y_});
  x_ = 0;
  y_ = 0;
}

std::vector<std::string> RecordingPrintSink::Transcript() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) {
    switch (e.kind) {
      case Entry::Line: out.push_back(e.text); break;
      case Entry::Page: out.emplace_back("<page>"); break;
      case Entry::End: out.emplace_back("<end>"); break;
    }
  }
  return out;
}

std::vector<std::string> RecordingPrintSink::Lines() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_)
    if (e.kind == Entry::Line) out.push_back(e.text);
  return out;
}

}  // namespace kiptel

/*
 * Decides what a slot's maintenance printout may contain and writes it to a print sink. Raw data
 * becomes text rows first: the marked trace option gives an interpretation code, the code picks
 * how a trace block is cut into records and worded, and the finished grid carries its headings in
 * row 0. PrintMaintInfo then joins these rows with the texts its caller hands over and prints
 * section after section. No state is kept between calls apart from the heading and caption tables,
 * which are built on first use and shared afterwards.
 */
#include "app/maint/print.h"

#include <algorithm>

#include "app/services/print.h"
#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"
#include "platform/cp932.h"

namespace kiptel {

namespace {

const std::string kFw = Cp("　");  // full-width space

// A count of zero or less gives an empty string.
std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Strips ASCII blanks from both ends and keeps full-width spaces. Working bytewise is sound for
// CP932, where 0x20 does not occur as the second byte of a character. A text of blanks alone gives
// an empty string.
std::string TrimBlanks(std::string_view t) {
  const auto b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = t.find_last_not_of(' ');
  return std::string(t.substr(b, e - b + 1));
}

// Nine headings: a blank one for the record number, then " 00 " to " 07 " for the byte positions
// within a printed row.
std::vector<std::string> ByteHeadings() {
  std::vector<std::string> h = {Repeat(kFw, 3)};
  for (char d = '0'; d < '8'; ++d) {
    std::string cell = " 0";
    cell += d;
    cell += ' ';
    h.push_back(cell);
  }
  return h;
}

// Caption texts of the labels the printout repeats.
const std::string kRecordCaption = Cp("ﾚｺｰﾄﾞ数：　");
const std::string kModuleCaption = Cp("ﾓｼﾞｭｰﾙNo.：");
const std::string kDateCaption = Cp("日付：");
const std::string kTimeCaption = Cp("時間：");
const std::string kChCaption = Cp("CH：");
const std::string kDataDateCaption = Cp("ﾃﾞｰﾀ採取日：　");
const std::string kSourceCaption = Cp("読込元 ：");
const std::string kHonyakuCaption = Cp("翻訳形式");
const std::string kColon = Cp("：");

// The order is that of the counters in the trace block: TraceCounterLines pairs caption i with the
// i-th 16-bit value.
const std::array<std::string, 5> kCounterCaptions = {
    Cp("送信ｴﾗｰ回数："),
    Cp("受信ｴﾗｰ回数："),
    Cp("応答待ちﾀｲﾑｱｳﾄ回数："),
    Cp("送信ﾘﾄﾗｲ回数："),
    Cp("RNRﾌﾚｰﾑ受信回数："),
};

}  // namespace

// Starts with everything enabled and lets each rule only take away, so the rules can overlap in
// any order. For example, modelKind 3 in slot 1 leaves CH1 and CH2, while an X.25 layout with a
// protocol other than 5 leaves CH1 alone. Version and history stay enabled throughout.
MaintPrintEnables MaintPrintChoiceEnables(std::int16_t modelKind, std::int32_t slotLayoutX25,
                                          std::int32_t slotProtocol, int curSlot) {
  MaintPrintEnables e;
  if (modelKind == 3) e.ch[2] = e.ch[3] = false;
  if (slotLayoutX25 == 1 && slotProtocol != 5) e.ch[1] = e.ch[2] = e.ch[3] = false;
  if (curSlot == 0) e.ch[2] = e.ch[3] = false;
  if (IsArchiveMaintCode(slotProtocol)) {
    e.errLog = false;
    e.channelFrame = false;
    e.ch.fill(false);
  }
  return e;
}

int MaintPrintChannelCount(std::int32_t slotProtocol, std::int16_t modelKind) {
  return GetChCountCode(slotProtocol, modelKind);
}

// The first marked option decides. One without a row in the table ends the search and gives the
// same result as no mark at all: code 3, for which MakePrintTraceRows has no interpreter, and no
// counters.
MaintPrintInterp MaintPrintInterpretation(const HonyakuOptions& options, std::int32_t slotLayoutX25) {
  struct Row { int option; const char* text; std::int16_t code; bool counters; };
  static constexpr Row kRows[] = {
      {0, "BSC", 0, false},
      {1, "無手順", 1, false},
      {2, "LAPB", 2, true},
      {4, "B改半二重", 6, false},
      {5, "SDLC", 7, true},
  };
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (!options[i]) continue;
    for (const auto& r : kRows)
      if (r.option == static_cast<int>(i)) return {kHonyakuCaption + kColon + Cp(r.text), r.code, r.counters};
    break;  // the hidden X.25 option: as if none were marked
  }
  return {kHonyakuCaption + kColon + Cp(slotLayoutX25 == 1 ? "X.25" : "その他"), 3, false};
}

// The code sets record size, record limit and interpreter together. Channel index 1 of slot 0 is
// taken out first and uses McuHonyaku whatever the code says. A code without a case still prints
// the bytes, with an empty interpretation cell.
GridRows MakePrintTraceRows(int slot, int channel, std::int16_t code, std::span<const std::uint8_t> block) {
  using Interp = std::string (*)(std::span<const std::uint8_t>);
  std::size_t size = 8, count = 254;
  int minRows = 1;
  Interp interp = nullptr;
  if (slot == 0 && channel == 1) {
    count = 255;
    interp = McuHonyaku;
  } else {
    switch (code) {
      case 0: count = 255; interp = BscHonyaku; break;
      // A 16-byte record needs two rows of eight bytes even when its interpretation has a single
      // line, hence minRows 2.
      case 1: size = 16; count = 126; minRows = 2; interp = MuHonyaku; break;
      case 2: interp = LapbHonyaku; break;
      case 6: interp = BscHonyaku; break;
      case 7: interp = SDLCHonyaku; break;
      default: break;
    }
  }
  GridRows rows;
  int number = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // The buffer is zeroed for each record, so an 8-byte record leaves bytes 8 to 15 zero. The
    // all-zero test and the interpreter both look at the full 16 bytes and rely on this.
    std::array<std::uint8_t, 16> rec{};
    const std::size_t at = kTraceDataOffset + i * size;
    // A block shorter than expected ends the loop before a partial record is read; an empty block
    // gives no rows.
    if (at + size > block.size()) break;
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at), size, rec.begin());
    if (std::all_of(rec.begin(), rec.end(), [](std::uint8_t b) { return b == 0; })) continue;
    ++number;
    const std::string text = interp ? interp(rec) : std::string();
    std::vector<std::string> parts;
    std::size_t from = 0;
    // Cuts the interpretation at its line breaks: two breaks give three parts, and an empty text
    // gives one empty part.
    for (;;) {
      const auto cr = text.find(kTraceLineBreak, from);
      parts.push_back(text.substr(from, cr == std::string::npos ? std::string::npos : cr - from));
      if (cr == std::string::npos) break;
      from = cr + 1;
    }
    const int nRows = std::max(static_cast<int>(parts.size()), minRows);
    for (int k = 0; k < nRows; ++k) {
      std::vector<std::string> row(10);
      if (k == 0) row[0] = std::to_string(number);
      for (std::size_t b = 0; b < 8; ++b) {
        // Row k shows bytes 8k to 8k+7. With 16-byte records the second row starts at byte 8; with
        // 8-byte records the rows after the first keep blank byte cells and carry only further
        // interpretation lines.
        const std::size_t idx = static_cast<std::size_t>(k) * 8 + b;
        if (idx < size) row[b + 1] = Hex2(rec[idx]);
      }
      if (static_cast<std::size_t>(k) < parts.size()) row[9] = parts[static_cast<std::size_t>(k)];
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// Reads five little-endian 16-bit values, the first two bytes past kTraceCounterOffset and the
// last ten bytes past it. Bytes 34 12 (hex) print as 4660. A counter that lies beyond the end of
// the block prints as 0.
std::vector<std::string> TraceCounterLines(std::span<const std::uint8_t> block) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < kCounterCaptions.size(); ++i) {
    const std::size_t at = kTraceCounterOffset + 2 + 2 * i;
    const unsigned v = at + 2 <= block.size() ? (block[at] | (block[at + 1] << 8)) : 0u;
    out.push_back(std::string(kCounterCaptions[i]) + std::to_string(v));
  }
  return out;
}

namespace {
std::string Cat(std::string_view a, std::string_view b) {
  std::string s(a);
  s += b;
  return s;
}
}  // namespace

// The trailing full-width spaces are part of the layout: they widen a column beyond its caption,
// so changing a repeat count changes the printed width.
const std::vector<std::string>& MenteHeadings() {
  static const std::vector<std::string> h = {
      Cat(" ", Repeat(kFw, 2)),
      Cat(Cp("時刻"), Repeat(kFw, 3)),
      Cat(Cp("記号 "), Repeat(kFw, 4)),
      Cat(Cp("ｴﾗｰｺｰﾄﾞ"), Repeat(kFw, 1)),
      Cp("端末ｱﾄﾞﾚｽ"),
      Cat(Cp("ｽﾃｰﾀｽ"), Repeat(kFw, 33)),
  };
  return h;
}

const std::vector<std::string>& HistoryHeadings() {
  static const std::vector<std::string> h = {
      Repeat(kFw, 2),
      Cat(Cp("年月日"), Repeat(kFw, 2)),
      Cat(Cp("時刻"), Repeat(kFw, 3)),
      Cat("S1", Repeat(kFw, 1)),
      Cat("S2", Repeat(kFw, 1)),
      Cat("PRG1 ", Repeat(kFw, 11)),
      Cat("BOOT1", Repeat(kFw, 11)),
      Cat("BOOT2 ", Repeat(kFw, 10)),
  };
  return h;
}

const std::vector<std::string>& PrintTraceHeadings() {
  static const std::vector<std::string> h = [] {
    auto v = ByteHeadings();
    v.push_back(Cat(Cp("翻訳"), Repeat(kFw, 37)));
    return v;
  }();
  return h;
}

const std::vector<std::string>& PrintX25Headings() {
  static const std::vector<std::string> h = ByteHeadings();
  return h;
}

// The number of headings decides the shape: PrintTraceHeadings has ten, so the interpretation text
// is added, while PrintX25Headings has nine and the text is left out.
GridRows TraceRowsToGrid(const std::vector<TraceRow>& rows, const std::vector<std::string>& headings) {
  GridRows g;
  g.push_back(headings);
  for (const auto& r : rows) {
    std::vector<std::string> row;
    row.push_back(r.number);
    row.insert(row.end(), r.bytes.begin(), r.bytes.end());
    if (headings.size() > 9) row.push_back(r.text);
    g.push_back(std::move(row));
  }
  return g;
}

const std::array<std::string, 7>& MaintTabCaptions() {
  static const std::array<std::string, 7> c = {
      Cp("ｴﾗｰﾛｸﾞ"),
      Cp("ﾄﾚｰｽ"),
      Cp("ﾊﾟｹｯﾄﾄﾚｰｽ"),
      Cp("状態ﾄﾚｰｽ"),
      Cp("TRMﾄﾚｰｽ"),
      Cp("ﾋｽﾄﾘ"),
      Cp("ﾊﾞｰｼﾞｮﾝ"),
  };
  return c;
}

// The progress total must come to 4n + 3 whatever is chosen: one step after the error log, four
// per channel, one after the history and one at the end. With two channels that is 11. Skipped
// sections therefore take their steps too, and a new branch has to keep the sum.
void PrintMaintInfo(PrintSink& out, const MaintPrintInput& in, const MaintPrintItems& choice,
                    const std::function<void()>& step) {
  // An empty step function is allowed; the loop then does nothing.
  auto tick = [&](int n = 1) {
    for (int i = 0; i < n && step; ++i) step();
  };
  auto head = [&](int tab) {
    PrintText(out, std::string(kMaintCaption) + "-" + MaintTabCaptions()[static_cast<std::size_t>(tab)]);
    PrintText(out, "");
    PrintText(out, in.slotName);
    PrintText(out, std::string(kSourceCaption) + in.sourceText);
  };
  auto grid = [&](const GridRows& g, bool realign) {
    for (const auto& l : GridListingLines(g, realign)) PrintText(out, l);
  };

  out.SetCurrentX(kPrintLeftMargin);
  out.SetCurrentY(kPrintTop);
  const int n = std::clamp(in.channelCount, 1, kMaintChannels);

  if (choice.errLog) {
    head(0);
    PrintText(out, std::string(kRecordCaption) + in.recordLabel);
    PrintText(out, "");
    grid(in.errLog, false);
    PrintPageStart(out);
  }
  tick();

  const bool anyCh = choice.ch[0] || choice.ch[1] || choice.ch[2] || choice.ch[3];
  if (!anyCh) {
    tick(4 * n);
  } else {
    head(1);
    PrintText(out, std::string(kModuleCaption) + in.module);
    PrintText(out, std::string(kDateCaption) + in.date);
    PrintText(out, std::string(kTimeCaption) + in.time);
    const auto interp = MaintPrintInterpretation(in.options, in.slotLayoutX25);
    PrintText(out, interp.line);
    PrintText(out, "");
    for (int c = 0; c < n; ++c) {
      if (choice.ch[static_cast<std::size_t>(c)]) {
        PrintText(out, std::string(kChCaption) + std::to_string(c + 1));
        PrintText(out, "");
        // Without a record the span stays empty, so the channel prints its headings with no data
        // rows, and any counters as 0.
        std::span<const std::uint8_t> block;
        if (in.record) block = in.record->TraceBlock(c);
        GridRows g;
        g.push_back(PrintTraceHeadings());
        for (auto& r : MakePrintTraceRows(in.curSlot, c, interp.code, block)) g.push_back(std::move(r));
        if (interp.counters) {
          for (const auto& l : TraceCounterLines(block)) PrintText(out, l);
          PrintText(out, "");
        }
        grid(g, true);
        PrintPageStart(out);
        tick();
        if (in.slotLayoutX25 == 1 && in.x25Grids) {
          const auto x = in.x25Grids(c);
          // The three X.25 grids belong to tabs 2, 3 and 4, hence head(2 + k).
          for (int k = 0; k < 3; ++k) {
            head(2 + k);
            PrintText(out, "");
            PrintText(out, std::string(kChCaption) + std::to_string(c + 1));
            PrintText(out, "");
            grid(x[static_cast<std::size_t>(k)], true);
            PrintPageStart(out);
            // Two steps for three grids: the third comes from the tick shared by chosen and
            // unchosen channels below.
            if (k < 2) tick();
          }
        } else {
          tick(2);
        }
      } else {
        tick(3);
      }
      tick();
    }
  }

  if (choice.history) {
    head(5);
    PrintText(out, std::string(kDataDateCaption) + in.histDataDate);
    PrintText(out, "");
    grid(in.history, false);
    PrintPageStart(out);
  }
  tick();

  if (choice.version) {
    head(6);
    PrintText(out, std::string(kDataDateCaption) + in.dataDate);
    PrintText(out, "");
    for (const auto& row : in.versions) {
      std::string line;
      for (const auto& cell : row) {
        std::string t = TrimBlanks(cell);
        // Pads a cell to ten bytes, so "1.02" gets six blanks. A longer cell is not cut and pushes
        // the rest of its line to the right.
        if (t.size() < 10) t.append(10 - t.size(), ' ');
        line += t;
      }
      PrintText(out, line);
    }
  }

  PrintText(out, "");
  PrintNewPage(out);
  tick();
}

}  // namespace kiptel

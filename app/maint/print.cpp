#include "app/maint/print.h"

#include <algorithm>

#include "app/services/print.h"
#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"

namespace kiptel {

namespace {

constexpr char kFw[] = "\x81\x40";  // full-width space

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string TrimBlanks(std::string_view t) {
  const auto b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = t.find_last_not_of(' ');
  return std::string(t.substr(b, e - b + 1));
}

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
constexpr char kRecordCaption[] = "\xDA\xBA\xB0\xC4\xDE\x90\x94\x81\x46\x81\x40";     // ﾚｺｰﾄﾞ数：　
constexpr char kModuleCaption[] = "\xD3\xBC\xDE\xAD\xB0\xD9\x4E\x6F\x2E\x81\x46";     // ﾓｼﾞｭｰﾙNo.：
constexpr char kDateCaption[] = "\x93\xFA\x95\x74\x81\x46";                           // 日付：
constexpr char kTimeCaption[] = "\x8E\x9E\x8A\xD4\x81\x46";                           // 時間：
constexpr char kChCaption[] = "\x43\x48\x81\x46";                                     // CH：
constexpr char kDataDateCaption[] = "\xC3\xDE\xB0\xC0\x8D\xCC\x8E\xE6\x93\xFA\x81\x46\x81\x40";  // ﾃﾞｰﾀ採取日：　
constexpr char kSourceCaption[] = "\x93\xC7\x8D\x9E\x8C\xB3\x20\x81\x46";             // 読込元 ：
constexpr char kHonyakuCaption[] = "\x96\x7C\x96\xF3\x8C\x60\x8E\xAE";                // 翻訳形式
constexpr char kColon[] = "\x81\x46";                                                  // ：

const std::array<const char*, 5> kCounterCaptions = {
    "\x91\x97\x90\x4D\xB4\xD7\xB0\x89\xF1\x90\x94\x81\x46",                          // 送信ｴﾗｰ回数：
    "\x8E\xF3\x90\x4D\xB4\xD7\xB0\x89\xF1\x90\x94\x81\x46",                          // 受信ｴﾗｰ回数：
    "\x89\x9E\x93\x9A\x91\xD2\x82\xBF\xC0\xB2\xD1\xB1\xB3\xC4\x89\xF1\x90\x94\x81\x46",  // 応答待ちﾀｲﾑｱｳﾄ回数：
    "\x91\x97\x90\x4D\xD8\xC4\xD7\xB2\x89\xF1\x90\x94\x81\x46",                      // 送信ﾘﾄﾗｲ回数：
    "\x52\x4E\x52\xCC\xDA\xB0\xD1\x8E\xF3\x90\x4D\x89\xF1\x90\x94\x81\x46",          // RNRﾌﾚｰﾑ受信回数：
};

}  // namespace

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

MaintPrintInterp MaintPrintInterpretation(const HonyakuOptions& options, std::int32_t slotLayoutX25) {
  struct Row { int option; const char* text; std::int16_t code; bool counters; };
  static constexpr Row kRows[] = {
      {0, "BSC", 0, false},
      {1, "\x96\xB3\x8E\xE8\x8F\x87", 1, false},          // 無手順
      {2, "LAPB", 2, true},
      {4, "\x42\x89\xFC\x94\xBC\x93\xF1\x8F\x64", 6, false},  // B改半二重
      {5, "SDLC", 7, true},
  };
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (!options[i]) continue;
    for (const auto& r : kRows)
      if (r.option == static_cast<int>(i)) return {std::string(kHonyakuCaption) + kColon + r.text, r.code, r.counters};
    break;  // the hidden X.25 option: as if none were marked
  }
  // ：X.25 or ：その他
  return {std::string(kHonyakuCaption) + kColon + (slotLayoutX25 == 1 ? "X.25" : "\x82\xBB\x82\xCC\x91\xBC"), 3, false};
}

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
    std::array<std::uint8_t, 16> rec{};
    const std::size_t at = kTraceDataOffset + i * size;
    if (at + size > block.size()) break;
    std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(at), size, rec.begin());
    if (std::all_of(rec.begin(), rec.end(), [](std::uint8_t b) { return b == 0; })) continue;
    ++number;
    const std::string text = interp ? interp(rec) : std::string();
    std::vector<std::string> parts;
    std::size_t from = 0;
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
        const std::size_t idx = static_cast<std::size_t>(k) * 8 + b;
        if (idx < size) row[b + 1] = Hex2(rec[idx]);
      }
      if (static_cast<std::size_t>(k) < parts.size()) row[9] = parts[static_cast<std::size_t>(k)];
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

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

const std::vector<std::string>& MenteHeadings() {
  static const std::vector<std::string> h = {
      Cat(" ", Repeat(kFw, 2)),
      Cat("\x8E\x9E\x8D\x8F", Repeat(kFw, 3)),              // 時刻
      Cat("\x8B\x4C\x8D\x86\x20", Repeat(kFw, 4)),          // 記号
      Cat("\xB4\xD7\xB0\xBA\xB0\xC4\xDE", Repeat(kFw, 1)),  // ｴﾗｰｺｰﾄﾞ
      "\x92\x5B\x96\x96\xB1\xC4\xDE\xDA\xBD",               // 端末ｱﾄﾞﾚｽ
      Cat("\xBD\xC3\xB0\xC0\xBD", Repeat(kFw, 33)),         // ｽﾃｰﾀｽ
  };
  return h;
}

const std::vector<std::string>& HistoryHeadings() {
  static const std::vector<std::string> h = {
      Repeat(kFw, 2),
      Cat("\x94\x4E\x8C\x8E\x93\xFA", Repeat(kFw, 2)),  // 年月日
      Cat("\x8E\x9E\x8D\x8F", Repeat(kFw, 3)),          // 時刻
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
    v.push_back(Cat("\x96\x7C\x96\xF3", Repeat(kFw, 37)));  // 翻訳
    return v;
  }();
  return h;
}

const std::vector<std::string>& PrintX25Headings() {
  static const std::vector<std::string> h = ByteHeadings();
  return h;
}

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
      "\xB4\xD7\xB0\xDB\xB8\xDE",              // ｴﾗｰﾛｸﾞ
      "\xC4\xDA\xB0\xBD",                      // ﾄﾚｰｽ
      "\xCA\xDF\xB9\xAF\xC4\xC4\xDA\xB0\xBD",  // ﾊﾟｹｯﾄﾄﾚｰｽ
      "\x8F\xF3\x91\xD4\xC4\xDA\xB0\xBD",      // 状態ﾄﾚｰｽ
      "\x54\x52\x4D\xC4\xDA\xB0\xBD",          // TRMﾄﾚｰｽ
      "\xCB\xBD\xC4\xD8",                      // ﾋｽﾄﾘ
      "\xCA\xDE\xB0\xBC\xDE\xAE\xDD",          // ﾊﾞｰｼﾞｮﾝ
  };
  return c;
}

void PrintMaintInfo(PrintSink& out, const MaintPrintInput& in, const MaintPrintItems& choice,
                    const std::function<void()>& step) {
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
          for (int k = 0; k < 3; ++k) {
            head(2 + k);
            PrintText(out, "");
            PrintText(out, std::string(kChCaption) + std::to_string(c + 1));
            PrintText(out, "");
            grid(x[static_cast<std::size_t>(k)], true);
            PrintPageStart(out);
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

// Maintenance printing: choice rules, the trace work grid and the printout.
#include "app/maint/print.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/services/print.h"

namespace kiptel {
namespace {

// The rows take the rules in turn: model 3 stops at two channels, layout 1 with protocol 3 leaves
// one, layout 1 with protocol 5 leaves four, slot 0 has two even on model 1, and protocol 83
// switches off the error log and all four channels. Version and history stay selectable in each
// row.
TEST(MaintPrint, ChoiceEnables) {
  struct Case { std::int16_t model; std::int32_t layout, proto; int slot; bool err; std::array<bool, 4> ch; };
  const Case cases[] = {
      {1, 0, 0, 2, true, {true, true, true, true}},
      {3, 0, 0, 2, true, {true, true, false, false}},
      {1, 1, 3, 2, true, {true, false, false, false}},
      {1, 1, 5, 2, true, {true, true, true, true}},
      {1, 0, 0, 0, true, {true, true, false, false}},
      {1, 0, 83, 2, false, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    const auto e = MaintPrintChoiceEnables(c.model, c.layout, c.proto, c.slot);
    EXPECT_EQ(e.errLog, c.err);
    EXPECT_EQ(e.ch, c.ch) << c.proto << " " << c.slot;
    EXPECT_TRUE(e.version && e.history);
  }
  // By the protocol kind: the X.25 code 4 is kind 3; kind 4 is the BSC code 3.
  EXPECT_EQ(MaintPrintChannelCount(3, 1), 1);
  EXPECT_EQ(MaintPrintChannelCount(4, 1), 4);
  // The model is the second argument here, while MaintPrintChoiceEnables takes it first: kind 0
  // gives two channels on model 3 and four on model 1.
  EXPECT_EQ(MaintPrintChannelCount(0, 3), 2);
  EXPECT_EQ(MaintPrintChannelCount(0, 1), 4);
}

// The option's index is not the code: option 5 gives 7 and option 4 gives 6. With no option set
// the code is 3 and the layout picks the suffix.
TEST(MaintPrint, Interpretation) {
  struct Case { int option; std::int32_t layout; std::int16_t code; bool counters; std::string suffix; };
  const Case cases[] = {
      {0, 0, 0, false, "BSC"}, {2, 0, 2, true, "LAPB"}, {5, 0, 7, true, "SDLC"},
      {-1, 1, 3, false, "X.25"}, {-1, 0, 3, false, "\x82\xBB\x82\xCC\x91\xBC"},
      {1, 0, 1, false, "\x96\xB3\x8E\xE8\x8F\x87"},             // 無手順
      {4, 0, 6, false, "B\x89\xFC\x94\xBC\x93\xF1\x8F\x64"},  // B改半二重
  };
  for (const auto& c : cases) {
    HonyakuOptions o{};
    // -1 means that no option is set; the test keeps the cast from turning it into a huge index.
    if (c.option >= 0) o[static_cast<std::size_t>(c.option)] = true;
    const auto r = MaintPrintInterpretation(o, c.layout);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.counters, c.counters);
    EXPECT_EQ(r.line, std::string("\x96\x7C\x96\xF3\x8C\x60\x8E\xAE\x81\x46") + c.suffix);
  }
}

// The order counts as well as the bytes: the printout test below picks section titles by index, 5
// for the history and 4 for TRM.
TEST(MaintPrint, TabCaptionBytes) {
  const std::string expected[7] = {
      "\xB4\xD7\xB0\xDB\xB8\xDE", "\xC4\xDA\xB0\xBD", "\xCA\xDF\xB9\xAF\xC4\xC4\xDA\xB0\xBD",
      "\x8F\xF3\x91\xD4\xC4\xDA\xB0\xBD", "TRM\xC4\xDA\xB0\xBD", "\xCB\xBD\xC4\xD8", "\xCA\xDE\xB0\xBC\xDE\xAE\xDD",
  };
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(MaintTabCaptions()[i], expected[i]) << i;
}

TEST(MaintPrint, TraceRowsSkipZeroRecordsAndNumberPrinted) {
  std::vector<std::uint8_t> block(2084, 0);
  // Records follow a 4-byte head and take 8 bytes here, so record 1 starts at offset 12.
  block[4 + 8] = 0x02;  // record 1 (record 0 stays zero)
  block[4 + 9] = 0x3F;
  const auto rows = MakePrintTraceRows(2, 0, 3, block);
  ASSERT_EQ(rows.size(), 1u);
  // The number counts printed rows: record 1 gets 1 although it is the second record of the block.
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[0][1], "02");
  EXPECT_EQ(rows[0][2], "3F");
  EXPECT_EQ(rows[0][9], "");
  GridRows g = {PrintTraceHeadings(), rows[0]};
  const auto line = GridListingLines(g, true)[1];
  // Cells are padded to the heading widths, 7, 5 and 5 for the first three columns, which makes 17
  // bytes.
  EXPECT_EQ(line.substr(0, 17), "1      02   3F   ");
  // 16-byte records take two rows at least, the second showing bytes 8..15.
  std::vector<std::uint8_t> mu(2084, 0);
  // Byte 9 of record 0 falls in the second row. Column 0 there is the blank number cell and column
  // 1 holds byte 8, so byte 9 shows in column 2.
  mu[4 + 9] = 0xAB;
  const auto muRows = MakePrintTraceRows(2, 0, 1, mu);
  ASSERT_GE(muRows.size(), 2u);
  EXPECT_EQ(muRows[1][0], "");
  EXPECT_EQ(muRows[1][2], "AB");
  // A short block reads what it has.
  EXPECT_TRUE(MakePrintTraceRows(2, 0, 0, std::span<const std::uint8_t>(block).first(10)).empty());
}

TEST(MaintPrint, CounterLines) {
  std::vector<std::uint8_t> block(2084, 0);
  // The counters lie behind the 4 + 2048 bytes of head and records, at 2052, and are unsigned
  // 16-bit values with the low byte first. The first line reads offset 2 (0x1234 = 4660) and the
  // fifth offset 10.
  block[2052 + 2] = 0x34; block[2052 + 3] = 0x12;
  block[2052 + 10] = 0xFF; block[2052 + 11] = 0xFF;
  const auto l = TraceCounterLines(block);
  ASSERT_EQ(l.size(), 5u);
  // The literal is split because a hex escape takes in all hex digits that follow: \x46 joined to
  // 4660 would become one oversized escape.
  EXPECT_EQ(l[0], "\x91\x97\x90\x4D\xB4\xD7\xB0\x89\xF1\x90\x94\x81\x46" "4660");
  EXPECT_EQ(l[4].substr(l[4].size() - 5), "65535");
}

// The widths come from the heading row alone, so a changed heading text moves the columns of the
// printout.
TEST(MaintPrint, HeadingWidths) {
  auto widths = [](const std::vector<std::string>& h) { return GridPrintWidths(h); };
  EXPECT_EQ(widths(MenteHeadings()), (std::vector<int>{6, 11, 14, 10, 10, 72}));
  EXPECT_EQ(widths(HistoryHeadings()), (std::vector<int>{5, 11, 11, 5, 5, 28, 28, 27}));
  EXPECT_EQ(widths(PrintTraceHeadings()), (std::vector<int>{7, 5, 5, 5, 5, 5, 5, 5, 5, 79}));
  EXPECT_EQ(widths(PrintX25Headings()).size(), 9u);
}

struct Printed {
  std::vector<std::string> transcript;
  int steps = 0;
};

Printed Print(const MaintPrintInput& in, const MaintPrintItems& choice) {
  RecordingPrintSink sink;
  Printed p;
  // The callback only counts, so steps holds the number of progress steps reported over the whole
  // job.
  PrintMaintInfo(sink, in, choice, [&] { ++p.steps; });
  p.transcript = sink.Transcript();
  return p;
}

MaintPrintInput BaseInput(const MaintSlotRecord& rec) {
  MaintPrintInput in;
  in.curSlot = 2;
  in.slotName = "SLOT3";
  in.sourceText = "KOB";
  // The input keeps the address of the record, so the caller's record must outlive the returned
  // input.
  in.record = &rec;
  in.errLog = {MenteHeadings(), {"1", "09:05:30"}};
  in.history = {HistoryHeadings()};
  return in;
}

TEST(MaintPrint, SectionsPagesAndSteps) {
  MaintSlotRecord rec;
  const std::string histHead = std::string(kMaintCaption) + "-" + MaintTabCaptions()[5];
  {
    auto in = BaseInput(rec);
    MaintPrintItems c;
    c.history = true;
    const auto p = Print(in, c);
    // Steps are four per channel plus three, whatever is chosen: 19 with the default channel
    // count, 7 with one channel. The total of a progress display can therefore be fixed before
    // printing.
    EXPECT_EQ(p.steps, 4 * 4 + 3);
    EXPECT_EQ(p.transcript.front(), histHead);
    // history, a new page, then the final empty line and the end of the job
    ASSERT_GE(p.transcript.size(), 3u);
    EXPECT_EQ(p.transcript[p.transcript.size() - 3], "<page>");
    EXPECT_EQ(p.transcript[p.transcript.size() - 2], "");
    EXPECT_EQ(p.transcript.back(), "<end>");
  }
  {
    auto in = BaseInput(rec);
    in.channelCount = 1;
    // Nothing is chosen, yet the full 4 * 1 + 3 steps are reported.
    const auto p = Print(in, MaintPrintItems{});
    EXPECT_EQ(p.steps, 7);
  }
  {
    // LAPB, channels 1 and 3: counters follow each "CH：n" block.
    auto in = BaseInput(rec);
    in.options[2] = true;
    MaintPrintItems c;
    c.ch[0] = c.ch[2] = true;
    const auto p = Print(in, c);
    EXPECT_EQ(p.steps, 19);
    const auto ch1 = std::find(p.transcript.begin(), p.transcript.end(), "CH\x81\x46" "1");
    ASSERT_NE(ch1, p.transcript.end());
    EXPECT_EQ(*(ch1 + 1), "");
    // These four bytes open the first counter line, so the counters come right after the channel's
    // title and one empty line.
    EXPECT_EQ((ch1 + 2)->substr(0, 4), "\x91\x97\x90\x4D");
    // One page break for each of the two chosen channels.
    EXPECT_EQ(std::count(p.transcript.begin(), p.transcript.end(), "<page>"), 2);
    EXPECT_EQ(std::count(p.transcript.begin(), p.transcript.end(), "CH\x81\x46" "2"), 0);
  }
  {
    // X.25 slot, one channel: trace, packet, state and TRM each on a page.
    auto in = BaseInput(rec);
    in.slotLayoutX25 = 1;
    in.channelCount = 1;
    // Stands in for the grids of a channel. They hold headings only, and each section still gets
    // its title and page.
    in.x25Grids = [](int) {
      return std::array<GridRows, 3>{GridRows{PrintTraceHeadings()}, GridRows{PrintX25Headings()},
                                     GridRows{PrintX25Headings()}};
    };
    MaintPrintItems c;
    c.ch[0] = true;
    const auto p = Print(in, c);
    EXPECT_EQ(p.steps, 7);
    EXPECT_EQ(std::count(p.transcript.begin(), p.transcript.end(), "<page>"), 4);
    EXPECT_NE(std::find(p.transcript.begin(), p.transcript.end(),
                        std::string(kMaintCaption) + "-" + MaintTabCaptions()[4]),
              p.transcript.end());
  }
  {
    auto in = BaseInput(rec);
    // The blanks around PRG2 must be trimmed before padding; each of the five texts then takes 10
    // bytes.
    in.versions[1] = {" PRG2 ", "KOB", "NAME", "V1", "26/01/02"};
    MaintPrintItems c;
    c.version = true;
    const auto p = Print(in, c);
    EXPECT_NE(std::find(p.transcript.begin(), p.transcript.end(),
                        "PRG2      KOB       NAME      V1        26/01/02  "),
              p.transcript.end());
    // Unlike the history and channel sections, the version section is not followed by a page
    // break.
    EXPECT_EQ(std::count(p.transcript.begin(), p.transcript.end(), "<page>"), 0);
  }
}

}  // namespace
}  // namespace kiptel

// The printer primitives on the recording sink.
#include "app/services/print.h"

#include "app/services/pathtext.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

// The conversion result is dereferenced unchecked, so pass only text that CP932 can encode.
std::string Sj(const char* utf8) { return *Utf8ToCp932(utf8); }

// The fields follow PrintTable's argument order. labelEnd is the column where the value starts,
// counted from the line's start with the indent included.
struct TableCase {
  const char* name;
  int indent, labelEnd, valueWidth;
  std::string label, value;
  std::vector<std::string> lines;
};

// With labelEnd 25 and valueWidth 3 the value field ends at column 28: the 4 blanks of indent,
// "LA" and 21 blanks put "7" in its last cell. Only a value that fits is right-aligned; the
// leftover "G" of a split one stays at the left of the field. An empty value still pads the line
// to 28, and a label past its column pushes the value along instead of being cut.
TEST(PrintTable, Layouts) {
  const std::string la = Sj("１．自局IPｱﾄﾞﾚｽ");
  const std::vector<TableCase> cases = {
      {"value right-aligned", 4, 25, 3, "LA", "7", {"    LA" + std::string(21, ' ') + "7"}},
      {"long value continues under the value column", 4, 25, 3, "LA", "ABCDEFG",
       {"    LA" + std::string(19, ' ') + "ABC", std::string(25, ' ') + "DEF", std::string(25, ' ') + "G"}},
      {"empty value", 4, 25, 3, "LA", "", {"    LA" + std::string(22, ' ')}},
      {"label wider than its column", 0, 5, 0, "LONGLABEL", "v", {"LONGLABELv"}},
      {"full-width label counts two cells", 0, 25, 0, la, "x", {la + std::string(10, ' ') + "x"}},
      {"labels and values trimmed with widths", 0, 6, 4, "  ab  ", " 12 ", {"ab" + std::string(4 + 2, ' ') + "12"}},
      {"untrimmed with width 0", 0, 0, 0, " a ", " b ", {" a  b "}},
      {"value width counts characters", 0, 2, 2, "", Sj("あいう"),
       {"  " + Sj("あい"), "  " + Sj("う")}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrintSink out;
    PrintTable(out, c.indent, c.labelEnd, c.valueWidth, c.label, c.value, 0);
    EXPECT_EQ(out.Lines(), c.lines);
  }
}

// A value that would run past the page's edge goes on under its column.
TEST(PrintTable, ValuesStayOnThePage) {
  // 127 full-width characters take 254 cells. The value column has 96, so they break into 48, 48
  // and 31 although a width of 80 characters would allow more. The digits need one cell each, so
  // there the width of 80 is reached before the edge and the split is 80 and 20.
  std::string kanji, ascii;
  for (int i = 0; i < 127; ++i) kanji += Sj("漢");
  for (int i = 0; i < 100; ++i) ascii += static_cast<char>('0' + i % 10);
  const auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  const std::string name = Sj("ﾄﾞﾒｲﾝ名");
  const std::vector<TableCase> cases = {
      // 25 cells of label column leave 96 of the 121: 48 full-width characters.
      {"full-width value of width 80", 4, 25, 80, name, kanji,
       {"    " + name + std::string(14, ' ') + times(Sj("漢"), 48), std::string(25, ' ') + times(Sj("漢"), 48),
        std::string(25, ' ') + times(Sj("漢"), 31)}},
      {"half-width value of width 80 as it was", 4, 25, 80, name, ascii,
       {"    " + name + std::string(14, ' ') + ascii.substr(0, 80), std::string(25, ' ') + ascii.substr(80)}},
      {"value of width 0 goes on under its column", 0, 25, 0, "L", ascii,
       {"L" + std::string(24, ' ') + ascii.substr(0, 96), std::string(25, ' ') + ascii.substr(96)}},
      {"full-width character at the edge goes on the next line", 0, 25, 0, "", times("x", 95) + Sj("漢") + "y",
       {std::string(25, ' ') + times("x", 95), std::string(25, ' ') + Sj("漢") + "y"}},
      {"blanks past the edge left out", 0, 25, 0, "", times("x", 96) + "   ", {std::string(25, ' ') + times("x", 96)}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingPrintSink out;
    // Preparing the job gives the sink its position and records an empty entry of its own. Clear
    // drops that entry so that only the table's lines are compared, while the position stays in
    // force, as the check of x below shows.
    PreparePrintJob(out);
    out.Clear();
    PrintTable(out, c.indent, c.labelEnd, c.valueWidth, c.label, c.value, 0);
    EXPECT_EQ(out.Lines(), c.lines);
    for (const auto& e : out.entries()) EXPECT_EQ(e.x, kPrintLeftMargin);
  }
  // A value column too close to the edge for a full-width character leaves
  // the line to PrintText, which goes on at the line's start.
  EXPECT_EQ(TableLines(0, 9, 0, "", "abcdef", 10), (std::vector<std::string>{std::string(9, ' ') + "abcdef"}));
  EXPECT_EQ(TableLines(0, 2, 0, "", "abcdef", 0), (std::vector<std::string>{"  abcdef"}));
}

// The lines of a text on a page of `cells` cells: ASCII and half-width
// katakana take one cell, every other character two; none is split.
TEST(WrapCells, CellsAsThePageShowsThem) {
  // lines is what WrapCells must return. shown counts the whole text, blanks that wrapping leaves
  // out included: "ABC   " wraps to "ABC" but counts 6.
  struct Case {
    const char* name;
    std::string text;
    int cells;
    std::vector<std::string> lines;
    int shown;  // ShownCells of the text
  };
  // The mark and the UTF-8 bytes behind it form one character of two cells. With "." that fills a
  // line of 3, and "cfg" goes to the next.
  const std::string mark(1, kKeptCharMark);
  const std::vector<Case> cases = {
      {"ASCII that fits", "ABCDE", 5, {"ABCDE"}, 5},
      {"ASCII", "ABCDEFG", 3, {"ABC", "DEF", "G"}, 7},
      {"half-width katakana", Sj("ｱｲｳｴｵ"), 2, {Sj("ｱｲ"), Sj("ｳｴ"), Sj("ｵ")}, 5},
      {"full-width", Sj("漢字かな"), 4, {Sj("漢字"), Sj("かな")}, 8},
      {"full-width on an odd width", Sj("漢字かな"), 5, {Sj("漢字"), Sj("かな")}, 8},
      {"mixed at the edge", Sj("AB漢C"), 3, {"AB", Sj("漢C")}, 5},
      {"mixed, half-width kana at the edge", Sj("漢ｱ漢"), 3, {Sj("漢ｱ"), Sj("漢")}, 5},
      {"a full-width character wider than the line stands alone", Sj("漢字"), 1, {Sj("漢"), Sj("字")}, 4},
      {"a kept character of a file's name is two cells, never split", mark + "\xF0\xA0\xAE\xB7" ".cfg", 3,
       {mark + "\xF0\xA0\xAE\xB7.", "cfg"}, 6},
      {"a byte that is no character shows two cells wide", "\x80" "AB", 2, {"\x80", "AB"}, 4},
      {"blanks past the edge left out", "ABC   ", 3, {"ABC"}, 6},
      {"blanks that fit kept", "AB  ", 4, {"AB  "}, 4},
      {"blanks inside kept", "AB  CD", 3, {"AB ", " CD"}, 6},
      {"empty text", "", 3, {""}, 0},
      {"no room at all leaves the text whole", "ABC", 0, {"ABC"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lines come back as views, so they are copied into strings to compare them with the
    // expected ones.
    const std::vector<std::string_view> lines = WrapCells(c.text, c.cells);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), c.lines);
    EXPECT_EQ(ShownCells(c.text), c.shown);
  }
}

// A line wider than the page goes on over further lines at its position.
TEST(PrintText, LinesWiderThanThePageGoOn) {
  // 130 full-width characters need 260 cells. The page's 121 is odd, so a line takes 60 of them,
  // 120 bytes, and leaves the last cell empty; the split is 60, 60 and 10. Entry 0 comes from
  // PreparePrintJob, so the text starts at entry 1, and each piece moves down one line height of
  // 200.
  RecordingPrintSink out(200);
  PreparePrintJob(out);
  ASSERT_EQ(out.LineCells(kPrintLeftMargin), 121);
  std::string line;
  for (int i = 0; i < 130; ++i) line += Sj("漢");
  PrintText(out, line);
  PrintText(out, "next");
  const auto& e = out.entries();
  ASSERT_EQ(e.size(), 5u);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(e[i].x, kPrintLeftMargin);
    EXPECT_EQ(e[i].y, 200 * static_cast<int>(i - 1));
  }
  // Joined again, the pieces must equal the input, so no character is lost or doubled at a break.
  EXPECT_EQ(e[1].text + e[2].text + e[3].text, line);
  EXPECT_EQ(e[1].text.size(), 120u);
  EXPECT_EQ(e[3].text.size(), 20u);
  EXPECT_EQ(e[4].text, "next");
}

// The value width of 1 splits "ab" in two, and the blank line follows each piece, not just the
// last one.
TEST(PrintTable, BlankLinesFollowEveryLine) {
  RecordingPrintSink out;
  PrintTable(out, 0, 1, 1, "", "ab", 1);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{" a", "", " b", ""}));
}

// An empty text adds no line of its own: a count of 0 records nothing, and 2 gives exactly two
// blank lines.
TEST(PrintLines, EmptyTextPrintsOnlyBlankLines) {
  RecordingPrintSink out;
  PrintLines(out, "", 0);
  EXPECT_TRUE(out.entries().empty());
  PrintLines(out, "", 2);
  PrintLines(out, "x", 1);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"", "", "x", ""}));
}

// Entry 0 is the empty one from PreparePrintJob, so "a" and "b" are entries 1 and 2.
// PrintPageStart returns to the top of the page, whereas PrintNewPage keeps the height reached:
// "c" is printed at 0 and moves the position to 200, which is where "d" lands.
TEST(PrintPrimitives, PositionsFollowThePrinter) {
  RecordingPrintSink out(/*lineHeight=*/200);
  PreparePrintJob(out);
  PrintText(out, "a");
  PrintText(out, "b");
  EXPECT_EQ(out.entries()[1].x, kPrintLeftMargin);
  EXPECT_EQ(out.entries()[2].x, kPrintLeftMargin);
  EXPECT_EQ(out.entries()[2].y, 200);

  PrintPageStart(out);
  EXPECT_EQ(out.CurrentX(), 567);
  EXPECT_EQ(out.CurrentY(), 0);

  // A new document begins where the ended one stopped.
  PrintText(out, "c");
  PrintNewPage(out);
  PrintText(out, "d");
  const auto& e = out.entries();
  ASSERT_EQ(out.Transcript(), (std::vector<std::string>{"", "a", "b", "<page>", "c", "<end>", "d"}));
  EXPECT_EQ(e.back().x, 567);
  EXPECT_EQ(e.back().y, 200);
}

// The calls without a sink argument go to the one set by SetPrintSink, and with none set PrintText
// throws.
TEST(PrintPrimitives, NoPrinterIsAnError) {
  SetPrintSink(nullptr);
  EXPECT_THROW(PrintText("x"), PrintError);
  RecordingPrintSink out;
  SetPrintSink(&out);
  PrintLines("x", 1);
  // The sink is a local object, so it is unset before it goes out of scope; otherwise later calls
  // would reach a dead pointer.
  SetPrintSink(nullptr);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"x", ""}));
}

// The constant is compared byte for byte in CP932, its \r\n included.
TEST(PrintPrimitives, MessageText) {
  EXPECT_EQ(std::string(kMsgNoPrinter),
            Sj("ﾌﾟﾘﾝﾀｰの設定がされていません。\r\nﾌﾟﾘﾝﾀｰ設定後、再度実行して下さい。"));
}

}  // namespace
}  // namespace kiptel

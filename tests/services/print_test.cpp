// The printer primitives on the recording sink.
#include "app/services/print.h"

#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

std::string Sj(const char* utf8) { return *Utf8ToCp932(utf8); }

struct TableCase {
  const char* name;
  int indent, labelEnd, valueWidth;
  std::string label, value;
  std::vector<std::string> lines;
};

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

TEST(PrintTable, BlankLinesFollowEveryLine) {
  RecordingPrintSink out;
  PrintTable(out, 0, 1, 1, "", "ab", 1);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{" a", "", " b", ""}));
}

TEST(PrintLines, EmptyTextPrintsOnlyBlankLines) {
  RecordingPrintSink out;
  PrintLines(out, "", 0);
  EXPECT_TRUE(out.entries().empty());
  PrintLines(out, "", 2);
  PrintLines(out, "x", 1);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"", "", "x", ""}));
}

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

TEST(PrintPrimitives, NoPrinterIsAnError) {
  SetPrintSink(nullptr);
  EXPECT_THROW(PrintText("x"), PrintError);
  RecordingPrintSink out;
  SetPrintSink(&out);
  PrintLines("x", 1);
  SetPrintSink(nullptr);
  EXPECT_EQ(out.Lines(), (std::vector<std::string>{"x", ""}));
}

TEST(PrintPrimitives, MessageText) {
  EXPECT_EQ(std::string(kMsgNoPrinter),
            Sj("ﾌﾟﾘﾝﾀｰの設定がされていません。\r\nﾌﾟﾘﾝﾀｰ設定後、再度実行して下さい。"));
}

}  // namespace
}  // namespace kiptel

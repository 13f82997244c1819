// The printer and the report page layout, printed to PDF and read back with
// pdftotext.
#include "app/services/qt/printing/printer.h"
#include "app/services/pathtext.h"
#include "app/sheets/qt/reportview.h"

#include "platform/cp932.h"
#include "tests/support/fake_ui.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pdf_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace kiptel::ui {
namespace {

namespace fs = std::filesystem;

std::string Sj(const char* utf8) { return *Utf8ToCp932(utf8); }

class PdfTest : public ::testing::Test {
 protected:

  // The PDF's text (UTF-8, layout kept; pages separated by form feeds).
  std::string PdfText(const fs::path& pdf) { return kiptel::testing::PdfText(pdf, dir / "out.txt"); }

  static std::string Squeeze(const std::string& s) { return kiptel::testing::Squeeze(s); }

  static int Pages(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\f'));
  }

  kiptel::testing::TempFolder tmp{"printing"};
  fs::path dir = tmp.path;
};

TEST_F(PdfTest, PrintedLinesComeBack) {
  const fs::path pdf = dir / "sheet.pdf";
  auto sink = QtPrintSink::ToPdf(QString::fromStdString(pdf.string()));
  PreparePrintJob(*sink);
  PrintTable(*sink, 0, 25, 0, Sj("１．自局IPｱﾄﾞﾚｽ"), "192.168.  1. 10", 0);
  PrintTable(*sink, 4, 25, 3, "LA", "7", 0);
  PrintPageStart(*sink);
  PrintText(*sink, Sj("ﾕｰｻﾞｰ情報"));
  PrintNewPage(*sink);
  PrintText(*sink, "second document");
  PrintNewPage(*sink);

  const std::string text = Squeeze(PdfText(pdf));
  EXPECT_EQ(Pages(text), 2);
  EXPECT_NE(text.find("１．自局IPｱﾄﾞﾚｽ"), std::string::npos) << text;
  EXPECT_NE(text.find("192.168.1.10"), std::string::npos) << text;
  EXPECT_NE(text.find("LA7"), std::string::npos);
  EXPECT_NE(text.find("ﾕｰｻﾞｰ情報"), std::string::npos);
  EXPECT_EQ(text.find("second document"), std::string::npos);

  ASSERT_EQ(sink->Documents().size(), 2);
  const std::string second = PdfText(sink->Documents()[1].toStdString());
  EXPECT_NE(second.find("second document"), std::string::npos);
}

TEST_F(PdfTest, LongPrintoutsBreakPagesByThemselves) {
  const fs::path pdf = dir / "long.pdf";
  auto sink = QtPrintSink::ToPdf(QString::fromStdString(pdf.string()));
  PreparePrintJob(*sink);
  for (int i = 0; i < 150; ++i) PrintText(*sink, "line " + std::to_string(i));
  PrintNewPage(*sink);
  const std::string text = PdfText(pdf);
  EXPECT_GE(Pages(text), 2);
  EXPECT_NE(text.find("line 149"), std::string::npos);
}

// Lines wider than the page, of each kind of character, come back whole
// from the paper: the printer counts the cells its font and page hold, at
// the margin and at the page's left edge, and a value goes on under its
// column.
TEST_F(PdfTest, LinesWiderThanThePageComeBackWhole) {
  const fs::path pdf = dir / "wide.pdf";
  auto sink = QtPrintSink::ToPdf(QString::fromStdString(pdf.string()));
  PreparePrintJob(*sink);
  // The recorder's page is this one.
  RecordingPrintSink recorder;
  for (std::int16_t x : {std::int16_t{0}, kPrintLeftMargin}) EXPECT_EQ(sink->LineCells(x), recorder.LineCells(x)) << x;
  std::string ascii, kana, kanji, mixed;
  for (int i = 0; i < 200; ++i) {
    ascii += static_cast<char>('a' + i % 26);
    kana += Sj("ｱ");
    kanji += Sj("漢");
    mixed += Sj(i % 3 == 0 ? "x" : "鍵");
  }
  for (const std::string& line : {ascii, kana, kanji}) PrintText(*sink, line);
  PrintTable(*sink, 4, 25, 0, "L", mixed, 0);
  sink->SetCurrentX(0);
  PrintText(*sink, kanji);
  PrintNewPage(*sink);

  std::string text = Squeeze(PdfText(pdf));
  std::erase(text, '\n');
  for (const std::string& line : {ascii, kana, kanji, "L" + mixed})
    EXPECT_NE(text.find(*Cp932ToUtf8(line)), std::string::npos) << *Cp932ToUtf8(line) << "\n" << text;
  EXPECT_EQ(QString::fromStdString(text).count(QStringLiteral("漢")), 400);
}

// Each character takes its cells on the paper whichever font draws it, so
// that the page holds the same cells and its columns line up on any
// machine: a line of characters the print font lacks (the mark of a byte
// that is no character, a file name's character CP932 lacks), which
// whatever other font the machine has draws, or that the print font draws
// narrower than their two cells, begins and ends where a line of as many of
// the font's own half-width characters does.
TEST_F(PdfTest, EveryCharacterTakesItsCellsWhicheverFontDrawsIt) {
  const fs::path pdf = dir / "cells.pdf";
  auto sink = QtPrintSink::ToPdf(QString::fromStdString(pdf.string()));
  PreparePrintJob(*sink);
  struct Case {
    const char* name;
    std::string twoCells;  // a character of two cells
  };
  const Case cases[] = {
      {"half-width pair", "00"},
      {"full-width", Sj("漢")},
      {"a byte that is no character", "\x80"},
      {"a kept character", PathText("𠮷")},
      {"a kept half-width character", PathText("ñ")},
  };
  for (const Case& c : cases) {
    std::string line = "[";
    for (int i = 0; i < 30; ++i) line += c.twoCells;
    PrintText(*sink, line + "]");
  }
  PrintNewPage(*sink);

  // Each line's extent, top to bottom.
  std::vector<std::pair<double, double>> spans;  // xMin, xMax
  double lineTop = -100;
  for (const kiptel::testing::PdfWord& w : kiptel::testing::PdfWords(pdf, dir / "cells.html")) {
    if (w.yMin > lineTop + 5) {
      spans.emplace_back(w.xMin, w.xMax);
      lineTop = w.yMin;
    }
    spans.back() = {std::min(spans.back().first, w.xMin), std::max(spans.back().second, w.xMax)};
  }
  ASSERT_EQ(spans.size(), std::size(cases));
  for (std::size_t i = 1; i < spans.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(spans[i].first, spans[0].first, 0.5);
    EXPECT_NEAR(spans[i].second, spans[0].second, 0.5);
  }
}

// A page begins with its first text: a page break right before the end of
// the document, or before its first text, makes no empty page, and a
// document in which nothing was printed goes nowhere (no file; an old file
// of that name stays as it was; no name of the "-2" kind taken).
TEST_F(PdfTest, PagesAndDocumentsBeginWithTheirFirstText) {
  using Steps = std::function<void(PrintSink&)>;
  struct Case {
    const char* name;
    Steps steps;
    int pages;  // 0: no document
  };
  const auto blankLines = [](PrintSink& out, int n) { PrintLines(out, "", n); };
  const Case cases[] = {
      {"a break right before the end", [](PrintSink& out) {
         PrintText(out, "a");
         PrintPageStart(out);
       }, 1},
      {"a break and blank lines before the end", [&](PrintSink& out) {
         PrintText(out, "a");
         PrintPageStart(out);
         blankLines(out, 2);
       }, 1},
      {"a break as the first thing", [](PrintSink& out) {
         PrintPageStart(out);
         PrintText(out, "a");
       }, 1},
      {"blank lines past the page's end", [&](PrintSink& out) {
         PrintText(out, "a");
         blankLines(out, 300);
       }, 1},
      {"two breaks between two texts", [](PrintSink& out) {
         PrintText(out, "a");
         PrintPageStart(out);
         PrintPageStart(out);
         PrintText(out, "b");
         PrintPageStart(out);
       }, 2},
      {"nothing but blank lines and a break", [&](PrintSink& out) {
         blankLines(out, 3);
         PrintPageStart(out);
       }, 0},
      {"lines of blanks", [](PrintSink& out) {
         PrintText(out, "   ");
         PrintText(out, Sj("　　"));
       }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path pdf = dir / "case.pdf";
    kiptel::testing::WriteBytes(pdf, "old printout");
    auto sink = QtPrintSink::ToPdf(QString::fromStdString(pdf.string()));
    PreparePrintJob(*sink);
    c.steps(*sink);
    PrintNewPage(*sink);
    sink->Finish();
    if (c.pages == 0) {
      EXPECT_TRUE(sink->Documents().isEmpty());
      EXPECT_EQ(kiptel::testing::ReadBytes(pdf), "old printout");
    } else {
      ASSERT_EQ(sink->Documents().size(), 1);
      const std::vector<std::string> pages = kiptel::testing::PdfPages(PdfText(pdf));
      EXPECT_EQ(static_cast<int>(pages.size()), c.pages);
      for (const std::string& page : pages) EXPECT_FALSE(kiptel::testing::BlankPage(page));
    }
    fs::remove(dir / "out.txt");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing beside the PDF";
    fs::remove(pdf);
  }

  // A document that printed nothing takes no file name: the next one is the
  // first file.
  const fs::path pdf = dir / "first.pdf";
  auto sink = QtPrintSink::ToPdf(QString::fromStdString(pdf.string()));
  PreparePrintJob(*sink);
  PrintNewPage(*sink);
  PrintText(*sink, "printed");
  PrintNewPage(*sink);
  ASSERT_EQ(sink->Documents().size(), 1);
  EXPECT_EQ(sink->Documents()[0].toStdString(), pdf.string());
}

TEST_F(PdfTest, OptionReportPages) {
  OptionReport report;
  report.title = Sj("オプションパラメータ設定（プロトコル：BSC　スロット：3）");
  for (int i = 0; i < 60; ++i) {
    OptionReportRow r;
    r.kouban = std::to_string(i + 1);
    r.paramName = Sj("パラメータ") + std::to_string(i);
    char off[8];
    std::snprintf(off, sizeof off, "%04X", i);
    r.offset = off;
    r.mcua = "1F";
    r.ch = {"  ", "AB", "  ", "00"};
    report.rows.push_back(r);
  }
  const fs::path pdf = dir / "report.pdf";
  PrintSupport* support = ProgramPrintSupport();
  ASSERT_NE(support, nullptr) << "the print support library was not found";
  std::unique_ptr<PrintDevice> printer = support->NewPrinter(QString::fromStdString(pdf.string()), QString());
  const int pages = RenderOptionReport(*printer, report);
  ASSERT_GE(pages, 2);

  const std::string text = Squeeze(PdfText(pdf));
  EXPECT_EQ(Pages(text), pages);
  EXPECT_NE(text.find("オプションパラメータ設定（プロトコル：BSCスロット：3）"), std::string::npos) << text;
  for (const char* h : {"項番", "パラメータ名称", "名称2", "OFFSET", "PTeL設定", "（HEX）", "CH1", "CH4"})
    EXPECT_NE(text.find(h), std::string::npos) << h;
  EXPECT_NE(text.find("パラメータ59"), std::string::npos);
  EXPECT_NE(text.find("1/" + std::to_string(pages)), std::string::npos);
  EXPECT_NE(text.find(std::to_string(pages) + "/" + std::to_string(pages)), std::string::npos);
}

TEST_F(PdfTest, PrintJobOfTheMainWindow) {
  testing::FakeUi ui;
  const fs::path pdf = dir / "job.pdf";
  ASSERT_EQ(setenv(kPrintPdfEnv, pdf.c_str(), 1), 0);
  EXPECT_TRUE(RunPrintJob([] {
    PrintText("first sheet");
    PrintPageStart();
    PrintText("second sheet");
    PrintNewPage();
  }));
  const std::string text = PdfText(pdf);
  EXPECT_EQ(Pages(text), 2);
  EXPECT_NE(text.find("second sheet"), std::string::npos);
  EXPECT_THROW(Printer(), PrintError);

  // A printout that printed nothing (given up before its first line) writes
  // no file: an old one stays as it was.
  kiptel::testing::WriteBytes(pdf, "old printout");
  EXPECT_TRUE(RunPrintJob([] {}));
  EXPECT_EQ(kiptel::testing::ReadBytes(pdf), "old printout");
  fs::remove(pdf);
  EXPECT_TRUE(RunPrintJob([] { PrintPageStart(); }));
  EXPECT_FALSE(fs::exists(pdf));

  // A failing printout ends with the printer message.
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_FALSE(RunPrintJob([] { throw PrintError("no such control"); }));
  const std::vector<MessageRequest> shown = ui.dialogs.messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, kMsgNoPrinter);
  EXPECT_EQ(shown[0].title, "TQPlw");
  unsetenv(kPrintPdfEnv);
}

}  // namespace
}  // namespace kiptel::ui

// Line printing: the print sink and the five printer primitives.
//
// Principles of operation
//   Every printout of the program is lines of fixed-pitch text. The lines go
//   to one `PrintSink`: the printer (a Qt sink over QPrinter, PDF or a system
//   printer), or a recorder in tests. The sink owns the print position, in
//   twips (1,440 to the inch) from the top left corner of the printable area,
//   held as 16-bit numbers: printing a line moves y down by one line of the
//   sink's font and x back to the left edge, and starts a new page by itself
//   when the line no longer fits.
//
//   The primitives below are the only operations the windows use:
//     PrintPageStart  ejects the page, then x = 567 (1 cm), y = 0;
//     PrintNewPage    ends the document (sends it), keeping x and y;
//     PrintText       one line, x kept (so lines stack at one left margin);
//     PrintLines      a line (none for an empty text), then n empty lines;
//     PrintTable      a label/value line in columns of character cells.
//   A cell is one byte of the CP932 text: half-width characters take one,
//   full-width characters two. Texts are CP932 bytes throughout.
//
//   No character is printed past the right edge of the page. The sink says
//   how many cells a line holds from a position (`LineCells`); a line that
//   is wider goes on over further lines at the same position (`WrapCells`),
//   and a label/value line of PrintTable goes on under its value column.
//
//   The program installs its printer with `SetPrintSink`; the primitives
//   without a sink argument use it. A failure of the printer (none installed,
//   a printer error) is thrown as `PrintError` and passes to the caller; the
//   main window's print command shows `kMsgNoPrinter` for it.
//
//   Single GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include "platform/cp932.h"

namespace kiptel {

// Left margin and top at which a page starts, in twips.
inline constexpr std::int16_t kPrintLeftMargin = 567;
inline constexpr std::int16_t kPrintTop = 0;

// ﾌﾟﾘﾝﾀｰの設定がされていません。\r\nﾌﾟﾘﾝﾀｰ設定後、再度実行して下さい。
inline const std::string kMsgNoPrinter = Cp("ﾌﾟﾘﾝﾀｰの設定がされていません。\r\nﾌﾟﾘﾝﾀｰ設定後、再度実行して下さい。");

// A failure of the printer, or a window that does not offer what a printout
// reads. The text says what failed (UTF-8, for logs and details).
class PrintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where printed lines go.
class PrintSink {
 public:
  virtual ~PrintSink() = default;
  // Prints one line at the current position, then moves y down one line and
  // x to the left edge (0); breaks the page first when the line does not fit.
  virtual void PrintLine(std::string_view cp932) = 0;
  // Ends the page printed so far: the next text goes on a new page. A page
  // with no text on it is never made (a break right before the end of the
  // document, or before its first text).
  virtual void NewPage() = 0;
  // Ends the document: everything printed since it began goes out; a
  // document with no text on it goes nowhere (a printout given up before its
  // first line). The next line begins a new document.
  virtual void EndDoc() = 0;
  virtual std::int16_t CurrentX() const = 0;
  virtual std::int16_t CurrentY() const = 0;
  virtual void SetCurrentX(std::int16_t x) = 0;
  virtual void SetCurrentY(std::int16_t y) = 0;
  // How many cells a line printed at x holds before the right edge of the
  // printable area (a cell the width of a half-width character of the
  // sink's font; see ShownCharAt). May open the printer, as a line does.
  virtual int LineCells(std::int16_t x) = 0;
};

// The printable width of the program's A4 page (the page less the printer's
// margins) and the width of a cell of its 9-point font, in twips: the
// recorder's page by default, as the printer lays out the PDF.
inline constexpr std::int16_t kPrintPageWidth = 11499;
inline constexpr std::int16_t kPrintCellWidth = 90;

// Installs the program's printer (null: none); the primitives without a sink
// argument use it.
void SetPrintSink(PrintSink* sink);
// The installed printer; throws PrintError when none is installed.
PrintSink& Printer();

// ---- primitives ---------------------------------------------------------------

void PrintPageStart(PrintSink& out);
void PrintNewPage(PrintSink& out);
void PrintText(PrintSink& out, std::string_view text);
void PrintLines(PrintSink& out, std::string_view text, int blankLines);
// Label and value in columns: `indent` cells before the label, the value
// column after cell `labelEnd`, values right-aligned in `valueWidth` cells
// and continued on further lines when longer (0: the value untrimmed from
// the value column, going on under it only where the page ends). With
// `labelEnd` 0 the label is printed as given, else trimmed of blanks;
// likewise the value with `valueWidth` 0.
// Each printed line is followed by `blankLines` empty lines.
void PrintTable(PrintSink& out, int indent, int labelEnd, int valueWidth, std::string_view label,
                std::string_view value, int blankLines);

// The same on the installed printer.
void PrintPageStart();
void PrintNewPage();
void PrintText(std::string_view text);
void PrintLines(std::string_view text, int blankLines);
void PrintTable(int indent, int labelEnd, int valueWidth, std::string_view label, std::string_view value,
                int blankLines);

// Another name of PrintNewPage used by some print procedures.
inline void PrintEndDoc(PrintSink& out) { PrintNewPage(out); }
inline void PrintEndDoc() { PrintNewPage(); }

// What the main window's print command does before it calls a window's print
// procedure: one empty line opens the document, then x = 567, y = 0.
void PreparePrintJob(PrintSink& out);

// The lines PrintTable prints (without the blank lines), for callers that
// build their own output. With `lineCells` (the cells a line holds, as
// LineCells says) a piece of the value that would run past it ends before
// the first character that does not fit and the value goes on on the next
// line, under its column (blanks at its end that do not fit are left out);
// 0 puts no bound on the line, as does a value column too close to the
// edge to hold a full-width character.
std::vector<std::string> TableLines(int indent, int labelEnd, int valueWidth, std::string_view label,
                                    std::string_view value, int lineCells = 0);

// Cells a text takes on the page (ShownCharAt of each character).
int ShownCells(std::string_view text);
// The text as the lines of at most `cells` cells that PrintText prints: the
// whole text (even empty) when it fits; else cut before each character that
// does not fit, no character split, each line holding at least one
// character; blanks at the end that do not fit are left out (they show
// nothing). With `cells` below 1 the text stays whole.
std::vector<std::string_view> WrapCells(std::string_view text, int cells);

// The grid listing of the setup editors' printouts: one line per row of
// `grid` (row 0 the headings, CP932 cells); each cell left-aligned in a field
// one byte wider than its column (`width`: its heading, or its widest cell,
// heading included), a cell longer than the field followed by the whole
// field width of blanks; heading cells first trimmed of blanks and padded
// back to their own width. `columns`: the columns printed, in order (empty:
// all).
using PrintGrid = std::vector<std::vector<std::string>>;
enum class GridColumnWidth { Heading, WidestCell };
std::vector<std::string> GridListingLines(const PrintGrid& grid, std::span<const int> columns = {},
                                          GridColumnWidth width = GridColumnWidth::Heading);

// ---- recorder -------------------------------------------------------------------

// A sink that keeps what was printed, for tests and previews. Lines are
// `lineHeight` twips high; a page holds `pageHeight` twips, a line
// `pageWidth` twips in cells of `cellWidth`.
class RecordingPrintSink : public PrintSink {
 public:
  struct Entry {
    enum Kind { Line, Page, End } kind = Line;
    std::string text;    // the line (Line only)
    std::int16_t x = 0;  // position at which the line was printed
    std::int16_t y = 0;
    bool operator==(const Entry&) const = default;
  };

  explicit RecordingPrintSink(std::int16_t lineHeight = 240, std::int16_t pageHeight = 16000,
                              std::int16_t pageWidth = kPrintPageWidth, std::int16_t cellWidth = kPrintCellWidth)
      : lineHeight_(lineHeight), pageHeight_(pageHeight), pageWidth_(pageWidth), cellWidth_(cellWidth) {}

  void PrintLine(std::string_view cp932) override;
  void NewPage() override;
  void EndDoc() override;
  std::int16_t CurrentX() const override { return x_; }
  std::int16_t CurrentY() const override { return y_; }
  void SetCurrentX(std::int16_t x) override { x_ = x; }
  void SetCurrentY(std::int16_t y) override { y_ = y; }
  int LineCells(std::int16_t x) override { return cellWidth_ > 0 ? (pageWidth_ - x) / cellWidth_ : 0; }

  const std::vector<Entry>& entries() const { return entries_; }
  // The printed lines in order; page ends show as "<page>", document ends as
  // "<end>".
  std::vector<std::string> Transcript() const;
  // Only the printed lines.
  std::vector<std::string> Lines() const;
  void Clear() { entries_.clear(); }

 private:
  std::int16_t lineHeight_;
  std::int16_t pageHeight_;
  std::int16_t pageWidth_;
  std::int16_t cellWidth_;
  std::int16_t x_ = 0;
  std::int16_t y_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace kiptel

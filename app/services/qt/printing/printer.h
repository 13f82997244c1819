// The printer: printed lines onto a QPrinter (a PDF file or the system
// printer) of the print support (printsupport.h).
//
// The sink keeps the print position in twips from the top left corner of the
// printable area and prints each line in a fixed-pitch Japanese font in which
// a full-width character is two half-width cells wide ("IPAGothic", 9 point,
// as the user-information window asks for; another fixed-pitch font where it
// is missing). A line holds the cells that fit into the printable width of
// the page, a cell as wide as the widest of the font's own half-width
// characters and half its full-width ones: the page holds as many cells
// whatever other fonts the machine has. Each character takes its cells
// (ShownCharAt): one the font lacks (the mark of a byte that is no
// character, a character of a file name that CP932 lacks), which another
// font draws, stands at its cells and is narrowed to them where that font
// draws it wider, so the characters after it keep their cells. A document
// begins with its first line of text and ends with EndDoc; the next line of
// text begins another one. Lines of blanks before it only move the
// position, so that a document in which nothing was printed (a printout
// given up before its first line) goes nowhere: no printer job, no file. Likewise a page begins with its first text: a page
// break (NewPage, or a line that no longer fits) ejects the page when the
// next one gets text, so that a break right before the end of the document,
// or before its first text, makes no empty page. PDF output writes the
// first document to the given path and each later one beside it with "-2",
// "-3" ... before the extension. A PDF document is made in memory and goes
// to its file whole when it ends (platform/atomicfile.h): its temporary file
// beside the target is opened at the first line, blank or not (the line the
// print job opens with), so that a file that cannot be made stops the
// printout before the window's print procedure asks or prints anything; a
// failure, like a document with nothing printed, leaves no part of it and an
// old file of that name as it was; the failure is thrown as PrintFileError.
#pragma once

#include "app/services/filecause.h"
#include "app/services/print.h"
#include "app/services/qt/printing/printsupport.h"

#include <QFont>
#include <QBuffer>
#include <QPainter>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

namespace kiptel {
class AtomicFile;
}

namespace kiptel::ui {

// A PDF file of the printout that could not be written: the file and why.
class PrintFileError : public PrintError {
 public:
  PrintFileError(std::filesystem::path file, FileFailure failure)
      : PrintError("the PDF file could not be written"), file_(std::move(file)), failure_(failure) {}
  const std::filesystem::path& File() const { return file_; }
  const FileFailure& Failure() const { return failure_; }

 private:
  std::filesystem::path file_;
  FileFailure failure_;
};

// "PDFﾌｧｲﾙを書き込めませんでした。": the headline of the box that names the
// PDF file of a printout that could not be written, and its cause.
inline const std::string kMsgPdfWriteFailed = Cp("PDFﾌｧｲﾙを書き込めませんでした。");

class QtPrintSink : public PrintSink {
 public:
  // Documents go to PDF files (see above).
  static std::unique_ptr<QtPrintSink> ToPdf(const QString& pdfPath);
  // Documents go to the system's default printer; PrintError when there is
  // none.
  static std::unique_ptr<QtPrintSink> ToDefaultPrinter();
  // Documents go to the named system printer (as the print dialog chose it).
  static std::unique_ptr<QtPrintSink> ToPrinterNamed(const QString& printerName);
  ~QtPrintSink() override;

  void PrintLine(std::string_view cp932) override;
  void NewPage() override;
  void EndDoc() override;
  std::int16_t CurrentX() const override { return x_; }
  std::int16_t CurrentY() const override { return y_; }
  void SetCurrentX(std::int16_t x) override { x_ = x; }
  void SetCurrentY(std::int16_t y) override { y_ = y; }
  int LineCells(std::int16_t x) override;

  // Files written so far (PDF output).
  const QStringList& Documents() const { return documents_; }
  // Ends the document (EndDoc), so that a printout that did not end its last
  // document still goes out, its failures thrown.
  void Finish();

 private:
  QtPrintSink(const QString& pdfPath, const QString& printerName);
  // The printer of the next document (for PDF output its file's temporary
  // file) and the metrics of its font and page, before the document begins.
  void Prepare();
  // Begins the document at its first text.
  void BeginDoc();
  // Draws the line at the current position, each character at its cells.
  void DrawCells(std::string_view cp932);
  // The PDF file of the next document.
  QString NextPdfPath() const;
  double TwipsToPx(double twips) const;

  QString pdfPath_;      // empty: system printer
  QString printerName_;  // empty: the default printer
  std::unique_ptr<PrintDevice> printer_;
  QBuffer pdfBytes_;                  // the open PDF document
  std::unique_ptr<AtomicFile> pdfFile_;  // its file, while it is open
  int begun_ = 0;                     // documents begun
  QPainter painter_;
  QFont font_;
  bool active_ = false;     // a document has begun
  bool pageBreak_ = false;  // the page ends before the next text
  double lineTwips_ = 240;
  double pageTwips_ = 16000;
  double widthTwips_ = kPrintPageWidth;
  double cellTwips_ = kPrintCellWidth;
  std::int16_t x_ = 0;
  std::int16_t y_ = 0;
  QStringList documents_;
};

// The fixed-pitch font of printouts.
QFont PrintFont();

// Name of the environment variable that sends printouts to a PDF file in
// place of the system printer.
inline constexpr const char* kPrintPdfEnv = "KIPTEL_PRINT_PDF";

// The program's printer: PDF into the file named by KIPTEL_PRINT_PDF when it
// is set, else `target`. PrintError when that printer does not exist.
std::unique_ptr<QtPrintSink> MakeProgramPrinter(const PrintTarget& target = {});

// The main window's print command around a window's print procedure: makes
// the printer for `target`, installs it (SetPrintSink), opens the document
// (one empty line, x = 567, y = 0), runs `printProc` and removes the printer
// again, after ending a document left open. A PDF file that cannot be
// written shows kMsgPdfWriteFailed with the file and its cause (and the
// folder on its way that is missing or is no folder; title "TQPlw",
// critical icon); any other failure on the way (no such printer, a
// printer error) shows kMsgNoPrinter (the same title and icon). Both return
// false.
bool RunPrintJob(const std::function<void()>& printProc, const PrintTarget& target = {});

// Shows kMsgNoPrinter (title "TQPlw", critical icon, modal to the system).
void TellNoPrinter();
// Shows kMsgPdfWriteFailed, the file and its cause (as TellNoPrinter).
void TellPdfNotWritten(const PrintFileError& e);

}  // namespace kiptel::ui

// The printer: printed lines onto a QPrinter (a PDF file or the system
// printer) of the print support (printsupport.h).
//
// The sink keeps the print position in twips from the top left corner of the
// printable area and prints each line in a fixed-pitch Japanese font in which
// a full-width character is two half-width cells wide ("IPAGothic", 9 point,
// as the user-information window asks for; another fixed-pitch font where it
// is missing). A document begins with its first line and ends with EndDoc;
// the next line begins another one. PDF output writes the first document to
// the given path and each later one beside it with "-2", "-3" ... before the
// extension.
#pragma once

#include "app/services/print.h"
#include "app/services/qt/printsupport.h"

#include <QFont>
#include <QPainter>
#include <QString>
#include <functional>
#include <memory>

namespace kiptel::ui {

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

  // Files written so far (PDF output).
  const QStringList& Documents() const { return documents_; }

 private:
  QtPrintSink(const QString& pdfPath, const QString& printerName);
  void BeginDoc();
  double TwipsToPx(double twips) const;

  QString pdfPath_;      // empty: system printer
  QString printerName_;  // empty: the default printer
  std::unique_ptr<PrintDevice> printer_;
  QPainter painter_;
  QFont font_;
  bool active_ = false;
  double lineTwips_ = 240;
  double pageTwips_ = 16000;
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
// again. Any failure on the way (no such printer, a PDF file that cannot be
// written, a printer error) shows kMsgNoPrinter (title "TQPlw", critical
// icon) and returns false.
bool RunPrintJob(const std::function<void()>& printProc, const PrintTarget& target = {});

// Shows kMsgNoPrinter (title "TQPlw", critical icon, modal to the system).
void TellNoPrinter();

}  // namespace kiptel::ui

// Qt's print support, kept off the program's start.
//
// Principles of operation
//   QPrinter, the printer list and the print and preview dialogs live in
//   Qt6PrintSupport, a library the main window does not need to show: linked,
//   it would be mapped and relocated at every start. So the few calls that
//   need it sit in a library of the program's own, libkiptel_print.so
//   (printlib/), which links Qt6PrintSupport and is opened at the first
//   print; the rest of the printing (the painter, the fonts, the pages' text)
//   works on the QPagedPaintDevice that QPrinter is.
//
//   The library is looked for beside the program, then in ../lib/kiptel2
//   beside its folder, then by its bare name (the search path of the
//   program, which the tests point at the build's stage folder). It is
//   opened once and stays loaded. When it cannot be opened, ProgramPrintSupport
//   returns null and the callers say that no printer is available.
//
// GUI thread only.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;
class QPagedPaintDevice;
class QWidget;

namespace kiptel::ui {

// Where a print job goes, as the print dialog chose it: a PDF file (a PDF
// file counts as a printer, so output is possible without an installed
// one), else the system printer of that name, else the default printer.
struct PrintTarget {
  QString pdfFile;
  QString printer;
  bool operator==(const PrintTarget&) const = default;
};

// One printer (a QPrinter) as the drawing code uses it.
class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  virtual QPagedPaintDevice& Paged() = 0;
  // The printer's resolution in dots per inch.
  virtual int Resolution() const = 0;
};

class PrintSupport {
 public:
  virtual ~PrintSupport() = default;
  // A high-resolution A4 printer that writes the PDF file `pdfFile`, or
  // prints on the system printer `printerName`, or (both empty) on the
  // default printer.
  virtual std::unique_ptr<PrintDevice> NewPrinter(const QString& pdfFile, const QString& printerName) = 0;
  // The same PDF document as NewPrinter's PDF file (page, margins,
  // resolution), written into `out` (open for writing) as it is printed, so
  // that its writer can put it on the disk whole or not at all.
  virtual std::unique_ptr<PrintDevice> NewPdf(QIODevice& out) = 0;
  virtual bool HasDefaultPrinter() = 0;
  virtual bool HasPrinter(const QString& name) = 0;
  // The print dialog of the document `docName`, with printing to a file
  // offered; where no printer is installed it opens on a PDF file at
  // `pdfIfNoPrinter`. `boxes` is given the dialog before it shows (the
  // program's rule of its text boxes). The chosen output, or nullopt for
  // Cancel.
  virtual std::optional<PrintTarget> ChooseOutput(QWidget* parent, const QString& docName,
                                                  const QString& pdfIfNoPrinter,
                                                  const std::function<void(QWidget*)>& boxes) = 0;
  // A maximized modal print preview titled `title` of a high-resolution A4
  // printer, drawn (and printed from) by `render`.
  virtual void Preview(QWidget* parent, const QString& title, const std::function<void(PrintDevice&)>& render) = 0;
};

// The print support, its library opened at the first call; null when it
// cannot be opened.
PrintSupport* ProgramPrintSupport();

// The name of the library and of its one export, which returns its
// PrintSupport (a pointer of the type PrintSupportEntry).
inline constexpr const char* kPrintSupportLibrary = "libkiptel_print.so";
inline constexpr const char* kPrintSupportEntry = "kiptel_print_support";
using PrintSupportEntry = PrintSupport* (*)();

}  // namespace kiptel::ui

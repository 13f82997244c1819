// libkiptel_print.so: the program's calls into Qt's print support (see
// printsupport.h). Its one export returns them.
#include "app/services/qt/printing/printsupport.h"

#include <QAbstractPrintDialog>
#include <QDialog>
#include <QObject>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kiptel::ui {
namespace {

// Borrows a QPrinter owned elsewhere, as in Preview, so it must not be used after that printer is
// gone.
class Printer final : public PrintDevice {
 public:
  explicit Printer(QPrinter& printer) : printer_(printer) {}
  QPagedPaintDevice& Paged() override { return printer_; }
  int Resolution() const override { return printer_.resolution(); }

 private:
  QPrinter& printer_;
};

// Owns its QPrinter, already set to A4. Get() gives the concrete QPrinter for settings that
// PrintDevice has no call for.
class OwnedPrinter final : public PrintDevice {
 public:
  OwnedPrinter() : printer_(QPrinter::HighResolution) { printer_.setPageSize(QPageSize(QPageSize::A4)); }
  QPrinter& Get() { return printer_; }
  QPagedPaintDevice& Paged() override { return printer_; }
  int Resolution() const override { return printer_.resolution(); }

 private:
  QPrinter printer_;
};

// A PDF document into a device, laid out as the PDF printer lays it out.
class PdfDocument final : public PrintDevice {
 public:
  explicit PdfDocument(QIODevice& out) : writer_(&out) {
    // A throwaway printer supplies the resolution and page layout. Its format is set first because
    // a QPrinter's values depend on its output engine. QPdfWriter does not own `out`, which must
    // outlive this object.
    OwnedPrinter like;
    like.Get().setOutputFormat(QPrinter::PdfFormat);
    writer_.setResolution(like.Get().resolution());
    writer_.setPageLayout(like.Get().pageLayout());
  }
  QPagedPaintDevice& Paged() override { return writer_; }
  int Resolution() const override { return writer_.resolution(); }

 private:
  QPdfWriter writer_;
};

class QtPrintSupport final : public PrintSupport {
 public:
  // A PDF path wins over a printer name when both are given.
  std::unique_ptr<PrintDevice> NewPrinter(const QString& pdfFile, const QString& printerName) override {
    auto printer = std::make_unique<OwnedPrinter>();
    if (!pdfFile.isEmpty()) {
      printer->Get().setOutputFormat(QPrinter::PdfFormat);
      printer->Get().setOutputFileName(pdfFile);
    } else if (!printerName.isEmpty()) {
      printer->Get().setPrinterName(printerName);
    }
    return printer;
  }

  std::unique_ptr<PrintDevice> NewPdf(QIODevice& out) override { return std::make_unique<PdfDocument>(out); }

  bool HasDefaultPrinter() override { return !QPrinterInfo::defaultPrinter().isNull(); }

  bool HasPrinter(const QString& name) override { return !QPrinterInfo::printerInfo(name).isNull(); }

  std::optional<PrintTarget> ChooseOutput(QWidget* parent, const QString& docName, const QString& pdfIfNoPrinter,
                                          const std::function<void(QWidget*)>& boxes) override {
    QPrinter printer;
    printer.setDocName(docName);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdfIfNoPrinter);
    }
    QPrintDialog dlg(&printer, parent);
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (boxes) boxes(&dlg);
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    PrintTarget chosen;
    // A file name counts as PDF output whatever the format says, since the dialog offers printing
    // to a file. The field that is not chosen stays empty.
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
      chosen.pdfFile = printer.outputFileName();
    else
      chosen.printer = printer.printerName();
    return chosen;
  }

  void Preview(QWidget* parent, const QString& title, const std::function<void(PrintDevice&)>& render) override {
    OwnedPrinter printer;
    QPrintPreviewDialog dialog(&printer.Get(), parent);
    dialog.setWindowTitle(title);
    // The dialog emits this to build its pages and again when the user prints from it, so `render`
    // must be able to run repeatedly. Capturing it by reference works because exec() returns only
    // after the dialog closes. The wrapper lasts for one call and must not be kept.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&render](QPrinter* target) {
      Printer device(*target);
      render(device);
    });
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
  }
};

}  // namespace
}  // namespace kiptel::ui

// C linkage keeps the plain name that dlsym looks up, and the attribute exports it even where
// symbols are hidden by default. The object stays the library's: callers must not delete it.
extern "C" __attribute__((visibility("default"))) kiptel::ui::PrintSupport* kiptel_print_support() {
  static kiptel::ui::QtPrintSupport support;
  return &support;
}

// The printer over the print support's QPrinter.
#include "app/services/qt/printing/printer.h"

#include "app/services/pathtext.h"
#include "app/services/ui_services.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPagedPaintDevice>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

namespace kiptel::ui {

QFont PrintFont() {
  QFont f(QStringLiteral("IPAGothic"));
  if (!QFontDatabase::families().contains(f.family())) f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSizeF(9);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  return f;
}

std::unique_ptr<QtPrintSink> QtPrintSink::ToPdf(const QString& pdfPath) {
  return std::unique_ptr<QtPrintSink>(new QtPrintSink(pdfPath, QString()));
}

namespace {

PrintSupport& Support() {
  PrintSupport* support = ProgramPrintSupport();
  if (support == nullptr) throw PrintError("the print support library could not be loaded");
  return *support;
}

// Whether the font itself draws every character of `text` (no other font
// standing in for one it lacks).
bool InFont(const QFontMetricsF& fm, const QString& text) {
  const QList<uint> chars = text.toUcs4();
  return std::all_of(chars.begin(), chars.end(), [&fm](uint c) { return fm.inFontUcs4(c); });
}

}  // namespace

std::unique_ptr<QtPrintSink> QtPrintSink::ToDefaultPrinter() {
  if (!Support().HasDefaultPrinter()) throw PrintError("no printer is set up");
  return std::unique_ptr<QtPrintSink>(new QtPrintSink(QString(), QString()));
}

std::unique_ptr<QtPrintSink> QtPrintSink::ToPrinterNamed(const QString& printerName) {
  if (!Support().HasPrinter(printerName)) throw PrintError("no such printer");
  return std::unique_ptr<QtPrintSink>(new QtPrintSink(QString(), printerName));
}

QtPrintSink::QtPrintSink(const QString& pdfPath, const QString& printerName)
    : pdfPath_(pdfPath), printerName_(printerName), font_(PrintFont()) {}

QtPrintSink::~QtPrintSink() {
  // A document left open goes nowhere: its PDF file's temporary file goes
  // with pdfFile_.
  if (active_) painter_.end();
}

double QtPrintSink::TwipsToPx(double twips) const { return twips * printer_->Resolution() / 1440.0; }

QString QtPrintSink::NextPdfPath() const {
  if (begun_ == 0) return pdfPath_;
  const QFileInfo fi(pdfPath_);
  return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('-') + QString::number(begun_ + 1) +
         QLatin1Char('.') + fi.suffix();
}

void QtPrintSink::Prepare() {
  if (printer_ != nullptr) return;
  if (pdfPath_.isEmpty()) {
    printer_ = Support().NewPrinter(QString(), printerName_);
  } else {
    // The file's temporary file first: a file that cannot be made stops the
    // printout before it asks or prints anything.
    const std::filesystem::path file(QFile::encodeName(NextPdfPath()).toStdString());
    auto out = std::make_unique<AtomicFile>(file, kSharedFileMode);
    if (!out->Open()) throw PrintFileError(file, FailureOfWrite(out->Error(), file));
    pdfFile_ = std::move(out);
    pdfBytes_.close();
    pdfBytes_.setData(QByteArray());
    pdfBytes_.open(QIODevice::WriteOnly);
    printer_ = Support().NewPdf(pdfBytes_);
  }
  QPagedPaintDevice& device = printer_->Paged();
  const QFontMetricsF fm(font_, &device);
  const double res = printer_->Resolution();
  lineTwips_ = fm.lineSpacing() * 1440.0 / res;
  const QRect page = device.pageLayout().paintRectPixels(static_cast<int>(res));
  pageTwips_ = page.height() * 1440.0 / res;
  widthTwips_ = page.width() * 1440.0 / res;
  // The cell of the font's own glyphs, the same whatever other fonts the
  // machine has: the widest of its half-width characters and half its
  // full-width ones. (A character it lacks is drawn by another font, in the
  // cells it takes: see DrawCells.)
  double cell = 0;
  for (const QString& half : {QStringLiteral("0"), QStringLiteral("W"), QStringLiteral("ｱ")})
    if (InFont(fm, half)) cell = std::max(cell, fm.horizontalAdvance(half));
  for (const QString& full : {QStringLiteral("漢"), QStringLiteral("Ｗ")})
    if (InFont(fm, full)) cell = std::max(cell, fm.horizontalAdvance(full) / 2);
  // (a font with none of them takes its cell from the fonts that draw them)
  if (cell <= 0) cell = fm.horizontalAdvance(QStringLiteral("0"));
  cellTwips_ = cell * 1440.0 / res;
}

int QtPrintSink::LineCells(std::int16_t x) {
  Prepare();
  return cellTwips_ > 0 ? static_cast<int>(std::floor((widthTwips_ - x) / cellTwips_ + 1e-6)) : 0;
}

void QtPrintSink::BeginDoc() {
  if (active_) return;
  Prepare();
  ++begun_;
  if (!painter_.begin(&printer_->Paged())) throw PrintError("the printer refused the document");
  active_ = true;
  pageBreak_ = false;
  painter_.setFont(font_);
}

void QtPrintSink::PrintLine(std::string_view cp932) {
  Prepare();
  if (y_ > 0 && y_ + lineTwips_ > pageTwips_) NewPage();
  const QString text = QString::fromStdString(ShownText(cp932));
  // A line of blanks only moves the position: a page, and a document, begin
  // with their first text.
  if (!text.trimmed().isEmpty()) {
    BeginDoc();
    if (pageBreak_) {
      if (!printer_->Paged().newPage()) throw PrintError("the printer could not start a new page");
      pageBreak_ = false;
    }
    DrawCells(cp932);
  }
  x_ = 0;
  const double next = y_ + lineTwips_;
  y_ = static_cast<std::int16_t>(next > 32767 ? 32767 : next);
}

void QtPrintSink::DrawCells(std::string_view cp932) {
  const QFontMetricsF fm(font_, &printer_->Paged());
  const double cell = TwipsToPx(cellTwips_);
  const double baseline = TwipsToPx(y_) + fm.ascent();
  double x = TwipsToPx(x_);
  // Characters the font draws in their cells go in runs, each run as one
  // text.
  QString run;
  int runCells = 0;
  const auto drawRun = [&] {
    if (run.isEmpty()) return;
    painter_.drawText(QPointF(x, baseline), run);
    x += runCells * cell;
    run.clear();
    runCells = 0;
  };
  for (std::size_t pos = 0; pos < cp932.size();) {
    const ShownChar c = ShownCharAt(cp932, pos);
    if (c.bytes == 0) break;
    const QString shown = QString::fromStdString(ShownText(cp932.substr(pos, c.bytes)));
    pos += c.bytes;
    const double room = c.cells * cell;
    const double width = fm.horizontalAdvance(shown);
    if (InFont(fm, shown) && std::abs(width - room) < 0.01 * cell) {
      run += shown;
      runCells += c.cells;
      continue;
    }
    // Another character (one another font draws for the font, or one the
    // font draws wider or narrower than its cells) stands alone at its
    // cells, narrowed to them where it is wider.
    drawRun();
    painter_.save();
    painter_.translate(x, baseline);
    if (width > room && width > 0) painter_.scale(room / width, 1);
    painter_.drawText(QPointF(0, 0), shown);
    painter_.restore();
    x += room;
  }
  drawRun();
}

void QtPrintSink::NewPage() {
  // The page is ejected when the next one gets its first text; a page that
  // gets none (a break right before the end) is never made.
  if (active_) pageBreak_ = true;
  x_ = 0;
  y_ = 0;
}

void QtPrintSink::EndDoc() {
  x_ = 0;
  y_ = 0;
  pageBreak_ = false;
  if (!active_) {
    // Nothing was printed: no document goes out; the temporary file goes
    // and an old file of that name stays as it was.
    printer_.reset();
    pdfBytes_.close();
    pdfFile_.reset();
    return;
  }
  active_ = false;
  const bool ended = painter_.end();
  printer_.reset();
  if (!ended) throw PrintError("the printer could not finish the document");
  if (pdfFile_ == nullptr) return;
  const std::unique_ptr<AtomicFile> out = std::move(pdfFile_);
  const QByteArray& bytes = pdfBytes_.data();
  if (!out->Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) || !out->Commit())
    throw PrintFileError(out->Target(), FailureOfWrite(out->Error(), out->Target()));
  documents_.push_back(QFile::decodeName(out->Target().c_str()));
}

void QtPrintSink::Finish() { EndDoc(); }

std::unique_ptr<QtPrintSink> MakeProgramPrinter(const PrintTarget& target) {
  const char* pdf = std::getenv(kPrintPdfEnv);
  if (pdf != nullptr && *pdf != '\0') return QtPrintSink::ToPdf(QString::fromLocal8Bit(pdf));
  if (!target.pdfFile.isEmpty()) return QtPrintSink::ToPdf(target.pdfFile);
  if (!target.printer.isEmpty()) return QtPrintSink::ToPrinterNamed(target.printer);
  return QtPrintSink::ToDefaultPrinter();
}

bool RunPrintJob(const std::function<void()>& printProc, const PrintTarget& target) {
  // The printer is removed on every way out, the document ended with it.
  struct Installed {
    std::unique_ptr<QtPrintSink> sink;
    ~Installed() { SetPrintSink(nullptr); }
  } printer;
  try {
    printer.sink = MakeProgramPrinter(target);
    SetPrintSink(printer.sink.get());
    PreparePrintJob(*printer.sink);
    printProc();
    printer.sink->Finish();
    return true;
  } catch (const PrintFileError& e) {
    TellPdfNotWritten(e);
    return false;
  } catch (const std::exception&) {
    TellNoPrinter();
    return false;
  }
}

namespace {

// A critical, system-modal box of the print command.
void TellPrintFailure(std::string text) {
  if (Ui().dialogs == nullptr) return;
  MessageRequest req;
  req.text = std::move(text);
  req.title = "TQPlw";
  req.icon = MsgIcon::Critical;
  req.systemModal = true;
  Ui().dialogs->Message(req);
}

}  // namespace

void TellPdfNotWritten(const PrintFileError& e) {
  TellPrintFailure(FileFailureMessage(kMsgPdfWriteFailed, e.File(), e.Failure()));
}

void TellNoPrinter() { TellPrintFailure(kMsgNoPrinter); }

}  // namespace kiptel::ui

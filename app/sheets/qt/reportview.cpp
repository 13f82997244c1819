// The option-parameter report window and its page layout.
#include "app/sheets/qt/reportview.h"

#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/printing/printer.h"
#include "platform/cp932.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace kiptel::ui {

namespace {


// Lays the option-parameter report out in twips and paints it on the paged device it is given.
// RenderOptionReport works out how many rows fit on a page, then paints each page in turn: title,
// two-line heading, that page's share of the rows through DrawRow, and the page number.
// OptionReportWindow::Show passes the same function to the print support as the callback that
// fills the preview. Failures travel as PrintError and stop in that callback.
constexpr double kRowTwips = 300;      // one table row
constexpr double kTitleTwips = 500;    // title line and the space under it
constexpr double kHeadTwips = 2 * kRowTwips;
constexpr double kFootTwips = 400;
constexpr double kCellPad = 40;

// Draws one row of cells between y and y + height, with its rules.
void DrawRow(QPainter& p, double y, double height, const std::array<QString, 9>& cells,
             const std::array<QString, 9>* second = nullptr) {
  double x = 0;
  for (std::size_t i = 0; i < kOptionReportColumns.size(); ++i) {
    const double w = kOptionReportColumns[i].width;
    // With a second line of text the cell is split in half: the 600-twip heading puts its first
    // line in 0 to 300 and its second in 300 to 600.
    const QRectF cell(x + kCellPad, y, w - 2 * kCellPad, second != nullptr ? height / 2 : height);
    p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cells[i]);
    if (second != nullptr)
      p.drawText(cell.translated(0, height / 2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 (*second)[i]);
    p.drawLine(QPointF(x, y), QPointF(x, y + height));
    x += w;
  }
  // The loop draws only the rule left of each cell, so the right edge is closed here, where x has
  // reached the table's full width. There is no top rule: the row above, or the line under the
  // title, supplies it.
  p.drawLine(QPointF(x, y), QPointF(x, y + height));
  p.drawLine(QPointF(0, y + height), QPointF(x, y + height));
}

}  // namespace

int RenderOptionReport(PrintDevice& device, const OptionReport& report) {
  QPagedPaintDevice& printer = device.Paged();
  // 20 twips make a point. The margins are set before the page height is read below, which
  // therefore already excludes them.
  printer.setPageMargins(QMarginsF(report.marginLeft / 20.0, report.marginTop / 20.0, report.marginRight / 20.0,
                                   report.marginBottom / 20.0),
                         QPageLayout::Point);
  QPainter p;
  if (!p.begin(&printer)) throw PrintError("the printer refused the report");
  // Draw in twips.
  const double scale = device.Resolution() / 1440.0;
  // At 600 dpi the scale is 0.4167, so a 300-twip row takes 125 device pixels. The page height is
  // divided by the same factor to bring it back to twips.
  p.scale(scale, scale);
  p.setFont(PrintFont());
  const double pageHeight = printer.pageLayout().paintRectPixels(device.Resolution()).height() / scale;
  double tableWidth = 0;
  for (const auto& c : kOptionReportColumns) tableWidth += c.width;

  // A printable height of 15000 twips leaves 13500 for rows, which is 45. The floor of 1 keeps the
  // division below valid on a very small page.
  const int perPage = std::max(1, static_cast<int>((pageHeight - kTitleTwips - kHeadTwips - kFootTwips) / kRowTwips));
  const int rows = static_cast<int>(report.rows.size());
  // Rounds up: 46 rows at 45 a page give 2 pages. An empty report still gets one page with title
  // and headings.
  const int pages = std::max(1, (rows + perPage - 1) / perPage);

  std::array<QString, 9> head, head2;
  for (std::size_t i = 0; i < kOptionReportColumns.size(); ++i) {
    head[i] = FromCp932(kOptionReportColumns[i].heading);
    head2[i] = FromCp932(kOptionReportColumns[i].heading2);
  }

  for (int page = 0; page < pages; ++page) {
    // Beginning the painter already opened the first page, so only later pages ask for a new one.
    if (page > 0 && !printer.newPage()) throw PrintError("the printer could not start a new page");
    p.drawText(QRectF(0, 0, tableWidth, kTitleTwips - 100), Qt::AlignLeft | Qt::AlignVCenter, FromCp932(report.title));
    p.drawLine(QPointF(0, kTitleTwips), QPointF(tableWidth, kTitleTwips));
    DrawRow(p, kTitleTwips, kHeadTwips, head, &head2);
    double y = kTitleTwips + kHeadTwips;
    for (int r = page * perPage; r < std::min(rows, (page + 1) * perPage); ++r) {
      const OptionReportRow& row = report.rows[static_cast<std::size_t>(r)];
      DrawRow(p, y, kRowTwips,
              {FromCp932(row.kouban), FromCp932(row.paramName), FromCp932(row.paramName2), FromCp932(row.offset), FromCp932(row.mcua), FromCp932(row.ch[0]),
               FromCp932(row.ch[1]), FromCp932(row.ch[2]), FromCp932(row.ch[3])});
      y += kRowTwips;
    }
    p.drawText(QRectF(0, pageHeight - kFootTwips, tableWidth, kFootTwips), Qt::AlignCenter,
               QString::number(page + 1) + QLatin1Char('/') + QString::number(pages));
  }
  if (!p.end()) throw PrintError("the printer could not finish the report");
  return pages;
}

OptionReportWindow::OptionReportWindow(QWidget* parent, std::function<void(bool)> setWaitState)
    : parent_(parent), setWaitState_(std::move(setWaitState)) {}

void OptionReportWindow::SetWaitState(bool enabled) {
  if (setWaitState_) setWaitState_(enabled);
}

void OptionReportWindow::Show(const OptionReport& report) {
  PrintSupport* support = ProgramPrintSupport();
  if (support == nullptr) {
    // Without Qt's print support there is nothing to show the report on.
    TellNoPrinter();
    return;
  }
  // The callback holds the report by reference, so it may run only while the caller's report still
  // exists.
  support->Preview(parent_, FromCp932(report.title), [&report](PrintDevice& target) {
    // No exception may leave a slot: a failed page stays blank in the preview.
    try {
      RenderOptionReport(target, report);
    } catch (const PrintError&) {
    }
  });
}

}  // namespace kiptel::ui

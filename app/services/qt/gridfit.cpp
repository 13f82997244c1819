#include "app/services/qt/gridfit.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>

namespace kiptel::ui {

namespace {

// What a cell needs for `text`: its widest line, the view's text margin on
// both sides, the grid line and a pixel of air.
int Need(const QFontMetrics& fm, const QString& text, const QStyle* style) {
  int w = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) w = std::max(w, fm.horizontalAdvance(line));
  if (w == 0) return 0;
  return w + 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 2;
}

}  // namespace

void CompactRows(QTableView* grid) {
  const int h = grid->fontMetrics().height() + 6;
  grid->verticalHeader()->setMinimumSectionSize(h);
  grid->verticalHeader()->setDefaultSectionSize(h);
  for (int r = 0; r < grid->model()->rowCount(); ++r) grid->setRowHeight(r, h);
}

void FitColumns(QTableWidget* grid, const std::vector<QString>& samples) {
  const QStyle* style = grid->style();
  const QFontMetrics cellFm(grid->font());
  const bool heading = !grid->horizontalHeader()->isHidden();
  for (int c = 0; c < grid->columnCount(); ++c) {
    int need = 0;
    if (static_cast<std::size_t>(c) < samples.size()) need = Need(cellFm, samples[static_cast<std::size_t>(c)], style);
    for (int r = 0; r < grid->rowCount(); ++r)
      if (const QTableWidgetItem* it = grid->item(r, c))
        need = std::max(need, Need(QFontMetrics(it->font().resolve(grid->font())), it->text(), style));
    if (heading)
      if (const QTableWidgetItem* it = grid->horizontalHeaderItem(c))
        need = std::max(need, Need(QFontMetrics(grid->horizontalHeader()->font()), it->text(), style) +
                                  2 * style->pixelMetric(QStyle::PM_HeaderMargin));
    if (need > 0) grid->setColumnWidth(c, need);
  }
}

void HoldRows(QTableWidget* grid, int rows) {
  const int frame = 2 * grid->frameWidth();
  const int shown = std::min(rows, grid->rowCount());
  int height = frame;
  if (!grid->horizontalHeader()->isHidden()) height += grid->horizontalHeader()->sizeHint().height();
  for (int r = 0; r < shown; ++r) height += grid->rowHeight(r);
  int width = frame;
  if (!grid->verticalHeader()->isHidden()) width += grid->verticalHeader()->sizeHint().width();
  for (int c = 0; c < grid->columnCount(); ++c) width += grid->columnWidth(c);
  const bool scrolls = shown < grid->rowCount();
  if (scrolls) width += grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid->verticalScrollBar());
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->setMinimumSize(width, height);
  grid->setMaximumSize(width, scrolls ? QWIDGETSIZE_MAX : height);
}

}  // namespace kiptel::ui

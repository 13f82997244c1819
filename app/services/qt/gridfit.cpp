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

// A text without the blanks that pad it to a width: the trailing ones, and
// the leading ones of a centred text (as the sheets' grids draw their cells).
QString Unpadded(const QString& t, Qt::Alignment align) {
  qsizetype end = t.size();
  while (end > 0 && t.at(end - 1).isSpace()) --end;
  qsizetype begin = 0;
  if ((align & Qt::AlignHCenter) != 0)
    while (begin < end && t.at(begin).isSpace()) ++begin;
  return t.mid(begin, end - begin);
}

// The heading bar of a grid whose row 0 holds the headings; a child of the
// grid, found by its name.
class HeadingRow : public QObject {
 public:
  explicit HeadingRow(QTableWidget* grid) : QObject(grid) {
    setObjectName(QStringLiteral("kiptelHeadingRow"));
    QAbstractItemModel* m = grid->model();
    connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex&) {
      if (from.row() == 0) Sync();
    });
    connect(m, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) {
      if (first == 0) Sync();
    });
    for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
      connect(m, signal, this, [this] { Sync(); });
    // (after the view's own handling, which shows every row again)
    connect(m, &QAbstractItemModel::modelReset, this, [this] { Sync(); });
    connect(m, &QAbstractItemModel::layoutChanged, this, [this] { Sync(); });
    // A heading is no control: a click on it chooses no cell and no column.
    grid->horizontalHeader()->setSectionsClickable(false);
    grid->horizontalHeader()->show();
    Sync();
  }

 private:
  void Sync() {
    // (nothing while the grid goes: its model empties itself then)
    auto* g = qobject_cast<QTableWidget*>(parent());
    if (g == nullptr) return;
    if (g->rowCount() > 0 && !g->isRowHidden(0)) g->setRowHidden(0, true);
    for (int c = 0; c < g->columnCount(); ++c) {
      const QTableWidgetItem* cell = g->rowCount() > 0 ? g->item(0, c) : nullptr;
      // A cell without an alignment of its own is drawn at the left.
      Qt::Alignment align = Qt::Alignment::fromInt(cell != nullptr ? cell->textAlignment() : 0);
      if ((align & Qt::AlignHorizontal_Mask) == 0) align |= Qt::AlignLeft;
      if ((align & Qt::AlignVertical_Mask) == 0) align |= Qt::AlignVCenter;
      const QString text = cell != nullptr ? Unpadded(cell->text(), align) : QString();
      const QVariant font = cell != nullptr ? cell->data(Qt::FontRole) : QVariant();
      QTableWidgetItem* h = g->horizontalHeaderItem(c);
      if (h == nullptr) {
        h = new QTableWidgetItem;
        g->setHorizontalHeaderItem(c, h);
      }
      if (h->text() != text) h->setText(text);
      if (Qt::Alignment::fromInt(h->textAlignment()) != align) h->setTextAlignment(align);
      if (h->data(Qt::FontRole) != font) h->setData(Qt::FontRole, font);
    }
  }
};

}  // namespace

void KeepHeadingRow(QTableWidget* grid) {
  if (grid->findChild<QObject*>(QStringLiteral("kiptelHeadingRow"), Qt::FindDirectChildrenOnly) == nullptr)
    new HeadingRow(grid);
}

CellBatch::CellBatch(QTableWidget* grid) : grid_(grid), wasBlocked_(grid->model()->blockSignals(true)) {
  grid_->setUpdatesEnabled(false);
}

CellBatch::~CellBatch() {
  QAbstractItemModel* m = grid_->model();
  m->blockSignals(wasBlocked_);
  const int rows = m->rowCount();
  const int columns = m->columnCount();
  if (!wasBlocked_ && rows > 0 && columns > 0) emit m->dataChanged(m->index(0, 0), m->index(rows - 1, columns - 1));
  grid_->setUpdatesEnabled(true);
}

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
      if (const QTableWidgetItem* it = grid->item(r, c); it != nullptr && !grid->isRowHidden(r))
        need = std::max(need, Need(QFontMetrics(it->font().resolve(grid->font())), it->text(), style));
    if (heading)
      if (const QTableWidgetItem* it = grid->horizontalHeaderItem(c))
        need = std::max(need, Need(QFontMetrics(grid->horizontalHeader()->font()), it->text(), style) +
                                  2 * style->pixelMetric(QStyle::PM_HeaderMargin));
    if (need > 0) grid->setColumnWidth(c, need);
  }
}

int ColumnAsks(const QTableView* grid, int column) {
  const QHeaderView* top = grid->horizontalHeader();
  // sizeHintForColumn is public in QAbstractItemView, protected in QTableView.
  const int cells = static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(column);
  return std::max(cells, top->isHidden() ? 0 : top->sectionSizeHint(column));
}

RowsSize SizeForRows(const QTableView* grid, int rows, const std::vector<int>& columnWidths) {
  const QAbstractItemModel* m = grid->model();
  const int rowCount = m == nullptr ? 0 : m->rowCount(grid->rootIndex());
  const int columnCount = m == nullptr ? 0 : m->columnCount(grid->rootIndex());
  const QHeaderView* top = grid->horizontalHeader();
  const QHeaderView* side = grid->verticalHeader();
  RowsSize size;
  const int frame = 2 * grid->frameWidth();
  int shown = 0;
  int counted = 0;
  size.height = frame + (top->isHidden() ? 0 : top->sizeHint().height());
  for (int r = 0; r < rowCount; ++r) {
    if (grid->isRowHidden(r)) continue;
    ++shown;
    if (rows >= 0 && counted >= rows) continue;
    size.height += grid->rowHeight(r);
    ++counted;
  }
  size.scrolls = counted < shown;
  size.width = frame + (side->isHidden() ? 0 : side->sizeHint().width());
  for (int c = 0; c < columnCount; ++c) {
    if (grid->isColumnHidden(c)) continue;
    const auto given = static_cast<std::size_t>(c);
    size.width += given < columnWidths.size() ? columnWidths[given] : grid->columnWidth(c);
  }
  if (size.scrolls) size.width += grid->verticalScrollBar()->sizeHint().width();
  return size;
}

void HoldRows(QTableWidget* grid, int rows) {
  const RowsSize size = SizeForRows(grid, std::max(rows, 0));
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  grid->setMinimumSize(size.width, size.height);
  grid->setMaximumSize(size.width, size.scrolls ? QWIDGETSIZE_MAX : size.height);
}

}  // namespace kiptel::ui

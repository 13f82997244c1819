#include "app/services/qt/grids/gridfit.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The row heading bar of a grid whose column 0 holds the captions; a child
// of the grid, found by its name.
class HeadingColumn : public QObject {
 public:
  explicit HeadingColumn(QTableWidget* grid) : QObject(grid) {
    setObjectName(QStringLiteral("kiptelHeadingColumn"));
    QAbstractItemModel* m = grid->model();
    connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
      if (from.column() == 0) Sync(from.row(), to.row());
    });
    connect(m, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int) { Sync(first, -1); });
    connect(m, &QAbstractItemModel::rowsRemoved, this, [this] { Sync(0, -1); });
    for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
      connect(m, signal, this, [this] { Sync(0, -1); });
    // (after the view's own handling, which shows every column again)
    connect(m, &QAbstractItemModel::modelReset, this, [this] { Sync(0, -1); });
    connect(m, &QAbstractItemModel::layoutChanged, this, [this] { Sync(0, -1); });
    QHeaderView* bar = grid->verticalHeader();
    // A caption is no control: a click on it chooses no cell and no row.
    bar->setSectionsClickable(false);
    bar->setHighlightSections(false);
    bar->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->setCornerButtonEnabled(false);
    bar->show();
    Sync(0, -1);
  }

 private:
  // Rows `first` to `last` (-1: to the end) of the bar from their cells.
  void Sync(int first, int last) {
    // (nothing while the grid goes: its model empties itself then)
    auto* g = qobject_cast<QTableWidget*>(parent());
    if (g == nullptr) return;
    if (g->columnCount() > 0 && !g->isColumnHidden(0)) g->setColumnHidden(0, true);
    if (last < 0 || last >= g->rowCount()) last = g->rowCount() - 1;
    for (int r = std::max(first, 0); r <= last; ++r) {
      const QTableWidgetItem* cell = g->columnCount() > 0 ? g->item(r, 0) : nullptr;
      // A caption without an alignment of its own stands at the left.
      Qt::Alignment align = Qt::Alignment::fromInt(cell != nullptr ? cell->textAlignment() : 0);
      if ((align & Qt::AlignHorizontal_Mask) == 0) align |= Qt::AlignLeft;
      if ((align & Qt::AlignVertical_Mask) == 0) align |= Qt::AlignVCenter;
      const QString text = cell != nullptr ? Unpadded(cell->text(), align) : QString();
      const QVariant font = cell != nullptr ? cell->data(Qt::FontRole) : QVariant();
      QTableWidgetItem* h = g->verticalHeaderItem(r);
      if (h == nullptr) {
        // (a row without one is captioned with its number)
        h = new QTableWidgetItem;
        g->setVerticalHeaderItem(r, h);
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

void KeepHeadingColumn(QTableWidget* grid) {
  if (!KeepsHeadingColumn(grid)) new HeadingColumn(grid);
}

bool KeepsHeadingColumn(const QTableView* grid) {
  return grid != nullptr &&
         grid->findChild<QObject*>(QStringLiteral("kiptelHeadingColumn"), Qt::FindDirectChildrenOnly) != nullptr;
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

namespace {

// Up to this many rows a column is measured cell by cell as the view does;
// a longer list measures only its cells of the longest texts.
constexpr int kRowsMeasuredWhole = 256;
constexpr std::size_t kLongestMeasured = 48;

// The advance of a text's longest line as its characters' own advances
// summed, from a table of the characters met: no shaping, so close to what
// the text takes when drawn, and cheap.
class RoughWidth {
 public:
  explicit RoughWidth(const QFont& font) : fm_(font) { latin_.fill(-1); }

  int Of(const QString& text) {
    int longest = 0;
    int line = 0;
    for (const QChar ch : text) {
      if (ch == QLatin1Char('\n')) {
        line = 0;
        continue;
      }
      line += Advance(ch);
      longest = std::max(longest, line);
    }
    return longest;
  }

 private:
  int Advance(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < latin_.size()) {
      int& a = latin_[u];
      if (a < 0) a = fm_.horizontalAdvance(ch);
      return a;
    }
    const auto [at, added] = other_.try_emplace(u, 0);
    if (added) at->second = fm_.horizontalAdvance(ch);
    return at->second;
  }

  QFontMetrics fm_;
  std::array<int, 256> latin_{};
  std::unordered_map<char16_t, int> other_;
};

// The width the cells of `column` ask. A long list lays out only the texts
// that come out widest by their characters' advances (laying out thousands
// of texts would hold the window still): kLongestMeasured of them, so that
// the few pixels shaping adds or takes do not leave the widest text out.
int CellsAsk(const QTableView* grid, int column) {
  // sizeHintForColumn is public in QAbstractItemView, protected in QTableView.
  const auto* view = static_cast<const QAbstractItemView*>(grid);
  const QAbstractItemModel* m = grid->model();
  const int rows = m == nullptr ? 0 : m->rowCount(grid->rootIndex());
  if (rows <= kRowsMeasuredWhole) return view->sizeHintForColumn(column);
  RoughWidth rough(grid->font());
  std::vector<std::pair<int, int>> longest;  // (rough width, row)
  longest.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    if (grid->isRowHidden(r)) continue;
    longest.emplace_back(rough.Of(m->index(r, column, grid->rootIndex()).data(Qt::DisplayRole).toString()), r);
  }
  const std::size_t measured = std::min(longest.size(), kLongestMeasured);
  std::partial_sort(longest.begin(), longest.begin() + static_cast<std::ptrdiff_t>(measured), longest.end(),
                    [](const auto& a, const auto& b) { return a.first > b.first; });
  int hint = 0;
  for (std::size_t k = 0; k < measured; ++k)
    hint = std::max(hint, view->sizeHintForIndex(m->index(longest[k].second, column, grid->rootIndex())).width());
  // (as the view counts a cell: its grid line besides)
  return grid->showGrid() ? hint + 1 : hint;
}

}  // namespace

int ColumnAsks(const QTableView* grid, int column) {
  const QHeaderView* top = grid->horizontalHeader();
  const int cells = CellsAsk(grid, column);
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

int FirstWholeRow(const QTableView* grid) {
  const int row = grid->rowAt(0);
  if (row < 0) return -1;
  // (the grid draws a line of one pixel below each row)
  const int line = grid->showGrid() ? 1 : 0;
  if (-grid->rowViewportPosition(row) <= line) return row;
  for (int next = row + 1; next < grid->model()->rowCount(grid->rootIndex()); ++next)
    if (!grid->isRowHidden(next)) return next;
  return row;
}

}  // namespace kiptel::ui

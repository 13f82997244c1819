#include "app/sheets/qt/sheetgrid.h"

#include "app/services/qt/gridfit.h"
#include "app/services/qt/sheetkeys.h"
#include "app/services/qt/sheetwidgets.h"

#include <QEvent>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <map>
#include <vector>

namespace kiptel::setup {

namespace {

constexpr const char* kWholeWidth = "kiptelWholeWidth";

// A row whose cells a text box shows and the user types (ui::ShowsCell,
// KeepRoomForTyping) keeps in each channel column the room of this many digits at most (fewer
// where the box takes fewer): the column is as wide whatever is typed, and
// a longer value shows cut in its cell, whole in its box.
constexpr int kTypedRowDigits = 8;

// Where a typed row keeps its room: in each column from `firstColumn` on
// (the channels' columns), `room` pixels.
struct TypedRow {
  int room = 0;
  int firstColumn = 1;
};

// The room of `chars` typed characters (kTypedRowDigits at most) in a cell
// of `grid`: their digits, the cell's margins and grid line.
int TypedRoom(const QTableWidget* grid, int chars) {
  const int digits = chars > 0 ? std::min(chars, kTypedRowDigits) : kTypedRowDigits;
  const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) +
                      (grid->showGrid() ? 1 : 0) + 1;
  return QFontMetrics(grid->font()).horizontalAdvance(QString(digits, QLatin1Char('0'))) + margins;
}

bool KeepAtTop(QLayout* l, QWidget* w);
void KeepAtTop(QWidget* w) {
  if (QWidget* p = w->parentWidget(); p != nullptr && p->layout() != nullptr) KeepAtTop(p->layout(), w);
}

// Draws a cell's text without the blanks that pad it to a width of its own
// (headings as "　　CH1　　", a layout the printout keeps): the trailing
// ones, and the leading ones of a centred text. The grid's texts stay as
// they are.
class PaddingFreeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    QString& t = option->text;
    qsizetype end = t.size();
    while (end > 0 && t.at(end - 1).isSpace()) --end;
    qsizetype begin = 0;
    if ((option->displayAlignment & Qt::AlignHCenter) != 0)
      while (begin < end && t.at(begin).isSpace()) ++begin;
    if (begin != 0 || end != t.size()) t = t.mid(begin, end - begin);
  }
};

// Keeps one grid at its whole size; a child of the grid, found by its name.
class GridFitter : public QObject {
 public:
  GridFitter(QTableWidget* grid, int rows, bool wide) : QObject(grid), grid_(grid), rows_(rows), wide_(wide) {
    setObjectName(QStringLiteral("kiptelGridFitter"));
    grid->setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(rows < 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    grid->setItemDelegate(new PaddingFreeDelegate(grid));
    QAbstractItemModel* m = grid->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
      connect(m, signal, this, [this] { Later(); });
    connect(m, &QAbstractItemModel::dataChanged, this, [this] { Later(); });
    connect(m, &QAbstractItemModel::headerDataChanged, this, [this] { Later(); });
    connect(m, &QAbstractItemModel::modelReset, this, [this] { Later(); });
    connect(m, &QAbstractItemModel::layoutChanged, this, [this] { Later(); });
    grid->installEventFilter(this);
    Fit();
  }

  // A change since the last fit waits for its fit.
  bool Pending() const { return pending_; }

  // Row `row` shows typed values of `chars` characters from `firstColumn` on.
  void Typed(int row, int chars, int firstColumn) {
    typed_[row] = {chars, firstColumn};
    Later();
  }

  void Fit() {
    pending_ = false;
    QTableWidget* g = grid_;
    if (g == nullptr) return;
    // Every column as wide as its texts ask, measured once: the grid's size
    // adds up the same widths (a stretched last column asks no more).
    std::vector<int> asked(static_cast<std::size_t>(g->columnCount()), 0);
    const std::map<int, TypedRow> typed = TypedRows(g);
    // (a typed value is one line, cut where it is longer than its cell)
    if (!typed.empty() && g->wordWrap()) g->setWordWrap(false);
    // A check of the window reads which cells may show their values cut:
    // (row, first column) of each typed row.
    QVariantList marks;
    for (const auto& [row, t] : typed) marks << QPoint(row, t.firstColumn);
    g->setProperty("kiptelTypedRows", marks);
    for (int c = 0; c < g->columnCount(); ++c) {
      if (g->isColumnHidden(c)) continue;
      asked[static_cast<std::size_t>(c)] = typed.empty() ? ui::ColumnAsks(g, c) : AsksBesideTyped(g, c, typed);
      g->setColumnWidth(c, asked[static_cast<std::size_t>(c)]);
    }
    if (rows_ < 0) {
      g->resizeRowsToContents();
    } else {
      LineRows(g);
    }
    const ui::RowsSize size = ui::SizeForRows(g, rows_, asked);
    // A list keeps room for its vertical scroll bar beside its columns also
    // while it holds fewer entries than it shows: it scrolls once it grows.
    const int width =
        size.width + (rows_ >= 0 && !size.scrolls ? g->verticalScrollBar()->sizeHint().width() : 0);
    // Room kept for the sideways scroll bar of a wide grid.
    const int bar = wide_ ? g->horizontalScrollBar()->sizeHint().height() : 0;
    if (wide_) {
      // As wide as the sheet lets it be.
      g->setProperty(kWholeWidth, width);
      g->setMinimumWidth(std::min(width, kWideLeast));
    } else {
      g->setMinimumWidth(width);
    }
    if (rows_ < 0) {
      g->setFixedHeight(size.height + bar);
      KeepAtTop(g);
    } else {
      // A list: as high as its sheet lets it be.
      g->setMinimumHeight(size.height + bar);
      g->setMaximumHeight(QWIDGETSIZE_MAX);
      if (g->sizePolicy().verticalPolicy() != QSizePolicy::Expanding)
        g->setSizePolicy(g->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == grid_ && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange ||
                       e->type() == QEvent::Polish))
      Later();
    return false;
  }

 private:
  void Later() {
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
      if (pending_) Fit();
    });
  }

  // What column `c` asks when the rows `typed` keep their room in the
  // channels' columns: the other cells as the grid draws them, its heading,
  // and the rooms.
  static int AsksBesideTyped(QTableWidget* g, int c, const std::map<int, TypedRow>& typed) {
    const auto* view = static_cast<const QAbstractItemView*>(g);
    int asks = 0;
    for (int r = 0; r < g->rowCount(); ++r) {
      if (g->isRowHidden(r)) continue;
      const auto room = typed.find(r);
      if (room != typed.end() && c >= room->second.firstColumn) {
        asks = std::max(asks, room->second.room);
        continue;
      }
      asks = std::max(asks, view->sizeHintForIndex(g->model()->index(r, c)).width() + (g->showGrid() ? 1 : 0));
    }
    const QHeaderView* top = g->horizontalHeader();
    return std::max(asks, top->isHidden() ? 0 : top->sectionSizeHint(c));
  }

  // The rows typed into: those named by Typed, and those that a text box
  // marked as showing a cell of the grid (ui::ShowsCell: the first column
  // holds the rows' captions) shows.
  std::map<int, TypedRow> TypedRows(QTableWidget* g) const {
    std::map<int, TypedRow> rows;
    for (const auto& [row, typed] : typed_) rows[row] = {TypedRoom(g, typed.first), typed.second};
    for (const QLineEdit* box : ui::PaneOf(g)->findChildren<QLineEdit*>()) {
      if (box->property("kiptelCellGrid").value<QObject*>() != g) continue;
      TypedRow& kept = rows[box->property("kiptelCellRow").toInt()];
      kept.room = std::max(kept.room, TypedRoom(g, ui::TypingLimit(box)));
    }
    return rows;
  }

  // A list's entries are a line of text each: every row takes the height
  // the rows it shows ask, however many entries it holds (measuring each of
  // thousands of entries stalls the window).
  void LineRows(QTableWidget* g) const {
    QHeaderView* side = g->verticalHeader();
    int height = side->minimumSectionSize();
    // (the shown rows: a heading row 0 is shown in the heading bar)
    for (int r = 0, measured = 0; r < g->rowCount() && measured < std::max(rows_, 1); ++r) {
      if (g->isRowHidden(r)) continue;
      height = std::max(height, static_cast<QAbstractItemView*>(g)->sizeHintForRow(r));
      if (!side->isHidden()) height = std::max(height, side->sectionSizeHint(r));
      ++measured;
    }
    side->setDefaultSectionSize(height);
  }

  // The least width of a wide grid.
  static constexpr int kWideLeast = 320;

  QPointer<QTableWidget> grid_;
  std::map<int, std::pair<int, int>> typed_;  // row -> (characters, first column)
  int rows_;
  bool wide_;
  bool pending_ = false;
};

// A grid of fixed height in a row of its sheet stands at the row's top.
bool KeepAtTop(QLayout* l, QWidget* w) {
  for (int i = 0; i < l->count(); ++i) {
    QLayoutItem* it = l->itemAt(i);
    if (it->widget() == w) {
      if ((it->alignment() & Qt::AlignVertical_Mask) == 0) {
        it->setAlignment(it->alignment() | Qt::AlignTop);
        l->invalidate();
      }
      return true;
    }
    if (it->layout() != nullptr && KeepAtTop(it->layout(), w)) return true;
  }
  return false;
}

GridFitter* FitterOf(QTableWidget* grid) {
  return static_cast<GridFitter*>(
      grid->findChild<QObject*>(QStringLiteral("kiptelGridFitter"), Qt::FindDirectChildrenOnly));
}

}  // namespace

void ShowGridWhole(QTableWidget* grid, int rows, bool wide) {
  if (FitterOf(grid) == nullptr) new GridFitter(grid, rows, wide);
}

void KeepRoomForTyping(QTableWidget* grid, int row, int chars, int firstColumn) {
  ShowGridWhole(grid);
  FitterOf(grid)->Typed(row, chars, firstColumn);
}

int WholeWidth(const QWidget* w) { return w == nullptr ? 0 : w->property(kWholeWidth).toInt(); }

void FitGridsNow(QWidget* root) {
  for (QTableWidget* g : root->findChildren<QTableWidget*>())
    if (GridFitter* f = FitterOf(g); f != nullptr && f->Pending()) f->Fit();
}

}  // namespace kiptel::setup

#include "app/sheets/qt/sheetgrid.h"

#include "app/services/qt/grids/gridfit.h"
#include "app/services/qt/boxes/sheetwidgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace kiptel::setup {

namespace {

constexpr const char* kWholeWidth = "kiptelWholeWidth";
constexpr const char* kLeastWidth = "kiptelLeastWidth";
constexpr const char* kBeside = "kiptelScrollsBeside";

// The room a row keeps in the columns of the channels: the widest text its
// control can put there, in the channels `chooser` offers (its item i in
// column firstColumn + i), or in every column from `firstColumn` on.
struct Room {
  std::function<QString(const QFont&)> widest;
  QPointer<const QComboBox> chooser;
  bool byChooser = false;  // (a chooser that has gone gives no columns)
  int firstColumn = 1;
  int lastColumn = -1;  // -1: the chooser's last, or the grid's
};

// The widest value `input` (a text box or a list) can put into a cell, in a
// font; nothing once it has gone.
std::function<QString(const QFont&)> WidestOf(const QWidget* input) {
  QPointer<const QWidget> kept(input);
  return [kept](const QFont& font) { return kept != nullptr ? ui::WidestValue(kept, font) : QString(); };
}

// What a cell of `grid` asks to show `text` whole, as its items' delegate
// measures a text (margins and grid line included).
int CellRoom(const QTableWidget* grid, const QString& text) {
  if (text.isEmpty()) return 0;
  QStyleOptionViewItem opt;
  opt.initFrom(grid);
  opt.widget = grid;
  opt.font = grid->font();
  opt.fontMetrics = QFontMetrics(opt.font);
  opt.features = QStyleOptionViewItem::HasDisplay;
  opt.displayAlignment = Qt::AlignCenter;
  opt.text = text;
  return grid->style()->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), grid).width() +
         (grid->showGrid() ? 1 : 0);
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
    later_.setSingleShot(true);
    later_.setInterval(0);
    connect(&later_, &QTimer::timeout, this, [this] {
      if (pending_) Fit();
    });
    grid->setHorizontalScrollBarPolicy(wide ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(rows < 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    // Sideways by the pixel: a column brought into view comes whole where it
    // fits, and the last column stays whole at the end as the view narrows
    // (scrolled by the column, a view scrolled to its end keeps the place
    // it had before it narrowed, the last column cut).
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    grid->setItemDelegate(new PaddingFreeDelegate(grid));
    QAbstractItemModel* m = grid->model();
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                        &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
      connect(m, signal, this, [this] { Later(); });
    connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
      Later();
      // A value of the chosen channel shown (typed, chosen or redrawn): its
      // column comes into view.
      if (from.column() == to.column() && Chosen(from.column())) Reveal(from.column());
    });
    connect(m, &QAbstractItemModel::headerDataChanged, this, [this] { Later(); });
    connect(m, &QAbstractItemModel::modelReset, this, [this] { Later(); });
    connect(m, &QAbstractItemModel::layoutChanged, this, [this] { Later(); });
    grid->installEventFilter(this);
    // (the wheel over its cells and its heading bars)
    for (QWidget* w : {grid->viewport(), grid->horizontalHeader()->viewport(), grid->verticalHeader()->viewport()})
      w->installEventFilter(this);
    // Where the user scrolls the columns or moves to a cell, the grid stays
    // so until a channel is chosen or its values change.
    connect(grid->horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { wanted_ = -1; });
    connect(grid, &QTableWidget::currentCellChanged, this, [this] { wanted_ = -1; });
    // (once the events have run: the window that builds the grid goes on
    // to fill it, and is measured after a turn of the event loop)
    Later();
  }

  // A change since the last fit waits for its fit.
  bool Pending() const { return pending_; }
  // Whether the grid shows all its rows (not a list).
  bool AllRows() const { return rows_ < 0; }

  // Row `row` keeps `room` in its channels' columns.
  void Keep(int row, Room room) {
    rooms_.emplace(row, std::move(room));
    Later();
  }

  void Fit() {
    pending_ = false;
    if (grid_ == nullptr) return;
    Measure();
    Place();
  }

  // The grid's place in its sheet anew, its cells as last measured: a
  // change of the room the sheet has, or of KeepBeside, changes no text (a
  // change of them waits for its fit).
  void Replace() {
    if (pending_ || !measured_) {
      Fit();
    } else if (grid_ != nullptr) {
      Place();
    }
  }

 private:
  // Every cell measured: the columns' widths and the rows' heights set, and
  // the size they add up to kept for Place.
  void Measure() {
    QTableWidget* g = grid_;
    // (measured in the style and font it shows in)
    g->ensurePolished();
    fitStyle_ = g->style();
    fitFont_ = g->font();
    // Every column as wide as its texts ask, measured once: the grid's size
    // adds up the same widths (a stretched last column asks no more).
    std::vector<int> asked(static_cast<std::size_t>(g->columnCount()), 0);
    const RoomOf rooms = Rooms(g);
    // (a value kept room for is one line)
    if (!rooms.empty() && g->wordWrap()) g->setWordWrap(false);
    if (rows_ < 0) {
      // A grid of all rows: each cell measured once, for its column's width
      // and its row's height.
      std::vector<int> high(static_cast<std::size_t>(g->rowCount()), 0);
      MeasureCells(g, rooms, asked, high);
      for (int c = 0; c < g->columnCount(); ++c)
        if (!g->isColumnHidden(c)) g->setColumnWidth(c, asked[static_cast<std::size_t>(c)]);
      RowsAsTheyAsk(g, high);
    } else {
      for (int c = 0; c < g->columnCount(); ++c) {
        if (g->isColumnHidden(c)) continue;
        asked[static_cast<std::size_t>(c)] = rooms.empty() ? ui::ColumnAsks(g, c) : AsksWithRooms(g, c, rooms);
        g->setColumnWidth(c, asked[static_cast<std::size_t>(c)]);
      }
      LineRows(g);
    }
    size_ = ui::SizeForRows(g, rows_, asked);
    asked_ = std::move(asked);
    measured_ = true;
  }

  // The grid's least and greatest size in its sheet, from its columns and
  // rows as last measured, the room the sheet has and whether it is kept
  // beside the edit frame.
  void Place() {
    QTableWidget* g = grid_;
    const ui::RowsSize& size = size_;
    const std::vector<int>& asked = asked_;
    // A list keeps room for its vertical scroll bar beside its columns also
    // while it holds fewer entries than it shows: it scrolls once it grows.
    const int width =
        size.width + (rows_ >= 0 && !size.scrolls ? g->verticalScrollBar()->sizeHint().width() : 0);
    if (wide_) {
      // As wide as the sheet lets it be.
      g->setProperty(kWholeWidth, width);
      g->setMinimumWidth(std::min(width, kWideLeast));
    } else if (rows_ < 0) {
      // A grid wider than the room its sheet has at the window's width, or
      // one its sheet keeps beside the edit frame (Beside), scrolls its
      // columns within the width the sheet leaves it rather than the sheet
      // sideways, and asks for the width of all of them, so that it takes
      // what the frame beside it leaves; else it is never narrower than its
      // columns. Its sheet arranges its parts by both widths.
      const int room = SheetRoom(g);
      room_ = room;
      const int least = std::min(LeastScrolled(g, asked, room > 0 ? room : width), width);
      const bool scrolls = least < width && ((room > 0 && width > room) || g->property(kBeside).toBool());
      g->setProperty(kWholeWidth, width);
      g->setProperty(kLeastWidth, least);
      g->setMinimumWidth(scrolls ? least : width);
      g->setHorizontalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
      g->setSizeAdjustPolicy(scrolls ? QAbstractScrollArea::AdjustToContents : QAbstractScrollArea::AdjustIgnored);
    } else {
      // A list whose columns would make its sheet wider than the room the
      // sheet has at the window's width (long texts in them) scrolls its
      // columns within the width the sheet leaves it instead, as a grid of
      // all rows does, down to the width its headings ask: the entries it
      // holds never make its sheet wider than it is without them.
      const int room = SheetRoom(g);
      room_ = room;
      const int few = std::min(width, HeadingsAsk(g, asked));
      int least = width;
      if (room > 0 && sheet_ != nullptr && sheet_->widget() != nullptr && sheet_->widget()->isAncestorOf(g)) {
        QWidget* page = sheet_->widget();
        g->setMinimumWidth(width);
        // (the frames between it and the page measured anew with it whole)
        for (QWidget* p = g->parentWidget(); p != nullptr && p != page; p = p->parentWidget()) p->updateGeometry();
        const int needs = page->minimumSizeHint().width();
        if (needs > room) least = std::max(few, width - (needs - room));
      }
      g->setProperty(kWholeWidth, width);
      g->setProperty(kLeastWidth, few);
      g->setMinimumWidth(least);
      g->setHorizontalScrollBarPolicy(least < width ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    // Room for the sideways scroll bar of a grid that scrolls its columns.
    const int bar =
        wide_ || g->minimumWidth() < width ? g->horizontalScrollBar()->sizeHint().height() : 0;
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
    WatchChoosers(g);
    ShowWanted();
  }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Wheel && o != grid_ && o != sheet_) return Sideways(static_cast<QWheelEvent*>(e));
    // A font or style other than the last fit's (the grid polished as it
    // first shows most often keeps them).
    if (o == grid_ && (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange ||
                       e->type() == QEvent::Polish) &&
        (grid_->style() != fitStyle_ || grid_->font() != fitFont_))
      Later();
    // A box marked as showing a cell of the grid (ui::ShowsCell).
    if (o == grid_ && e->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(e)->propertyName() == "kiptelCellBoxes")
      Later();
    // The chosen channel's column stays in view as the grid's width changes.
    if (o == grid_ && wanted_ >= 0 && (e->type() == QEvent::Show || e->type() == QEvent::Resize)) RevealLater();
    // The room of the sheet follows the window's size: at once, so that
    // the sheet shown is arranged by it.
    if (o == sheet_ && o != nullptr && (e->type() == QEvent::Resize || e->type() == QEvent::Show) &&
        grid_ != nullptr && SheetRoom(grid_) != room_)
      Replace();
    return false;
  }

 private:
  // Shift held with the wheel turned over the grid (its cells or its
  // heading bars): the turn is meant sideways, as a tilt of the wheel. The
  // columns scroll (a turn towards the end towards the last column), and
  // nothing else moves, the grid down or the sheet around it, also where
  // the columns have no further to go. Any other turn goes its way.
  bool Sideways(QWheelEvent* e) {
    const QPoint angle = e->angleDelta();
    if (!e->modifiers().testFlag(Qt::ShiftModifier) || std::abs(angle.y()) <= std::abs(angle.x()) ||
        grid_ == nullptr)
      return false;
    QWheelEvent turn(e->position(), e->globalPosition(), e->pixelDelta().transposed(), angle.transposed(),
                     e->buttons(), e->modifiers() & ~Qt::ShiftModifier, e->phase(), e->inverted(), e->source(),
                     e->pointingDevice());
    QCoreApplication::sendEvent(grid_->horizontalScrollBar(), &turn);
    e->accept();
    return true;
  }

  // The fit waits for a turn of the event loop of its own, the grid's
  // timer, after what was queued before it (the window's layout and its
  // painting) and the other timers due: a window that builds or fills its
  // grids is not held still for their fits as well.
  void Later() {
    if (pending_) return;
    pending_ = true;
    later_.start();
  }

  // The least width of a grid that scrolls its columns, whose columns ask
  // `asked`, in a sheet of `room`: the rows' captions (its row heading bar,
  // which stays in place as the columns scroll), and beside them the widest
  // of its columns whole, so that any channel's column shows whole beside
  // the captions; no wider than the room.
  static int LeastScrolled(const QTableWidget* g, const std::vector<int>& asked, int room) {
    const QHeaderView* side = g->verticalHeader();
    int least = 2 * g->frameWidth() + (side->isHidden() ? 0 : side->sizeHint().width());
    int widest = 0;
    for (int c = 0; c < g->columnCount() && static_cast<std::size_t>(c) < asked.size(); ++c)
      if (!g->isColumnHidden(c)) widest = std::max(widest, asked[static_cast<std::size_t>(c)]);
    return std::min(std::max(least + widest, kWideLeast), room);
  }

  // The width of a list whose columns, as they ask `asked`, are as wide as
  // their headings ask: its first shown column (the entries' numbers or
  // marks, which tell them apart) whole, the others as wide as their
  // headings, its row headings and its vertical scroll bar besides.
  static int HeadingsAsk(const QTableWidget* g, const std::vector<int>& asked) {
    const QHeaderView* top = g->horizontalHeader();
    const QHeaderView* side = g->verticalHeader();
    int width = 2 * g->frameWidth() + (side->isHidden() ? 0 : side->sizeHint().width()) +
                g->verticalScrollBar()->sizeHint().width();
    bool first = true;
    for (int c = 0; c < g->columnCount() && static_cast<std::size_t>(c) < asked.size(); ++c) {
      if (g->isColumnHidden(c)) continue;
      width += first ? asked[static_cast<std::size_t>(c)] : top->isHidden() ? 0 : top->sectionSizeHint(c);
      first = false;
    }
    return width;
  }

  // Whether `column` is the column of the channel a list of the grid's rows
  // has chosen.
  bool Chosen(int column) const {
    for (const auto& [chooser, first] : choosers_)
      if (chooser != nullptr && chooser->currentIndex() >= 0 && first + chooser->currentIndex() == column) return true;
    return false;
  }

  // The lists whose choice of a channel names a column of `g` (those of the
  // rows that keep room, and of the boxes and lists marked as showing a
  // cell): a choice brings its column into view.
  void WatchChoosers(QTableWidget* g) {
    std::vector<std::pair<const QComboBox*, int>> found;
    for (const auto& [row, room] : rooms_)
      if (room.byChooser && room.chooser != nullptr) found.emplace_back(room.chooser, room.firstColumn);
    for (QWidget* w : ui::CellBoxes(g))
      if (auto* c = qobject_cast<const QComboBox*>(w->property("kiptelCellChooser").value<QObject*>()))
        found.emplace_back(c, 1);
    for (const auto& [chooser, first] : found) {
      bool known = false;
      for (const auto& [c, f] : choosers_) known = known || (c == chooser && f == first);
      if (known) continue;
      choosers_.emplace_back(chooser, first);
      connect(chooser, &QComboBox::currentIndexChanged, this, [this, first = first](int index) {
        if (index >= 0) Reveal(first + index);
      });
    }
  }

  // Column `column` to be brought into view, once the events have run (the
  // grid's size may be about to change).
  void Reveal(int column) {
    wanted_ = column;
    RevealLater();
  }
  void RevealLater() {
    if (revealing_) return;
    revealing_ = true;
    QTimer::singleShot(0, this, [this] {
      revealing_ = false;
      ShowWanted();
    });
  }

  // The column wanted in view, whole where it fits beside the captions.
  void ShowWanted() {
    QTableWidget* g = grid_;
    if (g == nullptr || wanted_ < 0 || wanted_ >= g->columnCount() || g->isColumnHidden(wanted_) ||
        !g->isVisible())
      return;
    int row = g->rowAt(0);
    for (int r = 0; row < 0 && r < g->rowCount(); ++r)
      if (!g->isRowHidden(r)) row = r;
    if (row < 0) return;
    g->scrollTo(g->model()->index(row, wanted_), QAbstractItemView::EnsureVisible);
  }

  // The width the page of the sheet that scrolls `g` has (0: none, or a
  // sheet not shown, whose size means nothing yet): the sheet's width with
  // room for its vertical scroll bar, less the margins of its page.
  int SheetRoom(QTableWidget* g) {
    QScrollArea* area = nullptr;
    for (QWidget* p = g->parentWidget(); p != nullptr && area == nullptr; p = p->parentWidget()) {
      auto* a = qobject_cast<QScrollArea*>(p);
      if (a != nullptr && a->widget() != nullptr && a->widget()->isAncestorOf(g)) area = a;
    }
    if (area != sheet_) {
      if (sheet_ != nullptr) sheet_->removeEventFilter(this);
      sheet_ = area;
      if (area != nullptr) area->installEventFilter(this);
    }
    if (area == nullptr || !area->isVisible()) return 0;
    int room = area->width() - 2 * area->frameWidth() -
               area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    if (const QLayout* l = area->widget()->layout()) room -= l->contentsMargins().left() + l->contentsMargins().right();
    return room;
  }

  // The room of each (row, column) that keeps one.
  using RoomOf = std::map<std::pair<int, int>, int>;

  // What column `c` asks: its cells as the grid draws them, the rooms its
  // rows keep there, and its heading.
  static int AsksWithRooms(QTableWidget* g, int c, const RoomOf& rooms) {
    const auto* view = static_cast<const QAbstractItemView*>(g);
    int asks = 0;
    for (int r = 0; r < g->rowCount(); ++r) {
      if (g->isRowHidden(r)) continue;
      asks = std::max(asks, view->sizeHintForIndex(g->model()->index(r, c)).width() + (g->showGrid() ? 1 : 0));
      if (const auto room = rooms.find({r, c}); room != rooms.end()) asks = std::max(asks, room->second);
    }
    const QHeaderView* top = g->horizontalHeader();
    return std::max(asks, top->isHidden() ? 0 : top->sectionSizeHint(c));
  }

  // What each shown column of `g` asks (`wide`) and each shown row (`high`):
  // its cells as the grid draws them (the grid line besides), the rooms the
  // rows keep, and the column's heading.
  static void MeasureCells(const QTableWidget* g, const RoomOf& rooms, std::vector<int>& wide,
                           std::vector<int>& high) {
    const auto* view = static_cast<const QAbstractItemView*>(g);
    const int line = g->showGrid() ? 1 : 0;
    for (int r = 0; r < g->rowCount(); ++r) {
      if (g->isRowHidden(r)) continue;
      int& h = high[static_cast<std::size_t>(r)];
      for (int c = 0; c < g->columnCount(); ++c) {
        if (g->isColumnHidden(c)) continue;
        int& w = wide[static_cast<std::size_t>(c)];
        const QSize cell = view->sizeHintForIndex(g->model()->index(r, c));
        w = std::max(w, cell.width() + line);
        h = std::max(h, cell.height() + line);
        if (const auto room = rooms.find({r, c}); room != rooms.end()) w = std::max(w, room->second);
      }
    }
    const QHeaderView* top = g->horizontalHeader();
    if (top->isHidden()) return;
    for (int c = 0; c < g->columnCount(); ++c) {
      int& w = wide[static_cast<std::size_t>(c)];
      if (!g->isColumnHidden(c)) w = std::max(w, top->sectionSizeHint(c));
    }
  }

  // Each shown row of `g` as high as its cells ask (`high`) and its caption
  // in the row heading bar, within the bar's bounds; a row already so high
  // is left alone (the bar's measures stay as they were).
  static void RowsAsTheyAsk(QTableWidget* g, const std::vector<int>& high) {
    const QHeaderView* side = g->verticalHeader();
    for (int r = 0; r < g->rowCount(); ++r) {
      if (g->isRowHidden(r)) continue;
      const int h = std::clamp(std::max(high[static_cast<std::size_t>(r)], side->sectionSizeHint(r)),
                               side->minimumSectionSize(), side->maximumSectionSize());
      if (g->rowHeight(r) != h) g->setRowHeight(r, h);
    }
  }

  // The rooms the rows keep: those given by Keep, and those of the text
  // boxes and lists marked as showing a cell of the grid (ui::ShowsCell: in
  // the column of the channel their list chooses, the first column holding
  // the rows' captions).
  RoomOf Rooms(QTableWidget* g) const {
    std::vector<std::pair<int, Room>> all(rooms_.begin(), rooms_.end());
    for (QWidget* w : ui::CellBoxes(g)) {
      Room room;
      room.widest = WidestOf(w);
      if (auto* chooser = qobject_cast<const QComboBox*>(w->property("kiptelCellChooser").value<QObject*>())) {
        room.chooser = chooser;
        room.byChooser = true;
      }
      all.emplace_back(w->property("kiptelCellRow").toInt(), std::move(room));
    }
    RoomOf out;
    for (const auto& [row, room] : all) {
      const int width = CellRoom(g, room.widest(g->font()));
      if (width == 0) continue;
      int last = g->columnCount() - 1;
      if (room.byChooser) last = room.chooser != nullptr ? room.firstColumn + room.chooser->count() - 1 : -1;
      if (room.lastColumn >= 0) last = room.lastColumn;
      for (int c = room.firstColumn; c <= std::min(last, g->columnCount() - 1); ++c) {
        int& kept = out[{row, c}];
        kept = std::max(kept, width);
      }
    }
    return out;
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
  QPointer<QScrollArea> sheet_;  // the sheet that scrolls the grid, watched for its size
  int room_ = 0;                  // the sheet's room at the last fit
  std::multimap<int, Room> rooms_;  // row -> the room it keeps
  // The lists that choose a channel, each with the column of its first item.
  std::vector<std::pair<QPointer<const QComboBox>, int>> choosers_;
  int wanted_ = -1;         // the column to bring into view, until the user scrolls
  bool revealing_ = false;  // a reveal waits for the events to run
  int rows_;
  bool wide_;
  bool pending_ = false;
  QTimer later_;  // the turn of the pending fit
  // The columns' widths and the size they and the rows add up to, as last
  // measured (measured_).
  bool measured_ = false;
  std::vector<int> asked_;
  ui::RowsSize size_;
  // The style and font of the last fit.
  QPointer<QStyle> fitStyle_;
  QFont fitFont_;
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
  if (FitterOf(grid) != nullptr) return;
  // A grid that may scroll its columns keeps its rows' captions (column 0,
  // where it shows no row headings of its own) in place beside them.
  if ((rows < 0 || wide) && grid->verticalHeader()->isHidden()) ui::KeepHeadingColumn(grid);
  new GridFitter(grid, rows, wide);
}

void KeepRoomForValues(QTableWidget* grid, int row, std::function<QString(const QFont&)> widest,
                       const QComboBox* chooser, int firstColumn) {
  ShowGridWhole(grid);
  FitterOf(grid)->Keep(row, {std::move(widest), chooser, chooser != nullptr, firstColumn});
}

void KeepRoomForValues(QTableWidget* grid, int row, const QWidget* input, const QComboBox* chooser, int firstColumn) {
  KeepRoomForValues(grid, row, WidestOf(input), chooser, firstColumn);
}

void KeepColumnRoom(QTableWidget* grid, int column, std::function<QString(const QFont&)> widest) {
  ShowGridWhole(grid);
  // (a column is as wide as the widest of its rows: the room kept in its
  // first row of values holds for all)
  FitterOf(grid)->Keep(1, {std::move(widest), nullptr, false, column, column});
}

void KeepColumnRoom(QTableWidget* grid, int column, const QWidget* input) {
  KeepColumnRoom(grid, column, WidestOf(input));
}

int WholeWidth(const QWidget* w) { return w == nullptr ? 0 : w->property(kWholeWidth).toInt(); }

int LeastWidth(const QWidget* w) { return w == nullptr ? 0 : w->property(kLeastWidth).toInt(); }

bool ShowsAllRows(const QWidget* w) {
  auto* grid = qobject_cast<QTableWidget*>(const_cast<QWidget*>(w));
  const GridFitter* f = grid != nullptr ? FitterOf(grid) : nullptr;
  return f != nullptr && f->AllRows();
}

void KeepBeside(QWidget* w, bool beside) {
  auto* grid = qobject_cast<QTableWidget*>(w);
  GridFitter* f = grid != nullptr ? FitterOf(grid) : nullptr;
  if (f == nullptr || grid->property(kBeside).toBool() == beside) return;
  grid->setProperty(kBeside, beside);
  f->Replace();
}

void FitGridsNow(QWidget* root) {
  for (QTableWidget* g : root->findChildren<QTableWidget*>())
    if (GridFitter* f = FitterOf(g); f != nullptr && f->Pending()) f->Fit();
}

}  // namespace kiptel::setup

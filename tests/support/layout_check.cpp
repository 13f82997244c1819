#include "tests/support/layout_check.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QButtonGroup>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFocusFrame>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRubberBand>
#include <QSizeGrip>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMap>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QAbstractItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTableView>
#include <QTreeView>
#include <QListView>
#include <QWindow>
#include <QTableWidget>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <vector>
#include <utility>

#include "tests/support/user_hands.h"

namespace kiptel::testing {

namespace {

QString Name(const QWidget* w) {
  const QString n = w->objectName();
  return n.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : n;
}

QString Size(const QSize& s) { return QString("%1x%2").arg(s.width()).arg(s.height()); }

// The widest line of `text` in `font`.
int TextWidth(const QFont& font, const QString& text) {
  const QFontMetrics fm(font);
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
  return widest;
}

QFont FontOf(const QVariant& v, const QFont& fallback) {
  return v.isValid() && v.canConvert<QFont>() ? v.value<QFont>() : fallback;
}

// The grids of `root` a user sees (shown when `root` is shown).
QList<const QTableView*> Grids(const QWidget* root) {
  QList<const QTableView*> out;
  for (const QTableView* v : root->findChildren<const QTableView*>())
    if (v->isVisibleTo(root) && v->model() != nullptr) out << v;
  return out;
}

// The room a header section gives its text.
int HeaderMargin(const QHeaderView* h) { return 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h); }

// The faults of column `c` of `v` (its heading in `h`): narrower than
// `need`, what its widest cell (`widest`) needs, or than its heading's text
// where the heading shows.
void ColumnCut(const QAbstractItemView* v, const QHeaderView* h, const QWidget* root, int c, int need,
               const QString& widest, QStringList& faults) {
  if (need > h->sectionSize(c))
    faults << QString("%1: column %2 is %3 wide, its text \"%4\" needs %5")
                  .arg(Name(v))
                  .arg(c)
                  .arg(h->sectionSize(c))
                  .arg(widest)
                  .arg(need);
  if (!h->isVisibleTo(root)) return;
  const QAbstractItemModel* m = v->model();
  const QString text = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  const int w = TextWidth(FontOf(m->headerData(c, Qt::Horizontal, Qt::FontRole), h->font()), text) + HeaderMargin(h);
  if (!text.isEmpty() && w > h->sectionSize(c))
    faults << QString("%1: heading \"%2\" of column %3 is %4 wide, needs %5")
                  .arg(Name(v), text)
                  .arg(c)
                  .arg(h->sectionSize(c))
                  .arg(w);
}

}  // namespace

QStringList NarrowColumns(const QWidget* root) {
  QStringList faults;
  for (const QTableView* v : Grids(root)) {
    const QAbstractItemModel* m = v->model();
    const QModelIndex top = v->rootIndex();
    const int grid = v->showGrid() ? 1 : 0;
    // Without a delegate: a margin on each side of the text.
    const int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1);
    for (int c = 0; c < m->columnCount(top); ++c) {
      if (v->isColumnHidden(c)) continue;
      int need = 0;
      QString widest;
      for (int r = 0; r < m->rowCount(top); ++r) {
        if (v->isRowHidden(r) || v->columnSpan(r, c) != 1) continue;
        const QModelIndex i = m->index(r, c, top);
        const QString text = m->data(i, Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        // The room the grid's delegate asks for the text as it draws it (it
        // may leave out blanks that pad it), else the text whole.
        int w = TextWidth(FontOf(m->data(i, Qt::FontRole), v->font()), text) + margin + grid;
        if (const QAbstractItemDelegate* d = v->itemDelegateForIndex(i)) {
          QStyleOptionViewItem opt;
          opt.initFrom(v);
          opt.widget = v;
          opt.font = v->font();
          opt.fontMetrics = QFontMetrics(opt.font);
          opt.features = QStyleOptionViewItem::HasDisplay;
          w = d->sizeHint(opt, i).width() + grid;
        }
        if (w > need) {
          need = w;
          widest = text;
        }
      }
      ColumnCut(v, v->horizontalHeader(), root, c, need, widest, faults);
    }
    const QHeaderView* h = v->verticalHeader();
    if (h->isVisibleTo(root)) {
      for (int r = 0; r < m->rowCount(top); ++r) {
        if (v->isRowHidden(r)) continue;
        const QString text = m->headerData(r, Qt::Vertical, Qt::DisplayRole).toString();
        const int w =
            TextWidth(FontOf(m->headerData(r, Qt::Vertical, Qt::FontRole), h->font()), text) + HeaderMargin(h);
        if (!text.isEmpty() && w > h->width())
          faults << QString("%1: row heading \"%2\" is %3 wide, needs %4").arg(Name(v), text).arg(h->width()).arg(w);
      }
    }
  }
  return faults;
}

namespace {

// The shown child of the view `v` that covers part of `rect` (in `v`'s
// coordinates), but for the view's own parts (its viewport, its scroll
// bars); empty when none does.
QString CoveringPart(const QAbstractItemView* v, const QRect& rect) {
  for (const QObject* o : v->children()) {
    const auto* c = qobject_cast<const QWidget*>(o);
    if (c == nullptr || !c->isVisible() || c == v->viewport() || c->isWindow() ||
        qobject_cast<const QScrollBar*>(c) != nullptr || c->findChild<const QScrollBar*>() != nullptr)
      continue;
    const QRegion over = c->mask().isEmpty() ? QRegion(c->geometry()) : c->mask().translated(c->pos());
    if (over.intersects(rect)) return Name(c);
  }
  return {};
}

}  // namespace

QStringList ListsCut(const QWidget* root) {
  QStringList faults;
  for (const QAbstractItemView* v : root->findChildren<const QAbstractItemView*>()) {
    if (!v->isVisibleTo(root) || v->model() == nullptr || qobject_cast<const QTableView*>(v) != nullptr) continue;
    const QAbstractItemModel* m = v->model();
    const QModelIndex top = v->rootIndex();
    if (const auto* tree = qobject_cast<const QTreeView*>(v)) {
      const QHeaderView* h = tree->header();
      for (int c = 0; c < m->columnCount(top); ++c) {
        if (tree->isColumnHidden(c)) continue;
        int need = 0;
        QString widest;
        for (int r = 0; r < m->rowCount(top); ++r) {
          const QModelIndex i = m->index(r, c, top);
          const int w = tree->sizeHintForIndex(i).width() + (c == 0 ? tree->indentation() * (tree->rootIsDecorated() ? 1 : 0) : 0);
          if (w > need) {
            need = w;
            widest = i.data().toString();
          }
        }
        ColumnCut(v, h, root, c, need, widest, faults);
      }
      continue;
    }
    if (qobject_cast<const QListView*>(v) == nullptr) continue;
    const int room = v->viewport()->width();
    const int line = QFontMetrics(v->font()).height();
    QString covered;
    for (int r = 0; r < m->rowCount(top); ++r) {
      const QModelIndex i = m->index(r, 0, top);
      const int need = v->sizeHintForIndex(i).width();
      if (need > room)
        faults << QString("%1: is %2 wide, its entry \"%3\" needs %4").arg(Name(v)).arg(room).arg(i.data().toString()).arg(need);
      const QRect row = v->visualRect(i);
      if (row.height() < line)
        faults << QString("%1: its entry \"%2\" is %3 high, its font's line %4").arg(Name(v), i.data().toString()).arg(row.height()).arg(line);
      if (const QString over = CoveringPart(v, row.translated(v->viewport()->pos())); !over.isEmpty() && covered.isEmpty())
        covered = QString("%1: its entry \"%2\" lies partly under %3").arg(Name(v), i.data().toString(), over);
    }
    if (!covered.isEmpty()) faults << covered;
  }
  return faults;
}

namespace {

// What `v` needs to show its first `want` shown rows (all when negative):
// their height, and the rows counted.
std::pair<int, int> RowsNeed(const QTableView* v, int want) {
  const QAbstractItemModel* m = v->model();
  const QModelIndex top = v->rootIndex();
  int rows = 0;
  for (int r = 0; r < m->rowCount(top); ++r) rows += v->isRowHidden(r) ? 0 : 1;
  want = want < 0 ? rows : std::min(want, rows);
  int height = 0;
  for (int r = 0, shown = 0; r < m->rowCount(top) && shown < want; ++r) {
    if (v->isRowHidden(r)) continue;
    height += v->rowHeight(r);
    ++shown;
  }
  return {height, want};
}

// The faults of `v` showing fewer than `want` rows or, unless `columnsScroll`,
// fewer than all its columns.
void Squeezed(const QTableView* v, int want, bool columnsScroll, QStringList& faults) {
  const auto [height, rows] = RowsNeed(v, want);
  const QSize port = v->viewport()->size();
  if (height > port.height())
    faults << QString("%1: shows %2 of height, its %3 rows need %4").arg(Name(v)).arg(port.height()).arg(rows).arg(height);
  const int width = v->horizontalHeader()->length();
  if (width > port.width() && !columnsScroll)
    faults << QString("%1: shows %2 of width, its columns need %3").arg(Name(v)).arg(port.width()).arg(width);
}

}  // namespace

QStringList SqueezedGrids(const QWidget* root, const RowsWanted& rowsWanted, const ColumnsScroll& columnsScroll) {
  QStringList faults;
  for (const QTableView* v : Grids(root))
    Squeezed(v, rowsWanted ? rowsWanted(v) : -1, columnsScroll && columnsScroll(v), faults);
  return faults;
}

QStringList GridCut(const QAbstractItemView* grid, int rows) {
  QStringList faults;
  const auto* v = qobject_cast<const QTableView*>(grid);
  if (v == nullptr || v->model() == nullptr) return {QString("%1: not a grid").arg(Name(grid))};
  Squeezed(v, std::max(rows, 0), false, faults);
  if (v->horizontalScrollBar()->maximum() != 0)
    faults << QString("%1: scrolls sideways by %2").arg(Name(v)).arg(v->horizontalScrollBar()->maximum());
  return faults;
}

namespace {

bool Labelled(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) return !l->wordWrap() && !l->text().isEmpty();
  return qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QGroupBox*>(w) != nullptr;
}

// What hovering over `w` shows: the tip that comes (its own, or its
// parent's where it has none), a text of lines; empty when none comes.
QString HoverTip(const QWidget* w) {
  // (a tip goes a moment after it is told to: the one before is waited out)
  hands_detail::WaitFor([] { return !QToolTip::isVisible(); });
  const QPoint at = w->rect().center();
  QHelpEvent hover(QEvent::ToolTip, at, w->mapToGlobal(at));
  QApplication::sendEvent(const_cast<QWidget*>(w), &hover);
  const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
  QToolTip::hideText();
  hands_detail::WaitFor([] { return !QToolTip::isVisible(); });
  return tip;
}

void Walk(const QWidget* root, const QWidget* w, bool sideways, QStringList& faults) {
  for (const QObject* o : w->children()) {
    const auto* c = qobject_cast<const QWidget*>(o);
    if (c == nullptr || c->isWindow() || !c->isVisibleTo(root)) continue;
    if (!w->rect().contains(c->geometry()))
      faults << QString("%1 (%2 at %3,%4) lies outside %5 (%6)")
                    .arg(Name(c), Size(c->size()))
                    .arg(c->x())
                    .arg(c->y())
                    .arg(Name(w), Size(w->size()));
    if (const auto* label = qobject_cast<const QLabel*>(c); label != nullptr && Labelled(c)) {
      // A label narrower than its text shows the whole text on hover.
      const QSize need = label->sizeHint();
      if (c->height() < need.height())
        faults << QString("%1 is %2, its text needs %3").arg(Name(c), Size(c->size()), Size(need));
      if (c->width() < need.width()) {
        const QString tip = HoverTip(label);
        if (QString(tip).remove(QLatin1Char('\n')) != label->text())
          faults << QString("%1 is %2, its text \"%3\" needs %4, and hovering over it shows %5")
                        .arg(Name(c), Size(c->size()), label->text(), Size(need),
                             tip.isEmpty() ? QStringLiteral("nothing") : QString("\"%1\"").arg(tip));
      }
    } else if (Labelled(c)) {
      const QSize least = c->minimumSizeHint();
      if (c->width() < least.width() || c->height() < least.height())
        faults << QString("%1 is %2, its text needs %3").arg(Name(c), Size(c->size()), Size(least));
    }
    if (const auto* bar = qobject_cast<const QTabBar*>(c)) {
      // (a bar that shows its arrows scrolls the tabs beyond its edge into view)
      const auto* arrow = bar->findChild<const QToolButton*>(QStringLiteral("ScrollRightButton"), Qt::FindDirectChildrenOnly);
      const bool scrolls = arrow != nullptr && arrow->isVisibleTo(bar);
      if (bar->count() > 0 && !scrolls && bar->tabRect(bar->count() - 1).right() > bar->width())
        faults << QString("%1: the last tab ends at %2 of %3").arg(Name(bar)).arg(bar->tabRect(bar->count() - 1).right()).arg(bar->width());
      continue;
    }
    if (const auto* sa = qobject_cast<const QScrollArea*>(c)) {
      // The page scrolls: what lies beyond the port is in reach through the
      // scroll bar the area offers.
      const QWidget* page = sa->widget();
      if (page == nullptr || !page->isVisibleTo(root)) continue;
      const QSize port = sa->viewport()->size();
      if (page->width() > port.width() && (!sideways || sa->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff))
        faults << QString("%1: its page is %2 wide, the area shows %3 (a sideways scroll)")
                      .arg(Name(sa))
                      .arg(page->width())
                      .arg(port.width());
      if (page->height() > port.height() && sa->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
        faults << QString("%1: its page is %2 high, the area shows %3 and does not scroll")
                      .arg(Name(sa))
                      .arg(page->height())
                      .arg(port.height());
      Walk(root, page, sideways, faults);
      continue;
    }
    // Other scrolled views (grids, text boxes) keep their own parts.
    if (qobject_cast<const QAbstractScrollArea*>(c) != nullptr) continue;
    Walk(root, c, sideways, faults);
  }
}

}  // namespace

QStringList OutOfReach(const QWidget* root, bool sideways) {
  QStringList faults;
  Walk(root, root, sideways, faults);
  return faults;
}

QStringList ScrollsDown(const QWidget* sheet) {
  const auto* area = qobject_cast<const QScrollArea*>(sheet);
  if (area == nullptr || area->widget() == nullptr) return {};
  const QScrollBar* bar = area->verticalScrollBar();
  if (bar->maximum() <= bar->minimum()) return {};
  return {QString("%1: its page is %2 high, it shows %3: it scrolls down")
              .arg(Name(area->widget()))
              .arg(area->widget()->height())
              .arg(area->viewport()->height())};
}

namespace {

// Widgets whose own parts lie on one another by design (a box's text field, a
// tab bar's scroll buttons, a window's title bar) or that are drawn over
// others on purpose: their children are not compared, they themselves are.
bool OwnParts(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
         qobject_cast<const QLineEdit*>(w) != nullptr || qobject_cast<const QTabBar*>(w) != nullptr ||
         qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const QMdiSubWindow*>(w) != nullptr ||
         qobject_cast<const QAbstractScrollArea*>(w) != nullptr;
}

bool NotAControl(const QWidget* w) {
  return qobject_cast<const QFocusFrame*>(w) != nullptr || qobject_cast<const QRubberBand*>(w) != nullptr ||
         qobject_cast<const QSizeGrip*>(w) != nullptr;
}

QString Rect(const QRect& r) { return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

void WalkOverlaps(const QWidget* root, const QWidget* w, QStringList& faults) {
  QList<const QWidget*> shown;
  for (const QObject* o : w->children()) {
    const auto* c = qobject_cast<const QWidget*>(o);
    if (c == nullptr || c->isWindow() || !c->isVisibleTo(root) || NotAControl(c)) continue;
    shown << c;
  }
  for (int i = 0; i < shown.size(); ++i) {
    // What of it the parent shows.
    const QRect a = shown[i]->geometry() & w->rect();
    if (a.isEmpty()) continue;
    for (int k = i + 1; k < shown.size(); ++k) {
      const QRect b = shown[k]->geometry() & w->rect();
      if (!b.isEmpty() && a.intersects(b))
        faults << QString("%1 (%2) and %3 (%4) lie on each other in %5")
                      .arg(Name(shown[i]), Rect(shown[i]->geometry()), Name(shown[k]), Rect(shown[k]->geometry()),
                           Name(w));
    }
  }
  for (const QWidget* c : shown) {
    if (const auto* sa = qobject_cast<const QScrollArea*>(c)) {
      if (sa->widget() != nullptr && sa->widget()->isVisibleTo(root)) WalkOverlaps(root, sa->widget(), faults);
      continue;
    }
    if (!OwnParts(c)) WalkOverlaps(root, c, faults);
  }
}

}  // namespace

QStringList Overlaps(const QWidget* root) {
  QStringList faults;
  WalkOverlaps(root, root, faults);
  return faults;
}

// ---- a window as seen, its size on the screen, its title, its child area ----------

QStringList AsSeen(QWidget* window) {
  const auto settled = [window] {
    QWindow* handle = window->windowHandle();
    return window->isVisible() && handle != nullptr && handle->isExposed() && handle->geometry().size() == window->size();
  };
  QDeadlineTimer deadline(20000);
  while (!settled() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Whatever the last resize asked of the layouts.
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QApplication::processEvents();
  if (settled()) return {};
  const QWindow* handle = window->windowHandle();
  return {QString("%1: not at rest as shown (%2, its window %3, %4)")
              .arg(Name(window), Size(window->size()),
                   handle != nullptr ? Size(handle->geometry().size()) : QStringLiteral("none"),
                   handle != nullptr && handle->isExposed() ? QStringLiteral("exposed") : QStringLiteral("not exposed"))};
}

QStringList ResizedAtRest(QWidget* window, const QSize& size) {
  // The window system's answers of that size.
  class Answers : public QObject {
   public:
    explicit Answers(QSize wanted) : wanted_(wanted) {}
    bool came = false;

   protected:
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Resize && e->spontaneous() && static_cast<QResizeEvent*>(e)->size() == wanted_)
        came = true;
      return false;
    }

   private:
    QSize wanted_;
  } answers(size);
  QWindow* handle = window->windowHandle();
  // (a window already of that size asks nothing: no answer comes)
  const bool asked = handle != nullptr && window->isVisible() && window->size() != size;
  if (asked) handle->installEventFilter(&answers);
  window->resize(size);
  const auto atRest = [&] { return window->size() == size && (!asked || answers.came); };
  QDeadlineTimer deadline(20000);
  while (!atRest() && !deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
  if (asked) handle->removeEventFilter(&answers);
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QApplication::processEvents();
  if (atRest()) return {};
  return {QString("%1: not at rest at %2 (%3, %4)")
              .arg(Name(window), Size(size), Size(window->size()),
                   answers.came ? QStringLiteral("answered") : QStringLiteral("no answer of that size"))};
}

namespace {

// The height of a title bar and the width of a window's border, from the style.
int TitleBarHeight(const QWidget* w) { return w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w); }

}  // namespace

QStringList OverScreen(const QWidget* window, QSize screen) {
  QSize outer = window->frameGeometry().size();
  if (outer == window->size()) {
    // No frame from a window manager: a title bar and a border as the style has them.
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    outer += QSize(2 * border, TitleBarHeight(window) + 2 * border);
  }
  if (outer.width() <= screen.width() && outer.height() <= screen.height()) return {};
  return {QString("%1 (\"%2\") is %3 with its frame, wider or taller than a screen of %4")
              .arg(Name(window), window->windowTitle(), Size(outer), Size(screen))};
}

QStringList TitleCut(const QWidget* window) {
  const QString title = window->windowTitle();
  if (title.isEmpty()) return {};
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const int need = TextWidth(font, title) * 5 / 4 + 4 * TitleBarHeight(window);
  if (window->width() >= need) return {};
  return {QString("%1 is %2 wide, its title \"%3\" needs %4").arg(Name(window)).arg(window->width()).arg(title).arg(need)};
}

QStringList ChildAreaUnfilled(const QWidget* child) {
  const auto* sub = qobject_cast<const QMdiSubWindow*>(child->parentWidget());
  if (sub == nullptr || sub->mdiArea() == nullptr) return {QString("%1: not a child window").arg(Name(child))};
  const QWidget* port = sub->mdiArea()->viewport();
  const QRect area = port->rect();
  const QRect at = sub->geometry();
  QStringList faults;
  if (at.right() < area.right()) faults << QString("%1: an empty band of %2 beside it in the child area of %3")
                                             .arg(Name(child)).arg(area.right() - at.right()).arg(Size(area.size()));
  if (at.bottom() < area.bottom()) faults << QString("%1: an empty band of %2 below it in the child area of %3")
                                               .arg(Name(child)).arg(area.bottom() - at.bottom()).arg(Size(area.size()));
  if (!area.contains(at))
    faults << QString("%1 (%2 at %3,%4) reaches beyond the child area of %5")
                  .arg(Name(child), Size(at.size())).arg(at.x()).arg(at.y()).arg(Size(area.size()));
  for (const QAbstractButton* b : child->findChildren<const QAbstractButton*>()) {
    if (!b->isVisible()) continue;
    bool scrolled = false;
    for (const QWidget* p = b->parentWidget(); p != nullptr && p != child && !scrolled; p = p->parentWidget())
      scrolled = qobject_cast<const QAbstractScrollArea*>(p) != nullptr;
    if (scrolled) continue;
    const QRect r(b->mapTo(port, QPoint(0, 0)), b->size());
    if (!area.contains(r))
      faults << QString("%1 (%2 at %3,%4) lies outside the child area of %5")
                    .arg(Name(b), Size(b->size())).arg(r.x()).arg(r.y()).arg(Size(area.size()));
    }
  return faults;
}

// ---- headings in sight once a grid is scrolled to its end -------------------

namespace {

// The part of `rect` (in `w`'s coordinates) that `w` and each of its parents
// up to its window let show, in `w`'s coordinates.
using hands_detail::ShownPart;

// Whether the whole height of `rect` (in `w`'s coordinates) shows.
bool WholeHeightSeen(const QWidget* w, const QRect& rect) {
  const QRect seen = ShownPart(w, rect);
  return !seen.isEmpty() && seen.top() == rect.top() && seen.bottom() == rect.bottom();
}

// Where the vertical scroll bars of `w` and of every scroll area around it
// stand.
QList<int> ScrolledTo(const QWidget* w) {
  QList<int> at;
  for (; w != nullptr; w = w->parentWidget())
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) at << area->verticalScrollBar()->value();
  return at;
}

// The grids of `root` (which may be a grid itself) a user can scroll: those
// shown and enabled.
QList<QTableView*> ScrollableGrids(QWidget* root) {
  QList<const QTableView*> grids = Grids(root);
  if (const auto* self = qobject_cast<const QTableView*>(root); self != nullptr && self->model() != nullptr)
    grids.prepend(self);
  QList<QTableView*> shown;
  for (const QTableView* g : grids)
    if (g->isVisible() && g->isEnabled()) shown << const_cast<QTableView*>(g);
  return shown;
}

}  // namespace

QStringList HeadingsOutOfSight(QWidget* root) {
  QStringList faults;
  for (QTableView* v : ScrollableGrids(root)) {
    const QAbstractItemModel* m = v->model();
    int last = -1;
    for (int r = m->rowCount(v->rootIndex()) - 1; r >= 0 && last < 0; --r)
      if (!v->isRowHidden(r)) last = r;
    if (last < 0) continue;
    // (from the top of the grid and of its sheet, as a user who scrolled
    // elsewhere scrolls back up first)
    for (QWidget* p = v; p != nullptr && !p->isWindow(); p = p->parentWidget())
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) area->verticalScrollBar()->setValue(area->verticalScrollBar()->minimum());
    QApplication::processEvents();
    QWidget* port = v->viewport();
    bool reached = false;
    for (int turn = 0; turn < 1000 && !reached; ++turn) {
      const QRect lastRow(0, v->rowViewportPosition(last), port->width(), v->rowHeight(last));
      if (WholeHeightSeen(port, lastRow)) {
        reached = true;
        break;
      }
      const QRect seen = ShownPart(port, port->rect());
      if (seen.isEmpty()) break;
      const QList<int> before = ScrolledTo(v);
      TurnWheel(port, seen.center(), QPoint(0, -120));
      QApplication::processEvents();
      if (ScrolledTo(v) == before) break;
    }
    if (!reached) {
      faults << QString("%1: its last row (%2) does not come into sight with the wheel").arg(Name(v)).arg(last);
      continue;
    }
    const QHeaderView* bar = v->horizontalHeader();
    const bool headings = !bar->isHidden()
                              ? WholeHeightSeen(bar, bar->rect())
                              : v->rowViewportPosition(0) >= 0 &&
                                    WholeHeightSeen(port, QRect(0, v->rowViewportPosition(0), port->width(), v->rowHeight(0)));
    if (!headings) faults << QString("%1: its headings are out of sight once its last row (%2) shows").arg(Name(v)).arg(last);
  }
  return faults;
}

QStringList HeadingsCut(const QWidget* root) {
  QStringList faults;
  for (const QTableView* v : Grids(root)) {
    const QHeaderView* bar = v->horizontalHeader();
    if (!v->isVisible() || bar->isHidden()) continue;
    if (bar->height() < bar->sizeHint().height())
      faults << QString("%1: its heading bar is %2 high, its headings need %3")
                    .arg(Name(v))
                    .arg(bar->height())
                    .arg(bar->sizeHint().height());
    const QRect seen = ShownPart(bar, bar->rect());
    if (!seen.isEmpty() && (seen.top() != 0 || seen.bottom() != bar->rect().bottom()))
      faults << QString("%1: its heading bar shows %2 of its %3 rows of pixels")
                    .arg(Name(v))
                    .arg(seen.height())
                    .arg(bar->height());
  }
  return faults;
}

namespace {

// Why the row captions of `v` are not whole in sight as it is scrolled now
// (empty: they are): its row heading bar, or else its first shown column.
QString CaptionsUnseen(const QTableView* v) {
  const QHeaderView* side = v->verticalHeader();
  if (!side->isHidden()) {
    const QRect seen = ShownPart(side, side->rect());
    if (seen.isEmpty() || (seen.left() == 0 && seen.right() == side->rect().right())) return {};
    return QString("its row heading bar shows %1 of its %2 columns of pixels").arg(seen.width()).arg(side->width());
  }
  int first = 0;
  while (first < v->model()->columnCount(v->rootIndex()) && v->isColumnHidden(first)) ++first;
  if (first >= v->model()->columnCount(v->rootIndex())) return {};
  const QWidget* port = v->viewport();
  const QRect column(v->columnViewportPosition(first), 0, v->columnWidth(first), port->height());
  const QRect seen = ShownPart(port, column);
  if (column.left() >= 0 && column.right() <= port->rect().right() && seen.left() == column.left() &&
      seen.right() == column.right())
    return {};
  return QString("its captions (column %1, at %2 of %3 wide) show %4 pixels of %5")
      .arg(first)
      .arg(column.left())
      .arg(port->width())
      .arg(std::max(0, seen.width()))
      .arg(column.width());
}

}  // namespace

QStringList CaptionsNotInSight(const QTableView* grid) {
  const QString why = CaptionsUnseen(grid);
  if (why.isEmpty()) return {};
  return {QString("%1 scrolled sideways to %2 of %3: %4")
              .arg(Name(grid))
              .arg(grid->horizontalScrollBar()->value())
              .arg(grid->horizontalScrollBar()->maximum())
              .arg(why)};
}

QStringList CaptionsOutOfSight(QWidget* root) {
  QStringList faults;
  for (QTableView* v : ScrollableGrids(root)) {
    QScrollBar* bar = v->horizontalScrollBar();
    if (!bar->isVisible() || bar->maximum() <= bar->minimum()) continue;
    // (from its first column, as a user who scrolled elsewhere scrolls back first)
    bar->setValue(bar->minimum());
    QApplication::processEvents();
    QString fault;
    for (const bool forward : {true, false}) {
      for (int click = 0; click < 1000 && fault.isEmpty(); ++click) {
        const int end = forward ? bar->maximum() : bar->minimum();
        if (bar->value() == end) break;
        const int was = bar->value();
        if (!ClickScrollArrow(bar, forward)) {
          fault = QString("%1: its scroll bar's arrow cannot be clicked").arg(Name(v));
          break;
        }
        if (bar->value() == was) {
          fault = QString("%1: a click on its scroll bar's arrow scrolls nothing at %2").arg(Name(v)).arg(was);
          break;
        }
        if (const QString why = CaptionsUnseen(v); !why.isEmpty())
          fault = QString("%1 scrolled sideways to %2 of %3 with its scroll bar's arrow: %4")
                      .arg(Name(v))
                      .arg(bar->value())
                      .arg(bar->maximum())
                      .arg(why);
      }
    }
    if (!fault.isEmpty()) faults << fault;
    bar->setValue(bar->minimum());
    QApplication::processEvents();
  }
  return faults;
}

ShownWindows::ShownWindows() { QApplication::instance()->installEventFilter(this); }

ShownWindows::~ShownWindows() { QApplication::instance()->removeEventFilter(this); }

bool ShownWindows::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* w = qobject_cast<QWidget*>(watched);
    // The main window and its child windows have their own checks.
    if (w != nullptr && w->isWindow() && qobject_cast<QDialog*>(w) != nullptr)
      for (const QStringList& found : {OverScreen(w), TitleCut(w)}) faults_ << found;
  }
  return QObject::eventFilter(watched, event);
}

// ---- boxes that show a grid cell -------------------------------------------------

QStringList BoxesShortOfCells(const QWidget* root) {
  QStringList faults;
  for (const QLineEdit* box : root->findChildren<const QLineEdit*>()) {
    if (!box->isVisibleTo(root)) continue;
    const auto* grid = qobject_cast<const QTableWidget*>(box->property("kiptelCellGrid").value<QObject*>());
    const auto* chooser = qobject_cast<const QComboBox*>(box->property("kiptelCellChooser").value<QObject*>());
    if (grid == nullptr || chooser == nullptr || chooser->currentIndex() < 0) continue;
    const int row = box->property("kiptelCellRow").toInt();
    const int column = chooser->currentIndex() + 1;
    const QTableWidgetItem* cell = grid->item(row, column);
    const QString shown = cell != nullptr ? cell->text().trimmed() : QString();
    if (box->text().trimmed() != shown)
      faults << QString("%1 shows \"%2\", its cell of %3 (row %4, column %5) \"%6\"")
                    .arg(Name(box), box->text(), Name(grid))
                    .arg(row)
                    .arg(column)
                    .arg(shown);
  }
  return faults;
}

namespace {

// A control that Tab stops at: shown, enabled, taking Tab, its own focus
// (not a part that passes it to its owner).
bool TakesTab(const QWidget* w) {
  return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
         w->focusProxy() == nullptr && !w->isWindow();
}

// The members of an option group that `w` belongs to (itself alone when it
// is in none).
QList<const QWidget*> GroupOf(const QWidget* w) {
  const auto* option = qobject_cast<const QRadioButton*>(w);
  if (option == nullptr) return {w};
  QList<const QWidget*> group;
  if (QButtonGroup* g = option->group()) {
    for (QAbstractButton* b : g->buttons()) group << b;
  } else if (option->autoExclusive() && option->parentWidget() != nullptr) {
    for (const QRadioButton* o : option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
      if (o->autoExclusive() && o->group() == nullptr) group << o;
  } else {
    group << w;
  }
  return group;
}

// Closes, with Esc (or at last by rejecting it), every modal window opened
// above `base` while it lives; counts them.
class ModalCloser : public QObject {
 public:
  explicit ModalCloser(QWidget* base) : base_(base) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == base_ || modal->isAncestorOf(base_)) return;
      ++opened_;
      if (++tries_ > 3) {
        if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        else modal->close();
        tries_ = 0;
        return;
      }
      QWidget* target = modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
      QTest::keyClick(target, Qt::Key_Escape);
    });
    timer_.start();
  }
  int Opened() const { return opened_; }

 private:
  QTimer timer_;
  QPointer<QWidget> base_;
  int opened_ = 0;
  int tries_ = 0;
};

// A key pressed on the control that has the focus, its events run.
void KeyOnFocus(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, static_cast<Qt::Key>(key), mods);
  QApplication::processEvents();
  // (a closed list's window hands the focus back through the window system,
  // in its own time)
  hands_detail::WaitFor([] { return QApplication::focusWidget() != nullptr; });
}

// A picture of `w` as it shows now in its window, with a margin round it
// (where a focus frame may stand).
QImage Picture(QWidget* w) {
  QWidget* top = w->window();
  const QRect around = QRect(w->mapTo(top, QPoint(0, 0)), w->size()).adjusted(-3, -3, 3, 3) & top->rect();
  return top->grab(around).toImage();
}

// `w` not in sight: no part of it shows, or it would fit whole in the room
// its parents give it and a part of it is cut. `how` says how it came to
// have the focus ("Tab reaches").
QString OutOfView(const QWidget* w, const QString& how = QStringLiteral("Tab reaches")) {
  const QRect shown = hands_detail::ShownPart(w, w->rect());
  if (shown.isEmpty()) return QString("%1 %2 out of sight (not scrolled into view)").arg(how, Name(w));
  QSize room = w->window()->size();
  for (const QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget())
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p)) room = room.boundedTo(area->viewport()->size());
  if (shown != w->rect() && w->width() <= room.width() && w->height() <= room.height())
    return QString("%1 %2 cut (%3 of %4 in sight at %5,%6)")
        .arg(how, Name(w), Size(shown.size()), Size(w->size()))
        .arg(shown.x())
        .arg(shown.y());
  return {};
}

// A frame that sets one list out in columns (ui::FlowsInColumns): Tab goes
// down its first column, then down the next.
bool ListInColumns(const QWidget* w) { return w->property("kiptelListInColumns").toBool(); }

// The parts of `scope` whose controls the screen shows together: the sheet a
// tab set shows, every frame (a group box) and every list set out in
// columns. Tab reaches the controls of each in one run: a fault for each
// part Tab leaves and comes back to.
QStringList OutOfScreenOrder(QWidget* scope, const QList<QWidget*>& round) {
  QStringList faults;
  QList<QWidget*> parts;
  for (auto* tabs : scope->findChildren<QTabWidget*>())
    if (tabs->isVisible() && tabs->currentWidget() != nullptr) parts << tabs->currentWidget();
  for (auto* frame : scope->findChildren<QWidget*>())
    if (frame->isVisible() && (qobject_cast<QGroupBox*>(frame) != nullptr || ListInColumns(frame)))
      parts << frame;
  const int n = static_cast<int>(round.size());
  for (QWidget* part : parts) {
    int runs = 0;
    QString cameBack;
    for (int i = 0; i < n; ++i) {
      const bool in = part->isAncestorOf(round[i]);
      const bool before = part->isAncestorOf(round[(i + n - 1) % n]);
      if (in && !before) {
        if (++runs == 2) cameBack = QString("%1 after %2").arg(Name(round[i]), Name(round[(i + n - 1) % n]));
      }
    }
    if (runs > 1)
      faults << QString("Tab leaves %1 and comes back (%2): the order does not follow the screen")
                    .arg(Name(part), cameBack);
  }
  return faults;
}

// The places the order of Tab is held to. The screen's parts that go
// together: a frame, a tab set, a sheet of a tab set, the page of a scroll
// area and a list set out in columns; each takes its place among the
// controls around it as a whole.
bool ScreenPart(const QWidget* w) {
  if (qobject_cast<const QGroupBox*>(w) != nullptr || qobject_cast<const QTabWidget*>(w) != nullptr ||
      qobject_cast<const QScrollArea*>(w) != nullptr || ListInColumns(w))
    return true;
  const QWidget* stack = w->parentWidget();
  return stack != nullptr && qobject_cast<const QStackedWidget*>(stack) != nullptr &&
         qobject_cast<const QTabWidget*>(stack->parentWidget()) != nullptr;
}

// Where `w` stands among the controls of `part` (an ancestor of it that is
// `scope` or a ScreenPart): the place of `w`, or of the outermost part
// between it and `part` that holds it, in the coordinates of `part` (of its
// page for a scroll area).
QRect PlaceIn(const QWidget* part, const QWidget* w) {
  const QWidget* item = w;
  for (const QWidget* p = w->parentWidget(); p != nullptr && p != part; p = p->parentWidget())
    if (ScreenPart(p)) item = p;
  const QWidget* origin = part;
  if (const auto* area = qobject_cast<const QScrollArea*>(part); area != nullptr && area->widget() != nullptr &&
                                                                 area->widget()->isAncestorOf(item))
    origin = area->widget();
  return QRect(item->mapTo(origin, QPoint(0, 0)), item->size());
}

// The innermost part of the screen (or `scope`) that holds both `a` and `b`.
const QWidget* CommonPart(const QWidget* scope, const QWidget* a, const QWidget* b) {
  for (const QWidget* p = a->parentWidget(); p != nullptr && p != scope; p = p->parentWidget())
    if (ScreenPart(p) && p->isAncestorOf(b)) return p;
  return scope;
}

// Controls that overlap by no more than this along an axis stand apart along
// it (neighbours laid out with no room between them may meet).
constexpr int kOrderSlack = 2;

// Why `b` stands before `a` on the screen (in the rows of their common part
// from top to bottom, in a row from left to right): wholly above it where
// the two share columns, or wholly left of it where they share rows; empty
// when it does not. In a list set out in columns the list's order: wholly
// left of it (in a column before its own) or above it in its column.
QString StandsBefore(const QWidget* scope, const QWidget* b, const QWidget* a) {
  const QWidget* part = CommonPart(scope, a, b);
  const QRect pa = PlaceIn(part, a);
  const QRect pb = PlaceIn(part, b);
  const auto overlap = [](int from1, int to1, int from2, int to2) {
    return std::min(to1, to2) - std::max(from1, from2) > kOrderSlack;
  };
  const bool columns = overlap(pa.left(), pa.left() + pa.width(), pb.left(), pb.left() + pb.width());
  const bool rows = overlap(pa.top(), pa.top() + pa.height(), pb.top(), pb.top() + pb.height());
  if (columns && pb.top() + pb.height() <= pa.top() + kOrderSlack) return QStringLiteral("above");
  if (ListInColumns(part) && !columns && pb.left() + pb.width() <= pa.left() + kOrderSlack)
    return QStringLiteral("in a column of its list left of");
  if (rows && pb.left() + pb.width() <= pa.left() + kOrderSlack) return QStringLiteral("left of");
  return {};
}

// The round of Tab (`round`, as Tab reached the controls, going round)
// against the controls' places: from the control where the round fits the
// screen best, no control Tab reaches later may stand before one it reached
// earlier. One line for the first such pair, with the count of all.
QStringList OutOfPlaces(QWidget* scope, const QList<QWidget*>& round) {
  const int n = static_cast<int>(round.size());
  if (n < 2) return {};
  // before[i][j]: round[j] stands before round[i]
  std::vector<std::vector<QString>> before(static_cast<std::size_t>(n), std::vector<QString>(static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (i != j) before[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = StandsBefore(scope, round[j], round[i]);
  int bestStart = 0;
  int bestCount = -1;
  for (int start = 0; start < n; ++start) {
    int count = 0;
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (!before[static_cast<std::size_t>((start + i) % n)][static_cast<std::size_t>((start + j) % n)].isEmpty())
          ++count;
    if (bestCount < 0 || count < bestCount) {
      bestCount = count;
      bestStart = start;
    }
    if (count == 0) break;
  }
  if (bestCount == 0) return {};
  for (int j = 1; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      const QWidget* earlier = round[(bestStart + i) % n];
      const QWidget* later = round[(bestStart + j) % n];
      const QString& why = before[static_cast<std::size_t>((bestStart + i) % n)][static_cast<std::size_t>((bestStart + j) % n)];
      if (why.isEmpty()) continue;
      QStringList path;
      for (int k = i; k <= j; ++k) path << Name(round[(bestStart + k) % n]);
      return {QString("Tab reaches %1 after %2, but %1 stands %3 it on the screen (%4 pairs out of order; Tab goes %5)")
                  .arg(Name(later), Name(earlier), why)
                  .arg(bestCount)
                  .arg(path.join(QStringLiteral(" > ")))};
    }
  }
  return {};
}

// The controls of `scope` that Tab must reach, and the one a Tab walk
// starts from: the focused one when it lies in `scope`, else the first of
// the focus chain there, given the focus. False when no control takes it.
struct TabRound {
  QList<QWidget*> controls;
  QWidget* start = nullptr;
};

bool StartTabRound(QWidget* scope, TabRound& round) {
  QWidget* top = scope->window();
  hands_detail::Activate(scope);
  QApplication::processEvents();
  // The controls, in the order of the focus chain.
  for (QWidget* w : scope->findChildren<QWidget*>())
    if (TakesTab(w) && w->window() == top) round.controls << w;
  // (a window of one control has no round to go)
  if (round.controls.size() < 2) return true;
  QWidget* start = QApplication::focusWidget();
  if (start == nullptr || !scope->isAncestorOf(start)) {
    start = nullptr;
    for (QWidget* w = scope->nextInFocusChain(); w != scope && start == nullptr; w = w->nextInFocusChain())
      if (round.controls.contains(w)) start = w;
    if (start == nullptr) start = round.controls.front();
    start->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    start = QApplication::focusWidget();
  }
  round.start = start;
  return start != nullptr;
}

}  // namespace

namespace {

// A window of one control Tab stops at (a list with its 閉じる alone): Tab
// keeps the focus on it, and it shows the focus.
QStringList LoneStopFaults(QWidget* only) {
  QStringList faults;
  if (QApplication::focusWidget() != only) {
    only->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }
  KeyOnFocus(Qt::Key_Tab);
  QWidget* now = QApplication::focusWidget();
  if (now != only)
    return faults << QString("Tab on %1, the window's one control, leaves the focus on %2").arg(Name(only), Name(now));
  const QImage focused = Picture(only);
  only->clearFocus();
  QApplication::processEvents();
  const QImage unfocused = Picture(only);
  only->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  if (focused == unfocused) faults << QString("%1 does not show the focus").arg(Name(only));
  if (QString why = OutOfView(only); !why.isEmpty()) faults << why;
  return faults;
}

}  // namespace

QStringList TabWalk(QWidget* scope, const std::function<bool(const QWidget* list)>& focusMoves) {
  QStringList faults;
  TabRound tab;
  if (!StartTabRound(scope, tab)) return faults << QString("%1: no control takes the focus").arg(Name(scope));
  if (tab.controls.size() == 1) return LoneStopFaults(tab.controls.front());
  if (tab.controls.size() < 2) return faults;
  QList<QWidget*>& controls = tab.controls;
  QWidget* start = tab.start;
  QWidget* top = scope->window();
  QWidget* modalBase = QApplication::activeModalWidget();
  ModalCloser closer(modalBase);
  QSet<const QWidget*> reached{start};
  QSet<const QWidget*> chosenIn;
  QSet<const QWidget*> unseen;
  QList<QWidget*> order;  // the round's controls of `scope`, as Tab reached them
  QWidget* at = start;
  const int limit = 2 * static_cast<int>(top->findChildren<QWidget*>().size()) + 10;
  bool round = false;
  for (int press = 0; press < limit; ++press) {
    // A list reached: its shown item chosen again (the list opened, Enter),
    // the focus kept in it.
    auto* list = qobject_cast<QComboBox*>(at);
    if (list != nullptr && scope->isAncestorOf(list) && !list->isEditable() && list->currentIndex() >= 0 &&
        !chosenIn.contains(list)) {
      chosenIn.insert(list);
      KeyOnFocus(Qt::Key_F4);
      KeyOnFocus(Qt::Key_Return);
      QWidget* now = QApplication::focusWidget();
      if (now == nullptr) {
        faults << QString("the focus is lost after a choice in %1").arg(Name(list));
        break;
      }
      if (now != list && list->isVisible() && list->isEnabled() && !(focusMoves && focusMoves(list)))
        faults << QString("a choice in %1 moves the focus to %2").arg(Name(list), Name(now));
      at = now;
    }
    // How the control shows with the focus, to compare with it without.
    const QImage focused = Picture(at);
    // A text of many lines takes Tab as a character: Ctrl+Tab leaves it (one
    // that is only read takes no character: Tab leaves it, and Ctrl+Tab
    // changes the sheet).
    const auto* text = qobject_cast<const QPlainTextEdit*>(at);
    const auto* rich = qobject_cast<const QTextEdit*>(at);
    if ((text != nullptr && !text->tabChangesFocus() && !text->isReadOnly()) ||
        (rich != nullptr && !rich->tabChangesFocus() && !rich->isReadOnly())) {
      KeyOnFocus(Qt::Key_Tab, Qt::ControlModifier);
    } else {
      KeyOnFocus(Qt::Key_Tab);
    }
    QWidget* next = QApplication::focusWidget();
    if (next == nullptr) {
      faults << QString("the focus is lost after Tab on %1").arg(Name(at));
      break;
    }
    if (next == at) {
      faults << QString("Tab is trapped in %1: the focus stays there").arg(Name(at));
      break;
    }
    if (at->isVisible() && !unseen.contains(at) && Picture(at) == focused) {
      unseen.insert(at);
      faults << QString("%1 does not show the focus").arg(Name(at));
    }
    if (QString why = OutOfView(next); !why.isEmpty()) faults << why;
    if (scope->isAncestorOf(at)) order << at;
    if (next == start) {
      round = true;
      break;
    }
    if (reached.contains(next) && scope->isAncestorOf(next)) {
      faults << QString("Tab goes round through %1 and never comes back to %2").arg(Name(next), Name(start));
      break;
    }
    reached.insert(next);
    at = next;
  }
  hands_detail::CloseMenus();
  if (!round && faults.isEmpty()) faults << QString("Tab never comes back to %1").arg(Name(start));
  if (round) faults << OutOfScreenOrder(scope, order) << OutOfPlaces(scope, order);
  // What a user can reach now (a choice may have enabled or disabled
  // parts), once the round is whole.
  for (QWidget* w : controls) {
    if (!round || !TakesTab(w) || reached.contains(w)) continue;
    bool groupReached = false;
    for (const QWidget* m : GroupOf(w)) groupReached = groupReached || reached.contains(m);
    if (!groupReached) {
      QStringList went;
      for (const QWidget* r : order) went << Name(r);
      faults << QString("%1 is never reached with Tab (Tab goes %2)").arg(Name(w), went.join(QStringLiteral(" > ")));
    }
  }
  return faults;
}

QStringList TabOrderFaults(QWidget* scope, const QString& where) {
  QStringList faults;
  TabRound tab;
  if (!StartTabRound(scope, tab)) return faults << QString("%1: no control takes the focus").arg(where);
  if (tab.controls.size() < 2) return faults;
  QList<QWidget*>& controls = tab.controls;
  QWidget* start = tab.start;
  QWidget* top = scope->window();
  // (a window a control opens as Tab leaves it is closed with Esc)
  ModalCloser closer(QApplication::activeModalWidget());
  // The round starts at a control Tab stops at (the focus may stand where
  // only a click or the program puts it).
  if (!controls.contains(start)) {
    KeyOnFocus(Qt::Key_Tab);
    start = QApplication::focusWidget();
    if (start == nullptr || !controls.contains(start))
      return faults << QString("%1: Tab from the focus goes to no control of the window").arg(where);
  }
  QList<QWidget*> order;
  QSet<const QWidget*> reached{start};
  QWidget* at = start;
  bool round = false;
  const int limit = 2 * static_cast<int>(top->findChildren<QWidget*>().size()) + 10;
  for (int press = 0; press < limit; ++press) {
    // (a text of many lines that takes Tab as a character is left with Ctrl+Tab)
    const auto* text = qobject_cast<const QPlainTextEdit*>(at);
    const auto* rich = qobject_cast<const QTextEdit*>(at);
    if ((text != nullptr && !text->tabChangesFocus() && !text->isReadOnly()) ||
        (rich != nullptr && !rich->tabChangesFocus() && !rich->isReadOnly()))
      KeyOnFocus(Qt::Key_Tab, Qt::ControlModifier);
    else
      KeyOnFocus(Qt::Key_Tab);
    QWidget* next = QApplication::focusWidget();
    if (next == nullptr) return faults << QString("%1: the focus is lost after Tab on %2").arg(where, Name(at));
    if (next == at) return faults << QString("%1: Tab is trapped in %2").arg(where, Name(at));
    if (scope->isAncestorOf(at)) order << at;
    if (next == start) {
      round = true;
      break;
    }
    if (reached.contains(next) && scope->isAncestorOf(next))
      return faults << QString("%1: Tab goes round through %2 and never comes back to %3").arg(where, Name(next), Name(start));
    reached.insert(next);
    at = next;
  }
  if (!round) return faults << QString("%1: Tab never comes back to %2").arg(where, Name(start));
  for (const QString& f : OutOfScreenOrder(scope, order) + OutOfPlaces(scope, order)) faults << where + ": " + f;
  return faults;
}

QStringList FocusOutOfView(const QWidget* scope) {
  const QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || !scope->isAncestorOf(focus)) return {};
  if (QString why = OutOfView(focus, QStringLiteral("the focus stands on")); !why.isEmpty()) return {why};
  return {};
}

namespace {

// Where the shown controls of `scope` stand: each one's place in its parent
// (a scrolled page: its size, as it scrolls), and the column widths of each
// grid.
struct Places {
  QMap<const QWidget*, QRect> at;
  QMap<const QWidget*, QList<int>> columns;
};

void Note(const QWidget* root, const QWidget* w, Places& places) {
  for (const QObject* o : w->children()) {
    const auto* c = qobject_cast<const QWidget*>(o);
    if (c == nullptr || c->isWindow() || !c->isVisibleTo(root) || NotAControl(c)) continue;
    places.at[c] = c->geometry();
    if (const auto* sa = qobject_cast<const QScrollArea*>(c)) {
      if (const QWidget* page = sa->widget(); page != nullptr && page->isVisibleTo(root)) {
        places.at[page] = QRect(QPoint(), page->size());
        Note(root, page, places);
      }
      continue;
    }
    if (const auto* grid = qobject_cast<const QTableView*>(c)) {
      QList<int>& widths = places.columns[grid];
      for (int k = 0; k < grid->horizontalHeader()->count(); ++k) widths << grid->columnWidth(k);
    }
    if (!OwnParts(c)) Note(root, c, places);
  }
}

Places PlacesOf(const QWidget* scope) {
  Places places;
  Note(scope, scope, places);
  return places;
}

// The events a change of text sets going (a grid's fit, the layouts after
// it) run.
void Settle() {
  for (int k = 0; k < 4; ++k) QApplication::processEvents();
}

// The text boxes of `sheet` a user types into (the text fields of number
// boxes and lists are parts of their own).
QList<QPointer<QLineEdit>> TypedBoxes(QWidget* sheet) {
  QList<QPointer<QLineEdit>> boxes;
  for (QLineEdit* box : sheet->findChildren<QLineEdit*>()) {
    const QWidget* owner = box->parentWidget();
    if (qobject_cast<const QAbstractSpinBox*>(owner) != nullptr || qobject_cast<const QComboBox*>(owner) != nullptr)
      continue;
    boxes << box;
  }
  return boxes;
}

bool TakesTyping(const QLineEdit* box) {
  return box != nullptr && box->isVisible() && box->isEnabled() && !box->isReadOnly() &&
         (box->focusPolicy() & Qt::ClickFocus) != 0;
}

// The characters tried in a box: every sign, digit and letter, the
// half-width katakana and a few full-width characters.
QStringList Candidates() {
  QStringList out;
  for (char16_t c = 0x21; c < 0x7F; ++c) out << QString(QChar(c));
  for (char16_t c : {u'ｱ', u'ﾑ', u'ﾜ', u'ﾟ', u'Ｗ', u'＠', u'０', u'漢', u'あ', u'ア', u'■'}) out << QString(QChar(c));
  return out;
}

// The widest text `box` (which has the focus) takes of one character typed
// over and over: each candidate typed alone over the box's text tells
// whether the box takes it; of those it takes, the widest of the single
// width and of the double width characters, typed until the box is full.
// (more than any box of the sheets takes)
constexpr int kLongestFill = 80;

QString WidestFill(const QPointer<QLineEdit>& box, const QFontMetrics& fm) {
  QString half;
  QString full;
  for (const QString& c : Candidates()) {
    PressKey(Qt::Key_A, Qt::ControlModifier);
    Type(c);
    if (box == nullptr || !box->hasFocus()) return {};
    if (box->text() != c) continue;
    QString& widest = c.at(0).unicode() < 0x3000 || (c.at(0).unicode() >= 0xFF61 && c.at(0).unicode() <= 0xFF9F) ? half : full;
    if (widest.isEmpty() || fm.horizontalAdvance(c) > fm.horizontalAdvance(widest)) widest = c;
  }
  QString fill;
  for (const QString& c : {half, full}) {
    if (c.isEmpty()) continue;
    PressKey(Qt::Key_A, Qt::ControlModifier);
    Type(c.repeated(kLongestFill));
    if (box == nullptr || !box->hasFocus()) return {};
    if (fm.horizontalAdvance(box->text()) > fm.horizontalAdvance(fill)) fill = box->text();
  }
  return fill;
}


}  // namespace

QStringList MovesWhileTyping(QWidget* scope, QWidget* sheet, const QString& text) {
  QStringList faults;
  const QList<QPointer<QLineEdit>> boxes = TypedBoxes(sheet);
  ModalCloser closer(QApplication::activeModalWidget());
  for (const QPointer<QLineEdit>& box : boxes) {
    if (!TakesTyping(box)) continue;
    if (!ClickInto(box) || !box->hasFocus()) continue;
    const QString was = box->text();
    PressKey(Qt::Key_A, Qt::ControlModifier);
    Settle();
    const Places before = PlacesOf(scope);
    Type(text);
    Settle();
    const Places after = PlacesOf(scope);
    const QString typed = box != nullptr ? box->text() : QString();
    const qsizetype found = faults.size();
    for (auto it = before.at.begin(); it != before.at.end(); ++it) {
      const QRect now = after.at.value(it.key());
      if (after.at.contains(it.key()) && now == it.value()) continue;
      faults << QString("typing \"%1\" into %2 moves %3 from %4 to %5")
                    .arg(typed, Name(box), Name(it.key()), Rect(it.value()),
                         after.at.contains(it.key()) ? Rect(now) : QStringLiteral("out of sight"));
    }
    for (auto it = before.columns.begin(); it != before.columns.end(); ++it) {
      const QList<int> now = after.columns.value(it.key());
      for (int k = 0; k < it.value().size() && k < now.size(); ++k)
        if (now[k] != it.value()[k])
          faults << QString("typing \"%1\" into %2 makes column %3 of %4 %5 wide (was %6)")
                        .arg(typed, Name(box))
                        .arg(k)
                        .arg(Name(it.key()))
                        .arg(now[k])
                        .arg(it.value()[k]);
    }
    // (the first few of one box's moves tell the fault)
    constexpr qsizetype kShown = 4;
    if (faults.size() - found > kShown) {
      const qsizetype more = faults.size() - found - kShown;
      faults.erase(faults.begin() + found + kShown, faults.end());
      faults << QString("... and %1 more with %2").arg(more).arg(Name(box));
    }
    // The box's own text back, as a user types it.
    if (box == nullptr || !box->hasFocus()) continue;
    PressKey(Qt::Key_A, Qt::ControlModifier);
    if (was.isEmpty()) PressKey(Qt::Key_Backspace);
    else Type(was);
    Settle();
  }
  return faults;
}

QStringList CutWhenFilled(QWidget* sheet) {
  QStringList faults;
  const QTableView* anyGrid = sheet->findChild<QTableView*>();
  if (anyGrid == nullptr) return faults;
  const QFontMetrics fm(anyGrid->font());
  // The widths of the grids' columns as the sheet first shows them.
  QMap<QPointer<const QTableView>, QList<int>> first;
  for (const QTableView* g : Grids(sheet)) {
    QList<int>& widths = first[g];
    for (int c = 0; c < g->model()->columnCount(g->rootIndex()); ++c) widths << g->columnWidth(c);
  }
  // (each fault once, after what first made it)
  QSet<QString> found;
  const auto check = [&](const QString& what) {
    QStringList now = NarrowColumns(sheet);
    for (auto it = first.cbegin(); it != first.cend(); ++it) {
      const QTableView* g = it.key();
      for (int c = 0; g != nullptr && c < it.value().size() && c < g->model()->columnCount(g->rootIndex()); ++c)
        if (g->columnWidth(c) != it.value()[c])
          now << QString("column %1 of %2 is %3 wide, %4 as the sheet first showed it")
                     .arg(c)
                     .arg(Name(g))
                     .arg(g->columnWidth(c))
                     .arg(it.value()[c]);
    }
    for (const QString& f : now)
      if (!found.contains(f)) {
        found.insert(f);
        faults << QString("%1: %2").arg(what, f);
      }
  };
  QList<QPointer<QComboBox>> choosers;
  QList<QPointer<QComboBox>> lists;
  for (QComboBox* c : sheet->findChildren<QComboBox*>())
    (c->count() > 0 && c->itemText(0) == QStringLiteral("CH1") ? choosers : lists) << c;
  int channels = 0;
  for (const QPointer<QComboBox>& c : choosers)
    if (c->isVisible() && c->isEnabled()) channels = std::max(channels, static_cast<int>(c->count()));
  if (channels == 0) return faults;
  ModalCloser closer(QApplication::activeModalWidget());
  QMap<const QLineEdit*, QString> fills;
  for (int ch = 0; ch < channels; ++ch) {
    const QString channel = QString("CH%1").arg(ch + 1);
    for (const QPointer<QComboBox>& c : choosers)
      if (c != nullptr && c->isVisible() && c->isEnabled() && ch < c->count() && c->currentIndex() != ch)
        hands_detail::PickItem(c, ch);
    Settle();
    for (const QPointer<QComboBox>& list : lists) {
      if (list == nullptr || !list->isVisible() || !list->isEnabled() || list->count() == 0) continue;
      int widest = 0;
      for (int i = 1; i < list->count(); ++i)
        if (fm.horizontalAdvance(list->itemText(i)) > fm.horizontalAdvance(list->itemText(widest))) widest = i;
      // (the program may refuse the choice, or put another in its place)
      if (list->currentIndex() != widest) hands_detail::PickItem(list, widest);
      Settle();
      if (list != nullptr)
        check(QString("%1, \"%2\" chosen in %3").arg(channel, list->itemText(widest), Name(list)));
    }
    for (const QPointer<QLineEdit>& box : TypedBoxes(sheet)) {
      if (!TakesTyping(box) || !ClickInto(box) || !box->hasFocus()) continue;
      if (!fills.contains(box)) fills[box] = WidestFill(box, fm);
      if (box == nullptr || !box->hasFocus()) continue;
      PressKey(Qt::Key_A, Qt::ControlModifier);
      Type(fills[box]);
      Settle();
      const QString typed = box->text();
      check(QString("%1, \"%2\" typed into %3").arg(channel, typed, Name(box)));
      PressKey(Qt::Key_Tab);
      Settle();
      check(QString("%1, \"%2\" typed into %3 and left").arg(channel, typed, Name(box)));
    }
  }
  return faults;
}

QString ShotsFolder() { return qEnvironmentVariable("KIPTEL_LAYOUT_SHOTS"); }

bool Shot(QWidget* w, const QString& name) {
  const QString folder = ShotsFolder();
  if (folder.isEmpty()) return true;
  if (!QDir().mkpath(folder)) return false;
  QApplication::processEvents();
  QString file = name;
  file.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>| ]")), QStringLiteral("_"));
  return w->grab().save(QDir(folder).filePath(file + QStringLiteral(".png")), "PNG");
}

}  // namespace kiptel::testing

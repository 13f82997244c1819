// Tab in the order the screen shows; see taborder.h.
#include "app/services/qt/focus/taborder.h"

#include "app/services/qt/keys/appfilter.h"
#include "app/services/qt/keys/sheetkeys.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <utility>

namespace kiptel::ui {

namespace {

constexpr char kOwnOrder[] = "kiptelOwnTabOrder";
constexpr char kInColumns[] = "kiptelListInColumns";
constexpr char kOptionWatched[] = "kiptelTabOrderOptionWatched";

// Controls that overlap by no more than this (in pixels) along an axis
// stand apart along it: the edges of neighbours laid out with no room
// between them may meet.
constexpr int kSlack = 2;

bool FlowedInColumns(const QWidget* w) { return w->property(kInColumns).toBool(); }

bool IsStop(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr;
}

// A part of the screen whose controls go together: a frame, a tab set, the
// page of a scroll area, a list set out in columns.
bool IsGroup(const QWidget* w) {
  return qobject_cast<const QGroupBox*>(w) != nullptr || qobject_cast<const QTabWidget*>(w) != nullptr ||
         qobject_cast<const QScrollArea*>(w) != nullptr || FlowedInColumns(w);
}

// A widget of the pane's own, not another window nor a child window of a
// child area inside it.
bool Own(const QWidget* w) { return !w->isWindow() && qobject_cast<const QMdiSubWindow*>(w) == nullptr; }

struct Item {
  QWidget* w;
  QRect at;
};
using Items = QList<Item>;

// The stops and groups below `under` that the screen shows (not those inside
// a stop or a group), with their places in `origin`.
void Collect(const QWidget* pane, QWidget* origin, const QWidget* under, Items& items) {
  for (QObject* o : under->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w == nullptr || !Own(w) || !w->isVisibleTo(pane)) continue;
    if (IsGroup(w) || IsStop(w)) {
      items << Item{w, QRect(w->mapTo(origin, QPoint(0, 0)), w->size())};
      continue;
    }
    Collect(pane, origin, w, items);
  }
}

// `items` split along one axis (`down`: rows, else columns): items whose
// extents along it overlap go into one run.
QList<Items> Runs(Items items, bool down) {
  const auto from = [down](const Item& i) { return down ? i.at.top() : i.at.left(); };
  const auto to = [down](const Item& i) { return down ? i.at.top() + i.at.height() : i.at.left() + i.at.width(); };
  std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) { return from(a) < from(b); });
  QList<Items> runs;
  int end = INT_MIN;
  for (const Item& i : items) {
    if (runs.isEmpty() || from(i) >= end - kSlack) {
      runs.append(Items{});
      end = to(i);
    } else {
      end = std::max(end, to(i));
    }
    runs.last() << i;
  }
  return runs;
}

// Rows from top to bottom, in each the columns from left to right, each
// column in its rows again: a control that spans rows beside others stands
// before them, and controls of one row that do not stand exactly level
// stay one row.
void Sort(Items& items) {
  if (items.size() < 2) return;
  for (bool down : {true, false}) {
    QList<Items> runs = Runs(items, down);
    if (runs.size() < 2) continue;
    items.clear();
    for (Items& run : runs) {
      Sort(run);
      items << run;
    }
    return;
  }
  // (they overlap every way: by their middles)
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    const QPoint ca = a.at.center();
    const QPoint cb = b.at.center();
    return ca.y() != cb.y() ? ca.y() < cb.y() : ca.x() < cb.x();
  });
}

// A list set out in columns: its columns (the controls that stand one below
// the other) from left to right, each from the top.
void SortDownColumns(Items& items) {
  QList<Items> columns = Runs(items, false);
  items.clear();
  for (Items& column : columns) {
    Sort(column);
    items << column;
  }
}

void Order(const QWidget* pane, QWidget* container, QList<QWidget*>& out);

// `w` and what goes with it: a group's controls in their order, a control's
// parts after it.
void Expand(const QWidget* pane, QWidget* w, QList<QWidget*>& out) {
  if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
    if (QTabBar* bar = tabs->tabBar(); IsStop(bar) && bar->isVisibleTo(pane)) out << bar;
    QWidget* page = tabs->currentWidget();
    if (page == nullptr || !page->isVisibleTo(pane)) return;
    if (IsGroup(page) || IsStop(page)) Expand(pane, page, out);
    else Order(pane, page, out);
    return;
  }
  // (a frame that takes the focus itself comes before its controls)
  if (IsStop(w)) out << w;
  if (auto* area = qobject_cast<QScrollArea*>(w)) {
    if (QWidget* page = area->widget(); page != nullptr && page->isVisibleTo(pane)) Order(pane, page, out);
    return;
  }
  if (qobject_cast<QGroupBox*>(w) != nullptr || FlowedInColumns(w)) {
    Order(pane, w, out);
    return;
  }
  for (QWidget* part : w->findChildren<QWidget*>())
    if (IsStop(part) && part->isVisibleTo(pane) && part->window() == pane->window()) out << part;
}

void Order(const QWidget* pane, QWidget* container, QList<QWidget*>& out) {
  Items items;
  Collect(pane, container, container, items);
  if (FlowedInColumns(container)) SortDownColumns(items);
  else Sort(items);
  for (const Item& i : items) Expand(pane, i.w, out);
}

// The chosen option of the group of `b` (its button group, else the options
// of its parent that exclude each other), or null.
const QAbstractButton* ChosenOfGroup(const QRadioButton* b) {
  if (const QButtonGroup* g = b->group()) return g->exclusive() ? g->checkedButton() : nullptr;
  if (!b->autoExclusive() || b->parentWidget() == nullptr) return nullptr;
  for (const QRadioButton* o : b->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
    if (o->autoExclusive() && o->group() == nullptr && o->isChecked()) return o;
  return nullptr;
}

// Of a group of options with a choice, the chosen one alone is a stop, as
// Qt makes it once the group has had the focus: before that every option
// took Tab, and Tab onto one not chosen went on to the chosen one (the
// keyboard's rules), back to where the group stands.
void OneStopPerOptionGroup(const QWidget* pane) {
  for (QRadioButton* b : pane->findChildren<QRadioButton*>()) {
    const Qt::FocusPolicy policy = b->focusPolicy();
    if (policy == Qt::NoFocus || b->window() != pane->window() || !b->isCheckable()) continue;
    const QAbstractButton* chosen = ChosenOfGroup(b);
    if (chosen == nullptr) continue;
    const auto want = static_cast<Qt::FocusPolicy>(chosen == b ? policy | Qt::TabFocus : policy & ~Qt::TabFocus);
    if (want != policy) b->setFocusPolicy(want);
  }
}

// Qt's own dialogs (files, messages, printing), which keep their order.
bool QtsOwnDialog(const QWidget* window) {
  return qobject_cast<const QFileDialog*>(window) != nullptr || qobject_cast<const QMessageBox*>(window) != nullptr ||
         window->inherits("QAbstractPrintDialog") || window->inherits("QPageSetupDialog") ||
         window->inherits("QPrintPreviewDialog");
}

// The pane of `w` whose order follows the rule; null for a pop-up, Qt's own
// dialogs, a window that keeps its own order and the main window around the
// child area (its child windows have their own orders).
QWidget* RuledPane(QWidget* w) {
  QWidget* pane = PaneOf(w);
  QWidget* window = pane->window();
  if ((window->windowFlags() & Qt::Popup) == Qt::Popup || QtsOwnDialog(window)) return nullptr;
  if (pane->property(kOwnOrder).toBool() || window->property(kOwnOrder).toBool()) return nullptr;
  if (pane->findChild<QMdiArea*>() != nullptr) return nullptr;
  return pane;
}

// A widget whose showing, hiding, move or size can change the order of its
// pane: a control Tab stops at, a group, or one that holds other widgets;
// not a window or a child window (moved whole), nor, as it moves, the page a
// scroll area scrolls.
bool Placed(const QWidget* w, QEvent::Type type) {
  if (w->isWindow() || qobject_cast<const QMdiSubWindow*>(w) != nullptr) return false;
  if (type == QEvent::Move && w->parentWidget() != nullptr)
    if (const auto* area = qobject_cast<const QScrollArea*>(w->parentWidget()->parentWidget());
        area != nullptr && area->widget() == w)
      return false;
  if (IsStop(w) || IsGroup(w)) return true;
  for (const QObject* o : w->children())
    if (o->isWidgetType()) return true;
  return false;
}

class ScreenTabOrderRule : public QObject {
 public:
  explicit ScreenTabOrderRule(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    switch (e->type()) {
      case QEvent::KeyPress: {
        // A Tab before the events under way have run: what they changed is
        // ordered first.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
          if (QWidget* pane = PaneOf(w); pending_.contains(pane)) Order(pane);
        return false;
      }
      case QEvent::Show:
        // A window (or a child window) as it shows, laid out: the control a
        // window gives the focus to first is its first in the order.
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr) {
          Order(PaneOf(w));
          return false;
        }
        [[fallthrough]];
      case QEvent::Hide:
      case QEvent::Move:
      case QEvent::Resize:
        if (Placed(w, e->type())) Later(PaneOf(w));
        return false;
      default:
        return false;
    }
  }

 private:
  void Order(QWidget* pane) {
    pending_.removeAll(pane);
    QWidget* ruled = RuledPane(pane);
    if (ruled == nullptr) return;
    OrderTabByScreen(ruled);
    // Another option chosen changes which one of its group Tab stops at.
    for (QRadioButton* b : ruled->findChildren<QRadioButton*>()) {
      if (b->property(kOptionWatched).toBool()) continue;
      b->setProperty(kOptionWatched, true);
      connect(b, &QAbstractButton::toggled, this, [this, b] { Later(PaneOf(b)); });
    }
  }
  // `pane` ordered once the events under way have run, with every other
  // pane whose controls changed meanwhile.
  void Later(QWidget* pane) {
    if (!pending_.contains(pane)) pending_ << pane;
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          posted_ = false;
          // (a pane not shown is ordered as it shows)
          for (const QPointer<QWidget>& p : std::exchange(pending_, {}))
            if (p != nullptr && p->isVisible()) Order(p);
        },
        Qt::QueuedConnection);
  }

  QList<QPointer<QWidget>> pending_;
  bool posted_ = false;
};

}  // namespace

void InstallScreenTabOrder() {
  InstallAppFilterOnce(QStringLiteral("kiptelScreenTabOrder"),
                       [](QObject* app) { return new ScreenTabOrderRule(app); });
}

void KeepOwnTabOrder(QWidget* window) { window->setProperty(kOwnOrder, true); }

void FlowsInColumns(QWidget* frame) { frame->setProperty(kInColumns, true); }

QList<QWidget*> ScreenTabOrder(QWidget* pane) {
  QList<QWidget*> out;
  if (pane == nullptr) return out;
  if (IsGroup(pane)) Expand(pane, pane, out);
  else Order(pane, pane, out);
  return out;
}

void OrderTabByScreen(QWidget* pane) {
  if (pane == nullptr || pane->property(kOwnOrder).toBool()) return;
  OneStopPerOptionGroup(pane);
  const QList<QWidget*> order = ScreenTabOrder(pane);
  if (order.size() < 2) return;
  // The order Tab goes now, the shown stops of the pane in its chain.
  QList<QWidget*> now;
  const QSet<QWidget*> ordered(order.begin(), order.end());
  for (QWidget* w = pane->nextInFocusChain(); w != nullptr && w != pane; w = w->nextInFocusChain())
    if (ordered.contains(w)) now << w;
  if (now == order) return;
  for (int i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

}  // namespace kiptel::ui

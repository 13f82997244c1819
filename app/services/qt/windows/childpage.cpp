// A child window's controls on a page that scrolls, and a scroll area that
// follows the focus and the cells moved to; see childpage.h.
#include "app/services/qt/windows/childpage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/services/qt/focus/focusreturn.h"

namespace kiptel::ui {

namespace {

// Follows, for one scroll area, the focus and the current cells of the
// grids and lists on its page (see FollowFocusAndCells).
class Follower : public QObject {
 public:
  explicit Follower(QScrollArea* area) : QObject(area), area_(area) {
    Followers().insert(area, this);
    HearFocusMoves();
    area->installEventFilter(this);
  }
  ~Follower() override { Followers().remove(area_); }

  // The followers of the areas around the control the focus moved to are
  // told, inner first: one connection for all the areas of the program (a
  // window of many sheets would have each sheet hear every move). The focus
  // coming back to the control that had it, from the control's own
  // drop-down as it closes or as its window becomes active again, is no
  // move: the page stays where the user has it. (Followed, it was scrolled
  // back to the control once the events had run, also after a scroll of
  // the user's handled before them, as a busy machine hands over the
  // window system's events together: the page jumped away from where the
  // user had just scrolled.)
  static void FocusMovedTo(QWidget* from, QWidget* now) {
    // (the control the focus left as its window became inactive)
    static QPointer<QWidget> left;
    if (now == nullptr) {
      left = from;
      return;
    }
    const QWidget* was = from != nullptr ? from : left.data();
    left = nullptr;
    if (PartOf(was, now)) return;
    for (QWidget* w = now; w != nullptr; w = w->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(w))
        if (Follower* f = Followers().value(area, nullptr)) f->FocusMoved(from, now);
  }

 protected:
  // A key a grid or list of the page leaves unused at its edge (Right in its
  // last column) comes on to the area, which would scroll the page by it and
  // take the grid's current cell out of view: the cell stays in view.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == area_ && e->type() == QEvent::Resize) AfterResize();
    // A sheet of a tab set chosen again (put away, not only hidden with its
    // window) shows from its start, as a sheet chosen for the first time
    // does: the control its focus goes to comes into view from there, not
    // from where the sheet was left (the user's scroll to a button at its
    // foot, its right edge).
    if (o == area_ && e->type() == QEvent::Hide) putAway_ = area_->isHidden();
    if (o == area_ && e->type() == QEvent::Show && putAway_) {
      putAway_ = false;
      area_->horizontalScrollBar()->setValue(0);
      area_->verticalScrollBar()->setValue(0);
    }
    if (o != area_ || e->type() != QEvent::KeyPress || area_->widget() == nullptr) return false;
    // (the keys the area scrolls by; the others go on to the window)
    auto* key = static_cast<QKeyEvent*>(e);
    const int k = key->key();
    if (!key->matches(QKeySequence::MoveToPreviousPage) && !key->matches(QKeySequence::MoveToNextPage) &&
        k != Qt::Key_Up && k != Qt::Key_Down && k != Qt::Key_Left && k != Qt::Key_Right)
      return false;
    auto* view = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    if (view == nullptr || !area_->widget()->isAncestorOf(view)) return false;
    ShowCell(view, view->currentIndex());
    e->accept();
    return true;
  }

 private:
  void FocusMoved(QWidget* /*from*/, QWidget* now) {
    QWidget* page = area_->widget();
    if (now == nullptr || page == nullptr || !page->isAncestorOf(now)) return;
    auto* view = qobject_cast<QAbstractItemView*>(now);
    if (view != nullptr) FollowCells(view);
    // (a click: what the user clicked shows where it is)
    if (QApplication::mouseButtons() != Qt::NoButton) return;
    QPointer<QWidget> to(now);
    // Once the focus change and the scrolling of the control's own are done.
    QMetaObject::invokeMethod(
        this,
        [this, to, scrolls = UserScrolls()] {
          // (not where the user has scrolled since)
          if (to == nullptr || !to->hasFocus() || UserScrolls() != scrolls) return;
          ScrollIntoView(to);
          if (auto* v = qobject_cast<QAbstractItemView*>(to.data())) ShowCell(v, v->currentIndex());
        },
        Qt::QueuedConnection);
  }

  // The area made larger or smaller (the window resized, its sheet
  // arranged anew): the control that has the focus on its page, and the
  // current cell of a grid there, in view again once the layouts have run.
  void AfterResize() {
    if (resized_) return;
    resized_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, scrolls = UserScrolls()] {
          resized_ = false;
          if (UserScrolls() != scrolls) return;
          QWidget* focus = QApplication::focusWidget();
          QWidget* page = area_->widget();
          if (focus == nullptr || page == nullptr || !page->isAncestorOf(focus) || !focus->isVisible()) return;
          ScrollIntoView(focus);
          if (auto* v = qobject_cast<QAbstractItemView*>(focus)) ShowCell(v, v->currentIndex());
        },
        Qt::QueuedConnection);
  }

  // The cells `view` moves to while it has the focus come into view.
  void FollowCells(QAbstractItemView* view) {
    static const char* const kFollowed = "kiptelPageFollowsCells";
    if (view->selectionModel() == nullptr || view->property(kFollowed).toBool()) return;
    view->setProperty(kFollowed, true);
    QPointer<QAbstractItemView> v(view);
    // (after the view's own scrolling to the cell, which it connected first)
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, v](const QModelIndex& cell) {
      if (v != nullptr && v->hasFocus()) ShowCell(v, cell);
    });
  }

  // The part of `cell` that `view` shows scrolled into the area's view:
  // whole where it fits, else from its start as far as the view reaches.
  void ShowCell(QAbstractItemView* view, const QModelIndex& cell) {
    QWidget* page = area_->widget();
    if (!cell.isValid() || page == nullptr || !page->isAncestorOf(view)) return;
    const QRect shown = view->visualRect(cell) & view->viewport()->rect();
    if (shown.isEmpty()) return;
    const QRect onPage(view->viewport()->mapTo(page, shown.topLeft()), shown.size());
    Show(area_->horizontalScrollBar(), onPage.left(), onPage.width(), area_->viewport()->width());
    Show(area_->verticalScrollBar(), onPage.top(), onPage.height(), area_->viewport()->height());
  }
  // `bar` moved the least that shows `length` pixels from `from` on the page
  // in a view `room` pixels long (as many as fit, from `from`).
  static void Show(QScrollBar* bar, int from, int length, int room) {
    if (from < bar->value() || length > room) bar->setValue(from);
    else if (from + length > bar->value() + room) bar->setValue(from + length - room);
  }

  // Whether `w` is `control` or lies in a window of its own (its drop-down).
  static bool PartOf(const QWidget* w, const QWidget* control) {
    for (; w != nullptr; w = w->parentWidget())
      if (w == control) return true;
    return false;
  }

  static QHash<const QScrollArea*, Follower*>& Followers() {
    static QHash<const QScrollArea*, Follower*> followers;
    return followers;
  }
  // (once for each application object)
  static void HearFocusMoves() {
    static QPointer<QApplication> heard;
    if (heard == qApp || qApp == nullptr) return;
    heard = qApp;
    connect(qApp, &QApplication::focusChanged, qApp, &Follower::FocusMovedTo);
  }

  QScrollArea* area_;
  bool resized_ = false;
  bool putAway_ = false;  // hidden on its own (a sheet another one replaced)
};

class PageArea : public QScrollArea {
 public:
  explicit PageArea(QWidget* window) : QScrollArea(window) {
    setObjectName(QStringLiteral("kiptelPageArea"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // The area only scrolls: Tab goes through the page's controls, not to
    // the area, which would take the focus and show none.
    setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("kiptelPage"));
    setWidget(page);
    FollowFocusAndCells(this);
  }

  // The page whole: a scroll area cuts its own size hint down to a few
  // dozen lines of text, and the window would open smaller than it needs.
  QSize sizeHint() const override {
    const int frame = 2 * frameWidth();
    return (widget() != nullptr ? widget()->sizeHint() : QSize()) + QSize(frame, frame);
  }
};

}  // namespace

void FollowFocusAndCells(QScrollArea* area) { new Follower(area); }

QWidget* ScrollingPage(QWidget* window) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* area = new PageArea(window);
  layout->addWidget(area);
  return area->widget();
}

}  // namespace kiptel::ui

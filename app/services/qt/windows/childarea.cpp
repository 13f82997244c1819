#include "app/services/qt/windows/childarea.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace kiptel::ui {

namespace {

// The BuildingInTurns alive: while there are any, BuildTurn takes a turn.
int buildingInTurns = 0;

// Places `sub` in its child area: the program's window (at `placed`, the
// place the program gave it last, or not placed yet) at the size `size`
// gives for the area; a window the user has sized or moved at its own. In
// a smaller area either shrinks and moves back in.
void Place(QMdiSubWindow* sub, QRect& placed, const std::function<QSize(const QSize&)>& size) {
  if (sub == nullptr || sub->mdiArea() == nullptr) return;
  const QRect area = sub->mdiArea()->viewport()->rect();
  if (sub->isMaximized() || sub->isMinimized()) return;
  const bool programs = !placed.isValid() || sub->geometry() == placed;
  QRect r = sub->geometry();
  r.setSize((programs ? size(area.size()) : r.size()).boundedTo(area.size()));
  r.moveRight(std::min(r.right(), area.right()));
  r.moveBottom(std::min(r.bottom(), area.bottom()));
  r.moveLeft(std::max(r.left(), 0));
  r.moveTop(std::max(r.top(), 0));
  if (r != sub->geometry()) sub->setGeometry(r);
  if (programs) placed = sub->geometry();
}

// Places one window again whenever its child area changes its size, and
// once a window that opened maximised is restored.
class AreaFollower : public QObject {
 public:
  // (a child of the window's widget, whose size `size` may ask: it goes
  // with the widget, before the frame)
  AreaFollower(QMdiSubWindow* sub, std::function<QSize(const QSize&)> size)
      : QObject(sub->widget() != nullptr ? static_cast<QObject*>(sub->widget()) : sub), sub_(sub), size_(std::move(size)) {
    if (sub->mdiArea() != nullptr) sub->mdiArea()->viewport()->installEventFilter(this);
    sub->installEventFilter(this);
    Place(sub_, placed_, size_);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (sub_ == nullptr || sub_->mdiArea() == nullptr) return false;
    if (e->type() == QEvent::Resize && watched == sub_->mdiArea()->viewport()) Place(sub_, placed_, size_);
    // A window that opened maximised (in place of a maximised one) and is
    // restored takes the place one that opened so takes, once the restore
    // has given it back its former size.
    if (e->type() == QEvent::WindowStateChange && watched == sub_ && !placed_.isValid())
      QTimer::singleShot(0, this, [this] { Place(sub_, placed_, size_); });
    return false;
  }

 private:
  QPointer<QMdiSubWindow> sub_;
  std::function<QSize(const QSize&)> size_;
  QRect placed_;
};

// A child window's frame that keeps the focus through a change between
// maximised and shown normally.
class ChildFrame : public QMdiSubWindow {
 public:
  ChildFrame() {
    // A click on the frame (its title bar and its buttons, its window menu's
    // icon, its edges) takes the focus from the control of the window that
    // has it, and the frame hands it straight back: the box left runs its
    // checks and, given the focus again, selects its whole text. While a
    // control of the window has the focus, the frame takes none from a
    // click; the click still does what it does on the frame. (A window not
    // active takes the focus as Qt's frame does: its control comes back.)
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      const bool inside = now != nullptr && now != this && isAncestorOf(now);
      setFocusPolicy(inside ? Qt::TabFocus : Qt::StrongFocus);
    });
  }

 protected:
  void changeEvent(QEvent* e) override {
    // (the frame's own notes of its state, sent while it changes, change
    // nothing)
    auto* change = e->type() == QEvent::WindowStateChange ? static_cast<QWindowStateChangeEvent*>(e) : nullptr;
    if (change == nullptr || change->isOverride() || keeping_) {
      QMdiSubWindow::changeEvent(e);
      return;
    }
    // (a window minimised or coming back from it shows no control: the
    // focus goes as Qt's frame sends it)
    QPointer<QWidget> had;
    if (((change->oldState() | windowState()) & Qt::WindowMinimized) == 0)
      if (QWidget* focus = QApplication::focusWidget(); focus == this || isAncestorOf(focus)) had = focus;
    keeping_ = had != nullptr;
    QMdiSubWindow::changeEvent(e);
    keeping_ = false;
    // (the frame's own memo of a control, left from an earlier time the
    // window was left, may have taken it)
    if (had != nullptr && !had->hasFocus() && had->isVisible() && had->isEnabled() && (had == this || isAncestorOf(had)))
      had->setFocus(Qt::OtherFocusReason);
  }
  // The frame hides itself while its state changes; the control in it keeps
  // the focus meanwhile instead of handing it on.
  bool focusNextPrevChild(bool next) override { return keeping_ || QMdiSubWindow::focusNextPrevChild(next); }

 private:
  bool keeping_ = false;
};

}  // namespace

QMdiSubWindow* NewChildFrame(QWidget* widget) {
  auto* frame = new ChildFrame;
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->setWidget(widget);
  return frame;
}

void FollowChildArea(QMdiSubWindow* sub, std::function<QSize(const QSize& area)> size) {
  if (sub != nullptr && sub->mdiArea() != nullptr) new AreaFollower(sub, std::move(size));
}

void BringIntoSight(QWidget* control) {
  if (control == nullptr) return;
  for (QWidget* w = control; w != nullptr; w = w->parentWidget()) {
    auto* sub = qobject_cast<QMdiSubWindow*>(w);
    if (sub == nullptr && !w->isWindow()) continue;
    if (w->isMinimized()) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    if (sub != nullptr && sub->mdiArea() != nullptr && sub->mdiArea()->activeSubWindow() != sub)
      sub->mdiArea()->setActiveSubWindow(sub);
    if (w->isWindow()) break;
  }
}

BuildingInTurns::BuildingInTurns() { ++buildingInTurns; }
BuildingInTurns::~BuildingInTurns() { --buildingInTurns; }

void BuildTurn() {
  if (buildingInTurns > 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace kiptel::ui

// The focus after a dialog; see focusreturn.h.
#include "app/services/qt/focus/focusreturn.h"

#include "app/services/qt/keys/appfilter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kiptel::ui {

namespace {

bool Reachable(const QWidget* w) { return w != nullptr && w->isVisible() && w->isEnabled(); }

// The user's scrolls so far (UserScrolls).
int userScrolls = 0;

// Marks a control given the focus back after its leaving opened a window
// (ComesBackAfterLeaving).
const char* const kBackAfterLeaving = "kiptelBackAfterLeaving";
// Marks a control while LeaveAndComeBack gives it the focus back after a
// leaving that said nothing (ComingBackUnmoved).
const char* const kBackUnmoved = "kiptelBackUnmoved";

bool TakesTab(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->focusProxy() == nullptr && Reachable(w);
}

// A ring in the highlight colour just inside a control that has the focus
// (a grid or list, a button), above its cells, headings or face; it lets the
// mouse through.
class FocusRing : public QFocusFrame {
 public:
  explicit FocusRing(QWidget* view) : QFocusFrame(view) {
    setObjectName(QStringLiteral("kiptelFocusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void Follow() {
    setGeometry(parentWidget()->rect());
    // Only the ring itself covers the view.
    const int w = kWidth;
    setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(w, w, -w, -w))));
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
  }

 private:
  static constexpr int kWidth = 2;
};

// The heading bar of a grid on the page of `area` that its edge cuts as it
// is scrolled now (in sight in part); null when none.
const QHeaderView* CutHeading(const QScrollArea* area) {
  const QWidget* port = area->viewport();
  for (const QTableView* grid : area->widget()->findChildren<const QTableView*>()) {
    const QHeaderView* bar = grid->horizontalHeader();
    if (!grid->isVisible() || !bar->isVisible()) continue;
    const QRect at(bar->mapTo(port, QPoint(0, 0)), bar->size());
    if ((at.top() < 0 && at.bottom() >= 0) || (at.top() < port->height() && at.bottom() >= port->height()))
      return bar;
  }
  return nullptr;
}

// `bar` moved the least that shows `length` pixels from `from` in a view
// `room` pixels long, with air round them as room allows; of a span longer
// than the view, as much as fits from its start, with the air before it
// (the frame around a row of controls, the page's edge).
void ShowSpan(QScrollBar* bar, int from, int length, int room) {
  constexpr int kAir = 20;
  if (length > room) {
    bar->setValue(from - kAir);
    return;
  }
  const int air = std::clamp((room - length) / 2, 0, kAir);
  if (from - air < bar->value()) bar->setValue(from - air);
  else if (from + length + air > bar->value() + room) bar->setValue(from + length + air - room);
}

// Where the row of `w` starts on `page`, across: the left edge of the
// controls beside it at its left in its frame (the caption that names it),
// else its own; a caption wider than half the room does not count.
int RowStart(const QWidget* w, const QWidget* page, int room) {
  const QWidget* frame = w->parentWidget();
  const QRect at(w->mapTo(page, QPoint(0, 0)), w->size());
  int start = at.left();
  if (frame == nullptr) return start;
  for (const QWidget* other : frame->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == w || !other->isVisible() || other->isWindow()) continue;
    const QRect o(other->mapTo(page, QPoint(0, 0)), other->size());
    if (o.right() < at.left() && o.top() <= at.bottom() && o.bottom() >= at.top() && at.left() - o.left() <= room / 2)
      start = std::min(start, o.left());
  }
  return start;
}

// `area` scrolled across to show `w` with the caption of its row: whole
// where they fit, with air as room allows; else from the caption (or, one
// wider than the view, from its own left edge) as far as the view reaches.
void ShowAcross(QScrollArea* area, QWidget* w) {
  const QWidget* page = area->widget();
  const int room = area->viewport()->width();
  const int start = RowStart(w, page, room);
  const int right = w->mapTo(page, QPoint(w->width(), 0)).x();
  ShowSpan(area->horizontalScrollBar(), start, right - start, room);
}

// The cell of a grid on the page of `area` that `w` puts its values into
// (ScrollsWithCell), from the top of the grid's heading bar down, on the
// page; empty when there is none or the grid does not show it.
QRect ShownCell(const QScrollArea* area, const QWidget* w) {
  auto* grid = qobject_cast<QTableView*>(w->property("kiptelCellOfGrid").value<QObject*>());
  auto* chooser = qobject_cast<QWidget*>(w->property("kiptelCellOfChooser").value<QObject*>());
  const QWidget* page = area->widget();
  if (grid == nullptr || chooser == nullptr || !grid->isVisible() || !page->isAncestorOf(grid)) return {};
  const int channel = chooser->property("currentIndex").toInt();
  if (channel < 0 || grid->model() == nullptr) return {};
  const int column = channel + w->property("kiptelCellOfFirst").toInt();
  const QRect cell =
      grid->visualRect(grid->model()->index(w->property("kiptelCellOfRow").toInt(), column)) & grid->viewport()->rect();
  if (cell.isEmpty()) return {};
  const QHeaderView* bar = grid->horizontalHeader();
  const QPoint at = grid->viewport()->mapTo(page, cell.topLeft());
  const int top = bar->isVisible() ? bar->mapTo(page, QPoint(0, 0)).y() : at.y();
  return QRect(QPoint(at.x(), top), QPoint(at.x() + cell.width() - 1, at.y() + cell.height() - 1));
}

// `area` scrolled to show `w` whole with air round it as room allows, but
// never so that it cuts a grid's heading bar where `w` shows without the
// air; where it shows only so, on until that bar is out of sight, `w` in
// sight still. Across, the caption of its row shows with it (ShowAcross).
// A box or list that shows a grid's cell brings that cell and the grid's
// heading bar into sight with it, where all of them fit.
void ScrollToShow(QScrollArea* area, QWidget* w) {
  const QSize room = area->viewport()->size();
  // (the whole control, not the spot its text cursor or current cell
  // stands on, as the area's own scrolling takes it)
  const QPoint centre = w->mapTo(area->widget(), w->rect().center());
  const int y = w->height() / 2 + std::clamp((room.height() - w->height()) / 2, 0, 20);
  QScrollBar* across = area->horizontalScrollBar();
  QScrollBar* down = area->verticalScrollBar();
  const int from = down->value();
  // (down only: across is ShowAcross's)
  const auto ensureDown = [&](int margin) {
    const int was = across->value();
    area->ensureVisible(centre.x(), centre.y(), 0, margin);
    across->setValue(was);
  };
  ensureDown(y);
  ShowAcross(area, w);
  if (const QRect cell = ShownCell(area, w); !cell.isEmpty()) {
    const QRect at(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
    const int top = std::min(cell.top(), at.top());
    const int bottom = std::max(cell.bottom(), at.bottom());
    if (bottom - top + 1 <= room.height()) {
      ShowSpan(down, top, bottom - top + 1, room.height());
      return;
    }
  }
  if (CutHeading(area) == nullptr) return;
  down->setValue(from);
  // (a pixel past its edge: the area takes the centre's distance from it)
  ensureDown(w->height() / 2 + 1);
  const QHeaderView* cut = CutHeading(area);
  if (cut == nullptr) return;
  const int top = cut->mapTo(area->viewport(), QPoint(0, 0)).y();
  if (top >= 0) return;  // (one at the bottom edge: the rows above it show)
  const int past = top + cut->height();
  if (w->mapTo(area->viewport(), QPoint(0, 0)).y() - past >= 0) down->setValue(down->value() + past);
}

}  // namespace

void ScrollIntoView(QWidget* w) {
  // (a layout that runs may ask for another: the parts of a sheet set one
  // below the other make its page taller)
  for (int pass = 0; pass < 3; ++pass) QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  for (QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(p);
    if (area == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(w)) continue;
    const QSize room = area->viewport()->size();
    if (w->width() > room.width() || w->height() > room.height()) {
      // Larger than the view: from its top (a grid's heading) and from the
      // caption of its row, or its own left edge (a grid's row captions).
      ShowAcross(area, w);
      const QRect at(w->mapTo(area->widget(), QPoint(0, 0)), w->size());
      ShowSpan(area->verticalScrollBar(), at.top(), at.height(), room.height());
      continue;
    }
    ScrollToShow(area, w);
  }
}

namespace {

// A control of a window's own that takes the focus only from a click (a
// label whose text a click selects): Tab does not stop at it, and it shows
// no focus.
bool NotAStop(const QWidget* w) {
  const Qt::FocusPolicy policy = w->focusPolicy();
  return policy != Qt::NoFocus && (policy & Qt::TabFocus) == 0 && !w->isWindow() &&
         qobject_cast<const QMdiSubWindow*>(w) == nullptr;
}

// A text of many lines that is only read shows no cursor: it shows the
// focus with the ring too.
bool ReadOnlyText(const QWidget* w) {
  if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) return p->isReadOnly();
  if (const auto* t = qobject_cast<const QTextEdit*>(w)) return t->isReadOnly();
  return false;
}

// (the drop-down of a list shows the focus on its chosen entry: a ring
// would cover the edges of its first and last entries)
bool Ringed(const QWidget* w) {
  if ((w->window()->windowFlags() & Qt::Popup) == Qt::Popup) return false;
  return qobject_cast<const QAbstractItemView*>(w) != nullptr || qobject_cast<const QPushButton*>(w) != nullptr ||
         ReadOnlyText(w);
}

FocusRing* RingOf(QWidget* view) {
  return view->findChild<FocusRing*>(QStringLiteral("kiptelFocusRing"), Qt::FindDirectChildrenOnly);
}

// Modal windows are open one above the other: each notes the focus below it.
class FocusReturn : public QObject {
 public:
  explicit FocusReturn(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // The user scrolls: a turn of the wheel, a press on a scroll bar. A
    // click's control is not brought into view after it any more.
    if (e->type() == QEvent::Wheel ||
        (e->type() == QEvent::MouseButtonPress && qobject_cast<QScrollBar*>(w) != nullptr)) {
      ++userScrolls;
      clicked_ = nullptr;
    }
    // A click whose press took the focus from a control whose leaving then
    // said something (a value it put right) goes no further: the user is
    // back in that control, and the button pressed does not act on its
    // release.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
      QPointer<QWidget> gone = pressGone_;
      pressGone_ = nullptr;
      releaseGone_ = nullptr;
      if (gone != nullptr && (gone == w || gone->isAncestorOf(w))) {
        releaseGone_ = w;
        return true;
      }
    }
    if (e->type() == QEvent::MouseButtonRelease && releaseGone_ == w) {
      releaseGone_ = nullptr;
      return true;
    }
    if (e->type() == QEvent::FocusIn) {
      // (the menu bar taking the keys, or a menu, is no control arrived at)
      if (qobject_cast<QMenuBar*>(w) == nullptr && (w->window()->windowFlags() & Qt::Popup) != Qt::Popup)
        leaving_ = nullptr;
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      if (NotAStop(w) && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
          reason != Qt::MenuBarFocusReason) {
        // Moved on once the focus change under way has ended.
        QPointer<QWidget> from(w);
        QTimer::singleShot(0, w, [from] {
          if (from == nullptr || !from->hasFocus()) return;
          FocusMemo memo;
          memo.Note(from);
          memo.Restore();
        });
        return false;
      }
      // The style draws the focus once a key moved it in the window: every
      // focus counts so, a click's and the program's too.
      QWidget* top = w->window();
      if (!top->testAttribute(Qt::WA_KeyboardFocusChange)) {
        top->setAttribute(Qt::WA_KeyboardFocusChange);
        w->update();
      }
      // A grid or list shows the focus only on its current cell, and many
      // have none until one is clicked; a dialog's default button looks the
      // same with the focus as without: a ring goes round the whole of it.
      // A control reached with Tab scrolls into view, whole where it fits,
      // whatever passed the focus on (the scroll areas see to it only when
      // the focus moves within them), once their own scrolling is done.
      if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
        QPointer<QWidget> reached(w);
        QMetaObject::invokeMethod(
            w,
            [reached, scrolls = UserScrolls()] {
              if (reached != nullptr && reached->hasFocus() && UserScrolls() == scrolls) ScrollIntoView(reached);
            },
            Qt::QueuedConnection);
      }
      // A control a click gives the focus to comes into view the same way,
      // once the click is done: the button pressed takes its release where
      // it was pressed, and a list that opened on the press closes first.
      if (reason == Qt::MouseFocusReason) clicked_ = w;
      else if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)
        clicked_ = nullptr;
      if (Ringed(w)) {
        FocusRing* ring = RingOf(w);
        if (ring == nullptr) ring = new FocusRing(w);
        ring->Follow();
        ring->show();
      }
      return false;
    }
    if (e->type() == QEvent::MouseButtonRelease || (e->type() == QEvent::Hide && w->isWindow())) {
      if (clicked_ != nullptr)
        QMetaObject::invokeMethod(this, &FocusReturn::ClickDone, Qt::QueuedConnection);
      if (e->type() == QEvent::MouseButtonRelease) return false;
    }
    if (e->type() == QEvent::FocusOut) {
      // A control left within its window (for another control, the menu
      // bar or none), not for a while only (a popup over it, another
      // window in front): what its leaving runs runs before the focus
      // arrives anywhere else.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !w->isWindow() &&
          (w->window()->windowFlags() & Qt::Popup) != Qt::Popup) {
        leaving_ = w;
        // (a click's: the focus has gone to the control clicked already,
        // before its press arrives there)
        leftForClicked_ = reason == Qt::MouseFocusReason ? QApplication::focusWidget() : nullptr;
      }
    }
    if (e->type() == QEvent::FocusOut || e->type() == QEvent::Resize) {
      if (FocusRing* ring = Ringed(w) ? RingOf(w) : nullptr) {
        if (e->type() == QEvent::Resize) ring->Follow();
        else ring->hide();
      }
      return false;
    }
    if (e->type() != QEvent::Show && e->type() != QEvent::Hide) return false;
    if (!w->isWindow() || (w->windowFlags() & Qt::Popup) == Qt::Popup) return false;
    if (e->type() == QEvent::Show) {
      if (!w->isModal()) return false;
      for (const Open& o : open_)
        if (o.window == w) return false;
      Open o;
      o.window = w;
      QWidget* focus = QApplication::focusWidget();
      // (a window below that is not active yet, as a dialog before has just
      // closed, keeps the control that takes the focus when it becomes active)
      if ((focus == nullptr || focus->window() == w) && w->parentWidget() != nullptr)
        focus = w->parentWidget()->window()->focusWidget();
      // A window that opens while a control is being left is what its
      // leaving says (a value corrected, and why): the user goes on in that
      // control, not in the one the focus was on its way to.
      if (leaving_ != nullptr && Reachable(leaving_) && leaving_->window() != w) {
        focus = leaving_;
        o.left = true;
        o.clicked = leftForClicked_;
      }
      if (focus != nullptr && focus->window() != w) o.memo.Note(focus);
      open_.push_back(std::move(o));
      return false;
    }
    for (auto it = open_.begin(); it != open_.end();) {
      if (it->window.isNull()) {
        it = open_.erase(it);
      } else if (it->window == w) {
        FocusMemo memo = it->memo;
        const bool left = it->left;
        if (left) pressGone_ = it->clicked;
        open_.erase(it);
        // (the control left comes back as the focus arrives, whichever
        // way the window system hands it back)
        if (QWidget* back = left ? memo.Target() : nullptr) back->setProperty(kBackAfterLeaving, true);
        // (given while the dialog still holds the window system's focus:
        // the window below takes it as it becomes active again)
        QPointer<QWidget> to = memo.Restore();
        // A dialog of no window leaves none active: the user's is again
        // (also a dialog of the program's own in front, which a message box
        // over it leaves without the keys where no window manager gives
        // them back).
        if (to != nullptr)
          QTimer::singleShot(0, to, [to] {
            if (to == nullptr || QApplication::activeWindow() != nullptr || !to->isVisible()) return;
            const QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == to->window()) to->window()->activateWindow();
          });
        break;
      } else {
        ++it;
      }
    }
    return false;
  }

 private:
  // The click that gave the focus is done (no button held, no list open):
  // its control into view, when it fits the room its sheets give it (of a
  // larger one, a grid, the user sees the part clicked).
  void ClickDone() {
    QWidget* w = clicked_;
    if (w == nullptr || QApplication::mouseButtons() != Qt::NoButton || QApplication::activePopupWidget() != nullptr)
      return;
    clicked_ = nullptr;
    if (w->hasFocus() && FitsItsSheets(w)) ScrollIntoView(w);
  }
  static bool FitsItsSheets(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget())
      if (const auto* area = qobject_cast<const QScrollArea*>(p))
        if (w->width() > area->viewport()->width() || w->height() > area->viewport()->height()) return false;
    return true;
  }

  struct Open {
    QPointer<QWidget> window;
    FocusMemo memo;
    bool left = false;  // the memo's control was being left as the window opened
    QPointer<QWidget> clicked;  // the control a click left it for
  };
  std::vector<Open> open_;
  QPointer<QWidget> clicked_;
  QPointer<QWidget> leaving_;  // the control left, until the focus arrives somewhere
  QPointer<QWidget> leftForClicked_;  // where the click that left it goes
  QPointer<QWidget> pressGone_;    // the control whose press under way goes no further
  QPointer<QWidget> releaseGone_;  // the control whose next release goes no further
};

}  // namespace

QWidget* FirstTabStop(QWidget* root) {
  if (root == nullptr) return nullptr;
  for (QWidget* w = root->nextInFocusChain(); w != nullptr && w != root; w = w->nextInFocusChain())
    if (root->isAncestorOf(w) && TakesTab(w) && qobject_cast<QTabBar*>(w) == nullptr) return w;
  return nullptr;
}

int UserScrolls() { return userScrolls; }

void ScrollsWithCell(QWidget* input, QTableView* grid, int row, QWidget* chooser, int firstColumn) {
  input->setProperty("kiptelCellOfGrid", QVariant::fromValue(static_cast<QObject*>(grid)));
  input->setProperty("kiptelCellOfRow", row);
  input->setProperty("kiptelCellOfChooser", QVariant::fromValue(static_cast<QObject*>(chooser)));
  input->setProperty("kiptelCellOfFirst", firstColumn);
}

void FocusMemo::Note(QWidget* focus) {
  Clear();
  if (focus == nullptr) return;
  was_ = focus;
  for (QWidget* p = focus->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (tabs_.isNull())
      if (auto* t = qobject_cast<QTabWidget*>(p)) tabs_ = t;
    if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p->parentWidget()) != nullptr) {
      pane_ = p;
      break;
    }
  }
  if (pane_.isNull()) pane_ = focus->window();
  // A tab bar the focus waits on because the window's rule gives its sheet
  // no control (a sheet that offers nothing yet) follows the rule.
  auto* rule = dynamic_cast<SheetFocusRule*>(pane_.data());
  followsRule_ = rule != nullptr && qobject_cast<QTabBar*>(focus) != nullptr && rule->SheetFocusTarget() == focus;
}

void FocusMemo::Clear() {
  was_ = nullptr;
  tabs_ = nullptr;
  pane_ = nullptr;
  followsRule_ = false;
}

namespace {

// SheetFocus, the sheet shown by `tabs` (null: by the window's first tab set
// shown) standing for the window's.
QWidget* SheetFocusIn(QWidget* pane, QTabWidget* tabs) {
  if (auto* rule = dynamic_cast<SheetFocusRule*>(pane))
    if (QWidget* own = rule->SheetFocusTarget(); own != nullptr && pane->isAncestorOf(own) && TakesTab(own)) return own;
  if (tabs == nullptr)
    for (QTabWidget* t : pane->findChildren<QTabWidget*>())
      if (tabs == nullptr && Reachable(t) && t->currentWidget() != nullptr) tabs = t;
  if (tabs != nullptr && Reachable(tabs))
    if (QWidget* first = FirstTabStop(tabs->currentWidget())) return first;
  return FirstTabStop(pane);
}

}  // namespace

QWidget* SheetFocus(QWidget* window) {
  if (window == nullptr || !Reachable(window)) return nullptr;
  return SheetFocusIn(window, nullptr);
}

QWidget* FocusMemo::Target() const {
  if (pane_.isNull() || !Reachable(pane_)) return nullptr;
  if (!was_.isNull() && TakesTab(was_) && !followsRule_) return was_;
  // (the tab set around the control, else the pane's own)
  return SheetFocusIn(pane_, tabs_);
}

QWidget* FocusMemo::Restore() {
  QWidget* to = Target();
  Clear();
  if (to != nullptr) to->setFocus(Qt::OtherFocusReason);
  return to;
}

bool ComesBackAfterLeaving(QWidget* control, const QEvent* e) {
  if (e->type() != QEvent::FocusIn && e->type() != QEvent::FocusOut) return false;
  const bool back = control->property(kBackAfterLeaving).toBool();
  if (back) control->setProperty(kBackAfterLeaving, QVariant());
  return back && e->type() == QEvent::FocusIn;
}

bool ComingBackUnmoved(const QWidget* control) { return control->property(kBackUnmoved).toBool(); }

void LeaveAndComeBack(QWidget* control) {
  if (control == nullptr || !control->hasFocus()) return;
  QPointer<QWidget> left(control);
  // (the selection a box loses as it is left, given back with the focus)
  QPointer<QLineEdit> box = qobject_cast<QLineEdit*>(control);
  const QString text = box != nullptr ? box->text() : QString();
  const int start = box != nullptr ? box->selectionStart() : -1;
  const int length = box != nullptr ? box->selectionLength() : 0;
  const bool caretAtStart = box != nullptr && box->cursorPosition() == start;
  control->clearFocus();
  // (a dialog its leaving opened has given it back already)
  if (left == nullptr || !Reachable(left) || left->hasFocus() || left->window()->focusWidget() == left) return;
  left->setProperty(kBackUnmoved, true);
  left->setFocus(Qt::OtherFocusReason);
  if (left == nullptr) return;
  left->setProperty(kBackUnmoved, QVariant());
  // What its leaving left for later (a refused text's refusal, once the
  // focus change is over) runs now, the control back: not later, when the
  // step that follows (a printout's wait) takes the focus away.
  QCoreApplication::sendPostedEvents(left, QEvent::MetaCall);
  if (left == nullptr) return;
  if (box != nullptr && box->hasFocus() && length > 0 && box->text() == text) {
    if (caretAtStart)
      box->setSelection(start + length, -length);
    else
      box->setSelection(start, length);
  }
}

void InstallFocusReturn() {
  InstallAppFilterOnce(QStringLiteral("kiptelFocusReturn"), [](QObject* app) { return new FocusReturn(app); });
}

}  // namespace kiptel::ui

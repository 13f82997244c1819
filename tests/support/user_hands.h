// A user's hands for the road tests: everything a road test presses goes
// through here, and only what a user could press gets pressed.
//   - ChooseMenu opens the menus from the menu bar down to an item and clicks
//     it, each menu on the way and the item visible and enabled at that
//     moment; MenuItemOffered says whether it could (a grey item is not);
//   - Click, ChooseTab and ClickInto press with the mouse at a point of the
//     control that the user sees: the control visible and enabled, the point
//     inside its window (a scroll area is scrolled to it, as a user scrolls;
//     ClickIntoShown clicks what shows of a box as the sheet stands;
//     ClickIntoText clicks a box where its caret is to go, between two of
//     its characters) and not covered by another widget, and the control in
//     the modal window when one is open;
//   - PressKey and Type send keys to the widget that has the focus (an open
//     list's popup included); ChooseItem opens a list with a click, moves to
//     the item with the arrow keys and presses Enter;
//   - ClickScrollArrow clicks an arrow of a scroll bar; TurnWheel turns the
//     mouse wheel over a point of a widget; PressKeyAndTurnWheel presses a
//     key and turns the wheel before the program's events run;
//   - RestOn rests the mouse on a control and reads the tip that comes;
//   - PressCloseBox presses a window's close box (Alt+F4 and its window
//     menu's close item are the same request of the window manager);
//   - Paste puts the clipboard into the box that has the focus by Ctrl+V, by
//     Shift+Insert or by the box's own menu (a right click on the box, then
//     a click on its paste item); PasteNothing pastes the same ways after
//     the clipboard's owner has quit; PasteWhatIsThere pastes what another
//     program left there (tests/support/x_clipboard.h).
// Each fails the test, naming what the user could not do, and returns false
// when it could not be done. A press that opens a modal window returns when
// that window closes (drive it with WithModal or the dialog answerer).
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOption>
#include <QDeadlineTimer>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/services/qt/dialogs/dialogs.h"

namespace kiptel::testing {

namespace hands_detail {

inline QString Named(const QObject* o) {
  if (o == nullptr) return QStringLiteral("(none)");
  QString n = o->objectName();
  if (n.isEmpty()) n = QString::fromLatin1(o->metaObject()->className());
  if (const auto* a = qobject_cast<const QAction*>(o); a != nullptr && !a->text().isEmpty())
    n += QStringLiteral(" \"%1\"").arg(a->text());
  else if (const auto* b = qobject_cast<const QAbstractButton*>(o); b != nullptr && !b->text().isEmpty())
    n += QStringLiteral(" \"%1\"").arg(b->text());
  return n;
}

// Turns the event loop until `done` or `limitMs` have gone. The default is
// for what must come (a menu or a list that opens or closes, the window
// system bringing a window forward): long enough for a loaded machine, and
// no longer than it takes when it comes.
inline bool WaitFor(const std::function<bool()>& done, int limitMs = 20000) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

inline void CloseMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    QApplication::processEvents();
  }
}

// Why the user cannot reach `w` (empty: they can): it must be shown,
// enabled, and in the modal window when one is open.
inline QString Unreachable(const QWidget* w) {
  if (!w->isVisible()) return QStringLiteral("is not shown");
  if (!w->isEnabled()) return QStringLiteral("is disabled");
  const QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && w->window() != modal && !modal->isAncestorOf(w))
    return QStringLiteral("lies behind the modal window %1").arg(Named(modal));
  return {};
}

// Scrolls every scroll area that holds `w` to it, as a user scrolls.
inline void ScrollTo(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p); area != nullptr && area->widget() != nullptr &&
                                                     area->widget()->isAncestorOf(w)) {
      area->ensureWidgetVisible(w, 0, 0);
      QApplication::processEvents();
    }
}

// Scrolls every scroll area that holds `w` to show `part` of it (in `w`'s
// coordinates: an arrow at the end of a long scroll bar, a cell of a wide
// grid), as a user scrolls to what they are to click.
inline void ScrollToPart(QWidget* w, const QRect& part) {
  for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p); area != nullptr && area->widget() != nullptr &&
                                                     area->widget()->isAncestorOf(w)) {
      const QPoint centre = w->mapTo(area->widget(), part.center());
      area->ensureVisible(centre.x(), centre.y(), part.width() / 2 + 1, part.height() / 2 + 1);
      QApplication::processEvents();
    }
}

// The part of `rect` (in `w`'s coordinates) that every parent up to the
// window lets show.
inline QRect ShownPart(const QWidget* w, QRect rect) {
  QPoint offset(0, 0);
  for (const QWidget* p = w; p != nullptr; p = p->parentWidget()) {
    rect &= p->rect().translated(-offset);
    if (p->isWindow()) break;
    offset += p->pos();
  }
  return rect;
}

// The point of `rect` (in `w`'s coordinates) a user would click: the centre
// of what shows of it, which no other widget covers. Empty reason: found.
inline QString PointToClick(QWidget* w, const QRect& rect, QPoint& at) {
  const QRect shown = ShownPart(w, rect);
  if (shown.isEmpty()) return QStringLiteral("lies outside its window");
  at = shown.center();
  QWidget* top = w->window();
  QWidget* hit = top->childAt(w->mapTo(top, at));
  if (hit != w && !w->isAncestorOf(hit))
    return QStringLiteral("is covered by %1 at (%2,%3)").arg(Named(hit)).arg(at.x()).arg(at.y());
  return {};
}

// Where a click presses `b`: a check box or an option button only on its box
// and its text, which may be narrower than the control a layout stretched.
inline QRect ClickArea(const QAbstractButton* b) {
  const bool check = qobject_cast<const QCheckBox*>(b) != nullptr;
  if (!check && qobject_cast<const QRadioButton*>(b) == nullptr) return b->rect();
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  opt.icon = b->icon();
  opt.iconSize = b->iconSize();
  const QRect area = b->style()->subElementRect(check ? QStyle::SE_CheckBoxClickRect : QStyle::SE_RadioButtonClickRect,
                                                &opt, b);
  return area.isEmpty() ? b->rect() : area & b->rect();
}

// A click brings the window forward, as a window manager does; the user
// sees it come forward before going on. (The window system does it in its
// own time: after a dialog has closed, the window below becomes active
// again only once the window manager has got round to it, which a busy
// machine delays by seconds.)
inline void Activate(QWidget* w) {
  QWidget* top = w->window();
  if (QApplication::activeWindow() == top) return;
  top->raise();
  top->activateWindow();
  WaitFor([top] { return QApplication::activeWindow() == top; });
}

inline bool Fail(const QString& what) {
  ADD_FAILURE() << "a user cannot " << what.toStdString();
  return false;
}

// The way from the menu bar to `item`: each menu's item, outermost first,
// then `item` itself; empty when `item` is in no menu of the bar.
inline std::vector<QAction*> MenuPath(QMenuBar* bar, QAction* item) {
  std::vector<QAction*> path{item};
  for (;;) {
    QAction* a = path.front();
    QMenu* holder = nullptr;
    bool onBar = false;
    for (QObject* o : a->associatedObjects()) {
      if (o == bar) onBar = true;
      if (auto* m = qobject_cast<QMenu*>(o); m != nullptr && m != a->menu()) holder = m;
    }
    if (onBar) return path;
    if (holder == nullptr) return {};
    path.insert(path.begin(), holder->menuAction());
  }
}

}  // namespace hands_detail

// Whether a user can choose the menu item `name` of `w` now: the menu bar
// reachable, the item and every menu on its way shown and enabled (what
// ChooseMenu asks before it presses). A grey item, or one in a grey menu, is
// not offered. Fails nothing.
inline bool MenuItemOffered(QMainWindow& w, const QString& name) {
  using namespace hands_detail;
  QAction* item = w.findChild<QAction*>(name);
  if (item == nullptr) return false;
  const std::vector<QAction*> path = MenuPath(w.menuBar(), item);
  if (path.empty() || !Unreachable(w.menuBar()).isEmpty()) return false;
  for (const QAction* a : path)
    if (!a->isVisible() || !a->isEnabled()) return false;
  return true;
}
inline bool MenuItemOffered(QMainWindow& w, const char* name) { return MenuItemOffered(w, QString::fromLatin1(name)); }

// The menu item `name` (its QAction's objectName) of the main window `w`,
// chosen as a user does: the menus opened from the menu bar, then the item
// clicked. The events it queued run before this returns.
inline bool ChooseMenu(QMainWindow& w, const QString& name) {
  using namespace hands_detail;
  QAction* item = w.findChild<QAction*>(name);
  if (item == nullptr) return Fail(QStringLiteral("choose %1: there is no such menu item").arg(name));
  QMenuBar* bar = w.menuBar();
  const std::vector<QAction*> path = MenuPath(bar, item);
  if (path.empty()) return Fail(QStringLiteral("choose %1: it is in no menu of the menu bar").arg(Named(item)));
  if (QString why = Unreachable(bar); !why.isEmpty())
    return Fail(QStringLiteral("choose %1: the menu bar %2").arg(Named(item), why));
  for (QAction* a : path) {
    if (!a->isVisible()) return Fail(QStringLiteral("choose %1: %2 is hidden").arg(Named(item), Named(a)));
    if (!a->isEnabled()) return Fail(QStringLiteral("choose %1: %2 is disabled").arg(Named(item), Named(a)));
  }
  bool chosen = false;
  QPointer<QAction> guard(item);
  const auto connection = QObject::connect(item, &QAction::triggered, [&chosen] { chosen = true; });
  // The window system may take the application's activation away for a
  // moment and give it back (a window manager catching up with a dialog
  // that closed, late on a loaded machine); that closes the open menus, as
  // it would a user's, who then opens them again.
  bool deactivated = false;
  const auto watch = QObject::connect(qApp, &QGuiApplication::applicationStateChanged,
                                      [&deactivated](Qt::ApplicationState s) {
                                        if (s != Qt::ApplicationActive) deactivated = true;
                                      });
  const auto done = [&](bool ok, const QString& why) {
    QObject::disconnect(watch);
    if (guard != nullptr) QObject::disconnect(connection);
    if (!ok) {
      CloseMenus();
      return Fail(QStringLiteral("choose %1: %2").arg(Named(item), why));
    }
    QApplication::processEvents();
    return true;
  };
  const QRect onBar = bar->actionGeometry(path.front());
  if (onBar.isEmpty()) return done(false, QStringLiteral("%1 has no place on the menu bar").arg(Named(path.front())));
  QString why;
  for (int attempt = 0; attempt < 5 && !chosen; ++attempt) {
    if (attempt > 0) {
      CloseMenus();
      WaitFor([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; });
    }
    Activate(bar);
    deactivated = false;
    why.clear();
    // The menu bar's menu, then each menu down to the item.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, onBar.center());
    for (std::size_t i = 0; i + 1 < path.size() && !chosen; ++i) {
      QMenu* menu = path[i]->menu();
      if (!WaitFor([menu, &deactivated] { return menu->isVisible() || deactivated; }) || !menu->isVisible()) {
        why = QStringLiteral("%1 does not open").arg(Named(path[i]));
        break;
      }
      QAction* next = path[i + 1];
      const QRect r = menu->actionGeometry(next);
      if (r.isEmpty()) return done(false, QStringLiteral("%1 is not in its open menu").arg(Named(next)));
      QTest::mouseMove(menu, r.center());
      // A click on the item: the last one chooses it (and returns when the
      // window it opens closes); a menu's item opens its menu.
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, r.center());
    }
    if (!chosen && why.isEmpty()) why = QStringLiteral("clicking it did nothing");
    // Only a menu the window system closed is opened again.
    if (!deactivated) break;
  }
  return done(chosen, why);
}
inline bool ChooseMenu(QMainWindow& w, const char* name) { return ChooseMenu(w, QString::fromLatin1(name)); }

// `b` clicked with the mouse.
inline bool Click(QAbstractButton* b) {
  using namespace hands_detail;
  if (b == nullptr) return Fail(QStringLiteral("click a button that does not exist"));
  if (QString why = Unreachable(b); !why.isEmpty()) return Fail(QStringLiteral("click %1: it %2").arg(Named(b), why));
  ScrollTo(b);
  QPoint at;
  if (QString why = PointToClick(b, ClickArea(b), at); !why.isEmpty())
    return Fail(QStringLiteral("click %1: it %2").arg(Named(b), why));
  Activate(b);
  QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  return true;
}

// The button named `name` below `root`, clicked.
inline bool Click(QWidget* root, const QString& name) {
  if (root == nullptr) return hands_detail::Fail(QStringLiteral("click %1: its window is not open").arg(name));
  auto* b = root->findChild<QAbstractButton*>(name);
  if (b == nullptr) return hands_detail::Fail(QStringLiteral("click %1: there is no such button").arg(name));
  return Click(b);
}
inline bool Click(QWidget* root, const char* name) { return Click(root, QString::fromLatin1(name)); }

// The close box of the top-level window `w` pressed (or its window menu's
// close item, or Alt+F4: the window manager turns each into the same
// request): the request handed to the program as the window system hands
// it, through the window's platform window, not as the program's own
// close(). The events it queued run before this returns; the window stays
// open when the program refuses the close.
inline bool PressCloseBox(QWidget* w) {
  using namespace hands_detail;
  if (w == nullptr || !w->isWindow() || w->windowHandle() == nullptr || !w->isVisible())
    return Fail(QStringLiteral("press the close box of %1: it is not a window shown").arg(Named(w)));
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != w)
    return Fail(QStringLiteral("press the close box of %1: the modal window %2 is in front").arg(Named(w), Named(modal)));
  w->windowHandle()->close();
  QApplication::processEvents();
  return true;
}

// How the press and the release of a click fall against the events the
// press sets going in the program: a quick click the window system hands
// over whole before the program turns to them, a quick click whose release
// comes once they have run, and a slow press, held until what the press
// brought has come.
enum class ClickPace { Quick, QuickEventsBetween, Slow };

inline const char* ClickPaceName(ClickPace pace) {
  switch (pace) {
    case ClickPace::Quick: return "a quick click";
    case ClickPace::QuickEventsBetween: return "a quick click, the events run before its release";
    case ClickPace::Slow: return "a slow press";
  }
  return "";
}

// `b` clicked with the mouse through the window system at the pace `pace`,
// as Click checks a user can click it. A slow press lets go once `letGo` is
// true (the user waits to see what the press brought: a press that brings
// nothing fails the test, and the button is let go).
inline bool ClickAtPace(QAbstractButton* b, ClickPace pace, const std::function<bool()>& letGo = {}) {
  using namespace hands_detail;
  if (b == nullptr) return Fail(QStringLiteral("click a button that does not exist"));
  const QString what = QStringLiteral("click %1 (%2)").arg(Named(b), QString::fromLatin1(ClickPaceName(pace)));
  if (QString why = Unreachable(b); !why.isEmpty()) return Fail(what + QStringLiteral(": it ") + why);
  ScrollTo(b);
  QPoint at;
  if (QString why = PointToClick(b, ClickArea(b), at); !why.isEmpty()) return Fail(what + QStringLiteral(": it ") + why);
  Activate(b);
  QWindow* window = b->window()->windowHandle();
  if (window == nullptr) return Fail(what + QStringLiteral(": it has no window"));
  const QPoint point = b->mapTo(b->window(), at);
  bool done = true;
  if (pace == ClickPace::Quick) {
    // (press and release at once; the events run after both)
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
  } else {
    // (the events run after the press)
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, point);
    if (pace == ClickPace::Slow && (!letGo || !WaitFor(letGo)))
      done = Fail(what + QStringLiteral(": the press brings nothing"));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, point);
  }
  QApplication::processEvents();
  return done;
}

namespace hands_detail {

// A click on tab `index` in the tab bar of `tabs`; `verb` names the press in
// a failure ("choose", "click").
inline bool PressTab(QTabWidget* tabs, int index, const QString& verb) {
  if (tabs == nullptr) return Fail(verb + QStringLiteral(" a tab of a tab set that does not exist"));
  QTabBar* bar = tabs->tabBar();
  const QString what = QStringLiteral("%1 tab %2 \"%3\" of %4").arg(verb).arg(index).arg(tabs->tabText(index), Named(tabs));
  if (index < 0 || index >= tabs->count()) return Fail(what + QStringLiteral(": there is no such tab"));
  if (QString why = Unreachable(bar); !why.isEmpty()) return Fail(what + QStringLiteral(": the tab bar ") + why);
  if (!bar->isTabVisible(index)) return Fail(what + QStringLiteral(": the tab is hidden"));
  if (!bar->isTabEnabled(index)) return Fail(what + QStringLiteral(": the tab is disabled"));
  ScrollTo(bar);
  // A tab beyond the edge of a bar that scrolls its tabs: the bar's arrow
  // toward it clicked until it shows, as a user scrolls the bar.
  for (int k = 0; k < bar->count() && !bar->rect().contains(bar->tabRect(index)); ++k) {
    const bool right = bar->tabRect(index).right() > bar->rect().right();
    auto* arrow = bar->findChild<QToolButton*>(right ? QStringLiteral("ScrollRightButton") : QStringLiteral("ScrollLeftButton"),
                                                Qt::FindDirectChildrenOnly);
    QPoint on;
    if (arrow == nullptr || !arrow->isVisible() || !arrow->isEnabled() || !PointToClick(arrow, arrow->rect(), on).isEmpty())
      break;
    Activate(bar);
    QTest::mouseClick(arrow, Qt::LeftButton, Qt::NoModifier, on);
    QApplication::processEvents();
  }
  QPoint at;
  if (QString why = PointToClick(bar, bar->tabRect(index), at); !why.isEmpty())
    return Fail(what + QStringLiteral(": the tab ") + why);
  Activate(bar);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  return true;
}

}  // namespace hands_detail

// Tab `index` of `tabs`, clicked in its tab bar.
inline bool ChooseTab(QTabWidget* tabs, int index) {
  if (!hands_detail::PressTab(tabs, index, QStringLiteral("choose"))) return false;
  if (tabs->currentIndex() != index)
    return hands_detail::Fail(QStringLiteral("choose tab %1 \"%2\" of %3: clicking it did not show it")
                                  .arg(index)
                                  .arg(tabs->tabText(index), hands_detail::Named(tabs)));
  return true;
}

// A click into what shows of `w` (a box, a list, a grid) where it stands,
// its sheet not scrolled first (a box half out of sight clicked on its half
// in sight), which gives it the focus.
inline bool ClickIntoShown(QWidget* w) {
  using namespace hands_detail;
  if (w == nullptr) return Fail(QStringLiteral("click into a control that does not exist"));
  if (QString why = Unreachable(w); !why.isEmpty()) return Fail(QStringLiteral("click into %1: it %2").arg(Named(w), why));
  QWidget* target = w;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) target = area->viewport();
  QPoint at;
  if (QString why = PointToClick(target, target->rect(), at); !why.isEmpty())
    return Fail(QStringLiteral("click into %1: it %2").arg(Named(w), why));
  Activate(w);
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  return true;
}

// A click into `w` (a box, a list, a grid), which gives it the focus; its
// sheet scrolled to it first, as a user scrolls.
inline bool ClickInto(QWidget* w) {
  if (w != nullptr && hands_detail::Unreachable(w).isEmpty()) hands_detail::ScrollTo(w);
  return ClickIntoShown(w);
}

// A click of `button` into the text of `box` where the caret goes to
// `position` (0 before its first character, its length after its last),
// through the window system, its sheet scrolled to it first, as a user
// scrolls: the middle of the part of the box that puts the caret there, as
// it shows and uncovered. The click gives the box the focus as any click
// does; the middle button pastes the X selection there.
inline bool ClickIntoText(QLineEdit* box, int position, Qt::MouseButton button = Qt::LeftButton) {
  using namespace hands_detail;
  if (box == nullptr) return Fail(QStringLiteral("click into a box that does not exist"));
  const QString what = QStringLiteral("click into %1 at its place %2").arg(Named(box)).arg(position);
  if (QString why = Unreachable(box); !why.isEmpty()) return Fail(what + QStringLiteral(": it ") + why);
  ScrollTo(box);
  int first = -1;
  int last = -1;
  for (int x = 0; x < box->width(); ++x) {
    if (box->cursorPositionAt(QPoint(x, box->height() / 2)) != position) continue;
    if (first < 0) first = x;
    last = x;
  }
  if (first < 0) return Fail(what + QStringLiteral(": no point of the box puts the caret there"));
  QPoint at;
  if (QString why = PointToClick(box, QRect(first, 0, last - first + 1, box->height()), at); !why.isEmpty())
    return Fail(what + QStringLiteral(": it ") + why);
  QWindow* window = box->window()->windowHandle();
  if (window == nullptr) return Fail(what + QStringLiteral(": it has no window"));
  Activate(box);
  QTest::mouseClick(window, button, Qt::NoModifier, box->mapTo(box->window(), at));
  QApplication::processEvents();
  return true;
}

// The mouse moved onto what shows of `w` through the window system and
// rested there, as a user rests it to read a tip: the text of the tip that
// comes (a tip of several lines with its line breaks), once it shows.
// Fails, and gives an empty text, when none comes.
inline QString RestOn(QWidget* w) {
  using namespace hands_detail;
  if (w == nullptr) {
    Fail(QStringLiteral("rest the mouse on a control that does not exist"));
    return {};
  }
  if (!w->isVisible()) {
    Fail(QStringLiteral("rest the mouse on %1: it is not shown").arg(Named(w)));
    return {};
  }
  ScrollTo(w);
  QPoint at;
  if (QString why = PointToClick(w, w->rect(), at); !why.isEmpty()) {
    Fail(QStringLiteral("rest the mouse on %1: it %2").arg(Named(w), why));
    return {};
  }
  QWindow* window = w->window()->windowHandle();
  if (window == nullptr) {
    Fail(QStringLiteral("rest the mouse on %1: it has no window").arg(Named(w)));
    return {};
  }
  Activate(w);
  // (a tip shown before goes as the mouse leaves for the window's corner,
  // a moment after)
  QToolTip::hideText();
  QTest::mouseMove(window, QPoint(1, 1));
  WaitFor([] { return !QToolTip::isVisible(); });
  QTest::mouseMove(window, w->mapTo(w->window(), at));
  if (!WaitFor([] { return QToolTip::isVisible(); })) {
    Fail(QStringLiteral("read a tip over %1: none shows where the mouse rests").arg(Named(w)));
    return {};
  }
  return QToolTip::text();
}

// Where keys go: the open popup's focus (an open list), else the focus.
inline QWidget* KeyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget())
    return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
  return QApplication::focusWidget();
}

// Where keys go once a user can press them: a window in front (the active
// one, or an open list's popup) with a control shown in it that has the
// focus. A user waits for that: after a dialog has closed, the window below
// has no focus until the window system has made it active again, and the
// dialog's control keeps it until then although it is gone. Null when
// none comes.
inline QWidget* ReadyKeyTarget() {
  const auto ready = [] {
    QWidget* t = KeyTarget();
    return t != nullptr && t->isVisible() &&
           (QApplication::activePopupWidget() != nullptr || t->window() == QApplication::activeWindow());
  };
  hands_detail::WaitFor(ready);
  return ready() ? KeyTarget() : nullptr;
}

// Why no key can be pressed now: what holds the focus, and where.
inline QString NoKeyTarget() {
  QWidget* t = KeyTarget();
  if (t == nullptr) return QStringLiteral("no widget has the focus");
  QWidget* active = QApplication::activeWindow();
  return QStringLiteral("the focus is on %1 (%2, in %3 while %4 is active)")
      .arg(hands_detail::Named(t), t->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"),
           hands_detail::Named(t->window()),
           active != nullptr ? hands_detail::Named(active) : QStringLiteral("no window"));
}

// `key` pressed and released on the widget that has the focus, with the
// text the keyboard gives it (Delete gives the DEL character, 127, where the
// test library gives none).
inline bool PressKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* target = ReadyKeyTarget();
  if (target == nullptr)
    return hands_detail::Fail(QStringLiteral("press key %1: %2").arg(key, 0, 16).arg(NoKeyTarget()));
  if (key == Qt::Key_Delete && (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0)
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_Delete, QString(QChar(0x7f)), mods);
  else
    QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
  QApplication::processEvents();
  return true;
}

// `keys` pressed one after the other as quickly as the window system hands
// them over, each on the widget that has the focus as it comes: no event of
// the program's runs between them (a quick hand's keys, queued together);
// the events run after the last.
inline bool PressKeysAtOnce(std::initializer_list<int> keys) {
  bool first = true;
  for (const int key : keys) {
    // (the first once a user can press it)
    QWidget* target = first ? ReadyKeyTarget() : KeyTarget();
    first = false;
    if (target == nullptr)
      return hands_detail::Fail(QStringLiteral("press key %1: %2").arg(key, 0, 16).arg(NoKeyTarget()));
    QTest::keyClick(target, static_cast<Qt::Key>(key));
  }
  QApplication::processEvents();
  return true;
}

// Every menu of the menu bar of `w` that a user can open (shown and
// enabled), opened and closed again without choosing anything: from the
// keyboard (Alt with its access key, pressed on the focus) and, under a
// window system, also with a click on its title; then Esc, until the menus
// are closed and the menu bar the keys took is left. `after(way)` runs once
// each menu has closed, `way` naming the menu and how it was opened. Fails,
// and stops, where a menu does not open or does not close. (The offscreen
// platform keeps the activation with a menu opened by a click once Esc has
// closed it, where a window system gives it back to the main window.)
inline void EveryMenuOpenedAndClosed(QMainWindow& w, const std::function<void(const std::string& way)>& after) {
  using namespace hands_detail;
  QMenuBar* bar = w.menuBar();
  for (QAction* item : bar->actions()) {
    if (item->menu() == nullptr || !item->isVisible() || !item->isEnabled()) continue;
    const QKeySequence key = QKeySequence::mnemonic(item->text());
    const bool clicks = QGuiApplication::platformName() != QLatin1String("offscreen");
    for (const bool byKey : {true, false}) {
      if (byKey ? key.isEmpty() : !clicks) continue;
      const std::string way =
          Named(item).toStdString() + (byKey ? " by " + key.toString().toStdString() : std::string(" by a click"));
      if (byKey) {
        if (!PressKey(key[0].key(), key[0].keyboardModifiers())) return;
      } else {
        Activate(bar);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(item).center());
      }
      QMenu* menu = item->menu();
      if (!WaitFor([menu] { return menu->isVisible(); })) {
        ADD_FAILURE() << way << ": the menu does not open";
        CloseMenus();
        return;
      }
      const auto open = [bar] { return QApplication::activePopupWidget() != nullptr || bar->hasFocus(); };
      for (int esc = 0; esc < 3 && open(); ++esc)
        if (!PressKey(Qt::Key_Escape)) return;
      if (open()) {
        ADD_FAILURE() << way << ": Esc leaves the menus open";
        CloseMenus();
        return;
      }
      after(way);
    }
  }
}

// Every menu opened and closed as above with nothing said, `box` keeping the
// focus and the text `textOf` reads from it each time: opening and closing
// a menu is not leaving a box. Returns how many menus were walked.
inline int EveryMenuLeavesTheBoxAsItWas(QMainWindow& w, QWidget* box, const std::function<QString()>& textOf) {
  const QString before = textOf();
  int menus = 0;
  ui::DialogScript none;
  std::size_t said = 0;
  EveryMenuOpenedAndClosed(w, [&](const std::string& way) {
    SCOPED_TRACE(way);
    ++menus;
    QApplication::processEvents();
    for (; said < none.seen().size(); ++said) ADD_FAILURE() << "said: " << none.seen()[said].text.toStdString();
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(textOf().toStdString(), before.toStdString());
  });
  return menus;
}

// The keys of `text` typed into the widget that has the focus.
inline bool Type(const QString& text) {
  QWidget* target = ReadyKeyTarget();
  if (target == nullptr) return hands_detail::Fail(QStringLiteral("type \"%1\": %2").arg(text, NoKeyTarget()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    // A key of its own for what the test library knows (ASCII), else the
    // character as an input method hands it over (a character of two
    // UTF-16 units, such as an emoji, in one key).
    const bool pair = ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (ch.unicode() >= 0x20 && ch.unicode() < 0x7f)
      QTest::keyClick(target, ch.toLatin1());
    else
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, text.mid(i, pair ? 2 : 1), Qt::NoModifier);
    if (pair) ++i;
    target = KeyTarget();
    if (target == nullptr) return hands_detail::Fail(QStringLiteral("type \"%1\": the focus went away").arg(text));
  }
  QApplication::processEvents();
  return true;
}

// The ways a user pastes the clipboard.
// (the middle button pastes the X selection: only where the window system
// has one, QClipboard::supportsSelection)
enum class PasteWay { CtrlV, ShiftInsert, Menu, MiddleButton };

inline const char* PasteWayName(PasteWay way) {
  switch (way) {
    case PasteWay::CtrlV: return "Ctrl+V";
    case PasteWay::ShiftInsert: return "Shift+Insert";
    case PasteWay::Menu: return "the box's menu";
    case PasteWay::MiddleButton: return "the middle button";
  }
  return "";
}

namespace hands_detail {

// A click of `button` on `target` through the window system; false after a
// failure naming `what`.
inline bool ClickThroughWindow(QWidget* target, Qt::MouseButton button, const QString& what) {
  QPoint at;
  if (QString why = PointToClick(target, target->rect(), at); !why.isEmpty())
    return Fail(what + QStringLiteral(": %1 %2").arg(Named(target), why));
  QWindow* window = target->window()->windowHandle();
  if (window == nullptr) return Fail(what + QStringLiteral(": %1 has no window").arg(Named(target)));
  QTest::mouseClick(window, button, Qt::NoModifier, target->mapTo(target->window(), at));
  return true;
}

// A paste by the menu of `target`: a right click on the box through the
// window system, then, once `beforeChoosing` has run, a click on the paste
// item of the menu that opens.
inline bool PasteByMenu(QWidget* target, const QString& what, const std::function<void()>& beforeChoosing) {
  if (!ClickThroughWindow(target, Qt::RightButton, what)) return false;
  QMenu* menu = nullptr;
  if (!WaitFor([&menu] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
      }))
    return Fail(what + QStringLiteral(": no menu opens on %1").arg(Named(target)));
  // The paste item: named so by newer Qt, and showing the paste key beside
  // its text as Qt writes it in any language.
  QAction* item = nullptr;
  const QString key = QLatin1Char('\t') + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  for (QAction* a : menu->actions())
    if (item == nullptr && (a->objectName() == QStringLiteral("edit-paste") || a->text().endsWith(key))) item = a;
  if (item == nullptr || !item->isVisible() || !item->isEnabled()) {
    CloseMenus();
    return Fail(what + QStringLiteral(": the menu of %1 offers no paste").arg(Named(target)));
  }
  if (beforeChoosing) beforeChoosing();
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(item).center());
  WaitFor([] { return QApplication::activePopupWidget() == nullptr; });
  QApplication::processEvents();
  return true;
}

// The clipboard as it is once the program that owned it has quit: no text.
inline void ClipboardOwnerGone(QClipboard::Mode mode = QClipboard::Clipboard) {
  QGuiApplication::clipboard()->clear(mode);
  QApplication::processEvents();
}

// A click of the middle button on `target` through the window system.
inline bool MiddleClick(QWidget* target, const QString& what) {
  if (!ClickThroughWindow(target, Qt::MiddleButton, what)) return false;
  QApplication::processEvents();
  return true;
}

}  // namespace hands_detail

// The clipboard as it stands (the X selection for the middle button), as
// another program left it, pasted into the box that has the focus in the
// way `way`: by its keys, by a click of the middle button on it, or by a
// right click on the box through the window system and a click on the
// paste item of the menu that opens.
inline bool PasteWhatIsThere(PasteWay way) {
  using namespace hands_detail;
  QWidget* target = ReadyKeyTarget();
  const QString what = QStringLiteral("paste by %1").arg(QString::fromLatin1(PasteWayName(way)));
  if (target == nullptr) return Fail(what + QStringLiteral(": ") + NoKeyTarget());
  if (way == PasteWay::CtrlV) return PressKey(Qt::Key_V, Qt::ControlModifier);
  if (way == PasteWay::ShiftInsert) return PressKey(Qt::Key_Insert, Qt::ShiftModifier);
  if (way == PasteWay::MiddleButton) return MiddleClick(target, what);
  return PasteByMenu(target, what, {});
}

// `text` put on the clipboard, as a user copies it elsewhere (on the X
// selection too for the middle button), then pasted into the box that has
// the focus in the way `way` (PasteWhatIsThere).
inline bool Paste(const QString& text, PasteWay way) {
  QGuiApplication::clipboard()->setText(text);
  if (way == PasteWay::MiddleButton) QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
  return PasteWhatIsThere(way);
}

// A paste of nothing into the box that has the focus in the way `way`: the
// program that owned the clipboard has quit. By the keys (and the middle
// button, the X selection) the clipboard holds no text; by the box's menu it held one when the menu opened (the
// menu offers a paste) and its owner quits before the paste item is
// clicked.
inline bool PasteNothing(PasteWay way) {
  using namespace hands_detail;
  QWidget* target = ReadyKeyTarget();
  const QString what = QStringLiteral("paste nothing by %1").arg(QString::fromLatin1(PasteWayName(way)));
  if (target == nullptr) return Fail(what + QStringLiteral(": ") + NoKeyTarget());
  if (way == PasteWay::MiddleButton) {
    ClipboardOwnerGone(QClipboard::Selection);
    return MiddleClick(target, what);
  }
  if (way != PasteWay::Menu) {
    ClipboardOwnerGone();
    return PressKey(way == PasteWay::CtrlV ? Qt::Key_V : Qt::Key_Insert,
                    way == PasteWay::CtrlV ? Qt::ControlModifier : Qt::ShiftModifier);
  }
  QGuiApplication::clipboard()->setText(QStringLiteral("7"));
  return PasteByMenu(target, what, [] { ClipboardOwnerGone(); });
}

// Where the part `part` of the scroll bar `bar` shows, in the bar's own
// coordinates (an arrow, or the track beyond the slider).
inline QRect ScrollBarPart(const QScrollBar* bar, QStyle::SubControl part) {
  QStyleOptionSlider opt;
  opt.initFrom(bar);
  opt.orientation = bar->orientation();
  if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
  opt.minimum = bar->minimum();
  opt.maximum = bar->maximum();
  opt.sliderPosition = bar->sliderPosition();
  opt.sliderValue = bar->value();
  opt.singleStep = bar->singleStep();
  opt.pageStep = bar->pageStep();
  opt.upsideDown = bar->invertedAppearance();
  opt.subControls = QStyle::SC_All;
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

// A click on an arrow of the scroll bar `bar` (towards its end with
// `forward`, else towards its start), the scroll areas round it scrolled to
// it first as a user scrolls; fails where the arrow shows nowhere or is
// covered.
inline bool ClickScrollArrow(QScrollBar* bar, bool forward) {
  using namespace hands_detail;
  if (bar == nullptr) return Fail(QStringLiteral("click the arrow of a scroll bar that does not exist"));
  QWidget* owner = bar->parentWidget() != nullptr && bar->parentWidget()->parentWidget() != nullptr
                       ? bar->parentWidget()->parentWidget()
                       : bar;
  const QString what = QStringLiteral("click the %1 arrow of the scroll bar of %2")
                           .arg(forward ? QStringLiteral("forward") : QStringLiteral("back"), Named(owner));
  if (QString why = Unreachable(bar); !why.isEmpty()) return Fail(what + QStringLiteral(": the bar ") + why);
  ScrollTo(bar);
  const QRect arrow = ScrollBarPart(bar, forward ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
  ScrollToPart(bar, arrow);
  QPoint at;
  if (QString why = PointToClick(bar, arrow, at); !why.isEmpty()) return Fail(what + QStringLiteral(": it ") + why);
  Activate(bar);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  return true;
}

// One turn of the mouse wheel (`angle`: (0, -120) a notch towards the end,
// (-120, 0) a notch sideways towards the end, as a tilting wheel or a touch
// pad gives it) over the point `at` of `w`: the widget under it first, then
// each parent while none takes it, as the application hands a wheel on;
// `mods` the keys held meanwhile (Shift: the turn meant sideways).
inline void TurnWheel(QWidget* w, QPoint at, QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  while (w != nullptr) {
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), angle, Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    // (taken: handled and accepted, as the application tells)
    e.setAccepted(true);
    if ((QApplication::sendEvent(w, &e) && e.isAccepted()) || w->isWindow()) return;
    at += w->pos();
    w = w->parentWidget();
  }
}

// `key` pressed on the widget that has the focus (an open list's popup
// included) and, before any event of the program runs, the wheel turned
// `turns` notches towards the end over the middle of `w` (as TurnWheel turns
// it): a quick hand's key and turns of the wheel, which the window system of
// a busy machine hands over together; the events run after them.
inline bool PressKeyAndTurnWheel(int key, QWidget* w, int turns) {
  QWidget* target = ReadyKeyTarget();
  if (target == nullptr)
    return hands_detail::Fail(QStringLiteral("press key %1: %2").arg(key, 0, 16).arg(NoKeyTarget()));
  if (QString why = hands_detail::Unreachable(w); !why.isEmpty())
    return hands_detail::Fail(QStringLiteral("turn the wheel over %1: it %2").arg(hands_detail::Named(w), why));
  QTest::keyClick(target, static_cast<Qt::Key>(key));
  for (int k = 0; k < turns; ++k) TurnWheel(w, w->rect().center(), QPoint(0, -120));
  QApplication::processEvents();
  return true;
}

namespace hands_detail {

// A click opens the list `c`, the arrow keys move to item `index`, Enter
// chooses it; false after a failure when a user could not.
inline bool PickItem(QComboBox* c, int index) {
  if (c == nullptr) return Fail(QStringLiteral("choose from a list that does not exist"));
  const QString what = QStringLiteral("choose item %1 \"%2\" of %3").arg(index).arg(c->itemText(index), Named(c));
  if (index < 0 || index >= c->count()) return Fail(what + QStringLiteral(": there is no such item"));
  if (QString why = Unreachable(c); !why.isEmpty()) return Fail(what + QStringLiteral(": the list ") + why);
  ScrollTo(c);
  // An editable list opens from its arrow (a click on its text puts the
  // cursor there).
  QRect area = c->rect();
  if (c->isEditable()) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = true;
    opt.frame = c->hasFrame();
    opt.subControls = QStyle::SC_All;
    area = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, c);
  }
  QPoint at;
  if (QString why = PointToClick(c, area, at); !why.isEmpty()) return Fail(what + QStringLiteral(": the list ") + why);
  Activate(c);
  QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, at);
  if (!WaitFor([c] { return c->view()->isVisible(); })) return Fail(what + QStringLiteral(": the list does not open"));
  int from = c->view()->currentIndex().isValid() ? c->view()->currentIndex().row() : -1;
  if (from < 0) {
    PressKey(Qt::Key_Home);
    from = 0;
  }
  for (int i = from; i < index; ++i) PressKey(Qt::Key_Down);
  for (int i = from; i > index; --i) PressKey(Qt::Key_Up);
  PressKey(Qt::Key_Return);
  WaitFor([c] { return !c->view()->isVisible(); });
  return true;
}

}  // namespace hands_detail

// Item `index` of the list `c` chosen: a click opens it, the arrow keys move
// to the item, Enter chooses it.
inline bool ChooseItem(QComboBox* c, int index) {
  using namespace hands_detail;
  if (!PickItem(c, index)) return false;
  if (c->currentIndex() != index) {
    CloseMenus();
    const QString what = QStringLiteral("choose item %1 \"%2\" of %3").arg(index).arg(c->itemText(index), Named(c));
    return Fail(what + QStringLiteral(": the list shows item %1").arg(c->currentIndex()));
  }
  return true;
}

}  // namespace kiptel::testing

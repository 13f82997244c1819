// A control on a tab page that is not the current one: a user first clicks
// the tab that holds it (each tab of nested tab sets, outermost first).
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComplex>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

#include "tests/support/user_hands.h"

namespace kiptel::testing {

// The tabs that hold `w` chosen; false (and a failure) when one cannot be.
inline bool ShowTabOf(QWidget* w) {
  if (w == nullptr) return hands_detail::Fail(QStringLiteral("find the tab of a control that does not exist"));
  std::vector<std::pair<QTabWidget*, int>> path;
  for (QWidget* p = w; p != nullptr && !p->isWindow(); p = p->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
    auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs != nullptr && tabs->indexOf(p) >= 0) path.insert(path.begin(), {tabs, tabs->indexOf(p)});
  }
  for (auto [tabs, index] : path)
    if (tabs->currentIndex() != index && !ChooseTab(tabs, index)) return false;
  return true;
}

// The button named `name` below `root`, on whatever tab holds it, clicked.
inline bool ClickOnItsTab(QWidget* root, const QString& name) {
  auto* b = root != nullptr ? root->findChild<QAbstractButton*>(name) : nullptr;
  if (b == nullptr) return hands_detail::Fail(QStringLiteral("click %1: there is no such button").arg(name));
  return ShowTabOf(b) && Click(b);
}
inline bool ClickOnItsTab(QWidget* root, const char* name) { return ClickOnItsTab(root, QString::fromLatin1(name)); }

// The text of the box `box` replaced as a user replaces it: a click into the
// box, all its text selected with Ctrl+A, `text` typed over it.
inline bool TypeInto(QWidget* box, const QString& text) {
  return ShowTabOf(box) && ClickInto(box) && PressKey(Qt::Key_A, Qt::ControlModifier) && Type(text);
}
inline bool TypeInto(QWidget* box, const char* text) { return TypeInto(box, QString::fromUtf8(text)); }

// A click on the cell `cell` of `grid`, scrolled into view first as a user
// scrolls it; fails where the cell shows nowhere or is covered.
inline bool ClickCell(QAbstractItemView* grid, const QModelIndex& cell) {
  using namespace hands_detail;
  if (grid == nullptr) return Fail(QStringLiteral("click a cell of a grid that does not exist"));
  const QString what = QStringLiteral("click cell %1,%2 of %3").arg(cell.row()).arg(cell.column()).arg(Named(grid));
  if (QString why = Unreachable(grid); !why.isEmpty()) return Fail(what + QStringLiteral(": the grid ") + why);
  ScrollTo(grid);
  grid->scrollTo(cell);
  ScrollToPart(grid->viewport(), grid->visualRect(cell));
  QPoint at;
  if (QString why = PointToClick(grid->viewport(), grid->visualRect(cell), at); !why.isEmpty())
    return Fail(what + QStringLiteral(": the cell ") + why);
  Activate(grid);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  return true;
}

// `item` of a child window's window menu (the menu of its title bar's icon),
// the menu opened, the item reached with the arrow keys and Enter pressed.
inline bool ChooseFromWindowMenu(QMdiSubWindow* sub, QAction* item) {
  using namespace hands_detail;
  if (sub == nullptr || item == nullptr) return Fail(QStringLiteral("choose from a window menu that does not exist"));
  const QString what = QStringLiteral("choose \"%1\" of the window menu of %2").arg(item->text(), Named(sub));
  if (QString why = Unreachable(sub); !why.isEmpty()) return Fail(what + QStringLiteral(": the window ") + why);
  QMenu* menu = sub->systemMenu();
  if (menu == nullptr) return Fail(what + QStringLiteral(": it has no window menu"));
  Activate(sub);
  sub->showSystemMenu();
  if (!WaitFor([menu] { return menu->isVisible(); })) return Fail(what + QStringLiteral(": the menu does not open"));
  if (!item->isVisible() || !item->isEnabled() || !menu->actions().contains(item)) {
    menu->close();
    return Fail(what + QStringLiteral(": the item is hidden or disabled"));
  }
  // The item reached with the arrow keys, as the menu of the keyboard
  // (Alt+-) is used, and Enter.
  for (int i = 0; i < menu->actions().size() && menu->activeAction() != item; ++i) PressKey(Qt::Key_Down);
  if (menu->activeAction() != item) {
    menu->close();
    return Fail(what + QStringLiteral(": the arrow keys do not reach it"));
  }
  PressKey(Qt::Key_Return);
  WaitFor([menu] { return !menu->isVisible(); });
  return true;
}

// How a title bar is pressed: one click, or a double click (press,
// release, press, release at once, as the window system reports them).
enum class TitleClick { Once, Twice };

// A click on a part of a child window's title bar (`button`: one of
// QStyle::SC_TitleBarMinButton, SC_TitleBarMaxButton, SC_TitleBarNormalButton,
// SC_TitleBarCloseButton, the caption SC_TitleBarLabel, the window-menu icon
// SC_TitleBarSysMenu), the pointer moved onto it first, as the title bar
// takes the button under the pointer from its last move; `how` a single or
// a double click. A maximised window's buttons stand on the right of the
// main window's menu bar (its title bar then shows nowhere): the click goes
// to the one there.
inline bool ClickTitleBar(QMdiSubWindow* sub, QStyle::SubControl button, TitleClick how = TitleClick::Once) {
  using namespace hands_detail;
  if (sub == nullptr) return Fail(QStringLiteral("click a title-bar button of a window that does not exist"));
  const QString what = QStringLiteral("click title-bar button %1 of %2").arg(int(button)).arg(Named(sub));
  if (QString why = Unreachable(sub); !why.isEmpty()) return Fail(what + QStringLiteral(": the window ") + why);
  Activate(sub);
  auto* main = qobject_cast<QMainWindow*>(sub->window());
  const auto cornerOf = [main]() -> QWidget* {
    return main != nullptr && main->menuWidget() != nullptr ? main->menuBar()->cornerWidget(Qt::TopRightCorner)
                                                            : nullptr;
  };
  // (a window just maximised puts its buttons on the menu bar in the
  // toolkit's own time, which a busy machine delays: the user sees them
  // come before clicking one)
  if (sub->isMaximized() && main != nullptr && main->menuWidget() != nullptr)
    WaitFor([&cornerOf] { return cornerOf() != nullptr && cornerOf()->isVisible(); });
  QWidget* corner = cornerOf();
  QWidget* target = sub;
  QRect box;
  if (sub->isMaximized() && corner != nullptr && corner->isVisible()) {
    // (the buttons of the menu bar: minimise, restore, close)
    if (button == QStyle::SC_TitleBarLabel || button == QStyle::SC_TitleBarSysMenu)
      return Fail(what + QStringLiteral(": a maximised window shows no title bar of its own"));
    QStyle::SubControl there = button == QStyle::SC_TitleBarMinButton      ? QStyle::SC_MdiMinButton
                               : button == QStyle::SC_TitleBarCloseButton ? QStyle::SC_MdiCloseButton
                                                                          : QStyle::SC_MdiNormalButton;
    QStyleOptionComplex opt;
    opt.initFrom(corner);
    opt.subControls = QStyle::SC_MdiMinButton | QStyle::SC_MdiNormalButton | QStyle::SC_MdiCloseButton;
    box = corner->style()->subControlRect(QStyle::CC_MdiControls, &opt, there, corner);
    target = corner;
  } else {
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    opt.subControls = QStyle::SC_All;
    const int border = 4;
    const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
    opt.rect = QRect(border, border, sub->width() - 2 * border, height);
    box = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, button, sub);
  }
  QPoint at;
  if (box.isEmpty()) return Fail(what + QStringLiteral(": the title bar shows no such button"));
  if (QString why = PointToClick(target, box, at); !why.isEmpty()) return Fail(what + QStringLiteral(": it ") + why);
  // (the pointer comes from elsewhere: a move to where it already is moves
  // nothing; it moves as the window system reports a move, also where the
  // desktop scales the window. The frame's button under the pointer is the
  // one its last move found: a crossing the window system reports late (as
  // a menu that held the pointer closes, which a busy machine delays) leaves
  // the frame over nothing, and the user moves onto the button again)
  struct MoveSeen : QObject {
    QPoint at;
    bool seen = false;
    bool left = false;
    bool eventFilter(QObject*, QEvent* e) override {
      // (a scaled desktop may round the point by a pixel)
      if (e->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(e)->position().toPoint() - at).manhattanLength() <= 2)
        seen = true;
      if (e->type() == QEvent::Leave && seen) {
        seen = false;
        left = true;
      }
      return false;
    }
  } move;
  move.at = at;
  target->installEventFilter(&move);
  QWidget* top = target->window();
  const auto moveOnto = [&] {
    QTest::mouseMove(top->windowHandle(), target->mapTo(top, target->rect().center()));
    QTest::mouseMove(top->windowHandle(), target->mapTo(top, at));
  };
  moveOnto();
  const bool moved = WaitFor([&] {
    if (std::exchange(move.left, false)) moveOnto();
    return move.seen;
  });
  target->removeEventFilter(&move);
  if (!moved) return Fail(what + QStringLiteral(": the pointer does not come onto it"));
  if (how == TitleClick::Twice)
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(top, at));
  else
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
  QApplication::processEvents();
  return true;
}
inline bool ClickTitleBarButton(QMdiSubWindow* sub, QStyle::SubControl button) { return ClickTitleBar(sub, button); }

// A child window's window menu opened with a click on its title bar's icon,
// then closed with Esc, nothing chosen.
inline bool EscapeWindowMenuOpenedOnItsIcon(QMdiSubWindow* sub) {
  using namespace hands_detail;
  QMenu* menu = sub != nullptr ? sub->systemMenu() : nullptr;
  if (menu == nullptr) return Fail(QStringLiteral("open the window menu of a window that has none"));
  const QString what = QStringLiteral("open the window menu of %1 on its icon").arg(Named(sub));
  if (!ClickTitleBar(sub, QStyle::SC_TitleBarSysMenu)) return false;
  if (!WaitFor([menu] { return menu->isVisible(); })) return Fail(what + QStringLiteral(": the menu does not open"));
  PressKey(Qt::Key_Escape);
  if (!WaitFor([menu] { return !menu->isVisible(); })) return Fail(what + QStringLiteral(": Esc does not close it"));
  QApplication::processEvents();
  return true;
}

// Tab `index` of `tabs` clicked in its tab bar where the sheet shown may
// refuse to be left (its checks answer with a message): the click is made
// as ChooseTab makes it, whether the tab then shows is the caller's to check.
inline bool ClickTab(QTabWidget* tabs, int index) { return hands_detail::PressTab(tabs, index, QStringLiteral("click")); }

// The tab set of `w` that a user sees: the first shown one (an editor may
// keep a tab set of shared sheets hidden behind its own, as the custom
// protocol's does).
inline QTabWidget* ShownTabs(QWidget* w) {
  if (w == nullptr) return nullptr;
  for (QTabWidget* t : w->findChildren<QTabWidget*>())
    if (t->isVisible()) return t;
  return nullptr;
}

// The first tab of `tabs` whose caption begins with `caption` ("通信" for
// "通信(1)"), clicked in its tab bar; false (and a failure) when there is
// none or it does not show.
inline bool ChooseTabCaptioned(QTabWidget* tabs, const QString& caption) {
  if (tabs == nullptr) return hands_detail::Fail(QStringLiteral("choose tab \"%1\" of no tab set").arg(caption));
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i).startsWith(caption)) return ChooseTab(tabs, i);
  return hands_detail::Fail(
      QStringLiteral("choose tab \"%1\" of %2: there is no such tab").arg(caption, hands_detail::Named(tabs)));
}
inline bool ChooseTabCaptioned(QTabWidget* tabs, const char* caption) {
  return ChooseTabCaptioned(tabs, QString::fromUtf8(caption));
}

// Item `index` of the list `c` chosen as ChooseItem chooses it, where the
// program may refuse the choice (its check puts the list back): whether
// the item then shows is the caller's to check.
inline bool TryItem(QComboBox* c, int index) { return hands_detail::PickItem(c, index); }

}  // namespace kiptel::testing

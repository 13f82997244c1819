// Windows that keep their shape, the user's way on the demo unit read from
// the device simulator through the real main window and its menus:
//   - every child window opened on a 1024 x 768 main window, then the main
//     window made 800 x 600 (and 1024 x 768 again): the child takes the size
//     it opens at in that child area, lies inside the area with its buttons
//     and title bar, its "閉じる" is pressed, and Ctrl+F4 closes it;
//   - every child window on a 640 x 480 and a 500 x 400 main window: each
//     control of its own in reach (the window scrolled to it as a user
//     scrolls), each grid's scroll bars whole, the cell moved to with the
//     keys brought into view, its "閉じる" pressed;
//   - the status window read from the demo unit and from units that
//     answer with their longest values (every program text at 8 bytes of
//     the characters that show widest in the window's font, measured over
//     every byte and character CP932 holds), on a 1024 x 768 and an
//     800 x 600 main window: every value and its "閉じる" whole, without a
//     scroll bar, the window as large after each read as before it (on
//     640 x 480 each in reach);
//   - every slot's setup editor on a 640 x 480 and a 500 x 400 main
//     window: each tab chosen with a click on the tab bar, each control and
//     cell of its sheets in reach as above;
//   - the MCU's ｽﾛｯﾄ設定 with an own address typed in full-width characters
//     (an edit pending): the grid and its edit frame stand where they stood
//     before the typing, after the refusal (20015) of Ctrl+Tab and after
//     ｷｬﾝｾﾙ;
//   - the sheets show where the user works: the four-channel X.25 board's
//     通信(2) on a 640 x 480 main window with a box typed into (the grid's
//     row captions and the frame's labels in view, the box too), then made
//     1024 x 768 (the grid's heading and the cell typed into in view with
//     the box); the Zengin TCP/IP board's 通信(3) after an import of 3,000
//     long user IDs, left with Ctrl+Tab and entered again with
//     Ctrl+Shift+Tab on a 1024 x 768, an 800 x 600 and a 640 x 480 main
//     window (not scrolled sideways: the options' row captions, the frames'
//     titles and the entries' numbers in view);
//   - every box of every editor's sheets (ｽﾛｯﾄ設定's own-address boxes, the
//     Zengin TCP/IP editor's 通信(4) 端末電話番号 and KOB ID among them) typed
//     full with its widest characters: each shows its whole text, on
//     1024 x 768 and 800 x 600 (also at a desktop scale of 1.5: the test
//     program runs a second time so).
// Ctrl+F4 is among a child window's own close keys on some desktops only
// (not under X): scripts/screenshots.sh runs this test under X with a window
// manager as well.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "platform/cp932.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/layout_check.h"
#include "tests/support/layout_wheel.h"
#include "tests/support/program_road.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::Road;

void ExpectNone(const QStringList& faults) { EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString(); }

std::string SizeText(const QSize& s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

class ShapeRoad : public testing::ProgramRoad {
 protected:
  ShapeRoad() : ProgramRoad({"shape", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);
    ProgramRoad::TearDown();
  }
  // From now on every question answered yes and every message OK, the
  // messages whose text holds `shown` shown for the test's hands; the texts
  // in `said`.
  void Answer(const QString& shown = {}) {
    ui::Dialogs::SetAnswerer([this, shown](const ui::DialogRequest& r) {
      said << r.text;
      ui::DialogResponse a;
      a.answer = r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok;
      a.show = !shown.isEmpty() && r.text.contains(shown);
      return a;
    });
  }
  QMdiSubWindow* ActiveSub() { return W().Mdi()->activeSubWindow(); }
  // Whether `sub` has gone (closed, and deleted as the event loop deletes
  // it: the test runs outside one).
  static bool Gone(QPointer<QMdiSubWindow>& sub) {
    testing::hands_detail::WaitFor([&sub] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return sub == nullptr;
    });
    return sub == nullptr;
  }
  QRect Area() { return W().Mdi()->viewport()->rect(); }

  QStringList said;
};

// ---- child windows as the main window is sized ---------------------------------

// The child windows of the menus: the menu item, the slot made the current
// one first (-1: any).
struct ChildWindow {
  const char* menu;
  int slot;
};
constexpr ChildWindow kChildren[] = {
    {"menuMainMaintMaint", 1}, {"menuMainCeMemory", 1}, {"menuMainCeNacAct", 1},   {"menuMainCeStatus", 1},
    {"menuMainCeComm", 1},     {"menuMainSetupEdit", 1}, {"menuMainSecurity", -1}, {"menuMaintJournalOperation", 10},
};
// The windows of the service menus: all but the setup editors, whose sheets
// scroll on their own.
constexpr ChildWindow kServiceChildren[] = {
    {"menuMainMaintMaint", 1}, {"menuMainCeMemory", 1},  {"menuMainCeNacAct", 1},
    {"menuMainCeStatus", 1},   {"menuMainCeComm", 1},    {"menuMainSecurity", -1},
    {"menuMaintJournalOperation", 10},
};

class ChildShape : public ShapeRoad {
 protected:
  // The window of the menu item opened on a main window of `size`, any
  // dialog that comes on the way closed as a user closes it.
  QMdiSubWindow* Open(const ChildWindow& c, const QSize& size) {
    ExpectNone(testing::ResizedAtRest(&W(), size));
    if (c.slot >= 0 && App().CurSlot != c.slot) SelectSlot(c.slot);
    testing::ClosingEveryModal([&] { Trigger(c.menu); });
    testing::hands_detail::WaitFor([this] { return ActiveSub() != nullptr && ActiveSub()->isVisible(); });
    return ActiveSub();
  }
  // Closed with Ctrl+F4 from where the focus is in it; false when it stays.
  bool CloseByKey(QMdiSubWindow* sub) {
    QPointer<QMdiSubWindow> kept(sub);
    if (QWidget* focus = QApplication::focusWidget(); focus == nullptr || !sub->isAncestorOf(focus))
      ADD_FAILURE() << "the focus is not in the window";
    testing::ClosingEveryModal([] { testing::PressKey(Qt::Key_F4, Qt::ControlModifier); });
    return Gone(kept);
  }
  // `sub` closed: its own "閉じる" pressed where it shows one, else closed.
  static void CloseChild(QPointer<QMdiSubWindow>& sub) {
    QAbstractButton* close = nullptr;
    for (QAbstractButton* b : sub->widget()->findChildren<QAbstractButton*>())
      if (b->text() == QStringLiteral("閉じる") && b->isVisible()) close = b;
    if (close != nullptr) {
      testing::ClosingEveryModal([&] { EXPECT_TRUE(testing::Click(close)); });
      if (!Gone(sub)) ADD_FAILURE() << "閉じる leaves the window open";
    }
    if (sub != nullptr) {
      sub->close();
      Gone(sub);
    }
  }
  // The window inside its child area, its title bar and every button of it
  // (outside its scrolled sheets) in view there.
  void ExpectInside(QMdiSubWindow* sub) {
    EXPECT_TRUE(Area().contains(sub->geometry()))
        << SizeText(sub->size()) << " at " << sub->x() << "," << sub->y() << " in a child area of "
        << SizeText(Area().size());
    QStringList out;
    for (const QString& fault : testing::ChildAreaUnfilled(sub->widget()))
      if (!fault.contains(QStringLiteral("empty band"))) out << fault;
    ExpectNone(out);
  }
};

// Each child window opened on a 1024 x 768 main window follows the main
// window made 800 x 600 and back: it takes the size it opens at in each
// child area, inside the area with its buttons and title bar, its own
// "閉じる" pressed as a user presses it; Ctrl+F4 closes it.
TEST_P(ChildShape, EveryChildWindowFollowsItsAreaAndClosesWithCtrlF4) {
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  Answer();
  const QSize large(1024, 768);
  const QSize small(800, 600);
  for (const ChildWindow& c : kChildren) {
    SCOPED_TRACE(c.menu);
    // The sizes it opens at in each area.
    std::map<int, QSize> opening;
    for (const QSize& size : {small, large}) {
      QMdiSubWindow* sub = Open(c, size);
      ASSERT_NE(sub, nullptr) << "no window opened";
      opening[size.width()] = sub->size();
      ExpectInside(sub);
      EXPECT_TRUE(CloseByKey(sub)) << "Ctrl+F4 on a window opened at " << SizeText(size);
    }
    // Opened on the large main window, which is then made small and large
    // again.
    QPointer<QMdiSubWindow> sub = Open(c, large);
    ASSERT_NE(sub, nullptr);
    for (const QSize& size : {small, large, small}) {
      SCOPED_TRACE("main window made " + SizeText(size));
      ExpectNone(testing::ResizedAtRest(&W(), size));
      ASSERT_NE(sub, nullptr);
      EXPECT_EQ(SizeText(sub->size()), SizeText(opening[size.width()]));
      ExpectInside(sub);
    }
    // Its own close button, where it has one, pressed as a user presses it.
    QAbstractButton* close = nullptr;
    for (QAbstractButton* b : sub->widget()->findChildren<QAbstractButton*>())
      if (b->text() == QStringLiteral("閉じる") && b->isVisible()) close = b;
    if (close != nullptr) {
      testing::ClosingEveryModal([&] { EXPECT_TRUE(testing::Click(close)); });
      if (!Gone(sub)) {
        ADD_FAILURE() << "閉じる leaves the window open";
        sub->close();
        Gone(sub);
      }
      sub = Open(c, large);
      ASSERT_NE(sub, nullptr);
      ExpectNone(testing::ResizedAtRest(&W(), small));
    }
    EXPECT_TRUE(CloseByKey(sub)) << "Ctrl+F4 after the main window was made small";
  }
}

// The item of `sub`'s window menu whose text is Qt's `text` (as the
// program's translations give it).
QAction* WindowMenuItem(QMdiSubWindow* sub, const char* text) {
  const QString wanted = QCoreApplication::translate("QMdiSubWindow", text);
  for (QAction* a : sub->systemMenu()->actions())
    if (a->text() == wanted) return a;
  ADD_FAILURE() << "no window menu item " << wanted.toStdString();
  return nullptr;
}

// A maintenance window that opens maximised in place of a maximised editor,
// then restored through its window menu, takes the place it opens at in the
// child area, and follows the area as one opened there does.
TEST_P(ChildShape, AChildOpenedMaximisedAndRestoredTakesItsPlace) {
  Answer();
  const QSize large(1024, 768);
  const QSize small(800, 600);
  const ChildWindow maintenance{"menuMainMaintMaint", 1};
  std::map<int, QSize> opening;
  for (const QSize& size : {small, large}) {
    QMdiSubWindow* sub = Open(maintenance, size);
    ASSERT_NE(sub, nullptr);
    opening[size.width()] = sub->size();
    ASSERT_TRUE(CloseByKey(sub));
  }
  QMdiSubWindow* editor = Open({"menuMainSetupEdit", 1}, large);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(testing::ChooseFromWindowMenu(editor, WindowMenuItem(editor, "Ma&ximize")));
  ASSERT_TRUE(editor->isMaximized());
  QPointer<QMdiSubWindow> sub = Open(maintenance, large);
  ASSERT_NE(sub, nullptr);
  ASSERT_TRUE(sub->isMaximized()) << "opens as the window it replaced";
  ASSERT_TRUE(testing::ChooseFromWindowMenu(sub, WindowMenuItem(sub, "&Restore")));
  QApplication::processEvents();
  ASSERT_NE(sub, nullptr);
  EXPECT_FALSE(sub->isMaximized());
  for (const QSize& size : {large, small}) {
    SCOPED_TRACE("main window made " + SizeText(size));
    ExpectNone(testing::ResizedAtRest(&W(), size));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(SizeText(sub->size()), SizeText(opening[size.width()]));
    ExpectInside(sub);
  }
  EXPECT_TRUE(CloseByKey(sub));
}

// The program's own controls of `window` (those it names), shown once their
// tab is chosen: buttons, boxes, lists, grids and texts.
QList<QWidget*> OwnControls(QWidget* window) {
  QList<QWidget*> controls;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || name.startsWith(QStringLiteral("kiptel"))) continue;
    if (qobject_cast<QAbstractButton*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr ||
        qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QAbstractScrollArea*>(w) != nullptr)
      controls << w;
  }
  return controls;
}

// Why a user cannot reach `w` (empty: they can): its tab chosen and the
// window's sheets scrolled to it as a user scrolls them, it must show whole
// where it fits the room they give it (a larger grid or text: in part), at a
// point no other control covers.
QString OutOfHand(QWidget* w) {
  using namespace testing::hands_detail;
  if (QString why = Unreachable(w); !why.isEmpty()) return why;
  // (the whole control, as a user scrolls to see it: not only the spot a
  // box's cursor stands on)
  for (QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget())
    if (auto* sheet = qobject_cast<QScrollArea*>(p); sheet != nullptr && sheet->widget() != nullptr) {
      const QPoint centre = w->mapTo(sheet->widget(), w->rect().center());
      sheet->ensureVisible(centre.x(), centre.y(), w->width() / 2 + 1, w->height() / 2 + 1);
      QApplication::processEvents();
    }
  QWidget* face = w;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) face = area->viewport();
  const QRect shown = ShownPart(face, face->rect());
  bool fits = true;
  for (const QWidget* p = w->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget())
    if (const auto* sheet = qobject_cast<const QScrollArea*>(p))
      fits = fits && w->width() <= sheet->viewport()->width() && w->height() <= sheet->viewport()->height();
  if (fits && qobject_cast<QAbstractScrollArea*>(w) == nullptr && shown != face->rect())
    return QStringLiteral("shows %1x%2 of %3x%4").arg(shown.width()).arg(shown.height()).arg(w->width()).arg(w->height());
  QPoint at;
  return PointToClick(face, qobject_cast<QAbstractButton*>(w) != nullptr ? ClickArea(qobject_cast<QAbstractButton*>(w))
                                                                          : face->rect(),
                      at);
}

// Whether `w` stands on a tab the window offers now (not on a grey one),
// its tab chosen as a user chooses it, and shows there enabled: a control
// the window hides or greys is not offered.
bool Offered(QWidget* w) {
  for (QWidget* p = w; p != nullptr && !p->isWindow(); p = p->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
    auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs != nullptr && tabs->indexOf(p) >= 0 && !tabs->isTabEnabled(tabs->indexOf(p))) return false;
  }
  return testing::ShowTabOf(w) && w->isVisible() && w->isEnabled();
}

// Why the current cell of `grid` is out of the user's sight (empty: it
// shows whole, uncovered).
QString CellOutOfSight(QTableView* grid) {
  const QModelIndex cell = grid->currentIndex();
  if (!cell.isValid()) return QStringLiteral("no current cell");
  // A cell that fits the grid shows whole in it, and what the grid shows of
  // it whole in the window where it fits the sheets round the grid (of a
  // larger one, as much as they show).
  const QString where = QStringLiteral("cell %1,%2").arg(cell.row()).arg(cell.column());
  const QRect r = grid->visualRect(cell);
  const QSize port = grid->viewport()->size();
  const QRect inGrid = r & grid->viewport()->rect();
  if ((r.width() <= port.width() && inGrid.width() < r.width()) ||
      (r.height() <= port.height() && inGrid.height() < r.height()) || inGrid.isEmpty())
    return where + QStringLiteral(" shows %1x%2 of %3x%4 in the grid")
                       .arg(inGrid.width()).arg(inGrid.height()).arg(r.width()).arg(r.height());
  QSize room = port;
  for (const QWidget* p = grid->parentWidget(); p != nullptr && !p->isWindow(); p = p->parentWidget())
    if (const auto* sheet = qobject_cast<const QScrollArea*>(p)) room = room.boundedTo(sheet->viewport()->size());
  const QRect shown = testing::hands_detail::ShownPart(grid->viewport(), inGrid);
  if (shown.width() < std::min(inGrid.width(), room.width()) || shown.height() < std::min(inGrid.height(), room.height()))
    return where + QStringLiteral(" shows %1x%2 of %3x%4 in the window")
                       .arg(shown.width()).arg(shown.height()).arg(inGrid.width()).arg(inGrid.height());
  QPoint at;
  if (QString why = testing::hands_detail::PointToClick(grid->viewport(), shown, at); !why.isEmpty())
    return where + " " + why;
  return {};
}

// Why a user cannot reach the controls and cells below `root` (empty: they
// can): each control of its own offered (its tab chosen) and the window
// scrolled to it as a user scrolls shows (whole where it fits) and no other
// control covers it; each grid's scroll bars are whole and a click on their
// arrows scrolls; a cell clicked, then Right to the last column, Ctrl+End,
// Ctrl+Home and Page Down each bring the cell moved to into view whole.
QStringList ControlsOutOfReach(QWidget* root) {
  QStringList faults;
  for (QWidget* w : OwnControls(root))
    if (Offered(w))
      if (QString why = OutOfHand(w); !why.isEmpty()) faults << testing::hands_detail::Named(w) + " " + why;
  for (QTableView* grid : root->findChildren<QTableView*>()) {
    if (grid->objectName().isEmpty() || !Offered(grid)) continue;
    const QString name = testing::hands_detail::Named(grid);
    for (QScrollBar* bar : {grid->verticalScrollBar(), grid->horizontalScrollBar()}) {
      if (!bar->isVisible()) continue;
      const QSize need = bar->sizeHint();
      if ((bar->orientation() == Qt::Vertical ? bar->width() < need.width() : bar->height() < need.height()))
        faults << name + QStringLiteral(": its scroll bar is %1x%2").arg(bar->width()).arg(bar->height());
      const int from = bar->value();
      EXPECT_TRUE(testing::ClickScrollArrow(bar, from < bar->maximum()));
      if (bar->value() == from) faults << name + QStringLiteral(": a click on its scroll bar's arrow scrolls nothing");
    }
    int row = 0;
    int column = 0;
    while (row < grid->model()->rowCount() && grid->isRowHidden(row)) ++row;
    while (column < grid->model()->columnCount() && grid->isColumnHidden(column)) ++column;
    if (!testing::ClickCell(grid, grid->model()->index(row, column))) continue;
    for (int k = 0; k < grid->model()->columnCount(); ++k) {
      testing::PressKey(Qt::Key_Right);
      if (QString why = CellOutOfSight(grid); !why.isEmpty()) faults << name + " after Right: " + why;
    }
    testing::PressKey(Qt::Key_End, Qt::ControlModifier);
    if (QString why = CellOutOfSight(grid); !why.isEmpty()) faults << name + " after Ctrl+End: " + why;
    testing::PressKey(Qt::Key_Home, Qt::ControlModifier);
    if (QString why = CellOutOfSight(grid); !why.isEmpty()) faults << name + " after Ctrl+Home: " + why;
    testing::PressKey(Qt::Key_PageDown);
    if (QString why = CellOutOfSight(grid); !why.isEmpty()) faults << name + " after Page Down: " + why;
  }
  return faults;
}

// Each child window opened on a main window of 640 x 480 and of 500 x 400
// has every control and cell of its own in reach (ControlsOutOfReach), and
// its own "閉じる" (else Ctrl+F4) closes it.
TEST_P(ChildShape, EveryControlAndCellOfAChildWindowIsInReachOnASmallMainWindow) {
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  Answer();
  for (const QSize& size : {QSize(640, 480), QSize(500, 400)}) {
    for (const ChildWindow& c : kServiceChildren) {
      SCOPED_TRACE(std::string(c.menu) + " on a main window of " + SizeText(size));
      QPointer<QMdiSubWindow> sub = Open(c, size);
      ASSERT_EQ(SizeText(W().size()), SizeText(size));
      ASSERT_NE(sub, nullptr) << "no window opened";
      QWidget* win = sub->widget();
      QStringList faults = testing::OutOfReach(win, true);
      faults << ControlsOutOfReach(win);
      ExpectNone(faults);
      CloseChild(sub);
    }
  }
}

// Every slot's setup editor on the demo unit (each slot read from the
// device), opened through the menu on a main window of 640 x 480 and of
// 500 x 400: every tab it offers chosen with a click on its tab bar (the
// bar scrolled with its arrows first, as a user scrolls it), a channel
// chosen on a channel sheet, and every control and cell of the sheet in
// reach (ControlsOutOfReach); then "閉じる" closes it.
TEST_P(ChildShape, EveryTabControlAndCellOfASetupEditorIsInReachOnASmallMainWindow) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  if (QMdiSubWindow* first = ActiveSub()) {
    QPointer<QMdiSubWindow> read(first);
    CloseChild(read);
  }
  Answer();
  for (const QSize& size : {QSize(640, 480), QSize(500, 400)}) {
    for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
      SCOPED_TRACE("the editor of slot " + std::to_string(d.slot) + " on a main window of " + SizeText(size));
      QPointer<QMdiSubWindow> sub = Open({"menuMainSetupEdit", d.slot}, size);
      ASSERT_EQ(SizeText(W().size()), SizeText(size));
      ASSERT_NE(sub, nullptr) << "no window opened";
      QWidget* win = sub->widget();
      QStringList faults = testing::OutOfReach(win, true);
      QTabWidget* tabs = testing::ShownTabs(win);
      ASSERT_NE(tabs, nullptr);
      for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        if (tabs->currentIndex() != i && !testing::ChooseTab(tabs, i)) continue;
        for (QComboBox* chooser : tabs->widget(i)->findChildren<QComboBox*>()) {
          const bool channels = chooser->count() > 0 && chooser->itemText(0) == QStringLiteral("CH1");
          if (channels && chooser->isVisible() && chooser->isEnabled() && chooser->currentIndex() < 0) {
            EXPECT_TRUE(testing::ChooseItem(chooser, 0)) << chooser->objectName().toStdString();
          }
        }
        QApplication::processEvents();
        faults << ControlsOutOfReach(tabs->widget(i));
      }
      ExpectNone(faults);
      CloseChild(sub);
    }
  }
}

// The status fields the unit answers a status request with (from the
// request's slot byte on): every number at its widest, the address
// 255.255.255.255 and the four program texts of 8 bytes (CP932) each.
std::vector<std::uint8_t> LongestStatus(const std::array<std::string, 4>& cp932) {
  std::vector<std::uint8_t> fields(44, 0xFF);
  for (std::size_t t = 0; t < cp932.size(); ++t) {
    EXPECT_EQ(cp932[t].size(), 8u) << t;
    std::copy(cp932[t].begin(), cp932[t].end(), fields.begin() + static_cast<std::ptrdiff_t>(12 + 8 * t));
  }
  return fields;
}

// The program text of 8 bytes a unit can answer with that `value` shows
// widest in its font: 8 of one byte (a byte CP932 reads as no character
// shows as the replacement mark) or 4 of one double-byte character, of
// every byte and character CP932 holds, each measured as the label shows
// the whole text.
std::string WidestStatusText(const QLabel* value) {
  const QFontMetrics metrics(value->font());
  std::string widest;
  int width = -1;
  const auto measure = [&](const std::string& text) {
    if (const int w = metrics.horizontalAdvance(ui::FromUnit(text)); w > width) {
      width = w;
      widest = text;
    }
  };
  for (int b = 0x20; b <= 0xFF; ++b)
    if (b != 0x7F) measure(std::string(8, static_cast<char>(b)));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string one{static_cast<char>(lead), static_cast<char>(trail)};
      if (trail != 0x7F && Cp932ToUtf8(one)) measure(one + one + one + one);
    }
  }
  return widest;
}

// Why `w` does not show whole where it stands, without a scroll (empty: it
// does): a label with its whole text.
QString NotWhole(QWidget* w) {
  const QRect shown = testing::hands_detail::ShownPart(w, w->rect());
  if (shown != w->rect())
    return QStringLiteral("shows %1x%2 of %3x%4").arg(shown.width()).arg(shown.height()).arg(w->width()).arg(w->height());
  if (auto* label = qobject_cast<QLabel*>(w))
    if (const int need = label->fontMetrics().horizontalAdvance(label->text()); need > label->contentsRect().width())
      return QStringLiteral("shows its text of %1 pixels in %2").arg(need).arg(label->contentsRect().width());
  return {};
}

// 状態要求 on slot 1, opened through the maintenance menu on a 1024 x 768
// and an 800 x 600 main window and read with KOBからの読込 from the demo unit
// (its program texts hold control characters), then from units that answer
// with their longest values (the numbers FF, the address 255.255.255.255,
// program texts of 8 bytes of narrow and of wide characters, and every
// program text at 8 bytes of the characters that show widest in the
// window's font: WidestStatusText): the window shows every value whole and
// its 閉じる, without a scroll bar, and is as large after each read as it
// opened; on a 640 x 480 main window, where it may scroll, each of them is
// in reach.
TEST_P(ChildShape, TheStatusWindowShowsItsLongestValuesWholeAfterARead) {
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  Answer();
  const char* const kValues[] = {"lblSlotNoData", "lblModeData", "lblIpAdData", "lblKibanIdData", "lblKibanSta1Data",
                                 "lblKibanSta2Data", "lblType", "lblName", "lblVer", "lblDate"};
  const ChildWindow status{"menuMainCeStatus", 1};
  for (const QSize& size : {QSize(1024, 768), QSize(800, 600), QSize(640, 480)}) {
    SCOPED_TRACE("a main window of " + SizeText(size));
    QPointer<QMdiSubWindow> sub = Open(status, size);
    ASSERT_NE(sub, nullptr) << "no window opened";
    QWidget* win = sub->widget();
    ASSERT_EQ(win->objectName(), QStringLiteral("frmStatusRequest"));
    const QSize opened = sub->size();
    auto* type = win->findChild<QLabel*>(QStringLiteral("lblType"));
    ASSERT_NE(type, nullptr);
    const std::string widest = WidestStatusText(type);
    // The program texts of each answer (none: the demo unit's own answer,
    // whose texts hold control characters).
    const std::optional<std::array<std::string, 4>> answers[] = {
        std::nullopt,
        std::array<std::string, 4>{"WWWWWWWW", "@@@@@@@@", "MMMMMMMM", "%%%%%%%%"},
        std::array<std::string, 4>{Cp("ＷＷＷＷ"), Cp("■■■■"), Cp("＠＠＠＠"), Cp("漢字漢字")},
        std::array<std::string, 4>{widest, widest, widest, widest},
    };
    for (const auto& texts : answers) {
      SCOPED_TRACE(texts ? ui::FromCp932((*texts)[0]).toStdString() : std::string("the demo unit's status"));
      if (texts)
        sim.memory(1).values["status"] = LongestStatus(*texts);
      else
        sim.memory(1).values.erase("status");
      said.clear();
      picker_.ExpectOk({1});
      Trigger("menuDataKobRead");
      ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
      ASSERT_TRUE(said[0].contains(QStringLiteral("正常終了"))) << said[0].toStdString();
      ASSERT_EQ(ActiveSub(), sub.data());
      auto* ip = win->findChild<QLabel*>(QStringLiteral("lblIpAdData"));
      ASSERT_NE(ip, nullptr);
      if (texts) {
        ASSERT_EQ(ip->text(), QStringLiteral("255.255.255.255"));
        ASSERT_EQ(type->text(), ui::FromCp932((*texts)[0]));
      }
      // (the layouts the new values ask for run first)
      for (int pass = 0; pass < 3; ++pass) {
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
      }
      ExpectInside(sub);
      const bool roomy = size.width() >= 800;
      if (roomy) {
        EXPECT_EQ(SizeText(sub->size()), SizeText(opened)) << "the window's size after the read";
      }
      QStringList faults;
      QList<QWidget*> shown;
      for (const char* name : kValues) shown << win->findChild<QWidget*>(QString::fromLatin1(name));
      shown << win->findChild<QWidget*>(QStringLiteral("cmdClose"));
      if (roomy)
        for (auto* area : win->findChildren<QScrollArea*>())
          for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            if (bar->isVisible())
              faults << QStringLiteral("a %1 scroll bar shows")
                            .arg(bar->orientation() == Qt::Vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal"));
      for (QWidget* w : shown) {
        if (w == nullptr) {
          faults << QStringLiteral("a value or 閉じる is missing");
          continue;
        }
        // (where it may scroll: scrolled to as a user scrolls to it)
        QString why = roomy ? QString() : OutOfHand(w);
        if (why.isEmpty()) why = NotWhole(w);
        if (!why.isEmpty()) faults << testing::hands_detail::Named(w) + " " + why;
      }
      ExpectNone(faults);
    }
    CloseChild(sub);
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, ChildShape, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

// ---- the sheets show where the user works --------------------------------------

class WorkInView : public ShapeRoad {
 protected:
  // The editor of `slot` after it was read from the device, on a main
  // window of `size`, on its sheet captioned `sheet`.
  QWidget* EditorOn(int slot, const QSize& size, const char* sheet) {
    ExpectNone(testing::ResizedAtRest(&W(), size));
    EXPECT_NO_FATAL_FAILURE(ReadSetupFromDevice({slot}));
    SelectSlot(slot);
    QWidget* ed = ActiveChild();
    if (ed == nullptr) return nullptr;
    EXPECT_TRUE(testing::ChooseTabCaptioned(testing::ShownTabs(ed), sheet));
    QApplication::processEvents();
    return ed;
  }
  // The four-channel X.25 board's editor on its 通信(2), channel `ch` (in VC
  // mode: the sheets of VC are offered) chosen on 通信(1) and there, on a
  // main window of `size`.
  QWidget* VcSheetOn(const QSize& size, int ch) {
    QWidget* ed = EditorOn(6, size, "通信(1)");
    if (ed == nullptr) return nullptr;
    EXPECT_TRUE(testing::ChooseItem(ed->findChild<QComboBox*>(QStringLiteral("cboX25Ch")), ch));
    EXPECT_TRUE(testing::ChooseTabCaptioned(testing::ShownTabs(ed), "通信(2)"));
    auto* chooser = ed->findChild<QComboBox*>(QStringLiteral("cboX25Ch2"));
    if (chooser != nullptr && chooser->currentIndex() != ch) {
      EXPECT_TRUE(testing::ChooseItem(chooser, ch));
    }
    return ed;
  }
};

// The innermost scroll area around `w`, where its sheet scrolls.
QScrollArea* AreaAround(const QWidget* w) {
  for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) return area;
  return nullptr;
}
// Where `part` of `w` stands in the view of its sheet's area.
QRect InView(const QWidget* w, const QRect& part) {
  const QScrollArea* area = AreaAround(w);
  return area == nullptr ? QRect() : QRect(w->mapTo(area->viewport(), part.topLeft()), part.size());
}
// How much of a part must show in its sheet's view.
enum class Seen {
  Whole,   // all of it (from its left or top edge, where it is larger than the view)
  Across,  // from its left to its right edge (from its left edge where it is wider than the view)
  Start,   // its top left corner, as high as it is
};
// `part` of `w` as `seen` in the view of its sheet's area; what shows
// instead when it does not.
QString Unseen(const QWidget* w, const QRect& part, const QString& what, Seen seen = Seen::Whole) {
  const QScrollArea* area = AreaAround(w);
  if (area == nullptr) return what + QStringLiteral(": on no sheet");
  const QRect view = area->viewport()->rect();
  const QRect at = InView(w, part);
  const bool across = at.left() >= 0 && (at.right() <= view.right() || at.width() > view.width() ||
                                         (seen == Seen::Start && at.left() < view.right()));
  const bool down = seen == Seen::Across ||
                    (at.top() >= 0 && (at.bottom() <= view.bottom() || (seen == Seen::Whole && at.height() > view.height())));
  if (across && down) return {};
  return QStringLiteral("%1 at %2,%3 %4x%5 in a view of %6x%7")
      .arg(what)
      .arg(at.x())
      .arg(at.y())
      .arg(at.width())
      .arg(at.height())
      .arg(view.width())
      .arg(view.height());
}
QString Unseen(const QWidget* w, Seen seen = Seen::Whole) {
  return Unseen(w, w->rect(), testing::hands_detail::Named(w), seen);
}
// Cell `row`, `column` of `grid` in its sheet's view.
QString UnseenCell(const QTableWidget* grid, int row, int column, Seen seen = Seen::Whole) {
  const QRect cell = grid->visualRect(grid->model()->index(row, column));
  const QRect onGrid(grid->viewport()->mapTo(grid, cell.topLeft()), cell.size());
  return Unseen(grid, onGrid, QStringLiteral("cell %1,%2 of %3").arg(row).arg(column).arg(grid->objectName()), seen);
}
// The faults of `checks`, none when all show.
QStringList Faults(QStringList checks) {
  checks.removeAll(QString());
  return checks;
}

// The four-channel X.25 board's 通信(2) on a main window of 640 x 480, CH1
// chosen and its own sub-address typed: the grid's row captions and the edit
// frame's labels are in view, as are the box typed into and the cell of the
// grid that shows it; the main window made 1024 x 768 again, the grid's
// heading and the cell typed into are in view with the box.
TEST_P(WorkInView, TheFourChannelX25SheetShowsItsCaptionsAndTheCellTypedInto) {
  Answer();
  constexpr int kCh = 1;
  QWidget* ed = VcSheetOn(QSize(640, 480), kCh);
  ASSERT_NE(ed, nullptr);
  auto* grid = ed->findChild<QTableWidget*>(QStringLiteral("grdComDataX25B"));
  auto* frame = ed->findChild<QGroupBox*>(QStringLiteral("fraComDataX25B"));
  auto* box = ed->findChild<QLineEdit*>(QStringLiteral("txtX25ComData1_2"));
  ASSERT_TRUE(grid != nullptr && frame != nullptr && box != nullptr);
  ASSERT_TRUE(testing::TypeInto(box, "1234"));
  QApplication::processEvents();
  int row = -1;
  for (int r = 0; r < grid->rowCount(); ++r)
    if (grid->item(r, kCh + 1) != nullptr && grid->item(r, kCh + 1)->text() == QStringLiteral("1234")) row = r;
  ASSERT_GE(row, 0) << "no cell shows what was typed";
  // (the box and the cell that shows it lie farther apart than the view
  // is high at this size: the box the user types into shows)
  QStringList checks;
  checks << Unseen(grid->verticalHeader(), grid->verticalHeader()->rect(), QStringLiteral("the row captions"), Seen::Across);
  for (QLabel* label : frame->findChildren<QLabel*>())
    if (label->isVisible()) checks << Unseen(label, label->rect(), QStringLiteral("label ") + label->text(), Seen::Across);
  checks << Unseen(box, Seen::Start);
  ExpectNone(Faults(checks));

  // Grown back: the box, its cell and the grid's heading fit the view together.
  ExpectNone(testing::ResizedAtRest(&W(), QSize(1024, 768)));
  const auto grown = [&] {
    return Faults({Unseen(grid->horizontalHeader(), grid->horizontalHeader()->rect(), QStringLiteral("the grid's heading")),
                   Unseen(box), UnseenCell(grid, row, kCh + 1)});
  };
  testing::hands_detail::WaitFor([&] { return grown().isEmpty(); });
  ExpectNone(grown());
  kiptel::Setup().SlotModified.fill(0);
}

// How the user turns the wheel while the focus is on a list near the head
// of a sheet: as an item of it is chosen with Enter (a quick hand on a busy
// machine, whose window system hands the key and the wheel over together),
// in the list the user is in or in one a click has just given the focus;
// or while another window is active, the sheet's window made active again
// after.
enum class WheelWhile { ChoosingInTheList, ChoosingInAListClickedInto, AnotherWindowIsActive };

// The four-channel X.25 board's 通信(2) on a main window of 640 x 480, CH2
// chosen, the wheel turned over the sheet's scroll bar down to its foot in
// each of those ways: the sheet stays where the wheel left it, the list out
// of view (the focus coming back to the list from its drop-down or with its
// window is no move).
TEST_P(WorkInView, TheSheetStaysWhereTheWheelLeftItAsTheFocusComesBack) {
  Answer();
  QWidget* ed = VcSheetOn(QSize(640, 480), 1);
  ASSERT_NE(ed, nullptr);
  auto* list = ed->findChild<QComboBox*>(QStringLiteral("cboThroughPut"));
  auto* below = ed->findChild<QComboBox*>(QStringLiteral("cboST_NYURYOKU"));
  ASSERT_TRUE(list != nullptr && below != nullptr);
  QScrollArea* area = AreaAround(list);
  ASSERT_NE(area, nullptr);
  QScrollBar* bar = area->verticalScrollBar();
  constexpr int kTurns = 40;  // (more than the sheet is long)
  const struct {
    const char* what;
    WheelWhile way;
  } ways[] = {
      {"Enter in the list the user is in", WheelWhile::ChoosingInTheList},
      {"Enter in a list a click has just given the focus", WheelWhile::ChoosingInAListClickedInto},
      {"another window active", WheelWhile::AnotherWindowIsActive},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.what);
    // (the focus in the list, or on another one far below it)
    ASSERT_TRUE(testing::ChooseItem(w.way == WheelWhile::ChoosingInAListClickedInto ? below : list, 0));
    if (w.way == WheelWhile::AnotherWindowIsActive) {
      QWidget another;
      another.setWindowTitle(QStringLiteral("another program"));
      another.resize(200, 100);
      another.show();
      // (the window system gives it the keys, as a click on it does)
      testing::hands_detail::Activate(&another);
      for (int k = 0; k < kTurns; ++k) testing::TurnWheel(bar, bar->rect().center(), QPoint(0, -120));
      QApplication::processEvents();
      another.hide();
      testing::hands_detail::Activate(ed);
    } else {
      ASSERT_TRUE(testing::ClickInto(list));
      ASSERT_TRUE(list->view()->isVisible()) << "a click does not open the list";
      ASSERT_TRUE(testing::PressKey(Qt::Key_Down));
      ASSERT_TRUE(testing::PressKeyAndTurnWheel(Qt::Key_Return, bar, kTurns));
      testing::hands_detail::WaitFor([&] { return !list->view()->isVisible(); });
    }
    QApplication::processEvents();
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(bar->value(), bar->maximum()) << "the sheet scrolled back from its foot";
    EXPECT_FALSE(Unseen(list).isEmpty()) << "the list shows at the sheet's foot";
  }
  kiptel::Setup().SlotModified.fill(0);
}

// The title of `frame` as `seen` (from its left to its right edge) in the
// view of its sheet; what shows instead when it does not.
QString UnseenTitle(const QGroupBox* frame, Seen seen = Seen::Across) {
  QStyleOptionGroupBox opt;
  opt.initFrom(frame);
  opt.text = frame->title();
  opt.subControls = QStyle::SC_GroupBoxLabel;
  const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
  return Unseen(frame, title, QStringLiteral("the title of ") + frame->objectName(), seen);
}

// The Zengin TCP/IP board's 通信(3) after an import of 3,000 user IDs of 30
// characters, left with Ctrl+Tab and entered again with Ctrl+Shift+Tab, on a
// main window of 1024 x 768, 800 x 600 and 640 x 480 (the program started
// afresh on each): the sheet is not scrolled sideways; the options frame's
// title, the grid's row captions and the channel list the focus is on are in
// view, and the entries' frame's title and numbers across (the view may be
// lower than the sheet).
TEST_P(WorkInView, TheZenginSheetAfterALargeImportShowsItsCaptionsAndNumbers) {
  std::string csv;
  for (int n = 1; n <= 3000; ++n) {
    const std::string number = std::to_string(n);
    csv += number + "," + std::string(30 - number.size(), 'W') + number + "," + std::string(30 - number.size(), 'W') + number + "\r\n";
  }
  const std::string file = (dir_.path / "auth.csv").string();
  testing::WriteBytes(file, csv);
  bool fresh = true;
  for (const QSize& size : {QSize(1024, 768), QSize(800, 600), QSize(640, 480)}) {
    SCOPED_TRACE(SizeText(size));
    if (!fresh) {
      kiptel::Setup().SlotModified.fill(0);
      ASSERT_NO_FATAL_FAILURE(Start());
    }
    fresh = false;
    Answer();
    QWidget* ed = EditorOn(9, size, "通信(3)");
    ASSERT_NE(ed, nullptr);
    {
      ui::DialogScript script;
      script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file)});
      script.ExpectMessage({}, {});
      EXPECT_TRUE(testing::Click(ed, "cmdImpExt1_0"));
      EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    }
    QTabWidget* tabs = testing::ShownTabs(ed);
    // (the window in front again once the import's busy window has gone, as
    // a window manager brings it; the offscreen platform has none)
    testing::hands_detail::Activate(ed);
    const int sheet = tabs->currentIndex();
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab, Qt::ControlModifier));
    ASSERT_NE(tabs->currentIndex(), sheet);
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier));
    ASSERT_EQ(tabs->currentIndex(), sheet);
    auto* options = ed->findChild<QTableWidget*>(QStringLiteral("grdComDataZtcp2"));
    auto* entries = ed->findChild<QTableWidget*>(QStringLiteral("grdComDataZtcp3"));
    auto* optionsFrame = ed->findChild<QGroupBox*>(QStringLiteral("fraSetup_5"));
    auto* entriesFrame = ed->findChild<QGroupBox*>(QStringLiteral("Frame2"));
    QWidget* channel = QApplication::focusWidget();
    ASSERT_TRUE(options != nullptr && entries != nullptr && optionsFrame != nullptr && entriesFrame != nullptr);
    ASSERT_EQ(entries->rowCount(), 3001);
    ASSERT_TRUE(channel != nullptr && channel->objectName() == QStringLiteral("cboCh3"));
    const QScrollArea* area = AreaAround(options);
    ASSERT_NE(area, nullptr);
    const auto faults = [&] {
      QStringList checks;
      if (area->horizontalScrollBar()->value() != 0)
        checks << QStringLiteral("the sheet scrolled %1 pixels sideways").arg(area->horizontalScrollBar()->value());
      checks << Unseen(options->verticalHeader(), options->verticalHeader()->rect(), QStringLiteral("the row captions"))
             << Unseen(channel) << UnseenTitle(optionsFrame, Seen::Whole) << UnseenTitle(entriesFrame);
      const int first = entries->rowAt(0);
      checks << UnseenCell(entries, first < 0 ? 1 : first, 0, Seen::Across);
      return Faults(checks);
    };
    // (once what the focus and the sizes set going has run)
    testing::hands_detail::WaitFor([&] { return faults().isEmpty(); });
    ExpectNone(faults());
  }
  kiptel::Setup().SlotModified.fill(0);
}

INSTANTIATE_TEST_SUITE_P(Lan, WorkInView, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

// ---- the MCU's slot table: a refusal leaves it as it stood ---------------------

class SlotTableShape : public ShapeRoad {
 protected:
  // The MCU's editor on ｽﾛｯﾄ設定 after slot 0 was read from the device, on
  // a main window of `size`; ｽﾛｯﾄ1 chosen for editing.
  QWidget* OpenSlotTable(const QSize& size) {
    ExpectNone(testing::ResizedAtRest(&W(), size));
    EXPECT_NO_FATAL_FAILURE(ReadSetupFromDevice({0}));
    SelectSlot(0);
    QWidget* ed = ActiveChild();
    if (ed == nullptr) return nullptr;
    EXPECT_TRUE(testing::ChooseTabCaptioned(testing::ShownTabs(ed), "ｽﾛｯﾄ設定"));
    EXPECT_TRUE(testing::ChooseItem(ed->findChild<QComboBox*>(QStringLiteral("cboMuSlot")), 0));
    QApplication::processEvents();
    return ed;
  }
};

// Where the grid, its edit frame and the frame's controls stand on their
// sheet (as it scrolls), and how wide the grid's columns are.
QString Arrangement(QWidget* ed) {
  QStringList parts;
  auto* grid = ed->findChild<QTableWidget*>(QStringLiteral("grdSlotMu"));
  auto* frame = ed->findChild<QGroupBox*>(QStringLiteral("fraSlotDataMu"));
  if (grid == nullptr || frame == nullptr) return QStringLiteral("no slot table");
  QWidget* page = grid->parentWidget();
  const auto at = [page](const QWidget* w) {
    const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
    return QStringLiteral("%1 %2,%3 %4x%5").arg(w->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  parts << at(grid) << at(frame);
  // (the controls named as the program names them: not the focus's ring)
  for (QWidget* w : frame->findChildren<QWidget*>())
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QStringLiteral("kiptel")) && w->isVisible())
      parts << at(w);
  QStringList columns;
  for (int c = 0; c < grid->columnCount(); ++c) columns << QString::number(grid->columnWidth(c));
  parts << QStringLiteral("columns ") + columns.join(QLatin1Char(' '));
  return parts.join(QLatin1Char('\n'));
}

// ｽﾛｯﾄ1's own address typed in full-width digits ("８８８" in each box,
// shown "888"), an edit pending: the grid and its edit frame stand as they stood
// before, after Ctrl+Tab refused with 20015 (its message answered OK) and
// after ｷｬﾝｾﾙ, on a 1024 x 768 and an 800 x 600 main window.
TEST_P(SlotTableShape, ARefusalLeavesTheSheetAsItStood) {
  for (const QSize& size : {QSize(1024, 768), QSize(800, 600)}) {
    SCOPED_TRACE(SizeText(size));
    ui::Dialogs::SetAnswerer(nullptr);
    QWidget* ed = OpenSlotTable(size);
    ASSERT_NE(ed, nullptr);
    Answer(QStringLiteral("確定させて"));
    const QString before = Arrangement(ed);
    for (int k = 0; k < 4; ++k)
      EXPECT_TRUE(testing::TypeInto(ed->findChild<QLineEdit*>(QStringLiteral("txtSlotDataMu_%1").arg(k)), "８８８"));
    QApplication::processEvents();
    EXPECT_EQ(Arrangement(ed).toStdString(), before.toStdString()) << "after the typing";
    auto* tabs = testing::ShownTabs(ed);
    const int sheet = tabs->currentIndex();
    said.clear();
    bool refused = false;
    testing::WithModal(
        [&](QWidget* box) {
          refused = true;
          auto* message = qobject_cast<QMessageBox*>(box);
          ASSERT_NE(message, nullptr);
          EXPECT_TRUE(testing::Click(message->button(QMessageBox::Ok)));
        },
        [&] { EXPECT_TRUE(testing::PressKey(Qt::Key_Tab, Qt::ControlModifier)); });
    EXPECT_TRUE(refused);
    EXPECT_EQ(said.join('|').toStdString(), "｢設定｣または｢ｷｬﾝｾﾙ｣により、設定値を確定させて下さい。");
    EXPECT_EQ(tabs->currentIndex(), sheet);
    QApplication::processEvents();
    EXPECT_EQ(Arrangement(ed).toStdString(), before.toStdString()) << "after the refusal";
    EXPECT_TRUE(testing::Click(ed, "cmdCancelMu"));
    QApplication::processEvents();
    EXPECT_EQ(Arrangement(ed).toStdString(), before.toStdString()) << "after ｷｬﾝｾﾙ";
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, SlotTableShape, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

// ---- every box its longest value whole -------------------------------------------

class BoxWidths : public ShapeRoad {};

// Every slot's editor with the demo unit's data, on a 1024 x 768 and an
// 800 x 600 main window: on each sheet (its first channel chosen where it
// has channels) every box a user can type into (ｽﾛｯﾄ設定's own-address
// boxes with ｽﾛｯﾄ1 chosen; 通信(4)'s 端末電話番号 and KOB ID among them)
// typed full with its widest characters shows its whole text.
TEST_P(BoxWidths, EveryBoxOfEveryEditorShowsItsLongestValueWhole) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  Answer();
  for (const QSize& size : {QSize(1024, 768), QSize(800, 600)}) {
    SCOPED_TRACE(SizeText(size));
    ExpectNone(testing::ResizedAtRest(&W(), size));
    for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
      SCOPED_TRACE("slot " + std::to_string(d.slot) + " code " + std::to_string(d.protocol));
      SelectSlot(d.slot);
      if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
      QWidget* ed = ActiveChild();
      ASSERT_NE(ed, nullptr);
      QTabWidget* tabs = testing::ShownTabs(ed);
      ASSERT_NE(tabs, nullptr);
      for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
        if (tabs->currentIndex() != i && !(tabs->tabBar()->isVisible() && testing::ChooseTab(tabs, i))) continue;
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        // (a channel sheet's boxes take a channel chosen first, the slot
        // table's own-address boxes a slot)
        for (QComboBox* chooser : tabs->widget(i)->findChildren<QComboBox*>()) {
          const bool channels = chooser->count() > 0 && chooser->itemText(0) == QStringLiteral("CH1");
          if ((channels || chooser->objectName() == QStringLiteral("cboMuSlot")) && chooser->isVisible() &&
              chooser->isEnabled() && chooser->currentIndex() < 0) {
            EXPECT_TRUE(testing::ChooseItem(chooser, 0)) << chooser->objectName().toStdString();
          }
        }
        QApplication::processEvents();
        ExpectNone(testing::LongestValuesCut(tabs->widget(i)));
        // (the slot table's edits thrown away, as the sheet keeps them
        // pending until then)
        if (auto* cancel = tabs->widget(i)->findChild<QPushButton*>(QStringLiteral("cmdCancelMu")); cancel != nullptr) {
          EXPECT_TRUE(testing::Click(cancel));
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, BoxWidths, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

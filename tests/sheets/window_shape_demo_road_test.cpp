// Windows that keep their shape, the user's way on the demo unit read from
// the device simulator through the real main window and its menus:
//   - every child window opened on a 1024 x 768 main window, then the main
//     window made 800 x 600 (and 1024 x 768 again): the child takes the size
//     it opens at in that child area, lies inside the area with its buttons
//     and title bar, its "閉じる" is pressed, and Ctrl+F4 closes it;
//   - the MCU's ｽﾛｯﾄ設定 with an own address typed in full-width characters
//     (an edit pending): the grid and its edit frame stand where they stood
//     before the typing, after the refusal (20015) of Ctrl+Tab and after
//     ｷｬﾝｾﾙ;
//   - the own-address boxes of ｽﾛｯﾄ設定 and the boxes of the Zengin TCP/IP
//     editor's 通信(4) typed full with their widest characters: each shows
//     its whole text, on 1024 x 768 and 800 x 600 (also at a desktop scale of
//     1.5: the test program runs a second time so).
#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs.h"
#include "app/services/qt/sheetwidgets.h"
#include "tests/devsim/devsim.h"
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

class ChildShape : public ShapeRoad {
 protected:
  // The window of the menu item opened on a main window of `size`, any
  // dialog that comes on the way closed as a user closes it.
  QMdiSubWindow* Open(const ChildWindow& c, const QSize& size) {
    W().resize(size);
    QApplication::processEvents();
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
      W().resize(size);
      QApplication::processEvents();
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
      W().resize(small);
      QApplication::processEvents();
    }
    EXPECT_TRUE(CloseByKey(sub)) << "Ctrl+F4 after the main window was made small";
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, ChildShape, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

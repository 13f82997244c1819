// The focus of the windows: back in the control the user was in after a
// dialog, and shown on every kind of control the windows use, from the
// moment a control has it; Tab in the order the screen shows, ordered as a
// window shows and as its controls are shown or moved or another option is
// chosen: the first Tab after each follows the screen.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/services/qt/focus/focusreturn.h"
#include "app/services/qt/focus/taborder.h"

namespace kiptel {
namespace {

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

// A window of two sheets and a button of its own: sheet 0 holds a box and a
// button, sheet 1 a box.
struct SheetWindow {
  QWidget window;
  QTabWidget* tabs = new QTabWidget;
  QLineEdit* first = new QLineEdit;
  QPushButton* button = new QPushButton(QStringLiteral("詳細..."));
  QLineEdit* other = new QLineEdit;
  QPushButton* close = new QPushButton(QStringLiteral("閉じる"));
  SheetWindow() {
    auto* sheet = new QWidget;
    auto* row = new QHBoxLayout(sheet);
    row->addWidget(first);
    row->addWidget(button);
    tabs->addTab(sheet, QStringLiteral("ﾈｯﾄﾜｰｸ(1)"));
    tabs->addTab(other, QStringLiteral("ﾈｯﾄﾜｰｸ(2)"));
    auto* top = new QVBoxLayout(&window);
    top->addWidget(tabs);
    top->addWidget(close);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == &window; }));
  }
};

// A modal dialog over `w` in which `meanwhile` runs; closed with Esc.
void DialogOver(QWidget* w, const std::function<void()>& meanwhile) {
  QDialog dlg(w);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dlg);
  (new QVBoxLayout(&dlg))->addWidget(ok);
  QTimer::singleShot(0, &dlg, [&] {
    WaitFor([&] { return QApplication::activeWindow() == &dlg; });
    meanwhile();
    QTest::keyClick(&dlg, Qt::Key_Escape);
  });
  dlg.exec();
}

// After a dialog the focus is back on the button the user pressed, whatever
// the work meanwhile did to the focus; on the sheet's first control when the
// button is disabled, hidden or gone; never on the tab bar or on nothing.
TEST(FocusReturn, AfterADialogTheFocusIsBackWhereTheUserWas) {
  ui::InstallFocusReturn();
  const struct {
    const char* what;
    std::function<void(SheetWindow&)> meanwhile;
    bool backOnButton;
  } cases[] = {
      {"nothing done", [](SheetWindow&) {}, true},
      {"the focus put on the tab bar", [](SheetWindow& s) { s.tabs->tabBar()->setFocus(); }, true},
      {"the window disabled and enabled again",
       [](SheetWindow& s) {
         s.window.setEnabled(false);
         s.window.setEnabled(true);
       },
       true},
      {"the button disabled", [](SheetWindow& s) { s.button->setEnabled(false); }, false},
      {"the button hidden", [](SheetWindow& s) { s.button->hide(); }, false},
      {"the button gone", [](SheetWindow& s) { delete s.button; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SheetWindow s;
    QPointer<QPushButton> button = s.button;
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == button; }));
    DialogOver(&s.window, [&] { c.meanwhile(s); });
    QWidget* expected = c.backOnButton ? static_cast<QWidget*>(button) : s.first;
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == expected; }))
        << "the focus is on "
        << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->metaObject()->className() : "nothing");
  }
}

// Every kind of control shows the focus as soon as it has it, given by a
// click or by the program as much as by Tab: the picture of it with the
// focus differs from the one without.
TEST(FocusReturn, EveryKindOfControlShowsTheFocus) {
  ui::InstallFocusReturn();
  QDialog dlg;
  auto* layout = new QVBoxLayout(&dlg);
  auto* check = new QCheckBox(QStringLiteral("次からﾌﾟﾛｸﾞﾗﾑ終了まで、このﾒｯｾｰｼﾞを表示しない。"));
  auto* grid = new QTableWidget(3, 3);
  auto* tabs = new QTabWidget;
  tabs->addTab(new QWidget, QStringLiteral("CH1"));
  tabs->addTab(new QWidget, QStringLiteral("CH2"));
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setDefault(true);
  auto* box = new QLineEdit;
  for (QWidget* w : {static_cast<QWidget*>(check), static_cast<QWidget*>(grid), static_cast<QWidget*>(tabs),
                     static_cast<QWidget*>(ok), static_cast<QWidget*>(box)})
    layout->addWidget(w);
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &dlg; }));
  const auto picture = [&](QWidget* w) {
    QApplication::processEvents();
    const QRect around = QRect(w->mapTo(&dlg, QPoint(0, 0)), w->size()).adjusted(-3, -3, 3, 3) & dlg.rect();
    return dlg.grab(around).toImage();
  };
  for (QWidget* w : {static_cast<QWidget*>(check), static_cast<QWidget*>(grid), static_cast<QWidget*>(tabs->tabBar()),
                     static_cast<QWidget*>(ok)}) {
    SCOPED_TRACE(w->metaObject()->className());
    box->setFocus(Qt::OtherFocusReason);
    const QImage without = picture(w);
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(w->hasFocus());
    EXPECT_NE(picture(w), without) << "the focus does not show";
  }
}

// A dialog whose boxes were made in another order than they stand in, one
// below the other: a, then b, then c; d (hidden) between a and b; two
// options below c, the first chosen, and a box e below them. Made d, a, c,
// b, e, second option, first option: Qt's own order of Tab is that one.
struct Boxes {
  QDialog dlg;
  QLineEdit* d = Box("d");
  QLineEdit* a = Box("a");
  QLineEdit* c = Box("c");
  QLineEdit* b = Box("b");
  QLineEdit* e = Box("e");
  QRadioButton* second = new QRadioButton(QStringLiteral("0.2秒"), &dlg);
  QRadioButton* first = new QRadioButton(QStringLiteral("0.5秒"), &dlg);
  QVBoxLayout* column = new QVBoxLayout(&dlg);
  Boxes() {
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(d), static_cast<QWidget*>(b),
                       static_cast<QWidget*>(c), static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                       static_cast<QWidget*>(e)})
      column->addWidget(w);
    second->setObjectName(QStringLiteral("second"));
    first->setObjectName(QStringLiteral("first"));
    first->setChecked(true);
    d->hide();
  }
  QLineEdit* Box(const char* name) {
    auto* box = new QLineEdit(&dlg);
    box->setObjectName(QString::fromLatin1(name));
    return box;
  }
  // The box the focus goes to by Tab from `from`, as a user sees the window
  // (its events run).
  QString TabFrom(QWidget* from) {
    from->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QTest::keyClick(from, Qt::Key_Tab);
    QWidget* now = QApplication::focusWidget();
    return now != nullptr ? now->objectName() : QStringLiteral("(none)");
  }
};

// A sheet that scrolls: a grid with its heading bar at the top of the page
// (below the page's margin), a box below it that lies `beyond` pixels past
// the bottom of the area until it scrolls, and more of the page below.
struct ScrolledSheet {
  static constexpr int kHigh = 200;
  static constexpr int kMargin = 9;
  static constexpr int kGrid = 80;
  static constexpr int kBox = 24;
  QWidget window;
  QScrollArea& area = *new QScrollArea;
  QTableWidget* grid = new QTableWidget(3, 2);
  QLineEdit* box = new QLineEdit;
  explicit ScrolledSheet(int beyond) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, kMargin, 0, 0);
    column->setSpacing(0);
    grid->setHorizontalHeaderLabels({QStringLiteral("CH1"), QStringLiteral("CH2")});
    grid->setFixedHeight(kGrid);
    column->addWidget(grid);
    auto* gap = new QWidget;
    gap->setFixedHeight(kHigh + beyond - kBox - kMargin - kGrid);
    column->addWidget(gap);
    box->setFixedHeight(kBox);
    column->addWidget(box);
    auto* rest = new QWidget;
    rest->setFixedHeight(2 * kHigh);
    column->addWidget(rest);
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidgetResizable(true);
    area.setWidget(page);
    area.setFixedSize(300, kHigh);
    auto* host = new QVBoxLayout(&window);
    host->setContentsMargins(0, 0, 0, 0);
    host->addWidget(&area);
    window.show();
    QApplication::processEvents();
  }
  // Where `w` stands in the area's sight: its top and bottom.
  std::pair<int, int> Seen(const QWidget* w) const {
    const int top = w->mapTo(area.viewport(), QPoint(0, 0)).y();
    return {top, top + w->height() - 1};
  }
};

// The focus brought into sight on a sheet: the box whole, with air round it
// where that cuts no heading bar; a heading bar is never shown in part, but
// whole, or (where the box shows only past it) out of sight.
TEST(ScrollIntoView, TheBoxShowsWholeAndNoHeadingBarShowsInPart) {
  struct Case {
    int beyond;        // the box's pixels below the area's bottom
    bool headingsSeen;  // the heading bar whole in sight; else out of it
  } cases[] = {{5, true}, {ScrolledSheet::kMargin - 1, true}, {ScrolledSheet::kMargin + 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.beyond);
    ScrolledSheet sheet(c.beyond);
    ui::ScrollIntoView(sheet.box);
    const int high = sheet.area.viewport()->height();
    const auto [boxTop, boxBottom] = sheet.Seen(sheet.box);
    EXPECT_GE(boxTop, 0);
    EXPECT_LT(boxBottom, high);
    const auto [barTop, barBottom] = sheet.Seen(sheet.grid->horizontalHeader());
    if (c.headingsSeen) {
      EXPECT_GE(barTop, 0);
    } else {
      EXPECT_LT(barBottom, 0);
    }
  }
}

TEST(ScreenTabOrder, TheFirstTabAfterAWindowShowsOrItsControlsChangeFollowsTheScreen) {
  ui::InstallScreenTabOrder();
  Boxes w;
  w.dlg.show();
  w.dlg.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &w.dlg; }));
  // As the window shows.
  EXPECT_EQ(w.TabFrom(w.a).toStdString(), "b");
  EXPECT_EQ(w.TabFrom(w.c).toStdString(), "first");
  const struct {
    const char* what;
    std::function<void(Boxes&)> change;
    QLineEdit* Boxes::* from;
    const char* next;
  } cases[] = {
      {"a box shown", [](Boxes& b) { b.d->show(); }, &Boxes::a, "d"},
      {"a box moved",
       [](Boxes& b) {
         b.column->removeWidget(b.c);
         b.column->insertWidget(1, b.c);
       },
       &Boxes::a, "c"},
      {"another option chosen", [](Boxes& b) { b.second->setChecked(true); }, &Boxes::b, "second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(w);
    QApplication::processEvents();
    EXPECT_EQ(w.TabFrom(w.*c.from).toStdString(), c.next);
  }
}

}  // namespace
}  // namespace kiptel

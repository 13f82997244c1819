// The road tests' hands press only what a user can press: a menu item through
// its open menus, a button that shows and is not covered, keys to the focus.
#include "tests/support/user_hands.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/with_modal.h"

namespace kiptel::testing {
namespace {

// A window with a menu bar: 表示 → 詳細 → 項目, a hidden menu and a
// disabled item; a button covered by a label, one below a scroll area's
// fold, a list and a box.
struct Window {
  QMainWindow w;
  QAction* item = nullptr;
  QAction* disabled = nullptr;
  QAction* inHidden = nullptr;
  QPushButton* covered = nullptr;
  QPushButton* belowFold = nullptr;
  QPushButton* plain = nullptr;
  QComboBox* list = nullptr;
  QLineEdit* box = nullptr;
  QTabWidget* tabs = nullptr;
  // Counts clicks of `plain` alone; the other buttons have no handler, so for them a test sees
  // just what the hands return or report.
  int pressed = 0;

  Window() {
    QMenu* view = w.menuBar()->addMenu(QStringLiteral("表示(&V)"));
    QMenu* sub = view->addMenu(QStringLiteral("詳細(&D)"));
    item = sub->addAction(QStringLiteral("項目(&I)"));
    item->setObjectName("item");
    disabled = view->addAction(QStringLiteral("無効"));
    disabled->setObjectName("disabled");
    disabled->setEnabled(false);
    QMenu* hidden = w.menuBar()->addMenu(QStringLiteral("隠し"));
    // Hiding the menu's own action takes the menu off the bar while the item inside stays visible
    // and enabled by its own flags, so a refusal of `inHidden` has to come from looking at the
    // menu above it.
    hidden->menuAction()->setVisible(false);
    inHidden = hidden->addAction(QStringLiteral("隠し項目"));
    inHidden->setObjectName("inHidden");

    auto* central = new QWidget;
    auto* grid = new QGridLayout(central);
    tabs = new QTabWidget;
    tabs->setObjectName("tabs");
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    plain = new QPushButton(QStringLiteral("設定"));
    plain->setObjectName("plain");
    QObject::connect(plain, &QPushButton::clicked, [this] { ++pressed; });
    pageLayout->addWidget(plain);
    list = new QComboBox;
    list->setObjectName("list");
    list->addItems({"A", "B", "C", "D"});
    pageLayout->addWidget(list);
    box = new QLineEdit;
    box->setObjectName("box");
    pageLayout->addWidget(box);
    tabs->addTab(page, QStringLiteral("一"));
    // An empty second page: choosing it hides `plain`, `list` and `box` without changing their
    // enabled state.
    tabs->addTab(new QWidget, QStringLiteral("二"));
    grid->addWidget(tabs, 0, 0);

    auto* holder = new QWidget;
    holder->setFixedSize(120, 40);
    covered = new QPushButton(QStringLiteral("下"), holder);
    covered->setObjectName("covered");
    covered->setGeometry(0, 0, 120, 40);
    // Siblings stack in the order they are made, so the label has to come after the button to lie
    // over it; the equal rectangle leaves no point of the button free.
    auto* lid = new QLabel(QStringLiteral("上"), holder);
    lid->setAutoFillBackground(true);
    lid->setGeometry(0, 0, 120, 40);
    grid->addWidget(holder, 1, 0);

    auto* area = new QScrollArea;
    area->setFixedHeight(60);
    auto* tall = new QWidget;
    tall->setFixedSize(100, 600);
    belowFold = new QPushButton(QStringLiteral("奥"), tall);
    belowFold->setObjectName("belowFold");
    // The button spans y 550 to 580 of the tall widget, while the area is 60 high and starts at
    // the top, so it is out of sight until scrolled to.
    belowFold->setGeometry(0, 550, 100, 30);
    area->setWidget(tall);
    grid->addWidget(area, 2, 0);

    // The main window takes ownership here of the whole tree built above, which goes when `w`
    // does.
    w.setCentralWidget(central);
    w.resize(400, 500);
    w.show();
    // Lets the show and layout events run, so that the tests find widgets with their final places.
    QApplication::processEvents();
  }
};

TEST(UserHands, ChoosesAMenuItemThroughItsOpenMenus) {
  Window win;
  int chosen = 0;
  QObject::connect(win.item, &QAction::triggered, [&] { ++chosen; });
  EXPECT_TRUE(ChooseMenu(win.w, "item"));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menus close once the item is chosen";
}

TEST(UserHands, RefusesWhatAUserCannotChoose) {
  Window win;
  int chosen = 0;
  for (QAction* a : {win.disabled, win.inHidden}) QObject::connect(a, &QAction::triggered, [&] { ++chosen; });
  // The macro passes when the statement adds exactly one non-fatal failure containing this text,
  // so a refusal that reported nothing would fail the test.
  EXPECT_NONFATAL_FAILURE(ChooseMenu(win.w, "disabled"), "is disabled");
  EXPECT_NONFATAL_FAILURE(ChooseMenu(win.w, "inHidden"), "is hidden");
  EXPECT_NONFATAL_FAILURE(ChooseMenu(win.w, "nothing"), "no such menu item");
  // Here the item's own flag is off and its menus still show, the reverse of `inHidden`.
  win.item->setVisible(false);
  EXPECT_NONFATAL_FAILURE(ChooseMenu(win.w, "item"), "is hidden");
  EXPECT_EQ(chosen, 0);
}

TEST(UserHands, ChoosesAnItemThatOpensAModalWindow) {
  Window win;
  bool closed = false;
  QObject::connect(win.item, &QAction::triggered, [&] {
    QDialog d(&win.w);
    // `exec` runs its event loop inside the triggered signal, so `closed` is set only after the
    // dialog ends; closing it without an answer gives Rejected.
    closed = d.exec() == QDialog::Rejected;
  });
  WithModal([](QWidget* modal) { modal->close(); }, [&] { EXPECT_TRUE(ChooseMenu(win.w, "item")); });
  EXPECT_TRUE(closed);
}

TEST(UserHands, ClicksOnlyButtonsInSight) {
  Window win;
  EXPECT_TRUE(Click(&win.w, "plain"));
  EXPECT_EQ(win.pressed, 1);
  EXPECT_NONFATAL_FAILURE(Click(win.covered), "is covered");
  EXPECT_TRUE(Click(win.belowFold)) << "a scroll area is scrolled to the button";
  win.plain->setEnabled(false);
  EXPECT_NONFATAL_FAILURE(Click(win.plain), "is disabled");
  // Enabled again so that the next refusal can only be about the page not showing.
  win.plain->setEnabled(true);
  ASSERT_TRUE(ChooseTab(win.tabs, 1));
  EXPECT_NONFATAL_FAILURE(Click(win.plain), "is not shown");
  EXPECT_EQ(win.pressed, 1);
  // Behind a modal window nothing of the main window is pressed.
  WithModal(
      [&](QWidget* modal) {
        // Page 1 is still the current one, so choosing 0 would be a real change if it got through.
        EXPECT_NONFATAL_FAILURE(ChooseTab(win.tabs, 0), "behind the modal window");
        modal->close();
      },
      [&] {
        QDialog d(&win.w);
        d.exec();
      });
}

TEST(UserHands, KeysGoToTheFocusAndAnOpenList) {
  Window win;
  ASSERT_TRUE(ClickInto(win.box));
  ASSERT_TRUE(Type(QStringLiteral("ｱｲｳ12")));
  EXPECT_EQ(win.box->text(), QStringLiteral("ｱｲｳ12"));
  // The caret stands after the typed text, so of the five characters the last, 2, goes.
  ASSERT_TRUE(PressKey(Qt::Key_Backspace));
  EXPECT_EQ(win.box->text(), QStringLiteral("ｱｲｳ1"));
  ASSERT_TRUE(ChooseItem(win.list, 2));
  EXPECT_EQ(win.list->currentText(), "C");
  // The list starts on A; going to index 2 and back to 0 tries the choice in both directions.
  ASSERT_TRUE(ChooseItem(win.list, 0));
  EXPECT_EQ(win.list->currentText(), "A");
}

}  // namespace
}  // namespace kiptel::testing

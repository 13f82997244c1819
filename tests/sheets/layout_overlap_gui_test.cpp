// The overlap check of the window tests: two shown controls of one parent
// whose visible parts cover each other are a fault; a frame and the controls
// inside it, a hidden control, a stack's other pages and controls that only
// touch are not. A label narrower than its text is cut where hovering over
// it does not show the whole text. And the Tab-order check in a frame that
// sets one list out in columns: the list's order, down each column, then
// the next.
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/layout_check.h"

namespace kiptel {
namespace {

QWidget* Place(QWidget* w, const char* name, const QRect& r) {
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(r);
  return w;
}

TEST(LayoutOverlaps, SiblingsThatCoverEachOther) {
  QWidget root;
  root.resize(400, 300);
  Place(new QPushButton(QStringLiteral("詳細..."), &root), "Command1_0", {300, 10, 80, 24});
  Place(new QPushButton(QStringLiteral("詳細..."), &root), "Command1_1", {300, 20, 80, 24});  // on Command1_0
  Place(new QLabel(QStringLiteral("CH1"), &root), "lblCh1", {10, 10, 60, 20});
  Place(new QLineEdit(&root), "txtCh1", {70, 10, 100, 20});  // touches the label, no more
  auto* frame = static_cast<QGroupBox*>(Place(new QGroupBox(QStringLiteral("ロック種別"), &root), "fraLock",
                                              {10, 60, 200, 120}));
  Place(new QLabel(QStringLiteral("0"), frame), "lblBit0", {10, 20, 60, 20});  // inside its frame
  Place(new QLabel(QStringLiteral("1"), frame), "lblBit1", {50, 30, 60, 20});  // on lblBit0
  auto* hidden = Place(new QPushButton(QStringLiteral("x"), &root), "cmdHidden", {300, 10, 80, 24});
  hidden->setVisible(false);
  auto* stack = static_cast<QStackedWidget*>(Place(new QStackedWidget(&root), "stack", {220, 60, 170, 120}));
  stack->addWidget(new QLabel(QStringLiteral("page 0")));
  stack->addWidget(new QLabel(QStringLiteral("page 1")));
  // Only what the parent shows counts: the part beyond its edge is cut off.
  Place(new QLabel(QStringLiteral("a"), &root), "lblEdgeA", {390, 200, 40, 20});
  Place(new QLabel(QStringLiteral("b"), &root), "lblEdgeB", {405, 200, 40, 20});
  root.show();
  QApplication::processEvents();

  const QStringList faults = testing::Overlaps(&root);
  ASSERT_EQ(faults.size(), 2) << faults.join('\n').toStdString();
  EXPECT_TRUE(faults[0].startsWith(QStringLiteral("Command1_0 (300,10 80x24) and Command1_1 (300,20 80x24)")))
      << faults[0].toStdString();
  EXPECT_TRUE(faults[1].startsWith(QStringLiteral("lblBit0 ")) && faults[1].contains(QStringLiteral("lblBit1")) &&
              faults[1].endsWith(QStringLiteral("fraLock")))
      << faults[1].toStdString();
}

// A label narrower than its text is cut unless hovering over it shows the
// whole text; a label as wide as its text is whole, tip or not.
TEST(LabelCutCheck, ANarrowLabelShowsItsWholeTextOnHover) {
  const QString path = QStringLiteral("/home/利用者/東京第二データセンター向け設定.cfg5");
  QWidget root;
  root.resize(600, 200);
  Place(new QLabel(path, &root), "lblBare", {10, 10, 80, 20});
  auto* tipped = Place(new QLabel(path, &root), "lblTipped", {10, 40, 80, 20});
  tipped->setToolTip(path);
  auto* other = Place(new QLabel(path, &root), "lblOtherTip", {10, 70, 80, 20});
  other->setToolTip(QStringLiteral("読込元"));
  auto* whole = new QLabel(path, &root);
  Place(whole, "lblWhole", {10, 100, whole->sizeHint().width(), 20});
  whole->setToolTip(QStringLiteral("読込元"));
  root.show();
  QApplication::processEvents();

  const QStringList faults = testing::OutOfReach(&root);
  ASSERT_EQ(faults.size(), 2) << faults.join('\n').toStdString();
  EXPECT_TRUE(faults[0].startsWith(QStringLiteral("lblBare ")) && faults[0].endsWith(QStringLiteral("shows nothing")))
      << faults[0].toStdString();
  EXPECT_TRUE(faults[1].startsWith(QStringLiteral("lblOtherTip ")) &&
              faults[1].endsWith(QStringLiteral("shows \"読込元\"")))
      << faults[1].toStdString();
}

// Four boxes of one list in a frame, two a column, and a box below it: Tab
// down the columns keeps the list's order; Tab along the rows is out of it
// where the frame says it sets a list out in columns, and follows the screen
// where it does not.
TEST(TabOrderCheck, AListSetOutInColumnsIsHeldToTheListsOrder) {
  const struct {
    bool inColumns;
    std::vector<const char*> tab;
    bool fault;
  } cases[] = {
      {true, {"one", "two", "three", "four", "below"}, false},
      {true, {"one", "three", "two", "four", "below"}, true},
      {false, {"one", "three", "two", "four", "below"}, false},
  };
  for (const auto& c : cases) {
    QWidget root;
    auto* frame = new QGroupBox(QStringLiteral("ﾃﾞｰﾀ編集"), &root);
    frame->setProperty("kiptelListInColumns", c.inColumns);
    auto* grid = new QGridLayout(frame);
    const char* names[] = {"one", "two", "three", "four"};
    for (int i = 0; i < 4; ++i) {
      auto* box = new QLineEdit(frame);
      box->setObjectName(QString::fromLatin1(names[i]));
      grid->addWidget(box, i % 2, i / 2);
    }
    auto* below = new QLineEdit(&root);
    below->setObjectName(QStringLiteral("below"));
    auto* column = new QVBoxLayout(&root);
    column->addWidget(frame);
    column->addWidget(below);
    for (std::size_t i = 1; i < c.tab.size(); ++i)
      QWidget::setTabOrder(root.findChild<QWidget*>(QLatin1String(c.tab[i - 1])),
                           root.findChild<QWidget*>(QLatin1String(c.tab[i])));
    root.show();
    QApplication::processEvents();
    root.findChild<QWidget*>(QStringLiteral("one"))->setFocus();
    const QStringList faults = testing::TabOrderFaults(&root, QStringLiteral("root"));
    EXPECT_EQ(!faults.isEmpty(), c.fault) << c.inColumns << " " << c.tab[1] << ": " << faults.join('\n').toStdString();
    if (c.fault && !faults.isEmpty()) {
      EXPECT_TRUE(faults[0].contains(QStringLiteral("Tab reaches two after three"))) << faults[0].toStdString();
    }
  }
}

}  // namespace
}  // namespace kiptel

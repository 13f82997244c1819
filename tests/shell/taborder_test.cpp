// Tab in the order the screen shows, ordered as a window shows and as its
// controls are shown or moved or another option is chosen: the first Tab
// after each follows the screen.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

#include "app/services/qt/taborder.h"

namespace kiptel {
namespace {

bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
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

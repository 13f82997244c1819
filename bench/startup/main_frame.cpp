// Reference program: shows the frame of Kiptel2's main window (its menu
// tree, as the main window builds it from the same table, the status bar
// with its three panels and the child area) without any of the program's
// work (no ini file, no device library, no child window), and ends once it
// is shown. It links Qt only, so that it measures what Qt costs to show that
// frame.
//
// The menu bar's overflow chevron gets an empty icon, as the program's own
// style draws it instead of reading Qt's picture file (which loads every
// image-format plugin): the reference pays no cost the program avoids.
#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStatusBar>
#include <QTimer>

#include "app/shell/menutree.h"

namespace {

class FrameStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) return {};
    return QProxyStyle::standardIcon(icon, option, widget);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(new FrameStyle);
  QMainWindow w;
  w.setWindowTitle(QStringLiteral("Kiptel2"));
  auto* mdi = new QMdiArea(&w);
  w.setCentralWidget(mdi);
  QMap<QString, QMenu*> menus;
  for (const kiptel::MenuTreeEntry& e : kiptel::kMainMenuTree) {
    QMenu* parent = e.parent ? menus.value(QLatin1String(e.parent), nullptr) : nullptr;
    const QString caption = QString::fromUtf8(e.caption);
    if (e.menu) {
      QMenu* m = parent ? parent->addMenu(caption) : w.menuBar()->addMenu(caption);
      m->menuAction()->setObjectName(QLatin1String(e.name));
      menus.insert(QLatin1String(e.name), m);
    } else {
      auto* a = new QAction(caption, &w);
      a->setObjectName(QLatin1String(e.name));
      a->setCheckable(e.checkable);
      parent->addAction(a);
    }
  }
  menus.value(QLatin1String(kiptel::kHiddenMenu))->menuAction()->setVisible(false);
  for (int i = 0; i < 3; ++i) {
    auto* panel = new QLabel(&w);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    w.statusBar()->addPermanentWidget(panel, i == 2 ? 0 : 1);
    if (i == 2) panel->setMinimumWidth(100);
  }
  w.resize(800, 600);
  w.show();
  QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
  return QApplication::exec();
}

#include "app/sheets/qt/childarea.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace kiptel::setup {

void PlaceInChildArea(QMdiSubWindow* sub, QRect& filled) {
  if (sub == nullptr || sub->mdiArea() == nullptr) return;
  const QRect area = sub->mdiArea()->viewport()->rect();
  if (sub->isMaximized() || sub->isMinimized()) return;
  if (!filled.isValid() || sub->geometry() == filled) {
    // The window the program placed takes the whole child area, and
    // follows it as the main window is sized.
    sub->setGeometry(area);
    filled = sub->geometry();
    return;
  }
  // A window the user has sized or moved keeps its place while it fits; in
  // a smaller area it shrinks and moves back in, its buttons in view.
  QRect r = sub->geometry();
  r.setSize(r.size().boundedTo(area.size()));
  r.moveRight(std::min(r.right(), area.right()));
  r.moveBottom(std::min(r.bottom(), area.bottom()));
  r.moveLeft(std::max(r.left(), 0));
  r.moveTop(std::max(r.top(), 0));
  if (r != sub->geometry()) sub->setGeometry(r);
}

}  // namespace kiptel::setup

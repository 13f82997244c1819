/*
 * Widens a dialog through its layout until the title bar has room for the title. KeepTitleWhole
 * adds an empty spacer to the layout and hands it to a TitleRoom, which sizes it from
 * TitleBarWidth at once and again when the title, font or style changes. The window's layout must
 * exist before the call, since without one nothing is added.
 */
#include "app/services/qt/windows/titlebar.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace kiptel::ui {

namespace {

// The blank in the window's layout, sized to the title.
class TitleRoom : public QObject {
 public:
  // Being the window's child, the object is deleted with the window, so no caller keeps it.
  TitleRoom(QWidget* window, QSpacerItem* blank) : QObject(window), window_(window), blank_(blank) {
    window->installEventFilter(this);
    Fit();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == window_ && (e->type() == QEvent::WindowTitleChange || e->type() == QEvent::FontChange ||
                               e->type() == QEvent::StyleChange))
      Fit();
    return QObject::eventFilter(watched, e);
  }

 private:
  void Fit() {
    QLayout* layout = window_->layout();
    if (layout == nullptr) return;
    const QMargins m = layout->contentsMargins();
    // The layout adds its margins around the blank, so they are taken off here.
    const int width = std::max(0, TitleBarWidth(window_, window_->windowTitle()) - m.left() - m.right());
    if (blank_->sizeHint().width() == width) return;
    blank_->changeSize(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    // A layout keeps its cached sizes after changeSize until it is invalidated.
    layout->invalidate();
  }

  QWidget* window_;
  QSpacerItem* blank_;
};

}  // namespace

int TitleBarWidth(const QWidget* window, const QString& title) {
  if (title.isEmpty()) return 0;
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const int text = QFontMetrics(font).horizontalAdvance(title);
  // A title 100 pixels wide under a bar 24 high gives 125 + 96 = 221.
  return text * 5 / 4 + 4 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
}

void KeepTitleWhole(QWidget* window) {
  QLayout* layout = window->layout();
  if (layout == nullptr) return;
  auto* blank = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
  if (auto* grid = qobject_cast<QGridLayout*>(layout))
    grid->addItem(blank, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
  else
    layout->addItem(blank);
  new TitleRoom(window, blank);
}

}  // namespace kiptel::ui

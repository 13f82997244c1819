// The program's widget style.
#include "app/services/qt/windows/style.h"

#include <algorithm>

#include <QApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace kiptel::ui {
namespace {

// A double chevron pointing right (horizontal bar) or down (vertical bar),
// in the palette's text colour, drawn at the size asked for when it is first
// shown (a menu bar that is wide enough never shows it).
class ChevronEngine : public QIconEngine {
 public:
  ChevronEngine(bool horizontal, const QColor& color) : horizontal_(horizontal), color_(color) {}

  void paint(QPainter* p, const QRect& rect, QIcon::Mode, QIcon::State) override {
    const double s = std::min(rect.width(), rect.height());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, s / 8.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    p->translate(rect.topLeft());
    QPainterPath path;
    for (double at : {0.2, 0.5}) {
      if (horizontal_) {
        path.moveTo(s * at, s * 0.25);
        path.lineTo(s * (at + 0.25), s * 0.5);
        path.lineTo(s * at, s * 0.75);
      } else {
        path.moveTo(s * 0.25, s * at);
        path.lineTo(s * 0.5, s * (at + 0.25));
        path.lineTo(s * 0.75, s * at);
      }
    }
    p->drawPath(path);
    p->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paint(&p, QRect(QPoint(), size), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new ChevronEngine(horizontal_, color_); }

 private:
  bool horizontal_;
  QColor color_;
};

}  // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
    const QPalette palette = option ? option->palette : widget ? widget->palette() : QApplication::palette();
    return QIcon(new ChevronEngine(icon == SP_ToolBarHorizontalExtensionButton, palette.color(QPalette::ButtonText)));
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

void InstallProgramStyle() { QApplication::setStyle(new ProgramStyle); }

}  // namespace kiptel::ui

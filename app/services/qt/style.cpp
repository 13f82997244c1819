// The program's widget style.
#include "app/services/qt/style.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyleOption>
#include <QWidget>

namespace kiptel::ui {
namespace {

// A double chevron pointing right (horizontal bar) or down (vertical bar),
// in the palette's text colour, at the sizes the style offers.
QIcon Chevron(bool horizontal, const QColor& color) {
  QIcon icon;
  for (int size : {8, 16, 32}) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it is cleared first; only the strokes then cover
    // what lies behind the icon.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the pixmap, 1, 2 and 4 pixels wide at sizes 8, 16 and 32, so the sizes
    // look alike.
    QPen pen(color, size / 8.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    const double s = size;
    QPainterPath path;
    // Each pass adds one chevron, its tip a quarter of the size further on: at size 16 they run
    // from 3.2 to 7.2 and from 8 to 12.
    for (double at : {0.2, 0.5}) {
      if (horizontal) {
        path.moveTo(s * at, s * 0.25);
        path.lineTo(s * (at + 0.25), s * 0.5);
        path.lineTo(s * at, s * 0.75);
      } else {
        path.moveTo(s * 0.25, s * at);
        path.lineTo(s * 0.5, s * (at + 0.25));
        path.lineTo(s * 0.75, s * at);
      }
    }
    p.drawPath(path);
    // Painting ends before the icon takes the pixmap, which must not be shared while a painter is
    // still active on it.
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

QIcon ProgramStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
  if (icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton) {
    // Both pointers may be null: the option's palette goes first, then the widget's, then the
    // application's.
    const QPalette palette = option ? option->palette : widget ? widget->palette() : QApplication::palette();
    return Chevron(icon == SP_ToolBarHorizontalExtensionButton, palette.color(QPalette::ButtonText));
  }
  return QProxyStyle::standardIcon(icon, option, widget);
}

// The application takes ownership of the style, so nothing here deletes it.
void InstallProgramStyle() { QApplication::setStyle(new ProgramStyle); }

}  // namespace kiptel::ui

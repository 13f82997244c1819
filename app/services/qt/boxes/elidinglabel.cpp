#include "app/services/qt/boxes/elidinglabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>

namespace kiptel::ui {

namespace {

constexpr QChar kEllipsis(0x2026);

// `text` in lines no wider than `room` in `fm` (a line holds at least one
// character), so that a tip of a long path stays on the screen.
QString InLines(const QString& text, const QFontMetrics& fm, int room) {
  QString out;
  QString line;
  for (qsizetype i = 0; i < text.size();) {
    // (a pair of surrogates is one character)
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const QString c = text.mid(i, n);
    if (!line.isEmpty() && fm.horizontalAdvance(line + c) > room) {
      out += line + QLatin1Char('\n');
      line.clear();
    }
    line += c;
    i += n;
  }
  return out + line;
}

}  // namespace

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
  // A file's name is never markup.
  setTextFormat(Qt::PlainText);
}

QRect ElidingLabel::TextRect() const {
  // As QLabel lays out its text: the contents less the margin, and the
  // indent of a framed label on the side the text is aligned to.
  QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  int indent = this->indent();
  if (indent < 0 && frameWidth() > 0) indent = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
  if (indent > 0 && (align & Qt::AlignLeft) != 0) room.setLeft(room.left() + indent);
  if (indent > 0 && (align & Qt::AlignRight) != 0) room.setRight(room.right() - indent);
  return room;
}

QString ElidingLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, std::max(TextRect().width(), 0));
}

bool ElidingLabel::Shortened() const { return ShownText() != text(); }

QSize ElidingLabel::minimumSizeHint() const {
  QSize least = QLabel::minimumSizeHint();
  const QMargins m = contentsMargins();
  least.setWidth(fontMetrics().horizontalAdvance(kEllipsis) + 2 * margin() + m.left() + m.right());
  return least;
}

void ElidingLabel::paintEvent(QPaintEvent* event) {
  const bool selectable = (textInteractionFlags() & Qt::TextSelectableByMouse) != 0;
  const QString shown = ShownText();
  // Shown whole, a selectable text is drawn by the label, its selection too.
  if (selectable && shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  QStyleOption opt;
  opt.initFrom(this);
  const int align = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()));
  QPalette::ColorRole role = foregroundRole();
  if (selectable && hasSelectedText()) {
    // (the selection is the whole text: the shortened text highlighted)
    const QRect at = style()->itemTextRect(fontMetrics(), TextRect(), align, isEnabled(), shown);
    painter.fillRect(at, opt.palette.brush(QPalette::Highlight));
    role = QPalette::HighlightedText;
  }
  style()->drawItemText(&painter, TextRect(), align, opt.palette, isEnabled(), shown, role);
}

void ElidingLabel::SelectWholeWhenShortened() {
  if (hasSelectedText() && Shortened() && selectedText() != text()) {
    setSelection(0, static_cast<int>(text().size()));
    update();
  }
}

void ElidingLabel::mouseMoveEvent(QMouseEvent* event) {
  QLabel::mouseMoveEvent(event);
  SelectWholeWhenShortened();
}

void ElidingLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  SelectWholeWhenShortened();
}

void ElidingLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  QLabel::mouseDoubleClickEvent(event);
  SelectWholeWhenShortened();
}

bool ElidingLabel::event(QEvent* event) {
  // Hovering over a shortened text shows it whole (a tip of the label's
  // own, when it has one, stays its tip).
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && Shortened()) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QFontMetrics fm(QToolTip::font());
    const QScreen* on = screen();
    const int room = on != nullptr ? on->availableGeometry().width() * 9 / 10 : 600;
    QToolTip::showText(help->globalPos(), InLines(text(), fm, room), this, rect());
    return true;
  }
  return QLabel::event(event);
}

ElidingLabel* NamedElidingLabel(QWidget* parent, const QString& name, const QString& text) {
  auto* l = new ElidingLabel(parent);
  l->setObjectName(name);
  l->setText(text);
  return l;
}

}  // namespace kiptel::ui

#include "tests/support/layout_wheel.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>

#include "app/services/qt/boxes/sheetwidgets.h"
#include "tests/support/user_hands.h"

namespace kiptel::testing {

namespace {

QString Name(const QWidget* w) {
  const QString n = w->objectName();
  return n.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : n;
}

bool TurnsOnWheel(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
         (qobject_cast<const QAbstractSlider*>(w) != nullptr && qobject_cast<const QScrollBar*>(w) == nullptr);
}

// What a user sees of the control's value.
QString ValueOf(const QWidget* w) {
  if (const auto* c = qobject_cast<const QComboBox*>(w)) return QString("%1 \"%2\"").arg(c->currentIndex()).arg(c->currentText());
  if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
  if (const auto* s = qobject_cast<const QAbstractSlider*>(w)) return QString::number(s->value());
  return {};
}

bool Focused(const QWidget* w) {
  const QWidget* f = QApplication::focusWidget();
  return f != nullptr && (f == w || w->isAncestorOf(f));
}

// Where the vertical bars of the scrolling areas around `w` within `scope`
// stand, and how far each could go.
QList<QPair<int, int>> Scrolls(const QWidget* w, const QWidget* scope) {
  QList<QPair<int, int>> out;
  for (const QWidget* p = w->parentWidget(); p != nullptr && p != scope; p = p->parentWidget()) {
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
      out << qMakePair(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
    if (p->isWindow()) break;
  }
  return out;
}

// One notch of the wheel (`down`: towards the end) over `w` where a user
// would point at it (brought into sight first unless `inSight`); false when
// it cannot be pointed at.
bool Turn(QWidget* w, bool down, QString& why, bool inSight = false) {
  if (!inSight) hands_detail::ScrollTo(w);
  QPoint at;
  why = hands_detail::PointToClick(w, w->rect(), at);
  if (!why.isEmpty()) return false;
  QWidget* top = w->window();
  QWidget* hit = top->childAt(w->mapTo(top, at));
  if (hit == nullptr) hit = w;
  const QPoint local = hit->mapFrom(w, at);
  QWheelEvent e(QPointF(local), QPointF(hit->mapToGlobal(local)), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  // As the window system hands it over: the application's rules for a
  // wheel (the focus, the turn handed on) apply.
  // (sendEvent would mark it the program's own: notify directly, as the
  // test library does for its spontaneous events)
  QSpontaneKeyEvent::setSpontaneous(&e);
  qApp->notify(hit, &e);
  QApplication::processEvents();
  return true;
}

}  // namespace

QStringList WheelWalk(QWidget* scope) {
  QStringList faults;
  QList<QPointer<QWidget>> controls;
  for (QWidget* w : scope->findChildren<QWidget*>())
    if (TurnsOnWheel(w) && w->window() == scope->window()) controls << w;
  for (const QPointer<QWidget>& c : controls) {
    if (c.isNull() || !c->isVisible() || !c->isEnabled() || !c->isVisibleTo(scope) || Focused(c)) continue;
    const QString before = ValueOf(c);
    hands_detail::ScrollTo(c);
    const auto scrolls = Scrolls(c, scope);
    QString why;
    if (!Turn(c, true, why, true)) {
      faults << QString("%1: the wheel cannot be turned over it (%2)").arg(Name(c), why);
      continue;
    }
    if (c.isNull()) continue;
    const auto after = Scrolls(c, scope);
    bool couldScroll = false;
    bool scrolled = false;
    for (int i = 0; i < scrolls.size() && i < after.size(); ++i) {
      couldScroll = couldScroll || scrolls[i].first < scrolls[i].second;
      scrolled = scrolled || after[i].first != scrolls[i].first;
    }
    if (couldScroll && !scrolled) faults << QString("%1: the wheel over it scrolls nothing").arg(Name(c));
    if (!c.isNull() && c->isVisible() && c->isEnabled()) Turn(c, false, why);
    if (c.isNull()) continue;
    if (ValueOf(c) != before)
      faults << QString("%1: the wheel changed it from %2 to %3").arg(Name(c), before, ValueOf(c));
    if (Focused(c)) faults << QString("%1: the wheel gave it the focus").arg(Name(c));
  }
  return faults;
}

namespace {

// The fault of `box` when it shows less than its whole text: the room
// QLineEdit gives its text, the content rect of its style less its text
// margins and two pixels a side, short of the text's width and a pixel
// for the cursor. Empty when it shows it whole.
QString ShortOfText(const QLineEdit* box) {
  QStyleOptionFrame opt;
  opt.initFrom(box);
  opt.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, box) : 0;
  opt.midLineWidth = 0;
  opt.state |= QStyle::State_Sunken;
  const QMargins margins = box->textMargins();
  const int room = box->style()->subElementRect(QStyle::SE_LineEditContents, &opt, box).width() - margins.left() -
                   margins.right() - 2 * 2;
  const int need = box->fontMetrics().horizontalAdvance(box->text()) + 1;
  if (need <= room) return {};
  return QString("%1: shows %2 of width, its text \"%3\" needs %4").arg(Name(box)).arg(room).arg(box->text()).arg(need);
}

}  // namespace

QStringList LongestValuesCut(QWidget* scope) {
  QStringList faults;
  QList<QPointer<QLineEdit>> boxes;
  for (QLineEdit* box : scope->findChildren<QLineEdit*>())
    if (ui::ShowsLongestWhole(box)) boxes << box;
  for (const QPointer<QLineEdit>& box : boxes) {
    if (box.isNull() || !box->isVisible() || !box->isEnabled() || box->isReadOnly() ||
        box->echoMode() != QLineEdit::Normal || !ClickInto(box) || !box->hasFocus())
      continue;
    const QString was = box->text();
    const int limit = ui::TypingLimit(box);
    QString cut;
    for (const QChar c : QStringLiteral("Ｗ２W9漢@")) {
      PressKey(Qt::Key_A, Qt::ControlModifier);
      Type(QString(limit, c));
      if (box.isNull() || !box->hasFocus()) break;
      if (cut.isEmpty()) cut = ShortOfText(box);
    }
    if (!cut.isEmpty()) faults << cut;
    // The box's own text back, as a user types it.
    if (box.isNull() || !box->hasFocus()) continue;
    PressKey(Qt::Key_A, Qt::ControlModifier);
    if (was.isEmpty()) PressKey(Qt::Key_Backspace);
    else Type(was);
  }
  return faults;
}

QStringList BoxesCut(const QWidget* root) {
  QStringList faults;
  for (const QLineEdit* box : root->findChildren<const QLineEdit*>()) {
    if (!box->isVisibleTo(root) || box->text().isEmpty() || box->echoMode() != QLineEdit::Normal) continue;
    if (QString fault = ShortOfText(box); !fault.isEmpty()) faults << fault;
  }
  return faults;
}

}  // namespace kiptel::testing

// The wheel over lists and number boxes; see wheelguard.h.
#include "app/services/qt/keys/wheelguard.h"

#include "app/services/qt/keys/appfilter.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

namespace kiptel::ui {

namespace {

// A control that changes its value on the wheel (a scroll bar only scrolls).
bool ChangesOnWheel(const QWidget* w) {
  return qobject_cast<const QComboBox*>(w) != nullptr || qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
         (qobject_cast<const QAbstractSlider*>(w) != nullptr && qobject_cast<const QScrollBar*>(w) == nullptr);
}

// The control of that kind `w` is, or is a part of (a spin box's text
// field), up to its window; null when none.
QWidget* ValueControl(QWidget* w) {
  for (; w != nullptr; w = w->parentWidget()) {
    if (ChangesOnWheel(w)) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

bool HasFocus(const QWidget* control) {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && (focus == control || control->isAncestorOf(focus));
}

class WheelGuard : public QObject {
 public:
  explicit WheelGuard(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Polish) {
      // The wheel gives no focus: only a click or Tab does.
      auto* w = qobject_cast<QWidget*>(watched);
      if (w != nullptr && ChangesOnWheel(w) && (w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        w->setFocusPolicy(Qt::StrongFocus);
      return false;
    }
    if (e->type() != QEvent::Wheel) return false;
    QWidget* control = ValueControl(qobject_cast<QWidget*>(watched));
    if (control == nullptr || HasFocus(control)) return false;
    // Not taken here: the application hands the wheel on to the parent.
    e->ignore();
    return true;
  }
};

}  // namespace

void GuardWheel() {
  InstallAppFilterOnce(QStringLiteral("kiptelWheelGuard"), [](QObject* app) { return new WheelGuard(app); });
}

}  // namespace kiptel::ui

// The keyboard's rules of every window; see keyrules.h.
#include "app/services/qt/keyrules.h"

#include "app/services/qt/appfilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTableView>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kiptel::ui {

namespace {

constexpr char kNoDefault[] = "kiptelNoDefaultButton";

// The chosen option of the group of `b` (its button group, else the options
// of its parent that exclude each other), or null.
QAbstractButton* ChosenOfGroup(const QRadioButton* b) {
  if (QButtonGroup* g = b->group()) return g->exclusive() ? g->checkedButton() : nullptr;
  if (!b->autoExclusive() || b->parentWidget() == nullptr) return nullptr;
  for (QRadioButton* o : b->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
    if (o != b && o->autoExclusive() && o->group() == nullptr && o->isChecked()) return o;
  return nullptr;
}

bool Reachable(const QWidget* w) { return w != nullptr && w->isVisible() && w->isEnabled(); }

// Enter, without a modifier (the keypad's Enter counts as Enter).
bool IsEnter(const QKeyEvent* key) {
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
         (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The dialog `w` lies in whose keys follow the rule (not a file dialog,
// which keeps its own); null for any other window.
QDialog* RuledDialog(QWidget* w) {
  auto* dialog = qobject_cast<QDialog*>(w->window());
  if (dialog == nullptr || qobject_cast<QFileDialog*>(dialog) != nullptr) return nullptr;
  return dialog;
}

// The button Enter presses in `dialog` when the focus is on no button: its
// default button, else its OK; null when it has neither (or is marked to
// have none).
QPushButton* EnterButton(QDialog* dialog) {
  if (dialog->property(kNoDefault).toBool()) return nullptr;
  const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
  for (QPushButton* b : buttons)
    if (b->isDefault() && b->window() == dialog && b->isVisible()) return b;
  for (QPushButton* b : buttons)
    if (b->objectName().compare(QLatin1String("cmdOk"), Qt::CaseInsensitive) == 0 && b->window() == dialog &&
        b->isVisible())
      return b;
  return nullptr;
}

class KeyRules : public QObject {
 public:
  explicit KeyRules(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Polish) {
      // (a grid is polished before it first shows, after its window set it up)
      if (auto* grid = qobject_cast<QTableView*>(watched);
          grid != nullptr && grid->editTriggers() == QAbstractItemView::NoEditTriggers)
        grid->setTabKeyNavigation(false);
      return false;
    }
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) return Enter(static_cast<QWidget*>(watched), e);
    if (e->type() != QEvent::FocusIn) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    // (a click and the option's shortcut key choose the option themselves)
    if (reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason) return false;
    auto* b = qobject_cast<QRadioButton*>(watched);
    if (b == nullptr || b->isChecked() || !Reachable(ChosenOfGroup(b))) return false;
    // Moved once the focus change under way has ended, to the option chosen
    // then.
    QPointer<QRadioButton> from(b);
    QTimer::singleShot(0, this, [from, reason] {
      if (from == nullptr || !from->hasFocus() || from->isChecked()) return;
      if (QAbstractButton* to = ChosenOfGroup(from); Reachable(to)) to->setFocus(reason);
    });
    return false;
  }

 private:
  // Enter in a dialog: the focused button, else the dialog's own button.
  // The press reaches the control that has the focus first, and the dialog
  // only when that control leaves it.
  static bool Enter(QWidget* w, QEvent* e) {
    const auto* key = static_cast<QKeyEvent*>(e);
    if (!IsEnter(key)) return false;
    QDialog* dialog = RuledDialog(w);
    if (dialog == nullptr) return false;
    if (w == dialog) {
      QPushButton* button = EnterButton(dialog);
      if (button == nullptr) return false;
      if (button->isEnabled()) button->click();
      return true;
    }
    auto* button = qobject_cast<QPushButton*>(w);
    if (button == nullptr || dialog->focusWidget() != button || !Reachable(button)) return false;
    button->click();
    return true;
  }
};

}  // namespace

void InstallKeyRules() {
  InstallAppFilterOnce(QStringLiteral("kiptelKeyRules"), [](QObject* app) { return new KeyRules(app); });
}

void NoDefaultButton(QDialog* dialog) { dialog->setProperty(kNoDefault, true); }

}  // namespace kiptel::ui

// The keyboard's rules of every window; see keyrules.h.
#include "app/services/qt/keys/keyrules.h"

#include "app/services/qt/keys/appfilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTableView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace kiptel::ui {

namespace {

constexpr char kDefault[] = "kiptelDefaultButton";
constexpr char kCancel[] = "kiptelCancelButton";
constexpr char kNoEscape[] = "kiptelNoEscape";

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

// `key` without a modifier (the keypad's Enter counts as Enter).
bool Plain(const QKeyEvent* key) { return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }
bool IsEnter(const QKeyEvent* key) {
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && Plain(key);
}
bool IsEscape(const QKeyEvent* key) { return key->key() == Qt::Key_Escape && Plain(key); }

// Qt's own dialogs (files, messages, printing), which keep their own keys.
bool QtsOwnDialog(const QWidget* window) {
  return qobject_cast<const QFileDialog*>(window) != nullptr || qobject_cast<const QMessageBox*>(window) != nullptr ||
         window->inherits("QAbstractPrintDialog") || window->inherits("QPageSetupDialog") ||
         window->inherits("QPrintPreviewDialog");
}

// The dialog whose keys follow the rules, when `w` is one; null for any
// other window.
QDialog* RuledDialog(QWidget* w) {
  auto* dialog = qobject_cast<QDialog*>(w);
  if (dialog == nullptr || !dialog->isWindow() || QtsOwnDialog(dialog)) return nullptr;
  return dialog;
}

// A button Enter presses when it has the focus: a push button, not a check
// box or an option, which Enter leaves to the window.
bool IsPushed(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) != nullptr && qobject_cast<const QCheckBox*>(w) == nullptr &&
         qobject_cast<const QRadioButton*>(w) == nullptr;
}

// The buttons of `dialog` itself (not of a window it holds).
QList<QPushButton*> ButtonsOf(QDialog* dialog) {
  QList<QPushButton*> out;
  for (QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->window() == dialog) out << b;
  return out;
}

// The shown button of `dialog` marked `mark`, or null.
QPushButton* Marked(QDialog* dialog, const char* mark) {
  for (QPushButton* b : ButtonsOf(dialog))
    if (b->property(mark).toBool() && b->isVisible()) return b;
  return nullptr;
}

// The button Esc presses in `dialog`: its cancel button, else its
// "ｷｬﾝｾﾙ"; null when it has neither.
QPushButton* EscapeButton(QDialog* dialog) {
  if (QPushButton* b = Marked(dialog, kCancel)) return b;
  const QString cancels[] = {QString::fromUtf8("ｷｬﾝｾﾙ"), QString::fromUtf8("キャンセル")};
  for (QPushButton* b : ButtonsOf(dialog))
    if (b->isVisible() && (b->text() == cancels[0] || b->text() == cancels[1])) return b;
  return nullptr;
}

// Only the marked default button of `dialog` is its default; no button is
// one by Qt's choice.
void KeepOnlyTheNamedDefault(QDialog* dialog) {
  for (QPushButton* b : ButtonsOf(dialog)) {
    b->setAutoDefault(false);
    b->setDefault(b->property(kDefault).toBool());
  }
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
      // (a button is polished when its dialog first shows, or when it is
      // added to a dialog already shown)
      if (auto* b = qobject_cast<QPushButton*>(watched); b != nullptr && RuledDialog(b->window()) != nullptr)
        b->setAutoDefault(false);
      return false;
    }
    // (a dialog's show event comes after its children's, among them a
    // button box's, which makes its OK the default)
    if (e->type() == QEvent::Show && watched->isWidgetType()) {
      if (QDialog* dialog = RuledDialog(static_cast<QWidget*>(watched))) KeepOnlyTheNamedDefault(dialog);
      return false;
    }
    if (e->type() == QEvent::KeyPress && watched->isWidgetType()) return Key(static_cast<QWidget*>(watched), e);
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
  // Enter on a focused button presses it, in any window; Enter and Esc that
  // no control took reach the dialog, which presses its own button.
  static bool Key(QWidget* w, QEvent* e) {
    const auto* key = static_cast<QKeyEvent*>(e);
    const bool enter = IsEnter(key);
    if (!enter && !IsEscape(key)) return false;
    if (QtsOwnDialog(w->window())) return false;
    if (enter && IsPushed(w) && w->window()->focusWidget() == w && Reachable(w)) {
      static_cast<QAbstractButton*>(w)->click();
      return true;
    }
    QDialog* dialog = RuledDialog(w);
    if (dialog == nullptr) return false;
    if (!enter && dialog->property(kNoEscape).toBool()) return true;
    QPushButton* button = enter ? Marked(dialog, kDefault) : EscapeButton(dialog);
    // (Esc in a dialog without a cancel button closes it as its close box)
    if (button == nullptr) return enter;
    if (button->isEnabled()) button->click();
    return true;
  }
};

}  // namespace

void InstallKeyRules() {
  InstallAppFilterOnce(QStringLiteral("kiptelKeyRules"), [](QObject* app) { return new KeyRules(app); });
}

void DefaultButton(QPushButton* button) {
  button->setProperty(kDefault, true);
  button->setAutoDefault(false);
  button->setDefault(true);
}

void CancelButton(QPushButton* button) { button->setProperty(kCancel, true); }

void NoEscape(QDialog* dialog) { dialog->setProperty(kNoEscape, true); }

}  // namespace kiptel::ui

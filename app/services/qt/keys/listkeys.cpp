// The list-closing keys; see listkeys.h.
#include "app/services/qt/keys/listkeys.h"

#include "app/services/qt/keys/appfilter.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kiptel::ui {

namespace {

bool ClosesList(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

// The open drop-down list of a combo box, or null.
QWidget* OpenList() {
  QWidget* popup = QApplication::activePopupWidget();
  return popup != nullptr && qobject_cast<QComboBox*>(popup->parentWidget()) != nullptr ? popup : nullptr;
}

bool Within(QObject* o, const QWidget* top) {
  if (top == nullptr) return false;
  if (auto* w = qobject_cast<QWidget*>(o)) return w->window() == top;
  auto* win = qobject_cast<QWindow*>(o);
  return win != nullptr && win == top->windowHandle();
}

class ListKeyGuard : public QObject {
 public:
  explicit ListKeyGuard(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    const QEvent::Type type = e->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (!ClosesList(key)) {
      if (type == QEvent::KeyPress) key_ = 0;
      return false;
    }
    if (QWidget* list = OpenList()) {
      auto* w = qobject_cast<QWidget*>(watched);
      const bool inList = w != nullptr && (w == list || list->isAncestorOf(w));
      if (type == QEvent::ShortcutOverride && inList) {
        // The list is given the key (and may close on it at once): until
        // its press has come, the key is the list's.
        key_ = key;
        list_ = list;
        window_ = list->parentWidget()->window();
      } else if (type == QEvent::KeyPress) {
        key_ = 0;  // the open list takes the press itself
      }
      return false;
    }
    // The list closed on its key: what follows of that key in the list's
    // window (a message box a choice brought up is another window) ends here.
    if (key_ != key || !(Within(watched, window_) || Within(watched, list_))) return false;
    if (type == QEvent::ShortcutOverride) {
      e->accept();  // no shortcut takes it
      return true;
    }
    key_ = 0;
    return true;  // nor the window below
  }

 private:
  int key_ = 0;                // the key an open list was given, until its press
  QPointer<QWidget> list_;     // that list
  QPointer<QWidget> window_;   // and the window of its combo box
};

}  // namespace

void GuardListKeys() {
  InstallAppFilterOnce(QStringLiteral("kiptelListKeyGuard"), [](QObject* app) { return new ListKeyGuard(app); });
}

}  // namespace kiptel::ui

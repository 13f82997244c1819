// The keyboard's rules of every window; see keyrules.h.
#include "app/services/qt/keyrules.h"

#include "app/services/qt/appfilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QTableView>
#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>

namespace kiptel::ui {

namespace {

// The chosen option of the group of `b` (its button group, else the options
// of its parent that exclude each other), or null.
QAbstractButton* ChosenOfGroup(const QRadioButton* b) {
  if (QButtonGroup* g = b->group()) return g->exclusive() ? g->checkedButton() : nullptr;
  if (!b->autoExclusive() || b->parentWidget() == nullptr) return nullptr;
  for (QRadioButton* o : b->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
    if (o != b && o->autoExclusive() && o->group() == nullptr && o->isChecked()) return o;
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
    if (e->type() != QEvent::FocusIn) return false;
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return false;
    auto* b = qobject_cast<QRadioButton*>(watched);
    if (b == nullptr || b->isChecked()) return false;
    QAbstractButton* chosen = ChosenOfGroup(b);
    if (chosen == nullptr || !chosen->isVisible() || !chosen->isEnabled()) return false;
    // Moved once the focus change under way has ended.
    QPointer<QRadioButton> from(b);
    QPointer<QAbstractButton> to(chosen);
    QTimer::singleShot(0, this, [from, to, reason] {
      if (from != nullptr && to != nullptr && from->hasFocus() && to->isVisible() && to->isEnabled())
        to->setFocus(reason);
    });
    return false;
  }
};

}  // namespace

void InstallKeyRules() {
  InstallAppFilterOnce(QStringLiteral("kiptelKeyRules"), [](QObject* app) { return new KeyRules(app); });
}

}  // namespace kiptel::ui

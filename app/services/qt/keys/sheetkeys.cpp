// The keys that change the sheet of every tabbed window; see sheetkeys.h.
#include "app/services/qt/keys/sheetkeys.h"

#include "app/services/qt/keys/appfilter.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>

namespace kiptel::ui {

namespace {

constexpr char kGiven[] = "kiptelSheetKeys";
constexpr char kByKeys[] = "kiptelChosenByKeys";

bool TakesTabAsText(const QWidget* w) {
  if (const auto* p = qobject_cast<const QPlainTextEdit*>(w)) return !p->tabChangesFocus() && !p->isReadOnly();
  if (const auto* t = qobject_cast<const QTextEdit*>(w)) return !t->tabChangesFocus() && !t->isReadOnly();
  return false;
}

// The tab set of `pane` the keys change: the one around the focus, else the
// first one shown with sheets to change.
QTabWidget* TabsOf(QWidget* pane) {
  for (QWidget* w = QApplication::focusWidget(); w != nullptr && w != pane; w = w->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(w); tabs != nullptr && tabs->isVisible()) return tabs;
  for (QTabWidget* tabs : pane->findChildren<QTabWidget*>())
    if (tabs->isVisible() && tabs->count() > 1) return tabs;
  return nullptr;
}

// The next control (or the one before) that Tab stops at from `focus`.
void MoveFocus(QWidget* focus, int step) {
  for (QWidget* to = step > 0 ? focus->nextInFocusChain() : focus->previousInFocusChain(); to != focus;
       to = step > 0 ? to->nextInFocusChain() : to->previousInFocusChain()) {
    if ((to->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && to->isVisible() && to->isEnabled() &&
        to->focusProxy() == nullptr) {
      to->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
}

// The keys given to the window (or child window) that holds `tabs`, once.
void GiveKeys(QTabWidget* tabs) {
  QWidget* pane = PaneOf(tabs);
  if (pane->property(kGiven).toBool()) return;
  pane->setProperty(kGiven, true);
  const struct {
    QKeyCombination key;
    int step;
    bool tab;
  } keys[] = {
      {Qt::CTRL | Qt::Key_Tab, 1, true},
      {Qt::CTRL | Qt::Key_PageDown, 1, false},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_Tab, -1, true},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1, true},
      {Qt::CTRL | Qt::Key_PageUp, -1, false},
  };
  for (const auto& k : keys) {
    // Wherever the focus stands in the window (the tab bar and the window's
    // buttons included); the shortcut comes before the key reaches a
    // control or the child area.
    auto* shortcut = new QShortcut(QKeySequence(k.key), pane);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    const int step = k.step;
    const bool tab = k.tab;
    QObject::connect(shortcut, &QShortcut::activated, pane, [pane, step, tab] {
      // A text of many lines that takes Tab as a character is left with
      // Ctrl+Tab, as everywhere.
      QWidget* focus = QApplication::focusWidget();
      if (tab && TakesTabAsText(focus)) {
        MoveFocus(focus, step);
        return;
      }
      QTabWidget* sheets = TabsOf(pane);
      if (sheets == nullptr) return;
      const int to = NextSheet(sheets, step);
      if (to != sheets->currentIndex()) sheets->tabBar()->setCurrentIndex(to);
    });
  }
}

class SheetKeys : public QObject {
 public:
  explicit SheetKeys(QObject* parent) : QObject(parent) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    // (a tab set shows in the window it stays in)
    if (e->type() == QEvent::Show)
      if (auto* tabs = qobject_cast<QTabWidget*>(watched)) GiveKeys(tabs);
    if (e->type() == QEvent::KeyPress) {
      // The arrow keys on a tab bar: the sheet beside, passing over the
      // sheets hidden or disabled (the bar's own keys stopped on a hidden
      // one), not round the ends.
      const auto* key = static_cast<QKeyEvent*>(e);
      auto* bar = qobject_cast<QTabBar*>(watched);
      auto* tabs = bar != nullptr ? qobject_cast<QTabWidget*>(bar->parentWidget()) : nullptr;
      if (tabs == nullptr || key->modifiers() != Qt::NoModifier ||
          (key->key() != Qt::Key_Left && key->key() != Qt::Key_Right))
        return false;
      const int step = (key->key() == Qt::Key_Right) == (bar->layoutDirection() == Qt::LeftToRight) ? 1 : -1;
      const int to = NextSheet(tabs, step);
      if ((step > 0 && to > tabs->currentIndex()) || (step < 0 && to < tabs->currentIndex())) {
        bar->setProperty(kByKeys, true);
        bar->setCurrentIndex(to);
        bar->setProperty(kByKeys, false);
      }
      return true;
    }
    return false;
  }
};

}  // namespace

int NextSheet(const QTabWidget* tabs, int step) {
  const int count = tabs->count();
  const int from = tabs->currentIndex();
  if (count < 2 || from < 0) return from;
  for (int i = 1; i < count; ++i) {
    const int at = ((from + step * i) % count + count) % count;
    if (tabs->isTabVisible(at) && tabs->isTabEnabled(at)) return at;
  }
  return from;
}

bool ChosenByBarKeys(const QTabBar* bar) { return bar->property(kByKeys).toBool(); }

void InstallSheetKeys() {
  InstallAppFilterOnce(QStringLiteral("kiptelSheetKeys"), [](QObject* app) { return new SheetKeys(app); });
}

QWidget* PaneOf(QWidget* w) {
  QWidget* pane = w;
  while (!pane->isWindow() && pane->parentWidget() != nullptr &&
         qobject_cast<QMdiSubWindow*>(pane->parentWidget()) == nullptr)
    pane = pane->parentWidget();
  return pane;
}

}  // namespace kiptel::ui

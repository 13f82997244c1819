// A control on a tab page that is not the current one: a user first clicks
// the tab that holds it (each tab of nested tab sets, outermost first).
#pragma once

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <vector>

#include "tests/support/user_hands.h"

namespace kiptel::testing {

// The tabs that hold `w` chosen; false (and a failure) when one cannot be.
inline bool ShowTabOf(QWidget* w) {
  if (w == nullptr) return hands_detail::Fail(QStringLiteral("find the tab of a control that does not exist"));
  std::vector<std::pair<QTabWidget*, int>> path;
  for (QWidget* p = w; p != nullptr && !p->isWindow(); p = p->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(p->parentWidget());
    auto* tabs = stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (tabs != nullptr && tabs->indexOf(p) >= 0) path.insert(path.begin(), {tabs, tabs->indexOf(p)});
  }
  for (auto [tabs, index] : path)
    if (tabs->currentIndex() != index && !ChooseTab(tabs, index)) return false;
  return true;
}

// The button named `name` below `root`, on whatever tab holds it, clicked.
inline bool ClickOnItsTab(QWidget* root, const QString& name) {
  auto* b = root != nullptr ? root->findChild<QAbstractButton*>(name) : nullptr;
  if (b == nullptr) return hands_detail::Fail(QStringLiteral("click %1: there is no such button").arg(name));
  return ShowTabOf(b) && Click(b);
}
inline bool ClickOnItsTab(QWidget* root, const char* name) { return ClickOnItsTab(root, QString::fromLatin1(name)); }

}  // namespace kiptel::testing

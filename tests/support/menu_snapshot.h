// What a user finds in the main menus and on a window's buttons, by name:
// each item of the main menu tree shown, enabled and checked; each named
// button of a window shown, enabled and checked. Two snapshots compare
// whole, and what differs is told item by item.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

#include <map>
#include <string>

#include "app/shell/menutree.h"
#include "app/shell/qt/mainwindow.h"

namespace kiptel::testing {

struct ControlState {
  bool shown = false;
  bool enabled = false;
  bool checked = false;
  bool operator==(const ControlState&) const = default;
};

using ControlSnapshot = std::map<std::string, ControlState>;

// Every item of the main menu tree.
inline ControlSnapshot MenuSnapshot(const MainWindow& w) {
  ControlSnapshot s;
  for (const MenuTreeEntry& e : kMainMenuTree) {
    const QAction* a = w.Action(QLatin1String(e.name));
    if (a != nullptr) s[e.name] = {a->isVisible(), a->isEnabled(), a->isChecked()};
  }
  return s;
}

// Every named button of `window` (shown as far as the window shows it).
inline ControlSnapshot ButtonSnapshot(const QWidget* window) {
  ControlSnapshot s;
  for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    if (b->objectName().isEmpty()) continue;
    s[b->objectName().toStdString()] = {b->isVisibleTo(window), b->isEnabled(), b->isChecked()};
  }
  return s;
}

// The entries of `now` that differ from `want` (or that only one holds),
// one a line: "name: shown enabled checked" now, then as wanted; empty when
// both are the same.
inline std::string SnapshotDifferences(const ControlSnapshot& now, const ControlSnapshot& want) {
  const auto text = [](const ControlSnapshot& s, const std::string& name) -> std::string {
    const auto it = s.find(name);
    if (it == s.end()) return "none";
    const ControlState& c = it->second;
    return std::string(c.shown ? "shown" : "hidden") + (c.enabled ? " enabled" : " grey") +
           (c.checked ? " checked" : "");
  };
  std::string out;
  ControlSnapshot all = want;
  all.insert(now.begin(), now.end());
  for (const auto& [name, state] : all) {
    (void)state;
    const auto a = now.find(name);
    const auto b = want.find(name);
    if (a != now.end() && b != want.end() && a->second == b->second) continue;
    out += name + ": " + text(now, name) + ", wanted " + text(want, name) + "\n";
  }
  return out;
}

}  // namespace kiptel::testing

// A window's controls as a map: every control exists once reached, so the
// sheets can fill a window the test has not described control by control.
#pragma once

#include "app/sheets/snmp_form.h"

#include <map>
#include <string>
#include <vector>

namespace kiptel::test {

// Every accessor goes through At, so even a query adds the control it names, with default values.
// The setters report success for any name, and ListText is the one query that can come back empty.
class MapForm : public SheetForm {
 public:
  struct Control {
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    // No item is selected at -1.
    int listIndex = -1;
    std::vector<std::string> items;
  };
  // operator[] creates a missing control. Later insertions leave the reference valid, because
  // std::map does not move its nodes.
  Control& At(const std::string& c) { return controls_[c]; }
  // Holds the last name given to SetFocus, which does not add that control to the map.
  std::string focus;

  std::optional<std::string> Text(const std::string& c) override { return At(c).text; }
  bool SetText(const std::string& c, const std::string& t) override { At(c).text = t; return true; }
  std::optional<bool> Checked(const std::string& c) override { return At(c).checked; }
  bool SetChecked(const std::string& c, bool on) override { At(c).checked = on; return true; }
  std::optional<bool> Enabled(const std::string& c) override { return At(c).enabled; }
  bool SetEnabled(const std::string& c, bool on) override { At(c).enabled = on; return true; }
  std::optional<int> ListIndex(const std::string& c) override { return At(c).listIndex; }
  // The index is stored without a check against items, so a test can select an entry before the
  // list is filled.
  bool SetListIndex(const std::string& c, int i) override { At(c).listIndex = i; return true; }
  std::optional<int> ListCount(const std::string& c) override { return static_cast<int>(At(c).items.size()); }
  std::optional<std::string> ListText(const std::string& c, int i) override {
    auto& items = At(c).items;
    // An index of -1, the "nothing selected" state, therefore gives nullopt.
    if (i < 0 || i >= static_cast<int>(items.size())) return std::nullopt;
    return items[static_cast<std::size_t>(i)];
  }
  bool SetVisible(const std::string& c, bool on) override { At(c).visible = on; return true; }
  // The selection is dropped with the items so that it cannot point into a refilled list; text
  // keeps its value.
  bool ClearList(const std::string& c) override { At(c).items.clear(); At(c).listIndex = -1; return true; }
  bool AddListItem(const std::string& c, const std::string& t) override { At(c).items.push_back(t); return true; }
  bool SetFocus(const std::string& c) override { focus = c; return true; }
  std::string FormName() override { return "frmSetupInfo"; }

 private:
  std::map<std::string, Control> controls_;
};

}  // namespace kiptel::test

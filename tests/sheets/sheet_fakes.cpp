/*
 * Stands in for the sheet windows and the grid with plain in-memory data, so that sheet logic can
 * be tested without Qt widgets. Controls are kept by name; a test first adds the set a given sheet
 * needs, then the logic reads and changes them through the getters and setters. An unknown name is
 * an ordinary answer there, nullopt or false, while the tests' own access through At records a
 * failure. Two helpers convert between UTF-8 and CP932 text.
 */
#include "tests/sheets/sheet_fakes.h"

#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel::test {

// Both ends are included: first 0 and last 4 add five controls.
void FakeSheetForm::AddArray(const std::string& array, int first, int last) {
  for (int i = first; i <= last; ++i) Add(ControlName(array, i));
}

FakeSheetForm::Control* FakeSheetForm::Find(const std::string& c) {
  auto it = controls_.find(c);
  return it == controls_.end() ? nullptr : &it->second;
}

FakeSheetForm::Control& FakeSheetForm::At(const std::string& name) {
  Control* c = Find(name);
  if (c == nullptr) {
    ADD_FAILURE() << "no control " << name;
    // Indexing creates a blank control under the missing name, so the caller gets a valid
    // reference and the test can run on after the recorded failure. From then on the name is also
    // found by the other methods.
    return controls_[name];
  }
  return *c;
}

std::optional<std::string> FakeSheetForm::Text(const std::string& c) {
  if (Control* k = Find(c)) return k->text;
  return std::nullopt;
}
bool FakeSheetForm::SetText(const std::string& c, const std::string& text) {
  Control* k = Find(c);
  if (k) k->text = text;
  return k != nullptr;
}
// Check state is not modelled, so both calls answer as they would for a missing control, whatever
// the name.
std::optional<bool> FakeSheetForm::Checked(const std::string&) { return std::nullopt; }
bool FakeSheetForm::SetChecked(const std::string&, bool) { return false; }
std::optional<bool> FakeSheetForm::Enabled(const std::string& c) {
  if (Control* k = Find(c)) return k->enabled;
  return std::nullopt;
}
bool FakeSheetForm::SetEnabled(const std::string& c, bool on) {
  Control* k = Find(c);
  if (k) k->enabled = on;
  return k != nullptr;
}
std::optional<int> FakeSheetForm::ListIndex(const std::string& c) {
  if (Control* k = Find(c)) return k->listIndex;
  return std::nullopt;
}
bool FakeSheetForm::SetListIndex(const std::string& c, int index) {
  Control* k = Find(c);
  // The index is stored as given and not compared with the number of items, so list items and
  // selection can be set up in either order.
  if (k) k->listIndex = index;
  return k != nullptr;
}
std::optional<int> FakeSheetForm::ListCount(const std::string& c) {
  if (Control* k = Find(c)) return static_cast<int>(k->items.size());
  return std::nullopt;
}
std::optional<std::string> FakeSheetForm::ListText(const std::string& c, int item) {
  Control* k = Find(c);
  if (!k || item < 0 || item >= static_cast<int>(k->items.size())) return std::nullopt;
  return k->items[static_cast<std::size_t>(item)];
}
bool FakeSheetForm::SetVisible(const std::string& c, bool on) {
  Control* k = Find(c);
  if (k) k->visible = on;
  return k != nullptr;
}
bool FakeSheetForm::ClearList(const std::string& c) {
  Control* k = Find(c);
  if (k) {
    k->items.clear();
    // An emptied list has no selection, which is -1. Adding items later leaves it at that until an
    // index is set.
    k->listIndex = -1;
  }
  return k != nullptr;
}
bool FakeSheetForm::AddListItem(const std::string& c, const std::string& text) {
  Control* k = Find(c);
  if (k) k->items.push_back(text);
  return k != nullptr;
}
bool FakeSheetForm::SetFocus(const std::string& c) {
  Control* k = Find(c);
  // An unknown name returns before the loop, so the present focus stays where it was. Otherwise
  // the loop clears every control first, which keeps at most one focused.
  if (!k) return false;
  for (auto& [name, ctl] : controls_) ctl.focused = false;
  k->focused = true;
  return true;
}

void AddSnmpSheetControls(FakeSheetForm& f) {
  f.Add("cboSnmp");
  f.AddArray("txtSnmp", 0, 4);
  f.AddArray("cmdSnmp", 0, 5);
  f.AddArray("fraSnmp", 0, 2);
  f.AddArray("cboSnmpNo", 0, 1);
  f.AddArray("cboSnmpEnb", 0, 1);
  f.AddArray("txtSnmpIp", 0, 8);
  f.AddArray("lblSnmp", 0, 8);
  f.Add("cboPowerOnTrap");
}

void AddSntpSheetControls(FakeSheetForm& f) {
  f.Add("cboSntp");
  f.AddArray("txtSntpIp", 0, 4);
  f.AddArray("cboSntpNum", 0, 1);
  f.AddArray("cboSntpTime", 0, 1);
  f.AddArray("cboSntpDay", 0, 4);
  f.Add("cmdDebug");
  f.Add("txtDebug");
}

// The dialog uses the same array names as the SNMP sheet but only some indexes, so the numbers are
// kept: address boxes 4 to 8, for example, not 0 to 4.
void AddSnmpTrapDialogControls(FakeSheetForm& f) {
  f.Add(ControlName("cboSnmpNo", 1));
  f.Add(ControlName("cboSnmpEnb", 1));
  f.AddArray("txtSnmpIp", 4, 8);
  f.Add(ControlName("txtSnmp", 4));
  f.Add(ControlName("cmdSnmp", 4));
}

// The cell texts are emptied but the rows and columns stay, and the counter lets a test see how
// often the grid was cleared.
void FakeGrid::Clear() {
  ++clears;
  for (auto& row : cells)
    for (auto& cell : row) cell.clear();
}

// A failed ASSERT returns from this method, so an index out of range fails the test without
// touching the cells.
void FakeGrid::SetTextMatrix(int row, int col, const std::string& text) {
  ASSERT_GE(row, 0);
  ASSERT_LT(row, Rows());
  ASSERT_GE(col, 0);
  ASSERT_LT(col, cols);
  cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = text;
}

std::string U8(const std::string& cp932) { return Cp932ToUtf8Lossy(cp932); }

// Text that CP932 cannot hold fails the test and yields an empty string, in contrast to U8, which
// converts with loss and reports nothing.
std::string Cp(const std::string& utf8) {
  auto s = Utf8ToCp932(utf8);
  EXPECT_TRUE(s.has_value()) << utf8;
  return s.value_or("");
}

}  // namespace kiptel::test

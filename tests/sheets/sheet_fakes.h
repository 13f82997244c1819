// A window's sheet controls and the network grid, as maps the tests read.
#pragma once

#include "app/sheets/netgrid.h"
#include "app/sheets/snmp_form.h"

#include <map>
#include <string>
#include <vector>

namespace kiptel::test {

// Controls exist once added; a control not added is "missing" (getters
// answer nullopt, setters false), as in a window that lacks it.
class FakeSheetForm : public SheetForm {
 public:
  struct Control {
    std::string text;
    bool enabled = true;
    bool visible = true;
    bool focused = false;
    int listIndex = -1;
    std::vector<std::string> items;
  };
  explicit FakeSheetForm(std::string name = "frmSetupInfo") : name_(std::move(name)) {}

  Control& Add(const std::string& name) { return controls_[name]; }
  // Adds "<array>_<first>" to "<array>_<last>".
  void AddArray(const std::string& array, int first, int last);
  // The control; fails the running test when it was not added.
  Control& At(const std::string& name);

  std::optional<std::string> Text(const std::string& c) override;
  bool SetText(const std::string& c, const std::string& text) override;
  std::optional<bool> Checked(const std::string& c) override;
  bool SetChecked(const std::string& c, bool on) override;
  std::optional<bool> Enabled(const std::string& c) override;
  bool SetEnabled(const std::string& c, bool on) override;
  std::optional<int> ListIndex(const std::string& c) override;
  bool SetListIndex(const std::string& c, int index) override;
  std::optional<int> ListCount(const std::string& c) override;
  std::optional<std::string> ListText(const std::string& c, int item) override;
  bool SetVisible(const std::string& c, bool on) override;
  bool ClearList(const std::string& c) override;
  bool AddListItem(const std::string& c, const std::string& text) override;
  bool SetFocus(const std::string& c) override;
  std::string FormName() override { return name_; }

 private:
  Control* Find(const std::string& c);
  std::string name_;
  std::map<std::string, Control> controls_;
};

// The controls of an editor's SNMP sheet / SNTP sheet / the trap dialog.
void AddSnmpSheetControls(FakeSheetForm& form);
void AddSntpSheetControls(FakeSheetForm& form);
void AddSnmpTrapDialogControls(FakeSheetForm& form);

class FakeGrid : public NetListGrid {
 public:
  void Clear() override;
  void SetCols(int c) override { cols = c; }
  int Rows() override { return static_cast<int>(cells.size()); }
  void SetRows(int r) override { cells.resize(static_cast<std::size_t>(r), std::vector<std::string>(2)); }
  void SetScrollBars(int b) override { scrollBars = b; }
  void SetColAlignment(int col, int a) override { alignment[col] = a; }
  void SetColWidth(int col, int w) override { width[col] = w; }
  void SetTextMatrix(int row, int col, const std::string& text) override;

  int cols = 0;
  int scrollBars = 0;
  std::map<int, int> alignment, width;
  std::vector<std::vector<std::string>> cells;
  int clears = 0;
};

// CP932 bytes as UTF-8, for comparing with literal texts.
std::string U8(const std::string& cp932);
// UTF-8 literal as CP932 bytes.
std::string Cp(const std::string& utf8);

}  // namespace kiptel::test

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"

namespace kiptel::test {

// A private run state and setup state for one test.
struct SheetEnv {
  AppState app;
  SetupState setup{&app.SlotLayoutX25};
  SetupCtx ctx{app, setup, nullptr};

  // Gives a slot a protocol code the way the ini reader does.
  void SetProtocol(int slot, int code) {
    app.ini.SlotTable[static_cast<std::size_t>(slot)].itejun = static_cast<std::int16_t>(code);
    app.SlotProtocol[static_cast<std::size_t>(slot)] = SlotProtocolForCode(code);
    app.SlotLayoutX25[static_cast<std::size_t>(slot)] = LayoutX25ForCode(code);
  }
  void Load(int slot) { setup.SlotLoaded[static_cast<std::size_t>(slot)] = kFlagSet; }
  std::span<std::uint8_t> Ext(int slot) { return setup.Record(slot).ExtArea(); }
};

}  // namespace kiptel::test

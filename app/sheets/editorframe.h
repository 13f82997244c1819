// The frame every setup editor is built on: the commands the main window
// sends to the active editor, the validation that guards leaving a slot, the
// close check, the menu state and the slot switch.
//
// Principles of operation
//   A setup editor derives from `EditorFrame` and supplies its display
//   (`DispForm`), its own sheet checks (`CheckOwnSheets`) and its printout;
//   the frame does the rest the same way for every editor. The frame reaches
//   the window's controls only through `SheetForm`, by object name: the tab
//   control `tabs` (ListCount = number of tabs, ListIndex = the tab shown,
//   "<tabs>_<i>" = page i, enabled or not), the SNMP and SNTP controls.
//
//   Data commands wrap the transfers of app/setupdata/transfer.h and defaults.h in
//   the wait state and redisplay the editor; reading and saving setup files
//   go through `SetupFileOps`, which the program installs. No Qt.
#pragma once

#include "app/services/childwin.h"
#include "app/setupdata/defaults.h"
#include "app/services/device_api.h"
#include "app/sheets/netsheet.h"
#include "app/sheets/snmp_form.h"
#include "app/setupdata/slot_state.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kiptel {

struct AppState;
class PrintSink;

// Reading and saving setup files with their dialogs (file picker, slot
// picker, busy window); the program installs one.
class SetupFileOps {
 public:
  virtual ~SetupFileOps() = default;
  // True when something was read into the records.
  virtual bool ReadSetupFile() = 0;
  // Normal mode: the setup file (file dialog, slot picker).
  virtual void WriteSetupFile() = 0;
  // Parameter mode: the parameter output files.
  virtual void WriteParamOutputFiles() = 0;
};

// How the main window and the program meet the frame.
struct FrameEnv {
  FrameEnv(AppState& a, SetupState& s, Dialogs* d, DefaultsHooks& h) : app(a), setup(s), dialogs(d), hooks(h) {}
  AppState& app;
  SetupState& setup;
  Dialogs* dialogs = nullptr;
  DefaultsHooks& hooks;              // wait state, busy window, slot picker of the defaults
  DeviceApi* device = nullptr;       // null: every device call fails
  MainWindowPort* mainWindow = nullptr;
  SetupFileOps* files = nullptr;     // null: the file commands do nothing
  // The main menus for CurSlot with no editor active (the main window's own
  // SetMenuBar / SetMainMenuState); may be empty.
  std::function<void()> setMainMenuState;
  std::function<void()> mainSetMenuBar;
  std::function<void(int slot)> updateChAddrFlags;
  ZtcpPackageService* ztcp = nullptr;
  ZtlsPackageService* ztls = nullptr;
};

// Why a window is being closed.
enum class CloseMode {
  CloseBox = 0,   // the window's close box
  Code = 1,       // the close button or unloaded by the program
  Shutdown = 2,   // the session ends, or the main window closes
};

class EditorFrame : public ChildWindowInterface {
 public:
  struct Layout {
    int kind = 0;
    std::string tabs = "stabSetup";
    int snmpTab = -1;             // tab index of the SNMP sheet, -1 none
    int sntpTab = -1;             // tab index of the SNTP sheet, -1 none
    bool x25NetCheck = false;     // network (1) check of the X.25 layout
    bool tcpRangeCheck = true;    // network (2) range check
    bool netTabCheck = true;      // leaving tabs 1 and 2 runs their checks
    std::string netSuffix;        // name suffix of the network (1) controls ("X25")
    NetSheet1::Style netStyle;    // how the network (1) sheet shows the slot
  };

  EditorFrame(Layout layout, SheetForm& form, FrameEnv env);

  int Kind() const override { return layout_.kind; }

  // ---- supplied by the editor ----
  // Fills every sheet, the frame labels and the menus (ending with SetMenuBar(true)).
  virtual void DispForm() = 0;
  // The editor's own sheet checks in tab order: first nonzero result code.
  virtual std::int32_t CheckOwnSheets(std::int16_t /*slot*/) { return 0; }
  // The check of one of the editor's own sheets when the user leaves its tab.
  virtual std::int32_t CheckOwnTab(int /*tab*/, std::int16_t /*slot*/) { return 0; }

  // ---- the main window's commands ----
  void DataKobRead() override;
  void DataKobWrite() override;
  void DataKobWrite2() override;
  void DataFileRead() override;
  void DataFileSave() override;
  std::int32_t DataDefault() override;
  std::int32_t QuerySlotChange(std::int16_t& slot) override;
  void SlotChange(std::int16_t& oldSlot) override;

  // ---- frame procedures ----
  std::int32_t CheckSetupData(std::int16_t slot);
  // The check that runs when the user leaves tab `tab` (the network (1) and
  // (2), SNMP and SNTP sheets; the editor's own through CheckOwnTab); 0 for a
  // slot without data. The caller shows the message and returns to the tab.
  std::int32_t CheckTab(int tab, std::int16_t slot);
  // Form_QueryUnload: true when the window may close.
  bool QueryClose(CloseMode mode);
  void SetMenuBar(bool on);
  // Redisplay inside the wait state.
  void Redisplay();

  std::int16_t& DispFlag() { return dispFlag_; }
  SheetForm& Form() { return form_; }
  FrameEnv& Env() { return env_; }
  const Layout& GetLayout() const { return layout_; }
  SetupCtx Ctx() { return SetupCtx{env_.app, env_.setup, env_.dialogs}; }

 protected:
  bool TabEnabled(int tab);

 private:
  void DeviceWrite(std::uint8_t mask);

  Layout layout_;
  SheetForm& form_;
  FrameEnv env_;
  std::int16_t dispFlag_ = 0;
};

}  // namespace kiptel

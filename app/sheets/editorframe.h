// The frame every setup editor is built on: the commands the main window
// sends to the active editor, the validation that guards leaving a slot, the
// close check, the menu state, the slot switch and the rules of the window
// that every editor shares.
//
// Principles of operation
//   A setup editor derives from `EditorFrame` (through the Qt window
//   app/sheets/qt/editorwindow.h) and supplies the display of its own sheets
//   (`DispSlot`), its own sheet checks (`CheckOwnSheets`, `CheckOwnTab`) and
//   its printout; the frame does the rest the same way for every editor. The
//   frame reaches the window's controls only through `SheetForm`, by object
//   name: the tab control `tabs` (ListCount = number of tabs, ListIndex = the
//   tab shown, "<tabs>_<i>" = page i, enabled or not), the SNMP and SNTP
//   controls.
//
//   How an editor configures the shared rules: the fields of `Layout` below
//   (its kind, tab control, where its SNMP and SNTP sheets stand, which tabs
//   are communication tabs, whether protocol code 3 shows its sheets without
//   editing, whether its own sheet checks belong to the whole-slot check,
//   which tab the first showing and a slot change select, whether INS direct
//   turns the channel copy off). Everything else follows from them:
//   - read mode (`ReadOnlyMode` of the shell, chosen when the editor was
//     opened): leaving a tab runs no check, the editor's data-edit frames
//     and both copy buttons are disabled, the focus is not moved;
//     `code3ReadOnly` adds protocol code 3 (its tab checks still run);
//   - parameter mode: the SNMP and SNTP sheets exist only when the
//     supervising system asked for them (`SntpSnmpMode` 1), the MAC label
//     shows "-- -- -- -- -- --", the close box is refused;
//   - every display of a slot that is not loaded zeroes its record first, and
//     a display that corrects bytes of a loaded slot marks the slot modified,
//     so that the correction is saved or warned about;
//   - opening an editor leaves every slot's modified flag as it was.
//
//   Data commands wrap the transfers of app/setupdata/transfer.h and
//   defaults.h in the wait state and redisplay the editor; reading and saving
//   setup files go through `SetupFileOps`, which the program installs. A
//   read, the program default or the slot settings (a protocol change clears
//   slots' data) begin only when no box holds a text the user typed that its
//   field did not take (`QueryDataReplace`), as a write, a save or a slot
//   change begins only when the slot passes its checks.
//   No Qt.
#pragma once

#include "app/services/childwin.h"
#include "app/setupdata/defaults.h"
#include "app/services/device_api.h"
#include "app/sheets/netsheet.h"
#include "app/sheets/snmp_form.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  DefaultsHooks& hooks;              // wait state, busy window, progress, slot picker of the defaults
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

inline const std::string kPrintingText = Cp("印刷中です");

// An editor's print job: the wait state and the progress ("印刷中です",
// `steps` steps) around it; both end with the job, also when the printer
// fails part-way.
class EditorPrintJob {
 public:
  EditorPrintJob(DefaultsHooks& hooks, int steps);
  ~EditorPrintJob();
  EditorPrintJob(const EditorPrintJob&) = delete;
  EditorPrintJob& operator=(const EditorPrintJob&) = delete;
  void Step() { hooks_.ProgressStep(); }

 private:
  DefaultsHooks& hooks_;
};

// The heading of the data-source label: "読込元：" in the frame and the BSC,
// "B改半二重" and SDLC editors, "読込元 ：" (with a blank) in the others.
inline const std::string kReadSourceCaption = Cp("読込元：");
inline const std::string kReadSourceCaptionSpaced = Cp("読込元 ：");

// Where a refusal of the checks leads the user: the tab of the sheet that
// holds what was refused (-1: the editor's own tab set that covers the
// frame's sheets) and on it the control to put it right in (object name;
// empty: the control the sheet gives the focus to, its channel list where
// the check went over every channel), and, on a sheet that edits one entry
// of a table at a time, the entry that holds it (its number, as the sheet's
// number box or list takes it; 0: none), chosen before the control takes
// the focus.
struct FaultPlace {
  int tab = -1;
  std::string control;
  int entry = 0;
  bool operator==(const FaultPlace&) const = default;
};

// The control of each field of a table's package lines, on an editor's
// sheets (fields counted from the first after the key, 1): a field is put
// right in the control of the last row of its line at or before it.
struct FieldControl {
  std::string_view line;  // the line's key without its number ("out_remote")
  int field;
  const char* control;  // object name
};
// The place of a refused text in field `field` (0: the line as a whole, as
// its first field) of the line `line` of entry `entry`: on `tab`, the
// control of that field with the entry, or the sheet alone where
// `controls` has no row for the line.
FaultPlace PlaceOfField(int tab, std::span<const FieldControl> controls, std::string_view line, int field, int entry);

// "-- -- -- -- -- --": the MAC label of a loaded slot in parameter mode.
inline constexpr char kMacHiddenText[] = "-- -- -- -- -- --";

class EditorFrame : public ChildWindowInterface {
 public:
  struct Layout {
    int kind = 0;
    std::string tabs = "stabSetup";
    // The label that shows the slot's data source (the LAPB editor's is
    // "lblYomikomi").
    std::string readSourceLabel = "lblRead";
    // The caption of `lblYomimoto`, the heading of that label on the window
    // and of the read-source line of its printouts (CP932).
    std::string readSourceCaption = kReadSourceCaption;
    int snmpTab = -1;             // tab index of the SNMP sheet, -1 none
    int sntpTab = -1;             // tab index of the SNTP sheet, -1 none
    bool x25NetCheck = false;     // network (1) check of the X.25 layout
    bool netAddrCheck = true;     // CheckSetupData runs the network (1) check (not the custom editor)
    bool tcpRangeCheck = true;    // network (2) range check
    bool paramWrite = true;       // the service menu's parameter write is offered
    bool netTabCheck = true;      // leaving tabs 1 and 2 runs their checks
    std::string netSuffix;        // name suffix of the network (1) controls ("X25")
    NetSheet1::Style netStyle;    // how the network (1) sheet shows the slot
    // Communication tabs (first..last, -1 none): entering one shows the
    // input-order notice.
    int noticeFirstTab = -1;
    int noticeLastTab = -1;
    // Protocol code 3 shows the sheets without editing (as read mode does,
    // but the tab checks run).
    bool code3ReadOnly = false;
    // CheckSetupData runs the editor's own sheet checks (CheckOwnSheets).
    bool ownChecksInSetupData = true;
    // The first showing selects the last tab instead of tab 0 on slot 0.
    bool firstShowLastTabOnSlot0 = false;
    // A slot change selects the last tab instead of tab 0 on slot 0.
    bool slotChangeLastTabOnSlot0 = true;
    // The channel copy is off while the slot's line type is INS direct.
    bool chCopyOffForInsDirect = false;
    // SetMenuBar enables the data menu's program default; off, the item
    // keeps the state the main menu gave it (off for custom slots).
    bool programDefaultMenu = true;
  };

  EditorFrame(Layout layout, SheetForm& form, FrameEnv env);

  int Kind() const override { return layout_.kind; }
  // Every data command and printing; the parameter write where the layout
  // offers it.
  ChildCommands Commands() const override {
    const ChildCommands all = kDataMenuCommands | kCmdPrint;
    return layout_.paramWrite ? all | kCmdParamWrite : all;
  }

  // ---- supplied by the editor ----
  // Fills every sheet, the frame labels and the menus (ending with
  // SetMenuBar(true)); DispForm runs it.
  virtual void DispSlot() = 0;
  // The editor's own sheet checks in tab order: first nonzero result code.
  virtual std::int32_t CheckOwnSheets(std::int16_t /*slot*/) { return 0; }
  // The message of a check's result code for `slot` (CP932): its text,
  // which an editor may follow with what it refused.
  virtual std::string CheckMessage(std::int32_t code, std::int16_t slot);
  // The check of one of the editor's own sheets when the user leaves its tab.
  virtual std::int32_t CheckOwnTab(int /*tab*/, std::int16_t /*slot*/) { return 0; }
  // The refusal of a text the user typed into a box of the current slot
  // `slot` that its field did not take (app/sheets/enteredtext.h): the code
  // of the check that refuses it (its message CheckMessage's, its place
  // OwnFault's); 0 while no box holds one. The slot's stored data is not
  // looked at: a read may always replace it.
  virtual std::int32_t CheckEnteredTexts(std::int16_t /*slot*/) { return 0; }
  // Where the refusal `code` of one of the editor's own checks for `slot`
  // leads (and of a code of the network (1) check that no control of that
  // sheet holds, the X.25 board's); nullopt: nowhere. By default the first
  // of the editor's own tabs whose check (CheckOwnTab) refuses with `code`,
  // at the control that sheet gives the focus to.
  virtual std::optional<FaultPlace> OwnFault(std::int32_t code, std::int16_t slot);
  // After the message of a check that refused: the sheet of `place` shown
  // and the focus on its control, where the user puts it right (nothing by
  // default; the window's).
  virtual void PointAtFault(const FaultPlace& /*place*/) {}
  // The SNMP and SNTP checks (CheckSnmpInput, CheckSntpInput); a window
  // runs them through its sheets, so that what they select is stored.
  virtual std::int32_t CheckSnmpSheet(std::int16_t slot);
  virtual std::int32_t CheckSntpSheet(std::int16_t slot);
  // The redisplay after a device read (DataKobRead), between the extension
  // pass and the result list: DispForm.
  virtual void ShowAfterDeviceRead() { DispForm(); }

  // ---- the main window's commands ----
  // The whole redisplay of CurSlot: a slot without data gets a zeroed record
  // and no source first; a loaded slot whose bytes the display corrected is
  // marked modified.
  void DispForm() final;
  void DataKobRead() override;
  void DataKobWrite() override;
  void DataKobWrite2() override;
  void DataFileRead() override;
  void DataFileSave() override;
  std::int32_t DataDefault() override;
  std::int32_t QuerySlotChange(std::int16_t& slot) override;
  // A read, the program default or the slot settings would throw away a
  // text the user typed and its box did not take: that box's refusal
  // (CheckEnteredTexts), said as a slot change says it, and the command
  // does not begin.
  std::int32_t QueryDataReplace() override;
  void SlotChange(std::int16_t& oldSlot) override;

  // ---- frame procedures ----
  // The whole-slot check; a refusal notes its place (Fault).
  std::int32_t CheckSetupData(std::int16_t slot);
  // The check that runs when the user leaves tab `tab` (the network (1) and
  // (2), SNMP and SNTP sheets; the editor's own through CheckOwnTab); 0 for a
  // slot without data and in read mode. The caller shows the message and
  // returns to the tab. A refusal notes its place (Fault).
  std::int32_t CheckTab(int tab, std::int16_t slot);
  // Where the last refusal of CheckSetupData or CheckTab leads: the sheet of
  // the check that refused, and its control: the network (1) sheet's
  // address or 詳細... button, the SNMP sheet's manager list, the editor's
  // own (OwnFault); nullopt after a check that passed.
  const std::optional<FaultPlace>& Fault() const { return fault_; }
  // Form_QueryUnload: true when the window may close.
  bool QueryClose(CloseMode mode);
  void SetMenuBar(bool on);
  // Redisplay inside the wait state.
  void Redisplay();
  // Runs `show` (a display of part of CurSlot) and marks the slot modified
  // when the display changed bytes of its loaded record. The bytes it leaves
  // count as seen (see NoteEdit).
  void MarkingCorrections(const std::function<void()>& show);
  // After the handler of a user's edit has run (the window calls it for
  // every control of its sheets): when a byte of the current slot's loaded
  // record differs from the bytes last seen, the slot is marked modified; an
  // edit that changed no byte leaves the mark as it was. Nothing while the
  // window fills its controls or shows the slot (a display's corrections
  // are MarkingCorrections'). The bytes then count as seen. The bytes are
  // seen at every display and after every noted edit, so that what a data
  // command (read, default, slot change) puts in the record is not taken
  // for an edit; a slot never seen counts as changed.
  void NoteEdit();
  // The same while the window fills its controls too: for a handler that
  // stores into the record and then marks (a choice of what a list already
  // shows stores the same bytes and leaves the mark as it was).
  void MarkIfChanged();

  // ---- the window rules ----
  // Read mode (chosen when the editor was opened).
  bool ReadMode() const;
  // The sheets are shown without editing: read mode, or protocol code 3 for
  // the editors that say so.
  bool EditLocked() const;
  // The SNMP and SNTP sheets are offered (parameter mode asks for them).
  bool SnmpSntpOffered() const;
  // The SNTP sheet is offered (not on model kind 1).
  bool SntpOffered() const;
  // The tab the first showing and a slot change (`slotChange`) select.
  int StartTab(int tabCount, bool slotChange) const;
  // Whether entering `tab` shows the input-order notice.
  bool IsNoticeTab(int tab) const { return tab >= layout_.noticeFirstTab && tab <= layout_.noticeLastTab && tab >= 0; }
  bool CurSlotLoaded() const;

  std::int16_t& DispFlag() { return dispFlag_; }
  SheetForm& Form() { return form_; }
  FrameEnv& Env() { return env_; }
  const Layout& GetLayout() const { return layout_; }
  SetupCtx Ctx() { return SetupCtx{env_.app, env_.setup, env_.dialogs}; }

 protected:
  bool TabEnabled(int tab);
  // Where the SNMP and SNTP sheets were added.
  void SetNetworkTabs(int snmpTab, int sntpTab);

 private:
  void DeviceWrite(std::uint8_t mask);
  // The refusal `code` of a check for `slot` said, then the user led to
  // where it is put right (Fault).
  void SayRefusal(std::int32_t code, std::int16_t slot);
  // The current slot's bytes as they are now count as seen.
  void SeeBytes();

  Layout layout_;
  SheetForm& form_;
  FrameEnv env_;
  // The place of the check's refusal `code` on `tab` (its own sheet's for
  // the editor's checks).
  std::optional<FaultPlace> PlaceOf(int tab, std::int32_t code, std::int16_t slot);

  std::int16_t dispFlag_ = 0;
  std::optional<FaultPlace> fault_;
  std::vector<std::uint8_t> seenBytes_;
  int seenSlot_ = -1;
  bool showing_ = false;  // inside MarkingCorrections
};

}  // namespace kiptel

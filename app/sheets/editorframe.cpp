/*
 * Runs the work common to the setup editors: showing the current slot, noting changes, checking
 * input, and the read, write and default commands. Two pieces of state carry it. seenBytes_ holds
 * the record as last seen, so that a change is found by comparing bytes, and fault_ holds the
 * place of the last refusal, so that SayRefusal can point to it after the message. The file and
 * default commands end in Redisplay, which goes through DispForm and MarkingCorrections and takes
 * a fresh baseline. dispFlag_ and showing_ keep the program's own updates of the controls from
 * counting as edits.
 */
#include "app/sheets/editorframe.h"

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/netcheck.h"
#include "app/setupdata/transfer.h"
#include "app/sheets/sheetbind.h"
#include "app/sheets/snmp.h"
#include "app/sheets/sntp.h"
#include "app/setupdata/linemode.h"
#include "app/shell/windowopen.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kiptel {

EditorPrintJob::EditorPrintJob(DefaultsHooks& hooks, int steps) : hooks_(hooks) {
  hooks_.SetWaitState(kFlagClear);
  hooks_.ProgressStart(static_cast<std::int16_t>(steps), 0, kPrintingText);
}

// Undoes the constructor in reverse order, so the progress display and wait state also end when
// printing leaves by an exception.
EditorPrintJob::~EditorPrintJob() {
  hooks_.ProgressEnd();
  hooks_.SetWaitState(kFlagSet);
}

EditorFrame::EditorFrame(Layout layout, SheetForm& form, FrameEnv env)
    : layout_(std::move(layout)), form_(form), env_(std::move(env)) {}

// A negative number stands for a sheet the editor does not have. A tab the form cannot answer for
// counts as disabled, so its check is skipped.
bool EditorFrame::TabEnabled(int tab) {
  if (tab < 0) return false;
  return form_.Enabled(ControlName(layout_.tabs, tab)).value_or(false);
}

void EditorFrame::SetNetworkTabs(int snmpTab, int sntpTab) {
  layout_.snmpTab = snmpTab;
  layout_.sntpTab = sntpTab;
}

bool EditorFrame::CurSlotLoaded() const {
  const int slot = env_.app.CurSlot;
  return slot >= 0 && slot < kSetupSlotCount && env_.setup.SlotLoaded[static_cast<std::size_t>(slot)] != 0;
}

bool EditorFrame::ReadMode() const { return Shell().ReadOnlyMode != 0; }

bool EditorFrame::EditLocked() const {
  if (ReadMode()) return true;
  const int slot = env_.app.CurSlot;
  return layout_.code3ReadOnly && slot >= 0 && slot < kSetupSlotCount && GetSlotProtocol(env_.app, slot) == 3;
}

bool EditorFrame::SnmpSntpOffered() const { return env_.app.CmdLineMode == 0 || env_.app.SntpSnmpMode != 0; }

bool EditorFrame::SntpOffered() const { return env_.app.ModelKind != 1 && SnmpSntpOffered(); }

// The last tab opens only on slot 0 and only when the layout asks for it; with 5 tabs that is
// index 4. An empty tab list gives 0.
int EditorFrame::StartTab(int tabCount, bool slotChange) const {
  const bool last = slotChange ? layout_.slotChangeLastTabOnSlot0 : layout_.firstShowLastTabOnSlot0;
  return last && env_.app.CurSlot == 0 && tabCount > 0 ? tabCount - 1 : 0;
}

// Compares the record before and after show() and marks a loaded slot modified if they differ. The
// earlier showing_ value is put back, not cleared, so that a nested call does not end the outer
// one's protection.
void EditorFrame::MarkingCorrections(const std::function<void()>& show) {
  const int slot = env_.app.CurSlot;
  const bool wasShowing = showing_;
  showing_ = true;
  if (!CurSlotLoaded()) {
    show();
    showing_ = wasShowing;
    SeeBytes();
    return;
  }
  const auto bytes = std::as_const(env_.setup).Record(slot).Bytes();
  const std::vector<std::uint8_t> before(bytes.begin(), bytes.end());
  show();
  showing_ = wasShowing;
  const auto after = std::as_const(env_.setup).Record(slot).Bytes();
  // A correction made while showing the slot is a change like any other.
  if (CurSlotLoaded() && !std::equal(before.begin(), before.end(), after.begin(), after.end()))
    env_.setup.SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
  SeeBytes();
}

void EditorFrame::SeeBytes() {
  const int slot = env_.app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount) {
    seenSlot_ = -1;
    seenBytes_.clear();
    return;
  }
  const auto now = std::as_const(env_.setup).Record(slot).Bytes();
  seenBytes_.assign(now.begin(), now.end());
  seenSlot_ = slot;
}

void EditorFrame::NoteEdit() {
  if (dispFlag_ == 0 && !showing_) MarkIfChanged();
}

// A baseline taken from another slot also counts as a change. Renewing it at the end makes the
// next edit compare with this state; a modified flag already set is not withdrawn if the user
// types the old value back.
void EditorFrame::MarkIfChanged() {
  const int slot = env_.app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount) return;
  if (CurSlotLoaded()) {
    const auto now = std::as_const(env_.setup).Record(slot).Bytes();
    if (seenSlot_ != slot || !std::equal(seenBytes_.begin(), seenBytes_.end(), now.begin(), now.end()))
      env_.setup.SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
  }
  SeeBytes();
}

void EditorFrame::DispForm() {
  const int slot = env_.app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount || CurSlotLoaded()) {
    MarkingCorrections([this] { DispSlot(); });
    return;
  }
  // A slot without data shows as the zero record; the record itself keeps
  // what it holds (a read that did not replace it, say), for showing alone
  // changes no data.
  SetupSlotRecord& rec = env_.setup.Record(slot);
  const std::vector<std::uint8_t> kept(rec.Bytes().begin(), rec.Bytes().end());
  rec.Clear();
  env_.setup.SlotSource[static_cast<std::size_t>(slot)].clear();
  MarkingCorrections([this] { DispSlot(); });
  // The bytes go back only after the display has finished; SlotSource stays cleared.
  std::copy(kept.begin(), kept.end(), env_.setup.Record(slot).Bytes().begin());
}

std::int32_t EditorFrame::CheckSetupData(std::int16_t slot) {
  fault_.reset();
  if (slot < 0 || slot >= kSetupSlotCount || env_.setup.SlotLoaded[slot] == 0) return 0;
  const SetupCtx c = Ctx();
  // Each check in the order of its sheet; the first refusal is the one said.
  const auto refused = [&](int tab, std::int32_t code) {
    if (code == 0) return false;
    fault_ = PlaceOf(tab, code, slot);
    return true;
  };
  std::int32_t code = 0;
  if (layout_.netAddrCheck) {
    code = layout_.x25NetCheck ? CheckNetAddrSetupX25(c, slot) : CheckNetAddrSetup(c, slot);
    if (refused(1, code)) return code;
  }
  if (layout_.tcpRangeCheck) {
    code = CheckTcpParamRange(c, slot);
    if (refused(2, code)) return code;
  }
  if (layout_.ownChecksInSetupData) {
    code = CheckOwnSheets(slot);
    // The code alone does not name the sheet here, so OwnFault has to find it.
    if (code != 0) {
      fault_ = OwnFault(code, slot);
      return code;
    }
  }
  // Disabled tabs are passed over, so input left in them does not block the user.
  if (TabEnabled(layout_.snmpTab)) {
    code = CheckSnmpSheet(slot);
    if (refused(layout_.snmpTab, code)) return code;
  }
  if (TabEnabled(layout_.sntpTab)) {
    code = CheckSntpSheet(slot);
    if (refused(layout_.sntpTab, code)) return code;
  }
  return 0;
}

FaultPlace PlaceOfField(int tab, std::span<const FieldControl> controls, std::string_view line, int field, int entry) {
  FaultPlace place{tab, {}, 0};
  // The last match wins, so the entries of a line must be listed with rising fields. With entries
  // starting at 1 and 5, field 3 picks the first and field 6 the second. Field 0 is treated as 1.
  for (const FieldControl& c : controls)
    if (c.line == line && c.field <= std::max(field, 1)) place = FaultPlace{tab, c.control, entry};
  return place;
}

// Finds the sheet by running the sheets' own checks again until one returns the same code, so
// those checks must give the same answer twice. Tabs below 3 and the network tabs are skipped
// because CheckOwnTab does not serve them.
std::optional<FaultPlace> EditorFrame::OwnFault(std::int32_t code, std::int16_t slot) {
  const int count = form_.ListCount(layout_.tabs).value_or(0);
  for (int tab = 3; tab < count; ++tab) {
    if (tab == layout_.snmpTab || tab == layout_.sntpTab) continue;
    if (CheckOwnTab(tab, slot) == code) return FaultPlace{tab, {}};
  }
  return std::nullopt;
}

std::optional<FaultPlace> EditorFrame::PlaceOf(int tab, std::int32_t code, std::int16_t slot) {
  if (tab == 1) {
    std::string control = NetSheet1::FaultControl(code, layout_.netSuffix);
    // The most exact place comes first: the control, then an own sheet that returns this code,
    // then just tab 1.
    if (!control.empty()) return FaultPlace{1, std::move(control)};
    // (the X.25 board's rules of its own sheets in the same check)
    if (auto own = OwnFault(code, slot)) return own;
    return FaultPlace{1, {}};
  }
  // (the check selected the manager entry it refused in this list)
  if (tab == layout_.snmpTab) return FaultPlace{tab, ControlName("cboSnmpNo", 0)};
  if (tab == 2 || tab == layout_.sntpTab) return FaultPlace{tab, {}};
  // Should two sheets return the same code, a match on another tab is ignored and only the tab at
  // hand is named.
  if (auto own = OwnFault(code, slot); own && own->tab == tab) return own;
  return FaultPlace{tab, {}};
}

std::int32_t EditorFrame::CheckSnmpSheet(std::int16_t slot) { return CheckSnmpInput(form_, env_.setup, slot); }

std::int32_t EditorFrame::CheckSntpSheet(std::int16_t slot) { return CheckSntpInput(form_, slot); }

std::int32_t EditorFrame::CheckTab(int tab, std::int16_t slot) {
  fault_.reset();
  // Read mode skips this check, unlike CheckSetupData, which does not look at the mode.
  if (slot < 0 || slot >= kSetupSlotCount || env_.setup.SlotLoaded[slot] == 0 || ReadMode()) return 0;
  const SetupCtx c = Ctx();
  std::int32_t code = 0;
  switch (tab) {
    case 0: break;
    case 1:
      if (layout_.netTabCheck) code = layout_.x25NetCheck ? CheckNetAddrSetupX25(c, slot) : CheckNetAddrSetup(c, slot);
      break;
    // When a single tab is checked, netTabCheck governs this sheet as well as the address sheet;
    // CheckSetupData uses netAddrCheck and tcpRangeCheck instead.
    case 2: code = layout_.tcpRangeCheck && layout_.netTabCheck ? CheckTcpParamRange(c, slot) : 0; break;
    default:
      if (tab == layout_.snmpTab) code = TabEnabled(tab) ? CheckSnmpSheet(slot) : 0;
      else if (tab == layout_.sntpTab) code = TabEnabled(tab) ? CheckSntpSheet(slot) : 0;
      else code = CheckOwnTab(tab, slot);
      break;
  }
  if (code != 0) fault_ = PlaceOf(tab, code, slot);
  return code;
}

std::string EditorFrame::CheckMessage(std::int32_t code, std::int16_t /*slot*/) { return GetErrMsg(code); }

void EditorFrame::SayRefusal(std::int32_t code, std::int16_t slot) {
  // Copied first because a check that runs while the message is up would reset fault_.
  const std::optional<FaultPlace> fault = fault_;
  ShowErrText(CheckMessage(code, slot));
  if (fault) PointAtFault(*fault);
}

std::int32_t EditorFrame::QuerySlotChange(std::int16_t& slot) {
  const std::int32_t code = CheckSetupData(slot);
  if (code != 0) SayRefusal(code, slot);
  return code;
}

std::int32_t EditorFrame::QueryDataReplace() {
  fault_.reset();
  const std::int16_t slot = env_.app.CurSlot;
  if (slot < 0 || slot >= kSetupSlotCount) return 0;
  const std::int32_t code = CheckEnteredTexts(slot);
  if (code != 0) {
    fault_ = OwnFault(code, slot);
    SayRefusal(code, slot);
  }
  return code;
}

bool EditorFrame::QueryClose(CloseMode mode) {
  // The order decides: shutdown and the suppress switch pass even with bad data, and the close box
  // in command-line mode is refused without a message, before any check.
  if (mode == CloseMode::Shutdown || Shell().SuppressCloseCheck != 0) return true;
  if (mode == CloseMode::CloseBox && env_.app.CmdLineMode != 0) return false;
  const std::int32_t code = CheckSetupData(env_.app.CurSlot);
  if (code != 0) {
    SayRefusal(code, env_.app.CurSlot);
    return false;
  }
  return true;
}

void EditorFrame::SetMenuBar(bool on) {
  if (!on) {
    if (env_.mainSetMenuBar) env_.mainSetMenuBar();
    return;
  }
  // The general menu state is set first, as the entries below adjust it for the editor.
  if (env_.setMainMenuState) env_.setMainMenuState();
  MainWindowPort* w = env_.mainWindow;
  if (w == nullptr) return;
  for (const char* item : {"menuData", "menuDataKobRead", "menuDataFileRead"}) w->SetMenu(item, MenuProp::Enabled, true);
  if (layout_.programDefaultMenu) w->SetMenu("menuDataDefault", MenuProp::Enabled, true);
  const bool anyLoaded = !NoSlotLoaded(env_.setup.SlotLoaded);
  w->SetMenu("menuDataKobWrite", MenuProp::Enabled, anyLoaded);
  w->SetMenu("menuDataFileSave", MenuProp::Enabled, anyLoaded);
  const int cur = env_.app.CurSlot;
  const bool curLoaded = cur >= 0 && cur < kSetupSlotCount && env_.setup.SlotLoaded[cur] != 0;
  w->SetMenu("menuPrint", MenuProp::Enabled, curLoaded);
  w->SetMenu("menuMainCeParamWrite", MenuProp::Enabled, anyLoaded && layout_.paramWrite);
}

void EditorFrame::Redisplay() {
  env_.hooks.SetWaitState(kFlagClear);
  DispForm();
  env_.hooks.SetWaitState(kFlagSet);
}

void EditorFrame::SlotChange(std::int16_t& oldSlot) {
  // The same slot keeps its tab. On a real change the guard covers dispFlag_ while the tab moves,
  // so that NoteEdit ignores what this sets off; it is gone again before Redisplay.
  if (oldSlot != env_.app.CurSlot) {
    DispGuard guard(dispFlag_);
    const int count = form_.ListCount(layout_.tabs).value_or(0);
    if (count > 0) form_.SetListIndex(layout_.tabs, StartTab(count, true));
  }
  Redisplay();
}

void EditorFrame::DataKobRead() {
  TransferCtx t{Ctx(), env_.device, env_.hooks, env_.ztcp, env_.ztls};
  RunDeviceRead(
      t, 0, kExtMaskEditor,
      [this] {
        if (env_.updateChAddrFlags) env_.updateChAddrFlags(env_.app.CurSlot);
      },
      [this] { ShowAfterDeviceRead(); });
}

void EditorFrame::DeviceWrite(std::uint8_t mask) {
  TransferCtx t{Ctx(), env_.device, env_.hooks, env_.ztcp, env_.ztls};
  RunDeviceWrite(t, 0, mask);
}

void EditorFrame::DataKobWrite() { DeviceWrite(kExtMaskEditor); }
void EditorFrame::DataKobWrite2() { DeviceWrite(kExtMaskService); }

void EditorFrame::DataFileRead() {
  if (env_.files == nullptr || !env_.files->ReadSetupFile()) return;
  if (env_.updateChAddrFlags) env_.updateChAddrFlags(env_.app.CurSlot);
  Redisplay();
}

void EditorFrame::DataFileSave() {
  if (env_.files == nullptr) return;
  if (env_.app.CmdLineMode != 0) env_.files->WriteParamOutputFiles();
  else env_.files->WriteSetupFile();
  Redisplay();
}

std::int32_t EditorFrame::DataDefault() {
  const SetupCtx c = Ctx();
  // The second step runs only if the first returned 0. The display is refreshed in either case,
  // since a step that failed may already have changed records.
  std::int32_t code = SetProgramDefaultAll(c, env_.hooks);
  if (code == 0) code = SetExtDefaultAll(c, env_.hooks);
  Redisplay();
  return code;
}

}  // namespace kiptel

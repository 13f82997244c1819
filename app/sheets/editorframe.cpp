#include "app/sheets/editorframe.h"

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/slotstate_ui.h"
#include "app/setupdata/netcheck.h"
#include "app/setupdata/transfer.h"
#include "app/sheets/sheetbind.h"
#include "app/sheets/snmp.h"
#include "app/sheets/sntp.h"
#include "app/shell/windowopen.h"

namespace kiptel {

EditorFrame::EditorFrame(Layout layout, SheetForm& form, FrameEnv env)
    : layout_(std::move(layout)), form_(form), env_(std::move(env)) {}

bool EditorFrame::TabEnabled(int tab) {
  if (tab < 0) return false;
  return form_.Enabled(ControlName(layout_.tabs, tab)).value_or(false);
}

std::int32_t EditorFrame::CheckSetupData(std::int16_t slot) {
  if (slot < 0 || slot >= kSetupSlotCount || env_.setup.SlotLoaded[slot] == 0) return 0;
  const SetupCtx c = Ctx();
  std::int32_t code = layout_.x25NetCheck ? CheckNetAddrSetupX25(c, slot) : CheckNetAddrSetup(c, slot);
  if (code != 0) return code;
  if (layout_.tcpRangeCheck) {
    code = CheckTcpParamRange(c, slot);
    if (code != 0) return code;
  }
  code = CheckOwnSheets(slot);
  if (code != 0) return code;
  if (TabEnabled(layout_.snmpTab)) {
    code = CheckSnmpInput(form_, env_.setup, slot);
    if (code != 0) return code;
  }
  if (TabEnabled(layout_.sntpTab)) {
    code = CheckSntpInput(form_, slot);
    if (code != 0) return code;
  }
  return 0;
}

std::int32_t EditorFrame::CheckTab(int tab, std::int16_t slot) {
  if (slot < 0 || slot >= kSetupSlotCount || env_.setup.SlotLoaded[slot] == 0) return 0;
  const SetupCtx c = Ctx();
  switch (tab) {
    case 0: return 0;
    case 1:
      if (!layout_.netTabCheck) return 0;
      return layout_.x25NetCheck ? CheckNetAddrSetupX25(c, slot) : CheckNetAddrSetup(c, slot);
    case 2: return layout_.tcpRangeCheck && layout_.netTabCheck ? CheckTcpParamRange(c, slot) : 0;
    default: break;
  }
  if (tab == layout_.snmpTab) return TabEnabled(tab) ? CheckSnmpInput(form_, env_.setup, slot) : 0;
  if (tab == layout_.sntpTab) return TabEnabled(tab) ? CheckSntpInput(form_, slot) : 0;
  return CheckOwnTab(tab, slot);
}

std::int32_t EditorFrame::QuerySlotChange(std::int16_t& slot) {
  const std::int32_t code = CheckSetupData(slot);
  if (code != 0) ShowErrMsg(code);
  return code;
}

bool EditorFrame::QueryClose(CloseMode mode) {
  if (mode == CloseMode::Shutdown || Shell().SuppressCloseCheck != 0) return true;
  if (mode == CloseMode::CloseBox && env_.app.CmdLineMode != 0) return false;
  const std::int32_t code = CheckSetupData(env_.app.CurSlot);
  if (code != 0) {
    ShowErrMsg(code);
    return false;
  }
  return true;
}

void EditorFrame::SetMenuBar(bool on) {
  if (!on) {
    if (env_.mainSetMenuBar) env_.mainSetMenuBar();
    return;
  }
  if (env_.setMainMenuState) env_.setMainMenuState();
  MainWindowPort* w = env_.mainWindow;
  if (w == nullptr) return;
  for (const char* item : {"menuData", "menuDataKobRead", "menuDataFileRead", "menuDataDefault"}) {
    w->SetMenu(item, MenuProp::Enabled, true);
  }
  const bool anyLoaded = !NoSlotLoaded(env_.setup.SlotLoaded);
  w->SetMenu("menuDataKobWrite", MenuProp::Enabled, anyLoaded);
  w->SetMenu("menuDataFileSave", MenuProp::Enabled, anyLoaded);
  const int cur = env_.app.CurSlot;
  const bool curLoaded = cur >= 0 && cur < kSetupSlotCount && env_.setup.SlotLoaded[cur] != 0;
  w->SetMenu("menuPrint", MenuProp::Enabled, curLoaded);
  w->SetMenu("menuMainCeParamWrite", MenuProp::Enabled, anyLoaded);
}

void EditorFrame::Redisplay() {
  env_.hooks.SetWaitState(kFlagClear);
  DispForm();
  env_.hooks.SetWaitState(kFlagSet);
}

void EditorFrame::SlotChange(std::int16_t& oldSlot) {
  if (oldSlot != env_.app.CurSlot) {
    DispGuard guard(dispFlag_);
    const int count = form_.ListCount(layout_.tabs).value_or(0);
    if (count > 0) form_.SetListIndex(layout_.tabs, env_.app.CurSlot == 0 ? count - 1 : 0);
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
      [this] { DispForm(); });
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
  std::int32_t code = SetProgramDefaultAll(c, env_.hooks);
  if (code == 0) code = SetExtDefaultAll(c, env_.hooks);
  Redisplay();
  return code;
}

}  // namespace kiptel

// Opening, replacing and closing the child windows of the main window.
#include "app/shell/windowopen.h"

#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"

namespace kiptel {
namespace {

constexpr int kKindMaint = static_cast<int>(ChildKind::MaintInfo);
constexpr int kKindOption = static_cast<int>(ChildKind::OptionPara);
constexpr int kKindJournal = static_cast<int>(ChildKind::JournalOperation);
constexpr int kKindZtcp = static_cast<int>(ChildKind::SetupInfoZtcp);

const ChildRegistry& Reg() { return App().WindowRegistry; }

bool ValidSlot(int slot) { return slot >= 0 && slot < kAppSlots; }

std::int32_t SlotCode(int slot) { return ValidSlot(slot) ? App().ini.SlotTable[slot].itejun : 0; }

// OK/Cancel question titled AppTitle; true on OK.
bool AskOkCancel(const std::string& text, int defaultButton) {
  if (Ui().dialogs == nullptr) return false;
  MessageRequest req;
  req.text = text;
  req.title = App().AppTitle;
  req.buttons = MsgButtons::OkCancel;
  req.defaultButton = defaultButton;
  return Ui().dialogs->Message(req) == kAnswerOk;
}

// Whether the active child shows maximised: the window a command opens in
// its place shows so too.
bool ActiveMaximised(ChildHost& host) {
  const int active = Reg().FindActiveWindow();
  return active >= 0 && host.Maximised(active);
}

// The window of `kind`, maximised when `maximised`; false when this build
// has none.
bool OpenShaped(ChildHost& host, int kind, bool maximised) {
  if (!host.Open(kind)) return false;
  if (maximised) host.Maximise(kind);
  return true;
}

void ShowWindow(ChildHost& host, int kind, bool maximised) {
  host.ProgressPreparing();
  OpenShaped(host, kind, maximised);
  host.ProgressEnd();
}

// Closes every setup editor marked active; false when one kept itself open
// (its close check refused, and said why).
bool CloseActiveEditors(ChildHost& host) {
  for (int k : kEditorKindOrder)
    if (Reg().IsWindowActive(k) && !host.Unload(k)) return false;
  return true;
}

bool AnyEditorOpen() {
  for (int k : kEditorKindOrder)
    if (Reg().IsWindowOpen(k)) return true;
  return false;
}

}  // namespace

int EditorKindForCode(std::int32_t code) {
  switch (code) {
    case 1: return static_cast<int>(ChildKind::SetupInfoMu);
    case 2: return static_cast<int>(ChildKind::SetupInfoLapb);
    case 4: return static_cast<int>(ChildKind::SetupInfoX25);
    case 5: return static_cast<int>(ChildKind::SetupInfoX25_4CH);
    case 6: return static_cast<int>(ChildKind::SetupInfoBkaihan);
    case 7: return static_cast<int>(ChildKind::SetupInfoSDLC);
    case 8:
    case 81: return kKindZtcp;
    case 82: return static_cast<int>(ChildKind::SetupInfoCus);
    case 83: return static_cast<int>(ChildKind::SetupInfoZtls);
    default: return static_cast<int>(ChildKind::SetupInfo);
  }
}

ShellState& Shell() {
  static ShellState state;
  return state;
}

void ResetShellState() { Shell() = ShellState{}; }

std::int32_t CodeEditorStandsFor(int kind, int curSlot) {
  switch (kind) {
    case 0: return SlotCode(curSlot) == 3 ? 3 : 0;
    case 6: return 2;
    case 7: return 1;
    case 8: return 4;
    case 9: return 5;
    case 10: return 6;
    case 11: return 7;
    case kKindZtcp: {
      ShellState& s = Shell();
      std::int32_t code = SlotCode(curSlot);
      if (s.KindChangePending != 0) {
        if (ValidSlot(curSlot)) code = s.KindBeforeChange[static_cast<std::size_t>(curSlot)];
        s.KindChangePending = kFlagClear;
      }
      return code == 8 ? 8 : 81;
    }
    case 15: return 82;
    case 16: return 83;
    default: return -1;
  }
}

std::int32_t QueryActiveEditorSlotChange(ChildHost& host) {
  for (int k : kEditorKindOrder) {
    if (Reg().IsWindowActive(k)) {
      std::int16_t slot = App().CurSlot;
      return host.QuerySlotChange(k, slot);
    }
  }
  return 0;
}

int CloseFirstChild(ChildHost& host) {
  const int kind = Reg().FirstClosableKind();
  if (kind >= 0) host.Unload(kind);
  return kind;
}

void OpenSetupEditor(ChildHost& host) {
  if (!AnyEditorOpen() && !host.CanOpen(EditorKindForCode(SlotCode(App().CurSlot)))) return;
  const bool maximised = ActiveMaximised(host);
  for (int k : {kKindMaint, kKindOption, kKindJournal})
    if (Reg().IsWindowActive(k)) host.Unload(k);
  const std::int32_t code = SlotCode(App().CurSlot);
  for (int k : kEditorKindOrder) {
    if (Reg().IsWindowOpen(k)) {
      host.BringToFront(k);
      return;
    }
  }
  CloseFirstChild(host);
  ShellState& s = Shell();
  if (Reg().IsWindowOpen(kKindOption)) {
    if (SetupState::AnySet(s.OptionParamChanged))
      s.ReadOnlyMode = AskOkCancel(kMsgOptionParamReadMode, 1) ? kFlagClear : kFlagSet;
    else
      s.ReadOnlyMode = kFlagClear;
    host.Unload(kKindOption);
  } else {
    s.ReadOnlyMode = kFlagClear;
  }
  ShowWindow(host, EditorKindForCode(code), maximised);
}

void OpenInspectionWindow(ChildHost& host, int kind) {
  if (!Reg().IsWindowOpen(kind) && !host.CanOpen(kind)) return;
  if (Reg().IsWindowOpen(kind)) {
    host.BringToFront(kind);
    return;
  }
  if (QueryActiveEditorSlotChange(host) != 0) return;
  const bool maximised = ActiveMaximised(host);
  CloseFirstChild(host);
  ShowWindow(host, kind, maximised);
}

void OpenMaintInfo(ChildHost& host) {
  if (!Reg().IsWindowOpen(kKindMaint) && !host.CanOpen(kKindMaint)) return;
  const bool maximised = ActiveMaximised(host);
  // A window that keeps itself open has said why, once: the command ends
  // there (it would only close it again and ask it once more).
  if (!CloseActiveEditors(host)) return;
  if (Reg().IsWindowActive(kKindJournal) && !host.Unload(kKindJournal)) return;
  if (Reg().IsWindowOpen(kKindMaint)) {
    host.BringToFront(kKindMaint);
    return;
  }
  CloseFirstChild(host);
  if (QueryActiveEditorSlotChange(host) != 0) return;
  ShowWindow(host, kKindMaint, maximised);
}

void OpenOptionParam(ChildHost& host) {
  if (!Reg().IsWindowOpen(kKindOption) && !host.CanOpen(kKindOption)) return;
  if (Reg().IsWindowOpen(kKindOption)) {
    host.BringToFront(kKindOption);
    return;
  }
  const bool maximised = ActiveMaximised(host);
  int editor = -1;
  for (int k : kEditorKindOrder) {
    if (Reg().IsWindowOpen(k)) {
      editor = k;
      break;
    }
  }
  if (editor >= 0) {
    if (SetupState::AnySet(Setup().SlotModified) && !AskOkCancel(kMsgSwitchToOptionParam, 0)) return;
    ShellState& s = Shell();
    std::int16_t slot = App().CurSlot;
    if (host.QuerySlotChange(editor, slot) != 0) s.SuppressCloseCheck = kFlagSet;
    host.Unload(editor);
    s.SuppressCloseCheck = kFlagClear;
  } else {
    CloseActiveEditors(host);
    CloseFirstChild(host);
  }
  ShowWindow(host, kKindOption, maximised);
}

SlotSwitchResult SwitchSlot(ChildHost& host, int slot) {
  if (!ValidSlot(slot)) return SlotSwitchResult::Refused;
  AppState& app = App();
  const std::int32_t code = SlotCode(slot);
  // The menus are the state's: nothing is set for the new slot until the
  // switch happens. A child that refuses to leave its slot (or to close)
  // keeps every item as it stood, for the slot that stays; the new slot's
  // items come from the main menu state once it is current (the active
  // child's SlotChange, the next editor's or the main window's).
  const auto nowCurrent = [&] {
    app.CurSlot = static_cast<std::int16_t>(slot);
    // The TAU-FROM load is the BSC editor's to offer for its slot again.
    host.SetMenuEnabled("menuMainMaintTAUFROM", false);
    host.SetMenuEnabled("menuMainCeTAUFROM", false);
  };

  if (Reg().NoChildWindowOpen()) {
    nowCurrent();
    host.SetMainMenuState();
    return SlotSwitchResult::NoChild;
  }
  // A child is open but none is active (a modal dialog has the focus): there
  // is nobody to ask, and the slot simply changes.
  const int active = Reg().FindActiveWindow();
  if (active >= 0) {
    std::int16_t cur = app.CurSlot;
    if (host.QuerySlotChange(active, cur) != 0) return SlotSwitchResult::Refused;
  }

  host.SetWaitState(false);
  host.ProgressPreparing();
  SlotSwitchResult result = SlotSwitchResult::Kept;
  bool replace = false;
  if (IsSetupEditorKind(active)) {
    replace = code != CodeEditorStandsFor(active, app.CurSlot);
  } else if ((code == 82 && active == kKindOption) || (code != 81 && active == kKindJournal)) {
    host.Unload(active);
    if (Reg().IsWindowOpen(active)) {
      // The window kept itself open: its menus stand as they are.
      result = SlotSwitchResult::Refused;
    } else {
      nowCurrent();
      result = SlotSwitchResult::Closed;
      host.SetMainMenuState();
    }
    host.SetWaitState(true);
    host.ProgressEnd();
    return result;
  }

  std::int16_t old = app.CurSlot;
  if (replace) {
    const bool maximised = host.Maximised(active);
    host.Unload(active);
    if (Reg().IsWindowOpen(active)) {
      // The editor kept itself open: the slot stays, no second editor, and
      // the editor's menus stand as they are.
      result = SlotSwitchResult::Refused;
    } else {
      host.SetMainMenuState();
      nowCurrent();
      result = SlotSwitchResult::Replaced;
      // The closed editor's place shows empty before the next one is built:
      // closing one editor and building another in one stretch would hold
      // the window still for both.
      host.ProgressPreparing();
      if (!OpenShaped(host, EditorKindForCode(code), maximised)) host.SetMainMenuState();
    }
  } else {
    // The child stays and shows the new slot: the menus are the new slot's.
    nowCurrent();
    host.SetMainMenuState();
    host.UpdateChAddrFlags(slot);
    if (active >= 0) host.SlotChange(active, old);
  }
  host.SetWaitState(true);
  host.ProgressEnd();
  return result;
}

}  // namespace kiptel

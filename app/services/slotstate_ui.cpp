// Slot and window state helpers; see slotstate_ui.h.
#include "app/services/slotstate_ui.h"

#include <cstdio>

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/services/ui_services.h"
#include "platform/cp932.h"

namespace kiptel {
namespace {

// The flag arrays have 15 entries, so this guards the indexing in ClearSlotMark and IsSlotMarked.
bool InSlots(int slot) { return slot >= 0 && slot < 15; }

bool AnySet(const SlotFlagArray& a) {
  for (auto v : a)
    if (v != 0) return true;
  return false;
}

const std::string kSlotWord = Cp("ｽﾛｯﾄ");

// Setup-editor kinds in the order they are asked about a slot change.
constexpr int kEditorOrder[] = {0, 6, 7, 8, 9, 10, 11, 13, 15, 16};
// Kinds in the order CloseSetupForms looks for an open window (12 never).
constexpr int kCloseOrder[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16};

}  // namespace

void ClearSlotMark(SlotFlagArray& slotCopyMark, int slot) {
  if (InSlots(slot)) slotCopyMark[static_cast<std::size_t>(slot)] = 0;
}

bool IsSlotMarked(const SlotFlagArray& slotCopyMark, int slot) {
  // A slot outside 0 to 14 counts as unmarked, and the array is not read for it.
  return InSlots(slot) && slotCopyMark[static_cast<std::size_t>(slot)] != 0;
}

bool NoSlotLoaded(const SlotFlagArray& slotLoaded) { return !AnySet(slotLoaded); }
bool NoSlotMarked2(const SlotFlagArray& maintInfoPresent) { return !AnySet(maintInfoPresent); }
bool NoSlotMarked2() { return NoSlotMarked2(App().MaintInfoPresent); }

std::int16_t CountSelectedSlots(const SlotFlagArray& slotSelected) {
  std::int16_t n = 0;
  for (auto v : slotSelected)
    if (v != 0) ++n;
  return n;
}

bool AnyDumpFlag(const SlotFlagArray& optionParamModified) { return AnySet(optionParamModified); }
bool AnySlotModified(const SlotFlagArray& slotModified) { return AnySet(slotModified); }

// The bounds are the current ones in App(), not those of the flag arrays, so the answer can change
// while the program runs.
bool IsSlotInRange(int slot) { return slot >= App().SlotRange.first && slot <= App().SlotRange.last; }

std::string GetSlotName(int slot) {
  if (slot == 0) return "MCU";
  // Slots 1 to 12 show as 1 to C, so slot 10 shows as A; slot 13 gives 13 - 11 = 2 and slot 14
  // gives 3.
  const int shown = slot > 12 ? slot - 11 : slot;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(shown));
  return std::string(kSlotWord) + buf;
}

std::string GetProtocolName(std::int32_t code) {
  switch (code) {
    case 0:
    case 3: return "BSC";
    case 1: return Cp("無手順");
    case 2: return "LAPB";
    case 4: return "DDX";
    case 5: return "X25A";
    case 6: return Cp("Ｂ改半二重");
    case 7: return "SDLC";
    case 8: return Cp("全銀TCP");
    case 81: return Cp("全銀TCP+EP");
    case 82: return Cp("カスタム");
    default: return "";
  }
}

std::string MuFormCaption(std::int16_t formatFlag) {
  std::string caption = Cp("ｾｯﾄｱｯﾌﾟ情報(無手順)");
  // Every flag other than -1, 0 included, gets the addition for the old format.
  if (formatFlag != -1) caption += Cp("旧ﾌｫｰﾏｯﾄ");
  return caption;
}

void SetMuFormCaption(std::int16_t formatFlag) {
  if (Ui().children) Ui().children->SetCaption(static_cast<int>(ChildKind::SetupInfoMu), MuFormCaption(formatFlag));
}

bool IsWindowOpen(int kind) { return App().WindowRegistry.IsWindowOpen(kind); }
bool IsWindowActive(int kind) { return App().WindowRegistry.IsWindowActive(kind); }

// Both flags are required: a kind marked active but not open is passed over. The lowest such kind
// wins.
int FindActiveWindow() {
  for (int k = 0; k < kChildKinds; ++k)
    if (IsWindowOpen(k) && IsWindowActive(k)) return k;
  return -1;
}

bool NoChildWindowOpen() {
  for (int k = 0; k < kChildKinds; ++k)
    if (IsWindowOpen(k)) return false;
  return true;
}

// The first active kind in kEditorOrder answers alone; later ones are not asked. Without a
// child-window port the answer is 0, the same as with no active editor.
std::int32_t QueryActiveFormSlotChange() {
  for (int k : kEditorOrder) {
    if (!IsWindowActive(k)) continue;
    return Ui().children ? Ui().children->QuerySlotChange(k, App().CurSlot) : 0;
  }
  return 0;
}

// One call deals with one window at most, the first open one in kCloseOrder. The kind returned is
// the one found open, whether or not there was a port to unload it.
int CloseSetupForms() {
  for (int k : kCloseOrder) {
    if (!IsWindowOpen(k)) continue;
    if (Ui().children) Ui().children->Unload(k);
    return k;
  }
  return -1;
}

std::string SlotAddressPanelText(int slot, const LanAddr& addr) {
  std::string s = GetSlotName(slot) + " [";
  for (int k = 0; k < 4; ++k) {
    if (k) s += '.';
    s += std::to_string(addr.ip[k]);
  }
  return s + "]";
}

}  // namespace kiptel

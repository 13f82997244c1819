/*
 * Derives tab access, the starting tab and the print order from the slot number, without keeping
 * any state. Wherever TabAvailable gives an answer, slot 0 and the line slots get opposite ones,
 * and PrintPlan branches on the same distinction.
 */
#include "app/editors/mu/frame.h"

namespace kiptel::mu {

std::optional<bool> TabAvailable(int tab, int slot) {
  switch (tab) {
    case kTabOverview:
    case kTabNet2:
    case kTabCom1:
    case kTabCom2:
    case kTabCom3: return slot != 0;
    case kTabMcu:
    case kTabSlot: return slot == 0;
    default: return std::nullopt;
  }
}

int HomeTab(int slot) { return slot == 0 ? kTabSlot : kTabOverview; }

int ComSheetOfTab(int tab) { return tab >= kTabCom1 && tab <= kTabCom3 ? tab - kTabCom1 + 1 : 0; }

std::string_view TabCaption(int tab) {
  static constexpr std::string_view kCaptions[] = {"通信(1)", "通信(2)", "通信(3)", "監視機能", "ｽﾛｯﾄ設定", "SNMP", "SNTP"};
  // The captions are indexed from kTabCom1, so their order must follow MuTab, and a tab added
  // before kTabCount needs its own entry.
  return tab >= kTabCom1 && tab < kTabCount ? kCaptions[tab - kTabCom1] : std::string_view();
}

std::vector<PrintStep> PrintPlan(int slot, bool paramMode, bool snmpIncluded) {
  using S = PrintStep;
  std::vector<S> plan;
  if (!paramMode) plan.insert(plan.end(), {S::UserInfo, S::Blank2, S::Progress});
  plan.insert(plan.end(), {S::Net, S::Blank2, S::Progress, S::PageStart});
  if (slot != 0) {
    plan.insert(plan.end(), {S::Net2, S::Blank2, S::Progress, S::Com1, S::Blank2, S::Progress, S::PageStart, S::Com2,
                             S::Blank2, S::Progress, S::Com3});
  } else {
    plan.insert(plan.end(), {S::Mcu, S::Blank2, S::Progress, S::Slot});
  }
  // Closes the last sheet of either branch, Com3 or Slot, which is why both branches end without a
  // blank and progress step.
  plan.insert(plan.end(), {S::Blank2, S::Progress});
  if (!paramMode || snmpIncluded)
    plan.insert(plan.end(), {S::PageStart, S::Snmp, S::Blank2, S::Progress, S::Sntp, S::Blank2, S::Progress});
  return plan;
}

int PrintProgressTotal(int slot) { return slot == 0 ? 10 : 8; }

}  // namespace kiptel::mu

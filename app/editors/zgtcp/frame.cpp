/*
 * Decides which tabs are usable, which one is selected and what is printed, from plain arguments
 * alone. The functions keep no state and touch no window, so the caller applies each answer
 * itself.
 */
#include "app/editors/zgtcp/frame.h"

namespace kiptel::zgtcp {

std::string_view TabCaption(int tab) {
  static constexpr std::string_view kCaptions[] = {"通信(1)", "通信(2)", "通信(3)", "通信(4)",
                                                   "SNMP",    "SNTP",    "ｼﾞｬｰﾅﾙ"};
  // The list starts at tab 3, so tab 9 reads element 6; the range check keeps other numbers from
  // indexing outside it.
  return tab >= kTabCom1 && tab < kTabCount ? kCaptions[tab - kTabCom1] : std::string_view();
}

bool JournalShown(int protocolCode) { return protocolCode == kCodeZtcpJournal; }

std::optional<bool> TabAvailable(int tab, int slot) {
  switch (tab) {
    case kTabOverview:
    case kTabNet2:
    case kTabCom1:
    case kTabCom2:
    case kTabCom3: return slot != 0;
    // Slot 0 switches this tab on; for other slots the answer is left open, not false.
    case kTabCom4: return slot == 0 ? std::optional<bool>(true) : std::nullopt;
    case kTabSnmp: return slot == 0 ? std::optional<bool>(true) : std::nullopt;
    default: return std::nullopt;
  }
}

int ActivationTab(int current, int slot, bool paramMode, bool first, int tabCount) {
  int t = current;
  // With ten tabs slot 0 opens on tab 7, which the check below lets stand.
  if (first) t = slot == 0 ? tabCount - 3 : kTabOverview;
  if (slot != 0) {
    if (t == kTabCom4 || t == kTabSnmp) t = paramMode ? kTabCom1 : kTabOverview;
  } else if (t != kTabOverview && t != kTabNet1 && t != kTabNet2 && t != kTabCom4 && t != kTabSnmp) {
    t = tabCount - 1;
  }
  return t;
}

std::vector<PrintStep> PrintPlan(bool paramMode, bool snmpIncluded, int protocolCode) {
  using S = PrintStep;
  std::vector<S> plan;
  if (!paramMode) plan.insert(plan.end(), {S::UserInfo, S::Break});
  plan.insert(plan.end(), {S::Net, S::Break, S::PageStart, S::Net2, S::Break, S::Com1, S::Break, S::PageStart,
                           S::Com2, S::Break, S::Com3, S::Com4, S::Break});
  if (!paramMode || snmpIncluded) plan.insert(plan.end(), {S::PageStart, S::Snmp, S::Break, S::Sntp, S::Break});
  // The journal comes last and has no Break after it.
  if (protocolCode == kCodeZtcpJournal) plan.push_back(S::Journal);
  return plan;
}

}  // namespace kiptel::zgtcp

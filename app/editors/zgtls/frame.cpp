/*
 * Gives the editor window the captions of its own tabs, the check tied to leaving a tab and the
 * sequence of print steps, without touching a window or keeping state.
 */
#include "app/editors/zgtls/frame.h"

namespace kiptel::zgtls {

std::string_view TabCaption(int tab) {
  switch (tab) {
    case kTabCom1: return "通信(1)";
    case kTabCom2: return "通信(2)";
    case kTabCom3: return "通信(3)";
    case kTabSnmp: return "SNMP";
    case kTabSntp: return "SNTP";
    case kTabCipher: return "暗号ｽｲｰﾄ";
    default: return {};
  }
}

TabCheck CheckOfTab(int tab) {
  switch (tab) {
    case kTabCom1: return TabCheck::Com1;
    case kTabCom2: return TabCheck::Com2;
    default: return TabCheck::None;
  }
}

std::vector<PrintStep> PrintPlan(bool paramMode, bool snmpIncluded) {
  using S = PrintStep;
  std::vector<S> plan;
  if (!paramMode) plan.insert(plan.end(), {S::UserInfo, S::Break});
  // Parameter mode without SNMP starts here and ends with Com3, so its plan holds four breaks.
  plan.insert(plan.end(), {S::Net, S::Break, S::PageStart, S::Com1, S::Break, S::PageStart, S::Com2, S::Break,
                           S::PageStart, S::Com3, S::Break});
  if (!paramMode || snmpIncluded) plan.insert(plan.end(), {S::PageStart, S::Snmp, S::Break, S::Sntp, S::Break});
  return plan;
}

}  // namespace kiptel::zgtls

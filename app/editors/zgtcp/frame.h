// The Zengin TCP/IP editor window's own rules without the window: its ten
// tabs, which of them a slot may use, the tab an activation or a slot change
// selects, and the order in which the window prints its sheets.
//
//   tab  caption        sheet
//   0    "ﾈｯﾄ情報"      overview (shared)
//   1    "ﾈｯﾄﾜｰｸ(1)"    network (1) (shared, Zengin display)
//   2    "ﾈｯﾄﾜｰｸ(2)"    network (2): only Gratuitous ARP
//   3    "通信(1)"      Zengin TCP connection
//   4    "通信(2)"      line and modem per channel, board type
//   5    "通信(3)"      incoming PPP options, incoming authentication table
//   6    "通信(4)"      outgoing remote table
//   7, 8 "SNMP", "SNTP" (shared)
//   9    "ｼﾞｬｰﾅﾙ"       journal (protocol code 81 only)
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kiptel::zgtcp {

enum ZtcpTab : int {
  kTabOverview = 0, kTabNet1, kTabNet2, kTabCom1, kTabCom2, kTabCom3, kTabCom4, kTabSnmp, kTabSntp, kTabJournal,
  kTabCount
};

inline constexpr int kCodeZtcp = 8;
inline constexpr int kCodeZtcpJournal = 81;

// Caption of a tab from 3 on (UTF-8).
std::string_view TabCaption(int tab);
// Whether the journal tab is shown: protocol code 81.
bool JournalShown(int protocolCode);

// setForm: whether `slot` enables the tab; nullopt for the tabs whose state
// others decide (network (1), SNMP, SNTP, journal).
std::optional<bool> TabAvailable(int tab, int slot);
// The tab an activation selects. `first`: the first activation after the
// window was opened (tab 0, or on slot 0 the tab `tabCount` - 3); then, on a
// slot other than 0, the remote table and SNMP tabs give way to tab 0 (tab 3
// in parameter mode), and on slot 0 every tab but 0, 1, 2, 6 and 7 gives way
// to the last tab.
int ActivationTab(int current, int slot, bool paramMode, bool first, int tabCount);

// PrintProc, step by step.
enum class PrintStep { UserInfo, Net, Net2, Com1, Com2, Com3, Com4, Snmp, Sntp, Journal, PageStart, Break };
// The plan: user information outside parameter mode; the SNMP and SNTP
// pages outside parameter mode or when parameter mode asks for them
// (`snmpIncluded`); the journal for protocol code 81. A Break is two empty
// lines and one progress step.
std::vector<PrintStep> PrintPlan(bool paramMode, bool snmpIncluded, int protocolCode);
// The progress total PrintProc starts with.
inline constexpr int kPrintProgressTotal = 8;

}  // namespace kiptel::zgtcp

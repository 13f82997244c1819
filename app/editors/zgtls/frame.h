// The Zengin TLS editor window's own rules without the window: its nine
// tabs, the check that runs when each is left, and the order of its
// printout.
//
//   tab  caption        sheet
//   0    "ﾈｯﾄ情報"      overview (shared)
//   1    "ﾈｯﾄﾜｰｸ(1)"    network (1) (shared) with connections and syslog
//   2    "ﾈｯﾄﾜｰｸ(2)"    network (2): always hidden
//   3    "通信(1)"      TLS connection
//   4    "通信(2)"      server certificates, revocation lists, proxy
//   5    "通信(3)"      remote information
//   6, 7 "SNMP", "SNTP" (shared)
//   8    "暗号ｽｲｰﾄ"     cipher suites
#pragma once

#include <string_view>
#include <vector>

namespace kiptel::zgtls {

enum Tab : int {
  kTabNetInfo = 0, kTabNet1, kTabNet2, kTabCom1, kTabCom2, kTabCom3, kTabSnmp, kTabSntp, kTabCipher,
  kTabCount
};

// Caption of a tab from 3 on (UTF-8).
std::string_view TabCaption(int tab);

// The window's own check when `tab` is left (the shared sheets' checks are
// the frame's).
enum class TabCheck { None, Com1, Com2 };
TabCheck CheckOfTab(int tab);

// PrintProc, step by step.
enum class PrintStep { UserInfo, Net, Com1, Com2, Com3, Snmp, Sntp, PageStart, Break };
// The plan: user information outside parameter mode; the SNMP and SNTP
// pages outside parameter mode or when parameter mode asks for them.
std::vector<PrintStep> PrintPlan(bool paramMode, bool snmpIncluded);
// The progress total PrintProc starts with.
inline constexpr int kPrintProgressTotal = 8;

}  // namespace kiptel::zgtls

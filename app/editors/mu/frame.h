// The MU editor window's own rules without the window: its ten tabs, which
// of them a slot may use, the tab a slot starts on, and the order in which
// the window prints its sheets.
//
//   tab  caption        sheet                              slot 0   line slot
//   0    "ﾈｯﾄ情報"      overview (shared)                  grey     yes
//   1    "ﾈｯﾄﾜｰｸ(1)"    network (1) (shared)               yes      yes
//   2    "ﾈｯﾄﾜｰｸ(2)"    network (2) (shared)               grey     yes
//   3-5  "通信(1)" "通信(2)" "通信(3)"                     grey     yes
//   6    "監視機能"     monitoring of the main control unit yes     grey
//   7    "ｽﾛｯﾄ設定"     slot table of the main control unit yes     grey
//   8, 9 "SNMP", "SNTP" (shared; their availability is the frame's)
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kiptel::mu {

enum MuTab : int {
  kTabOverview = 0, kTabNet1, kTabNet2, kTabCom1, kTabCom2, kTabCom3, kTabMcu, kTabSlot, kTabSnmp, kTabSntp,
  kTabCount
};

// Whether the slot may use the tab; nullopt for tabs 1, 8 and 9, whose state
// others decide.
std::optional<bool> TabAvailable(int tab, int slot);
// The tab a slot starts on: the slot table for slot 0, else the overview.
int HomeTab(int slot);
// The communication sheet (1..3) a tab shows, 0 for other tabs. Tab 3 is
// sheet (1), tab 4 sheet (2), tab 5 sheet (3).
int ComSheetOfTab(int tab);
// Caption of an MU tab from 3 on (UTF-8).
std::string_view TabCaption(int tab);

// PrintProc, step by step.
enum class PrintStep { UserInfo, Net, Net2, Com1, Com2, Com3, Mcu, Slot, Snmp, Sntp, PageStart, Blank2, Progress };
// The plan for a slot: user information outside parameter mode; the SNMP
// and SNTP page outside parameter mode or when parameter mode includes them.
std::vector<PrintStep> PrintPlan(int slot, bool paramMode, bool snmpIncluded);
// The progress total PrintProc starts with: 10 for slot 0, 8 for a line slot.
int PrintProgressTotal(int slot);

}  // namespace kiptel::mu

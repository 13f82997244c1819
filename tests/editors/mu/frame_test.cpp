/*
 * Checks the frame's decisions without opening a window: which tabs a slot allows, which tab it
 * starts on, and which steps a printout takes. Slot 0 is the main control unit and other numbers
 * are line slots, so the cases come in pairs.
 */
#include "app/editors/mu/frame.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kiptel::mu {
namespace {

TEST(MuFrame, TabsBySlot) {
  for (int tab : {kTabOverview, kTabNet2, kTabCom1, kTabCom2, kTabCom3}) {
    EXPECT_EQ(TabAvailable(tab, 0), false) << tab;
    EXPECT_EQ(TabAvailable(tab, 4), true) << tab;
  }
  for (int tab : {kTabMcu, kTabSlot}) {
    EXPECT_EQ(TabAvailable(tab, 0), true) << tab;
    EXPECT_EQ(TabAvailable(tab, 4), false) << tab;
  }
  // No value means that the slot number does not decide; the frame settles these tabs by other
  // conditions.
  for (int tab : {kTabNet1, kTabSnmp, kTabSntp}) EXPECT_FALSE(TabAvailable(tab, 0).has_value()) << tab;
  EXPECT_EQ(HomeTab(0), kTabSlot);
  EXPECT_EQ(HomeTab(3), kTabOverview);
  EXPECT_EQ(ComSheetOfTab(kTabCom2), 2);
  EXPECT_EQ(ComSheetOfTab(kTabMcu), 0);
}

struct PlanCount {
  int pages;
  int steps;
};
// PageStart separates pages, so a plan with three of them prints four.
PlanCount Count(const std::vector<PrintStep>& plan) {
  return {1 + static_cast<int>(std::count(plan.begin(), plan.end(), PrintStep::PageStart)),
          static_cast<int>(std::count(plan.begin(), plan.end(), PrintStep::Progress))};
}

TEST(MuFrame, PrintPlan) {
  // The arguments are the slot, parameter mode, and whether the SNMP and SNTP page is included.
  const auto line = PrintPlan(3, false, true);
  EXPECT_EQ(Count(line).pages, 4);
  EXPECT_EQ(Count(line).steps, 8);
  EXPECT_EQ(PrintProgressTotal(3), 8);
  EXPECT_EQ(line.front(), PrintStep::UserInfo);
  const auto mcu = PrintPlan(0, false, true);
  EXPECT_EQ(Count(mcu).pages, 3);
  EXPECT_EQ(Count(mcu).steps, 6);
  EXPECT_EQ(PrintProgressTotal(0), 10);
  EXPECT_NE(std::find(mcu.begin(), mcu.end(), PrintStep::Slot), mcu.end());
  // Parameter mode: no user information; the SNMP and SNTP page only when included.
  const auto param = PrintPlan(3, true, false);
  EXPECT_EQ(std::find(param.begin(), param.end(), PrintStep::UserInfo), param.end());
  EXPECT_EQ(std::find(param.begin(), param.end(), PrintStep::Snmp), param.end());
  EXPECT_EQ(Count(param).pages, 3);
  const auto included = PrintPlan(3, true, true);
  EXPECT_NE(std::find(included.begin(), included.end(), PrintStep::Sntp), included.end());
}

}  // namespace
}  // namespace kiptel::mu

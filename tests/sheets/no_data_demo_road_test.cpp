// A slot that holds no data offers only what brings its data: every editor
// of the demo unit, opened through the menus on a slot not yet read, shows
// its sheets to look at with every box, list, check box, grid and button on
// them grey, and ｽﾛｯﾄｺﾋﾟｰ and ﾁｬﾈﾙｺﾋﾟｰ grey, while the tab bar, 閉じる,
// ﾕｰｻﾞｰ情報 and the data menu's reads are offered and the focus waits on the
// tab bar. Once the data menu has brought the slot its data (a read from the
// unit, the program default), the same controls are offered and the focus
// is in the sheet shown.
#include <QApplication>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/setupdata/slot_state.h"
#include "tests/sheets/offer_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

struct NoDataCase {
  const char* label;
  int slot;                         // the demo unit's slot of the editor
  const char* brings;               // the data menu's item that brings the slot its data
  // controls of its sheets offered once it holds data (a channel sheet's
  // inputs wait for a channel as well: no_channel_demo_road_test, and the
  // MCU slot table's for the slot chosen: number_bounds_demo_road_test)
  std::vector<const char*> sample;
  bool lan = true;
};

void PrintTo(const NoDataCase& c, std::ostream* os) { *os << c.label; }

const NoDataCase kCases[] = {
    {"MCU", 0, "menuDataKobRead",
     {"cboMuSlot", "cmdSetMu", "cmdCancelMu", "txtJikAdressMu_0", "Command1_4"}},
    {"BSC", 1, "menuDataKobRead", {"txtJikAdress_0", "Command1_4", "Command1_0", "cboCom1Ch"}},
    {"LAPB", 3, "menuDataDefault", {"txtJikAdress_0", "Command1_4", "cboLapbCh"}},
    {"X25", 5, "menuDataKobRead", {"txtJikAdressX25_0", "Command1_4", "cboX25Ch"}},
    {"X25_4CH", 6, "menuDataKobRead", {"txtJikAdressX25_0", "Command1_4", "Command1_1", "cboX25Ch"}},
    {"Bkaihan", 7, "menuDataKobRead", {"txtJikAdress_0", "Command1_4", "cboCom1Ch"}},
    {"SDLC", 8, "menuDataDefault", {"txtJikAdress_0", "Command1_4", "cboCom1Ch"}},
    {"Ztcp", 9, "menuDataKobRead",
     {"txtJikAdress_0", "Command1_4", "cboCh2", "OptType_0", "cboCh3", "txtCom3Data_0", "cmdDone3"}},
    {"Custom", 11, "menuDataKobRead", {"cusText"}},
    {"Ztls", 12, "menuDataKobRead",
     {"txtJikAdress_0", "Command1_4", "txtInternetIP_0", "txtCom1Data_2", "cboCom1Sense", "cmdDone4"}},
};

class NoDataRoad : public testing::OfferRoad<NoDataCase> {
 protected:
  NoDataRoad() : OfferRoad("nodata_road") {}

  QPushButton* Button(QWidget* e, const char* name) { return e->findChild<QPushButton*>(QString::fromLatin1(name)); }
};

TEST_P(NoDataRoad, OnlyWhatBringsDataIsOfferedUntilTheSlotHoldsIt) {
  const NoDataCase& c = GetParam();
  QWidget* e = OpenEditorOf(c.slot);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(c.slot)], kFlagClear);

  // The frame's buttons: the copies grey, 閉じる and ﾕｰｻﾞｰ情報 offered.
  for (const char* name : {"cmdSlotCopy", "cmdChCopy", "cmdUser", "cmdClose"}) {
    QPushButton* b = Button(e, name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_TRUE(b->isVisible()) << name;
    const bool offered = std::string(name) == "cmdUser" || std::string(name) == "cmdClose";
    EXPECT_EQ(b->isEnabled(), offered) << name << " on a slot without data";
  }
  EXPECT_TRUE(testing::MenuItemOffered(W(), "menuDataKobRead"));
  EXPECT_TRUE(testing::MenuItemOffered(W(), "menuDataFileRead"));

  // Every sheet but the overview's list, chosen in the tab bar: nothing on
  // it takes an entry or a click, and the focus stays on the tab bar.
  QTabWidget* tabs = testing::ShownTabs(e);
  ASSERT_NE(tabs, nullptr);
  int walked = 0;
  for (int i = 0; i < tabs->count(); ++i) {
    if (!tabs->isTabEnabled(i) || !tabs->isTabVisible(i) || tabs->widget(i)->objectName() == "MSFNwAll") continue;
    SCOPED_TRACE(tabs->tabText(i).toStdString());
    ASSERT_TRUE(testing::ChooseTab(tabs, i));
    ++walked;
    for (QWidget* w : tabs->widget(i)->findChildren<QWidget*>()) {
      if (!testing::TakesInput(w) || !w->isVisible()) continue;
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString() << " (" << w->metaObject()->className()
                                   << ") offered on a slot without data";
    }
    EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar())
        << "the focus is on " << testing::hands_detail::Named(QApplication::focusWidget()).toStdString();
  }
  EXPECT_GE(walked, 1);

  // The data brought through the data menu.
  BringData(c.slot, c.brings);
  ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(c.slot)], kFlagSet);
  // The window's focus went from the tab bar into the sheet shown (the
  // control that has the keys as the window is active).
  QWidget* sheet = tabs->currentWidget();
  const QWidget* focus = e->focusWidget();
  EXPECT_TRUE(focus != nullptr && (focus == sheet || sheet->isAncestorOf(focus)))
      << "the focus is on " << testing::hands_detail::Named(focus).toStdString();
  EXPECT_TRUE(Button(e, "cmdSlotCopy")->isEnabled()) << "ｽﾛｯﾄｺﾋﾟｰ once the slot holds data";
  ExpectOffered(e, c.sample, "once the slot holds data");
  kiptel::Setup().SlotModified.fill(0);
}

INSTANTIATE_TEST_SUITE_P(Demo, NoDataRoad, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NoDataCase>& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace kiptel

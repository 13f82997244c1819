// The BSC editor on the real main window, opened through its menu with the
// slot's program defaults: the channel copy stays off on every sheet where
// the sheets only show (read mode, protocol code 3), and a protocol chosen on
// slot 0's communication (1) sheet reloads CH1 from the BSC definition file.
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "app/services/appstate.h"
#include "app/shell/windowopen.h"
#include "tests/support/tab_of.h"
#include "tests/support/editor_road.h"
#include "tests/support/named_child.h"

namespace kiptel {
namespace {

using testing::Child;

struct CopyCase {
  const char* name;
  std::int32_t code;
  bool readMode;
  bool copyOffered;  // on the channel sheets
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class BscCopyRoad : public testing::EditorRoad<CopyCase> {};

TEST_P(BscCopyRoad, ChannelCopyFollowsTheSheetRulesOnEveryTab) {
  const CopyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, c.code));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    if (c.readMode) {
      // Read mode as the option parameters' question leaves it; the slot
      // settings' refresh shows the slot again.
      Shell().ReadOnlyMode = kFlagSet;
      W().RunSlotSwitch(Slot());
      ed = Editor();
      ASSERT_NE(ed, nullptr);
    }
    QTabWidget* tabs = Tabs(ed, "stabSetup");
    auto* copy = Child<QPushButton>(ed, "cmdChCopy");
    // Communication (1) shows the line type last: entering it must not
    // offer the copy where setForm keeps it off.
    for (int tab : {3, 4, 5, 3, 0, 3}) {
      EXPECT_TRUE(testing::ChooseTab(tabs, tab));
      ASSERT_EQ(tabs->currentIndex(), tab);
      EXPECT_EQ(copy->isEnabled(), c.copyOffered && tab != 0) << "tab " << tab;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Modes, BscCopyRoad,
                         ::testing::Values(CopyCase{"normal", 0, false, true}, CopyCase{"read_mode", 0, true, false},
                                           CopyCase{"code3", 3, false, false}),
                         [](const ::testing::TestParamInfo<CopyCase>& i) { return std::string(i.param.name); });

// CH1 of the BSC definition file "LvuBsc.def" (columns 全銀, JCA, BSC):
// byte 14 is 01 in all three, byte 109 is 00, 02 and 01, byte 190 is 10, 1C
// and 1C; byte 5 of a loaded channel is its number.
class BscSlot0Road : public testing::EditorRoad<int> {};

TEST_F(BscSlot0Road, ProtocolChoiceOnSlot0LoadsTheBscTable) {
  ASSERT_NO_FATAL_FAILURE(Start(1, 0, 0));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->objectName(), "frmSetupInfo");
    EXPECT_TRUE(testing::ChooseTab(Tabs(ed, "stabSetup"), 3));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboCom1Ch"), 0));
    auto* protocol = Child<QComboBox>(ed, "cboCom1Data_0");
    // JCA, then BSC: each choice reloads CH1 (record offset 6716).
    for (int p : {1, 2}) {
      EXPECT_TRUE(testing::ChooseItem(protocol, p));
      const auto rec = Bytes();
      EXPECT_EQ(rec[6716 + 5], 1) << p;
      EXPECT_EQ(rec[6716 + 14], 0x01) << p;
      EXPECT_EQ(rec[6716 + 109], p == 1 ? 0x02 : 0x01) << p;
      EXPECT_EQ(rec[6716 + 190], 0x1C) << p;
    }
    EXPECT_EQ(protocol->currentText(), "BSC");
    EXPECT_EQ(Modified(), kFlagSet);
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
  });
}

}  // namespace
}  // namespace kiptel

/*
 * Checks the queries over per-slot flags, the slot and protocol naming, and the rules for which
 * open child window is asked or closed. The slot range, current slot and window registry live in
 * the one App() object, so the tests that change it reset it before and afterwards. Window calls
 * land in a FakeUi, which gives prepared answers and records captions, queries and unloads.
 * Expected names are written in UTF-8 and compared as CP932 bytes.
 */
#include "app/services/slotstate_ui.h"

#include <gtest/gtest.h>

#include "app/services/appstate.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

std::string Sjis(const char* utf8) { return Utf8ToCp932(utf8).value(); }

TEST(SlotState, FlagArrayQueries) {
  SlotFlagArray none{};
  SlotFlagArray some{};
  // The two marks have opposite signs on purpose: a count made by adding the flags would give 0,
  // but CountSelectedSlots must give 2.
  some[3] = -1;
  some[14] = 1;  // any nonzero value counts as set
  EXPECT_TRUE(NoSlotLoaded(none));
  EXPECT_FALSE(NoSlotLoaded(some));
  EXPECT_TRUE(NoSlotMarked2(none));
  EXPECT_FALSE(NoSlotMarked2(some));
  EXPECT_EQ(CountSelectedSlots(none), 0);
  EXPECT_EQ(CountSelectedSlots(some), 2);
  EXPECT_FALSE(AnyDumpFlag(none));
  EXPECT_TRUE(AnyDumpFlag(some));
  EXPECT_FALSE(AnySlotModified(none));
  EXPECT_TRUE(AnySlotModified(some));

  EXPECT_TRUE(IsSlotMarked(some, 3));
  ClearSlotMark(some, 3);
  EXPECT_FALSE(IsSlotMarked(some, 3));
  ClearSlotMark(some, 15);  // outside the table: nothing
  ClearSlotMark(some, -1);
  EXPECT_FALSE(IsSlotMarked(some, 15));
  EXPECT_EQ(CountSelectedSlots(some), 1);

  // The form without an argument reads App().MaintInfoPresent, so the shared state has to be reset
  // around it.
  ResetAppState();
  App().MaintInfoPresent[7] = -1;
  EXPECT_FALSE(NoSlotMarked2());
  ResetAppState();
  EXPECT_TRUE(NoSlotMarked2());
}

TEST(SlotState, SlotInRangeByModel) {
  // The rows sit on the edges: model 1 takes slot 12 but not 13, model 2 takes 13 but not 12,
  // model 3 takes 13 but neither 14 nor 0.
  struct {
    std::int16_t model;
    int slot;
    bool in;
  } cases[] = {
      {1, 0, true}, {1, 12, true}, {1, 13, false}, {2, 13, true}, {2, 14, true},
      {2, 12, false}, {3, 13, true}, {3, 14, false}, {3, 0, false},
  };
  for (const auto& c : cases) {
    ResetAppState();
    // IsSlotInRange is given no model; it goes by this range, which is set anew after each reset.
    App().SlotRange = ModelSlotRange(c.model);
    EXPECT_EQ(IsSlotInRange(c.slot), c.in) << c.model << "/" << c.slot;
  }
  ResetAppState();
}

TEST(SlotState, SlotNames) {
  // Slots 10 to 12 go on with letters, while 13 and 14 are shown as 2 and 3, not D and E.
  const std::pair<int, const char*> cases[] = {
      {0, "MCU"}, {1, "ｽﾛｯﾄ1"}, {9, "ｽﾛｯﾄ9"}, {10, "ｽﾛｯﾄA"}, {12, "ｽﾛｯﾄC"}, {13, "ｽﾛｯﾄ2"}, {14, "ｽﾛｯﾄ3"},
  };
  for (const auto& [slot, name] : cases) EXPECT_EQ(GetSlotName(slot), Sjis(name)) << slot;
}

TEST(SlotState, ProtocolNames) {
  // Codes 0 and 3 share a name, and a code without one gives an empty text.
  const std::pair<std::int32_t, const char*> cases[] = {
      {0, "BSC"}, {1, "無手順"}, {2, "LAPB"}, {3, "BSC"}, {4, "DDX"}, {5, "X25A"}, {6, "Ｂ改半二重"},
      {7, "SDLC"}, {8, "全銀TCP"}, {81, "全銀TCP+EP"}, {82, "カスタム"}, {83, ""}, {9, ""}, {-1, ""},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(GetProtocolName(code), Sjis(name)) << code;
}

TEST(SlotState, ProgramTitles) {
  EXPECT_STREQ(kAppTitleStart, "KIPtel");
  EXPECT_EQ(std::string(kAppTitleMain), Sjis("ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ"));
}

TEST(SlotState, MuFormCaption) {
  testing::FakeUi ui;
  SetMuFormCaption(-1);
  EXPECT_EQ(ui.children.captions[7], Sjis("ｾｯﾄｱｯﾌﾟ情報(無手順)"));
  SetMuFormCaption(0);
  EXPECT_EQ(ui.children.captions[7], Sjis("ｾｯﾄｱｯﾌﾟ情報(無手順)旧ﾌｫｰﾏｯﾄ"));
}

// The fake is a member, so it exists before SetUp and outlives TearDown.
class WindowRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAppState(); }
  void TearDown() override { ResetAppState(); }
  void Open(int kind, bool active = false) {
    App().WindowRegistry.SetOpen(kind, true);
    App().WindowRegistry.SetActive(kind, active);
  }
  testing::FakeUi ui;
};

TEST_F(WindowRegistryTest, NothingOpen) {
  EXPECT_TRUE(NoChildWindowOpen());
  EXPECT_EQ(FindActiveWindow(), -1);
  EXPECT_EQ(QueryActiveFormSlotChange(), 0);
  EXPECT_EQ(CloseSetupForms(), -1);
  EXPECT_TRUE(ui.children.queried.empty());
  EXPECT_TRUE(ui.children.unloaded.empty());
}

TEST_F(WindowRegistryTest, OnlyAnActiveEditorIsAsked) {
  App().CurSlot = 5;
  Open(0);          // BSC editor open behind ...
  Open(1, true);    // ... the active maintenance window
  // This answer must stay unused: the editor is open but not active, so the result is 0.
  ui.children.slotChangeAnswer[0] = 20015;
  EXPECT_EQ(FindActiveWindow(), 1);
  EXPECT_EQ(QueryActiveFormSlotChange(), 0);
  EXPECT_TRUE(ui.children.queried.empty());

  App().WindowRegistry.SetActive(1, false);
  Open(13, true);
  ui.children.slotChangeAnswer[13] = 20008;
  EXPECT_EQ(QueryActiveFormSlotChange(), 20008);
  ASSERT_EQ(ui.children.queried.size(), 1u);
  EXPECT_EQ(ui.children.queried[0], (std::pair<int, std::int16_t>{13, 5}));
}

TEST_F(WindowRegistryTest, EditorsAreAskedInTheirOrder) {
  // Kinds 16 and 6 both active: 6 comes first in the asking order.
  Open(16, true);
  Open(6, true);
  ui.children.slotChangeAnswer[6] = 1;
  ui.children.slotChangeAnswer[16] = 2;
  // 16 was opened first, so the order of opening does not decide.
  EXPECT_EQ(QueryActiveFormSlotChange(), 1);
  EXPECT_EQ(FindActiveWindow(), 6);
}

TEST_F(WindowRegistryTest, CloseSetupFormsNeverClosesTheSecurityDialog) {
  Open(12, true);
  EXPECT_FALSE(NoChildWindowOpen());
  EXPECT_EQ(CloseSetupForms(), -1);
  Open(14);
  Open(3);
  EXPECT_EQ(CloseSetupForms(), 3);  // the first open kind only
  EXPECT_EQ(ui.children.unloaded, (std::vector<int>{3}));
}

}  // namespace
}  // namespace kiptel

// The destination dialog's model over real records: the standard layout (one
// destination per channel, written into the record) and the X.25 layouts (one
// per LCN, in the working table).
#include "app/destins/destdialog.h"

#include "app/services/appstate.h"
#include "app/setupdata/linemode.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel::destins {
namespace {

class DestDialogTest : public ::testing::Test {
 protected:
  DestDialogTest() : setup(&app.SlotLayoutX25) {
    app.CurSlot = 2;
    app.ModelKind = 1;
    setup.SlotLoaded[2] = kFlagSet;
    for (int e = 0; e < 4; ++e) Put(e, {10, 0, 0, e + 1, 7});
  }
  SetupCtx Ctx() { return SetupCtx{app, setup, nullptr}; }
  void Put(int entry, const DestValues& v) {
    for (std::size_t f = 0; f < 5; ++f)
      PutLE32(setup.Record(2).CommonBlock(), kCbDest + kDestEntrySize * static_cast<std::size_t>(entry) + 4 * f,
              static_cast<std::uint32_t>(v[f]));
  }
  DestValues Get(int entry) {
    DestValues v{};
    for (std::size_t f = 0; f < 5; ++f)
      v[f] = static_cast<std::int32_t>(
          GetLE32(setup.Record(2).CommonBlock(), kCbDest + kDestEntrySize * static_cast<std::size_t>(entry) + 4 * f));
    return v;
  }
  DestinationOpen Standard() { return DestinationOpen{2, 0, DestLayout::Standard, &work}; }

  AppState app;
  SetupState setup;
  LcnDestWork work;
};

TEST_F(DestDialogTest, StandardLayoutOpensInTheStoredMode) {
  struct Case {
    std::int32_t mode;
    std::int16_t model;
    bool same;
    int channels;
  } cases[] = {{0, 1, true, 4}, {1, 1, false, 4}, {1, 3, false, 2}};
  for (const auto& c : cases) {
    app.ModelKind = c.model;
    SetSlotChValue(Ctx(), 2, 0, c.mode);
    DestDialogModel m(Ctx(), Standard());
    EXPECT_EQ(m.same, c.same);
    EXPECT_EQ(static_cast<int>(m.chItems.size()), c.channels);
    ASSERT_EQ(static_cast<int>(m.rows.size()), c.channels);
    EXPECT_EQ(m.rows[1], (std::vector<std::string>{"CH 2", "010,000,000,002", "007"}));
    // The boxes of the mode show channel 1's destination as plain numbers.
    EXPECT_EQ(m.boxes[c.same ? 3 : 8], "1");
    EXPECT_EQ(m.boxEnabled[0], c.same);
    EXPECT_EQ(m.boxEnabled[5], !c.same);
    EXPECT_EQ(m.listsEnabled, !c.same);
    EXPECT_EQ(m.chIndex, -1);
    EXPECT_EQ(work.work[1], (DestValues{10, 0, 0, 2, 7}));
  }
}

TEST_F(DestDialogTest, ConfirmWritesTheChannelAndCancelTakesAllBack) {
  DestDialogModel m(Ctx(), Standard());
  m.SelectIndividual();
  EXPECT_FALSE(m.Confirm());  // no channel chosen
  m.PickChannel(2);
  EXPECT_EQ(m.boxes[8], "003");  // picked: three digits
  for (auto [box, text] : {std::pair{5, "192"}, {6, "168"}, {7, "1"}, {8, "20"}, {9, "5"}}) m.SetBox(box, text);
  ASSERT_TRUE(m.Confirm());
  EXPECT_EQ(Get(2), (DestValues{192, 168, 1, 20, 5}));
  EXPECT_EQ(m.rows[2][1], "192.168.001.020");
  m.SetBox(9, "x");
  EXPECT_FALSE(m.Confirm());  // no number: nothing stored
  EXPECT_EQ(Get(2)[4], 5);
  m.Cancel();
  EXPECT_EQ(Get(2), (DestValues{10, 0, 0, 3, 7}));
  EXPECT_EQ(GetSlotChValue(Ctx(), 2, 0), 0);
  EXPECT_EQ(setup.SlotModified[2], 0);
}

// A box holds 0..255: "確定" and "閉じる" refuse another value (or text that
// is no number), naming the box, which takes the focus; nothing is stored.
// An empty box is refused without a word.
TEST_F(DestDialogTest, ABoxOutsideTheRangeIsRefusedAndNamed) {
  const std::string octet = Utf8ToCp932Lossy("宛先IPｱﾄﾞﾚｽは0～255の範囲で入力して下さい。");
  const std::string pa = Utf8ToCp932Lossy("PAは0～255の範囲で入力して下さい。");
  struct Case {
    int box;
    const char* text;
    const std::string* refusal;  // null: stored (or, for an empty box, refused silently)
    bool stored;
  } cases[] = {
      {5, "256", &octet, false}, {8, "-1", &octet, false}, {6, "1x", &octet, false}, {9, "999", &pa, false},
      {9, "-0", nullptr, true},  {5, "255", nullptr, true},  {9, " ", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.box) + " '" + c.text + "'");
    // "確定" of channel 3.
    DestDialogModel m(Ctx(), Standard());
    m.SelectIndividual();
    m.PickChannel(2);
    m.focusBox = -1;
    m.SetBox(c.box, c.text);
    EXPECT_EQ(m.Confirm(), c.stored);
    EXPECT_EQ(m.refusal, c.refusal ? *c.refusal : std::string());
    EXPECT_EQ(m.focusBox, c.refusal ? c.box : -1);
    if (!c.stored) {
      EXPECT_EQ(Get(2), (DestValues{10, 0, 0, 3, 7}));
    }
    m.Cancel();
    // "閉じる" in same mode, the same text in the same-mode box.
    DestDialogModel same(Ctx(), Standard());
    same.SelectSame();
    same.focusBox = -1;
    same.SetBox(c.box - 5, c.text);
    EXPECT_EQ(same.Close(), c.stored ? DestDialogModel::CloseStep::Closed : DestDialogModel::CloseStep::Stay);
    EXPECT_EQ(same.refusal, c.refusal ? *c.refusal : std::string());
    EXPECT_EQ(same.focusBox, c.refusal ? c.box - 5 : -1);
    if (!c.stored) {
      EXPECT_EQ(Get(3), (DestValues{10, 0, 0, 4, 7}));
    }
    same.Cancel();
  }
}

TEST_F(DestDialogTest, ClosingStoresTheModeAndTheDestinations) {
  struct Case {
    const char* what;
    bool individual;       // close in individual mode
    bool equalRows;        // all rows hold one destination
    std::optional<bool> answer;  // the question's answer, when asked
    DestDialogModel::CloseStep step;
    std::int32_t mode;
    DestValues ch3;
  } cases[] = {
      {"same mode: every channel", false, false, std::nullopt, DestDialogModel::CloseStep::Closed, 0, {172, 16, 0, 9, 4}},
      {"individual: the rows", true, false, std::nullopt, DestDialogModel::CloseStep::Closed, 1, {10, 0, 0, 4, 7}},
      {"equal rows, No", true, true, false, DestDialogModel::CloseStep::Stay, 1, {10, 0, 0, 1, 7}},
      {"equal rows, Yes", true, true, true, DestDialogModel::CloseStep::Closed, 0, {10, 0, 0, 1, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setup.SlotModified[2] = 0;
    for (int e = 0; e < 4; ++e) Put(e, c.equalRows ? DestValues{10, 0, 0, 1, 7} : DestValues{10, 0, 0, e + 1, 7});
    SetSlotChValue(Ctx(), 2, 0, c.individual ? 1 : 0);
    DestDialogModel m(Ctx(), Standard());
    if (!c.individual)
      for (auto [box, text] : {std::pair{0, "172"}, {1, "16"}, {2, "0"}, {3, "9"}, {4, "4"}}) m.SetBox(box, text);
    auto step = m.Close();
    if (c.answer) {
      ASSERT_EQ(step, DestDialogModel::CloseStep::Ask);
      step = m.CloseAnswered(*c.answer);
    }
    EXPECT_EQ(step, c.step);
    EXPECT_EQ(GetSlotChValue(Ctx(), 2, 0), c.mode);
    EXPECT_EQ(Get(3), c.ch3);
    EXPECT_EQ(setup.SlotModified[2], c.ch3 != (DestValues{10, 0, 0, c.equalRows ? 1 : 4, 7}) ? kFlagSet : 0);
  }
}

TEST_F(DestDialogTest, ZenginTlsSlotsKeepOneDestination) {
  app.SlotProtocol[2] = 83;
  SetSlotChValue(Ctx(), 2, 0, 1);
  DestDialogModel m(Ctx(), Standard());
  EXPECT_FALSE(m.individualEnabled);
  m.SelectSame();
  EXPECT_TRUE(m.same);
}

// The X.25 layouts: rows by LCGN from the working table; the record is read
// only to prefill the boxes of a chosen mode.
TEST_F(DestDialogTest, X25LayoutListsTheLcnsOfEachLcgn) {
  work.lcgnCounts = {2, 0, 1, 0};
  for (int r = 0; r < 3; ++r) work.work[static_cast<std::size_t>(r)] = {192, 168, 0, r + 1, 3};
  work.dlgFlag = 1;
  SetSlotChValue(Ctx(), 2, 0, 1);
  DestDialogModel m(Ctx(), DestinationOpen{2, 0, DestLayout::X25, &work});
  EXPECT_EQ(work.dlgFlag, 0);
  ASSERT_EQ(m.rows.size(), 3u);
  EXPECT_EQ(m.rows[2], (std::vector<std::string>{" 2", "1", "192,168,000,003", "003"}));
  EXPECT_EQ(m.lcnItems, (std::vector<std::string>{"1", "2"}));
  m.PickLcgn(2);
  EXPECT_EQ(m.boxes[8], "003");
  for (auto [box, text] : {std::pair{5, "1"}, {6, "2"}, {7, "3"}, {8, "4"}, {9, "5"}}) m.SetBox(box, text);
  ASSERT_TRUE(m.Confirm());
  EXPECT_EQ(work.work[2], (DestValues{1, 2, 3, 4, 5}));
  EXPECT_EQ(m.rows[2][2], "001.002.003.004");
  // Closing in same mode: the group zeroed, its first entry set.
  m.SelectSame();
  for (auto [box, text] : {std::pair{0, "9"}, {1, "9"}, {2, "9"}, {3, "9"}, {4, "1"}}) m.SetBox(box, text);
  EXPECT_EQ(m.Close(), DestDialogModel::CloseStep::Closed);
  EXPECT_EQ(work.work[0], (DestValues{9, 9, 9, 9, 1}));
  EXPECT_EQ(work.work[2], DestValues{});
  EXPECT_EQ(GetSlotChValue(Ctx(), 2, 0), 0);
}

// Every LCN row confirmed with one destination, the record still holding
// another: Yes to the question stores the rows' destination for the group.
TEST_F(DestDialogTest, X25YesToOneDestinationStoresTheRowsDestination) {
  for (const auto& [layout, ch] : {std::pair{DestLayout::X25, 0}, std::pair{DestLayout::X25FourChannel, 2}}) {
    SCOPED_TRACE(ch);
    app.SlotProtocol[2] = layout == DestLayout::X25 ? 3 : 5;
    const int start = layout == DestLayout::X25 ? 0 : 16 * ch;
    Put(start, {1, 1, 1, 1, 1});  // the record's entry, read when "同一" is chosen
    work.lcgnCounts = {2, 0, 0, 0};
    work.work[static_cast<std::size_t>(start)] = {7, 7, 7, 7, 7};
    work.work[static_cast<std::size_t>(start + 1)] = {8, 8, 8, 8, 8};
    SetSlotChValue(Ctx(), 2, ch, 1);
    DestDialogModel m(Ctx(), DestinationOpen{2, ch, layout, &work});
    for (int lcn = 0; lcn < 2; ++lcn) {
      m.PickLcn(lcn);
      for (auto [box, text] : {std::pair{5, "10"}, {6, "20"}, {7, "30"}, {8, "40"}, {9, "50"}}) m.SetBox(box, text);
      ASSERT_TRUE(m.Confirm());
    }
    ASSERT_EQ(m.Close(), DestDialogModel::CloseStep::Ask);
    EXPECT_EQ(m.CloseAnswered(true), DestDialogModel::CloseStep::Closed);
    EXPECT_EQ(work.work[static_cast<std::size_t>(start)], (DestValues{10, 20, 30, 40, 50}));
    EXPECT_EQ(work.work[static_cast<std::size_t>(start + 1)], DestValues{});
    EXPECT_EQ(GetSlotChValue(Ctx(), 2, ch), 0);
  }
}

TEST_F(DestDialogTest, FourChannelBoardWorksOnItsChannelsSixteenEntries) {
  app.SlotProtocol[2] = 5;
  app.ExtLcgn = -1;  // (a channel of the board has LCGNs 0 to 3 all the same)
  for (auto& v : work.work) v = {1, 1, 1, 1, 1};
  work.lcgnCounts = {20, 0, 0, 0};  // more than the channel holds
  work.lcgnCounts[15] = 247;        // not one of the channel's LCGNs
  DestDialogModel m(Ctx(), DestinationOpen{2, 1, DestLayout::X25FourChannel, &work});
  EXPECT_EQ(m.frameCaption, "CH2");
  EXPECT_EQ(m.lcgnItems, (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(m.rows.size(), 16u);
  EXPECT_EQ(m.rows.back()[0], " 0");
  EXPECT_EQ(m.Close(), DestDialogModel::CloseStep::Closed);  // same mode (0)
  EXPECT_EQ(work.work[16], (DestValues{1, 1, 1, 1, 1}));
  EXPECT_EQ(work.work[17], DestValues{});
  EXPECT_EQ(work.work[31], DestValues{});
  EXPECT_EQ(work.work[32], (DestValues{1, 1, 1, 1, 1}));
  EXPECT_EQ(work.work[15], (DestValues{1, 1, 1, 1, 1}));
  // In individual mode the list offers the LCNs the grid has rows for, and
  // "確定" on the last of them stores its row.
  SetSlotChValue(Ctx(), 2, 1, 1);
  DestDialogModel k(Ctx(), DestinationOpen{2, 1, DestLayout::X25FourChannel, &work});
  ASSERT_EQ(k.lcnItems.size(), 16u);
  k.PickLcn(15);
  for (int b = 5; b < 10; ++b) k.SetBox(b, "2");
  EXPECT_TRUE(k.Confirm());
  EXPECT_EQ(work.work[31], (DestValues{2, 2, 2, 2, 2}));
  EXPECT_EQ(k.rows[15][2], "002.002.002.002");
}

TEST_F(DestDialogTest, NoLcnOpensInSameModeOnly) {
  SetSlotChValue(Ctx(), 2, 0, 2);
  work.dlgFlag = 1;
  DestDialogModel m(Ctx(), DestinationOpen{2, 0, DestLayout::X25, &work});
  EXPECT_TRUE(m.same);
  EXPECT_FALSE(m.individualEnabled);
  EXPECT_TRUE(m.rows.empty());
  EXPECT_EQ(work.dlgFlag, 1);
  EXPECT_EQ(GetSlotChValue(Ctx(), 2, 0), 0);
}

}  // namespace
}  // namespace kiptel::destins

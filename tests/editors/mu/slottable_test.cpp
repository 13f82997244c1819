#include "app/editors/mu/slottable.h"
#include "tests/editors/mu/images.h"

#include <gtest/gtest.h>

namespace kiptel::mu {
namespace {

class SlotTableTest : public ::testing::Test {
 protected:
  SlotTableTest() : st(&layout) {
    st.SlotLoaded[0] = kFlagSet;
    auto img = st.stdRecords[0].ChImage(0);
    const auto mode = testing::ModeImage(3);
    std::copy(mode.begin(), mode.end(), img.begin());
    // Slot 1: an active LVU in group 1 with FB switch on and two channels.
    Entry(1, {3, 1, 1, 1, 0, 129, 2, 0xA, 3, 0xB, 4, 0xC, 5, 0xD, 6});
    Entry(2, {0, 1, 1, 1, 1, 129, 1});           // not mounted
    Entry(3, {4, 1, 1, 1, 1, 129, 1});           // no board kind
    Entry(4, {5, 0, 2, 1, 1, 129, 2, 1, 2});     // a spare LXU
    Entry(5, {6, 1, 3, 0, 1, 128, 1, 7, 8});     // FB switch off
    st.SlotLoaded[1] = kFlagSet;
    for (int k = 0; k < 4; ++k) PutLE32(st.stdRecords[1].CommonBlock(), kCbIp + 4 * k, k == 0 ? 10 : (k == 3 ? 5 : 0));
    st.TakeMcuSlotImage();
  }
  void Entry(int slot, std::vector<std::uint8_t> bytes) {
    auto img = st.stdRecords[0].ChImage(0);
    std::copy(bytes.begin(), bytes.end(), img.begin() + 512 + 16 * slot);
  }
  std::uint8_t Work(int slot, int byte) const { return st.McuSlotImage[512 + 16 * slot + byte]; }
  std::vector<std::string> Row(const SlotTableSheet& s, int slot) const {
    const auto& r = s.Cells()[static_cast<std::size_t>(slot)];
    return {r.begin() + 1, r.end()};
  }
  static std::vector<std::string> Cps(std::initializer_list<const char*> texts) {
    std::vector<std::string> out;
    for (const char* t : texts) out.push_back(Cp(t));
    return out;
  }

  SlotLayoutArray layout{};
  SetupState st;
};

TEST_F(SlotTableTest, NewFormatRows) {
  SlotTableSheet s(st);
  EXPECT_FALSE(SetupState::AnySet(s.DispAll(true)));
  EXPECT_EQ(Row(s, 1), Cps({"10.0.0.5", "LVU", "本番", "1", "あり", "なし", "あり", "2", "A", "3", "B", "4", "", "", "", ""}));
  EXPECT_EQ(Row(s, 2), Cps({"", "未装着", "", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(Row(s, 3), std::vector<std::string>(16));
  EXPECT_EQ(Row(s, 4), Cps({"0.0.0.0", "LXU", "予備", "2", "", "あり", "あり", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(Row(s, 5), Cps({"0.0.0.0", "LTU", "本番", "3", "なし", "あり", "なし", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(s.Cell(0, kColOwnIp), Cp("　自局IPｱﾄﾞﾚｽ　"));
  EXPECT_EQ(s.Cell(12, 0), Cp("ｽﾛｯﾄC"));
}

TEST_F(SlotTableTest, OldFormatSlotAddressResetOnDisplay) {
  Entry(5, {3, 1, 1, 0, 0, 1, 0x4, 14, 3});  // unit 4, slot address 14, three channels: no room
  Entry(6, {3, 1, 1, 0, 0, 1, 0x4, 13, 3});  // 13 + 3 = 16: fits
  st.TakeMcuSlotImage();
  SlotTableSheet s(st);
  const SlotFlags reset = s.DispAll(false);
  EXPECT_EQ(reset[5], kFlagSet);
  EXPECT_EQ(reset[6], kFlagClear);
  EXPECT_EQ(Work(5, 7), 0);
  EXPECT_EQ(st.stdRecords[0].ChImage(0)[512 + 16 * 5 + 7], 14);  // only the working copy
  EXPECT_FALSE(s.Pending());
  EXPECT_EQ(Row(s, 5), Cps({"0.0.0.0", "LVU", "本番", "1", "なし", "なし", "あり", "3", "4", "0", "4", "1", "4", "2", "", ""}));
  EXPECT_EQ(Row(s, 6)[9], "13");
  EXPECT_EQ(Row(s, 6)[13], "15");
}

TEST_F(SlotTableTest, InputControlsFollowTheRow) {
  SlotTableSheet s(st);
  s.DispAll(true);
  SlotInput in = s.Input(1, true);
  EXPECT_EQ(in.selector, 0);
  EXPECT_EQ(in.ownIp, (std::array<std::string, 4>{"10", "0", "0", "5"}));
  EXPECT_EQ(in.data, (std::array<int, 7>{1, 1, 0, 1, 0, 1, 1}));
  EXPECT_EQ(in.unit, (std::array<int, 4>{10, 11, -1, -1}));
  EXPECT_EQ(in.slotAddr, (std::array<int, 4>{3, 4, -1, -1}));
  for (auto items : in.slotAddrItems) EXPECT_EQ(items, 16);
  EXPECT_TRUE(in.unitEnabled[3]);  // new format: boxes above the total stay open
  EXPECT_FALSE(in.locked);
  in = s.Input(2, true);  // not mounted
  EXPECT_FALSE(in.ownIpEnabled);
  EXPECT_TRUE(in.dataEnabled[0]);
  for (int k = 1; k <= 6; ++k) EXPECT_FALSE(in.dataEnabled[k]) << k;
  in = s.Input(4, true);  // spare
  EXPECT_FALSE(in.dataEnabled[3]);
  EXPECT_FALSE(in.dataEnabled[6]);
  EXPECT_FALSE(in.unitEnabled[0] || in.slotAddrEnabled[0]);
  in = s.Input(5, true);  // FB switch off
  EXPECT_FALSE(in.dataEnabled[6]);
  EXPECT_TRUE(in.dataEnabled[3]);
  EXPECT_FALSE(in.unitEnabled[0]);
  in = s.Input(-1, true);
  EXPECT_EQ(in.selector, -1);
  EXPECT_TRUE(in.keepAddresses);
  // Old format, three channels: the lists leave room for every channel.
  Entry(7, {3, 1, 1, 0, 0, 1, 0x2, 5, 3});
  st.TakeMcuSlotImage();
  s.DispAll(false);
  in = s.Input(7, false);
  EXPECT_TRUE(in.locked);
  EXPECT_EQ(in.slotAddrItems[0], 14);
  EXPECT_EQ(in.slotAddrItems[1], 15);
  EXPECT_EQ(in.slotAddrItems[2], 16);
  EXPECT_EQ(in.slotAddrItems[3], 0);
  EXPECT_FALSE(in.unitEnabled[3] || in.slotAddrEnabled[3]);
  EXPECT_EQ(in.slotAddr, (std::array<int, 4>{5, 6, 7, -1}));
}

TEST_F(SlotTableTest, ChoicesReachTheWorkingCopy) {
  SlotTableSheet s(st);
  s.DispAll(true);
  s.ChooseCell(1, kColBoard, Cp("未装着"), true);
  EXPECT_TRUE(s.Pending());
  EXPECT_EQ(Work(1, 0), 0);
  EXPECT_EQ(Work(1, 1), 1);  // the rest of the entry stays
  EXPECT_EQ(Row(s, 1)[1], Cp("未装着"));
  EXPECT_EQ(Row(s, 1)[2], "");
  s.ChooseCell(1, kColBoard, Cp("LVU"), true);
  EXPECT_EQ(Row(s, 1)[2], Cp("本番"));
  s.ChooseCell(1, kColGroup, "C", true);
  EXPECT_EQ(Work(1, 2), 12);
  s.ChooseCell(1, kColFb, Cp("なし"), true);
  EXPECT_EQ(Work(1, 5), 128);
  s.ChooseCell(1, kColFb, Cp("あり"), true);
  EXPECT_EQ(Work(1, 5), 129);
  s.ChooseCell(1, kColUnit1 + 2, "E", true);  // unit of channel 2
  EXPECT_EQ(Work(1, 9), 0xE);
  EXPECT_EQ(st.stdRecords[0].ChImage(0)[512 + 16 + 9], 0xB);  // the record waits for "設定"
}

TEST_F(SlotTableTest, OldFormatStoresChannelOneOnly) {
  SlotTableSheet s(st);
  Entry(7, {3, 1, 1, 0, 0, 1, 0x2, 5, 2});
  st.TakeMcuSlotImage();
  s.DispAll(false);
  s.ChooseCell(7, kColTotal, "3", false);
  EXPECT_EQ(Work(7, 8), 3);
  s.ChooseCell(7, kColUnit1 + 1, "9", false);
  EXPECT_EQ(Work(7, 7), 9);
  s.ChooseCell(7, kColFb, Cp("あり"), false);
  EXPECT_EQ(Work(7, 5), 1);
  EXPECT_EQ(Work(7, 9), 0);  // channels 2 to 4 are never stored
  EXPECT_EQ(Work(7, 10), 0);
}

TEST_F(SlotTableTest, OwnAddressesGoToTheSlotsOnCommit) {
  SlotTableSheet s(st);
  s.DispAll(true);
  st.SlotDefaultIp[4][1] = 77;
  s.TypeOwnIp(4, {"172", "16", "0", "9"});
  s.TypeOwnIp(5, {"10", "", "1", "2"});
  EXPECT_EQ(s.Cell(5, kColOwnIp), "10..1.2");
  // Slot 4's record already has a mask; slot 5 none.
  PutLE32(st.stdRecords[4].CommonBlock(), kCbMskAdr, 255);
  s.Commit(true);
  EXPECT_EQ(st.SlotDefaultIpValid[4], kFlagSet);
  EXPECT_EQ(st.SlotDefaultIpValid[5], kFlagClear);
  EXPECT_EQ(st.SlotDefaultIp[5][0], 10);
  EXPECT_EQ(st.SlotDefaultIp[5][2], 1);
  EXPECT_EQ(st.SlotDefaultIp[5][3], 2);
  const auto cb4 = st.stdRecords[4].CommonBlock();
  EXPECT_EQ(GetLE32(cb4, kCbIp), 172u);
  EXPECT_EQ(GetLE32(cb4, kCbIp + 12), 9u);
  EXPECT_EQ(GetLE32(cb4, kCbMskAdr), 255u);
  EXPECT_EQ(GetLE32(cb4, kCbMskAdr + 4), 0u);  // kept as it was
  EXPECT_EQ(GetLE32(st.stdRecords[5].CommonBlock(), kCbIp), 0u);  // not all four typed
  EXPECT_EQ(st.SlotModified[0], kFlagSet);
  EXPECT_EQ(st.SlotModified[4], kFlagClear);
  EXPECT_FALSE(s.Pending());
  // Both record layouts of slot 0 carry the table.
  for (std::size_t k = kTableFirst; k < kTableEnd; ++k) {
    ASSERT_EQ(st.stdRecords[0].ChImage(0)[k], st.McuSlotImage[k]) << k;
    ASSERT_EQ(st.x25Records[0].ChImage(0)[k], st.McuSlotImage[k]) << k;
  }
}

// A number beyond an octet (the cell holds what was typed) gives the slot
// 255, as every octet box does: no octet of a record above a byte.
TEST_F(SlotTableTest, OwnAddressOctetsAreHeldToAByte) {
  SlotTableSheet s(st);
  s.DispAll(true);
  s.TypeOwnIp(4, {"999", "256", "255", "0"});
  EXPECT_EQ(s.Cell(4, kColOwnIp), "999.256.255.0");
  s.Commit(true);
  EXPECT_EQ(st.SlotDefaultIp[4], (std::array<std::int16_t, 4>{255, 255, 255, 0}));
  EXPECT_EQ(st.SlotDefaultIpValid[4], kFlagSet);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(GetLE32(st.stdRecords[4].CommonBlock(), kCbIp + 4 * static_cast<std::size_t>(k)), k < 3 ? 255u : 0u) << k;
}

TEST_F(SlotTableTest, ClassfulMaskForAnAddressWithoutMask) {
  SlotTableSheet s(st);
  s.DispAll(true);
  const std::pair<const char*, std::array<std::uint32_t, 4>> cases[] = {
      {"10", {255, 0, 0, 0}}, {"172", {255, 255, 0, 0}}, {"192", {255, 255, 255, 0}}};
  for (auto [first, mask] : cases) {
    PutLE32(st.stdRecords[4].CommonBlock(), kCbMskAdr, 0);
    for (int k = 1; k < 4; ++k) PutLE32(st.stdRecords[4].CommonBlock(), kCbMskAdr + 4 * k, 0);
    s.TypeOwnIp(4, {first, "1", "1", "1"});
    s.Commit(true);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(GetLE32(st.stdRecords[4].CommonBlock(), kCbMskAdr + 4 * k), mask[k]) << first;
  }
}

TEST_F(SlotTableTest, GroupChecks) {
  SlotTableSheet s(st);
  Entry(6, {3, 0, 1, 0, 0, 128});  // a spare LVU in group 1 beside slot 1
  Entry(8, {3, 0, 1, 0, 0, 128});  // and another
  st.TakeMcuSlotImage();
  s.DispAll(true);
  EXPECT_EQ(s.CheckInput(), 20016);
  EXPECT_EQ(SlotTableSheet::CheckCommitted(st), 20016);
  Entry(8, {5, 1, 1, 0, 0, 128});  // an LXU in group 1
  st.TakeMcuSlotImage();
  s.DispAll(true);
  EXPECT_EQ(s.CheckInput(), 20017);
  EXPECT_EQ(SlotTableSheet::CheckCommitted(st), 20017);
  // HCU and HMU in one group: only the table being edited groups them.
  Entry(6, {0}), Entry(8, {0});
  Entry(9, {9, 1, 6, 0, 0, 128});
  Entry(10, {10, 1, 6, 0, 0, 128});
  st.TakeMcuSlotImage();
  s.DispAll(true);
  EXPECT_EQ(SlotTableSheet::CheckCommitted(st), 0);
  EXPECT_EQ(s.CheckInput(), 20017);
  // Slot 0's first channel in another line mode: no check.
  st.stdRecords[0].ChImage(0)[106] = 0;
  EXPECT_EQ(s.CheckInput(), 0);
}

TEST_F(SlotTableTest, CancelGivesBackTheOwnAddresses) {
  SlotTableSheet s(st);
  s.DispAll(true);
  st.SlotDefaultIp[4] = {1, 2, 3, 4};
  st.SlotDefaultIpValid[4] = kFlagSet;
  s.TypeOwnIp(4, {"9", "9", "9", "9"});
  s.ChooseCell(4, kColGroup, "3", true);  // ChangeSlot takes the typed address over
  EXPECT_EQ(st.SlotDefaultIp[4][0], 9);
  // Full-width digits, as an input method types them, are the digits the
  // boxes show; the cell keeps the boxes' texts.
  s.TypeOwnIp(4, {Cp("１７２"), "16", Cp("０"), "9"});
  EXPECT_EQ(s.Cell(4, kColOwnIp), Cp("１７２.16.０.9"));
  s.ChooseCell(4, kColGroup, "2", true);
  EXPECT_EQ(st.SlotDefaultIp[4], (std::array<std::int16_t, 4>{172, 16, 0, 9}));
  EXPECT_EQ(st.SlotDefaultIpValid[4], kFlagSet);
  s.Cancel();
  EXPECT_FALSE(s.Pending());
  EXPECT_EQ(st.SlotDefaultIp[4], (std::array<std::int16_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(st.SlotDefaultIpValid[4], kFlagSet);
  EXPECT_EQ(Work(4, 2), 2);
  // Without pending edits nothing is given back.
  st.SlotDefaultIpValid[4] = kFlagClear;
  s.Cancel();
  EXPECT_EQ(st.SlotDefaultIpValid[4], kFlagClear);
}

TEST_F(SlotTableTest, PrintsTwoBlocks) {
  SlotTableSheet s(st);
  s.DispAll(true);
  const auto lines = s.PrintLines();
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[13], "");
  // Column 0 ("　 　", 5 bytes) is 6 wide; "　自局IPｱﾄﾞﾚｽ　" (15 bytes) 16.
  EXPECT_EQ(lines[1].substr(0, 6), Cp("ｽﾛｯﾄ1") + " ");
  EXPECT_EQ(lines[1].substr(6, 16), "10.0.0.5" + std::string(8, ' '));
  EXPECT_EQ(lines[14].substr(6, 7), Cp("FBｽｲｯﾁ") + " ");
}

}  // namespace
}  // namespace kiptel::mu

#include "app/sheets/slotcopy.h"

#include "platform/cp932.h"
#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kiptel {
namespace {

class SlotCopyTest : public ::testing::Test {
 protected:
  // The setup state takes a pointer to the layout flags in app, so app must be declared before
  // setup and outlive it.
  SlotCopyTest() : setup(&app.SlotLayoutX25) {
    app.AppTitle = "T";
    app.SlotRange = {0, 12};
  }
  void SetCode(int slot, int code) {
    app.SlotProtocol[static_cast<std::size_t>(slot)] = SlotProtocolForCode(code);
    app.SlotLayoutX25[static_cast<std::size_t>(slot)] = LayoutX25ForCode(code);
    app.ini.SlotTable[static_cast<std::size_t>(slot)].itejun = static_cast<std::int16_t>(code);
  }
  // The step of 7 makes neighbouring bytes differ, and two different seeds give different bytes at
  // every offset, so a byte that was wrongly copied or wrongly kept shows up.
  void Fill(int slot, std::uint8_t seed) {
    auto b = setup.Record(slot).Bytes();
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  }
  SetupCtx Ctx() { return {app, setup, &dialogs}; }

  AppState app;
  SetupState setup;
  testing::FakeDialogs dialogs;
};

TEST_F(SlotCopyTest, SlotCopyKeepsOwnAddressAndSlotBytes) {
  SetCode(1, 0);
  SetCode(2, 0);
  Fill(1, 1);
  Fill(2, 100);
  app.CurSlot = 1;
  const std::vector<std::uint8_t> before(setup.Record(2).Bytes().begin(), setup.Record(2).Bytes().end());
  ASSERT_EQ(RunSlotCopy(Ctx(), 2, nullptr), 0);  // position 2 = slot 2
  const auto to = setup.Record(2).Bytes();
  const auto from = setup.Record(1).Bytes();
  const std::size_t ext = kRecOffExtAreaStd;
  for (std::size_t i = 0; i < to.size(); ++i) {
    // The first 16 bytes of the common block are the slot's own address, four 32-bit octets.
    // Together with the first 80 bytes of the extension area they must survive the copy;
    // everything else comes from the source.
    const bool ownIp = i >= kRecOffCommonBlock && i < kRecOffCommonBlock + 16;
    const bool slotBytes = i >= ext && i < ext + 80;
    ASSERT_EQ(to[i], (ownIp || slotBytes) ? before[i] : from[i]) << "offset " << i;
  }
  EXPECT_EQ(setup.SlotLoaded[2], kFlagSet);
  EXPECT_EQ(setup.SlotModified[2], kFlagSet);
  EXPECT_EQ(setup.SlotCopyMark[2], kFlagSet);
  EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(SlotCopyTest, SlotCopyTakesValidDefaultAddress) {
  SetCode(1, 0);
  SetCode(3, 0);
  app.CurSlot = 1;
  setup.SlotDefaultIp[3] = {192, 168, 1, 3};
  setup.SlotDefaultIpValid[3] = kFlagSet;
  ASSERT_EQ(RunSlotCopy(Ctx(), 3, nullptr), 0);
  const auto cb = setup.Record(3).CommonBlock();
  EXPECT_EQ(GetLE32(cb, 0), 192u);
  EXPECT_EQ(GetLE32(cb, 12), 3u);
}

// Each case is turned down with the same code, without a question and without touching the target
// record or its modified mark. Position 13 lies just past the range of 0 to 12, and code 82 can be
// neither source nor target when the other side is code 0.
TEST_F(SlotCopyTest, Refusals) {
  struct Case {
    const char* name;
    int srcCode, dstCode, position;
    bool dstX25;
  } cases[] = {
      {"none chosen", 0, 0, -1, false},
      {"itself", 0, 0, 1, false},
      {"custom to BSC", 82, 0, 2, false},
      {"BSC to custom", 0, 82, 2, false},
      {"past the range", 0, 0, 13, false},
      {"layouts differ", 0, 4, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCode(1, c.srcCode);
    SetCode(2, c.dstCode);
    app.CurSlot = 1;
    Fill(2, 9);
    const std::vector<std::uint8_t> before(setup.Record(2).Bytes().begin(), setup.Record(2).Bytes().end());
    EXPECT_EQ(RunSlotCopy(Ctx(), c.position, nullptr), kResultCopyBadDest);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), setup.Record(2).Bytes().begin()));
    EXPECT_EQ(setup.SlotModified[2], kFlagClear);
  }
  EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(SlotCopyTest, OtherProtocolAsksFirst) {
  for (std::int16_t answer : {kAnswerNo, kAnswerYes}) {
    SetCode(1, 0);
    SetCode(2, 7);
    Fill(1, 1);
    // Cleared on each pass so that the flag afterwards tells whether this pass copied.
    setup.SlotLoaded[2] = kFlagClear;
    app.CurSlot = 1;
    dialogs.Clear();
    dialogs.ExpectMessage(answer);
    const std::int32_t rc = RunSlotCopy(Ctx(), 2, nullptr);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text, CopyOtherProtocolQuestion());
    EXPECT_EQ(dialogs.messages()[0].defaultButton, 1);
    EXPECT_EQ(rc, answer == kAnswerYes ? 0 : kResultCopyDeclined);
    EXPECT_EQ(setup.SlotLoaded[2], answer == kAnswerYes ? kFlagSet : kFlagClear);
  }
}

// Writes each hook call into one string with its numbers run together, so a comparison checks the
// calls, their arguments and their order. "ztcp12;" is a copy from slot 1 to 2, and "inopt113;" is
// slot 1, channel index 1 to 3.
struct PackageLog : CopyPackageHooks {
  std::string log;
  void CopyZtcpExt(int s, int d) override { log += "ztcp" + std::to_string(s) + std::to_string(d) + ";"; }
  void CopyJournalKeys(int s, int d) override { log += "jnl" + std::to_string(s) + std::to_string(d) + ";"; }
  void ClearJournalKeys(int d) override { log += "jnlclr" + std::to_string(d) + ";"; }
  void CopyCusText(int s, int d) override { log += "cus" + std::to_string(s) + std::to_string(d) + ";"; }
  void CopyZtlsExt(int s, int d) override { log += "ztls" + std::to_string(s) + std::to_string(d) + ";"; }
  void CopyChannelInOpt(int slot, int s, int t) override {
    log += "inopt" + std::to_string(slot) + std::to_string(s) + std::to_string(t) + ";";
  }
};

TEST_F(SlotCopyTest, PackagesFollowTheCodes) {
  // Journal keys are copied only from 81 to 81 and cleared where the target is 8; from 8 to 81
  // they are left alone. The crypt state moves in the cases that also copy the ztcp extension.
  struct Case {
    int src, dst;
    const char* log;
    bool crypt;
  } cases[] = {
      {8, 8, "ztcp12;jnlclr2;", true},   {8, 81, "ztcp12;", true},        {81, 81, "ztcp12;jnl12;", true},
      {81, 8, "ztcp12;jnlclr2;", true},  {82, 82, "cus12;", false},      {83, 83, "ztls12;", false},
      {0, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.src) + "->" + std::to_string(c.dst));
    SetCode(1, c.src);
    SetCode(2, c.dst);
    app.CurSlot = 1;
    app.ZgCryptState[1].Mode = 2;
    // Put back for each case, since an earlier copy may have left 2 here.
    app.ZgCryptState[2].Mode = 0;
    PackageLog hooks;
    // Cases with two different codes, such as 8 to 81, may ask before copying.
    dialogs.AnswerAllMessages(kAnswerYes);
    ASSERT_EQ(RunSlotCopy(Ctx(), 2, &hooks), 0);
    EXPECT_EQ(hooks.log, c.log);
    EXPECT_EQ(app.ZgCryptState[2].Mode, c.crypt ? 2 : 0);
  }
}

TEST_F(SlotCopyTest, ChannelCopyStandard) {
  SetCode(1, 0);
  app.CurSlot = 1;
  Fill(1, 3);
  auto& rec = setup.Record(1);
  const std::vector<std::uint8_t> ch0(rec.ChImage(0).begin(), rec.ChImage(0).end());
  const std::vector<std::uint8_t> ch1(rec.ChImage(1).begin(), rec.ChImage(1).end());
  // CH1 -> CH3
  ASSERT_EQ(RunChannelCopy(Ctx(), 0, 2, nullptr), 0);
  // Byte 5 is the channel's own number, counted from 1, so CH3 keeps 3 whatever the source holds.
  for (std::size_t i = 0; i < kChImageSize; ++i) ASSERT_EQ(rec.ChImage(2)[i], i == 5 ? 3 : ch0[i]) << i;
  // CH2 -> CH1 keeps the line settings of CH1
  ASSERT_EQ(RunChannelCopy(Ctx(), 1, 0, nullptr), 0);
  for (std::size_t i = 0; i < kChImageSize; ++i) {
    // Bytes 369 to 371 stay as they were when CH1 is the target. The copy to CH3 above took them
    // from the source.
    const bool line = i >= 369 && i <= 371;
    ASSERT_EQ(rec.ChImage(0)[i], i == 5 ? 1 : (line ? ch0[i] : ch1[i])) << i;
  }
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
}

TEST_F(SlotCopyTest, ChannelCopyZenginKeepsBytesAndCopiesInOpt) {
  SetCode(1, 8);
  app.CurSlot = 1;
  Fill(1, 5);
  auto& rec = setup.Record(1);
  const std::vector<std::uint8_t> t(rec.ChImage(3).begin(), rec.ChImage(3).end());
  PackageLog hooks;
  ASSERT_EQ(RunChannelCopy(Ctx(), 1, 3, &hooks), 0);
  // These four bytes belong to the target channel and keep the values saved in t.
  for (std::size_t i = 132; i < 136; ++i) EXPECT_EQ(rec.ChImage(3)[i], t[i]);
  EXPECT_EQ(rec.ChImage(3)[5], 4);
  EXPECT_EQ(hooks.log, "inopt113;");
}

TEST_F(SlotCopyTest, ChannelCopyFourChannelX25) {
  SetCode(1, 5);
  app.CurSlot = 1;
  Fill(1, 7);
  auto& rec = setup.Record(1);
  ASSERT_TRUE(rec.IsX25());
  const std::vector<std::uint8_t> s(rec.ChImage(1).begin(), rec.ChImage(1).end());
  ASSERT_EQ(RunChannelCopy(Ctx(), 1, 3, nullptr), 0);
  // In this layout byte 5 of the fourth channel is 0x31, not the plain 4 of the standard layout.
  EXPECT_EQ(rec.ChImage(3)[5], 0x31);
  for (std::size_t i = 0; i < kX25ChImageSize; ++i)
    if (i != 5) {
      ASSERT_EQ(rec.ChImage(3)[i], s[i]) << i;
    }
  const auto cb = rec.CommonBlock();
  // The channel's 16 destination entries go along with its image: index 1 starts at entry 16,
  // index 3 at entry 48.
  for (std::size_t i = 0; i < 16 * kDestEntrySize; ++i)
    ASSERT_EQ(cb[kCbDest + 48 * kDestEntrySize + i], cb[kCbDest + 16 * kDestEntrySize + i]);
}

TEST_F(SlotCopyTest, ChannelCopyRefusals) {
  app.CurSlot = 1;
  SetCode(1, 0);
  // This model has two channels, so target index 2 is refused in the last case although the
  // standard model accepts it.
  app.ModelKind = kModelTq5130;
  struct Case {
    int src, dst;
    std::int32_t rc;
  } cases[] = {{-1, 1, kResultCopyBadSource}, {0, -1, kResultCopyBadDest}, {1, 1, kResultCopyBadDest},
               {0, 2, kResultCopyBadDest}};
  for (const Case& c : cases) EXPECT_EQ(RunChannelCopy(Ctx(), c.src, c.dst, nullptr), c.rc);
  EXPECT_EQ(setup.SlotModified[1], kFlagClear);
}

TEST(CopyTexts, ListsAndStatus) {
  EXPECT_EQ(ChannelCopyList(kModelTq5130).size(), 2u);
  EXPECT_EQ(ChannelCopyList(kModelTq5180).back().text, "CH4");
  const auto slots = SlotCopyList({13, 14});
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(slots[0].value, 13);
  EXPECT_EQ(SlotCopyList({0, 12}).front().text, "MCU");
  // Slot numbers and printed names differ: 0 is MCU, 10 and 12 are A and C, and on model 2 slots
  // 13 and 14 print as 2 and 3. Mode 1 is a channel copy, whose indexes count from 0 while the
  // text counts from 1.
  struct Case {
    int src, dst, mode;
    std::int16_t model;
    const char* utf8;
  } cases[] = {
      {1, 10, 0, 1, "ｽﾛｯﾄ1→A OK"},
      {0, 12, 0, 1, "MCU→C OK"},
      {1, 0, 0, 1, "ｽﾛｯﾄ1→MCU OK"},
      {13, 14, 0, 2, "ｽﾛｯﾄ2→3 OK"},
      {0, 2, 1, 1, "CH1→3 OK"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Cp932ToUtf8Lossy(CopyEndText(c.src, c.dst, c.mode, c.model)), c.utf8);
  EXPECT_EQ(Cp932ToUtf8Lossy(CopyDestHeading(true)), "ｺﾋﾟｰ先 ｽﾛｯﾄ");
}

}  // namespace
}  // namespace kiptel

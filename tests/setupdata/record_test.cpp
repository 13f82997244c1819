/*
 * Checks how the setup record of one slot is laid out in bytes, and how the setup state reads and
 * writes its fields. A record has a standard and an X.25 size, and the state picks between two
 * tables of them by the slot's layout flag. Tests with a SetupEnv own their state, set a protocol
 * where the X.25 layout matters, and compare the accessors with the raw record bytes. The last
 * test works on the program-wide state instead, so it clears that state again at its end.
 */
#include "app/setupdata/record.h"
#include "app/setupdata/slot_state.h"
#include "tests/setupdata/setup_env.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

using setup_test::SetupEnv;
using setup_test::Sj;

// The parts follow one another without gaps: 4 + 6712 = 6716 starts the first channel, four
// channels of 1024 reach 10812, and 3072 more make 13884. With channels of 4096 the extension area
// starts at 23100 and the record ends at 26172.
TEST(SetupRecord, SizesAndOffsets) {
  SetupSlotRecord std(false), x25(true);
  EXPECT_EQ(std.Size(), 13884u);
  EXPECT_EQ(x25.Size(), 26172u);
  const auto base = [](const SetupSlotRecord& r, std::span<const std::uint8_t> s) {
    return static_cast<std::size_t>(s.data() - r.Bytes().data());
  };
  EXPECT_EQ(base(std, std.CommonBlock()), 4u);
  EXPECT_EQ(std.CommonBlock().size(), 6712u);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(base(std, std.ChImage(ch)), 6716u + 1024u * ch);
    EXPECT_EQ(base(x25, x25.ChImage(ch)), 6716u + 4096u * ch);
  }
  EXPECT_EQ(base(std, std.ExtArea()), 10812u);
  EXPECT_EQ(base(x25, x25.ExtArea()), 23100u);
  EXPECT_EQ(std.ExtArea().size(), 3072u);
  EXPECT_THROW(std.ChImage(4), SetupRangeError);
  EXPECT_THROW(std.ChImage(-1), SetupRangeError);
}

TEST(SetupRecord, ProtocolCodeIsLittleEndianWithZeroPad) {
  SetupSlotRecord r(false);
  r.SetProtocolCode(0x0153);
  EXPECT_EQ(r.Bytes()[0], 0x53);
  EXPECT_EQ(r.Bytes()[1], 0x01);
  EXPECT_EQ(r.Bytes()[2], 0);
  EXPECT_EQ(r.Bytes()[3], 0);
  // The code is signed when read back, so -1 must survive the trip through the bytes.
  r.SetProtocolCode(-1);
  EXPECT_EQ(r.ProtocolCode(), -1);
}

TEST(SetupRecord, ByteHelpersAreBoundsChecked) {
  std::array<std::uint8_t, 6> buf{};
  PutLE32(buf, 2, 0x11223344);
  EXPECT_EQ(buf[2], 0x44);
  EXPECT_EQ(buf[5], 0x11);
  EXPECT_EQ(GetLE32(buf, 2), 0x11223344u);
  // Four bytes from offset 3 would end at index 6, one past the last of this buffer.
  EXPECT_THROW(GetLE32(buf, 3), SetupRangeError);
  EXPECT_THROW(PutLE16(buf, 5, 1), SetupRangeError);
  EXPECT_THROW(GetU8(buf, 6), SetupRangeError);
  EXPECT_THROW(SubSpan(std::span<std::uint8_t>(buf), 4, 3), SetupRangeError);
  // This offset plus 2 wraps round to 1, so a check on the plain sum would let it through.
  EXPECT_THROW(GetLE16(buf, static_cast<std::size_t>(-1)), SetupRangeError);
}

TEST(SetupRecord, Bcd) {
  struct Case {
    std::uint8_t in, bcd;
  };
  // Two decimal digits fit in a byte: 123 loses its hundreds and gives 0x23.
  for (Case c : {Case{0, 0x00}, Case{45, 0x45}, Case{99, 0x99}, Case{123, 0x23}}) EXPECT_EQ(ByteToBcd(c.in), c.bcd);
  EXPECT_EQ(BcdToByte(0x45), 45);
  EXPECT_EQ(BcdToByte(0x59), 59);
  // Nibbles above 9 are not refused: 0xAF gives 10 * 10 + 15 = 115.
  EXPECT_EQ(BcdToByte(0xAF), 115);
}

TEST(SlotState, LayoutPicksTheTable) {
  SetupEnv e;
  e.SetProtocol(3, 5);
  EXPECT_TRUE(e.setup.Record(3).IsX25());
  EXPECT_EQ(&e.setup.Record(3), &e.setup.x25Records[3]);
  EXPECT_EQ(&e.setup.Record(2), &e.setup.stdRecords[2]);
  // Codes 3 and 4 trade places as slot protocols, so a code has to be mapped before it is compared
  // with one.
  EXPECT_EQ(SlotProtocolForCode(3), 4);
  EXPECT_EQ(SlotProtocolForCode(4), 3);
  EXPECT_EQ(SlotProtocolForCode(81), 81);
  EXPECT_THROW(e.setup.Record(15), SetupRangeError);
  EXPECT_THROW(e.setup.Record(-1), SetupRangeError);
}

TEST(SlotState, ChParamByteLimitsFollowLayout) {
  SetupEnv e;
  e.SetProtocol(4, 4);
  e.setup.stdRecords[1].ChImage(0)[1023] = 7;
  EXPECT_EQ(e.setup.GetChParamByte(1, 1023), 7);
  // The limit is the channel size of the slot's own layout: 1024 is refused here but valid for
  // slot 4 below.
  EXPECT_THROW(e.setup.GetChParamByte(1, 1024), SetupRangeError);
  e.setup.x25Records[4].ChImage(0)[1024] = 9;
  EXPECT_EQ(e.setup.GetChParamByte(4, 1024), 9);
  EXPECT_THROW(e.setup.GetChParamByte(4, 4096), SetupRangeError);
}

TEST(SlotState, ExtIpAddr) {
  SetupEnv e;
  std::array<std::uint8_t, 4> ip{9, 9, 9, 9};
  // The result is 0 for an all-zero address and -1 for one with a byte set; the output is
  // overwritten either way.
  EXPECT_EQ(e.setup.GetExtIpAddr(2, 40, ip), 0);
  EXPECT_EQ(ip, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  e.setup.SetExtByte(2, 43, 1);
  EXPECT_EQ(e.setup.GetExtIpAddr(2, 40, ip), -1);
  EXPECT_EQ(ip[3], 1);
  // Offsets 3068 to 3071 are the last four of the area, so 3069 would run one byte past it.
  EXPECT_EQ(e.setup.SetExtIpAddr(2, 3068, {1, 2, 3, 4}), -1);
  EXPECT_EQ(e.setup.Record(2).ExtArea()[3071], 4);
  EXPECT_THROW(e.setup.SetExtIpAddr(2, 3069, {1, 2, 3, 4}), SetupRangeError);
}

TEST(SlotState, ExtStrings) {
  SetupEnv e;
  auto ext = e.setup.Record(1).ExtArea();
  std::fill(ext.begin(), ext.end(), 0xEE);
  e.setup.SetExtString(1, 100, "AB", 5);
  EXPECT_EQ(std::vector<std::uint8_t>(ext.begin() + 100, ext.begin() + 106),
            (std::vector<std::uint8_t>{0x41, 0x42, 0, 0, 0, 0xEE}));
  e.setup.SetExtString(1, 100, "ABCDEFG", 5);
  EXPECT_EQ(std::string(ext.begin() + 100, ext.begin() + 106), "ABCDE\xEE");

  // The width of 255 leaves out the length byte: the text field runs from 11 to 265, and 266 must
  // stay untouched.
  e.setup.SetExtLenString(1, 10, "ABC", 255);
  EXPECT_EQ(ext[10], 3);
  EXPECT_EQ(std::string(ext.begin() + 11, ext.begin() + 14), "ABC");
  EXPECT_TRUE(std::all_of(ext.begin() + 14, ext.begin() + 266, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(ext[266], 0xEE);
  std::string text = "stale";
  EXPECT_EQ(e.setup.GetExtLenString(1, 10, text), -1);
  EXPECT_EQ(text, "ABC");

  // Two bytes per double-byte character against the field width.
  const std::string kanji = Sj("日本");
  e.setup.SetExtLenString(1, 300, kanji, 3);
  // The length byte holds the text's full 4 bytes although the width keeps the first 3.
  EXPECT_EQ(ext[300], 4);
  EXPECT_EQ(std::string(ext.begin() + 301, ext.begin() + 304), kanji.substr(0, 3));

  // A text over 255 bytes is cut to 255 at a character boundary.
  e.setup.SetExtLenString(1, 600, std::string(254, 'a') + Sj("日"), 255);
  // The text has 256 bytes; a cut at 255 would leave half of the last character, so 254 remain.
  EXPECT_EQ(ext[600], 254);

  e.setup.SetExtByte(1, 0, 0);
  text.clear();
  e.setup.GetExtLenString(1, 0, text);
  EXPECT_EQ(text, "");
  // The check covers the field width, not the text: "AB" would fit, but a width of 3 needs offset
  // 3072 too.
  EXPECT_THROW(e.setup.SetExtString(1, 3070, "AB", 3), SetupRangeError);
  EXPECT_THROW(e.setup.GetExtString(1, 3071, text, 2), SetupRangeError);
}

TEST(SlotState, ExtWordAndEnableFlag) {
  SetupEnv e;
  e.setup.SetExtWord(5, 20, 0x1234);
  EXPECT_EQ(e.setup.Record(5).ExtArea()[20], 0x34);
  EXPECT_EQ(e.setup.Record(5).ExtArea()[21], 0x12);
  std::int16_t w = 0;
  e.setup.GetExtWord(5, 20, w);
  EXPECT_EQ(w, 0x1234);
  EXPECT_THROW(e.setup.SetExtWord(5, 3071, 1), SetupRangeError);

  // A reference into the record, so each check below sees what the setter stored.
  auto& b = e.setup.Record(5).ExtArea()[kExtOffPowerOnTrap];
  e.setup.SetExtEnableFlag(5, 1);
  EXPECT_EQ(b, 255);
  e.setup.SetExtEnableFlag(5, 0);
  EXPECT_EQ(b, 0);
  // 77 is neither of the flag's stored values, so it shows that -1 writes nothing.
  b = 77;
  e.setup.SetExtEnableFlag(5, -1);
  EXPECT_EQ(b, 77);
}

TEST(SlotState, McuImageAndReset) {
  SetupEnv e;
  e.setup.stdRecords[0].ChImage(0)[7] = 42;
  e.setup.TakeMcuSlotImage();
  EXPECT_EQ(e.setup.McuSlotImage[7], 42);
  e.setup.SlotLoaded[3] = kFlagSet;
  e.setup.SlotSource[3] = "KOB";
  EXPECT_TRUE(SetupState::AnySet(e.setup.SlotLoaded));
  e.setup.Reset();
  EXPECT_FALSE(SetupState::AnySet(e.setup.SlotLoaded));
  EXPECT_EQ(e.setup.SlotSource[3], "");
  EXPECT_EQ(e.setup.stdRecords[0].ChImage(0)[7], 0);
  EXPECT_TRUE(e.setup.x25Records[0].IsX25());
  // Reset must keep the pointer to the app's layout flags, or this later change would not reach
  // Record.
  e.SetProtocol(2, 4);
  EXPECT_TRUE(e.setup.Record(2).IsX25());  // still bound to the layout
}

TEST(SlotState, SourceTextOfDefaults) { EXPECT_EQ(kSlotSourceDefaults, Sj("ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ")); }

}  // namespace
}  // namespace kiptel

namespace kiptel {
namespace {

TEST(SlotState, ProgramInstanceFollowsRunState) {
  ResetAppState();
  App().SlotLayoutX25[2] = 1;
  App().CurSlot = 2;
  // Setup is qualified because the gtest base class has a member of that name, which would be
  // found first inside a test body.
  EXPECT_TRUE(kiptel::Setup().Record(2).IsX25());
  // No slot is passed: the call acts on CurSlot, here 2, and so on its X.25 record.
  SetExtEnableFlag(1);
  EXPECT_EQ(kiptel::Setup().x25Records[2].ExtArea()[kExtOffPowerOnTrap], 255);
  kiptel::Setup().x25Records[2].CommonBlock()[0] = 9;
  std::array<std::uint8_t, kCommonBlockSize> cb{};
  GetCurCommonBlock(cb);
  EXPECT_EQ(cb[0], 9);
  kiptel::Setup().Reset();
  ResetAppState();
}

}  // namespace
}  // namespace kiptel

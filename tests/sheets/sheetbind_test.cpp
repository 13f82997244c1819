/*
 * Tests the conversions between a sheet's typed text, its list positions and the bytes of a slot
 * record. Typed text is read as a decimal or hex number, ApplyRange brings such a number into its
 * item's range, and DisplayText turns a stored value back into text. WriteField and ReadField move
 * numbers into and out of the record. The item tests find their subject by control name through
 * Item().
 */
#include "app/sheets/netsheet.h"
#include "app/sheets/sheetbind.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace kiptel {
namespace {

TEST(SheetCodec, WholeNumberReadsLeadingNumberRoundingHalvesToEven) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> want;
  };
  // Overflow differs by sign: a number too large gives no value, one too small gives one less than
  // INT32_MIN.
  const Case cases[] = {
      {"12", 12}, {"", 0}, {"abc", 0}, {"7x", 7}, {"2.5", 2}, {"3.5", 4}, {"-5", -5},
      {"1.5", 2}, {"99999999999", std::nullopt}, {"-99999999999", std::int64_t{INT32_MIN} - 1},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeNumber(c.text), c.want) << c.text;
}

TEST(SheetCodec, HexNumberStopsAtFirstNonDigit) {
  EXPECT_EQ(HexNumber("f"), 15);
  EXPECT_EQ(HexNumber("FF"), 255);
  EXPECT_EQ(HexNumber(""), 0);
  EXPECT_EQ(HexNumber("1g"), 1);
  // Reading ends after eight digits, so the 9 is dropped.
  EXPECT_EQ(HexNumber("123456789"), 0x12345678);
}

const SheetItem& Item(std::string_view name) {
  for (const auto& it : Net2Items()) {
    if (it.control == name) return it;
  }
  // A misspelled control name fails the test here.
  throw std::logic_error("no item");
}

// Every plain item of network (2): shown for 0, a stored value, a typed value
// inside, below and above its range.
TEST(SheetCodec, Net2ItemsDecodeEncodeAndRules) {
  struct Case {
    const char* control;
    const char* zeroText;
    std::int64_t stored;
    const char* shown;
    std::int64_t below, belowTo, above, aboveTo;
  };
  // An empty correction target differs by item: txtWinSize goes to the nearer limit, 100 to 256
  // and 30000 to 24576, while txtNet2Data_0 goes to 1460 from either side. The stored 40000 still
  // shows as it is, because DisplayText applies no range.
  const Case cases[] = {
      {"txtTcpRetrySu", "3", 200, "200", 0, 1, 255, 254},
      {"txtWinSize", "6144", 40000, "40000", 100, 256, 30000, 24576},
      {"txtR_ReqRetrySu", "30", 255, "255", 0, 1, 256, 255},
      {"txtNet2Data_0", "1460", 4118, "4118", 100, 1460, 5000, 1460},
      {"txtNet2Data_1", "536", 256, "256", 100, 536, 5000, 536},
      {"txtNet2Data_2", "00", 0x0F, "0F", -1, 0, 256, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    const SheetItem& it = Item(c.control);
    EXPECT_EQ(DisplayText(it, 0), c.zeroText);
    EXPECT_EQ(DisplayText(it, c.stored), c.shown);
    EXPECT_EQ(ApplyRange(it, c.below).value, c.belowTo);
    EXPECT_TRUE(ApplyRange(it, c.below).corrected);
    EXPECT_EQ(ApplyRange(it, c.above).value, c.aboveTo);
    EXPECT_TRUE(ApplyRange(it, std::nullopt).corrected);
    EXPECT_FALSE(ApplyRange(it, it.lo).corrected);
    EXPECT_FALSE(ApplyRange(it, it.hi).corrected);
  }
}

TEST(SheetCodec, OnOffListMapsZeroAnd255Only) {
  const SheetItem& it = Item("cmbArpTable");
  EXPECT_EQ(DisplayIndex(it, 0), 0);
  EXPECT_EQ(DisplayIndex(it, 255), 1);
  EXPECT_EQ(DisplayIndex(it, 1), -1);
  EXPECT_EQ(ListValue(it, 0), 0);
  EXPECT_EQ(ListValue(it, 1), 255);
}

TEST(SheetCodec, FieldsAreLittleEndianAndBounded) {
  SetupSlotRecord rec;
  WriteField(rec, {FieldArea::Ch0, 360, 2}, 4118);
  // 4118 is 0x1016, so the low byte 0x16 comes first.
  EXPECT_EQ(rec.ChImage(0)[360], 0x16);
  EXPECT_EQ(rec.ChImage(0)[361], 0x10);
  EXPECT_EQ(ReadField(rec, {FieldArea::Ch0, 360, 2}), 4118);
  WriteField(rec, {FieldArea::Common, kCbMyPort, 4}, 32767);
  EXPECT_EQ(ReadField(rec, {FieldArea::Common, kCbMyPort, 4}), 32767);
  // The field starts on the block's last byte, so its second byte would lie outside.
  EXPECT_THROW(ReadField(rec, {FieldArea::Common, kCommonBlockSize - 1, 2}), SetupRangeError);
}

}  // namespace
}  // namespace kiptel

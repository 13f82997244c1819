/*
 * Checks the functions behind the MU Com1 sheet on bare channel images. List choices go in through
 * ApplyCom1Choice and AT texts through StoreAtText; the tests then look at the bytes, the cell
 * text and the enabled controls. The two paths meet in the incoming-calls bit, 0x80 of byte 10,
 * and the S0 digit of the main AT text, where a change to one can change the other. CheckSetupCom1
 * is tested last, over four channels.
 */
#include "app/editors/mu/com1.h"
#include "app/editors/mu/parity.h"
#include "tests/editors/mu/images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiptel::mu {
namespace {

using testing::Img;
using testing::ModeImage;
using testing::ValidImage;

// Every list box: each item's stored bits and the cell text that shows them.
TEST(Com1Sheet, EveryListItemStoresAndShowsItsBits) {
  struct Case {
    int box;
    int index;
    std::size_t offset;
    std::uint8_t mask;
    std::uint8_t bits;
    const char* cell;
  };
  // Boxes 0, 5, 6 and 12 have tests of their own below. Speed codes do not follow the list order:
  // index 12 stores 32 and index 13 stores 12.
  const Case cases[] = {
      {1, 0, 15, 0xFF, 0, "50"},         {1, 9, 15, 0xFF, 9, "9600"},    {1, 12, 15, 0xFF, 32, "38.4K"},
      {1, 13, 15, 0xFF, 12, "48K"},      {1, 14, 15, 0xFF, 33, "57.6K"}, {2, 0, 102, 0xF0, 0x70, "7"},
      {2, 1, 102, 0xF0, 0x80, "8"},      {3, 0, 102, 0x03, 0, "なし"},   {3, 1, 102, 0x03, 1, "奇数"},
      {3, 2, 102, 0x03, 3, "偶数"},      {4, 0, 102, 0x0C, 0x04, "1ﾋﾞｯﾄ"}, {4, 1, 102, 0x0C, 0x08, "1.5ﾋﾞｯﾄ"},
      {4, 2, 102, 0x0C, 0x0C, "2ﾋﾞｯﾄ"}, {7, 0, 17, 0x30, 0x10, "V25bis"}, {7, 1, 17, 0x30, 0x20, "HayesAT"},
      {8, 0, 231, 0x40, 0, "する"},      {8, 1, 231, 0x40, 0x40, "しない"}, {9, 0, 16, 0x04, 0, "しない"},
      {9, 1, 16, 0x04, 0x04, "する"},    {10, 0, 17, 0x0C, 0x08, "ﾄｰﾝ"},  {10, 1, 17, 0x0C, 0x0C, "ﾊﾟﾙｽ"},
      {11, 0, 10, 0x0F, 0, "なし"},      {11, 1, 10, 0x0F, 4, "あり"},    {13, 0, 2, 0x04, 0, "不使用"},
      {13, 1, 2, 0x04, 0x04, "使用"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "box " << c.box << " item " << c.index);
    Img img = ModeImage(8);
    img[c.offset] = static_cast<std::uint8_t>(~c.mask);  // the other bits are kept
    ASSERT_TRUE(ApplyCom1Choice(img, c.box, c.index).handled);
    EXPECT_EQ(img[c.offset] & c.mask, c.bits);
    // For box 2, byte 102 starts as 0x0F, and item 0 must make it 0x7F.
    EXPECT_EQ(img[c.offset] & ~c.mask & 0xFF, static_cast<std::uint8_t>(~c.mask));
    EXPECT_EQ(Com1CellText(Com1ListRow(c.box), img), Cp(c.cell));
    EXPECT_EQ(Com1ListItems(c.box)[static_cast<std::size_t>(c.index)], std::string_view(c.cell));
  }
}

TEST(Com1Sheet, ValuesNoItemNamesShowEmpty) {
  Img img = ModeImage(8);
  img[15] = 13;     // 64K: not an MU speed
  img[102] = 0x02;  // parity value 2, stop bits 0, data bits 0
  img[17] = 0x30;
  EXPECT_EQ(Com1CellText(2, img), "");
  EXPECT_EQ(Com1CellText(3, img), "");
  EXPECT_EQ(Com1CellText(4, img), "");
  EXPECT_EQ(Com1CellText(5, img), "");
  EXPECT_EQ(Com1CellText(8, img), "");
  // A valid choice replaces the bad value 2. The last parity item, index 2, stores 3, so there is
  // no index 3.
  ASSERT_TRUE(ApplyCom1Choice(img, 3, 1).handled);
  EXPECT_EQ(img[102] & 0x03, 1);
  EXPECT_FALSE(ApplyCom1Choice(img, 3, 3).handled);
}

TEST(Com1Sheet, MessageFormatRowShowsTheLineMode) {
  const std::pair<int, const char*> cases[] = {
      {3, "無 ｽﾙｰ"}, {4, "無 ﾃﾞﾘﾐﾀ "}, {5, "無 STX/ETX"}, {6, "有 STX/ETX"}, {8, "その他"}};
  for (auto [mode, text] : cases) EXPECT_EQ(Com1CellText(1, ModeImage(mode)), Cp(text)) << mode;
  Img img = ModeImage(3);
  const Com1Choice other = ApplyCom1Choice(img, 0, 4);
  EXPECT_TRUE(other.handled);  // "その他" changes nothing, yet counts as an edit
  EXPECT_FALSE(other.format.has_value());
  EXPECT_EQ(img, ModeImage(3));
  // Item 1 names a real format, and the result carries its number.
  EXPECT_EQ(ApplyCom1Choice(img, 0, 1).format, 1);
}

TEST(Com1Sheet, DuplexChoiceOnAnAsynchronousPublicLine) {
  Img img = ModeImage(5);
  img[16] = 0x02 | 0x04;  // half duplex, public line, RTS control
  img[17] = 0x20;         // HayesAT
  img[231] = 0x03;        // RS/CS
  ASSERT_TRUE(ApplyCom1Choice(img, 5, 0).handled);  // 全二重
  EXPECT_EQ(img[16], 0x03);                          // RTS control cleared
  Com1Enabled en = Com1Enabling(img);
  // List 9 is the RTS control, which this channel offers in half duplex only.
  EXPECT_FALSE(en.lists[9]);
  EXPECT_TRUE(en.lists[7]);
  EXPECT_TRUE(en.flowControl);
  // Half duplex on this kind of channel changes two more bytes: byte 17 goes from 0x20 to 0x10,
  // and the low two bits of byte 231 are cleared.
  ASSERT_TRUE(ApplyCom1Choice(img, 5, 1).handled);  // 半二重
  EXPECT_EQ(img[16] & 0x01, 0);
  EXPECT_EQ(img[17] & 0x30, 0x10);  // V25bis forced
  EXPECT_EQ(img[231] & 0x03, 0);    // flow control "なし"
  en = Com1Enabling(img);
  EXPECT_TRUE(en.lists[9]);
  EXPECT_FALSE(en.lists[7]);
  EXPECT_FALSE(en.flowControl);
  // Another line mode: only the duplex bit changes.
  Img other = ModeImage(8);
  other[16] = 0x06;
  other[17] = 0x20;
  other[231] = 0x03;
  ApplyCom1Choice(other, 5, 1);
  EXPECT_EQ(other[17], 0x20);
  EXPECT_EQ(other[231], 0x03);
}

TEST(Com1Sheet, LeasedLineResetsIncomingCallsAndTheS0Digit) {
  Img img = ModeImage(3);
  img[16] = 0x02;
  img[10] = 0x80;  // incoming calls
  // S0=0 goes with incoming calls on and S0=3 with them off, so the text and the bit start in
  // agreement.
  StoreAtText(img, 0, "ATS0=0&W");
  ASSERT_EQ(img[10] & 0x80, 0x80);
  // Choosing the leased line clears the public-line bit, turns incoming calls off and rewrites
  // only the digit after "S0=", keeping "&W".
  const Com1Choice c = ApplyCom1Choice(img, 6, 0);  // 専用線
  EXPECT_TRUE(c.incomingReset);
  EXPECT_EQ(img[16] & 0x02, 0);
  EXPECT_EQ(img[10] & 0x80, 0);
  EXPECT_EQ(AtFieldText(img, kAtMainField), "ATS0=3&W");
  ApplyCom1Choice(img, 12, 1);
  EXPECT_EQ(AtFieldText(img, kAtMainField), "ATS0=0&W");
  EXPECT_EQ(img[10] & 0x80, 0x80);
}

TEST(Com1Sheet, S0DigitAtTheEndLeavesTheLineEnd) {
  Img img = ModeImage(3);
  // The text ends right after the equals sign, so the byte in the digit's place is the carriage
  // return; writing a digit there would destroy the line end.
  StoreAtText(img, 0, "ATS0=");
  ApplyCom1Choice(img, 12, 1);
  EXPECT_EQ(img[kAtMainField + 5], 13);
  EXPECT_EQ(img[kAtMainField + 6], 10);
  EXPECT_EQ(img[10] & 0x80, 0x80);
}

TEST(Com1Sheet, AtTextsAreCutAndFollowedByCrLf) {
  Img img = ModeImage(8);
  const std::string thirty(30, 'A');
  // Of these 32 characters 30 are kept, and CR and LF follow at offsets 30 and 31.
  StoreAtText(img, 0, thirty + "BC");
  EXPECT_EQ(img[kAtMainField + 29], 'A');
  EXPECT_EQ(img[kAtMainField + 30], 13);
  EXPECT_EQ(img[kAtMainField + 31], 10);
  EXPECT_EQ(Com1CellText(12, img), thirty);
  // Full-width characters: the first 30 bytes.
  const std::string wide = Cp("ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰ");
  // 16 full-width letters are 32 bytes, so the cut at 30 falls between two letters and keeps 15
  // whole ones.
  StoreAtText(img, 1, wide);
  EXPECT_EQ(Com1CellText(13, img), wide.substr(0, 30));
  // A shorter text clears what a longer one left.
  StoreAtText(img, 1, "AT");
  // CR stands at 2 and LF at 3, so the 0 at 4 is the first cleared byte.
  EXPECT_EQ(img[kAtExtField + 2], 13);
  EXPECT_EQ(img[kAtExtField + 4], 0);
  EXPECT_EQ(Com1CellText(13, img), "AT");
}

TEST(Com1Sheet, AZeroedAtFieldShowsAnEmptyText) {
  const Img img = ModeImage(3);
  EXPECT_EQ(Com1CellText(12, img), "");
  Img half = img;
  // Without CR and LF, a zero byte ends the text as well.
  half[kAtExtField] = 'A';
  half[kAtExtField + 1] = 'T';
  EXPECT_EQ(Com1CellText(13, half), "AT");
}

TEST(Com1Sheet, TypedS0DigitSetsIncomingCallsOnAsynchronousChannels) {
  struct Case {
    int mode;
    int box;
    const char* text;
    std::uint8_t before;
    std::uint8_t after;
  };
  // In the main text of a mode 3 channel, digit 3 clears bit 0x80, 0 sets it and 5 leaves it
  // alone. The second AT text and line mode 8 leave it alone even with digit 3.
  const Case cases[] = {
      {3, 0, "ATS0=3", 0x80, 0x00}, {3, 0, "ATS0=0", 0x00, 0x80}, {3, 0, "ATS0=5", 0x80, 0x80},
      {3, 1, "ATS0=3", 0x80, 0x80}, {8, 0, "ATS0=3", 0x80, 0x80},
  };
  for (const Case& c : cases) {
    Img img = ModeImage(c.mode);
    img[10] = c.before;
    StoreAtText(img, c.box, c.text);
    EXPECT_EQ(img[10], c.after) << c.text << " box " << c.box << " mode " << c.mode;
  }
}

TEST(Com1Sheet, EnablingFollowsTheChannel) {
  Img img = ModeImage(4);
  img[16] = 0x00;  // half duplex, leased line
  img[17] = 0x20;  // HayesAT
  // The second channel below differs in mode, duplex, line and byte 17 at once, and each answer is
  // the opposite there. The test fixes the two outcomes, not which setting drives which control.
  Com1Enabled en = Com1Enabling(img);
  EXPECT_FALSE(en.lists[13]);
  EXPECT_TRUE(en.lists[9]);
  EXPECT_FALSE(en.lists[7]);
  EXPECT_FALSE(en.lists[12]);
  EXPECT_TRUE(en.texts[0] && en.texts[1]);
  img = ModeImage(6);
  img[16] = 0x03;  // full duplex, public line
  img[17] = 0x10;
  en = Com1Enabling(img);
  EXPECT_TRUE(en.lists[13]);
  EXPECT_FALSE(en.lists[9]);
  EXPECT_TRUE(en.lists[7]);
  EXPECT_TRUE(en.lists[12]);
  EXPECT_FALSE(en.texts[0] || en.texts[1]);
}

std::int32_t Check(std::vector<Img>& imgs, int slot) {
  // The list is built anew on each call, so a test can change or replace imgs between calls.
  std::vector<ConstImage> v(imgs.begin(), imgs.end());
  return CheckSetupCom1(v, slot);
}

TEST(Com1Sheet, CheckFindsSpeedGroupsAndItemErrors) {
  std::vector<Img> imgs(4, ValidImage(3));
  EXPECT_EQ(Check(imgs, 1), 0);
  imgs[1][15] = 9;  // 9600: group B
  imgs[2][15] = 8;  // 7200: group A
  EXPECT_EQ(Check(imgs, 1), 200018);
  imgs[2][102] = 0x86;  // parity value 2 replaces the group error
  EXPECT_EQ(Check(imgs, 1), 200033);
  // Channel 1 in "その他" still sets the group the others must share.
  imgs.assign(4, ValidImage(3));
  imgs[0] = ModeImage(8);
  imgs[0][15] = 8;
  EXPECT_EQ(Check(imgs, 1), 200018);
  // Slot 0: only channel 1 counts.
  EXPECT_EQ(Check(imgs, 0), 0);
  // Item errors in order.
  const std::pair<std::pair<std::size_t, std::uint8_t>, std::int32_t> items[] = {
      {{102, 0x94}, 200032}, {{102, 0x80}, 200034}, {{17, 0x08}, 200035}, {{17, 0x14}, 200036}, {{10, 0x02}, 200025}};
  // Each value breaks one field: 0x94 has 9 as its data bits, 0x80 has no stop bits, and 0x14 is
  // V25bis with a dial value that no item stores.
  for (auto [change, code] : items) {
    imgs.assign(4, ValidImage(5));
    imgs[3][change.first] = change.second;
    EXPECT_EQ(Check(imgs, 2), code) << code;
    imgs[3][106] = 0;  // "その他": not tested
    EXPECT_EQ(Check(imgs, 2), 0) << code;
  }
}

}  // namespace
}  // namespace kiptel::mu

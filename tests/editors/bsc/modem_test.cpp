/*
 * Checks how the modem items, numbered 0 to 12, are packed as bit fields into bytes 480 to 483 of
 * a channel, by writing list choices and reading back bytes, list indexes and cell texts.
 */
#include "app/editors/bsc/modem.h"
#include "app/setupdata/record.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiptel::bsc {
namespace {

struct Images {
  SetupSlotRecord rec;
  BscChannels chs = BscChannels::Of(rec);
};

TEST(BscModem, WritesKeepOtherBits) {
  struct Case {
    int item, k;
    std::size_t off;
    std::uint8_t before, after;
  };
  // The stored field is not always the list index: 35ms is entry 0 but field 2, which adds 0x10 to
  // 0x81 and gives 0x91.
  const std::vector<Case> cases = {
      {0, 1, 480, 0xE0, 0xE2},  // DP 20PPS
      {2, 3, 480, 0x07, 0x1F},  // 16dB
      {5, 3, 481, 0x3D, 0xFD},  // 「N」付加
      {8, 0, 482, 0x81, 0x91},  // 35ms -> field 2
      {9, 0, 482, 0x00, 0x60},  // 14ms -> field 3
      {12, 0, 483, 0x0F, 0xEF},  // -9dBm -> 14
      {12, 13, 483, 0x06, 0xF6},  // -22dBm -> 15
  };
  for (const auto& c : cases) {
    Images im;
    im.chs.Set(3, c.off, c.before);
    EXPECT_TRUE(WriteModemItem(im.chs, 3, c.item, c.k)) << c.item;
    EXPECT_EQ(im.chs.Get(3, c.off), c.after) << c.item;
    EXPECT_EQ(GetModemParam(im.chs, 3, c.item).listIndex, c.k) << c.item;
  }
  Images im;
  // Item 0 has three entries, so index 3 is refused.
  EXPECT_FALSE(WriteModemItem(im.chs, 0, 0, 3));
  EXPECT_FALSE(WriteModemItem(im.chs, 0, 13, 0));
}

TEST(BscModem, ShownItems) {
  Images im;
  im.chs.Set(0, 480, 0x03);  // dial mode field 3: no list item
  EXPECT_EQ(GetModemParam(im.chs, 0, 0).listIndex, -1);
  EXPECT_EQ(ModemCellText(im.chs, 0, 0), "");
  im.chs.Set(0, 483, 0xC9);  // level field 12, blocking fixed, monitoring on
  // Field 12 reads as the same entry that is written as 14, so choosing the shown text again can
  // change the byte.
  EXPECT_EQ(ModemCellText(im.chs, 0, 12), "-9dBm");
  EXPECT_EQ(ModemCellText(im.chs, 0, 10), "\x95\xC2\x8D\xC7\x8C\xC5\x92\xE8");  // 閉塞固定
  EXPECT_EQ(ModemCellText(im.chs, 0, 11), "100\x95\x62");                   // 100秒
  im.chs.Set(0, 483, 0x10);  // level field 1
  EXPECT_EQ(ModemCellText(im.chs, 0, 12), "-15dBm");
  EXPECT_FALSE(GetModemParam(im.chs, 0, 4).enabled);
  EXPECT_TRUE(GetModemParam(im.chs, 0, 3).enabled);
  EXPECT_EQ(ModemListItems(12).size(), 14u);
  EXPECT_EQ(ModemListItems(0).size(), 3u);
  EXPECT_TRUE(ModemListItems(13).empty());
}

}  // namespace
}  // namespace kiptel::bsc

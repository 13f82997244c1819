/*
 * Exercises the third communication sheet at the level of channel bytes. Text or a list choice is
 * written into an image, then the stored bytes and the grid text made from them are compared,
 * which shows how entries are clamped, rounded and normalised. Further tests cover bytes shared by
 * a list and a text box, and which inputs are enabled for a line type.
 */
#include "app/editors/bsc/com3.h"
#include "app/setupdata/record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiptel::bsc {
namespace {

struct Images {
  // rec must stay declared before chs, since members are initialised in declaration order and chs
  // is built from rec.
  SetupSlotRecord rec;
  BscChannels chs = BscChannels::Of(rec);
};

// Cell text is compared as Shift-JIS bytes, written as escapes so the source file's encoding does
// not matter.
constexpr char kSuru[] = "\x82\xB7\x82\xE9";            // する
constexpr char kShinai[] = "\x82\xB5\x82\xC8\x82\xA2";  // しない

TEST(BscCom3, TypedEntries) {
  struct Case {
    int box;
    const char* text;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
    // Grid row, which runs ahead of the box number once list rows intervene: box 14 is row 15, box
    // 16 is row 18.
    int row;
    const char* shown;
  };
  // Box 0 counts half seconds, so 3 is stored as 6. Box 1 rounds halves to even: 2.5 gives 2, 3.5
  // gives 4. Two-byte values are low byte first: 300 is 44 + 1 * 256.
  const std::vector<Case> cases = {
      {0, "3", {{110, 6}, {111, 6}}, 0, "3"},
      {0, "", {{110, 1}, {111, 1}}, 0, "0.5"},
      {0, "200", {{110, 254}}, 0, "127"},
      {2, "1.3", {{113, 2}}, 2, "1"},
      {1, "2.5", {{112, 2}}, 1, "2"},
      {1, "3.5", {{112, 4}}, 1, "4"},
      {1, "999", {{112, 255}}, 1, "255"},
      {6, "A", {{76, 0}, {77, 0}}, 6, "A"},
      {6, "0", {{76, 1}, {77, 0}}, 6, "1"},
      {6, "300", {{76, 44}, {77, 1}}, 6, "300"},
      {6, "99999", {{76, 0xFF}, {77, 0xFF}}, 6, "65535"},
      {6, "0050", {{76, 50}}, 6, "50"},
      {7, "a", {{127, 255}}, 7, "A"},
      {13, "255", {{139, 254}}, 13, "254"},
      {8, "0", {{128, 1}}, 8, "1"},
      {8, "Ab", {{128, 1}}, 8, "1"},
      {14, "40", {{22, 32}}, 15, "32"},
      {15, "5000", {{25, 0}, {26, 8}}, 17, "2048"},
      {16, "4100", {{23, 4}, {24, 16}}, 18, "4100"},
      {16, "1e4", {{23, 4}, {24, 16}}, 18, "4100"},
  };
  for (const auto& c : cases) {
    Images im;
    WriteCom3Text(im.chs, 1, c.box, c.text);
    for (auto [off, v] : c.bytes) EXPECT_EQ(im.chs.Get(1, off), v) << c.box << " '" << c.text << "' +" << off;
    EXPECT_EQ(Com3CellText(c.row, im.chs, 1), c.shown) << c.box << " '" << c.text << "'";
  }
}

TEST(BscCom3, ListsAndSharedBytes) {
  Images im;
  EXPECT_EQ(Com3CellText(14, im.chs, 0), kSuru);  // +22 = 0: blocking on, count 0
  EXPECT_EQ(Com3CellText(15, im.chs, 0), "0");
  // Byte 22 holds both the list choice and the count, so choosing item 1 also changes the count
  // shown in row 15.
  WriteCom3Item(im.chs, 0, 0, 1);
  EXPECT_EQ(im.chs.Get(0, 22), 1);
  EXPECT_EQ(Com3CellText(14, im.chs, 0), kShinai);
  EXPECT_EQ(Com3CellText(15, im.chs, 0), "1");
  EXPECT_FALSE(Com3EnabledFor(im.chs, 0, kLineV25bis).boxes[14]);
  WriteCom3Item(im.chs, 0, 1, 0);
  EXPECT_EQ(im.chs.Get(0, 25), 1);
  EXPECT_EQ(Com3CellText(16, im.chs, 0), kSuru);
  EXPECT_TRUE(Com3EnabledFor(im.chs, 0, kLineV25bis).boxes[15]);
  // Only bit 04h belongs to this list: 83h becomes 87h and back, and index -1 (no selection)
  // writes nothing.
  im.chs.Set(0, 16, 0x83);
  WriteCom3Item(im.chs, 0, 2, 0);
  EXPECT_EQ(im.chs.Get(0, 16), 0x87);
  WriteCom3Item(im.chs, 0, 2, 1);
  EXPECT_EQ(im.chs.Get(0, 16), 0x83);
  WriteCom3Item(im.chs, 0, 2, -1);
  EXPECT_EQ(im.chs.Get(0, 16), 0x83);
  EXPECT_EQ(Com3TextRow(17), -1);
  EXPECT_EQ(Com3ListRow(2), 19);
}

TEST(BscCom3, EnabledStates) {
  Images im;
  im.chs.Set(0, 123, 255);
  im.chs.Set(0, 2, 0x04);
  EXPECT_EQ(Com3CellText(4, im.chs, 0), "127.5");
  EXPECT_FALSE(Com3EnabledFor(im.chs, 0, kLineV25bis).boxes[4]);
  im.chs.Set(0, 370, 2);
  im.chs.Set(1, 16, 0x02);
  EXPECT_FALSE(Com3EnabledFor(im.chs, 1, kLineX21Call).lists[2]);
  EXPECT_TRUE(Com3EnabledFor(im.chs, 0, kLineX21Call).lists[2]);
  EXPECT_FALSE(Com3EnabledFor(im.chs, 0, kLineModemDirect).lists[2]);
}

}  // namespace
}  // namespace kiptel::bsc

/*
 * Holds the third communication sheet to its rules for typed text and for open boxes. Text goes
 * through StoreCom3Text into a channel image and comes back through Com3CellText, so the stored
 * bytes and the corrected display are checked together. The other tests show a delay value
 * changing what the first two sheets display, and which boxes Com3Enabling closes in a line mode.
 */
#include "app/editors/mu/com1.h"
#include "app/editors/mu/com2.h"
#include "app/editors/mu/com3.h"
#include "tests/editors/mu/images.h"

#include <gtest/gtest.h>

#include <vector>

namespace kiptel::mu {
namespace {

using testing::Img;
using testing::ModeImage;

// Typed text -> stored bytes -> the text the row shows afterwards.
TEST(Com3Sheet, TypedTimesAndCountsAreHeldToTheirRows) {
  struct Case {
    int box;
    const char* typed;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
    const char* shown;
  };
  // Box 1 keeps tenths in the low six bits with both top bits set: 2.3 is 23, 0x17, stored as
  // 0xD7. Box 2 counts halves, so 200 stops at 254 (127) and leaves 255 for "A".
  const Case cases[] = {
      {0, "A", {{76, 0}, {77, 0}}, "A"},
      {0, "0", {{76, 1}, {77, 0}}, "1"},
      {0, "300", {{76, 0x2C}, {77, 0x01}}, "300"},
      {0, "0100", {{76, 0x64}, {77, 0}}, "100"},
      {0, "99999", {{76, 0xFF}, {77, 0xFF}}, "65535"},
      {0, "2.5", {{76, 2}}, "2"},  // halves to even
      {0, "3.5", {{76, 4}}, "4"},
      {1, "0.05", {{241, 0xC1}}, "0.1"},
      {1, "9", {{241, 0xFF}}, "A"},  // 6.3 s is also the value of "A"
      {1, " a ", {{241, 0xFF}}, "A"},
      {1, "2.3", {{241, 0xD7}}, "2.3"},
      {1, "0.25", {{241, 0xC2}}, "0.2"},  // whole tenths, the rest cut off
      {1, "0.35", {{241, 0xC3}}, "0.3"},
      {1, "0.15", {{241, 0xC1}}, "0.1"},
      {1, "0.3", {{241, 0xC3}}, "0.3"},  // 0.3 x 10 is 2.99.. in binary: still 3 tenths
      {2, "0.7", {{242, 1}}, "0.5"},
      {2, "200", {{242, 254}}, "127"},
      {2, "a", {{242, 255}}, "A"},
      {2, "1.3", {{242, 2}}, "1"},
      {2, "0.99", {{242, 1}}, "0.5"},
      {2, "1.49", {{242, 2}}, "1"},
      {3, "0.75", {{243, 1}}, "0.5"},
      {3, "xyz", {{243, 1}}, "0.5"},  // no number: the lower bound
      {4, "0", {{112, 1}}, "1"},
      {4, "300", {{112, 255}}, "255"},
      {5, "0.1", {{225, 1}}, "0.1"},
      {5, "5", {{225, 15}}, "1.5"},
      {5, "0.15", {{225, 1}}, "0.1"},
      {5, "0.99", {{225, 9}}, "0.9"},
      {6, "-5", {{246, 0}}, "0"},
      {6, "999", {{246, 254}}, "254"},
      {7, "12", {{247, 12}}, "12"},
  };
  for (const Case& c : cases) {
    Img img = ModeImage(8);
    StoreCom3Text(img, c.box, c.typed);
    for (auto [off, v] : c.bytes) EXPECT_EQ(img[off], v) << "box " << c.box << " '" << c.typed << "' byte " << off;
    // Boxes count from 0 but rows from 1, hence the + 1.
    EXPECT_EQ(Com3CellText(c.box + 1, img), c.shown) << "box " << c.box << " '" << c.typed << "'";
  }
}

TEST(Com3Sheet, InputDelayShareTheSendDelimiterByte) {
  Img img = ModeImage(3);
  // 0.1 stores 1 in byte 225, whose low two bits choose the send delimiter, so CR appears and the
  // line mode changes. 0.4 stores 4, which leaves those bits clear.
  StoreCom3Text(img, 5, "0.1");
  EXPECT_EQ(Com2CellText(3, img), Cp("CR"));
  EXPECT_EQ(Com1CellText(1, img), Cp("その他"));
  img = ModeImage(3);
  StoreCom3Text(img, 5, "0.4");
  EXPECT_EQ(Com2CellText(3, img), Cp("なし"));
  EXPECT_EQ(Com1CellText(1, img), Cp("無 ｽﾙｰ"));
}

TEST(Com3Sheet, EnablingByLineMode) {
  const auto six = Com3Enabling(ModeImage(6));
  EXPECT_FALSE(six[1]);
  EXPECT_FALSE(six[5]);
  EXPECT_TRUE(six[2] && six[4] && six[0] && six[3] && six[6] && six[7]);
  for (int mode : {3, 4, 5}) {
    const auto e = Com3Enabling(ModeImage(mode));
    EXPECT_FALSE(e[2]) << mode;
    EXPECT_FALSE(e[4]) << mode;
    EXPECT_TRUE(e[1] && e[5]) << mode;
  }
  const auto other = Com3Enabling(ModeImage(8));
  for (bool on : other) EXPECT_TRUE(on);
}

}  // namespace
}  // namespace kiptel::mu

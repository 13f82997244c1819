/*
 * Checks that CheckParity rewrites bit 7 of the control-code bytes in a channel image to suit the
 * parity chosen in byte 102, and leaves them alone for 8-bit characters or a line mode without
 * this rule.
 */
#include "app/editors/mu/parity.h"
#include "tests/editors/mu/images.h"

#include <gtest/gtest.h>

namespace kiptel::mu {
namespace {

using testing::Img;
using testing::ModeImage;

TEST(Parity, IsParityCountsBitsZeroToSix) {
  // Set means an odd number of ones.
  EXPECT_EQ(IsParity(0x02), kFlagSet);
  EXPECT_EQ(IsParity(0x03), kFlagClear);
  EXPECT_EQ(IsParity(0x82), kFlagSet);  // bit 7 does not count
  EXPECT_EQ(IsParity(0x00), kFlagClear);
}

TEST(Parity, ControlCodesFollowTheCharacterFormat) {
  struct Case {
    int mode;
    std::uint8_t format;  // byte 102
    std::uint8_t in;
    std::uint8_t out;
  };
  // The low two bits of the format choose the parity. Under 0x71 (odd), 0x03 has two ones, so bit
  // 7 is added: 0x83.
  const Case cases[] = {
      {5, 0x71, 0x82, 0x02}, {5, 0x71, 0x02, 0x02}, {5, 0x71, 0x03, 0x83},  // odd
      {5, 0x73, 0x02, 0x82}, {6, 0x73, 0x83, 0x03},                         // even
      {3, 0x70, 0x82, 0x02}, {4, 0x72, 0x8D, 0x0D},                         // none (0, and 2)
      {5, 0x81, 0x82, 0x82}, {8, 0x71, 0x03, 0x03},                         // 8 bits, other mode
  };
  for (const Case& c : cases) {
    Img img = ModeImage(c.mode);
    img[102] = c.format;
    for (std::size_t off : {145, 146, 154, 155, 156, 157, 142, 233, 236}) img[off] = c.in;
    img[224] = img[226] = img[227] = c.in;
    CheckParity(img);
    for (std::size_t off : {145, 146, 154, 155, 156, 157, 142, 236})
      EXPECT_EQ(img[off], c.out) << "mode " << c.mode << " format " << int(c.format) << " byte " << off;
    EXPECT_EQ(img[224], c.in);  // substitute characters untouched
    EXPECT_EQ(img[227], c.in);
  }
}

TEST(Parity, SecondDelimiterGroupOnlyWithTwoByteDelimiters) {
  Img img = ModeImage(5);
  img[102] = 0x73;
  img[240] = 0x02;
  CheckParity(img);
  EXPECT_EQ(img[240], 0x02);
  // Nothing else changes between the two calls, so this byte alone opens byte 240 to the rewrite;
  // even parity then turns 0x02 into 0x82.
  img[232] = 0x10;
  CheckParity(img);
  EXPECT_EQ(img[240], 0x82);
}

}  // namespace
}  // namespace kiptel::mu

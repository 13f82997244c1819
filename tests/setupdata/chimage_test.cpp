#include "app/setupdata/chimage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace kiptel::chimage {
namespace {

constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();

// A four-byte image 11 22 33 44: reads inside, at the last byte, just past
// the end and far past it (the byte after the largest offset does not wrap
// round to byte 0).
TEST(ChannelImage, ReadsGiveZeroPastTheEnd) {
  const std::array<std::uint8_t, 4> img{0x11, 0x22, 0x33, 0x44};
  struct Case {
    std::size_t off;
    std::uint8_t byte;
    std::uint16_t word;
  };
  const Case cases[] = {
      {0, 0x11, 0x2211}, {1, 0x22, 0x3322}, {3, 0x44, 0x0044}, {4, 0, 0}, {1000, 0, 0}, {kMax, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off);
    EXPECT_EQ(At(img, c.off), c.byte);
    EXPECT_EQ(Word(img, c.off), c.word);
  }
  EXPECT_EQ(At(ConstImage{}, 0), 0);
  EXPECT_EQ(Word(ConstImage{}, 0), 0);
}

// Writes change only the bytes inside the image: a 16-bit value at the last
// byte keeps its low byte, one past the end changes nothing.
TEST(ChannelImage, WritesPastTheEndAreDropped) {
  struct Case {
    std::size_t off;
    bool word;
    std::array<std::uint8_t, 4> after;
  };
  const Case cases[] = {
      {0, false, {0xAB, 0, 0, 0}},       {3, false, {0, 0, 0, 0xAB}},    {4, false, {0, 0, 0, 0}},
      {kMax, false, {0, 0, 0, 0}},       {0, true, {0xCD, 0xAB, 0, 0}},  {1, true, {0, 0xCD, 0xAB, 0}},
      {3, true, {0, 0, 0, 0xCD}},        {4, true, {0, 0, 0, 0}},        {kMax, true, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.off << (c.word ? " word" : " byte"));
    std::vector<std::uint8_t> buf(6, 0);
    const Image img(buf.data(), 4);  // the two bytes behind the image must stay 0
    if (c.word)
      PutWord(img, c.off, 0xABCD);
    else
      Put(img, c.off, 0xAB);
    EXPECT_EQ(std::vector<std::uint8_t>(buf.begin(), buf.begin() + 4),
              std::vector<std::uint8_t>(c.after.begin(), c.after.end()));
    EXPECT_EQ(buf[4], 0);
    EXPECT_EQ(buf[5], 0);
  }
  PutWord(Image{}, 0, 0xFFFF);  // an empty image takes nothing
  Put(Image{}, 0, 0xFF);
}

}  // namespace
}  // namespace kiptel::chimage

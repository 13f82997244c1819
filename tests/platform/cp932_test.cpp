#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

struct DecodeCase {
  const char* name;
  std::string cp932;
  std::string utf8;
};

// Every 7-bit byte, 0x00 to 0x7F.
std::string SevenBitBytes() {
  std::string s;
  for (int b = 0; b < 0x80; ++b) s += static_cast<char>(b);
  return s;
}

class Cp932Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932Decode, BothWaysByteExact) {
  const auto& c = GetParam();
  auto utf8 = Cp932ToUtf8(c.cp932);
  ASSERT_TRUE(utf8.has_value());
  EXPECT_EQ(*utf8, c.utf8);
  auto back = Utf8ToCp932(c.utf8);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, c.cp932);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp932Decode,
    ::testing::Values(
        DecodeCase{"ascii", "Kob 0x5C\\~", "Kob 0x5C\\~"},
        // 通信 (two-byte kanji)
        DecodeCase{"kanji", "\x92\xCA\x90\x4D", "\xE9\x80\x9A\xE4\xBF\xA1"},
        // ｱｲｳ (half-width katakana)
        DecodeCase{"halfkana", "\xB1\xB2\xB3", "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3"},
        // ～ (wave dash as CP932 has it: U+FF5E, not U+301C)
        DecodeCase{"wavedash", "\x81\x60", "\xEF\xBD\x9E"},
        // － (full-width minus: U+FF0D)
        DecodeCase{"minus", "\x81\x7C", "\xEF\xBC\x8D"},
        // ① (NEC special row)
        DecodeCase{"circled", "\x87\x40", "\xE2\x91\xA0"},
        // user-defined area maps to the private use area
        DecodeCase{"userdef", "\xF0\x40", "\xEE\x80\x80"},
        DecodeCase{"crlf", "a\rb\r\n", "a\rb\r\n"},
        // 7-bit bytes are themselves, alone and beside a kanji (the codec
        // proper then converts them)
        DecodeCase{"sevenbit", SevenBitBytes(), SevenBitBytes()},
        DecodeCase{"sevenbitkanji", SevenBitBytes() + "\x92\xCA", SevenBitBytes() + "\xE9\x80\x9A"}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(Cp932, InvalidSequencesAreRejectedOrReplaced) {
  struct {
    std::string bytes;
    std::string lossy;
  } cases[] = {
      {"\x80", "\xEF\xBF\xBD"},                    // 0x80 is no character
      {"A\xA0", "A\xEF\xBF\xBD"},                  // 0xA0 neither
      {"\x92", "\xEF\xBF\xBD"},                    // lead byte at the end
  };
  EXPECT_FALSE(Cp932ToUtf8(cases[0].bytes).has_value());
  EXPECT_FALSE(Cp932ToUtf8(cases[1].bytes).has_value());
  EXPECT_FALSE(Cp932ToUtf8(cases[2].bytes).has_value());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Cp932ToUtf8Lossy(cases[i].bytes), cases[i].lossy) << i;
  EXPECT_FALSE(Cp932IsValid("\xFD"));
  EXPECT_TRUE(Cp932IsValid("\x92\xCA"));
}

TEST(Cp932, EncodeLossyReplacesMissingCharacters) {
  // 😀 has no CP932 code; é neither.
  EXPECT_FALSE(Utf8ToCp932("a\xF0\x9F\x98\x80").has_value());
  EXPECT_EQ(Utf8ToCp932Lossy("a\xF0\x9F\x98\x80" "b\xC3\xA9"), "a?b?");
  EXPECT_EQ(Utf8ToCp932Lossy("\xFF" "x", '_'), "_x");
}

TEST(Cp932, WidthRules) {
  struct {
    std::string bytes;
    std::size_t width;
  } cases[] = {
      {"", 0},
      {"ABC", 3},
      {"\xB1\xB2", 2},                // half-width katakana: 1 each
      {"\x92\xCA\x90\x4D", 4},        // kanji: 2 each
      {"A\x92\xCA\xB1", 4},
      {"\x92", 1},                    // stray lead byte
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932Width(c.bytes), c.width);
  EXPECT_EQ(Utf8Cp932Width("\xE9\x80\x9A" "A\xEF\xBD\xB1"), 4u);
  EXPECT_EQ(Utf8Cp932Width("\xF0\x9F\x98\x80" "A"), 3u);
}

TEST(Cp932, TruncateNeverSplitsATwoByteCharacter) {
  const std::string s = "A\x92\xCA\xB1\x90\x4D";  // A 通 ｱ 信
  struct {
    std::size_t width;
    std::string expect;
  } cases[] = {
      {0, ""}, {1, "A"}, {2, "A"}, {3, "A\x92\xCA"}, {4, "A\x92\xCA\xB1"}, {5, "A\x92\xCA\xB1"}, {6, s}, {9, s},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp932TruncateToWidth(s, c.width), c.expect) << c.width;
}

TEST(Cp932, CharLengthAndByteClasses) {
  EXPECT_EQ(Cp932CharLength("\x92\xCA", 0), 2u);
  EXPECT_EQ(Cp932CharLength("\x92", 0), 1u);
  EXPECT_EQ(Cp932CharLength("\x92\x20", 0), 1u);  // 0x20 is no trail byte
  EXPECT_EQ(Cp932CharLength("A", 1), 0u);
  EXPECT_TRUE(Cp932IsHalfWidthKana(0xDF));
  EXPECT_FALSE(Cp932IsHalfWidthKana(0xE0));
  EXPECT_TRUE(Cp932IsLeadByte(0xFC));
  EXPECT_FALSE(Cp932IsTrailByte(0x7F));
}

}  // namespace
}  // namespace kiptel

#include "platform/cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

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

// glibc's iconv, whose "CP932" converter the codec's tables are taken from:
// the reference the codec must equal.
std::optional<std::string> Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) &&
                  iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(out.size() - dstLeft);
  return out;
}

std::string Utf8Of(std::uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
  } else if (cp < 0x10000) {
    s += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
          static_cast<char>(0x80 | (cp & 0x3F))};
  } else {
    s += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
          static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
  }
  return s;
}

// Every byte and byte pair decodes as iconv decodes it, the pair also inside
// a text and cut short at its end.
TEST(Cp932, DecodesEveryByteAndPairAsIconv) {
  int differ = 0;
  for (int a = 0; a < 256; ++a) {
    for (int b = -1; b < 256; ++b) {
      std::string in(1, static_cast<char>(a));
      if (b >= 0) in += static_cast<char>(b);
      const auto want = Iconv("UTF-8", "CP932", in);
      const auto got = Cp932ToUtf8(in);
      const auto wantInText = Iconv("UTF-8", "CP932", "x" + in + "y");
      if (got != want || Cp932ToUtf8("x" + in + "y") != wantInText || Cp932IsValid(in) != want.has_value()) {
        if (++differ < 10) ADD_FAILURE() << "bytes " << std::hex << a << " " << b;
      }
    }
  }
  EXPECT_EQ(differ, 0);
}

// Every code point, and the ill-formed UTF-8 forms around the edges of the
// well-formed ones, encode as iconv encodes them.
TEST(Cp932, EncodesEveryCodePointAsIconv) {
  std::vector<std::string> inputs;
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp)
    if (cp < 0xD800 || cp > 0xDFFF) inputs.push_back(Utf8Of(cp));
  for (const char* bad : {"\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF",
                          "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xFE",
                          "\xFF", "\x80", "\xBF", "\xE3\x81", "\xE3", "\xF0\x9F\x98", "\xC3"})
    inputs.push_back(bad);
  int differ = 0;
  for (const std::string& in : inputs) {
    const auto want = Iconv("CP932", "UTF-8", in);
    const std::string inText = "a" + in + "\xE9\x80\x9A";
    if (Utf8ToCp932(in) != want || Utf8ToCp932(inText) != Iconv("CP932", "UTF-8", inText)) {
      if (++differ < 10) ADD_FAILURE() << "UTF-8 of " << in.size() << " bytes, first " << std::hex
                                       << static_cast<int>(static_cast<std::uint8_t>(in[0]));
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace kiptel

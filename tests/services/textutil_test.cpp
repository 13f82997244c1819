/*
 * Pins down how typed text becomes numbers and how numbers, addresses and bytes become text, along
 * with the speed list mappings and the line search in text files. Strings are CP932 bytes, where a
 * character may take two bytes and its trail byte may equal an ASCII code, so several cases check
 * that pairs stay together. Many tests are tables of input and expected result, run in a loop that
 * prints the failing input. The window-facing calls run on a FakeForm. Open text files are counted
 * for the whole program, so the file tests close theirs and expect a count of 0 at the end.
 */
#include "app/services/textutil.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <tuple>

#include "app/services/appstate.h"
#include "platform/cp932.h"
#include "tests/services/temp_dir.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

// The width is a minimum: 10 is filled up to 0010, but 12345 keeps its five digits at width 2.
// Negative hex follows the argument's type, so -1 gives eight digits as 32 bits and four as 16.
TEST(TextUtil, NumberToText) {
  EXPECT_EQ(NumToText(std::int32_t{10}, 4, false), "0010");
  EXPECT_EQ(NumToText(std::int32_t{255}, 2, true), "FF");
  EXPECT_EQ(NumToText(std::int32_t{12345}, 2, false), "12345");
  EXPECT_EQ(NumToText(std::int32_t{-5}, 0, false), "-5");
  EXPECT_EQ(NumToText(std::int32_t{-1}, 0, true), "FFFFFFFF");
  EXPECT_EQ(NumToText(std::int16_t{-1}, 0, true), "FFFF");
  EXPECT_EQ(NumToText(std::uint8_t{10}, 2, true), "0A");
  EXPECT_EQ(NumToText(std::uint8_t{200}, 0, false), "200");
  EXPECT_EQ(TrimNum(-42), "-42");

  // At most one decimal is kept, and a whole result shows none: 20 * 0.1 gives "2". The product 3
  // * 0.1 is slightly above 0.3 in binary and must still read "0.3".
  const std::tuple<std::int32_t, double, const char*> scale[] = {
      {15, 0.1, "1.5"}, {7, 0.5, "3.5"}, {20, 0.1, "2"}, {3, 0.1, "0.3"}, {0, 0.1, "0"}, {-15, 0.1, "-1.5"},
      {19, 0.05, "0.9"},  // 0.95 cut toward zero
  };
  for (const auto& [v, f, text] : scale) EXPECT_EQ(ScaleToText(v, f), text) << v << "*" << f;
  // Only whole units count: 1.75 holds three units of 0.5, and the rest is dropped. A unit of 0.05
  // gives 0, not 60.
  EXPECT_EQ(DivTenths(1.75, 0.5), 3);
  EXPECT_EQ(DivTenths(3.0, 0.1), 30);
  EXPECT_EQ(DivTenths(3.0, 0.05), 0);  // unit below 0.1
}

TEST(TextUtil, TextToNumber) {
  // ValText takes the number at the front and drops the rest. Blanks inside are skipped, a second
  // point ends the number, and an exponent mark without digits is ignored, so "1e" is 1.
  const std::pair<const char*, double> val[] = {
      {"12abc", 12}, {"", 0}, {" 1 2 ", 12}, {"-3.5e1x", -35}, {"&HFF", 255}, {"&O17", 15}, {"1.2.3", 1.2},
      {"abc", 0}, {"1e", 1},
  };
  for (const auto& [text, v] : val) EXPECT_DOUBLE_EQ(ValText(text), v) << text;

  // ClngText wants the whole text to be a number and otherwise gives no value. Halves go to the
  // even neighbour, so 2.5 gives 2 and 3.5 gives 4. Hex may fill all 32 bits and come out
  // negative, while the decimal 2147483648 is refused.
  const std::pair<const char*, std::optional<std::int32_t>> clng[] = {
      {"42", 42}, {" -7 ", -7}, {"&H10", 16}, {"&HFFFFFFFF", -1}, {"2.5", 2}, {"3.5", 4}, {"x", std::nullopt},
      {"", std::nullopt}, {"2147483648", std::nullopt}, {"&H", std::nullopt}, {"12abc", std::nullopt},
  };
  for (const auto& [text, v] : clng) EXPECT_EQ(ClngText(text), v) << text;

  // Reading stops at the first character that is no hex digit, and after eight digits: the 9 of
  // "123456789" is dropped.
  const std::pair<const char*, std::int32_t> hex[] = {
      {"ff", 255}, {"FFFF", 65535}, {"FFFFFFFF", -1}, {"", 0}, {"1g", 1}, {"123456789", 0x12345678},
  };
  for (const auto& [text, v] : hex) EXPECT_EQ(HexValText(text), v) << text;
  // The second argument chooses the reading: 1 takes hex, 0 takes the decimal digits at the front.
  // With 2, "zz" gives no value rather than 0.
  EXPECT_EQ(TextToValue("ff", 1), 255);
  EXPECT_EQ(TextToValue("12abc", 0), 12);
  EXPECT_EQ(TextToValue("zz", 2), std::nullopt);

  EXPECT_EQ(CheckNumText("01F4"), 500);
  EXPECT_EQ(CheckNumText("7FFF"), 32767);
  // The four hex digits are read as a signed 16-bit value: 8000 is 32768, less 65536 gives -32768.
  EXPECT_EQ(CheckNumText("8000"), -32768);
}

// A number beyond a range, of either sign and however large, gives the
// nearest bound: a double's overflow too, which reads as the infinity of its
// sign and never as 0; what is no number gives what 0 gives.
TEST(TextUtil, NumbersBeyondARangeGiveTheNearestBound) {
  // The words "inf" and "nan" are no numbers here, although the C library's own readers accept
  // them. Too small a number, such as 1e-400, is 0.
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<const char*, double> val[] = {
      {"9e999", inf}, {"1e400", inf}, {"-9e999", -inf}, {"-1e400", -inf}, {"1e-400", 0},
      {"inf", 0},     {"nan", 0},     {"-inf", 0},      {"9e99", 9e99},
  };
  for (const auto& [text, v] : val) EXPECT_EQ(ValText(text), v) << text;
  EXPECT_EQ(ValText(Utf8ToCp932Lossy("－９ｅ９９９")), -inf);

  // Columns are text, lowest, highest and expected value. The number is rounded half to even and
  // then held, so 3.5 gives 4, and an empty text counts as 0 and rises to a lower bound of 1. The
  // smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int.
  const std::tuple<const char*, std::int32_t, std::int32_t, std::int32_t> held[] = {
      {"9e999", 1, 254, 254},       {"1e400", 0, 65535, 65535},   {"-9e999", 0, 65535, 0},
      {"-1e400", 1, 4096, 1},       {"9e99", 1, 255, 255},        {"-9e99", 1, 255, 1},
      {"2.5", 0, 255, 2},           {"3.5", 0, 255, 4},           {"-0.5", -5, 5, 0},
      {"", 1, 255, 1},              {"inf", 1, 255, 1},           {"nan", 0, 255, 0},
      {"300", 0, 255, 255},         {"2147483648", -5, 2147483647, 2147483647},
      {"-9e999", -2147483647 - 1, 2147483647, -2147483647 - 1},
  };
  for (const auto& [text, lo, hi, v] : held) EXPECT_EQ(HeldValText(text, lo, hi), v) << text << " " << lo << ".." << hi;
  // NaN is taken as 0 and then held: 1 in 1..9, but 0 in -9..9, not the lower bound. Holding must
  // come before the conversion, since converting a double outside the integer's range is undefined
  // in C++.
  EXPECT_EQ(HeldNumber(std::numeric_limits<double>::quiet_NaN(), 1, 9), 1);
  EXPECT_EQ(HeldNumber(std::numeric_limits<double>::quiet_NaN(), -9, 9), 0);
  EXPECT_EQ(HeldNumber(-inf, -9, 9), -9);
  EXPECT_EQ(HeldNumber(1e300, -9, 9), 9);

  // Unlike HeldNumber, this one keeps fractions, so 1.3 passes unchanged.
  EXPECT_EQ(HeldReal(inf, 0.5, 127), 127);
  EXPECT_EQ(HeldReal(-inf, 0.5, 127), 0.5);
  EXPECT_EQ(HeldReal(1.3, 0.5, 127), 1.3);
  EXPECT_EQ(HeldReal(std::numeric_limits<double>::quiet_NaN(), 0.5, 127), 0.5);

  // A count of units beyond 16 bits is held at the bound, not wrapped or 0.
  EXPECT_EQ(DivTenths(inf, 0.5), 32767);
  EXPECT_EQ(DivTenths(-inf, 0.5), -32768);
  EXPECT_EQ(DivTenths(1e300, 0.1), 32767);
  EXPECT_EQ(DivTenths(std::numeric_limits<double>::quiet_NaN(), 0.5), 0);
  EXPECT_EQ(DivTenths(127, 0.5), 254);
}

// What an input method types full-width is read as the digits it shows, in
// every reader; a two-byte character whose trail byte is a digit's code
// stays what it is.
TEST(TextUtil, FullWidthDigitsAreTheDigitsShown) {
  const auto cp = [](const char* utf8) { return Utf8ToCp932Lossy(utf8); };
  // The wide blank becomes one ASCII blank, while half-width katakana and kanji pass through. "表"
  // is 95 5C, so its second byte must be stepped over together with the first and not be read as a
  // character.
  const std::pair<const char*, const char*> narrow[] = {
      {"１２７", "127"}, {"－３．５", "-3.5"}, {"＋１", "+1"}, {"　１０　", " 10 "}, {"ＦＦｆｆ", "FFff"},
      {"１ﾀ２", "1ﾀ2"}, {"表１", "表1"}, {"", ""}, {"12", "12"},
  };
  for (const auto& [text, ascii] : narrow) EXPECT_EQ(NarrowNumberText(cp(text)), cp(ascii)) << text;
  // "グ" (83 4F) and "ポ" (83 7C) end in the trail bytes of "０" and "－";
  // "ー" (81 5B) and "＠" (81 97) are no number characters.
  EXPECT_EQ(NarrowNumberText(cp("グポー＠")), cp("グポー＠"));

  // A full-width "＆Ｈ" does not start a hex number and gives 0; only its digits may be full-width,
  // as in the row after it.
  const std::pair<const char*, double> val[] = {
      {"１２７", 127}, {"１０abc", 10}, {"－３．５", -3.5}, {"１　２", 12}, {"＆Ｈｆｆ", 0}, {"&Hｆｆ", 255}, {"１Ｅ２", 100},
  };
  for (const auto& [text, v] : val) EXPECT_DOUBLE_EQ(ValText(cp(text)), v) << text;
  EXPECT_EQ(ClngText(cp("　５００１　")), 5001);
  EXPECT_EQ(ClngText(cp("１２ｘ")), std::nullopt);
  EXPECT_EQ(HexValText(cp("ＦＦ")), 255);
  EXPECT_EQ(HexValText(cp("１ａ")), 26);
  EXPECT_EQ(TextToValue(cp("１２８"), 0), 128);
}

// An empty text fails both the hex check and the digit-and-star check, so a caller need not test
// for it separately.
TEST(TextUtil, TypedTextChecks) {
  EXPECT_FALSE(IsHexText(""));
  EXPECT_TRUE(IsHexText("a0"));
  EXPECT_TRUE(IsHexText("09AF"));
  EXPECT_FALSE(IsHexText("0G"));
  EXPECT_FALSE(IsDigitStarText(""));
  EXPECT_TRUE(IsDigitStarText("12*4"));
  EXPECT_FALSE(IsDigitStarText("1 2"));

  // Columns are text, lowest and highest allowed character, and result: 0 if the text passes, -1
  // if not. Both bounds are allowed themselves.
  const std::tuple<const char*, const char*, const char*, std::int16_t> pass[] = {
      {"a", "!", "~", 0}, {"~", "!", "~", 0}, {" ", "!", "~", -1}, {"5", "0", "9", 0}, {"a", "0", "9", -1},
      {"\xB1", "!", "~", -1},       // half-width katakana is above "~"
      {"\x82\xA0", "!", "~", -1},   // a two-byte character
  };
  for (const auto& [text, lo, hi, r] : pass) EXPECT_EQ(CheckPassText(text, lo, hi), r) << text;

  std::string box;
  std::int32_t v = 0;
  // The value is held to 1..32767 through the reference, and the callback writes the box only when
  // the value was outside. The text "untouched" below proves that 500 causes no write.
  LimitTextValue([&](const std::string& t) { box = t; }, v);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(box, "1");
  v = 40000;
  LimitTextValue([&](const std::string& t) { box = t; }, v);
  EXPECT_EQ(box, "32767");
  box = "untouched";
  v = 500;
  LimitTextValue([&](const std::string& t) { box = t; }, v);
  EXPECT_EQ(box, "untouched");
  std::int32_t w = 70000;
  // The same idea without a box, with the upper bound at 65535: 70000 comes down to it and -3
  // rises to 1.
  EXPECT_EQ(LimitWord(w), 65535);
  w = -3;
  EXPECT_EQ(LimitWord(w), 1);
}

TEST(TextUtil, CodePageBytesAndBits) {
  EXPECT_EQ(AnsiLenB("\xEF\xBD\xB1"), 1);            // ｱ half-width
  // The length counts CP932 bytes of a UTF-8 text: two for the kanji and one for the letter. The
  // literal is split because "A" is a hex digit and would otherwise be read as part of the escape
  // before it.
  EXPECT_EQ(AnsiLenB("\xE9\x80\x9A" "A"), 3);        // 通A
  EXPECT_EQ(PadLeftAnsi("  AB"), "AB  ");
  // The leading blank moves to the end. The length stays four bytes: two for the character, two
  // for the blanks.
  EXPECT_EQ(PadLeftAnsi(" \x92\xCA "), "\x92\xCA  ");  // keeps its byte width
  EXPECT_EQ(PadLeftAnsi(""), "");
  const std::pair<std::string, std::string> cut[] = {
      {"AB\x92", "AB"},                  // final lead byte without its trail byte
      {"A\x92\xCA", "A\x92\xCA"},
      {"\xF0\x40", "\xF0\x40"},          // F0 is not among the lead bytes counted here
      {"\xEF", ""},
      {"", ""},
      {"\x92\x0A" "B", "\x92\x0A" "B"},  // whatever follows a lead byte is its trail byte
  };
  for (const auto& [in, out] : cut) EXPECT_EQ(TextToByteArray(in), out);

  // The text ends at the first zero byte, so "C" is left out. Without a zero, as in the next
  // array, it ends with the array.
  const std::uint8_t arr[] = {'A', 0xB1, 0, 'C'};
  EXPECT_EQ(ByteArrayToText(arr), "A\xB1");
  const std::uint8_t noZero[] = {'x', 'y'};
  EXPECT_EQ(ByteArrayToText(noZero), "xy");

  std::uint8_t dst[3] = {};
  // The count is held to what both arrays allow: 10 are asked for, the source has four, the target
  // takes three. A negative count copies nothing.
  EXPECT_EQ(CopyByteArray(dst, arr, 10), 3u);
  EXPECT_EQ(dst[1], 0xB1);
  EXPECT_EQ(CopyByteArray(dst, arr, -1), 0u);

  // F0 with bit 0 set is F1, and with bit 7 cleared it is 71. Bit numbers outside 0..7 change
  // nothing and read as 0.
  std::uint8_t b = 0xF0;
  SetByteBit(b, 0, true);
  SetByteBit(b, 7, false);
  SetByteBit(b, 8, true);  // no such bit
  EXPECT_EQ(b, 0x71);
  EXPECT_EQ(TestByteBit(b, 0), 1);
  EXPECT_EQ(TestByteBit(b, 7), 0);
  EXPECT_EQ(TestByteBit(b, -1), 0);
}

TEST(TextUtil, AddressTexts) {
  EXPECT_EQ(IpAddrToText(10, 0, 0, 1), "010.000.000.001");
  EXPECT_EQ(IpAddrToText(1000, 255, 0, 1), "000.255.000.001");  // a longer text keeps its last three
  // The flag chooses the fill: blanks when false, zeros when true. An empty part becomes three
  // blanks or 000, so the columns keep their width.
  EXPECT_EQ(IpControlsToText({"1", "22", "", "255"}, false), "  1. 22.   .255");
  EXPECT_EQ(IpControlsToText({"1", "22", "", "255"}, true), "001.022.000.255");
  // With 0 and true the fifth number follows a comma as 005; with 1 and false it follows a blank,
  // itself filled with blanks.
  EXPECT_EQ(IpArrayToText({192, 168, 1, 10, 5}, 0, true), "192.168.001.010,005");
  EXPECT_EQ(IpArrayToText({192, 168, 1, 10, 5}, 1, false), "192.168.  1. 10   5");
  const std::array<std::int32_t, 5> table[] = {{1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}};
  EXPECT_EQ(IpArrayToText(table, 1, 0, true), "010.020.030.040,050");
  EXPECT_EQ(IpArrayToText(table, 2, 0, true), "");   // outside the table
  EXPECT_EQ(IpArrayToText(table, -1, 0, true), "");
  // The first argument is the number of blanks put in front, here five.
  EXPECT_EQ(NormalizeIpText(5, "1.2.3.4", true), "     001.002.003.004");
  EXPECT_EQ(NormalizeIpText(0, "1.2", false), "  1.  2.  0.  0");   // missing parts count 0
  EXPECT_EQ(JoinIpParts(2, {172, 16, 0, 1}, true), "  172.016.000.001");
  EXPECT_EQ(ChLabelText("CH", 3), "CH 03");
  // Only the last two digits are kept, so channel 123 shows as 23.
  EXPECT_EQ(ChLabelText("CH", 123), "CH 23");
  const std::uint8_t mac[6] = {0, 26, 43, 60, 77, 94};
  EXPECT_EQ(MacAddrToText(mac), "00 1A 2B 3C 4D 5E");
  const std::pair<std::array<std::int32_t, 4>, std::array<std::int32_t, 4>> masks[] = {
      {{10, 1, 1, 1}, {255, 0, 0, 0}},
      {{127, 0, 0, 1}, {255, 0, 0, 0}},
      {{128, 0, 0, 1}, {255, 255, 0, 0}},
      {{172, 16, 1, 1}, {255, 255, 0, 0}},
      {{192, 168, 1, 1}, {255, 255, 255, 0}},
  };
  for (const auto& [addr, mask] : masks) {
    // No expected mask contains a 9, so a part that the call leaves unwritten shows up.
    std::array<std::int32_t, 4> m{9, 9, 9, 9};
    ExpandAddrBytes(addr, m);
    EXPECT_EQ(m, mask) << addr[0];
  }
  // Code 2 gives the last text, the listed protocol codes give the one before it, and 3, 9 and 84
  // give UNKNOWN, each after the prefix.
  const std::pair<std::int32_t, const char*> source[] = {
      {0, "H:R"}, {1, "H:R"}, {2, "H:L"}, {3, "H:UNKNOWN"}, {4, "H:R"}, {8, "H:R"}, {81, "H:R"}, {83, "H:R"},
      {9, "H:UNKNOWN"}, {84, "H:UNKNOWN"},
  };
  for (const auto& [code, text] : source) EXPECT_EQ(GetReadSourceCaption(code, "H:", "R", "L"), text) << code;
}

// The window-facing forms read and write the editor's controls by name.
TEST(TextUtil, ControlsOfTheEditorWindow) {
  testing::FakeForm form;
  form.Add("lblYomimoto").text = "\x93\xC7\x8D\x9E\x8C\xB3\x81\x46";  // 読込元：
  form.Add("lblRead").text = "KOB";
  form.Add("lblYomikomi").text = "a.cfg5";
  form.Add("txtCount");
  // The caption joins the label with another control's text: lblRead for code 8, lblYomikomi for
  // code 2.
  EXPECT_EQ(GetReadSourceCaption(form, 8), "\x93\xC7\x8D\x9E\x8C\xB3\x81\x46KOB");
  EXPECT_EQ(GetReadSourceCaption(form, 2), "\x93\xC7\x8D\x9E\x8C\xB3\x81\x46" "a.cfg5");
  EXPECT_EQ(GetReadSourceCaption(form, 3), "\x93\xC7\x8D\x9E\x8C\xB3\x81\x46UNKNOWN");

  std::int32_t v = 0;
  LimitTextValue(form, "txtCount", v);
  v = 12;
  LimitTextValue(form, "txtCount", v);  // in range: the box is not written
  EXPECT_EQ(form.writes, (std::vector<std::string>{"txtCount=1"}));
}

// The per-byte formatters' hex digits: upper case, the low `width` nibbles.
TEST(TextUtil, HexDigits) {
  EXPECT_EQ(Hex2(0x00), "00");
  EXPECT_EQ(Hex2(0x0A), "0A");
  EXPECT_EQ(Hex2(0xA5), "A5");
  EXPECT_EQ(Hex2(0xFF), "FF");
  EXPECT_EQ(HexDigits(0x1F, 1), "F");
  EXPECT_EQ(HexDigits(255, 4), "00FF");
  EXPECT_EQ(HexDigits(0x12345, 4), "2345");
  std::string out = "x";
  AppendHex(out, 0xBEEF, 4);
  AppendHex(out, 7, 2);
  EXPECT_EQ(out, "xBEEF07");
  // Checks the fast formatter against the general one for each byte value. The counter is wider
  // than a byte, since a byte could never reach 256 and the loop would not end.
  for (unsigned b = 0; b < 256; ++b) EXPECT_EQ(Hex2(static_cast<std::uint8_t>(b)), NumToText(static_cast<std::uint8_t>(b), 2, true));
}

TEST(TextUtil, SpeedLists) {
  struct Map {
    std::int32_t (*fn)(std::int32_t);
    std::vector<std::pair<std::int32_t, std::int32_t>> rows;
  };
  // The maps come partly in pairs of opposite direction: MapIndexMu1 turns 12 into 32, and
  // MapIndexMu2 turns 32 back into 12. What is not listed falls to a default, 6 going one way and
  // -1 the other. MapIndexLapb2 is no exact inverse: 8, 10, 32 and 34 all give 10.
  const Map maps[] = {
      {MapIndexMu1, {{0, 0}, {11, 11}, {12, 32}, {13, 12}, {14, 33}, {15, 6}, {-1, 6}}},
      {MapIndexMu2, {{0, 0}, {11, 11}, {12, 13}, {32, 12}, {33, 14}, {13, -1}, {36, -1}}},
      {MapProtoIndexMcu, {{0, 5}, {6, 11}, {7, 32}, {8, 12}, {9, 33}, {10, 13}, {11, 6}}},
      {MapIndexLapb1, {{0, 5}, {3, 9}, {4, 11}, {6, 33}, {9, 15}, {10, 6}}},
      {MapIndexLapb2, {{5, 0}, {9, 3}, {33, 6}, {15, 9}, {8, 10}, {10, 10}, {32, 10}, {34, 10}, {0, -1}, {36, -1}}},
      {CheckZtcpOption, {{0, 9}, {1, 11}, {2, 32}, {3, 33}, {4, 36}, {7, 36}}},
      {CheckZtcpOption2, {{9, 0}, {11, 1}, {32, 2}, {33, 3}, {36, 4}, {12, -1}}},
  };
  for (std::size_t m = 0; m < std::size(maps); ++m)
    for (const auto& [in, out] : maps[m].rows) EXPECT_EQ(maps[m].fn(in), out) << "map " << m << " in " << in;
}

TEST(TextUtil, DelimitedTexts) {
  // Fields count from 0. An index past the last field gives the same empty text as an empty field,
  // so the result cannot tell them apart.
  EXPECT_EQ(GetDelimField("192.168.1.10", 2, '.'), "1");
  EXPECT_EQ(GetDelimField("192.168.1.10", 3, '.'), "10");
  EXPECT_EQ(GetDelimField("192.168.1.10", 4, '.'), "");
  EXPECT_EQ(GetDelimField("a,,b", 1, ','), "");
  EXPECT_EQ(GetDelimField("abc", 0, ','), "abc");
  EXPECT_EQ(CountSubstr("a,b,,c", ","), 3);
  // The search moves on by one character after a match, so "aa" is found at positions 0, 1 and 2.
  EXPECT_EQ(CountSubstr("aaaa", "aa"), 3);   // overlapping matches count
  EXPECT_EQ(CountSubstr("abc", ""), 0);
  EXPECT_EQ(CountSubstr("ABC", "b"), 0);     // case-sensitive
}

TEST(TextUtil, LineSearch) {
  const std::string text =
      "header\r\n"
      "[Board]\r\n"
      "kind=LVU\r\n"
      "\x83J\x83X\x83^\x83\x80\r\n"       // カスタム: 0x83 0x4A ... no ASCII "j" match inside
      "end\n";
  // The first text picks the first line holding it, and the second must then appear in that line
  // or a later one. Letter case is ignored.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"[board]", "KIND=lvu", true},
      {"KIND", "kind", true},           // the line with the first text counts itself
      {"kind", "header", false},        // only lines at or after it
      {"missing", "end", false},
      {"header", "j", false},           // a trail byte is no letter
      {"header", "\x83X", true},
  };
  for (const auto& [first, second, found] : cases) {
    // A search uses up the stream, so each row needs a fresh one.
    std::istringstream in(text);
    EXPECT_EQ(SearchFileLines(in, first, second), found) << first << " / " << second;
  }
  testing::TempDir dir;
  testing::WriteBytes(dir.path() / "f.txt", text);
  EXPECT_EQ(FindLineInFile("[Board]", "kind", dir.path() / "f.txt"), "OK");
  // A text not found and a file that cannot be read give the same "ERROR".
  EXPECT_EQ(FindLineInFile("nothing", "kind", dir.path() / "f.txt"), "ERROR");
  EXPECT_EQ(FindLineInFile("[Board]", "kind", dir.path() / "none.txt"), "ERROR");
  EXPECT_EQ(FindLineInFile("[Board]", "kind", dir.path()), "ERROR");  // a folder
  EXPECT_EQ(OpenTextFileCount(), 0u);  // closed again on every path
}

TEST(TextUtil, NumberedTextFiles) {
  testing::TempDir dir;
  testing::WriteBytes(dir.path() / "f.txt", "a\r\nb\r\nc\r\n");
  // The last number starts at 7 so that the failed open is seen to set it to 0.
  std::int16_t one = 0, two = 0, none = 7;
  ASSERT_EQ(OpenTextFile(one, dir.path() / "f.txt"), 0);
  ASSERT_EQ(OpenTextFile(two, dir.path() / "f.txt"), 0);
  EXPECT_EQ(OpenTextFile(none, dir.path() / "none.txt"), -1);
  EXPECT_EQ(none, 0);
  EXPECT_NE(one, two);
  EXPECT_TRUE(SearchFileLines(one, "b", "b"));
  // A search goes on from where the last one stopped and does not rewind. The second number on the
  // same file has its own position and still finds "a".
  EXPECT_FALSE(SearchFileLines(one, "a", "a"));  // read on past "a"
  EXPECT_TRUE(SearchFileLines(two, "a", "c"));
  CloseTextFile(one);
  EXPECT_FALSE(SearchFileLines(one, "c", "c"));  // closed: no such number
  std::int16_t again = 0;
  ASSERT_EQ(OpenTextFile(again, dir.path() / "f.txt"), 0);
  EXPECT_EQ(again, one);  // the lowest free number is taken again
  CloseTextFile(again);
  CloseTextFile(two);
  // A second close of the same number must do no harm and leave the count at 0.
  CloseTextFile(two);  // ignored
  EXPECT_EQ(OpenTextFileCount(), 0u);
}

}  // namespace
}  // namespace kiptel

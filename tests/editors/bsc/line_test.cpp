/*
 * Checks the rules that tie speed, line type and adapter pattern together in a slot's channel
 * images. The tests on channels fill them through BscChannels, call the code and read raw bytes
 * back by offset: byte 15 holds the speed code, bit 1 of byte 16 the public mark, bytes 370 and
 * 371 the line type, and bit 0 of byte 384 the not-used mark. Speed limits travel as a SpeedFlags
 * array whose positions line up with SpeedList(kLineInsDirect). ApplyTachChoice brings pattern,
 * line bits, speed correction and byte 385 together in one call.
 */
#include "app/editors/bsc/line.h"
#include "app/setupdata/record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiptel::bsc {
namespace {

// Four zeroed channel images.
struct Images {
  // Has to stay declared before chs, because members are initialised in declaration order and chs
  // is built from rec.
  SetupSlotRecord rec;
  BscChannels chs = BscChannels::Of(rec);
};

// Makes a channel's line mode BSC (line modes 0..2 get header bit 2 when public).
void MakeBscMode(BscChannels& chs, int ch) {
  // Bytes 14 and 190 together select the mode; a channel left at zero there gets no header bit
  // from SetChLineBits, as LineBitsAndConfig shows.
  chs.Set(ch, 14, 1);
  chs.Set(ch, 190, 0x10);
}

TEST(BscSpeed, TextAndCode) {
  struct Case {
    const char* text;
    std::uint8_t code;
  };
  // Letter case is ignored, so "64K" finds 13. A text without an entry gives 0, which a caller
  // can't tell from a real code 0.
  const std::vector<Case> toCode = {{"64K", 13}, {"1536k", 22}, {"1.2k", 0}, {"", 0},
                                    {"56k", 35}, {"38.4K", 32}, {"50", 0}, {"9600", 9}};
  for (const auto& c : toCode) EXPECT_EQ(BscSpeedTextToCode(c.text), c.code) << c.text;
  // Codes without a speed, such as 23 in a gap or 255 past the end, give an empty text. Code 0
  // reads "50", so the "1.2k" that became 0 above does not survive a round trip.
  const std::vector<Case> toText = {{"", 23}, {"", 31}, {"", 36}, {"", 255},
                                    {"115.2k", 34}, {"50", 0}, {"1536k", 22}};
  for (const auto& c : toText) EXPECT_STREQ(BscSpeedCodeToText(c.code), c.text) << int(c.code);
  EXPECT_EQ(BscSpeedTextToCode(BscSpeedCodeToText(23)), 0);
}

TEST(BscSpeed, ListsPerLineType) {
  const auto other = SpeedList(kLineV25bis);
  ASSERT_EQ(other.size(), 11u);
  EXPECT_EQ(other.front(), "1200");
  EXPECT_EQ(other.back(), "64k");
  EXPECT_EQ(SpeedList(kLineX21Call), other);
  EXPECT_EQ(SpeedList(kLineModemDirect), other);
  const auto ins = SpeedList(kLineInsDirect);
  // The order matters as well as the content: each position here is the position of the same speed
  // in SpeedFlags.
  EXPECT_EQ(ins, (std::vector<std::string>{"2400", "4800", "9600", "19.2k", "48k", "56k", "64k", "128k"}));
  EXPECT_TRUE(SpeedList(4).empty());
  EXPECT_TRUE(SpeedList(-1).empty());
}

TEST(BscSpeed, AllowedFlags) {
  struct Case {
    const char* max;
    SpeedFlags flags;
  };
  // Every speed up to and including the maximum is allowed, so "19.2k" sets the first four flags.
  // A maximum that is not in the list, such as "1.2k", allows all eight instead of none.
  const std::vector<Case> cases = {
      {"19.2k", {1, 1, 1, 1, 0, 0, 0, 0}}, {"48K", {1, 1, 1, 1, 1, 0, 0, 0}},
      {"128k", {1, 1, 1, 1, 1, 1, 1, 1}},  {"1.2k", {1, 1, 1, 1, 1, 1, 1, 1}},
      {"2400", {1, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SpeedFlags f;
    // Filling with 7 first shows that every flag is overwritten, the cleared ones too.
    f.fill(7);
    GetSpeedFlags(f, c.max);
    EXPECT_EQ(f, c.flags) << c.max;
  }
}

TEST(BscSpeed, CorrectOneChannel) {
  const auto ins = SpeedList(kLineInsDirect);
  SpeedFlags upTo48;
  GetSpeedFlags(upTo48, "48k");
  const SpeedFlags none{};
  struct Case {
    const char* name;
    SpeedFlags flags;
    std::uint8_t code;
    bool force;
    std::uint8_t want;
    bool report;
  };
  // A code that is not allowed moves to the highest allowed speed, here 12 for 48k, even when it
  // was a lower code such as 5. Forcing does the same without a report. With no flag set there is
  // no speed to move to: the code goes through its text and back, so 13 stays 13 and 30, which has
  // no text, becomes 0. Both are still reported, so a true result does not prove that the code
  // changed.
  const std::vector<Case> cases = {
      {"in range stays", upTo48, 9, false, 9, false},
      {"above the maximum", upTo48, 13, false, 12, true},
      {"not in the list", upTo48, 5, false, 12, true},
      {"forced", upTo48, 6, true, 12, false},
      {"no flag keeps text", none, 13, false, 13, true},
      {"no flag, code without text", none, 30, false, 0, true},
  };
  for (const auto& c : cases) {
    std::uint8_t code = c.code;
    EXPECT_EQ(CorrectSpeed(ins, c.flags, code, c.force), c.report) << c.name;
    EXPECT_EQ(code, c.want) << c.name;
  }
}

TEST(BscSpeed, CheckPatternChannels) {
  SpeedFlags f;
  GetSpeedFlags(f, "48k");
  {
    Images im;
    for (int ch = 0; ch < 4; ++ch) im.chs.Set(ch, 15, 6);
    // The last argument forces the speed: both named channels go to 12 although nothing is
    // reported, and CH2 and CH4, not in the pattern, keep 6.
    EXPECT_FALSE(CheckChSpeed(im.chs, 1, true, "CH1  CH3", f, true));
    EXPECT_EQ(im.chs.Get(0, 15), 12);
    EXPECT_EQ(im.chs.Get(1, 15), 6);
    EXPECT_EQ(im.chs.Get(2, 15), 12);
    EXPECT_EQ(im.chs.Get(3, 15), 6);
  }
  {
    Images im;
    im.chs.Set(0, 15, 13);
    im.chs.Set(2, 15, 9);
    // One corrected channel is enough for a true result; CH3 at 9 is already within 48k and stays.
    EXPECT_TRUE(CheckChSpeed(im.chs, 1, true, "CH1  CH3", f, false));
    EXPECT_EQ(im.chs.Get(0, 15), 12);
    EXPECT_EQ(im.chs.Get(2, 15), 9);
  }
  {
    Images im;
    im.chs.Set(0, 15, 13);
    // With the third argument false the check is skipped, so even the excessive 13 remains.
    EXPECT_FALSE(CheckChSpeed(im.chs, 1, false, "CH1", f, false));
    EXPECT_EQ(im.chs.Get(0, 15), 13);
  }
  {  // model 3 never looks past CH2
    Images im;
    im.chs.Set(2, 15, 13);
    EXPECT_FALSE(CheckChSpeed(im.chs, 3, true, "CH3", f, false));
    EXPECT_EQ(im.chs.Get(2, 15), 13);
  }
}

TEST(BscHelpers, HeaderBitsAndCopies) {
  std::array<std::uint8_t, 1024> img{};
  img[10] = 0x40;
  EXPECT_FALSE(IsHeaderBits67(img));
  img[10] = 0x80;
  EXPECT_FALSE(IsHeaderBits67(img));
  // Only both top bits of byte 10 together count, and an empty image answers false.
  img[10] = 0xC0;
  EXPECT_TRUE(IsHeaderBits67(img));
  EXPECT_FALSE(IsHeaderBits67({}));

  const std::vector<std::uint8_t> src{1, 2, 3, 4, 5};
  EXPECT_EQ(CopyBytesOut(src, 1, 3), (std::vector<std::uint8_t>{2, 3, 4}));
  // A range that does not fit is refused whole: 3 + 5 passes the 5 source bytes, so nothing comes
  // back, not even the two bytes that exist.
  EXPECT_TRUE(CopyBytesOut(src, 3, 5).empty());
  EXPECT_TRUE(CopyBytesOut(src, -1, 2).empty());
  std::vector<std::uint8_t> dst(4, 9);
  // Copying in clips instead: from offset 2 only two places are left, so 7 and 8 are stored and 6
  // is dropped.
  CopyBytesIn(dst, std::vector<std::uint8_t>{7, 8, 6}, 2);
  EXPECT_EQ(dst, (std::vector<std::uint8_t>{9, 9, 7, 8}));
}

TEST(BscHelpers, TextToBytes) {
  struct Case {
    const char* text;
    int maxLen;
    std::string kept;
    std::vector<std::uint8_t> bytes;  // length, then data area
  };
  // Non-digits are dropped before the length limit applies: "a1b23" becomes "123" and then "12",
  // stored as length 2 and the characters 49 and 50. The unused rest of the maxLen data bytes is
  // zeroed, while bytes beyond it keep their 9.
  const std::vector<Case> cases = {
      {"a1b23", 2, "12", {2, 49, 50, 9}},
      {"a1b23", 0, "", {0, 9, 9, 9}},
      {"", 3, "", {0, 0, 0, 0}},
      {"9x", 3, "9", {1, 57, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> buf(4, 9);
    EXPECT_EQ(TextToBytes(c.text, c.maxLen, buf, 0, 1), c.kept) << c.text;
    EXPECT_EQ(buf, c.bytes) << c.text;
  }
  std::vector<std::uint8_t> small(2, 9);
  EXPECT_EQ(TextToBytes("12345", 5, small, 0, 1), "12345");  // positions past the end skipped
  // The length byte still says 5 although only the first digit found room.
  EXPECT_EQ(small, (std::vector<std::uint8_t>{5, 49}));
}

TEST(BscLineType, KindFromFirstChannel) {
  struct Case {
    std::uint8_t a, b;
    std::int16_t kind;
  };
  // Byte 371 matters only when byte 370 is 1, where 0 gives kind 1, 1 gives kind 3 and 2 falls
  // back to 0. With 370 at 2 the second byte is ignored, and an unknown first byte gives 0.
  const std::vector<Case> cases = {{0, 0, 0}, {1, 0, 1}, {1, 1, 3}, {1, 2, 0},
                                   {2, 0, 2}, {2, 7, 2}, {9, 0, 0}};
  for (const auto& c : cases) {
    Images im;
    im.chs.Set(0, 370, c.a);
    im.chs.Set(0, 371, c.b);
    EXPECT_EQ(LineTypeOf(im.chs), c.kind) << int(c.a) << "/" << int(c.b);
  }
}

TEST(BscLineType, TypeBytesFollowModel) {
  struct Case {
    std::int16_t model;
    std::int16_t kind;
    int written;  // channels written
    std::uint8_t a, b;
  };
  const std::vector<Case> cases = {{3, kLineModemDirect, 2, 1, 1}, {1, kLineModemDirect, 4, 1, 1},
                                   {2, kLineX21Call, 4, 2, 0},     {3, kLineInsDirect, 2, 1, 0}};
  for (const auto& c : cases) {
    Images im;
    // The 5 tells an untouched channel from one where 0 was written to byte 371.
    for (int ch = 0; ch < 4; ++ch) im.chs.Set(ch, 371, 5);
    WriteLineTypeBytes(im.chs, c.kind, c.model);
    for (int ch = 0; ch < 4; ++ch) {
      const bool w = ch < c.written;
      EXPECT_EQ(im.chs.Get(ch, 370), w ? c.a : 0) << ch;
      EXPECT_EQ(im.chs.Get(ch, 371), w ? c.b : 5) << ch;
    }
  }
}

TEST(BscLineType, LeavingX21AndModemBits) {
  Images im;
  for (int ch = 0; ch < 4; ++ch) {
    im.chs.Set(ch, 12, 255);
    im.chs.Set(ch, 11, 43);
    im.chs.Set(ch, 115, 6);
    im.chs.Set(ch, 15, 9);
  }
  // Only this channel has bit 7 of byte 10, and only it is expected to end up with bit 2 of byte
  // 481.
  im.chs.Set(2, 10, 0x80);
  ResetX21Leftovers(im.chs);
  ApplyModemBits(im.chs);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(im.chs.Get(ch, 12), 0);
    EXPECT_EQ(im.chs.Get(ch, 11), 0);
    EXPECT_EQ(im.chs.Get(ch, 115), 120);
    EXPECT_EQ(im.chs.Get(ch, 118), 29);
    EXPECT_EQ(im.chs.Get(ch, 119), 20);
    EXPECT_EQ(im.chs.Get(ch, 16) & 0x06, 0x06);
    EXPECT_EQ(im.chs.Get(ch, 15), 6);
    EXPECT_EQ(im.chs.Bit(ch, 481, 2), ch == 2);
  }
}

TEST(BscLineType, X21Adjustment) {
  Images im;
  for (int ch = 0; ch < 4; ++ch) {
    im.chs.Set(ch, 370, 2);
    im.chs.Set(ch, 10, 0x7B);       // bits 4,5 kept; 6 cleared; low nibble 4; bit 7 set
    im.chs.Set(ch, 75, 0x3A);  // low nibble kept
    im.chs.Set(ch, 16, 0x80);
    im.chs.Set(ch, 13, 0xFF);
    im.chs.Set(ch, 17, 0xFF);
  }
  im.chs.SetBit(0, 16, 1, true);  // CH1 public
  im.chs.SetBit(3, 16, 1, true);  // CH4 public, beyond model 3
  // A channel is adjusted only if its line type is X21, it is public and it lies within the model.
  // Model 3 has two channels, so CH4 stays as it was in spite of its public bit.
  LXUchange(im.chs, 3, 1);
  // 0x7B keeps 0x30 from bits 4 and 5, then gains 0x04 and 0x80, which makes 0xB4.
  EXPECT_EQ(im.chs.Get(0, 10), 0xB4);
  EXPECT_EQ(im.chs.Get(0, 75), 0x5A);
  EXPECT_EQ(im.chs.Get(0, 11), 43);
  // Byte 16 was 0x82 by now; bit 7 is dropped and bit 2 joins the public bit.
  EXPECT_EQ(im.chs.Get(0, 16), 0x06);
  EXPECT_EQ(im.chs.Get(0, 13), 0xFE);
  EXPECT_EQ(im.chs.Get(0, 17), 0xFE);
  EXPECT_EQ(im.chs.Get(0, 12), 255);
  EXPECT_EQ(im.chs.Get(0, 15), 9);
  EXPECT_EQ(im.chs.Get(0, 115), 6);
  EXPECT_EQ(im.chs.Get(0, 118), 4);
  EXPECT_EQ(im.chs.Get(0, 119), 12);
  for (int ch : {1, 3}) {  // a leased channel, and one beyond the model
    EXPECT_EQ(im.chs.Get(ch, 10), 0x7B) << ch;
    EXPECT_EQ(im.chs.Get(ch, 12), 0) << ch;
  }
  // n 0 writes no defaults.
  Images im2;
  im2.chs.Set(0, 370, 2);
  im2.chs.Set(0, 16, 0x02);
  LXUchange(im2.chs, 1, 0);
  // Byte 11 is set whatever n is; bytes 12 and 15 are among the defaults that need n 1.
  EXPECT_EQ(im2.chs.Get(0, 11), 43);
  EXPECT_EQ(im2.chs.Get(0, 12), 0);
  EXPECT_EQ(im2.chs.Get(0, 15), 0);
  // another line type: nothing changes
  Images im3;
  im3.chs.Set(0, 16, 0x02);
  LXUchange(im3.chs, 1, 1);
  EXPECT_FALSE(KIoffCheck(im3.chs, 0));
  EXPECT_EQ(im3.chs.Get(0, 11), 0);
}

TEST(BscTach, PatternTables) {
  EXPECT_EQ(TachPatterns(3).size(), 3u);
  const auto other = TachPatterns(1);
  ASSERT_EQ(other.size(), 7u);
  EXPECT_STREQ(other[6].text, "CH1  CH2  CH3  CH4");
  // Codes are not table positions: the seventh entry has code 10, and 5 belongs to no entry. Look
  // a pattern up by code and expect nullptr or an empty note for a code the model lacks.
  EXPECT_EQ(other[6].code, 10);
  // "専用 公衆"
  EXPECT_EQ(TachNote(2, 3), "\x90\xEA\x97\x70 \x8C\xF6\x8F\x4F");
  EXPECT_EQ(TachNote(2, 5), "");
  EXPECT_EQ(TachNote(3, 7), "");
  EXPECT_EQ(FindTachPattern(3, 9), nullptr);
}

TEST(BscTach, SplitPatternText) {
  struct Case {
    const char* text;
    std::array<std::int16_t, 4> flags;
  };
  // The flags are inverted: 0 marks a channel named in the text and 1 one left out, the same sense
  // as the not-used bit.
  const std::vector<Case> cases = {{"CH1", {0, 1, 1, 1}},
                                   {"CH1  CH3", {0, 1, 0, 1}},
                                   {"ch2 Ch4", {1, 0, 1, 0}},
                                   {"", {1, 1, 1, 1}},
                                   {"CH9 CH", {1, 1, 1, 1}}};
  for (const auto& c : cases) EXPECT_EQ(SplitChPattern(c.text), c.flags) << c.text;
}

TEST(BscTach, CodeFromChannelBytes) {
  using A = std::array<bool, 4>;
  struct Case {
    std::int16_t model;
    A used, pub;
    std::int16_t code;
  };
  // The public marks of unused channels are ignored, and so are CH3 and CH4 on model 3. A
  // combination without an entry falls back to the model's all-channel code, 10 or 3: CH1 and CH3
  // both public give 10, while CH1 leased with CH3 public gives 3.
  const std::vector<Case> cases = {
      {3, {1, 0, 0, 0}, {0, 0, 0, 0}, 1}, {3, {1, 0, 1, 1}, {1, 0, 0, 0}, 2},
      {3, {1, 1, 0, 0}, {0, 0, 0, 0}, 3}, {3, {0, 0, 0, 0}, {0, 0, 0, 0}, 3},
      {1, {1, 0, 0, 0}, {0, 1, 1, 1}, 1}, {1, {1, 0, 1, 0}, {0, 0, 0, 0}, 2},
      {1, {1, 0, 1, 0}, {0, 1, 1, 0}, 3}, {1, {1, 0, 1, 0}, {1, 0, 1, 0}, 10},
      {1, {1, 0, 0, 0}, {1, 0, 0, 0}, 7}, {2, {1, 1, 0, 0}, {1, 1, 0, 0}, 8},
      {1, {1, 1, 1, 0}, {1, 1, 1, 1}, 9}, {1, {1, 1, 1, 1}, {1, 1, 1, 1}, 10},
      {1, {0, 0, 0, 0}, {0, 0, 0, 0}, 10},
  };
  for (const auto& c : cases) EXPECT_EQ(TachPatternCode(c.model, c.used, c.pub), c.code);

  Images im;  // nothing marked not used: every channel counts as used
  EXPECT_EQ(TachPatternCode(im.chs, 1), 10);
  EXPECT_EQ(TachPatternCode(im.chs, 3), 3);
}

TEST(BscTach, LineBitsAndConfig) {
  Images im;
  MakeBscMode(im.chs, 0);
  SetChLineBits(im.chs, 0, 1);
  SetChLineBits(im.chs, 1, 1);  // line mode "other": no header bit
  EXPECT_EQ(im.chs.Get(0, 16), 0x06);
  EXPECT_EQ(im.chs.Get(0, 10), 0x04);
  EXPECT_EQ(im.chs.Get(1, 10), 0x00);
  // Going back to leased clears the bits in byte 16 but leaves the header byte alone, bit 2
  // included.
  im.chs.Set(0, 10, 0x0F);
  SetChLineBits(im.chs, 0, 0);
  EXPECT_EQ(im.chs.Get(0, 16), 0x00);
  EXPECT_EQ(im.chs.Get(0, 10), 0x0F);
  SetChLineBits(im.chs, 0, 2);
  EXPECT_EQ(im.chs.Get(0, 16), 0x00);

  struct Case {
    std::int16_t model;
    const char* pattern;
    std::uint8_t speed;
    std::uint8_t want;
  };
  // Byte 385 becomes 65 only when CH1 is used alone at speed code 15 on a model other than 3;
  // otherwise it is 56. The pattern must be applied first, since the function reads it from the
  // channel bytes.
  const std::vector<Case> cases = {{1, "CH1", 15, 65}, {1, "CH1", 13, 56},
                                   {1, "CH1  CH2", 15, 56}, {3, "CH1", 15, 56}};
  for (const auto& c : cases) {
    Images m;
    ApplyChPattern(m.chs, c.pattern);
    m.chs.Set(0, 15, c.speed);
    SetModel3Default(m.chs, c.model);
    EXPECT_EQ(m.chs.Get(0, 385), c.want) << c.pattern;
    EXPECT_EQ(m.chs.Get(1, 385), c.want) << c.pattern;
    EXPECT_EQ(m.chs.Get(3, 385), c.model == 3 ? 0 : c.want) << c.pattern;
  }
}

TEST(BscTach, ChoosingAPattern) {
  Images im;
  for (int ch = 0; ch < 4; ++ch) {
    MakeBscMode(im.chs, ch);
    im.chs.Set(ch, 370, 1);
    im.chs.SetBit(ch, 16, 1, true);
    im.chs.Set(ch, 15, 13);
  }
  SpeedFlags flags{};
  // "CH1" leased, window enabled: forced to the top speed without a message.
  auto r = ApplyTachChoice(im.chs, 1, "CH1", 1, true, flags);
  EXPECT_FALSE(r.speedMessage);
  EXPECT_FALSE(im.chs.Bit(0, 16, 1));
  for (int ch = 1; ch < 4; ++ch) {
    EXPECT_TRUE(im.chs.Bit(ch, 384, 0)) << ch;
    EXPECT_TRUE(im.chs.Bit(ch, 16, 1)) << ch;  // line kinds outside kept
    EXPECT_EQ(im.chs.Get(ch, 15), 13) << ch;
  }
  EXPECT_EQ(im.chs.Get(0, 15), 15);
  // This shows the order inside the call: the speed is raised from 13 to 15 before byte 385 is
  // worked out, as 13 would have given 56.
  EXPECT_EQ(im.chs.Get(0, 385), 65);
  EXPECT_EQ(TachPatternCode(im.chs, 1), 1);

  // "CH1  CH3" leased/public with the window disabled: line kinds not written,
  // the over-speed of CH1 corrected and reported.
  r = ApplyTachChoice(im.chs, 1, "CH1  CH3", 3, false, flags);
  EXPECT_TRUE(r.speedMessage);
  EXPECT_EQ(im.chs.Get(0, 15), 12);
  EXPECT_EQ(im.chs.Get(2, 15), 12);
  EXPECT_FALSE(im.chs.Bit(2, 384, 0));
  EXPECT_EQ(im.chs.Get(0, 385), 56);

  // A code without pattern keeps the allowed speeds.
  const SpeedFlags before = flags;
  ApplyTachChoice(im.chs, 1, "CH1", 5, false, flags);
  EXPECT_EQ(flags, before);
}

TEST(BscChannelsAccess, ShortImagesAreSafe) {
  std::array<std::uint8_t, 20> small{};
  // Only CH1 has bytes, 20 of them, so offset 370, the empty images and the channel numbers 4 and
  // -1 all miss. Such writes are dropped and such reads give 0.
  BscChannels chs({std::span<std::uint8_t>(small), {}, {}, {}});
  chs.Set(0, 370, 1);
  chs.Set(4, 0, 1);
  chs.Set(-1, 0, 1);
  EXPECT_EQ(chs.Get(0, 370), 0);
  EXPECT_EQ(chs.Get(1, 0), 0);
  chs.Set(0, 15, 9);
  EXPECT_EQ(chs.Get(0, 15), 9);
  SpeedFlags f{};
  ApplyTachChoice(chs, 1, "CH1  CH2  CH3  CH4", 10, true, f);
  LXUchange(chs, 1, 1);
  // The not-used marks lie past the image and read 0, so all four channels count as used.
  EXPECT_EQ(TachPatternCode(chs, 1), 10);
}

}  // namespace
}  // namespace kiptel::bsc

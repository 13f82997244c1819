/*
 * Checks the rules behind the B改半二重 communication sheets straight on channel image bytes, with no
 * window. A case starts from zero-filled images, sets the bytes it needs, calls one display,
 * store, check or print function, then compares the returned text or code, or the bytes left
 * behind. Sheet numbers 1 to 3 stand for 通信(1) to 通信(3), and the byte offsets are those inside one
 * channel's image.
 */
#include "app/editors/line/bkai_sheet.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kiptel {
namespace {

// The image Ch returns writes through to bytes, which is how the tests see what a store did, so it
// must not outlive this object.
struct Channels {
  std::array<std::array<std::uint8_t, line::kImageSize>, 4> bytes{};
  line::Image Ch(int c) { return bytes[static_cast<std::size_t>(c)]; }
  std::vector<line::ConstImage> All() const { return {bytes[0], bytes[1], bytes[2], bytes[3]}; }
};

// Rows count from 1, as in the grid, whose row 0 is the heading; a row of 0 would wrap to a huge
// index.
const line::LineItem& Item(int sheet, int row) {
  return bkai::kSheets.ComItems(sheet)[static_cast<std::size_t>(row - 1)];
}
std::string Cp(const char* u) { return Utf8ToCp932Lossy(u); }

// Gives a channel values that pass the checks of all three sheets, so a case can spoil one byte
// and know what caused the refusal. Zero-filled images would not do: a receive length or a timer
// of 0 is refused. Here the length is 100, low byte first in 23 and 24.
void MakeValid(std::array<std::uint8_t, line::kImageSize>& b) {
  b[371] = 1;
  b[15] = 7;
  b[109] = 0x01;
  b[105] = 2;
  b[22] = 1;
  b[23] = 100;
  for (auto t : bkai::kTimerBytes) b[t] = 1;
}

TEST(BkaiSheet, Displays) {
  struct Case { int sheet; int row; std::size_t off; std::uint8_t v; const char* text; };
  // In a timer byte the top bit picks the unit, 0.2 s when set and 0.5 s when clear, and the low
  // seven bits count units: 0x84 is 4 x 0.2 = 0.8, 0x0C is 12 x 0.5 = 6. Row 6 of sheet 2 has no
  // unit bit, so 200 shows as 200. Rows 7 and 9 of sheet 1 read only the low four bits, so 0xF5
  // shows 5.
  const Case cases[] = {
      {1, 1, 371, 0, "その他"},     {1, 1, 371, 7, "その他"},     {1, 1, 371, 4, "B改（SOCS/ACS）"},
      {1, 2, 15, 8, ""},            {1, 2, 15, 11, "19.2K"},      {1, 7, 109, 0x02, ""},
      {1, 7, 109, 0xF3, "ETB/ETX混合列信（EOT入力有）"},           {1, 9, 105, 0xF5, "5"},
      {1, 9, 105, 1, ""},           {1, 10, 22, 33, ""},          {1, 12, 219, 0, "254"},
      {1, 14, 193, 0x03, ""},       {1, 14, 193, 0x02, "無応答"}, {1, 15, 26, 1, "有"},
      {1, 15, 26, 0, "無"},         {2, 1, 122, 0x84, "0.8"},     {2, 1, 122, 0x0C, "6"},
      {2, 1, 122, 127, "63.5"},     {2, 1, 122, 0xFF, "25.4"},    {2, 6, 112, 200, "200"},
      {3, 2, 127, 9, "9"},
  };
  for (const auto& c : cases) {
    Channels ch;
    ch.bytes[0][c.off] = c.v;
    EXPECT_EQ(line::CellText(Item(c.sheet, c.row), ch.Ch(0)), Cp(c.text)) << c.sheet << "/" << c.row;
  }
}

TEST(BkaiSheet, TypedValues) {
  struct Case { int sheet; int row; std::uint8_t before; const char* text; std::size_t off; int stored; };
  // Typed values are clamped, not refused: 5000 becomes 4096, stored as 0x00 in byte 25 and 0x10
  // in 26. A timer keeps the unit bit already in its byte and drops the fraction of a unit: 1.3 s
  // is 6.5 fifths, stored as 0x86. Zero and negative times become one unit, and 100 s stops at 127
  // units.
  const Case cases[] = {
      {1, 11, 0, "0", 23, 1},        {1, 16, 0, "5000", 26, 0x10}, {1, 16, 0, "5000", 25, 0x00},
      {1, 12, 0, "254", 219, 254},   {1, 12, 0, "3000", 220, 0x08},
      {2, 1, 0x80, "1.3", 122, 0x86}, {2, 1, 0x80, "100", 122, 0xFF}, {2, 1, 0x80, "0", 122, 0x81},
      {2, 1, 0x80, "-3", 122, 0x81},  {2, 1, 0x00, "100", 122, 127},  {2, 1, 0x00, "0.7", 122, 1},
      {2, 6, 0, "300", 112, 255},     {2, 6, 0, "0", 112, 1},         {3, 1, 0, "0", 128, 1},
      {3, 4, 0, "999", 131, 255},
  };
  for (const auto& c : cases) {
    Channels ch;
    ch.bytes[0][c.off] = c.before;
    line::StoreTyped(Item(c.sheet, c.row), ch.Ch(0), c.text);
    EXPECT_EQ(ch.bytes[0][c.off], c.stored) << c.sheet << "/" << c.row << " " << c.text;
  }
  Channels ch;
  ch.bytes[0][122] = 0x80;
  line::StoreTyped(Item(2, 1), ch.Ch(0), "1.3");
  EXPECT_EQ(line::CellText(Item(2, 1), ch.Ch(0)), "1.2");
}

TEST(BkaiSheet, ChoicesWithCascades) {
  Channels ch;
  auto& b = ch.bytes[0];
  b[371] = 3;
  ASSERT_TRUE(bkai::StoreChoice(bkai::kRowSpeed, ch.Ch(0), 3));  // 19.2K
  EXPECT_EQ(b[15], 11);
  EXPECT_EQ(b[221] & 0x10, 0x10);
  ASSERT_TRUE(bkai::StoreChoice(bkai::kRowSpeed, ch.Ch(0), 2));  // 9.6K
  EXPECT_EQ(b[15], 9);
  EXPECT_EQ(b[221] & 0x10, 0);
  // Choosing a speed also reloads the timers and counters; these are the defaults of kind 3 at
  // 9.6K with byte 18 clear.
  const std::uint8_t timers[] = {0x81, 0x81, 0x81, 0x0C, 0x82, 255, 0x02, 0x0A};
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(b[bkai::kTimerBytes[i]], timers[i]) << i;
  const std::uint8_t counters[] = {1, 7, 4, 6};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(b[bkai::kCounterBytes[i]], counters[i]) << i;
  const auto grid = bkai::kSheets.ComGrid(2, ch.All(), 1, 0);
  const char* shown[] = {"0.2", "0.2", "0.2", "6", "0.4", "255", "1", "5"};
  for (std::size_t r = 0; r < 8; ++r) EXPECT_EQ(grid[r + 1][1], shown[r]) << r;

  ASSERT_TRUE(bkai::StoreChoice(bkai::kRowBlockCount, ch.Ch(0), 1));  // "2"
  EXPECT_EQ(b[22], 2);
  EXPECT_EQ(b[23] | (b[24] << 8), 2048);
  ASSERT_TRUE(bkai::StoreChoice(9, ch.Ch(0), 13));  // 15 SYNC characters
  EXPECT_EQ(b[105], 15);
  b[109] = 0xF0;
  ASSERT_TRUE(bkai::StoreChoice(7, ch.Ch(0), 0));
  EXPECT_EQ(b[109], 0xF1);
  ASSERT_TRUE(bkai::StoreChoice(14, ch.Ch(0), 1));
  EXPECT_EQ(b[193] & 0x03, 0x02);

  // Turning deblocking on stores a starting length that depends on the kind byte; turning it off
  // stores 0.
  struct Deblock { std::uint8_t kind; int length; };
  for (const Deblock d : {Deblock{4, 98}, Deblock{1, 254}, Deblock{5, 254}, Deblock{0, 1}}) {
    Channels c2;
    c2.bytes[0][371] = d.kind;
    ASSERT_TRUE(bkai::StoreChoice(bkai::kRowDeblocking, c2.Ch(0), 1));
    EXPECT_EQ(c2.bytes[0][25] | (c2.bytes[0][26] << 8), d.length) << int(d.kind);
    ASSERT_TRUE(bkai::StoreChoice(bkai::kRowDeblocking, c2.Ch(0), 0));
    EXPECT_EQ(c2.bytes[0][25] | c2.bytes[0][26], 0);
  }
  EXPECT_FALSE(bkai::StoreChoice(bkai::kRowKind, ch.Ch(0), 0));
  EXPECT_FALSE(bkai::StoreChoice(11, ch.Ch(0), 0));  // a text box row
  EXPECT_FALSE(bkai::StoreChoice(2, ch.Ch(0), 4));
}

TEST(BkaiSheet, TimerDefaultsByKindSpeedStation) {
  using T = std::array<std::uint8_t, 8>;
  struct Case { std::uint8_t kind; std::uint8_t speed; bool secondary; T want; };
  // Defaults depend on the kind, the speed and the top bit of byte 18. Kind 0 has none, so its
  // timers keep the 9 set beforehand.
  const Case cases[] = {
      {1, 9, false, {0x02, 0x02, 0x06, 0x32, 0x03, 60, 0x04, 0x38}},
      {2, 6, true, {0x03, 0x02, 0x07, 0x2C, 0x03, 255, 0x04, 0x38}},
      {4, 6, false, {0x83, 0x83, 0x83, 0x0C, 0x84, 255, 0x02, 0x0A}},
      {5, 6, true, {0x84, 0x83, 0x84, 0x0A, 0x84, 255, 0x02, 0x0A}},
      {3, 11, true, {0x82, 0x81, 0x82, 0x0A, 0x82, 255, 0x02, 0x0A}},
      {0, 9, false, {9, 9, 9, 9, 9, 9, 9, 9}},
  };
  for (const auto& c : cases) {
    Channels ch;
    auto& b = ch.bytes[0];
    for (auto t : bkai::kTimerBytes) b[t] = 9;
    b[371] = c.kind;
    b[15] = c.speed;
    b[18] = c.secondary ? 0x80 : 0;
    bkai::SetTimerDefault(ch.Ch(0));
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(b[bkai::kTimerBytes[i]], c.want[i]) << int(c.kind) << "/" << i;
  }
  Channels none;
  ASSERT_TRUE(bkai::StoreChoice(bkai::kRowStation, none.Ch(0), 1));
  EXPECT_EQ(none.bytes[0][128], 0);
}

TEST(BkaiSheet, UnitChange) {
  struct Case { std::uint8_t before; bool fifths; const char* box; bool reset; std::uint8_t after; };
  // The time survives only if it is a whole number of new units, at most 127: 1 s is 5 fifths,
  // giving 0x85, but 1.5 s would be 7.5 and 30 s would be 150. Otherwise, or with an empty box,
  // the byte becomes one new unit and the call returns true.
  const Case cases[] = {
      {0x02, true, "1", false, 0x85},   {0x03, true, "1.5", true, 0x81}, {0x3C, true, "30", true, 0x81},
      {0x83, false, "0.6", true, 0x01}, {0x8A, false, "2", false, 0x04}, {0xFF, false, "25.4", true, 0x01},
      {0x02, true, "", true, 0x81},
  };
  for (const auto& c : cases) {
    Channels ch;
    ch.bytes[0][122] = c.before;
    EXPECT_EQ(bkai::ChangeUnit(1, ch.Ch(0), c.fifths, c.box), c.reset) << c.box;
    EXPECT_EQ(ch.bytes[0][122], c.after) << c.box;
  }
  // Row 6 has no unit choice, so pair 5 skips it and lands on row 7.
  EXPECT_EQ(bkai::PairRow(5), 7);
  EXPECT_EQ(bkai::UnitResetMessage(0),
            Cp("設定単位が変更されました。\r\n「ｔ1：否定応答受信時ｾﾚｸｼｮﾝ再送待ち」は初期値がセットされます。"));
}

TEST(BkaiSheet, Checks) {
  struct Case { const char* name; int sheet; int ch; std::size_t off; std::uint8_t v; int slot; int model;
                std::int32_t want; };
  // Offset 0 means no byte is spoiled. Two-byte lengths are spoiled through their high byte: 0x11
  // in byte 26 makes 0x1100 = 4352, above 4096.
  const Case cases[] = {
      {"valid", 1, 0, 0, 0, 1, 0, 0},
      {"kind 7", 1, 1, 371, 7, 1, 0, 20003},
      {"speed 8", 1, 1, 15, 8, 1, 0, 20003},
      {"format 10", 1, 1, 109, 0x02, 1, 0, 20003},
      {"sync 1", 1, 1, 105, 0x11, 1, 0, 20003},
      {"blocks 33", 1, 1, 22, 33, 1, 0, 20003},
      {"rx length 0", 1, 1, 23, 0, 1, 0, 20003},
      {"receivable above 2048", 1, 1, 220, 0x09, 1, 0, 20003},
      {"send above 4096", 1, 1, 26, 0x11, 1, 0, 20003},
      {"slot 0 checks CH1 only", 1, 1, 15, 8, 0, 0, 0},
      {"model 3 skips CH3", 1, 2, 15, 8, 1, 3, 0},
      {"timer 0", 2, 3, 125, 0, 1, 0, 20003},
      {"timer 0x80 passes", 2, 3, 125, 0x80, 1, 0, 0},
      {"counters never fail", 3, 0, 128, 0, 1, 0, 0},
  };
  for (const auto& c : cases) {
    Channels ch;
    for (auto& b : ch.bytes) MakeValid(b);
    if (c.off != 0) ch.bytes[static_cast<std::size_t>(c.ch)][c.off] = c.v;
    EXPECT_EQ(bkai::kSheets.CheckCom(c.sheet, ch.All(), true, c.slot, c.model), c.want) << c.name;
    // With the flag false, the same bytes raise no error.
    EXPECT_EQ(bkai::kSheets.CheckCom(c.sheet, ch.All(), false, c.slot, c.model), 0) << c.name;
  }
}

TEST(BkaiPrint, WidestCellSetsTheColumn) {
  Channels ch;
  for (auto& b : ch.bytes) MakeValid(b);
  ch.bytes[1][109] = 0x03;  // the longest format text in CH2 only
  const auto lines =
      bkai::kSheets.PrintComSection(1, bkai::kSheets.ComGrid(1, ch.All(), 1, 0), Cp("ｽﾛｯﾄ3"), Cp("読込元："));
  ASSERT_EQ(lines.size(), 5u + 17u);
  EXPECT_EQ(lines[0], Cp("ｾｯﾄｱｯﾌﾟ情報(B改半二重)-通信(1)"));
  // Widths count CP932 bytes, the widest cell plus one. CH2 alone holds the longest text, so its
  // column is wider than the other three.
  const std::size_t col0 = Cp("ｾﾚｸｼｮﾝ受信時のﾋﾞｼﾞｰ時の応答").size() + 1;
  const std::size_t col2 = Cp("ETB/ETX混合列信（EOT入力有）").size() + 1;
  const std::size_t col1 = Cp("ETB列信（EOT入力無）").size() + 1;
  for (std::size_t r = 5; r < lines.size(); ++r) EXPECT_EQ(lines[r].size(), col0 + col1 + col2 + 2 * col1) << r;
  EXPECT_EQ(lines[6].substr(0, col0), Cp("接続種別") + std::string(col0 - 8, ' '));

  using S = line::PrintStep;
  EXPECT_EQ(bkai::kSheets.PrintPlan(false, 0).size(), 10u);
  EXPECT_EQ(bkai::kSheets.PrintPlan(true, 0),
            (std::vector<S>{S::Net, S::PageStart, S::Net2, S::Com1, S::Com2, S::Com3}));
}

}  // namespace
}  // namespace kiptel

/*
 * Checks the LAPB sheet functions on bare channel images, with no window. A value goes in through
 * StoreChoice or StoreTyped, is compared as bytes and is read back through CellText or ListIndex,
 * so storing and display are held to the same coding. The later tests set bytes directly and run
 * the sheet check, the grids and the printed section over four channels.
 */
#include "app/editors/line/lapb_sheet.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kiptel {
namespace {

using line::Image;

// Starts with every byte zero. Ch() gives a view that writes through to bytes, so a store made by
// the code under test is seen there; the tests set the bytes first and then call All().
struct Channels {
  std::array<std::array<std::uint8_t, line::kImageSize>, 4> bytes{};
  Image Ch(int c) { return bytes[static_cast<std::size_t>(c)]; }
  std::vector<line::ConstImage> All() const {
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
  }
};

// Rows count from 1, as in the grid, where row 0 holds the headings; passing 0 here would index
// far outside the list.
const line::LineItem& Item1(int row) { return lapb::Com1Items()[static_cast<std::size_t>(row - 1)]; }
const line::LineItem& Item2(int row) { return lapb::Com2Items()[static_cast<std::size_t>(row - 1)]; }
std::string Cp(const char* u) { return Utf8ToCp932Lossy(u); }

TEST(LapbSheet, SpeedListStoresCodesAndShowsKnownOnes) {
  struct Case { int index; int code; const char* text; };
  // The codes do not rise with the list position: index 6 stores 33 and index 7 stores 13, so a
  // code cannot be worked out from the index.
  const Case cases[] = {{0, 5, "1200"}, {3, 9, "9600"}, {4, 11, "19.2K"}, {6, 33, "57.6K"}, {7, 13, "64K"},
                        {9, 15, "128K"}};
  for (const auto& c : cases) {
    Channels ch;
    ASSERT_TRUE(line::StoreChoice(Item1(1), ch.Ch(0), c.index));
    EXPECT_EQ(ch.bytes[0][15], c.code);
    EXPECT_EQ(line::CellText(Item1(1), ch.Ch(0)), c.text);
    EXPECT_EQ(line::ListIndex(Item1(1), ch.Ch(0)), c.index);
  }
  // A code without a list item must give an empty cell and index -1, not the nearest speed.
  for (int code : {8, 10, 32, 34, 0, 200}) {
    Channels ch;
    ch.bytes[0][15] = static_cast<std::uint8_t>(code);
    EXPECT_EQ(line::CellText(Item1(1), ch.Ch(0)), "") << code;
    EXPECT_EQ(line::ListIndex(Item1(1), ch.Ch(0)), -1) << code;
  }
}

TEST(LapbSheet, BitItemsRoundTripAndMixturesShowNothing) {
  struct Case { int row; int index; std::size_t off; std::uint8_t mask; bool set; };
  const Case cases[] = {{5, 1, 80, 0x40, true}, {6, 1, 80, 0x80, true}, {7, 1, 16, 0x40, true},
                        {8, 1, 96, 0x01, true}, {5, 0, 80, 0x40, false}};
  for (const auto& c : cases) {
    Channels ch;
    // Where the choice has to clear a bit, the byte starts as 0xFF; on a zeroed image the test
    // would pass without any store.
    if (!c.set) ch.bytes[1][c.off] = 0xFF;
    ASSERT_TRUE(line::StoreChoice(Item1(c.row), ch.Ch(1), c.index));
    EXPECT_EQ((ch.bytes[1][c.off] & c.mask) != 0, c.set) << c.row;
    EXPECT_EQ(line::ListIndex(Item1(c.row), ch.Ch(1)), c.index) << c.row;
  }

  Channels ch;
  // Row 9 is kept in four bits: 0x03 of byte 80 and 0x40 of bytes 18 and 79. Only all set or all
  // clear has a meaning.
  ASSERT_TRUE(line::StoreChoice(Item1(9), ch.Ch(0), 0));  // あり
  EXPECT_EQ(ch.bytes[0][80] & 0x03, 0x03);
  EXPECT_EQ(ch.bytes[0][18], 0x40);
  EXPECT_EQ(ch.bytes[0][79], 0x40);
  EXPECT_EQ(line::CellText(Item1(9), ch.Ch(0)), Cp("あり"));
  ch.bytes[0][18] = 0;  // a mixture
  EXPECT_EQ(line::CellText(Item1(9), ch.Ch(0)), "");
  ch.bytes[0][80] = 0x01;  // half of the two-bit group
  ch.bytes[0][79] = 0x40;
  ch.bytes[0][18] = 0x40;
  EXPECT_EQ(line::ListIndex(Item1(9), ch.Ch(0)), -1);
  ASSERT_TRUE(line::StoreChoice(Item1(9), ch.Ch(0), 1));  // なし repairs all four bits
  EXPECT_EQ(ch.bytes[0][80] & 0x03, 0);
  EXPECT_EQ(ch.bytes[0][18] | ch.bytes[0][79], 0);

  struct Rr { int index; bool b2; bool b79; };
  for (const Rr r : {Rr{0, false, false}, Rr{1, false, true}, Rr{2, true, true}}) {
    Channels c2;
    // This bit starts set with byte 79 clear, a pair that has no list item, so indexes 0 and 1
    // pass only if the store clears it.
    c2.bytes[0][2] = 0x04;
    ASSERT_TRUE(line::StoreChoice(Item1(10), c2.Ch(0), r.index));
    EXPECT_EQ((c2.bytes[0][2] & 0x04) != 0, r.b2);
    EXPECT_EQ((c2.bytes[0][79] & 0x80) != 0, r.b79);
    EXPECT_EQ(line::ListIndex(Item1(10), c2.Ch(0)), r.index);
  }
  Channels bad;
  bad.bytes[0][2] = 0x04;
  EXPECT_EQ(line::CellText(Item1(10), bad.Ch(0)), "");
  EXPECT_FALSE(line::StoreChoice(Item1(10), bad.Ch(0), 3));
  EXPECT_FALSE(line::StoreChoice(Item1(10), bad.Ch(0), -1));
}

TEST(LapbSheet, TypedValuesAreHeldToTheirRanges) {
  struct Case { int sheet; int row; const char* text; std::size_t off; int stored; const char* shown; };
  // A text that is no number counts as 0 and is then raised to the lowest value, so "x" gives 1
  // for N1. N1 halves round to the even number (2.5 to 2, 3.5 to 4), while the half-step timer in
  // row 1 of sheet 2 rounds down: 1.2 is stored as 2 and shows 1. On sheet 2, " a" means A in row
  // 5, but in row 2 it is no number and becomes 1.
  const Case cases[] = {
      {1, 2, "12", 82, 12, "12"},     {1, 2, "999", 82, 255, "255"}, {1, 2, "-99", 82, 0, "0"},
      {1, 3, "x", 84, 0, "0"},        {1, 4, "5000", 23, 2, "4098"}, {1, 4, "0", 23, 1, "1"},
      {1, 4, "x", 23, 1, "1"},        {1, 4, "9e9", 23, 2, "4098"},  {1, 4, "2.5", 23, 2, "2"},
      {1, 4, "3.5", 23, 4, "4"},      {2, 1, "0.2", 88, 1, "0.5"},   {2, 1, "0.7", 88, 1, "0.5"},
      {2, 1, "1.2", 88, 2, "1"},      {2, 1, "200", 88, 254, "127"}, {2, 1, "1e9", 88, 254, "127"},
      {2, 2, "A", 101, 0, "A"},       {2, 2, " a", 101, 1, "1"},     {2, 2, "300", 101, 255, "255"},
      {2, 3, "300", 97, 255, "255"},  {2, 3, "a", 97, 1, "1"},       {2, 4, "0", 112, 1, "1"},
      {2, 5, " a", 93, 0, "A"},       {2, 5, "255", 93, 254, "254"}, {2, 6, "A ", 92, 0, "A"},
      {2, 7, "9", 86, 7, "7"},        {2, 7, "0", 86, 1, "1"},
  };
  for (const auto& c : cases) {
    Channels ch;
    const auto& item = c.sheet == 1 ? Item1(c.row) : Item2(c.row);
    line::StoreTyped(item, ch.Ch(2), c.text);
    EXPECT_EQ(ch.bytes[2][c.off], c.stored) << c.sheet << "/" << c.row << " " << c.text;
    EXPECT_EQ(line::CellText(item, ch.Ch(2)), c.shown) << c.sheet << "/" << c.row << " " << c.text;
  }
}

TEST(LapbSheet, N1IsWrittenTwiceLowByteFirst) {
  Channels ch;
  // 5000 is cut to 4098, or 0x1002, so 0x02 comes before 0x10 in both copies, bytes 23 to 26.
  line::StoreTyped(Item1(4), ch.Ch(0), "5000");
  EXPECT_EQ(ch.bytes[0][23], 0x02);
  EXPECT_EQ(ch.bytes[0][24], 0x10);
  EXPECT_EQ(ch.bytes[0][25], 0x02);
  EXPECT_EQ(ch.bytes[0][26], 0x10);
}

TEST(LapbSheet, StoredZeroOfPartnerBusyTimerShowsFive) {
  Channels ch;
  // An untouched image holds 0 in both rows; this one shows it as 5, the next one as it is.
  EXPECT_EQ(line::CellText(Item2(3), ch.Ch(0)), "5");
  EXPECT_EQ(line::CellText(Item2(4), ch.Ch(0)), "0");
}

TEST(LapbSheet, DerivedTimeFollowsTimerAndN2) {
  struct Case { std::uint8_t timer; std::uint8_t n2; std::uint8_t derived; };
  // The result is timer times N2 plus 10: 3 * 10 + 10 = 40. 254 * 1 + 10 = 264 does not fit a byte
  // and gives 0, not the wrapped value 8.
  for (const Case c : {Case{3, 10, 40}, Case{3, 0, 10}, Case{254, 1, 0}, Case{1, 1, 11}}) {
    Channels ch;
    ch.bytes[0][88] = c.timer;
    ch.bytes[0][93] = c.n2;
    lapb::UpdateDerivedTime(ch.Ch(0));
    EXPECT_EQ(ch.bytes[0][90], c.derived) << int(c.timer) << "/" << int(c.n2);
  }
}

TEST(LapbSheet, CheckOfCom1) {
  struct Setup { int ch; std::size_t off; std::uint8_t v; };
  struct Case { const char* name; std::vector<Setup> bytes; int model; bool loaded; std::int32_t want; };
  // The cases fix the order of faults: OPEN/CLOSE on CH4 outranks a speed mismatch on CH2, a lower
  // channel outranks a higher one, and on one channel OPEN/CLOSE comes before RR. The other
  // channels' speeds are measured against CH1 even when its byte 14 says it is not LAPB.
  const Case cases[] = {
      {"all fine", {}, 0, true, 0},
      {"128K next to 9600", {{0, 15, 9}, {2, 15, 15}}, 0, true, 200018},
      {"not a LAPB channel is ignored", {{0, 15, 9}, {2, 15, 15}, {2, 14, 0}}, 0, true, 0},
      {"CH1 is the reference even when not LAPB", {{0, 14, 0}, {0, 15, 15}}, 0, true, 200018},
      {"model 3 looks at CH1 and CH2 only", {{0, 15, 9}, {2, 15, 15}}, 3, true, 0},
      {"partial OPEN/CLOSE", {{1, 80, 0x03}}, 0, true, 200030},
      {"OPEN/CLOSE outranks speed", {{0, 15, 9}, {1, 15, 15}, {3, 18, 0x40}}, 0, true, 200030},
      {"RR fault", {{1, 2, 0x04}}, 0, true, 200031},
      {"lower channel first", {{1, 2, 0x04}, {2, 80, 0x01}}, 0, true, 200031},
      {"OPEN/CLOSE before RR on one channel", {{1, 2, 0x04}, {1, 79, 0x40}}, 0, true, 200030},
      {"full OPEN/CLOSE and SENSE", {{1, 80, 0x03}, {1, 18, 0x40}, {1, 79, 0xC0}, {1, 2, 0x04}}, 0, true, 0},
      {"not loaded", {{1, 2, 0x04}}, 0, false, 0},
  };
  for (const auto& c : cases) {
    Channels ch;
    for (int i = 0; i < 4; ++i) {
      // The base is four LAPB channels at 9600, which passes; each case then overwrites single
      // bytes.
      ch.bytes[static_cast<std::size_t>(i)][14] = 2;
      ch.bytes[static_cast<std::size_t>(i)][15] = 9;
    }
    for (const auto& s : c.bytes) ch.bytes[static_cast<std::size_t>(s.ch)][s.off] = s.v;
    const auto all = ch.All();
    EXPECT_EQ(lapb::CheckCom1(all, c.loaded, c.model), c.want) << c.name;
  }
}

TEST(LapbSheet, GridShowsChannelsPerSlotAndModel) {
  Channels ch;
  for (auto& b : ch.bytes) b[15] = 9;
  const auto all = ch.All();
  struct Case { int slot; int model; std::array<bool, 4> shown; };
  for (const Case c : {Case{1, 0, {true, true, true, true}}, Case{1, 3, {true, true, false, false}},
                       Case{0, 0, {true, false, false, false}}}) {
    const auto g = lapb::Com1Grid(all, c.slot, c.model);
    ASSERT_EQ(g.size(), 11u);
    // Channel i stands in column i + 1, because column 0 holds the row headings.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(g[1][i + 1] == "9600", c.shown[i]) << c.slot << "/" << i;
  }
  EXPECT_EQ(lapb::Com2Grid(all, 1, 0).size(), 8u);
}

TEST(LapbPrint, ComSectionLayout) {
  Channels ch;
  for (auto& b : ch.bytes) b[15] = 9;
  const auto all = ch.All();
  // Model 3 leaves CH3 and CH4 empty, yet each row keeps its full width of 25 + 4 * 16 = 89.
  // Widths count CP932 bytes, so a half-width kana takes one and a full-width character two.
  const auto lines = lapb::PrintComSection(3, lapb::Com1Grid(all, 1, 3), Cp("ｽﾛｯﾄ1"), Cp("読込元 ：ﾃﾞﾌｫﾙﾄ"));
  ASSERT_EQ(lines.size(), 5u + 11u);
  EXPECT_EQ(lines[0], Cp("ｾｯﾄｱｯﾌﾟ情報（LAPB）-通信(1)"));
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], Cp("ｽﾛｯﾄ1"));
  EXPECT_EQ(lines[4], "");
  for (std::size_t r = 5; r < lines.size(); ++r) EXPECT_EQ(lines[r].size(), 25u + 4u * 16u) << r;
  // Row 1: heading padded to 25 bytes, then "9600" and 12 blanks.
  EXPECT_EQ(lines[6].substr(25, 16), "9600            ");
  // The 25-byte row heading fills column 0; CH1's value follows at once.
  EXPECT_EQ(lines[13], Cp("SABM送信後のﾘﾝｸ確立ﾀｲﾐﾝｸﾞ") + Cp("SABM,UA") + std::string(9, ' ') +
                           Cp("SABM,UA") + std::string(9, ' ') + std::string(32, ' '));
}

TEST(LapbPrint, PlanPerMode) {
  using S = lapb::PrintStep;
  EXPECT_EQ(lapb::PrintPlan(false, 0), (std::vector<S>{S::UserInfo, S::Net, S::PageStart, S::Net2, S::Com1, S::Com2,
                                                       S::PageStart, S::Snmp, S::Sntp}));
  // With the first argument true, the user information is dropped; SNMP and SNTP are left out for
  // mode 0 and come back for mode 1.
  EXPECT_EQ(lapb::PrintPlan(true, 0), (std::vector<S>{S::Net, S::PageStart, S::Net2, S::Com1, S::Com2}));
  EXPECT_EQ(lapb::PrintPlan(true, 1), (std::vector<S>{S::Net, S::PageStart, S::Net2, S::Com1, S::Com2, S::PageStart,
                                                      S::Snmp, S::Sntp}));
}

}  // namespace
}  // namespace kiptel

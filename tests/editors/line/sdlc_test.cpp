/*
 * Checks the SDLC sheet functions on bare channel images. Typed and chosen values are stored,
 * compared as bytes and read back as cell text; then the check, grid and print functions run over
 * four channels. The three sheets are reached through one object, kSheets, which takes the sheet
 * number. Choices go through sdlc::StoreChoice, where picking ARM also changes the duplex and line
 * bits.
 */
#include "app/editors/line/sdlc_sheet.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace kiptel {
namespace {

struct Channels {
  std::array<std::array<std::uint8_t, line::kImageSize>, 4> bytes{};
  line::Image Ch(int c) { return bytes[static_cast<std::size_t>(c)]; }
  std::vector<line::ConstImage> All() const { return {bytes[0], bytes[1], bytes[2], bytes[3]}; }
};

// Sheet and row both count from 1; row 0 of the grid is the heading row and has no item.
const line::LineItem& Item(int sheet, int row) {
  return sdlc::kSheets.ComItems(sheet)[static_cast<std::size_t>(row - 1)];
}
std::string Cp(const char* u) { return Utf8ToCp932Lossy(u); }

// A channel that passes every check.
void MakeValid(std::array<std::uint8_t, line::kImageSize>& b) {
  b[15] = 9;
  b[82] = 1;
  b[84] = 2;
  b[18] = 1;
  b[112] = 3;
  // N1 is stored low byte first, so this is 0x0100 = 256. The check cases change only byte 24,
  // which makes N1 0 or 0x1100 = 4352.
  b[23] = 0x00;
  b[24] = 0x01;
  b[86] = 7;
}

TEST(SdlcSheet, TypedValues) {
  struct Case { int sheet; int row; const char* text; std::size_t off; int stored; const char* shown; };
  // Rows 9 and 10 of sheet 1 are hexadecimal and shown with two digits. Half-step timers on sheet
  // 3 round down: 1.7 is stored as 3 and shows 1.5. For two-byte values, stored is the low byte
  // alone: 258 is 0x0102, so 2. In row 4 of sheet 2 "a" counts as A, but " a" in row 7 is no
  // number and becomes 1.
  const Case cases[] = {
      {1, 7, "", 87, 0, "0"},          {1, 7, "300", 87, 255, "255"},    {1, 7, "-4", 87, 0, "0"},
      {1, 9, "0", 82, 1, "01"},        {1, 9, "FF", 82, 254, "FE"},      {1, 9, "", 82, 1, "01"},
      {1, 10, "c", 84, 12, "0C"},      {2, 4, "A", 112, 0, "A"},         {2, 4, "a", 112, 0, "A"},
      {2, 4, "", 112, 1, "1"},         {2, 4, "999", 112, 255, "255"},   {2, 4, "2.5", 112, 2, "2"},
      {2, 5, "5000", 23, 0x00, "4096"}, {2, 5, "0", 23, 1, "1"},         {2, 7, " a", 92, 1, "1"},
      {3, 2, "1.7", 88, 3, "1.5"},     {3, 2, "0.2", 88, 1, "0.5"},      {3, 2, "127.5", 88, 254, "127"},
      {3, 4, "200", 90, 254, "127"},   {3, 5, "a", 91, 0, "A"},          {3, 5, "-9e9", 91, 1, "0.5"},
      {3, 6, "70000", 71, 0xFF, "65535"}, {3, 6, "", 71, 0, "0"},        {3, 6, "258", 71, 2, "258"},
      {3, 3, "A", 89, 0, "A"},
  };
  for (const auto& c : cases) {
    Channels ch;
    line::StoreTyped(Item(c.sheet, c.row), ch.Ch(0), c.text);
    EXPECT_EQ(ch.bytes[0][c.off], c.stored) << c.sheet << "/" << c.row << " " << c.text;
    EXPECT_EQ(line::CellText(Item(c.sheet, c.row), ch.Ch(0)), c.shown) << c.sheet << "/" << c.row << " " << c.text;
  }
  Channels ch;
  line::StoreTyped(Item(2, 5), ch.Ch(0), "5000");
  // 4096 is 0x1000; its high byte stands at 24 and again in the second copy at 26.
  EXPECT_EQ(ch.bytes[0][24], 0x10);
  EXPECT_EQ(ch.bytes[0][26], 0x10);
  ch.bytes[0][88] = 255;  // from a file
  EXPECT_EQ(line::CellText(Item(3, 2), ch.Ch(0)), "127.5");
}

TEST(SdlcSheet, ChoicesAndDisplays) {
  struct Case { int sheet; int row; int pos; std::size_t off; std::uint8_t mask; std::uint8_t want; const char* text; };
  const Case cases[] = {
      {1, 1, 0, 15, 0xFF, 5, "1.2K"},    {1, 1, 7, 15, 0xFF, 15, "128K"},  {1, 2, 0, 78, 0xFF, 0, "NRM（SDLC）"},
      {1, 4, 1, 16, 0x02, 0x02, "公衆回線"}, {1, 5, 1, 16, 0x40, 0x40, "NRZI"}, {1, 6, 1, 79, 0x04, 0x04, "有"},
      {1, 8, 1, 18, 0x80, 0x80, "2次局"},  {2, 1, 2, 18, 0x0F, 3, "3"},      {2, 6, 6, 86, 0xFF, 7, "7"},
      {2, 3, 2, 79, 0x80, 0x80, "ｾﾝｽ"},   {3, 7, 1, 81, 0x01, 0x01, "有"},   {3, 8, 1, 81, 0x04, 0x04, "有"},
  };
  for (const auto& c : cases) {
    Channels ch;
    ch.bytes[0][18] = 0x80;  // station type kept by the station count
    ASSERT_TRUE(sdlc::StoreChoice(c.sheet, c.row, ch.Ch(0), c.pos));
    EXPECT_EQ(ch.bytes[0][c.off] & c.mask, c.want) << c.sheet << "/" << c.row;
    EXPECT_EQ(line::CellText(Item(c.sheet, c.row), ch.Ch(0)), Cp(c.text)) << c.sheet << "/" << c.row;
  }
  Channels ch;
  ch.bytes[0][18] = 0x80;
  // Position 2 means 3 stations: the low four bits change and 0x80 stays, giving 0x83.
  ASSERT_TRUE(sdlc::StoreChoice(2, 1, ch.Ch(0), 2));
  EXPECT_EQ(ch.bytes[0][18], 0x83);
  EXPECT_FALSE(sdlc::StoreChoice(2, 6, ch.Ch(0), 7));  // "1" to "7" only
  // Sheet 1 ends at row 10.
  EXPECT_FALSE(sdlc::StoreChoice(1, 11, ch.Ch(0), 0));

  struct Blank { int sheet; int row; std::size_t off; std::uint8_t v; };
  // Values that no item stands for show nothing: mode 1 lies between NRM (0) and ARM (2), and 0x01
  // in byte 80 is half of a two-bit group.
  for (const Blank b : {Blank{1, 1, 15, 8}, Blank{1, 2, 78, 1}, Blank{2, 1, 18, 0}, Blank{2, 1, 18, 9},
                        Blank{2, 2, 80, 0x01}, Blank{2, 3, 2, 0x04}, Blank{2, 6, 86, 0}}) {
    Channels c2;
    c2.bytes[0][b.off] = b.v;
    EXPECT_EQ(line::CellText(Item(b.sheet, b.row), c2.Ch(0)), "") << b.sheet << "/" << b.row;
  }
}

TEST(SdlcSheet, ArmForcesFullDuplexOnLeasedLine) {
  Channels ch;
  ch.bytes[0][16] = 0x02;  // 半二重, 公衆回線
  // Position 1 (ARM) stores 2 and rewrites both low bits of byte 16, from 0x02 to 0x01.
  ASSERT_TRUE(sdlc::StoreChoice(1, 2, ch.Ch(0), 1));
  EXPECT_EQ(ch.bytes[0][78], 2);
  EXPECT_EQ(ch.bytes[0][16] & 0x03, 0x01);
  EXPECT_FALSE(sdlc::NrmRowsEnabled(ch.Ch(0)));
  ASSERT_TRUE(sdlc::StoreChoice(1, 2, ch.Ch(0), 0));
  EXPECT_EQ(ch.bytes[0][78], 0);
  EXPECT_EQ(ch.bytes[0][16] & 0x03, 0x01);  // kept
  EXPECT_TRUE(sdlc::NrmRowsEnabled(ch.Ch(0)));
}

TEST(SdlcSheet, Checks) {
  struct Case { const char* name; int sheet; int ch; std::size_t off; std::uint8_t v; int model; bool loaded;
                std::int32_t want; };
  // Each fault here gives the same code, 20003, so the name is what tells the cases apart when one
  // fails. Offset 0 marks a case that leaves the valid images unchanged. Sheet 3 accepts a timer
  // byte of 0, though typed values start at 1.
  const Case cases[] = {
      {"valid", 1, 0, 0, 0, 0, true, 0},
      {"valid 2", 2, 0, 0, 0, 0, true, 0},
      {"speed 8", 1, 1, 15, 8, 0, true, 20003},
      {"mode 1", 1, 2, 78, 1, 0, true, 20003},
      {"own address 0", 1, 3, 82, 0, 0, true, 20003},
      {"partner 255", 1, 0, 84, 255, 0, true, 20003},
      {"model 3 skips CH3", 1, 2, 82, 0, 3, true, 0},
      {"not loaded", 1, 0, 82, 0, 0, false, 0},
      {"no stations", 2, 1, 18, 0x00, 0, true, 20003},
      {"open/close mixture", 2, 1, 80, 0x03, 0, true, 20003},
      {"sense without TCP-ACK", 2, 1, 2, 0x04, 0, true, 20003},
      {"sense timer A", 2, 1, 112, 0, 0, true, 20003},
      {"N1 zero", 2, 1, 24, 0, 0, true, 20003},
      {"N1 above 4096", 2, 1, 24, 0x11, 0, true, 20003},
      {"outstanding 8", 2, 1, 86, 8, 0, true, 20003},
      {"sheet 3 accepts all", 3, 1, 88, 0, 0, true, 0},
  };
  for (const auto& c : cases) {
    Channels ch;
    for (auto& b : ch.bytes) MakeValid(b);
    if (c.off != 0) ch.bytes[static_cast<std::size_t>(c.ch)][c.off] = c.v;
    const auto all = ch.All();
    // Slot 0 shows CH1 only; the check still looks at every channel.
    EXPECT_EQ(sdlc::kSheets.CheckCom(c.sheet, all, c.loaded, 0, c.model), c.want) << c.name;
  }
}

TEST(SdlcSheet, GridChannelsOnSlotZero) {
  Channels ch;
  for (auto& b : ch.bytes) MakeValid(b);
  const auto all = ch.All();
  // Column 2 is CH2. On slot 0, sheets 1 and 3 show CH1 alone, while sheet 2 shows CH2 as well; on
  // slot 1, model 3 hides CH3.
  EXPECT_EQ(sdlc::kSheets.ComGrid(1, all, 0, 0)[1][2], "");
  EXPECT_EQ(sdlc::kSheets.ComGrid(3, all, 0, 0)[1][2], "");
  EXPECT_NE(sdlc::kSheets.ComGrid(2, all, 0, 0)[1][2], "");
  EXPECT_EQ(sdlc::kSheets.ComGrid(2, all, 0, 0)[1][3], "");
  EXPECT_EQ(sdlc::kSheets.ComGrid(2, all, 1, 3)[1][3], "");
  EXPECT_NE(sdlc::kSheets.ComGrid(2, all, 1, 0)[1][4], "");
}

TEST(SdlcPrint, ColumnWidthsAndPlan) {
  Channels ch;
  for (auto& b : ch.bytes) MakeValid(b);
  ch.bytes[0][88] = 255;
  const auto all = ch.All();
  struct Case { int sheet; std::size_t rows; std::size_t first; std::size_t other; };
  // The width of the heading column is first and that of each channel is other, in CP932 bytes:
  // sheet 1 gives 21 + 4 * 16 = 85. The heading row is counted in rows.
  for (const Case c : {Case{1, 11, 21, 16}, Case{2, 9, 29, 10}, Case{3, 9, 29, 13}}) {
    const auto lines =
        sdlc::kSheets.PrintComSection(c.sheet, sdlc::kSheets.ComGrid(c.sheet, all, 1, 0), Cp("ｽﾛｯﾄ2"), Cp("読込元："));
    ASSERT_EQ(lines.size(), 5 + c.rows) << c.sheet;
    for (std::size_t r = 5; r < lines.size(); ++r) EXPECT_EQ(lines[r].size(), c.first + 4 * c.other) << c.sheet;
  }
  const auto l3 = sdlc::kSheets.PrintComSection(3, sdlc::kSheets.ComGrid(3, all, 1, 0), "", "");
  EXPECT_EQ(l3[0], Cp("ｾｯﾄｱｯﾌﾟ情報(SDLC)-通信(3)"));
  // "*応答監視ﾀｲﾏｰ(2次局・ARM)" is 25 bytes: 4 blanks follow before CH1.
  EXPECT_EQ(l3[5 + 5].substr(0, 29), Cp("*応答監視ﾀｲﾏｰ(2次局・ARM)") + "    ");
  // Byte 88 is 255, or 127.5 in half steps; the five characters leave 8 blanks in the 13 bytes.
  EXPECT_EQ(l3[5 + 2].substr(29, 13), "127.5        ");

  using S = line::PrintStep;
  EXPECT_EQ(sdlc::kSheets.PrintPlan(false, 0).size(), 11u);
  EXPECT_EQ(sdlc::kSheets.PrintPlan(true, 0),
            (std::vector<S>{S::Net, S::PageStart, S::Net2, S::Com1, S::PageStart, S::Com2, S::Com3}));
  EXPECT_EQ(sdlc::kSheets.PrintPlan(true, 1).back(), S::Sntp);
}

}  // namespace
}  // namespace kiptel

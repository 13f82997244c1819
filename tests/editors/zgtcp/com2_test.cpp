/*
 * Checks the Com2 sheet's handling of one channel image: stored bytes become a column of texts,
 * the column becomes the input values, and choices or typed texts go back into the bytes. The
 * board type runs through all of it, since it decides which speeds are valid, whether phone rows
 * are shown and which default AT texts are copied in. Most tests work on a bare image; the last
 * one applies a board type to the four images of a record.
 */
#include "app/editors/zgtcp/com2.h"
#include "app/services/textutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <tuple>

namespace kiptel::zgtcp {
namespace {

using Img = std::array<std::uint8_t, kChImageSize>;

// Default images whose AT texts are recognisable.
struct Defaults {
  Img hcu{}, htu{};
  Defaults() {
    // Offsets 256 and 288 start the two AT texts. A different letter in each shows which default
    // image a copy came from.
    hcu[256] = 'H', hcu[288] = 'h';
    htu[256] = 'T', htu[288] = 't';
  }
};

TEST(Com2Sheet, DrawingPutsInvalidSpeedsRight) {
  struct Case {
    int code;
    // The replacement speed depends on the board: on HCU the codes 0 and 10 become 33, on HTU the
    // code 35 becomes 36.
    int board;
    int stored;
    bool changed;
    // An empty text marks a code that has no name. Code 12 is left as stored, yet its cell is
    // blank and the list shows no item.
    const char* cell;
  };
  const Case cases[] = {
      {0, kBoardHcu, 33, true, "57.6k"},   {10, kBoardHcu, 33, true, "57.6k"},
      {35, kBoardHtu, 36, true, "115.2k"}, {12, kBoardHcu, 12, false, ""},
      {9, kBoardHtu, 9, false, "9600"},    {36, kBoardHmu, 36, false, "115.2k"},
  };
  for (const Case& c : cases) {
    Img img{};
    img[15] = static_cast<std::uint8_t>(c.code);
    EXPECT_EQ(NormalizeSpeed(img, c.board), c.changed) << c.code;
    EXPECT_EQ(img[15], c.stored) << c.code;
    const auto col = Com2Column(img, c.board);
    EXPECT_EQ(col[0], Cp(c.cell)) << c.code;
    // The inputs are derived from the column texts and not from the image, so a blank cell has to
    // give -1.
    EXPECT_EQ(Com2InputsOf(col).lists[0], c.cell[0] == 0 ? -1 : CheckZtcpOption2(c.stored)) << c.code;
  }
}

TEST(Com2Sheet, ColumnTextsAndInputs) {
  Img img{};
  img[15] = 11;
  img[102] = 0x0C;
  img[17] = 0x08;
  img[16] = 0x03;
  StoreAtText(img, 0, "ATZ");
  img[320] = 30;
  img[321] = 2;
  StorePhone(img, 0, "0312");
  auto col = Com2Column(img, kBoardHcu);
  EXPECT_EQ(col[1], Cp("2ﾋﾞｯﾄ"));
  EXPECT_EQ(col[2], Cp("ﾄｰﾝ"));
  EXPECT_EQ(col[3], "TA");
  EXPECT_EQ(col[4], "ATZ");
  EXPECT_EQ(col[5], "");
  EXPECT_EQ(col[8], "16");  // trace size 0
  EXPECT_EQ(col[9], "");    // phone rows only on HTU
  // The board is an argument here and is not read from the image, so the same bytes can be drawn
  // for both boards.
  col = Com2Column(img, kBoardHtu);
  EXPECT_EQ(col[9], "0312");
  const Com2Inputs in = Com2InputsOf(col);
  EXPECT_EQ(in.lists, (std::array<int, 4>{1, 1, 0, 1}));
  EXPECT_EQ(in.other[0], "30");
  EXPECT_EQ(Com2EnablingOf(kBoardHtu).phone, true);
  EXPECT_EQ(Com2EnablingOf(kBoardHtu).modemTa, false);
  EXPECT_EQ(Com2EnablingOf(kBoardHmu).modemTa, false);
  EXPECT_EQ(Com2EnablingOf(kBoardHcu).modemTa, true);
  // A zero-filled image counts as HCU.
  EXPECT_EQ(BoardOf(Img{}), kBoardHcu);
}

TEST(Com2Sheet, ChoicesChangeOnlyTheirBits) {
  const Defaults d;
  Img img{};
  img[102] = 0xF0;
  // Item 0 puts 01 into bits 2 and 3, so F0 becomes F4 and the upper half survives.
  ApplyCom2Choice(img, 1, 0, d.hcu, d.htu);
  EXPECT_EQ(img[102], 0xF4);
  img[17] = 0x0C;
  // Bit 2 is cleared and bit 5 set while bit 3 stays: 0C becomes 28.
  ApplyCom2Choice(img, 2, 0, d.hcu, d.htu);
  EXPECT_EQ(img[17], 0x28);
  ApplyCom2Choice(img, 0, 4, d.hcu, d.htu);
  EXPECT_EQ(img[15], 36);
  // Modem -> TA copies the HTU texts, TA again copies nothing, modem the HCU ones.
  ApplyCom2Choice(img, 3, 1, d.hcu, d.htu);
  EXPECT_EQ(img[16], 0x03);
  EXPECT_EQ(img[256], 'T');
  // A changed text stands in for the user's own edit, which choosing TA a second time must not
  // overwrite.
  img[256] = 'x';
  ApplyCom2Choice(img, 3, 1, d.hcu, d.htu);
  EXPECT_EQ(img[256], 'x');
  ApplyCom2Choice(img, 3, 0, d.hcu, d.htu);
  EXPECT_EQ(img[256], 'H');
  EXPECT_EQ(img[288], 'h');
  EXPECT_EQ(img[16], 0x01);
}

TEST(Com2Sheet, TypedTexts) {
  Img img{};
  // The field is 32 bytes: 30 characters at most, then CR and LF at offsets 30 and 31, just before
  // the second text at 288. An empty text still gets its CR and LF, at the very start.
  StoreAtText(img, 0, std::string(30, 'A'));
  EXPECT_EQ(img[256 + 29], 'A');
  EXPECT_EQ(img[256 + 30], 13);
  EXPECT_EQ(img[256 + 31], 10);
  StoreAtText(img, 1, "");
  EXPECT_EQ(img[288], 13);
  EXPECT_EQ(img[288 + 1], 10);
  StoreAtText(img, 0, std::string(29, 'A') + "\x82\xA0");  // cut inside the double-byte character
  EXPECT_EQ(img[256 + 29], 0x82);
  EXPECT_EQ(img[256 + 30], 13);

  // Box 2 takes 1 to 2048, while box 0 stops at 255 and accepts 0. Empty or negative input becomes
  // 0.
  const std::tuple<int, const char*, const char*> maint[] = {
      {2, "0", "1"}, {2, "3000", "2048"}, {0, "300", "255"}, {0, "", "0"}, {1, "-4", "0"}};
  for (auto [box, typed, shown] : maint) EXPECT_EQ(StoreMaintenance(img, box, typed), shown) << typed;
  // 2048 is hex 0800, stored low byte first as 00 08.
  StoreMaintenance(img, 2, "3000");
  EXPECT_EQ(img[84], 0x00);
  EXPECT_EQ(img[84 + 1], 0x08);

  // The hyphen and the double-byte digit are dropped, leaving six digits and a zero at offset 6.
  EXPECT_EQ(StorePhone(img, 0, "03-1234\x82\x4F" /* ０ */), "031234");
  EXPECT_EQ(img[27 + 5], '4');
  EXPECT_EQ(img[27 + 6], 0);
  // The returned text keeps all 25 digits, but the image takes only 19, at 43 to 61, with a zero
  // after them.
  EXPECT_EQ(StorePhone(img, 1, std::string(25, '9')), std::string(25, '9'));
  EXPECT_EQ(img[43 + 18], '9');
  EXPECT_EQ(img[43 + 19], 0);
}

TEST(Com2Sheet, MaintenanceBoxesStoreTheirOwnBytes) {
  // Box, the byte the sheet's table gives it, its grid row.
  const std::tuple<int, std::size_t, int> boxes[] = {{0, 320, 7}, {1, 321, 8}, {2, 84, 9}};
  for (auto [box, byte, row] : boxes) {
    Img img{};
    // 200 fits in one byte, so even the two-byte box 2 leaves exactly one nonzero byte, and the
    // count below exposes a stray write.
    EXPECT_EQ(StoreMaintenance(img, box, "200"), "200") << box;
    EXPECT_EQ(img[byte], 200) << box;
    EXPECT_EQ(std::count_if(img.begin(), img.end(), [](std::uint8_t b) { return b != 0; }), 1) << box;
    EXPECT_EQ(Com2Column(img, kBoardHcu)[static_cast<std::size_t>(row - 1)], "200") << box;
  }
}

TEST(Com2Sheet, BoardTypeAppliesToEveryChannel) {
  const Defaults d;
  SetupSlotRecord rec;
  for (int ch = 0; ch < 4; ++ch) {
    rec.ChImage(ch)[27] = '5';
    // Bit 7 is not part of the modem or TA setting and must survive each change of board: 80
    // becomes 83 on HTU and 81 on the others.
    rec.ChImage(ch)[16] = 0x80;
  }
  ApplyBoardType(rec, 1, d.hcu, d.htu);  // HTU
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(rec.ChImage(ch)[369], kBoardHtu);
    EXPECT_EQ(rec.ChImage(ch)[16], 0x83);
    EXPECT_EQ(rec.ChImage(ch)[256], 'T');
    EXPECT_EQ(rec.ChImage(ch)[27], '5');
  }
  EXPECT_EQ(BoardOption(BoardOf(rec.ChImage(0))), 1);
  // Leaving HTU takes the AT texts from the HCU defaults and erases the phone number, which the
  // change to HTU had kept.
  ApplyBoardType(rec, 2, d.hcu, d.htu);  // HMU
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(rec.ChImage(ch)[369], kBoardHmu);
    EXPECT_EQ(rec.ChImage(ch)[16], 0x81);
    EXPECT_EQ(rec.ChImage(ch)[256], 'H');
    EXPECT_EQ(rec.ChImage(ch)[27], 0);
  }
  ApplyBoardType(rec, 0, d.hcu, d.htu);
  EXPECT_EQ(rec.ChImage(3)[369], kBoardHcu);
  EXPECT_EQ(rec.ChImage(3)[16], 0x81);
}

}  // namespace
}  // namespace kiptel::zgtcp

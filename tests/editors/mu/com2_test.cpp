#include "app/editors/mu/com1.h"
#include "app/editors/mu/com2.h"
#include "app/editors/mu/parity.h"
#include "tests/editors/mu/images.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiptel::mu {
namespace {

using testing::Img;
using testing::ModeImage;

std::string Row(int row, const Img& img) { return Com2CellText(row, img).value_or("<kept>"); }

TEST(Com2Sheet, RowsShowTheFramingBytes) {
  Img img = ModeImage(6);
  img[145] = 0x02, img[146] = 0x03, img[155] = 0x10, img[154] = 0x30, img[157] = 0x15, img[156] = 0x3D;
  img[142] = 0x10, img[226] = 0x0D, img[227] = 0x0A, img[108] = 5, img[231] = 0x01;
  img[241] = 2, img[23] = 0x04, img[24] = 0x10, img[232] = 0x30, img[233] = 0x0D, img[237] = 0xAB;
  img[223] = 2, img[224] = 0x3F;
  const std::pair<int, const char*> rows[] = {
      {1, "02.03"},   {2, "1030.153D.10"},       {3, "なし"}, {4, "0D.0A"},        {5, "ﾁｪｯｸｻﾑ(ﾊﾞｲﾅﾘ）"},
      {6, "X-ON/X-OFF"}, {7, "する"},             {8, "4100"},  {9, "2"},            {10, "0D.00.00.00"},
      {11, "AB.00.00.00"}, {12, "しない"},        {13, "代替"}, {14, "3F"},
  };
  for (auto [row, text] : rows) EXPECT_EQ(Row(row, img), Cp(text)) << row;
  img[108] = 1;  // no list item
  EXPECT_EQ(Row(5, img), "");
  img[225] = 0x03;  // a send delimiter turns "有 STX/ETX" into another line mode
  EXPECT_EQ(Row(3, img), "CR/LF");
  EXPECT_EQ(Row(7, img), Cp("する"));  // byte 241, where the list stores in that mode
}

TEST(Com2Sheet, TimeDelimiterFollowsTheLineMode) {
  Img three = ModeImage(3);
  EXPECT_EQ(Row(7, three), Cp("する"));
  ApplyCom2Choice(three, 3, 1);
  EXPECT_EQ(three[230] & 0x20, 0x20);
  EXPECT_EQ(Row(7, three), Cp("しない"));
  Img six = ModeImage(6);
  six[241] = 0xC5;  // any nonzero value shows on
  EXPECT_EQ(Row(7, six), Cp("する"));
  ApplyCom2Choice(six, 3, 1);
  EXPECT_EQ(six[241], 0);
  Img other = ModeImage(8);
  ApplyCom2Choice(other, 3, 0);
  EXPECT_EQ(other[241], 2);
  EXPECT_EQ(Row(7, other), Cp("する"));  // shown as chosen
  ApplyCom2Choice(other, 3, 1);
  EXPECT_EQ(Row(7, other), Cp("しない"));
}

TEST(Com2Sheet, TypedBoxesStoreTheirBytes) {
  struct Case {
    int box;
    const char* text;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;
  };
  const Case cases[] = {
      {0, "82", {{145, 0x82}}},
      {1, "3", {{146, 0x03}}},
      {4, "zz", {{142, 0x00}}},
      {2, "1030", {{155, 0x10}, {154, 0x30}}},
      {3, " 15", {{157, 0x15}, {156, 0x00}}},
      {7, "0", {{23, 1}, {24, 0}}},
      {7, "", {{23, 1}, {24, 0}}},
      {7, "-5", {{23, 1}, {24, 0}}},
      {7, "5000", {{23, 0x04}, {24, 0x10}}},
      {7, "300", {{23, 0x2C}, {24, 0x01}}},
      {16, "3F", {{224, 0x3F}}},
      {12, "FF", {{237, 0xFF}}},
  };
  for (const Case& c : cases) {
    Img img = ModeImage(8);
    StoreCom2Text(img, c.box, c.text);
    for (auto [off, v] : c.bytes) EXPECT_EQ(img[off], v) << "box " << c.box << " '" << c.text << "' byte " << off;
  }
}

TEST(Com2Sheet, ListChoicesStoreTheirCodes) {
  Img img = ModeImage(8);
  ApplyCom2Choice(img, 0, 2);
  EXPECT_EQ(img[225] & 0x03, 2);
  ApplyCom2Choice(img, 1, 4);
  EXPECT_EQ(img[108], 6);
  ApplyCom2Choice(img, 2, 1);
  EXPECT_EQ(img[231] & 0x03, 3);
  ApplyCom2Choice(img, 5, 1);
  EXPECT_EQ(img[232] & 0x20, 0x20);
  ApplyCom2Choice(img, 6, 3);
  EXPECT_EQ(img[223] & 0x03, 3);
  EXPECT_FALSE(ApplyCom2Choice(img, 6, 4));
}

TEST(Com2Sheet, DelimiterLengthAndCount) {
  Img img = ModeImage(4);
  ApplyCom2Choice(img, 4, 1);  // 2-byte delimiters
  img[233] = 0x0D, img[234] = 0x00, img[235] = 0x00, img[236] = 0x0A, img[237] = 0x11, img[239] = 0x00;
  RecountDelimiters(img);
  EXPECT_EQ(img[232] & 0x0F, 3);  // (0D,00), (00,0A), (11,00)
  ApplyCom2Choice(img, 4, 0);     // back to 1 byte: 237 to 240 zeroed
  EXPECT_EQ(img[237], 0);
  EXPECT_EQ(img[232] & 0x1F, 2);  // 0D and 0A
  // In another line mode the second group stays and nothing is counted.
  Img other = ModeImage(8);
  other[232] = 0x10, other[237] = 0x11;
  ApplyCom2Choice(other, 4, 0);
  EXPECT_EQ(other[237], 0x11);
  EXPECT_EQ(other[232], 0x00);
}

TEST(Com2Sheet, FlowControlFollowsInTheChannelsOwnAtText) {
  Img img = ModeImage(5);
  StoreAtText(img, 1, "AT\\Q3&W");
  ApplyCom2Choice(img, 2, 2);  // X-ON/X-OFF
  EXPECT_EQ(AtFieldText(img, kAtExtField), "AT\\Q1&W");
  ApplyCom2Choice(img, 2, 3);  // ER/DR keeps the digit
  EXPECT_EQ(AtFieldText(img, kAtExtField), "AT\\Q1&W");
  ApplyCom2Choice(img, 2, 0);
  EXPECT_EQ(AtFieldText(img, kAtExtField), "AT\\Q0&W");
  // "\Q" as the last two bytes: the CR LF after it stays.
  StoreAtText(img, 1, "AT\\Q");
  ApplyCom2Choice(img, 2, 1);
  EXPECT_EQ(img[kAtExtField + 4], 13);
  EXPECT_EQ(img[kAtExtField + 5], 10);
  // No "\Q": nothing; another line mode: nothing.
  StoreAtText(img, 1, "AT&W");
  ApplyCom2Choice(img, 2, 1);
  EXPECT_EQ(AtFieldText(img, kAtExtField), "AT&W");
  Img other = ModeImage(8);
  StoreAtText(other, 1, "AT\\Q3");
  ApplyCom2Choice(other, 2, 2);
  EXPECT_EQ(AtFieldText(other, kAtExtField), "AT\\Q3");
}

TEST(Com2Sheet, InputsComeFromTheColumn) {
  std::vector<std::string> column(kCom2Rows);
  column[0] = "02.83";
  column[1] = "1030.153D.10";
  column[2] = "CR";
  column[3] = "0D. ";
  column[7] = "4100";
  column[9] = "0D.0A";  // two fields: boxes 10 and 11 keep their text
  column[13] = "3F";
  const Com2Inputs in = Com2InputsFromColumn(column);
  EXPECT_EQ(in.texts[0], "02");
  EXPECT_EQ(in.texts[1], "83");
  EXPECT_EQ(in.texts[2], "1030");
  EXPECT_EQ(in.texts[4], "10");
  EXPECT_EQ(in.texts[5], "0D");
  EXPECT_EQ(in.texts[6], "");
  EXPECT_EQ(in.texts[7], "4100");
  EXPECT_EQ(in.texts[8], "0D");
  EXPECT_EQ(in.texts[9], "0A");
  EXPECT_FALSE(in.texts[10].has_value());
  EXPECT_FALSE(in.texts[12].has_value());  // empty row 11
  EXPECT_EQ(in.texts[16], "3F");
  EXPECT_EQ(in.lists[0], 1);
  EXPECT_EQ(in.lists[1], -1);
  // Rows rebuilt while typing.
  std::vector<std::string> boxes(kCom2Texts);
  boxes[8] = "0D";
  boxes[10] = "0A";
  EXPECT_EQ(Com2JoinedRow(10, boxes), "0D. .0A. ");
  EXPECT_EQ(Com2JoinedRow(8, boxes), std::nullopt);
}

TEST(Com2Sheet, EnablingByLineMode) {
  struct Case {
    int mode;
    bool twoByte;
    std::optional<bool> codes, first, second;
  };
  const Case cases[] = {
      {3, false, false, false, false}, {4, false, false, true, false}, {4, true, false, true, true},
      {5, true, true, false, false},   {6, true, true, true, true},    {8, true, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    Img img = ModeImage(c.mode);
    if (c.twoByte) img[232] |= 0x10;
    const Com2Enabled e = Com2Enabling(img);
    EXPECT_EQ(e.controlCodes, c.codes) << c.mode;
    EXPECT_EQ(e.delimiters1, c.first) << c.mode;
    EXPECT_EQ(e.delimiters2, c.second) << c.mode;
  }
  Img hayes = ModeImage(8);
  hayes[16] = 0x02;
  hayes[17] = 0x20;
  EXPECT_FALSE(Com2Enabling(hayes).flowControl);
  hayes[16] = 0x03;
  EXPECT_TRUE(Com2Enabling(hayes).flowControl);
}

TEST(Com2Sheet, CheckNamesUnknownErrorControl) {
  std::vector<Img> imgs(4, ModeImage(4));
  auto check = [&](int slot) {
    std::vector<ConstImage> v(imgs.begin(), imgs.end());
    return CheckSetupCom2(v, slot);
  };
  EXPECT_EQ(check(1), 0);
  imgs[2][108] = 1;
  EXPECT_EQ(check(1), 200028);
  EXPECT_EQ(check(0), 0);  // slot 0: channel 1 only
  imgs[2][106] = 0;        // "その他": not tested
  EXPECT_EQ(check(1), 0);
}

TEST(Com2Sheet, ParityOfTypedCodes) {
  // 7 data bits, odd parity, line mode 5: STX "82" is stored as 02.
  Img img = ModeImage(5);
  img[102] = 0x71;
  StoreCom2Text(img, 0, "82");
  CheckParity(img);
  EXPECT_EQ(img[145], 0x02);
  img = ModeImage(5);
  img[102] = 0x73;  // even parity
  StoreCom2Text(img, 0, "02");
  CheckParity(img);
  EXPECT_EQ(img[145], 0x82);
  // No parity, line mode 6: ACK 90 30 is stored as 10 30.
  Img six = ModeImage(6);
  six[102] = 0x70;
  StoreCom2Text(six, 2, "9030");
  CheckParity(six);
  EXPECT_EQ(six[155], 0x10);
  EXPECT_EQ(six[154], 0x30);
}

// With 7 data bits and parity the edits of sheet (2) keep the message format
// the user chose: the parity bit goes only to the delimiters in use, and the
// recount after every edit never counts the unused delimiter bytes.
TEST(Com2Sheet, ParityNeverTurnsFillerIntoDelimiters) {
  struct Edit {
    int box;
    const char* typed;
  };
  struct Case {
    const char* name;
    int mode;
    std::uint8_t format;  // byte 102
    std::vector<Edit> edits;
    std::vector<std::pair<std::size_t, std::uint8_t>> bytes;  // stored afterwards
    int modeAfter;
  };
  const Case cases[] = {
      {"through, odd: a message length", 3, 0x71, {{7, "1"}, {7, "10"}, {7, "100"}},
       {{23, 100}, {232, 0x00}, {233, 0}, {234, 0}, {235, 0}, {236, 0}}, 3},
      {"through, even: a message length", 3, 0x73, {{7, "512"}}, {{232, 0x00}, {233, 0}, {236, 0}}, 3},
      {"STX/ETX, odd: STX then ETX", 5, 0x71, {{0, "0"}, {0, "02"}, {1, "0"}, {1, "03"}},
       {{145, 0x02}, {146, 0x83}, {232, 0x00}, {233, 0}, {236, 0}}, 5},
      {"STX/ETX, even: STX then ETX", 5, 0x73, {{0, "02"}, {1, "03"}}, {{145, 0x82}, {146, 0x03}, {232, 0x00}}, 5},
      {"delimiter, odd: two delimiters typed", 4, 0x71, {{8, "0D"}, {9, "0A"}},
       {{232, 0x02}, {233, 0x0D}, {234, 0x8A}, {235, 0}, {236, 0}}, 4},
      // The user took the only delimiter away: the through format.
      {"delimiter, odd: the only delimiter cleared", 4, 0x71, {{8, ""}}, {{232, 0x00}, {233, 0}, {234, 0}}, 3},
  };
  for (const Case& c : cases) {
    Img img = ModeImage(c.mode);
    img[102] = c.format;
    CheckParity(img);  // the character format chosen on sheet (1)
    for (const Edit& e : c.edits) {
      StoreCom2Text(img, e.box, e.typed);
      CheckParity(img);
    }
    for (auto [off, v] : c.bytes) EXPECT_EQ(img[off], v) << c.name << ": byte " << off;
    EXPECT_EQ(LineMode(img), c.modeAfter) << c.name;
  }
}

// Filler a device or an older setup file holds (80h in unused delimiter bytes
// of a channel with 7 data bits) is not counted and loses its parity bit;
// with 8 data bits 80h is a character like any other.
TEST(Com2Sheet, StoredFillerIsNoDelimiter) {
  Img img = ModeImage(3);
  img[102] = 0x71;
  img[233] = img[234] = img[235] = img[236] = 0x80;
  StoreCom2Text(img, 7, "20");
  EXPECT_EQ(img[232] & 0x0F, 0);
  CheckParity(img);
  EXPECT_EQ(LineMode(img), 3);
  for (std::size_t off = 233; off <= 236; ++off) EXPECT_EQ(img[off], 0) << off;
  // 2-byte delimiters: a pair in use carries parity on both bytes.
  Img pairs = ModeImage(4);
  pairs[102] = 0x71;
  pairs[232] = 0x11, pairs[233] = 0x0D, pairs[234] = 0x00, pairs[237] = 0x80, pairs[238] = 0x80;
  StoreCom2Text(pairs, 9, "00");
  CheckParity(pairs);
  EXPECT_EQ(pairs[232] & 0x0F, 1);
  EXPECT_EQ(pairs[233], 0x0D);
  EXPECT_EQ(pairs[234], 0x80);  // NUL of a pair in use: odd parity
  EXPECT_EQ(pairs[237], 0x00);
  EXPECT_EQ(pairs[238], 0x00);
  // 8 data bits: 80h is a delimiter.
  Img eight = ModeImage(4);
  eight[102] = 0x81;
  eight[232] = 0x01, eight[233] = 0x0D, eight[234] = 0x80;
  StoreCom2Text(eight, 7, "1");
  EXPECT_EQ(eight[232] & 0x0F, 2);
}

}  // namespace
}  // namespace kiptel::mu

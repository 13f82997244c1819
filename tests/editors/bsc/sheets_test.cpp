/*
 * Checks the two BSC setup sheets against the raw bytes of a channel image. A test fills a zeroed
 * record through BscChannels, writes an item or a text as the sheet would, then reads back the
 * stored byte, the cell text or the enabled states. Many writes also change bytes that belong to
 * other items, so the tests cover those cascades and the refusals along with the plain encodings.
 * Cell texts are compared in CP932, while the expected strings of the item table are UTF-8 and are
 * converted first.
 */
#include "app/editors/bsc/sheets.h"
#include "app/setupdata/record.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kiptel::bsc {
namespace {

// The channel view is built from the record beside it, so rec must stay declared before chs:
// members are initialised in declaration order.
struct Images {
  SetupSlotRecord rec;
  BscChannels chs = BscChannels::Of(rec);
};

// Input sense resets the timer byte 123 on a channel prepared this way; on an untouched channel
// the same write leaves that byte at 0, which Com1Writes checks both ways.
void MakeBsc(BscChannels& chs, int ch) {  // line mode 0 (Zengin)
  chs.Set(ch, 14, 1);
  chs.Set(ch, 190, 0x10);
}

constexpr char kAri[] = "\x82\xA0\x82\xE8";    // あり

TEST(BscSheets, RowTables) {
  EXPECT_EQ(Com1Rows().size(), 13u);
  EXPECT_EQ(Com2Rows().size(), 22u);
  // The 14 lists and 8 text boxes add up to the 22 rows. Text rows stand between the lists, so a
  // list number is not a row number on this sheet.
  for (int j = 0; j < 14; ++j) EXPECT_EQ(Com2Rows()[static_cast<std::size_t>(Com2ListRow(j))].kind, RowKind::List) << j;
  for (int i = 0; i < 8; ++i) EXPECT_NE(Com2Rows()[static_cast<std::size_t>(Com2TextRow(i))].kind, RowKind::List) << i;
  // An index out of range gives -1, so a caller must test the result before casting it to an
  // unsigned row index.
  EXPECT_EQ(Com2ListRow(14), -1);
  EXPECT_EQ(Com2TextRow(-1), -1);
}

// Every list item of both sheets: the bits it stores at its channel-image
// byte (offsets and masks as the sheets' item tables give them) and the cell
// that shows them.
TEST(BscSheets, EveryListItemStoresItsBitsAtItsByte) {
  // bits must lie inside mask, or the comparison could never hold. k is the position in the list,
  // not the stored code: speed item 10 stores 13 and shows 64k.
  struct Case {
    int sheet;  // 1 or 2
    int list;
    int k;
    std::size_t offset;
    std::uint8_t mask;
    std::uint8_t bits;
    const char* cell;  // UTF-8
  };
  const Case cases[] = {
      {1, 1, 0, 16, 0x02, 0x00, "専用線"},      {1, 1, 1, 16, 0x02, 0x02, "公衆回線"},
      {1, 2, 4, 15, 0xFF, 9, "9600"},           {1, 2, 10, 15, 0xFF, 13, "64k"},
      {1, 3, 0, 109, 0x10, 0x00, "透過"},       {1, 3, 1, 109, 0x10, 0x10, "非透過"},
      {1, 4, 0, 18, 0x80, 0x00, "優先局"},      {1, 4, 1, 18, 0x80, 0x80, "非優先局"},
      {1, 5, 0, 10, 0x0F, 0x04, "あり"},        {1, 5, 1, 10, 0x0F, 0x00, "なし"},
      {1, 6, 0, 10, 0x80, 0x80, "あり"},        {1, 6, 1, 10, 0x80, 0x00, "なし"},
      {1, 7, 0, 2, 0x04, 0x04, "使用"},         {1, 7, 1, 2, 0x04, 0x00, "不使用"},
      {1, 8, 0, 13, 0x02, 0x00, "追加なし"},    {1, 8, 1, 13, 0x02, 0x02, "追加あり"},
      {1, 9, 0, 13, 0x04, 0x00, "なし"},        {1, 9, 1, 13, 0x04, 0x04, "あり"},
      {1, 10, 0, 13, 0x01, 0x00, "なし"},       {1, 10, 1, 13, 0x01, 0x01, "あり"},
      {1, 11, 0, 13, 0x10, 0x00, "なし"},       {1, 11, 1, 13, 0x10, 0x10, "あり"},
      {1, 12, 0, 217, 0x0F, 0x00, "正常完了"},  {1, 12, 1, 217, 0x0F, 0x01, "不能完了"},
      {2, 0, 0, 10, 0x40, 0x00, "CI"},          {2, 0, 1, 10, 0x40, 0x40, "INC"},
      {2, 1, 0, 17, 0x01, 0x00, "しない"},      {2, 1, 1, 17, 0x01, 0x01, "する"},
      {2, 2, 0, 16, 0x80, 0x80, "する"},        {2, 2, 1, 16, 0x80, 0x00, "しない"},
      {2, 3, 0, 107, 0xFF, 0, "EBCDIC"},        {2, 3, 1, 107, 0xFF, 1, "JIS8"},
      {2, 4, 0, 108, 0xFF, 1, "CRC16"},         {2, 4, 1, 108, 0xFF, 2, "CCITT-0"},
      {2, 5, 0, 190, 0x04, 0x00, "不使用"},     {2, 5, 1, 190, 0x04, 0x04, "使用"},
      {2, 6, 0, 190, 0x08, 0x00, "不使用"},     {2, 6, 1, 190, 0x08, 0x08, "使用"},
      {2, 7, 0, 190, 0x30, 0x00, "不使用"},     {2, 7, 1, 190, 0x30, 0x10, "使用"},
      {2, 8, 0, 13, 0x20, 0x00, "検知"},        {2, 8, 1, 13, 0x20, 0x20, "無視"},
      {2, 9, 0, 384, 0x02, 0x00, "する"},       {2, 9, 1, 384, 0x02, 0x02, "しない"},
      {2, 10, 0, 384, 0x08, 0x08, "あり"},      {2, 10, 1, 384, 0x08, 0x00, "なし"},
      {2, 11, 0, 2, 0x10, 0x10, "あり"},        {2, 11, 1, 2, 0x10, 0x00, "なし"},
      {2, 12, 0, 105, 0x10, 0x10, "あり"},      {2, 12, 1, 105, 0x10, 0x00, "なし"},
      {2, 13, 0, 105, 0x40, 0x00, "しない"},    {2, 13, 1, 105, 0x40, 0x40, "する"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sheet " << c.sheet << " list " << c.list << " item " << c.k);
    Images im;
    // For a case that itself tests byte 10, the next line replaces this value.
    im.chs.Set(2, 10, 0xC0);  // INC with incoming control: every item may be chosen
    // Flipping every masked bit means the write has to both set and clear: 0x10 under mask 0x30
    // starts from 0x20, and 0x04 under 0x0F starts from 0x0B. A write that did nothing would fail.
    im.chs.Set(2, c.offset, static_cast<std::uint8_t>(c.bits ^ c.mask));  // the other value first
    const BscRow* row = nullptr;
    if (c.sheet == 1) {
      ASSERT_TRUE(WriteCom1Item(im.chs, 2, c.list, c.k, {}).written);
      // On sheet 1 the list number is the row number; sheet 2 needs Com2ListRow.
      row = &Com1Rows()[static_cast<std::size_t>(c.list)];
    } else {
      ASSERT_TRUE(WriteCom2Item(im.chs, 2, c.list, c.k, nullptr).written);
      row = &Com2Rows()[static_cast<std::size_t>(Com2ListRow(c.list))];
    }
    // Only the masked bits are compared, because other items share the byte.
    EXPECT_EQ(im.chs.Get(2, c.offset) & c.mask, c.bits);
    EXPECT_EQ(im.chs.Get(1, c.offset), 0) << "another channel";
    EXPECT_EQ(CellText(*row, im.chs, 2), Utf8ToCp932Lossy(c.cell));
  }
}

TEST(BscSheets, Com1Cells) {
  Images im;
  MakeBsc(im.chs, 0);
  // Low nibble 4 is the header and bit 7 the incoming control, so rows 5 and 6 both show あり from
  // this one byte.
  im.chs.Set(0, 10, 0x84);
  im.chs.Set(0, 15, 35);
  im.chs.Set(1, 10, 0x02);  // header nibble outside the encoding
  im.chs.Set(1, 217, 0x15);         // RVI 5, high bits ignored
  const auto rows = Com1Rows();
  EXPECT_STREQ(CellText(rows[0], im.chs, 0).c_str(), "\x91\x53\x8B\xE2");  // 全銀
  EXPECT_STREQ(CellText(rows[0], im.chs, 1).c_str(), "\x82\xBB\x82\xCC\x91\xBC");  // その他
  EXPECT_EQ(CellText(rows[2], im.chs, 0), "56k");
  EXPECT_EQ(CellText(rows[5], im.chs, 0), kAri);
  EXPECT_EQ(CellText(rows[6], im.chs, 0), kAri);
  // A stored value that matches no item shows as an empty cell, not as the nearest item. The same
  // goes for RVI 5 below, where only 0 and 1 have a text.
  EXPECT_EQ(CellText(rows[5], im.chs, 1), "");
  EXPECT_EQ(CellText(rows[12], im.chs, 1), "");
}

TEST(BscSheets, Com1Writes) {
  // before and after hold pairs of byte offset and value on channel 1. Unlike the item table test,
  // after compares whole bytes, so it also proves that neighbouring bits survive or are cleared.
  struct Case {
    const char* name;
    int index, k;
    std::int16_t lineType;
    std::vector<std::pair<std::size_t, std::uint8_t>> before;
    std::vector<std::pair<std::size_t, std::uint8_t>> after;
    SheetMsg msg;
  };
  // Examples of the cascades: switching the header off turns byte 2 from 0x14 into 0x04, dropping
  // bit 0x10 and raising a message; removing incoming control turns byte 481 from 0x0C into 8,
  // clearing bit 0x04 alone.
  const std::vector<Case> cases = {
      {"header on keeps high bits", 5, 0, 0, {{10, 0xA2}}, {{10, 0xA4}}, SheetMsg::None},
      {"header off clears PowerON", 5, 1, 0, {{10, 0x04}, {2, 0x14}}, {{10, 0}, {2, 0x04}},
       SheetMsg::HeaderPowerOnOff},
      {"incoming control under modem", 6, 0, 3, {}, {{10, 0x80}, {481, 4}}, SheetMsg::None},
      {"no incoming control clears CS", 6, 1, 3, {{10, 0x80}, {481, 0x0C}, {105, 0x40}},
       {{10, 0}, {481, 8}, {105, 0}}, SheetMsg::None},
      {"input sense on", 7, 0, 0, {}, {{2, 4}, {123, 255}}, SheetMsg::None},
      {"input sense off", 7, 1, 0, {{2, 4}}, {{2, 0}, {123, 4}}, SheetMsg::None},
      {"leased line cascades", 1, 0, 0, {{16, 0x86}, {13, 0x02}, {10, 0x80}, {105, 0x40}},
       {{16, 0}, {13, 0}, {10, 0}, {105, 0}}, SheetMsg::None},
      {"public line", 1, 1, 0, {}, {{16, 0x06}, {10, 0x04}}, SheetMsg::None},
      {"transparency", 3, 1, 0, {{109, 0x01}}, {{109, 0x11}}, SheetMsg::None},
      {"RVI rewrite keeps high bits", 12, 0, 0, {{217, 0x35}}, {{217, 0x30}}, SheetMsg::None},
      {"open/close", 10, 1, 0, {}, {{13, 1}}, SheetMsg::None},
  };
  for (const auto& c : cases) {
    Images im;
    MakeBsc(im.chs, 1);
    // Applied after MakeBsc, so a case may override the prepared bytes.
    for (auto [off, v] : c.before) im.chs.Set(1, off, v);
    Com1Env env;
    env.lineType = c.lineType;
    const auto out = WriteCom1Item(im.chs, 1, c.index, c.k, env);
    EXPECT_TRUE(out.written) << c.name;
    EXPECT_EQ(out.msg, c.msg) << c.name;
    for (auto [off, v] : c.after) EXPECT_EQ(im.chs.Get(1, off), v) << c.name << " +" << off;
  }
  Images im;  // input sense on a non-BSC channel leaves timer 13 alone
  WriteCom1Item(im.chs, 0, 7, 0, {});
  EXPECT_EQ(im.chs.Get(0, 123), 0);
  // Row 0 takes no write, 13 is one past the last row, and list 4 has only the items 0 and 1.
  EXPECT_FALSE(WriteCom1Item(im.chs, 0, 0, 0, {}).written);
  EXPECT_FALSE(WriteCom1Item(im.chs, 0, 13, 0, {}).written);
  EXPECT_FALSE(WriteCom1Item(im.chs, 0, 4, 2, {}).written);
}

TEST(BscSheets, Com1Speeds) {
  const std::vector<std::pair<int, std::uint8_t>> other = {{0, 5}, {3, 8}, {7, 32}, {9, 33}, {10, 13}, {11, 6}};
  for (auto [k, code] : other) EXPECT_EQ(Com1SpeedCode(false, k), code) << k;
  // The flag selects another code table: position 7 is 32 without it and 15 with it. Position 8
  // gives 0 here.
  EXPECT_EQ(Com1SpeedCode(true, 5), 35);
  EXPECT_EQ(Com1SpeedCode(true, 7), 15);
  EXPECT_EQ(Com1SpeedCode(true, 8), 0);

  Images im;
  im.chs.Set(1, 384, 1);
  im.chs.Set(2, 384, 1);
  im.chs.Set(3, 384, 1);
  Com1Env env;
  env.lineType = kLineInsDirect;
  env.insSelected = true;
  // With the INS line selected, item 7 stores 15, the code of the second table, and the write also
  // leaves 65 in byte 385.
  const auto out = WriteCom1Item(im.chs, 0, 2, 7, env);
  EXPECT_TRUE(out.flagDefault);
  EXPECT_EQ(im.chs.Get(0, 15), 15);
  EXPECT_EQ(im.chs.Get(0, 385), 65);
}

TEST(BscSheets, Com1EnabledStates) {
  Images im;
  im.chs.Set(0, 370, 2);
  // The arguments are channel, offset, bit number and value. Bit 1 is mask 0x02, the bit that the
  // public line item stores.
  im.chs.SetBit(1, 16, 1, true);  // X.21 public channel: KIoff
  auto en = Com1Enabled(im.chs, 1, kLineX21Call);
  EXPECT_FALSE(en[5]);
  EXPECT_FALSE(en[6]);
  EXPECT_FALSE(en[10]);
  EXPECT_TRUE(en[8]);
  en = Com1Enabled(im.chs, 0, kLineModemDirect);  // leased channel
  EXPECT_FALSE(en[1]);
  EXPECT_FALSE(en[2]);
  EXPECT_TRUE(en[10]);
  EXPECT_FALSE(en[11]);
}

TEST(BscSheets, Com2CellsAndWrites) {
  Images im;
  im.chs.Set(0, 75, 0x5A);
  // 140 is 0x8C: with the top bit set, the low seven bits count tens, so 12 shows as 120.
  im.chs.Set(0, 74, 140);
  // Low byte first: 0x00 and 0x10 make 0x1000, which is 4096.
  im.chs.Set(0, 325, 0x00);
  im.chs.Set(0, 326, 0x10);
  im.chs.Set(0, 400, 200);  // count beyond the field
  im.chs.Set(0, 401, '1');
  im.chs.Set(0, 190, 0x20);  // WACK 10b
  im.chs.Set(0, 13, 0x20);
  EXPECT_EQ(Com2CellText(2, im.chs, 0), "5");
  EXPECT_EQ(Com2CellText(21, im.chs, 0), "120");
  EXPECT_EQ(Com2CellText(18, im.chs, 0), "4096");
  // The digits fill bytes 401 to 432 and the next number's count sits at 433, so a count of 200
  // must be cut to 32 to stay inside the field.
  EXPECT_EQ(Com2CellText(14, im.chs, 0).size(), 32u);
  // The two-bit value 0x20 is neither 0x00 nor 0x10, the values of the two items.
  EXPECT_EQ(Com2CellText(10, im.chs, 0), "");
  EXPECT_EQ(Com2CellText(11, im.chs, 0), "");  // circuit monitoring only under KIoff
  EXPECT_EQ(Com2CellText(19, im.chs, 0), "00");
  EXPECT_EQ(Com2CellText(22, im.chs, 0), "");

  std::string lpad;
  EXPECT_TRUE(WriteCom2Item(im.chs, 0, 3, 1, &lpad).written);
  // Choosing JIS8 also hands back the matching pad as hex text, the 0x16 that Com2Texts gets for
  // unreadable input without EBCDIC. Callers with no use for it pass null.
  EXPECT_EQ(lpad, "16");
  EXPECT_EQ(im.chs.Get(0, 107), 1);
  WriteCom2Item(im.chs, 0, 7, 1, nullptr);
  // Both bits of the field are replaced; merely setting 0x10 over the old 0x20 would leave 0x30.
  EXPECT_EQ(im.chs.Get(0, 190), 0x10);
  WriteCom2Item(im.chs, 0, 7, 0, nullptr);
  EXPECT_EQ(im.chs.Get(0, 190), 0x00);
  EXPECT_EQ(im.chs.Get(0, 123), 255);
  im.chs.Set(0, 124, 4);
  WriteCom2Item(im.chs, 0, 6, 0, nullptr);  // TTD off puts timer 14 back
  EXPECT_EQ(im.chs.Get(0, 124), 255);
  im.chs.Set(0, 105, 0x50);
  im.chs.Set(0, 325, 7);
  WriteCom2Item(im.chs, 0, 12, 1, nullptr);
  // Only bit 0x10 goes and 0x40 stays, while the count in byte 325 is cleared with it.
  EXPECT_EQ(im.chs.Get(0, 105), 0x40);
  EXPECT_EQ(im.chs.Get(0, 325), 0);
  im.chs.Set(0, 10, 0x80);
  im.chs.Set(0, 105, 0x40);
  // CI was already stored here, yet the cascade still runs.
  WriteCom2Item(im.chs, 0, 0, 0, nullptr);  // CI also switches CS monitoring off
  EXPECT_EQ(im.chs.Get(0, 105), 0);
  // Item 1 of list 9 needs INC together with incoming control. Byte 10 is 0x80, so the write is
  // refused with a message and the bit stays clear; with 0xC0 it goes through.
  const auto refused = WriteCom2Item(im.chs, 0, 9, 1, nullptr);
  EXPECT_EQ(refused.msg, SheetMsg::CannotSelect);
  EXPECT_FALSE(im.chs.Bit(0, 384, 1));
  im.chs.Set(0, 10, 0xC0);
  EXPECT_EQ(WriteCom2Item(im.chs, 0, 9, 1, nullptr).msg, SheetMsg::None);
  EXPECT_TRUE(im.chs.Bit(0, 384, 1));
  EXPECT_FALSE(WriteCom2Item(im.chs, 0, 14, 0, nullptr).written);
  EXPECT_FALSE(WriteCom2Item(im.chs, 0, 1, -1, nullptr).written);
}

TEST(BscSheets, Com2Texts) {
  struct Case {
    int box;
    const char* text;
    bool ebcdic;
    std::vector<std::pair<std::size_t, std::uint8_t>> after;
  };
  // Box 0 is held to 1 to 15 in the high nibble, so 20 gives 0xFA over 0x0A. Box 5 is held to 0 to
  // 4096. Box 7 stores up to 127 directly and larger values in tens with the top bit set: 128
  // becomes 128 + 12 = 140 and so reads back as 120, and 1500 stops at 255.
  const std::vector<Case> cases = {
      {0, "0", true, {{75, 0x1A}}},   {0, "20", true, {{75, 0xFA}}},  {0, "", true, {{75, 0x1A}}},
      {1, "  ", true, {{11, 0}}},     {1, "2b", true, {{11, 0x2B}}},  {2, "1", true, {{105, 0x02}}},
      {5, "5000", true, {{325, 0}, {326, 0x10}}},                     {5, "-3", true, {{325, 0}, {326, 0}}},
      {6, "0", true, {{103, 0}}},     {6, "00", false, {{103, 0}}},   {6, "", true, {{103, 0x32}}},
      {6, "zz", false, {{103, 0x16}}}, {6, "3c", false, {{103, 0x3C}}},
      {7, "127", true, {{74, 127}}},  {7, "128", true, {{74, 140}}},  {7, "1500", true, {{74, 255}}},
      {7, "-5", true, {{74, 0}}},     {7, "1e99", true, {{74, 255}}},
  };
  for (const auto& c : cases) {
    Images im;
    // The low nibble is preset to show that a write to box 0 keeps it.
    im.chs.Set(0, 75, 0x0A);
    WriteCom2Text(im.chs, 0, c.box, c.text, c.ebcdic);
    for (auto [off, v] : c.after) EXPECT_EQ(im.chs.Get(0, off), v) << c.box << " '" << c.text << "'";
  }
  Images im;
  // The return value is the text as stored, with the hyphen dropped, so the count is 6 and not 7.
  EXPECT_EQ(WriteCom2Text(im.chs, 2, 3, "03-1234", true), "031234");
  EXPECT_EQ(im.chs.Get(2, 400), 6);
  EXPECT_EQ(im.chs.Get(2, 401), '0');
  EXPECT_EQ(Com2CellText(14, im.chs, 2), "031234");
  EXPECT_EQ(WriteCom2Text(im.chs, 2, 4, std::string(50, '7'), true).size(), 40u);
  EXPECT_EQ(im.chs.Get(2, 433), 40);
  EXPECT_EQ(im.chs.Get(2, 434), '7');
  // 433 + 40 = 473 is the last digit's byte; the other ten of the 50 digits are dropped.
  EXPECT_EQ(im.chs.Get(2, 473), '7');
}

TEST(BscSheets, Com2EnabledStates) {
  Images im;
  im.chs.Set(0, 16, 0x06);
  // 0xC4 combines incoming control 0x80, INC 0x40 and the header 0x04.
  im.chs.Set(0, 10, 0xC4);
  auto e = Com2EnabledFor(im.chs, 0, kLineV25bis);
  EXPECT_TRUE(e.lists[0]);
  EXPECT_TRUE(e.lists[1]);
  EXPECT_TRUE(e.lists[11]);
  EXPECT_TRUE(e.lists[13]);
  EXPECT_FALSE(e.clearCsMonitor);
  EXPECT_FALSE(e.lists[8]);
  EXPECT_FALSE(e.boxes[3]);
  e = Com2EnabledFor(im.chs, 0, kLineInsDirect);
  EXPECT_FALSE(e.lists[0]);
  EXPECT_TRUE(e.lists[9]);
  EXPECT_TRUE(e.boxes[4]);
  // Without INC, list 13 is disabled and clearCsMonitor is raised, in line with the CI write that
  // clears bit 0x40 of byte 105.
  im.chs.Set(0, 10, 0x80);
  e = Com2EnabledFor(im.chs, 0, kLineV25bis);
  EXPECT_FALSE(e.lists[13]);
  EXPECT_TRUE(e.clearCsMonitor);
}

}  // namespace
}  // namespace kiptel::bsc

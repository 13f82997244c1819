/*
 * Holds the item tables of the three sheets and the code that changes several image bytes for one
 * choice. kSheets ties the tables to their checks, print order and choice handler, which the
 * shared code in comsheets.cpp works from. A list choice comes in through StoreCom1Choice, is
 * stored in the channel image, and may then rewrite lengths, timers and counters from the bytes
 * just stored. Rows are known by their position in the tables, so table order, row constants and
 * byte arrays have to change together.
 */
#include "app/editors/line/bkai_sheet.h"

#include <algorithm>
#include <cmath>

#include "app/services/textutil.h"
#include "app/setupdata/chimage.h"

namespace kiptel::bkai {

using line::BitField;
using line::BitItem;
using line::Codec;
using line::LineItem;

namespace {

constexpr std::int32_t kKinds[] = {1, 2, 3, 4, 5};
// One text more than kKinds has codes: the sixth, at position 5, is the entry that otherIndex
// names. Position and code differ by one, so code 4 stands at position 3.
constexpr std::string_view kKindTexts[] = {"CAFIS(CAPS)", "CAFIS(CAPS以外)", "B改(ANSER)", "B改（SOCS/ACS）",
                                           "B改（ATM）", "その他"};
// Codes pair with kSpeedTexts by position: 6 is "2.4K" and 11 is "19.2K". StoreChoice tests for
// position 3 and SetTimerDefault for code 6, so a changed order or a new speed affects both.
constexpr std::int32_t kSpeeds[] = {6, 7, 9, 11};
constexpr std::string_view kSpeedTexts[] = {"2.4K", "4.8K", "9.6K", "19.2K"};
constexpr std::string_view kStationTexts[] = {"優先局", "非優先局"};
constexpr std::string_view kUseTexts[] = {"不使用", "使用"};
constexpr std::string_view kNoYes[] = {"無", "有"};
constexpr std::int32_t kFormats[] = {0b01, 0b11, 0b00};
constexpr std::string_view kFormatTexts[] = {"ETB列信（EOT入力無）", "ETB/ETX混合列信（EOT入力有）",
                                             "ETX単信（EOT入力無）"};
constexpr std::int32_t kSyncs[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr std::string_view kSyncTexts[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"};
constexpr std::int32_t kBlocks[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr std::string_view kBlockTexts[] = {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
                                            "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22",
                                            "23", "24", "25", "26", "27", "28", "29", "30", "31", "32"};
constexpr std::string_view kAckNakTexts[] = {"削除して入力", "否定応答送信"};
constexpr std::int32_t kBusy[] = {0b01, 0b10};
constexpr std::string_view kBusyTexts[] = {"NAK送信", "無応答"};

// Shares its name with chimage::Word, brought in further down; the argument types decide whether a
// call builds a table row or reads the image.
constexpr LineItem Word(std::string_view heading, std::string_view control, std::uint16_t off, std::int32_t hi,
                        std::string_view zeroText = {}) {
  return LineItem{.heading = heading, .control = control, .codec = Codec::Number, .offset = off, .width = 2,
                  .lo = 1, .hi = hi, .zeroText = zeroText};
}

// The limit is 127 because bit 7 of the timer byte holds the unit and only the low seven bits
// count.
constexpr LineItem Timer(std::string_view heading, std::string_view control, std::uint16_t off) {
  return LineItem{.heading = heading, .control = control, .codec = Codec::UnitTimer, .offset = off, .lo = 1,
                  .hi = 127};
}

// Takes the whole byte, up to 255, as there is no unit bit. TM2 is therefore built with this one
// although it stands among the timers.
constexpr LineItem Count(std::string_view heading, std::string_view control, std::uint16_t off) {
  return LineItem{.heading = heading, .control = control, .codec = Codec::Number, .offset = off, .lo = 1, .hi = 255};
}

// A row's number is its position here plus one; the kRow constants and kCom1Rules rely on that, so
// inserting a row shifts them. Rows 15 and 16 share the word at 25: zero means no deblocking, and
// another value is the block length itself.
const LineItem kCom1[] = {
    LineItem{.heading = "接続種別", .control = "cboCom1Data_0", .codec = Codec::CodeList, .offset = 371,
             .otherIndex = kOtherKind, .values = kKinds, .list = kKindTexts},
    LineItem{.heading = "通信速度", .control = "cboCom1Data_1", .codec = Codec::CodeList, .offset = 15,
             .values = kSpeeds, .list = kSpeedTexts},
    BitItem("局ﾀｲﾌﾟ", "cboCom1Data_2", 18, 0x80, kStationTexts),
    BitItem("入力確認ｾﾝｽ", "cboCom1Data_3", 2, 0x04, kUseTexts),
    BitItem("通信異常終了通知", "cboCom1Data_4", 13, 0x04, kNoYes),
    BitItem("OPEN／CLOSE制御", "cboCom1Data_5", 13, 0x01, kNoYes),
    LineItem{.heading = "電文形式", .control = "cboCom1Data_6", .codec = Codec::BitList,
             .bits = {BitField{109, 0x01}, BitField{109, 0x02}}, .bitCount = 2, .values = kFormats,
             .list = kFormatTexts},
    BitItem("PowerON通知", "cboCom1Data_7", 2, 0x10, kNoYes),
    LineItem{.heading = "送信SYNC数", .control = "cboCom1Data_8", .codec = Codec::CodeList, .offset = 105,
             .mask = 0x0F, .values = kSyncs, .list = kSyncTexts},
    LineItem{.heading = "受信電文ﾌﾞﾛｯｷﾝｸﾞ数", .control = "cboCom1Data_9", .codec = Codec::CodeList, .offset = 22,
             .values = kBlocks, .list = kBlockTexts},
    Word("受信電文ﾌﾞﾛｯｷﾝｸﾞ長", "txtCom1Data_2", 23, 4096),
    Word("受信可能ﾌﾞﾛｯｸ長", "txtCom1Data_0", 219, 2048, "254"),
    BitItem("受信電文中のACK／NAK処理", "cboCom1Data_10", 13, 0x10, kAckNakTexts),
    LineItem{.heading = "ｾﾚｸｼｮﾝ受信時のﾋﾞｼﾞｰ時の応答", .control = "cboCom1Data_11", .codec = Codec::BitList,
             .bits = {BitField{193, 0x01}, BitField{193, 0x02}}, .bitCount = 2, .values = kBusy,
             .list = kBusyTexts},
    LineItem{.heading = "送信ﾃﾞﾌﾞﾛｯｷﾝｸﾞ", .control = "cboCom1Data_12", .codec = Codec::Presence, .offset = 25,
             .width = 2, .values = line::kBitCodes, .list = kNoYes},
    Word("送信電文ﾌﾞﾛｯｸ長", "txtCom1Data_1", 25, 4096),
};

// The offsets run in the same order as kTimerBytes, and PairRow and ChangeUnit use these row
// numbers, so a moved row has to move there too.
const LineItem kCom2[] = {
    Timer("t1：否定応答受信時ｾﾚｸｼｮﾝ再送待ち", "txtCom2Data_0", 122),
    Timer("t2：ｾﾚｸｼｮﾝ送信後応答待ち（優先局）", "txtCom2Data_1", 110),
    Timer("t4/t5：電文送信後/応答督促ENQ送信後の応答待ち", "txtCom2Data_2", 113),
    Timer("t6/t8：応答送信後の電文待ち/肯定応答送信後のEOT待ち", "txtCom2Data_3", 116),
    Timer("t2：ｾﾚｸｼｮﾝ送信後応答待ち（非優先局）", "txtCom2Data_4", 111),
    Count("TM2：SENSE待ちﾀｲﾏｰ（秒単位）", "txtCom2Data_5", 112),
    Timer("TM13：上位入力後応答待ち（ﾌｪｰｽﾞ5）への遷移", "txtCom2Data_6", 123),
    Timer("TM15：ﾌｪｰｽﾞ5での入力完了待ち", "txtCom2Data_7", 125),
};

const LineItem kCom3[] = {
    Count("n1：否定応答受信時ｾﾚｸｼｮﾝ再送", "txtCom3Data_0", 128),
    Count("n2：無応答時ｾﾚｸｼｮﾝ再送", "txtCom3Data_1", 127),
    Count("n4：否定応答受信時電文再送", "txtCom3Data_2", 130),
    Count("n5：無応答時応答督促ENQ再送", "txtCom3Data_3", 131),
};

const line::ItemLabel kCom1Labels[] = {
    {"接続種別"}, {"通信速度"}, {"局ﾀｲﾌﾟ"}, {"入力確認ｾﾝｽ"}, {"通信異常終了通知"}, {"OPEN／CLOSE制御"}, {"電文形式"},
    {"PowerON通知"}, {"送信SYNC数"}, {"受信電文ﾌﾞﾛｯｷﾝｸﾞ数"}, {"受信電文ﾌﾞﾛｯｷﾝｸﾞ長", 5}, {"受信可能ﾌﾞﾛｯｸ長", 5},
    {"受信電文中のACK／NAK処理"}, {"ｾﾚｸｼｮﾝ受信時のﾋﾞｼﾞｰ時の応答"}, {"送信ﾃﾞﾌﾞﾛｯｷﾝｸﾞ"}, {"送信電文ﾌﾞﾛｯｸ長", 5},
};
const line::ItemLabel kCom2Labels[] = {
    {"ｔ1：否定応答受信時ｾﾚｸｼｮﾝ再送待ち", 4},
    {"ｔ2：ｾﾚｸｼｮﾝ送信後応答待ち（優先局）", 4},
    {"ｔ4/ｔ5：電文送信後/応答督促ENQ送信後の応答待ち", 4},
    {"ｔ6/ｔ8：応答送信後の電文待ち/肯定応答送信後のEOT待ち", 4},
    {"ｔ2：ｾﾚｸｼｮﾝ送信後応答待ち（非優先局）", 4},
    {"TM2：SENSE待ちﾀｲﾏｰ（秒単位）", 3},
    {"TM13：上位入力後応答待ち（ﾌｪｰｽﾞ5）への遷移", 4},
    {"TM15：ﾌｪｰｽﾞ5での入力完了待ち", 4},
};
const line::ItemLabel kCom3Labels[] = {
    {"ｎ1：否定応答受信時ｾﾚｸｼｮﾝ再送", 3},
    {"ｎ2：無応答時ｾﾚｸｼｮﾝ再送", 3},
    {"ｎ4：否定応答受信時電文再送", 3},
    {"ｎ5：無応答時応答督促ENQ再送", 3},
};
// Labels belong to items by position alone. The build stops when the counts differ, but two
// swapped labels would pass.
static_assert(std::size(kCom1Labels) == std::size(kCom1) && std::size(kCom2Labels) == std::size(kCom2) &&
              std::size(kCom3Labels) == std::size(kCom3));

// Indexed by pair, not by row: TM2 is left out, so index 5 is TM13, which is row 7 of the sheet.
constexpr std::string_view kPairNames[] = {
    "「ｔ1：否定応答受信時ｾﾚｸｼｮﾝ再送待ち」",
    "「ｔ2：ｾﾚｸｼｮﾝ送信後応答待ち（優先局）」",
    "「ｔ4/ｔ5：電文送信後/応答督促ENQ送信後の応答待ち」",
    "「ｔ6/ｔ8：応答送信後の電文待ち/肯定応答送信後のEOT待ち」",
    "「t2：ｾﾚｸｼｮﾝ送信後応答待ち（非優先局）」",
    "「TM13：上位入力後応答待ち（ﾌｪｰｽﾞ5）への遷移」",
    "「TM15：ﾌｪｰｽﾞ5での入力完了待ち」",
};

// The column headings are padded with blanks; the printout sizes columns by
// their longest cell.
constexpr std::string_view kCorner = "";
constexpr std::string_view kChHeadings[] = {"   CH1   ", "   CH2   ", "   CH3   ", "   CH4   "};

using chimage::At;
using chimage::Put;
using chimage::PutWord;
using chimage::Word;

// Does no range check; the row is 1-based and the caller has to have tested it.
const LineItem& Row1(int row) { return kCom1[static_cast<std::size_t>(row - 1)]; }

// Kind 0 passes, since only codes above 5 are refused. The low bits 10 of byte 109 fail because
// kFormats has no such entry, and only the low half of byte 105 counts as the SYNC number. The
// words at 219 and 25 may be 0, shown as "254" and meaning deblocking off, while the receive
// blocking length at 23 has to be at least 1.
bool Com1Ok(line::ConstImage img) {
  const int sync = At(img, 105) & 0x0F;
  const int rxLen = Word(img, 23);
  return At(img, kOffKind) <= 5 && std::find(std::begin(kSpeeds), std::end(kSpeeds), At(img, 15)) != std::end(kSpeeds) &&
         (At(img, 109) & 0x03) != 0x02 && sync >= 2 && sync <= 15 && At(img, 22) >= 1 && At(img, 22) <= 32 &&
         rxLen >= 1 && rxLen <= 4096 && Word(img, 219) <= 2048 && Word(img, 25) <= 4096;
}

bool Com2Ok(line::ConstImage img) {
  return std::all_of(kTimerBytes.begin(), kTimerBytes.end(), [&](std::uint16_t b) { return At(img, b) != 0; });
}

// The send block length is typed only while send deblocking is on.
bool SendBlockTyped(line::ConstImage img) { return Word(img, 25) != 0; }
constexpr int kRowSendBlock = 16;
constexpr line::InputRule kCom1Rules[] = {{kRowSendBlock, SendBlockTyped}};

const line::ComSheet kComSheets[] = {
    {.items = kCom1, .labels = kCom1Labels, .tabCaption = "通信(1)", .corner = kCorner,
     .channelHeadings = kChHeadings, .channelOk = Com1Ok, .inputRules = kCom1Rules,
     // its many rows in two columns, so that the sheet shows whole on a 1024 x 768 window
     .frameColumns = 2},
    {.items = kCom2, .labels = kCom2Labels, .tabCaption = "通信(2)", .corner = kCorner,
     .channelHeadings = kChHeadings, .channelOk = Com2Ok},
    {.items = kCom3, .labels = kCom3Labels, .tabCaption = "通信(3)", .corner = kCorner,
     .channelHeadings = kChHeadings},
};

constexpr line::PrintStep kPrintMiddle[] = {line::PrintStep::Net,  line::PrintStep::PageStart, line::PrintStep::Net2,
                                            line::PrintStep::Com1, line::PrintStep::Com2,      line::PrintStep::Com3};

// Only "通信(1)" has lists.
bool StoreCom1Choice(int sheet, int row, line::Image img, int position) {
  return sheet == 1 && StoreChoice(row, img, position);
}

}  // namespace

constinit const line::ComSheets kSheets{.sheets = kComSheets,
                                        .caption = "ｾｯﾄｱｯﾌﾟ情報(B改半二重)",
                                        .checkShownOnly = true,
                                        .printWidestCell = true,
                                        .printMiddle = kPrintMiddle,
                                        .storeChoice = StoreCom1Choice};

// Takes the position in the kind list, not the stored code. Position 5 and a position outside the
// list give 1, the smallest length the row accepts; 0 would switch deblocking off again.
int DeblockLength(int kindIndex) {
  if (kindIndex == 3) return 98;
  if (kindIndex >= 0 && kindIndex <= 4) return 254;
  return 1;
}

// Reads kind, speed and station type from the image, so these have to be stored before the call.
// Kinds 1 and 2 ignore the speed; for the others, speed code 6 has a set of its own. In the values
// bit 7 selects steps of 0.2 s instead of 0.5 s: 0x84 is 0.8 s and 0x32 is 25 s. The sixth value,
// for TM2, is plain seconds.
bool SetTimerDefault(line::Image img) {
  const int kind = At(img, kOffKind);
  if (kind < 1 || kind > 5) return false;
  const bool secondary = (At(img, 18) & 0x80) != 0;
  using T = std::array<std::uint8_t, 8>;  // bytes in kTimerBytes order
  T t;
  if (kind <= 2) {
    t = secondary ? T{0x03, 0x02, 0x07, 0x2C, 0x03, 60, 0x04, 0x38} : T{0x02, 0x02, 0x06, 0x32, 0x03, 60, 0x04, 0x38};
    if (kind == 2) t[5] = 255;
  } else if (At(img, 15) == 6) {
    t = secondary ? T{0x84, 0x83, 0x84, 0x0A, 0x84, 255, 0x02, 0x0A} : T{0x83, 0x83, 0x83, 0x0C, 0x84, 255, 0x02, 0x0A};
  } else {
    t = secondary ? T{0x82, 0x81, 0x82, 0x0A, 0x82, 255, 0x02, 0x0A} : T{0x81, 0x81, 0x81, 0x0C, 0x82, 255, 0x02, 0x0A};
  }
  for (std::size_t i = 0; i < t.size(); ++i) Put(img, kTimerBytes[i], t[i]);
  return true;
}

bool SetCounterDefault(line::Image img) {
  const int kind = At(img, kOffKind);
  if (kind < 1 || kind > 5) return true;
  // In kCounterBytes order, not by rising offset: n1 at byte 128 gets 1 and n2 at byte 127 gets 7.
  constexpr std::uint8_t kValues[] = {1, 7, 4, 6};
  for (std::size_t i = 0; i < kCounterBytes.size(); ++i) Put(img, kCounterBytes[i], kValues[i]);
  return true;
}

bool StoreChoice(int row, line::Image img, int position) {
  // The kind row is refused here, as are the typed Number rows 11, 12 and 16 by the codec test
  // below.
  if (row <= kRowKind || row > static_cast<int>(std::size(kCom1))) return false;
  const LineItem& item = Row1(row);
  if (item.codec != Codec::CodeList && item.codec != Codec::BitList && item.codec != Codec::Presence) return false;
  if (position < 0 || static_cast<std::size_t>(position) >= item.list.size()) return false;
  switch (row) {
    case kRowSpeed:
      line::StoreChoice(item, img, position);
      // The bit is cleared before it is set, so going from "19.2K" back to a lower speed removes
      // it.
      if (img.size() > 221) img[221] = static_cast<std::uint8_t>((img[221] & ~0x10) | (position == 3 ? 0x10 : 0));
      SetTimerDefault(img);
      SetCounterDefault(img);
      return true;
    case kRowStation:
      line::StoreChoice(item, img, position);
      // Has to follow the store, because the defaults depend on the station bit just written.
      // Timers and counters the user typed are overwritten for kinds 1 to 5.
      SetTimerDefault(img);
      SetCounterDefault(img);
      return true;
    case kRowBlockCount:
      line::StoreChoice(item, img, position);
      // Position 0 is a count of 1 and leaves the blocking length as it was.
      if (position + 1 >= 2) PutWord(img, 23, 2048);
      return true;
    case kRowDeblocking:
      // Writes the word itself instead of calling line::StoreChoice, since the length also serves
      // as the on/off state. Choosing "有" again replaces a typed length with the kind's own.
      PutWord(img, 25, position == 0 ? 0 : DeblockLength(line::ListIndex(Row1(kRowKind), img)));
      return true;
    default:
      return line::StoreChoice(item, img, position);
  }
}

// Pairs 0 to 4 are rows 1 to 5, and pairs 5 and 6 skip TM2 to rows 7 and 8. Another pair gives 0,
// a row that ChangeUnit refuses.
int PairRow(int pair) {
  static constexpr int kRows[] = {1, 2, 3, 4, 5, 7, 8};
  return pair >= 0 && pair < 7 ? kRows[pair] : 0;
}

bool ChangeUnit(int row, line::Image img, bool fifths, std::string_view boxText) {
  if (row < 1 || row > 8 || row == 6) return false;
  const LineItem& item = kCom2[static_cast<std::size_t>(row - 1)];
  const std::size_t off = item.offset;
  if (off >= img.size()) return false;
  img[off] = static_cast<std::uint8_t>((img[off] & 0x7F) | (fifths ? 0x80 : 0));
  const double x = ValText(boxText);
  const double unit = fifths ? 0.2 : 0.5;
  // One to 127 units fit: 0.2 to 25.4 s, or 0.5 to 63.5 s.
  bool reset = !std::isfinite(x) || x > 127 * unit || x < unit;
  if (!reset) {
    // Counting in tenths makes the test for whole units exact. "1.5" gives 15, which is not a
    // multiple of 2, so it cannot be kept in 0.2 s steps and the timer becomes 0x81; "2" gives 20
    // and fits both units.
    const double n = std::nearbyint(10 * x);
    reset = std::fmod(n, fifths ? 2.0 : 5.0) != 0;
  }
  if (reset) {
    img[off] = fifths ? 0x81 : 0x01;
    return true;
  }
  line::StoreTimer(item, img, boxText, fifths);
  return false;
}

// Expects the pair number, whereas ChangeUnit takes the row. A pair outside 0 to 6 leaves the name
// empty.
std::string UnitResetMessage(int pair) {
  const std::string_view name = pair >= 0 && pair < 7 ? kPairNames[pair] : std::string_view{};
  return Cp("設定単位が変更されました。") + "\r\n" + Cp(name) + Cp("は初期値がセットされます。");
}

}  // namespace kiptel::bkai

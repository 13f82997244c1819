/*
 * Describes the three communication sheets as constant tables that tie each row to bytes and bits
 * of a channel image, and hands them to the shared editor code through `kSheets`. A list choice
 * enters through `StoreChoice`, which finds the row in its table and writes the image. `Com1Ok`
 * and `Com2Ok` read the same offsets directly instead of through the tables, so an offset, mask or
 * range changed in a table must be changed in the matching check as well.
 */
#include "app/editors/line/sdlc_sheet.h"

#include <algorithm>

#include "app/setupdata/chimage.h"

namespace kiptel::sdlc {

using line::BitField;
using line::BitItem;
using line::Codec;
using line::LineItem;
using line::ZeroEntry;

namespace {

// Stored codes of byte 15, paired by index with `kSpeedTexts`: position 3 shows "9.6K" and stores
// 9. `Com1Ok` searches this array too, so a code added here is accepted by the check at once.
constexpr std::int32_t kSpeedCodes[] = {5, 6, 7, 9, 11, 12, 13, 15};
constexpr std::string_view kSpeedTexts[] = {"1.2K", "2.4K", "4.8K", "9.6K", "19.2K", "48K", "64K", "128K"};
// The stored mode is not the list position: "ARM" is position 1 but is stored as 2. Code that
// compares positions uses `kArmPosition`, while `Com1Ok` compares the stored byte.
constexpr std::int32_t kModes[] = {0, 2};
constexpr std::string_view kModeTexts[] = {"NRM（SDLC）", "ARM"};
constexpr std::string_view kDuplexTexts[] = {"半二重", "全二重"};
constexpr std::string_view kLineTexts[] = {"特定回線", "公衆回線"};
constexpr std::string_view kCodingTexts[] = {"NRZ", "NRZI"};
constexpr std::string_view kNoYes[] = {"無", "有"};
constexpr std::string_view kStationTexts[] = {"1次局", "2次局"};
constexpr std::int32_t kOneToEight[] = {1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::string_view kOneToEightTexts[] = {"1", "2", "3", "4", "5", "6", "7", "8"};
// Combined values over the three bit fields of the OPEN/CLOSE row: all clear or all set. `Com2Ok`
// refuses a mixture, for example byte 80 holding 3 while bit 0x40 of byte 18 is clear.
constexpr std::int32_t kOpenClose[] = {0, 0b111};
// The combination left out is byte 2 bit 0x04 set with byte 79 bit 0x80 clear, which is exactly
// what `nrOk` in `Com2Ok` refuses.
constexpr std::int32_t kNrTiming[] = {0b00, 0b10, 0b11};
constexpr std::string_view kNrTexts[] = {"即", "TCP-ACK", "ｾﾝｽ"};

constexpr LineItem Count(std::string_view heading, std::string_view control, std::uint16_t off) {
  return LineItem{.heading = heading, .control = control, .codec = Codec::Number, .offset = off, .lo = 1,
                  .hi = 255, .zeroText = "A", .zeroEntry = ZeroEntry::Untrimmed};
}

// Differs from `Count` in the codec and in the upper limit, which is 254 here and 255 there.
constexpr LineItem Half(std::string_view heading, std::string_view control, std::uint16_t off) {
  return LineItem{.heading = heading, .control = control, .codec = Codec::HalfSeconds, .offset = off, .lo = 1,
                  .hi = 254, .zeroText = "A", .zeroEntry = ZeroEntry::Untrimmed};
}

// The order is part of the contract: `StoreChoice` and `NrmRowsEnabled` reach the mode, duplex and
// line items as `kCom1[1]`, `[2]` and `[3]`, and `kModeRow` and `kCom1Rules` count the same rows
// from 1. Inserting a row above them means updating all of these.
const LineItem kCom1[] = {
    LineItem{.heading = "通信速度", .control = "cboCom1Data_0", .codec = Codec::CodeList, .offset = 15,
             .values = kSpeedCodes, .list = kSpeedTexts},
    LineItem{.heading = "動作ﾓｰﾄﾞ", .control = "cboCom1Data_1", .codec = Codec::CodeList, .offset = 78,
             .values = kModes, .list = kModeTexts},
    BitItem("通信方式(NRM)", "cboCom1Data_2", 16, 0x01, kDuplexTexts),
    BitItem("適用回線(NRM)", "cboCom1Data_3", 16, 0x02, kLineTexts),
    BitItem("伝送ｺｰﾃﾞｨﾝｸﾞ", "cboCom1Data_4", 16, 0x40, kCodingTexts),
    BitItem("ﾌﾚｰﾑ間ﾌﾗｸﾞ送出", "cboCom1Data_5", 79, 0x04, kNoYes),
    LineItem{.heading = "ﾌﾚｰﾑ間ﾀｲﾑﾌｨﾙ時間", .control = "txtCom1Data_0", .codec = Codec::Number, .offset = 87,
             .lo = 0, .hi = 255},
    BitItem("局ﾀｲﾌﾟ", "cboCom1Data_6", 18, 0x80, kStationTexts),
    LineItem{.heading = "自局ｱﾄﾞﾚｽ(2次局)", .control = "txtCom1Data_1", .codec = Codec::Hex, .offset = 82, .lo = 1,
             .hi = 254},
    LineItem{.heading = "相手局ｱﾄﾞﾚｽ(1次局)", .control = "txtCom1Data_2", .codec = Codec::Hex, .offset = 84,
             .lo = 1, .hi = 254},
};

// Byte 18 is shared: 0x80 is the station type of sheet 1, 0x40 belongs to the OPEN/CLOSE row and
// 0x0F is the station count, hence `keepOtherBits` on the first item. Byte 79 is shared in the
// same way through 0x04, 0x40 and 0x80. The sixth item takes just the first seven entries of the
// one-to-eight arrays, matching the limit of 7 for byte 86 in `Com2Ok`.
const LineItem kCom2[] = {
    LineItem{.heading = "2次局接続台数(1次局)", .control = "cboCom2Data_0", .codec = Codec::CodeList, .offset = 18,
             .mask = 0x0F, .keepOtherBits = true, .values = kOneToEight, .list = kOneToEightTexts},
    LineItem{.heading = "OPEN／CLOSE制御", .control = "cboCom2Data_1", .codec = Codec::BitList,
             .bits = {BitField{80, 0x03}, BitField{18, 0x40}, BitField{79, 0x40}}, .bitCount = 3,
             .values = kOpenClose, .list = kNoYes},
    LineItem{.heading = "N(R)更新ﾀｲﾐﾝｸﾞ", .control = "cboCom2Data_2", .codec = Codec::BitList,
             .bits = {BitField{2, 0x04}, BitField{79, 0x80}}, .bitCount = 2, .values = kNrTiming, .list = kNrTexts},
    Count("*ｾﾝｽﾀｲﾏｰ", "txtCom2Data_0", 112),
    LineItem{.heading = "最大Iﾌｨｰﾙﾄﾞ長", .control = "txtCom2Data_1", .codec = Codec::Number, .offset = 23,
             .width = 2, .copyOffset = 25, .lo = 1, .hi = 4096},
    LineItem{.heading = "最大ｱｳﾄｽﾀﾝﾃﾞｨﾝｸﾞIﾌﾚｰﾑ数", .control = "cboCom2Data_3", .codec = Codec::CodeList,
             .offset = 86, .values = std::span(kOneToEight).first(7), .list = std::span(kOneToEightTexts).first(7)},
    Count("*Iﾘﾄﾗｲ回数(1次局)", "txtCom2Data_2", 92),
    Count("*Iﾘﾄﾗｲ回数(2次局)", "txtCom2Data_3", 95),
};

const LineItem kCom3[] = {
    Count("*連続ﾀｲﾑｱｳﾄ回数(1次局)", "txtCom3Data_0", 93),
    Half("*応答監視ﾀｲﾏｰ(1次局)", "txtCom3Data_1", 88),
    Count("*無通信ﾀｲﾏｰ", "txtCom3Data_2", 89),
    Half("*送信ﾄｰﾀﾙﾀｲﾏｰ", "txtCom3Data_3", 90),
    Half("*応答監視ﾀｲﾏｰ(2次局・ARM)", "txtCom3Data_4", 91),
    LineItem{.heading = "ﾎﾟｰﾘﾝｸﾞ間隔(1次局)", .control = "txtCom3Data_5", .codec = Codec::Number, .offset = 71,
             .width = 2, .lo = 0, .hi = 65535},
    BitItem("REJﾌﾚｰﾑ使用", "cboCom3Data_0", 81, 0x01, kNoYes),
    BitItem("XIDﾌﾚｰﾑ使用(公衆)", "cboCom3Data_1", 81, 0x04, kNoYes),
};

// Labels match the items of `kCom1` by position. Only the typed rows carry a number; the list rows
// leave it at its default.
const line::ItemLabel kCom1Labels[] = {
    {"通信速度"}, {"動作ﾓｰﾄﾞ"}, {"通信方式（NRM）"}, {"適用回線（NRM）"}, {"伝送ｺｰﾃﾞｨﾝｸﾞ"}, {"ﾌﾚｰﾑ間ﾌﾗｸﾞ送出"},
    {"ﾌﾚｰﾑ間ﾀｲﾑﾌｨﾙ時間", 3}, {"局ﾀｲﾌﾟ"}, {"自局ｱﾄﾞﾚｽ（2次局）", 3}, {"相手局ｱﾄﾞﾚｽ（1次局）", 3},
};
const line::ItemLabel kCom2Labels[] = {
    {"2次局接続台数（1次局）"}, {"OPEN／CLOSE制御"}, {"N（R）更新ﾀｲﾐﾝｸﾞ"}, {"*ｾﾝｽﾀｲﾏｰ", 3},
    {"最大Iﾌｨｰﾙﾄﾞ長", 4}, {"最大ｱｳﾄｽﾀﾝﾃﾞｨﾝｸﾞIﾌﾚｰﾑ数"}, {"*Iﾘﾄﾗｲ回数（1次局）", 3}, {"*Iﾘﾄﾗｲ回数（2次局）", 3},
};
const line::ItemLabel kCom3Labels[] = {
    {"*連続ﾀｲﾑｱｳﾄ回数（1次局）", 3}, {"*応答監視ﾀｲﾏｰ（1次局）", 5}, {"*無通信ﾀｲﾏｰ", 3}, {"*送信ﾄｰﾀﾙﾀｲﾏｰ", 5},
    {"*応答監視ﾀｲﾏｰ（2次局・ARM）", 5}, {"ﾎﾟｰﾘﾝｸﾞ間隔（１次局）", 5}, {"REJﾌﾚｰﾑ使用"}, {"XIDﾌﾚｰﾑ使用（公衆）"},
};
// Catches a row added to an item table without its label, or the reverse. It compares lengths
// only, so two swapped labels would still compile.
static_assert(std::size(kCom1Labels) == std::size(kCom1) && std::size(kCom2Labels) == std::size(kCom2) &&
              std::size(kCom3Labels) == std::size(kCom3));

// Column-0 headings (ideographic spaces) and channel headings per grid.
constexpr std::string_view kCorner1 = "　　　　　　　　　　";
constexpr std::string_view kCorner23 = "　　　　　　　　　　　　　　";
constexpr std::string_view kCh1[] = {"　　　CH1　　　", "　　　CH2　　　", "　　　CH3　　　", "　　　CH4　　　"};
constexpr std::string_view kCh2[] = {"　 CH1　 ", "　 CH2　 ", "　 CH3　 ", "　 CH4　 "};
constexpr std::string_view kCh3[] = {"　　CH1 　　", "　　CH2 　　", "　　CH3 　　", "　　CH4 　　"};

using chimage::At;

// Tests only bytes that can hold a value outside their list or range. The single-bit rows and the
// 0 to 255 row need no test, since each stored value is valid there. Both addresses must be 1 to
// 254 whatever the station type is.
bool Com1Ok(line::ConstImage img) {
  const auto speed = At(img, 15);
  return std::find(std::begin(kSpeedCodes), std::end(kSpeedCodes), speed) != std::end(kSpeedCodes) &&
         (At(img, 78) == 0 || At(img, 78) == 2) && At(img, 82) >= 1 && At(img, 82) <= 254 && At(img, 84) >= 1 &&
         At(img, 84) <= 254;
}

bool Com2Ok(line::ConstImage img) {
  const int stations = At(img, 18) & 0x0F;
  const int a = At(img, 80) & 0x03;
  const bool b = (At(img, 18) & 0x40) != 0, w = (At(img, 79) & 0x40) != 0;
  const bool openCloseOk = (a == 0 && !b && !w) || (a == 3 && b && w);
  const bool nrOk = (At(img, 2) & 0x04) == 0 || (At(img, 79) & 0x80) != 0;
  // The low byte comes first: 0x00 in byte 23 and 0x10 in byte 24 give 0x1000 = 4096, the largest
  // length accepted.
  const int n1 = At(img, 23) | (At(img, 24) << 8);
  return stations >= 1 && stations <= 8 && openCloseOk && nrOk && At(img, 112) != 0 && n1 >= 1 && n1 <= 4096 &&
         At(img, 86) >= 1 && At(img, 86) <= 7;
}

// Rows count from 1 here, so 3 and 4 are the duplex and line rows, the two that the ARM choice
// sets by itself.
constexpr line::InputRule kCom1Rules[] = {{3, NrmRowsEnabled}, {4, NrmRowsEnabled}};

const line::ComSheet kComSheets[] = {
    {.items = kCom1, .labels = kCom1Labels, .tabCaption = "通信(1)", .corner = kCorner1, .channelHeadings = kCh1,
     .channelOk = Com1Ok, .inputRules = kCom1Rules},
    {.items = kCom2, .labels = kCom2Labels, .tabCaption = "通信(2)", .corner = kCorner23, .channelHeadings = kCh2,
     .secondAlways = true, .channelOk = Com2Ok},
    {.items = kCom3, .labels = kCom3Labels, .tabCaption = "通信(3)", .corner = kCorner23, .channelHeadings = kCh3},
};

constexpr line::PrintStep kPrintMiddle[] = {line::PrintStep::Net,       line::PrintStep::PageStart,
                                            line::PrintStep::Net2,      line::PrintStep::Com1,
                                            line::PrintStep::PageStart, line::PrintStep::Com2,
                                            line::PrintStep::Com3};

}  // namespace

// `constinit` makes the compiler refuse anything but constant initialization, so the table is
// complete before dynamic initializers in other translation units run and may be used from them.
constinit const line::ComSheets kSheets{
    .sheets = kComSheets, .caption = "ｾｯﾄｱｯﾌﾟ情報(SDLC)", .printMiddle = kPrintMiddle, .storeChoice = StoreChoice};

// All range tests come before the first write, so a refused choice leaves the image as it was.
// Typed rows define no `values`, so every position is refused for them.
bool StoreChoice(int sheet, int row, line::Image img, int position) {
  const auto items = kSheets.ComItems(sheet);
  if (row < 1 || static_cast<std::size_t>(row) > items.size()) return false;
  const LineItem& item = items[static_cast<std::size_t>(row - 1)];
  if (position < 0 || static_cast<std::size_t>(position) >= item.values.size()) return false;
  // The cascade runs one way. Going back to NRM stores only the mode and leaves duplex and line as
  // ARM set them. The calls are qualified with `line::` because this function has the same name.
  if (sheet == 1 && row == kModeRow && position == kArmPosition) {
    line::StoreChoice(kCom1[2], img, 1);  // 全二重
    line::StoreChoice(kCom1[3], img, 0);  // 特定回線
  }
  return line::StoreChoice(item, img, position);
}

// Works from the list position, so any result other than ARM keeps the two rows available.
bool NrmRowsEnabled(line::ConstImage img) { return line::ListIndex(kCom1[1], img) != kArmPosition; }

}  // namespace kiptel::sdlc

/*
 * Describes the two LAPB communication sheets as constant tables and supplies the logic tied to
 * them: the derived time byte, the check across channels, the grids and the print order. The
 * tables carry offsets, ranges and texts; the shared functions in items.cpp read and store by
 * them. Row numbers are positions in these tables, so items and labels must keep the same order.
 * Com1Grid and Com2Grid build the cell texts, and PrintComSection turns such a grid into lines.
 */
#include "app/editors/line/lapb_sheet.h"

#include "app/services/textutil.h"
#include "app/setupdata/chimage.h"

namespace kiptel::lapb {

using line::BitField;
using line::BitItem;
using line::Codec;
using line::LineItem;
using line::ZeroEntry;

namespace {

// Paired by position with kSpeedTexts: code 9 is entry 3, "9600". The codes do not rise with the
// speed (57.6K has 33), so the order here is that of the list.
constexpr std::int32_t kSpeedCodes[] = {5, 6, 7, 9, 11, 12, 33, 13, 14, 15};
constexpr std::string_view kSpeedTexts[] = {"1200", "2400", "4800", "9600", "19.2K",
                                            "48K",  "57.6K", "64K", "96K", "128K"};
constexpr std::string_view kUseTexts[] = {"不使用", "使用"};
constexpr std::string_view kCodingTexts[] = {"NRZ", "NRZI"};
constexpr std::string_view kLinkTexts[] = {"SABM,UA", "UA"};
// Bit i stands for group i of the item: 0b111 needs all three groups fully set, 0 needs them all
// clear. Another mix shows an empty cell, and CheckCom1 reports it on a LAPB channel.
constexpr std::int32_t kOpenClose[] = {0b111, 0};
constexpr std::string_view kOpenCloseTexts[] = {"あり", "なし"};
// 0b10 sets only bit 0x80 of byte 79; 0b11 sets bit 0x04 of byte 2 as well. 0b01 has no entry: it
// is the state CheckCom1 answers with kErrRrTiming.
constexpr std::int32_t kRrTiming[] = {0b00, 0b10, 0b11};
constexpr std::string_view kRrTexts[] = {"即時", "TCP ACK", "SENSE"};

// Items made here keep the one-byte width and have no second copy. `zeroText` changes only how a
// stored 0 is shown; storing 0 by typing "a" needs `zero` too.
constexpr LineItem Num(std::string_view heading, std::string_view control, std::uint16_t off, std::int32_t lo,
                       std::int32_t hi, std::string_view zeroText = {}, ZeroEntry zero = ZeroEntry::None) {
  return LineItem{.heading = heading, .control = control, .codec = Codec::Number, .offset = off,
                  .lo = lo, .hi = hi, .zeroText = zeroText, .zeroEntry = zero};
}

// The I-frame length is two bytes wide and kept twice: 4098 goes as 0x02, 0x10 to bytes 23 and 24
// and again to 25 and 26. Reading uses only the first copy.
const LineItem kCom1[] = {
    LineItem{.heading = "通信速度", .control = "cboComDataLapb_0", .codec = Codec::CodeList, .offset = 15,
             .values = kSpeedCodes, .list = kSpeedTexts},
    // The byte holds the address; the sheet keeps any typed 0..255.
    Num("自己ｱﾄﾞﾚｽ", "txtComDataLapb_0", 82, 0, 255),
    Num("相手ｱﾄﾞﾚｽ", "txtComDataLapb_1", 84, 0, 255),
    LineItem{.heading = "最大 I ﾌﾚｰﾑ長≒N1", .control = "txtComDataLapb_2", .codec = Codec::Number, .offset = 23,
             .width = 2, .copyOffset = 25, .lo = 1, .hi = 4098},
    BitItem("SABM", "cboComDataLapb_1", 80, 0x40, kUseTexts),
    BitItem("DISC", "cboComDataLapb_2", 80, 0x80, kUseTexts),
    BitItem("伝送ｺｰﾃﾞｨﾝｸﾞ", "cboComDataLapb_3", 16, 0x40, kCodingTexts),
    BitItem("SABM送信後のﾘﾝｸ確立ﾀｲﾐﾝｸﾞ", "cboComDataLapb_4", 96, 0x01, kLinkTexts),
    LineItem{.heading = "OPEN/CLOSE制御", .control = "cboComDataLapb_5", .codec = Codec::BitList,
             .bits = {BitField{80, 0x03}, BitField{18, 0x40}, BitField{79, 0x40}}, .bitCount = 3,
             .values = kOpenClose, .list = kOpenCloseTexts},
    LineItem{.heading = "RRﾌﾚｰﾑ送信ﾀｲﾐﾝｸﾞ", .control = "cboComDataLapb_6", .codec = Codec::BitList,
             .bits = {BitField{2, 0x04}, BitField{79, 0x80}}, .bitCount = 2, .values = kRrTiming,
             .list = kRrTexts},
};

// Where `lo` is 1, typing can store a 0 only through "a" on the rows that allow it. On the third
// row a stored 0 shows as "5", yet a typed 0 becomes 1.
const LineItem kCom2[] = {
    LineItem{.heading = "応答確認用ﾀｲﾏｰ（0.5秒単位）", .control = "txtLapbComData2_0", .codec = Codec::HalfSeconds,
             .offset = 88, .lo = 1, .hi = 254},
    Num("CD Off時間監視（秒単位）", "txtLapbComData2_1", 101, 1, 255, "A", ZeroEntry::Untrimmed),
    Num("相手ﾋﾞｼﾞｰ監視ﾀｲﾏｰ（秒単位）", "txtLapbComData2_2", 97, 1, 255, "5"),
    Num("ｾﾝｽ　ﾀｲﾏｰ（秒単位）", "txtLapbComData2_3", 112, 1, 255),
    Num("連続ﾀｲﾑｱｳﾄ回数（最大送信試行）回数≒N2", "txtLapbComData2_4", 93, 1, 254, "A", ZeroEntry::Trimmed),
    Num("最大 I 再送回数 = N2", "txtLapbComData2_5", 92, 1, 254, "A", ZeroEntry::Trimmed),
    Num("最大ｱｳﾄｽﾀﾝﾃﾞｨﾝｸﾞ I ﾌﾚｰﾑ数 = N3 (1～7)", "txtLapbComData2_6", 86, 1, 7),
};

const line::ItemLabel kCom1Labels[] = {
    {"　通信速度"}, {"　自己ｱﾄﾞﾚｽ (1～254)", 3}, {"　相手ｱﾄﾞﾚｽ (1～254)", 3},
    {"　最大 I ﾌﾚｰﾑ長 ≒ Ｎ１ (1～4098)", 4}, {"　SABM"}, {"　DISC"}, {"　伝送ｺｰﾃﾞｨﾝｸﾞ"},
    {"　SABM送信後のﾘﾝｸ確立ﾀｲﾐﾝｸﾞ"}, {"　OPEN/CLOSE制御"}, {"　RRﾌﾚｰﾑ送信ﾀｲﾐﾝｸﾞ"},
};
const line::ItemLabel kCom2Labels[] = {
    {"　応答確認用ﾀｲﾏｰ (0.5秒単位）", 5},
    {"　*CD Off時間監視 （秒単位）", 3},
    {"　相手ﾋﾞｼﾞｰ監視ﾀｲﾏｰ （秒単位）", 3},
    {"　ｾﾝｽ ﾀｲﾏｰ （秒単位）", 3},
    {"  *連続ﾀｲﾑｱｳﾄ回数 （最大送信試行） 回数 = N2", 3},
    {"　*最大 I 再送回数 ≒ N2", 3},
    {"　最大ｱｳﾄｽﾀﾝﾃﾞｨﾝｸﾞ I ﾌﾚｰﾑ数 = N3 (1～7)", 3},
};
// Labels are matched to items by index alone. This catches a row added to one table only, but not
// a changed order.
static_assert(std::size(kCom1Labels) == std::size(kCom1) && std::size(kCom2Labels) == std::size(kCom2));

constexpr std::string_view kChHeadings[] = {"　　　CH1　　　", "　　　CH2　　　", "　　　CH3　　　",
                                            "　　　CH4　　　"};
// Twelve full-width blanks; twenty full-width blanks and one blank.
constexpr std::string_view kCorner1 = "　　　　　　　　　　　　";
// Printing sizes the columns by row 0, so these blanks set the room for the row headings: 20 x 2 +
// 1 = 41 bytes in CP932, hence a column of 42.
constexpr std::string_view kCorner2 = "　　　　　　　　　　　　　　　　　　　　 ";

}  // namespace

std::span<const LineItem> Com1Items() { return kCom1; }
std::span<const LineItem> Com2Items() { return kCom2; }
std::span<const line::ItemLabel> Com1Labels() { return kCom1Labels; }
std::span<const line::ItemLabel> Com2Labels() { return kCom2Labels; }

void UpdateDerivedTime(line::Image img) {
  // N2 has the highest offset used here, so this one test covers bytes 88 and 90 too.
  if (img.size() <= kOffN2) return;
  double t = img[kOffRespTimer] * 0.5 * img[kOffN2] + 5.0;
  // Timer 6 and N2 10 give 6 x 0.5 x 10 + 5 = 35 s, stored as 70. With N2 50 the sum is 155 s, so
  // 0 is stored.
  if (t >= 127.5) t = 0;
  img[kOffDerived] = static_cast<std::uint8_t>(DivTenths(t, 0.5));
}

// Of the speeds in kSpeedCodes only 128K (15) falls into group 0, so LAPB channels cannot mix it
// with the other listed speeds without a fault in CheckCom1.
int SpeedGroup(std::uint8_t code) { return (code == 8 || code == 10 || code == 15) ? 0 : 1; }

std::int32_t CheckCom1(std::span<const line::ConstImage> images, bool loaded, int modelKind) {
  if (!loaded || images.empty()) return 0;
  const std::size_t n = std::min<std::size_t>(modelKind == 3 ? 2 : 4, images.size());
  auto byte = [&](std::size_t c, std::size_t off) { return chimage::At(images[c], off); };
  auto isLapb = [&](std::size_t c) { return byte(c, kOffMode) == 2; };
  std::int32_t result = 0;
  const int ref = SpeedGroup(byte(0, kOffSpeed));
  // A speed fault is only remembered here, because the next loop may still find a fault that takes
  // its place.
  for (std::size_t c = 0; c < n; ++c) {
    if (isLapb(c) && SpeedGroup(byte(c, kOffSpeed)) != ref) {
      result = kErrSpeedGroup;
      break;
    }
  }
  for (std::size_t c = 0; c < n; ++c) {
    if (!isLapb(c)) continue;
    const int a = byte(c, 80) & 0x03, b = byte(c, 18) & 0x40, w = byte(c, 79) & 0x40;
    // Both low bits of byte 80 count: 0x01 alone gives `a` = 1, which is neither all clear nor all
    // set and so a fault.
    if ((a | b | w) != 0 && !(a == 0x03 && b == 0x40 && w == 0x40)) return kErrOpenClose;
    if ((byte(c, 2) & 0x04) != 0 && (byte(c, 79) & 0x80) == 0) return kErrRrTiming;
  }
  return result;
}

// `secondAlways` keeps its default of false, so on slot 0 only the CH1 column is filled.
line::Grid Com1Grid(std::span<const line::ConstImage> images, int slot, int modelKind) {
  return line::BuildGrid(kCom1, kCorner1, kChHeadings, images, line::ShownChannels(slot, modelKind));
}

line::Grid Com2Grid(std::span<const line::ConstImage> images, int slot, int modelKind) {
  return line::BuildGrid(kCom2, kCorner2, kChHeadings, images, line::ShownChannels(slot, modelKind));
}

std::vector<std::string> PrintComSection(int tab, const line::Grid& grid, std::string_view slotName,
                                         std::string_view readSource) {
  // A tab number other than 4 gets the caption of "通信(1)".
  const std::string_view tabCaption = tab == 4 ? kTabCaptions[4] : kTabCaptions[3];
  return line::PrintSection(kCaption, tabCaption, slotName, readSource, grid, false);
}

std::vector<PrintStep> PrintPlan(bool paramMode, int sntpSnmpMode) {
  // Only the steps particular to this editor are listed; the two mode values go on to
  // line::PrintPlan, which makes the full plan.
  static constexpr PrintStep kMiddle[] = {PrintStep::Net, PrintStep::PageStart, PrintStep::Net2, PrintStep::Com1,
                                          PrintStep::Com2};
  return line::PrintPlan(kMiddle, paramMode, sntpSnmpMode);
}

}  // namespace kiptel::lapb

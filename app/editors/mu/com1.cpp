/*
 * Translates between the rows of the first sheet and the bits of a channel image. Most list boxes
 * are driven by `kLists`, which serves display, storing and item texts alike, while message
 * format, speed and the AT texts have code of their own. The incoming-call setting exists twice,
 * as a bit and as a digit inside the main AT text, so `ApplyCom1Choice` and `StoreAtText` each
 * update the other copy on asynchronous channels. `CheckSetupCom1` spells out the permitted values
 * again, so a change to a value list needs a matching change there.
 */
#include "app/editors/mu/com1.h"

#include "app/services/textutil.h"

namespace kiptel::mu {

namespace {

// The first four texts belong to line modes counted from 3, so mode 5 shows item 2. The last one
// stands for every mode that is not asynchronous.
constexpr std::string_view kFormats[] = {"無 ｽﾙｰ", "無 ﾃﾞﾘﾐﾀ ", "無 STX/ETX", "有 STX/ETX", "その他"};
constexpr std::string_view kSpeeds[] = {"50",   "110",  "200",   "300",   "600",   "1200",  "2400", "4800",
                                        "7200", "9600", "14.4K", "19.2K", "38.4K", "48K",   "57.6K"};
constexpr std::string_view kDataBits[] = {"7", "8"};
constexpr std::string_view kParity[] = {"なし", "奇数", "偶数"};
constexpr std::string_view kStopBits[] = {"1ﾋﾞｯﾄ", "1.5ﾋﾞｯﾄ", "2ﾋﾞｯﾄ"};
constexpr std::string_view kDuplex[] = {"全二重", "半二重"};
constexpr std::string_view kLine[] = {"専用線", "公衆回線"};
constexpr std::string_view kCalling[] = {"V25bis", "HayesAT"};
constexpr std::string_view kDoDont[] = {"する", "しない"};
constexpr std::string_view kDontDo[] = {"しない", "する"};
constexpr std::string_view kDial[] = {"ﾄｰﾝ", "ﾊﾟﾙｽ"};
constexpr std::string_view kNoYes[] = {"なし", "あり"};
constexpr std::string_view kUse[] = {"不使用", "使用"};

constexpr std::string_view kRowHeadings[] = {
    "電文形式（応答、制御）", "通信速度", "ﾃﾞｰﾀﾋﾞｯﾄ長", "ﾊﾟﾘﾃｨﾋﾞｯﾄ", "ｽﾄｯﾌﾟﾋﾞｯﾄ", "通信方式", "適用回線", "公衆発着呼",
    "制御線入力監視", "RTS制御", "ﾀﾞｲｱﾙ方式", "ATﾓﾃﾞﾑ設定（基本設定）", "ATﾓﾃﾞﾑ設定（拡張設定）", "ﾍｯﾀﾞｰ", "着呼制御",
    "入力確認ｾﾝｽ"};
constexpr std::string_view kChannels[] = {"　　　　　CH1　　　　　", "　　　　　CH2　　　　　",
                                          "　　　　　CH3　　　　　", "　　　　　CH4　　　　　"};

// A list box over bits of one image byte: the value is (byte & mask) >> shift,
// list item i stands for values[i].
struct BitsList {
  std::uint16_t offset;
  std::uint8_t mask;
  int shift;
  std::span<const int> values;
  std::span<const std::string_view> items;
};

constexpr int kV78[] = {7, 8};
// Value 2 has no item: a channel holding it shows an empty parity cell, and `CheckSetupCom1`
// reports 200033 if the channel is asynchronous.
constexpr int kV013[] = {0, 1, 3};
constexpr int kV123[] = {1, 2, 3};
// Reversed because "全二重" comes first in the list while full duplex is stored as a set bit.
constexpr int kV10[] = {1, 0};
constexpr int kV01[] = {0, 1};
constexpr int kV12[] = {1, 2};
constexpr int kV23[] = {2, 3};
constexpr int kV04[] = {0, 4};

// List boxes 2 to 13 except the AT rows.
constexpr BitsList kLists[] = {
    {102, 0xF0, 4, kV78, kDataBits},   // 2 data bits
    {102, 0x03, 0, kV013, kParity},    // 3 parity
    {102, 0x0C, 2, kV123, kStopBits},  // 4 stop bits
    {16, 0x01, 0, kV10, kDuplex},      // 5 duplex
    {16, 0x02, 1, kV01, kLine},        // 6 line
    {17, 0x30, 4, kV12, kCalling},     // 7 public-line calling
    {231, 0x40, 6, kV01, kDoDont},     // 8 control-line monitoring
    {16, 0x04, 2, kV01, kDontDo},      // 9 RTS control
    {17, 0x0C, 2, kV23, kDial},        // 10 dialling
    {10, 0x0F, 0, kV04, kNoYes},       // 11 header
    {10, 0x80, 7, kV01, kNoYes},       // 12 incoming-call control
    {2, 0x04, 2, kV01, kUse},          // 13 input-confirmation sense
};

// Boxes 0 and 1 have no entry because their values are not plain bit fields, so callers must
// handle them before asking here.
const BitsList* ListOf(int box) { return box >= 2 && box <= 13 ? &kLists[box - 2] : nullptr; }

// Byte 102 = 0x87 serves three boxes: 0x87 & 0xF0 shifted by 4 gives 8 data bits, & 0x03 gives 3
// (even parity), and & 0x0C shifted by 2 gives 1 (one stop bit).
int ListValue(const BitsList& l, ConstImage img) { return (At(img, l.offset) & l.mask) >> l.shift; }

// Returns -1 when the stored value has no item, which `Com1CellText` shows as an empty cell.
int ItemOf(const BitsList& l, ConstImage img) {
  const int v = ListValue(l, img);
  for (std::size_t i = 0; i < l.values.size(); ++i)
    if (l.values[i] == v) return static_cast<int>(i);
  return -1;
}

void StoreValue(const BitsList& l, Image img, int value) {
  PutBits(img, l.offset, l.mask, static_cast<std::uint8_t>(value << l.shift));
}

// The incoming-call choice (box 12): bit 7 of byte 10, and on an
// asynchronous channel the digit after "S0=" in the stored main AT text
// ("3" for none, "0" for incoming calls), only where that digit lies inside
// the text (the CR LF after it stays).
void ApplyIncoming(Image img, int index, bool async) {
  SetBit(img, 10, 7, index == 1);
  if (!async) return;
  const std::size_t len = AtTextLength(img, kAtMainField);
  // Written as `p + 3 < len` because `len - 3` would wrap around for texts shorter than three
  // bytes. Only the first "S0=" is changed.
  for (std::size_t p = 0; p + 3 < len; ++p) {
    if (At(img, kAtMainField + p) == 'S' && At(img, kAtMainField + p + 1) == '0' &&
        At(img, kAtMainField + p + 2) == '=') {
      Put(img, kAtMainField + p + 3, index == 1 ? '0' : '3');
      return;
    }
  }
}

}  // namespace

std::string_view Com1Corner() { return "　　　　　　　　　　　"; }
std::string_view Com1ChannelHeading(int ch) { return ch >= 0 && ch < 4 ? kChannels[ch] : std::string_view(); }
std::string_view Com1RowHeading(int row) {
  return row >= 1 && row <= kCom1Rows ? kRowHeadings[row - 1] : std::string_view();
}

// Rows 12 and 13 hold the AT texts, so the boxes after 10 skip them: box 10 is row 11 and box 11
// is row 14. `Com1CellText` applies the inverse.
int Com1ListRow(int box) { return box <= 10 ? box + 1 : box + 3; }
int Com1TextRow(int text) { return text + 12; }

std::span<const std::string_view> Com1ListItems(int box) {
  if (box == 0) return kFormats;
  if (box == 1) return kSpeeds;
  if (const BitsList* l = ListOf(box)) return l->items;
  return {};
}

std::string AtFieldText(ConstImage img, std::size_t field) {
  std::string s;
  const std::size_t n = AtTextLength(img, field);
  for (std::size_t k = 0; k < n; ++k) s += static_cast<char>(At(img, field + k));
  return s;
}

std::string Com1CellText(int row, ConstImage img) {
  if (row == 12) return AtFieldText(img, kAtMainField);
  if (row == 13) return AtFieldText(img, kAtExtField);
  const int box = row <= 11 ? row - 1 : row - 3;
  if (box == 0) {
    const std::int16_t mode = LineMode(img);
    return Cp(kFormats[IsAsyncMode(mode) ? mode - 3 : 4]);
  }
  if (box == 1) {
    const std::int32_t item = MapIndexMu2(At(img, 15));
    return item >= 0 && item < static_cast<int>(std::size(kSpeeds)) ? Cp(kSpeeds[item]) : std::string();
  }
  const BitsList* l = ListOf(box);
  // Rows outside the grid also end here: row 0 gives box -1 and row 17 gives box 14, neither of
  // which has a list.
  if (l == nullptr) return {};
  const int item = ItemOf(*l, img);
  return item < 0 ? std::string() : Cp(l->items[static_cast<std::size_t>(item)]);
}

// Derives the enabling from the image alone, so it has to be called again after a choice that
// changes duplex, line or calling method. RTS control is offered in half duplex, the calling
// method only in full duplex on a public line, the AT texts only with "HayesAT" (value 2 in bits 4
// and 5 of byte 17), and incoming calls only on a public line.
Com1Enabled Com1Enabling(ConstImage img) {
  Com1Enabled e;
  e.lists.fill(true);
  const std::int16_t mode = LineMode(img);
  e.lists[13] = !(mode == 3 || mode == 4 || mode == 5);
  const bool full = Bit(img, 16, 0);
  const bool pub = Bit(img, 16, 1);
  e.lists[9] = !full;
  e.lists[7] = full && pub;
  e.flowControl = full;
  const bool hayes = (At(img, 17) & 0x30) == 0x20;
  e.texts = {hayes, hayes};
  e.lists[12] = pub;
  return e;
}

Com1Choice ApplyCom1Choice(Image img, int box, int index) {
  Com1Choice out;
  const bool async = IsAsyncMode(LineMode(img));
  if (box == 0) {
    if (index < 0 || index > 4) return out;
    out.handled = true;
    // Item 4 counts as handled but leaves `format` empty, so no reload is requested for it.
    if (index < 4) out.format = index;
    return out;
  }
  if (box == 1) {
    if (index < 0 || index >= static_cast<int>(std::size(kSpeeds))) return out;
    Put(img, 15, static_cast<std::uint8_t>(MapIndexMu1(index)));
    out.handled = true;
    return out;
  }
  const BitsList* l = ListOf(box);
  if (l == nullptr || index < 0 || index >= static_cast<int>(l->values.size())) return out;
  out.handled = true;
  switch (box) {
    case 5:
      if (index == 0) {
        SetBit(img, 16, 0, true);
        // RTS control is locked in full duplex, so its bit returns to "しない" here; the user could
        // not clear it afterwards.
        if (async) SetBit(img, 16, 2, false);
      } else {
        if (async) {
          PutBits(img, 231, 0x03, 0);
          // Half duplex locks the calling method, so a public line is put on "V25bis" now: 0x10
          // under mask 0x30 is value 1.
          if (Bit(img, 16, 1)) PutBits(img, 17, 0x30, 0x10);
        }
        SetBit(img, 16, 0, false);
      }
      return out;
    case 6:
      if (index == 0) {
        // A leased line locks box 12, so incoming calls are switched off first, in the AT text
        // too. `incomingReset` tells the caller that a second row has changed.
        ApplyIncoming(img, 0, async);
        out.incomingReset = true;
        SetBit(img, 16, 1, false);
      } else {
        SetBit(img, 16, 1, true);
      }
      return out;
    case 12:
      ApplyIncoming(img, index, async);
      return out;
    default:
      StoreValue(*l, img, l->values[static_cast<std::size_t>(index)]);
      return out;
  }
}

void StoreAtText(Image img, int box, std::string_view cp932) {
  if (box != 0 && box != 1) return;
  const std::size_t field = box == 0 ? kAtMainField : kAtExtField;
  // Clearing all 32 bytes first removes the tail of a longer earlier text. "ATZ" in the main field
  // fills bytes 256 to 258, puts CR LF in 259 and 260, and leaves the rest zero.
  for (std::size_t k = 0; k < kAtFieldSize; ++k) Put(img, field + k, 0);
  const std::size_t n = std::min<std::size_t>(cp932.size(), kAtTextMax);
  for (std::size_t k = 0; k < n; ++k) Put(img, field + k, static_cast<std::uint8_t>(cp932[k]));
  Put(img, field + n, 13);
  Put(img, field + n + 1, 10);
  if (box != 0 || !IsAsyncMode(LineMode(img))) return;
  const std::size_t p = cp932.find("S0=");
  if (p == std::string_view::npos || p + 3 >= cp932.size()) return;
  // The reverse of `ApplyIncoming`. Any digit other than 0 or 3 leaves the bit unchanged, as does
  // a text without "S0=".
  if (cp932[p + 3] == '0') SetBit(img, 10, 7, true);
  else if (cp932[p + 3] == '3') SetBit(img, 10, 7, false);
}

std::int32_t CheckSetupCom1(std::span<const ConstImage> images, int slot) {
  const std::size_t count = std::min<std::size_t>(images.size(), slot == 0 ? 1 : 4);
  if (count == 0) return 0;
  auto groupA = [](ConstImage img) {
    const std::uint8_t s = At(img, 15);
    return s == 8 || s == 10 || s == 15;
  };
  std::int32_t result = 0;
  // Channel 0 sets the reference group whatever its own mode is; only asynchronous channels are
  // compared with it.
  const bool first = groupA(images[0]);
  for (std::size_t ch = 0; ch < count; ++ch) {
    if (IsAsyncMode(LineMode(images[ch])) && groupA(images[ch]) != first) {
      // Kept in `result` instead of being returned, so an item error found by the second loop
      // takes precedence over the speed error.
      result = 200018;
      break;
    }
  }
  for (std::size_t ch = 0; ch < count; ++ch) {
    const ConstImage img = images[ch];
    if (!IsAsyncMode(LineMode(img))) continue;
    const std::uint8_t format = At(img, 102);
    if ((format >> 4) != 7 && (format >> 4) != 8) return 200032;
    if ((format & 0x03) == 2) return 200033;
    if ((format & 0x0C) == 0) return 200034;
    const int calling = (At(img, 17) >> 4) & 3;
    if (calling != 1 && calling != 2) return 200035;
    const int dial = (At(img, 17) >> 2) & 3;
    if (dial != 2 && dial != 3) return 200036;
    const int header = At(img, 10) & 0x0F;
    if (header != 0 && header != 4) return 200025;
  }
  return result;
}

}  // namespace kiptel::mu

/*
 * Translates between one channel image and the texts of the timer sheet. Com3CellText decodes a
 * row counted from 1, and StoreCom3Text encodes a box counted from 0 into the same bytes, so row n
 * belongs to box n - 1 and each scaling or "A" marker has to be changed in both. Nothing is kept
 * outside the image. An unknown row gives an empty text and an unknown box stores nothing.
 */
#include "app/editors/mu/com3.h"

#include "app/services/textutil.h"

#include <algorithm>
#include <cmath>

namespace kiptel::mu {

namespace {

constexpr std::string_view kRowHeadings[] = {
    "無通信ﾀｲﾏｰ(秒単位)", "ATM 0 ：ｷｬﾗｸﾀｰ間ﾀｲﾏｰ(0.1秒単位)", "ATM 1 ：電文送信後応答ﾀｲﾏｰ(0.5秒単位)",
    "ATM 2 ：送信ﾄｰﾀﾙﾀｲﾏｰ(0.5秒単位)", "TM2：SENSE 待ちﾀｲﾏｰ(秒単位)", "送信完了入力遅延(0.1秒単位)",
    "ART1：電文送信後NAK受信による電文再送ｶｳﾝﾀ", "ART2：電文送信後無応答による電文再送ｶｳﾝﾀ"};
constexpr std::string_view kLabels[] = {
    "無通信ﾀｲﾏｰ（秒単位）", "*ATM 0 ：ｷｬﾗｸﾀ間ﾀｲﾏｰ （0.1秒単位）", "*ATM 1 ：電文送信後応答ﾀｲﾏｰ（0.5秒単位）",
    "*ATM 2 ：送信ﾄｰﾀﾙﾀｲﾏｰ（0.5秒単位）", "TM2 ： SENCE 待ちﾀｲﾏｰ（秒単位）", "送信完了入力遅延（0.1秒単位）",
    "ART 1：電文送信後NAK受信による電文再送ｶｳﾝﾀ", "ART 2：電文送信後無応答による電文再送ｶｳﾝﾀ"};
constexpr std::string_view kChannels[] = {"　　CH1　　", "　　CH2　　", "　　CH3　　", "　　CH4　　"};
constexpr int kMaxLength[kCom3Rows] = {5, 4, 5, 5, 3, 4, 3, 3};

bool IsA(std::string_view t) { return t == "A" || t == "a"; }

// NaN has to become 0 here, because std::clamp returns a NaN unchanged. As 0 it is raised to the
// lower bound of the row.
double Seconds(std::string_view text) {
  const double v = ValText(text);
  return std::isnan(v) ? 0.0 : v;
}

}  // namespace

std::string_view Com3Corner() { return "　　　　　　　　　　　　　　　　　　　　　"; }
std::string_view Com3ChannelHeading(int ch) { return ch >= 0 && ch < 4 ? kChannels[ch] : std::string_view(); }
std::string_view Com3RowHeading(int row) {
  return row >= 1 && row <= kCom3Rows ? kRowHeadings[row - 1] : std::string_view();
}
std::string_view Com3Label(int box) { return box >= 0 && box < kCom3Rows ? kLabels[box] : std::string_view(); }
int Com3TextMaxLength(int box) { return box >= 0 && box < kCom3Rows ? kMaxLength[box] : 0; }

std::string Com3CellText(int row, ConstImage img) {
  switch (row) {
    case 1: {
      const int v = At(img, 76) | (At(img, 77) << 8);
      return v == 0 ? std::string("A") : TrimNum(v);
    }
    // The marker is tested before the mask is applied, since the mask would turn 0xFF into 63
    // units. Otherwise 0xD9 & 0x3F = 25, shown as 2.5 s.
    case 2: return At(img, 241) == 0xFF ? std::string("A") : ScaleToText(At(img, 241) & 0x3F, 0.1);
    case 3: return At(img, 242) == 255 ? std::string("A") : ScaleToText(At(img, 242), 0.5);
    case 4: return At(img, 243) == 255 ? std::string("A") : ScaleToText(At(img, 243), 0.5);
    case 5: return TrimNum(At(img, 112));
    case 6: return ScaleToText(At(img, 225), 0.1);
    case 7: return TrimNum(At(img, 246));
    case 8: return TrimNum(At(img, 247));
    default: return {};
  }
}

void StoreCom3Text(Image img, int box, std::string_view cp932) {
  const bool isA = IsA(Trim(cp932));
  switch (box) {
    case 0: {
      const std::int64_t v = IsA(cp932) ? 0 : std::clamp<std::int64_t>(RoundedNumber(cp932), 1, 65535);
      Put(img, 76, static_cast<std::uint8_t>(v & 0xFF));
      Put(img, 77, static_cast<std::uint8_t>(v >> 8));
      return;
    }
    case 1: {
      // The clamp comes before the encoding: 1 to 63 tenths fit the six low bits, so adding 0xC0
      // just sets the two high bits. For 2.5 s that is 0xC0 + 25 = 0xD9.
      const std::int32_t tenths = TenthsUnits(std::clamp(Seconds(cp932), 0.1, 6.3), 1);
      Put(img, 241, isA ? 0xFF : static_cast<std::uint8_t>(0xC0 + tenths));
      return;
    }
    case 2:
    case 3: {
      // The upper bound keeps a number off the marker 255: 127.0 s is 1270 tenths, and 1270 / 5 =
      // 254.
      const std::int32_t units = TenthsUnits(std::clamp(Seconds(cp932), 0.5, 127.0), 5);
      Put(img, box == 2 ? 242 : 243, isA ? 255 : static_cast<std::uint8_t>(units));
      return;
    }
    case 4: Put(img, 112, static_cast<std::uint8_t>(std::clamp<std::int64_t>(RoundedNumber(cp932), 1, 255))); return;
    case 5: Put(img, 225, static_cast<std::uint8_t>(TenthsUnits(std::clamp(Seconds(cp932), 0.0, 1.5), 1))); return;
    case 6:
    case 7:
      Put(img, box == 6 ? 246 : 247, static_cast<std::uint8_t>(std::clamp<std::int64_t>(RoundedNumber(cp932), 0, 254)));
      return;
    default: return;
  }
}

std::array<bool, kCom3Rows> Com3Enabling(ConstImage img) {
  const std::int16_t mode = LineMode(img);
  std::array<bool, kCom3Rows> e{};
  e.fill(true);
  // The index is the box, not the row. Mode 6 closes boxes 1 and 5, modes 3 to 5 close boxes 2 and
  // 4, and in other modes all eight stay open.
  e[1] = e[5] = mode != 6;
  e[2] = e[4] = !(mode == 3 || mode == 4 || mode == 5);
  return e;
}

}  // namespace kiptel::mu

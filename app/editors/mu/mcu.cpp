/*
 * Shows, edits, checks and prints the monitoring settings held in slot 0's image. DispMcu turns
 * the bytes into texts and list items and writes some corrections back, while the Store functions
 * take one edit at a time and write it straight into the image. Both sides share the byte table
 * for the text boxes and must agree on the BCD times and on the inverted ARP bits. PrintMcuFrames
 * works from the texts it is handed and does not read the image.
 */
#include "app/editors/mu/mcu.h"

#include "app/services/print.h"
#include "app/services/textutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kiptel::mu {

namespace {

constexpr std::string_view kFrames[] = {"ｽﾛｯﾄ監視設定", "ﾌｫｰﾙﾊﾞｯｸｽｲｯﾁ監視設定", "SNTPｸﾗｲｱﾝﾄ機能設定", "GratuitousARP"};
constexpr std::string_view kStatusLabel = "状態通知";
constexpr std::string_view kResetLabel = "ﾌｫｰﾙﾊﾞｯｸｽｲｯﾁ再設定";
constexpr std::string_view kStatusItems[] = {"なし", "あり"};
constexpr std::string_view kResetItems[] = {"しない", "する"};
constexpr std::string_view kOnOff[] = {"無", "有"};
constexpr std::string_view kResend[] = {"有効", "無効"};
constexpr std::string_view kGarpLabels[] = {"送信制御", "ﾛｸﾞ出力", "再送", "再送タイマ"};

// Indexed by text box. Box 15 lists just its low byte; the high byte at 733 is handled separately
// wherever that box is read or stored. In boxes 7 to 12 the odd ones are hours and the even ones
// minutes, which the code tests with box % 2.
constexpr std::size_t kBoxBytes[kMcuTexts] = {513, 516, 521, 720, 721, 722, 723, 724,
                                               725, 726, 727, 728, 729, 730, 731, 732};

double Number(std::string_view text) {
  const double v = ValText(text);
  return std::isnan(v) ? 0.0 : v;
}

// The decimal text of a number as the box's text is replaced by it.
std::string DecimalText(double v) {
  // The magnitude limit keeps the cast within 64 bits; larger or fractional values take the
  // general format below.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return TrimNum(static_cast<std::int64_t>(v));
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// A BCD hour or minute: the byte's two hexadecimal digits, `max` above it.
std::string BcdText(std::uint8_t b, std::uint8_t max) { return Hex2(b > max ? max : b); }

}  // namespace

McuShown DispMcu(Image img, bool& corrected) {
  corrected = false;
  // Sets the flag only when the byte really changes, so that showing an already valid image does
  // not mark the record modified.
  auto fix = [&](std::size_t off, std::uint8_t v) {
    if (At(img, off) != v) corrected = true;
    Put(img, off, v);
  };
  McuShown s;
  const std::uint8_t status = At(img, 512);
  // An invalid status is not corrected as the reset byte is: it selects no item, the byte stays,
  // and CheckSetupMcu can still report it.
  s.status = status <= 1 ? status : -1;
  for (int box : {0, 1}) {
    const std::uint8_t b = At(img, kBoxBytes[box]);
    s.texts[box] = b == 255 ? std::string("A") : TrimNum(b);
  }
  s.texts[2] = TrimNum(At(img, 521));
  if (At(img, 522) > 1) fix(522, 0);
  s.fallbackReset = At(img, 522);
  for (int box = 3; box <= 6; ++box) s.texts[box] = TrimNum(At(img, kBoxBytes[box]));
  // The limits are BCD bytes, so 0x23 stands for hour 23. An excessive value is limited in the
  // text alone and the image keeps its byte.
  for (int box = 7; box <= 12; ++box)
    s.texts[box] = BcdText(At(img, kBoxBytes[box]), box % 2 == 1 ? 0x23 : 0x59);
  const std::uint8_t samples = At(img, 730);
  // The correction comes before the text is made, and the byte is read again afterwards, so the
  // box shows what the image now holds. A stored 12 becomes 1.
  if (samples == 0 || samples > 10) fix(730, 1);
  s.texts[13] = TrimNum(At(img, 730));
  const std::uint8_t wait = At(img, 731);
  if (wait == 0 || wait > 60) fix(731, 30);
  s.texts[14] = TrimNum(At(img, 731));
  s.texts[15] = TrimNum(At(img, 732) | (At(img, 733) << 8));
  // Bits 0 and 1 of byte 359 are inverted against the list index: a set bit is item 0. Bit 7 of
  // byte 365 is not inverted; set, it selects item 1 and also disables the timer box.
  // StoreGarpChoice must mirror this.
  s.garp[0] = Bit(img, 359, 0) ? 0 : 1;
  s.garp[1] = Bit(img, 359, 1) ? 0 : 1;
  s.garp[2] = Bit(img, 365, 7) ? 1 : 0;
  s.garpTimerEnabled = !Bit(img, 365, 7);
  const int timer = At(img, 365) & 0x7F;
  // Bit 7 is carried over because it belongs to the resend list: 0x82 becomes 0x83.
  if (timer == 1 || timer == 2) fix(365, static_cast<std::uint8_t>((At(img, 365) & 0x80) | 3));
  // A stored 0 is shown as 5, but the byte itself stays 0.
  s.garpTimer = timer == 0 ? std::string("5") : TrimNum(At(img, 365) & 0x7F);
  return s;
}

std::int32_t ParseMcuValue(std::string_view text, std::int32_t max, std::string_view maxText, bool hex) {
  const double dec = Number(text);
  // The range is tested on the decimal reading even with hex set: "23" passes a limit of 23 and is
  // then read as 0x23, which is its BCD form. Negative or excessive values fall through to
  // maxText, so "300" against 255 gives 0xFF.
  if (dec >= 0 && dec <= max) {
    if (hex) return HexValText(text);
    return static_cast<std::int32_t>(std::nearbyint(dec));
  }
  return HexValText(maxText);
}

bool StoreMcuText(Image img, int box, std::string_view cp932) {
  const std::string_view t = Trim(cp932);
  if (t.empty() || box < 0 || box >= kMcuTexts) return false;
  std::int32_t v = 0;
  if (box <= 1 && (t == "a" || t == "A")) {
    v = 255;
  } else if (box <= 6) {
    v = ParseMcuValue(t, 255, "FF", false);
  } else if (box <= 12) {
    const bool hour = box % 2 == 1;
    // The text is first reduced to its plain decimal number, so that the hexadecimal reading sees
    // decimal digits: "017" becomes "17" and is stored as 0x17. Minute 75 is above 59 and is
    // stored as 0x59.
    v = ParseMcuValue(DecimalText(Number(t)), hour ? 23 : 59, hour ? "23" : "59", true);
  } else if (box == 13) {
    // Here the replacement is not the upper limit: 11 samples become 1, and in the next case 61
    // seconds become 0x1E = 30. DispMcu uses the same two values. A typed 0 passes this parse and
    // is corrected at the next display.
    v = ParseMcuValue(t, 10, "01", false);
  } else if (box == 14) {
    v = ParseMcuValue(t, 60, "1E", false);
  } else {
    v = ParseMcuValue(t, 32767, "7FFF", false);
    // Port 0 is never stored; a text that yields 0 gives 123. The port needs two bytes, so this
    // case writes them itself and returns before the single-byte store.
    if (v == 0) v = 123;
    Put(img, 732, static_cast<std::uint8_t>(v & 0xFF));
    Put(img, 733, static_cast<std::uint8_t>((v >> 8) & 0xFF));
    return true;
  }
  Put(img, kBoxBytes[box], static_cast<std::uint8_t>(std::clamp(v, 0, 255)));
  return true;
}

void StoreMcuChoice(Image img, bool fallback, int index) {
  // An index of -1, no selection, leaves the byte untouched.
  if (index == 0 || index == 1) Put(img, fallback ? 522 : 512, static_cast<std::uint8_t>(index));
}

void StoreGarpChoice(Image img, int box, int index) {
  if (index < 0 || index > 1) return;
  if (box == 0 || box == 1) SetBit(img, 359, box, index == 0);
  else if (box == 2) SetBit(img, 365, 7, index == 1);
}

void StoreGarpTimer(Image img, std::string_view cp932) {
  std::int64_t v = RoundedNumber(cp932);
  if (v < 0) v = 0;
  // This runs on each change of the text, so half-typed numbers are stored too: typing "12" first
  // stores 3 for the "1", then 12.
  if (v == 1 || v == 2) v = 3;
  if (v > 127) v = 127;
  Put(img, 365, static_cast<std::uint8_t>(v));
}

bool LeaveGarpTimer(Image img, std::string_view cp932) {
  std::int64_t v = RoundedNumber(cp932);
  if (v >= 3 && v <= 127) return false;
  // Must give the same results as StoreGarpTimer: -4 becomes 0, 2 becomes 3 and 200 becomes 127.
  v = v < 1 ? 0 : (v <= 2 ? 3 : 127);
  Put(img, 365, static_cast<std::uint8_t>(v));
  return true;
}

std::string GarpTimerWarning() {
  return Cp("適用範囲外の値が設定されています。\r\nGratuitousARP再送ﾀｲﾏの値を強制的に変更します。\r\n確認して再設定して下さい。");
}

std::int32_t CheckSetupMcu(ConstImage img, bool loaded) {
  if (!loaded || !IsAsyncMode(LineMode(img))) return 0;
  return At(img, 512) <= 1 ? 0 : 200037;
}

std::span<const std::string_view> McuFrameCaptions() { return kFrames; }

std::string_view McuTextLabel(int box) {
  static constexpr std::string_view kLabels[] = {"監視間隔 (秒)", "監視ﾊﾟﾀｰﾝ (回数)", "監視ﾊﾟﾀｰﾝ (回数)", "ﾀｲﾑｻｰﾊﾞIPｱﾄﾞﾚｽ",
                                                 "設定時刻 (時分)", "ｻﾝﾌﾟﾘﾝｸﾞ回数", "ﾒｯｾｰｼﾞ送信後応答待ち時間 (秒)",
                                                 "ｸﾗｲｱﾝﾄ側ﾎﾟｰﾄ番号"};
  if (box < 0 || box >= kMcuTexts) return {};
  if (box <= 2) return kLabels[box];
  if (box <= 6) return kLabels[3];
  if (box <= 12) return kLabels[4];
  // Boxes 13 to 15 map to entries 5 to 7, because the four address boxes share entry 3 and the six
  // time boxes entry 4.
  return kLabels[box - 8];
}

std::span<const std::string_view> McuStatusItems() { return kStatusItems; }
std::span<const std::string_view> McuResetItems() { return kResetItems; }
std::span<const std::string_view> GarpItems(int box) { return box == 2 ? std::span<const std::string_view>(kResend) : kOnOff; }
std::span<const std::string_view> GarpLabels() { return kGarpLabels; }

void PrintMcuFrames(PrintSink& out, const McuPrinted& s) {
  // Just the label is converted to CP932; the values arrive in that encoding already, so
  // converting them again would garble them.
  auto row = [&out](std::string_view labelUtf8, const std::string& value, int blank) {
    PrintTable(out, 0, 31, 0, Cp(labelUtf8) + ":", value, blank);
  };
  PrintLines(out, Cp(kFrames[0]), 0);
  row(kStatusLabel, s.status, 0);
  row(McuTextLabel(0), s.texts[0], 0);
  row(McuTextLabel(1), s.texts[1], 1);
  PrintLines(out, Cp(kFrames[1]), 0);
  row(McuTextLabel(2), s.texts[2], 0);
  row(kResetLabel, s.fallbackReset, 1);
  PrintLines(out, Cp(kFrames[2]), 0);
  row(McuTextLabel(3), s.texts[3] + "." + s.texts[4] + "." + s.texts[5] + "." + s.texts[6], 0);
  row(McuTextLabel(15), s.texts[15], 0);
  const std::string sep = Cp("、");
  // The separator is converted as well, since it is joined with CP932 texts into one value such as
  // 01:30、09:30、17:30.
  row(McuTextLabel(7), s.texts[7] + ":" + s.texts[8] + sep + s.texts[9] + ":" + s.texts[10] + sep + s.texts[11] + ":" +
                           s.texts[12],
      0);
  row(McuTextLabel(13), s.texts[13], 0);
  row(McuTextLabel(14), s.texts[14], 0);
  const std::string garp = Cp(kFrames[3]) + " ";
  // The first three labels belong to the lists; the fourth is the timer, whose text is a separate
  // field and is printed after the loop.
  for (int k = 0; k < 3; ++k) PrintTable(out, 0, 31, 0, garp + Cp(kGarpLabels[k]), s.garp[k], 0);
  PrintTable(out, 0, 31, 0, garp + Cp(kGarpLabels[3]), s.garpTimer, 0);
}

}  // namespace kiptel::mu

/*
 * Turns bytes of a channel image into cell texts for two item grids, and turns list choices and
 * typed texts back into bytes. Two const tables say where each item lives and which stored value
 * goes with which text; CellText reads through them and WriteListItem writes through them. The
 * larger write functions wrap WriteListItem in a switch on the item's number and add the changes
 * one item forces on another. The enable functions then work out from the stored bits which inputs
 * apply, so they need to run after a write. No state is kept here: all of it is in the BscChannels
 * passed in.
 */
#include "app/editors/bsc/sheets.h"

#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cmath>

namespace kiptel::bsc {

namespace {

// Item texts (CP932).
constexpr const char kZengin[] = "全銀";
constexpr const char kOther[] = "その他";
constexpr const char kAri[] = "あり";
constexpr const char kNashi[] = "なし";
constexpr const char kUse[] = "使用";
constexpr const char kNoUse[] = "不使用";
constexpr const char kShinai[] = "しない";
constexpr const char kSuru[] = "する";

using Row = BscRow;
constexpr RowKind L = RowKind::List;

// The position of a row is its list number in WriteCom1Item and Com1Enabled, so inserting or
// moving a row means changing both. Each value must lie inside its row's mask, because
// WriteListItem ORs it in without masking it.
constexpr Row kCom1[] = {
    {"ﾌﾟﾛﾄｺﾙ", RowKind::Protocol, 0, 0, 4,
     {kZengin, "JCA", "BSC", kOther}, {0, 1, 2, 3}},
    {"適用回線", L, kOffLineKind, 0x02, 2,
     {"専用線", "公衆回線"}, {0, 0x02}},
    {"通信速度", RowKind::Speed, kOffSpeed, 0xFF, 0, {}, {}},
    {"透過/非透過", L, 109, 0x10, 2,
     {"透過", "非透過"}, {0, 0x10}},
    {"局ﾀｲﾌﾟ", L, 18, 0x80, 2,
     {"優先局", "非優先局"}, {0, 0x80}},
    {"ﾍｯﾀﾞｰ", L, kOffHeader, 0x0F, 2, {kAri, kNashi}, {4, 0}},
    {"着呼制御", L, kOffHeader, 0x80, 2, {kAri, kNashi}, {0x80, 0}},
    {"入力確認ｾﾝｽ", L, kOffSense, 0x04, 2, {kUse, kNoUse}, {0x04, 0}},
    {"発呼完了ｽﾃｰﾀｽ", L, kOffOpenClose, 0x02, 2,
     {"追加なし", "追加あり"}, {0, 0x02}},
    {"通信異常終了通知", L, kOffOpenClose, 0x04, 2,
     {kNashi, kAri}, {0, 0x04}},
    {"ｵｰﾌﾟﾝ/ｸﾛｰｽﾞ制御", L, kOffOpenClose, 0x01, 2,
     {kNashi, kAri}, {0, 0x01}},
    {"全銀/JCA自動切替", L, kOffOpenClose, 0x10, 2,
     {kNashi, kAri}, {0, 0x10}},
    {"RVI受信時処理", L, kOffRvi, 0x0F, 2,
     {"正常完了", "不能完了"}, {0, 1}},
};

// Several rows share a byte: kOffSync holds the SYNC count in bits 0-3, time filler use in bit 4
// and CS monitoring in bit 6, so a write must keep the bits outside its own mask. For the two
// Counted rows the mask field is the largest character count, not a bit mask. Com2CellText,
// kCom2Lists and kCom2Texts refer to these rows by position.
constexpr Row kCom2[] = {
    {"着呼通知入力ﾀｲﾐﾝｸﾞ", L, kOffHeader, 0x40, 2,
     {"CI", "INC"}, {0, 0x40}},
    {"着呼時ｷｬﾘｰ音の送出", L, kOffCarrier, 0x01, 2,
     {kShinai, kSuru}, {0, 0x01}},
    {"ｷｬﾘｰ音送出時間", RowKind::HighNibble, kOffCarrierTime, 0xF0, 0, {}, {}},
    {"V25bis付加文字", RowKind::Hex2, kOffV25Char, 0xFF, 0, {}, {}},
    {"送信時CD OFF検出", L, kOffLineKind, 0x80, 2,
     {kSuru, kShinai}, {0x80, 0}},
    {"送信SYNC数", RowKind::LowNibble, kOffSync, 0x0F, 0, {}, {}},
    {"伝送制御ｺｰﾄﾞ", L, kOffTransCode, 0xFF, 2, {"EBCDIC", "JIS8"}, {0, 1}},
    {"誤り制御方式", L, kOffErrControl, 0xFF, 2, {"CRC16", "CCITT-0"}, {1, 2}},
    {"RVI", L, kOffWack, 0x04, 2, {kNoUse, kUse}, {0, 0x04}},
    {"TTD", L, kOffWack, 0x08, 2, {kNoUse, kUse}, {0, 0x08}},
    {"WACK", L, kOffWack, 0x30, 2, {kNoUse, kUse}, {0, 0x10}},
    {"回路Ι監視", L, kOffOpenClose, 0x20, 2,
     {"検知", "無視"}, {0, 0x20}},
    {"端末速度固定", L, kOffTaUnused, 0x02, 2,
     {kSuru, kShinai}, {0, 0x02}},
    {"発ｱﾄﾞﾚｽ入力", L, kOffTaUnused, 0x08, 2, {kAri, kNashi}, {0x08, 0}},
    {"自ｱﾄﾞﾚｽ", RowKind::Counted, kOffOwnAddr, 32, 0, {}, {}},
    {"自ｻﾌﾞｱﾄﾞﾚｽ", RowKind::Counted, kOffOwnSubAddr, 40, 0, {}, {}},
    {"PowerON通知", L, kOffSense, 0x10, 2, {kAri, kNashi}, {0x10, 0}},
    {"ﾀｲﾑﾌｨﾗｰ使用", L, kOffSync, 0x10, 2, {kAri, kNashi}, {0x10, 0}},
    {"ﾀｲﾑﾌｨﾗｰ文字", RowKind::Word16, kOffTimeFiller, 0xFF, 0, {}, {}},
    {"LPAD", RowKind::Hex2, kOffLpad, 0xFF, 0, {}, {}},
    {"CS監視", L, kOffSync, 0x40, 2, {kShinai, kSuru}, {0, 0x40}},
    {"RS遅延時間(ms)", RowKind::RsDelay, kOffRsDelay, 0xFF, 0, {}, {}},
};

// Rows of the lists and text boxes of communication (2).
constexpr int kCom2Lists[14] = {0, 1, 4, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 20};
// Together with kCom2Lists this names each of the 22 rows exactly once. The order is that of the
// cases in WriteCom2Text: box 2 is row 5, the SYNC count.
constexpr int kCom2Texts[8] = {2, 3, 5, 14, 15, 18, 19, 21};

// True for line modes 0 to 2, the ones with a protocol item of their own; a negative or higher
// mode gives false.
bool Family(const BscChannels& chs, int ch) {
  const std::int16_t m = GetLineMode(chs.Image(ch));
  return m >= 0 && m <= 2;
}

// A typed decimal or hexadecimal text as a 16-bit integer (halves to even;
// no number counts as 0; values beyond 16 bits are held at the bounds).
std::int32_t Value16(std::string_view text, bool hex) {
  return HeldNumber(hex ? static_cast<double>(HexValText(text)) : ValText(text), -32768, 32767);
}

// Strips ASCII spaces only. The result is a view into the caller's text and is valid no longer
// than that text.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::span<const BscRow> Com1Rows() { return kCom1; }
std::span<const BscRow> Com2Rows() { return kCom2; }

// Gives -1 for a number outside the table, so the result must be checked before it is used as an
// index.
int Com2ListRow(int list) { return list >= 0 && list < 14 ? kCom2Lists[list] : -1; }
int Com2TextRow(int box) { return box >= 0 && box < 8 ? kCom2Texts[box] : -1; }

std::string CellText(const BscRow& row, const BscChannels& chs, int ch) {
  const std::uint8_t b = chs.Get(ch, row.offset);
  switch (row.kind) {
    case RowKind::List:
      // Bits outside the mask play no part, and a pattern that no item has gives an empty cell.
      // For WACK (mask 0x30, values 0 and 0x10) a stored 0x20 matches neither item.
      for (int i = 0; i < row.itemCount; ++i)
        if ((b & row.mask) == row.values[static_cast<std::size_t>(i)]) return Cp(row.items[static_cast<std::size_t>(i)]);
      return {};
    case RowKind::Protocol: {
      const std::int16_t m = GetLineMode(chs.Image(ch));
      return Cp((m >= 0 && m <= 2) ? row.items[static_cast<std::size_t>(m)] : row.items[3]);
    }
    case RowKind::Speed: return BscSpeedCodeToText(b);
    case RowKind::HighNibble: return std::to_string(b >> 4);
    case RowKind::LowNibble: return std::to_string(b & 0x0F);
    case RowKind::Hex2: return NumToText(b, 2, true);
    case RowKind::Counted: {
      // The count never reaches past the item's own field.
      const std::size_t n = std::min<std::size_t>(b, row.mask);
      std::string s;
      for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(chs.Get(ch, row.offset + 1 + i)));
      return s;
    }
    // Low byte first: 0x2C followed by 0x01 is 44 + 256 = 300.
    case RowKind::Word16: return std::to_string(b + 256 * chs.Get(ch, row.offset + 1));
    // 127 shows 127, 178 shows (178 - 128) * 10 = 500, and 255 shows the largest delay, 1270.
    case RowKind::RsDelay: return std::to_string(b < 128 ? b : (b - 128) * 10);
  }
  return {};
}

std::string Com2CellText(int rowIndex, const BscChannels& chs, int ch) {
  if (rowIndex < 0 || rowIndex >= static_cast<int>(std::size(kCom2))) return {};
  if (rowIndex == 11 && !KIoffCheck(chs, ch)) return {};
  return CellText(kCom2[rowIndex], chs, ch);
}

bool WriteListItem(const BscRow& row, BscChannels& chs, int ch, int k) {
  if (row.kind != RowKind::List || k < 0 || k >= row.itemCount) return false;
  const std::uint8_t b = chs.Get(ch, row.offset);
  // Clears the item's field before setting it, so neighbours survive: with kOffSync at 0x43,
  // choosing time filler use gives 0x53, and SYNC count 3 and the CS monitoring bit stay.
  chs.Set(ch, row.offset,
          static_cast<std::uint8_t>((b & ~row.mask) | row.values[static_cast<std::size_t>(k)]));
  return true;
}

std::string SheetMsgText(SheetMsg msg) {
  switch (msg) {
    case SheetMsg::SpeedRefused:
      return Cp("適用範囲外の通信速度です。");
    case SheetMsg::HeaderPowerOnOff:
      return Cp("ヘッダーをなしに変更した為\r\nPowerON通知が強制的になしに変更されました。");
    case SheetMsg::ProtocolRefused:
      return Cp("通信(1)の項目で設定値が不正です。");
    case SheetMsg::CannotSelect:
      return Cp("現在の設定条件では選択出来ません。");
    case SheetMsg::None: break;
  }
  return "";
}

// ---- communication (1) ----------------------------------------------------------

std::uint8_t Com1SpeedCode(bool insSelected, int k) {
  // For INS direct, k counts within that line type's own speed list, so it goes through the text
  // to the code, and a k outside the list gives 0. Otherwise k is mapped by position, with no
  // range check here.
  if (insSelected) {
    const auto list = SpeedList(kLineInsDirect);
    return (k >= 0 && k < static_cast<int>(list.size())) ? BscSpeedTextToCode(list[static_cast<std::size_t>(k)]) : 0;
  }
  return static_cast<std::uint8_t>(MapProtoIndexMcu(k));
}

WriteOutcome WriteCom1Item(BscChannels& chs, int ch, int index, int k, const Com1Env& env) {
  WriteOutcome out;
  if (index < 1 || index >= static_cast<int>(std::size(kCom1)) || k < 0) return out;
  const bool family = Family(chs, ch);
  const bool modem = env.lineType == kLineModemDirect;
  switch (index) {
    case 1:  // line kind
      if (k == 0) {
        // Clears the whole byte, not just the item's bit 1. That also drops bit 2, which the
        // enable functions test, and bit 7, the CD OFF detection choice of communication (2).
        chs.Set(ch, kOffLineKind, 0);
        ClearChBit6(chs, ch);
        if (family) {
          // Goes through this function again so that item 6 also brings its own side effects. The
          // nested outcomes are dropped, as the outer call reports the write; items 8 and 6 call
          // nothing further, so the nesting ends there.
          if (chs.Bit(ch, kOffOpenClose, 1)) WriteCom1Item(chs, ch, 8, 0, env);
          if (chs.Bit(ch, kOffHeader, 7)) WriteCom1Item(chs, ch, 6, 1, env);
        }
      } else if (k == 1) {
        // Sets bits 1 and 2 together and keeps the rest: 0x80 becomes 0x86. The list itself
        // compares bit 1 only, while bit 2 counts in the enable functions.
        chs.Set(ch, kOffLineKind, static_cast<std::uint8_t>(chs.Get(ch, kOffLineKind) | 0x06));
        if (family) chs.SetBit(ch, kOffHeader, 2, true);
        LXUchange(chs, env.modelKind, 0);
        out.flagDefault = true;
      } else {
        return out;
      }
      break;
    case 2:  // speed (the caller refuses what the adapter pattern does not allow)
      chs.Set(ch, kOffSpeed, Com1SpeedCode(env.insSelected, k));
      SetModel3Default(chs, env.modelKind);
      out.flagDefault = true;
      break;
    case 5:  // header
      if (k == 0) {
        // Replaces the low four bits only; bits 6 and 7 of the same byte belong to the
        // incoming-call items, so 0xC0 becomes 0xC4.
        chs.Set(ch, kOffHeader, static_cast<std::uint8_t>((chs.Get(ch, kOffHeader) & 0xF0) | 0x04));
      } else if (k == 1) {
        chs.Set(ch, kOffHeader, static_cast<std::uint8_t>(chs.Get(ch, kOffHeader) & 0xF0));
        // PowerON notification does not stay on without a header, and Com2EnabledFor greys its
        // list on the same condition. The message is set only if the notification was on.
        if (chs.Bit(ch, kOffSense, 4)) {
          out.msg = SheetMsg::HeaderPowerOnOff;
          chs.SetBit(ch, kOffSense, 4, false);
        }
      } else {
        return out;
      }
      break;
    case 6:  // incoming-call control
      if (k == 0) {
        chs.SetBit(ch, kOffHeader, 7, true);
        if (modem) SetModemBit2(chs, ch, 4);
      } else if (k == 1) {
        chs.SetBit(ch, kOffHeader, 7, false);
        ClearChBit6(chs, ch);
        if (modem) SetModemBit2(chs, ch, 0);
      } else {
        return out;
      }
      break;
    case 7:  // input confirmation sense, with timer 13 of a BSC-family channel
      if (k == 0) {
        chs.SetBit(ch, kOffSense, 2, true);
        if (family) chs.Set(ch, kOffTimer13, 255);
      } else if (k == 1) {
        chs.SetBit(ch, kOffSense, 2, false);
        if (family) chs.Set(ch, kOffTimer13, 4);
      } else {
        return out;
      }
      break;
    default:
      // Items without side effects end up here; a k beyond the row's items leaves the record alone
      // and written false.
      if (!WriteListItem(kCom1[index], chs, ch, k)) return out;
      break;
  }
  out.written = true;
  return out;
}

std::array<bool, 13> Com1Enabled(const BscChannels& chs, int ch, std::int16_t lineType) {
  std::array<bool, 13> en;
  en.fill(true);
  const bool kioff = KIoffCheck(chs, ch);
  const bool bit1 = chs.Bit(ch, kOffLineKind, 1);
  const bool bit2 = chs.Bit(ch, kOffLineKind, 2);
  en[1] = lineType != kLineInsDirect && lineType != kLineModemDirect;
  en[2] = lineType != kLineModemDirect;
  en[5] = !kioff;
  en[6] = !kioff && bit1;
  en[8] = bit1;
  en[11] = bit1;
  // The reverse of lists 8 and 11: with the line kind byte at 0 this list is enabled and those two
  // are not, and after the public line choice (0x06) it is the other way round.
  en[10] = !bit1 && !bit2 && !kioff;
  return en;
}

// ---- communication (2) ----------------------------------------------------------

WriteOutcome WriteCom2Item(BscChannels& chs, int ch, int index, int k, std::string* lpadText) {
  WriteOutcome out;
  // The index is a list number, not a row number: list 9 is row 12. Each of these lists has
  // exactly two choices, hence the test on k.
  if (index < 0 || index > 13 || (k != 0 && k != 1)) return out;
  const BscRow& row = kCom2[kCom2Lists[index]];
  switch (index) {
    case 0:
      WriteListItem(row, chs, ch, k);
      if (k == 0) ClearChBit6(chs, ch);
      break;
    case 3:
      WriteListItem(row, chs, ch, k);
      if (lpadText) *lpadText = k == 0 ? "32" : "16";
      break;
    case 6:
      WriteListItem(row, chs, ch, k);
      if (k == 0) chs.Set(ch, kOffTimer14, 255);
      break;
    case 7:
      WriteListItem(row, chs, ch, k);
      if (k == 0) chs.Set(ch, kOffTimer13, 255);
      break;
    case 9:
      // A refused choice stores item 0 instead and still reports written, so the window redraws
      // with what is really stored.
      if (k == 1 && !IsHeaderBits67(chs.Image(ch))) {
        out.msg = SheetMsg::CannotSelect;
        WriteListItem(row, chs, ch, 0);
      } else {
        WriteListItem(row, chs, ch, k);
      }
      break;
    case 12:
      WriteListItem(row, chs, ch, k);
      if (k == 1) {
        // Both bytes of the 16-bit filler are cleared, so the cell shows 0 once time filler use is
        // off.
        chs.Set(ch, kOffTimeFiller, 0);
        chs.Set(ch, kOffTimeFiller + 1, 0);
      }
      break;
    default:
      WriteListItem(row, chs, ch, k);
      break;
  }
  out.written = true;
  return out;
}

// Numbers are held to the box's range when stored, but the typed text is returned unchanged: "20"
// in box 0 stores 15 and returns "20". Only boxes 3 and 4 return what TextToBytes made of the
// text.
std::string WriteCom2Text(BscChannels& chs, int ch, int box, std::string_view text, bool ebcdic) {
  switch (box) {
    case 0: {
      const std::int32_t v = std::clamp(Value16(text, false), 1, 15);
      // The time sits in the high four bits and the low four are kept. With v at most 15 the sum
      // is at most 240 + 15 = 255, so it fits the byte.
      chs.Set(ch, kOffCarrierTime, static_cast<std::uint8_t>(v * 16 + (chs.Get(ch, kOffCarrierTime) & 0x0F)));
      break;
    }
    case 1: {
      const std::string_view t = Trim(text);
      chs.Set(ch, kOffV25Char, t.empty() ? 0 : static_cast<std::uint8_t>(HexValText(t) & 0xFF));
      break;
    }
    case 2: {
      const std::int32_t v = std::clamp(Value16(text, false), 2, 15);
      // The upper limit of 15 keeps v out of bits 4 and 6, which hold time filler use and CS
      // monitoring.
      chs.Set(ch, kOffSync, static_cast<std::uint8_t>((chs.Get(ch, kOffSync) & 0xF0) | v));
      break;
    }
    // The two offsets are the count byte and the first character, the layout CellText reads for
    // Counted rows.
    case 3: return TextToBytes(text, kCom2TextMaxLen[3], chs.MutableImage(ch), static_cast<int>(kOffOwnAddr),
                               static_cast<int>(kOffOwnAddr + 1));
    case 4: return TextToBytes(text, kCom2TextMaxLen[4], chs.MutableImage(ch), static_cast<int>(kOffOwnSubAddr),
                               static_cast<int>(kOffOwnSubAddr + 1));
    case 5: {
      const std::int32_t v = std::clamp(Value16(text, false), 0, 4096);
      chs.Set(ch, kOffTimeFiller, static_cast<std::uint8_t>(v & 0xFF));
      chs.Set(ch, kOffTimeFiller + 1, static_cast<std::uint8_t>(v >> 8));
      break;
    }
    case 6: {
      std::uint8_t c = 0;
      // Only the exact texts "0" and "00" store zero. Any other text whose low byte comes out 0
      // takes the default of the transmission code, the same values WriteCom2Item proposes for
      // list 3.
      if (text != "0" && text != "00") {
        c = static_cast<std::uint8_t>(HexValText(text) & 0xFF);
        if (c == 0) c = ebcdic ? 0x32 : 0x16;
      }
      chs.Set(ch, kOffLpad, c);
      break;
    }
    case 7: {
      // A negative delay is held at 0.
      const std::int32_t v = std::clamp(Value16(text, false), 0, 1270);
      // From 128 ms on the delay is kept in steps of 10 ms, rounded down: 500 gives 178 and reads
      // back as 500, 135 gives 141 and reads back as 130. The limit 1270 gives 255, the highest
      // byte.
      chs.Set(ch, kOffRsDelay, static_cast<std::uint8_t>(v < 128 ? v : v / 10 + 128));
      break;
    }
    default: break;
  }
  return std::string(text);
}

// Indexes here are list and box numbers as in the write functions, not rows. Entries not assigned
// below stay enabled.
Com2Enabled Com2EnabledFor(const BscChannels& chs, int ch, std::int16_t lineType) {
  Com2Enabled e;
  e.lists.fill(true);
  e.boxes.fill(true);
  const bool kioff = KIoffCheck(chs, ch);
  const bool bit1 = chs.Bit(ch, kOffLineKind, 1);
  const bool bit2 = chs.Bit(ch, kOffLineKind, 2);
  const bool ins = lineType == kLineInsDirect;
  e.lists[0] = bit1 && !ins && lineType != kLineModemDirect && !kioff;
  e.lists[1] = bit1 && bit2 && chs.Bit(ch, kOffHeader, 7) && !kioff;
  e.lists[2] = bit2 && !kioff;
  e.lists[8] = kioff;
  e.lists[9] = ins;
  e.lists[10] = ins;
  e.lists[11] = chs.Bit(ch, kOffHeader, 2);
  const bool cs = bit1 && chs.Get(ch, kOffLineType) < 2 && IsHeaderBits67(chs.Image(ch));
  e.lists[13] = cs;
  // The channels are const here, so the stored CS monitoring bit is not touched; the flag leaves
  // clearing it to the caller.
  e.clearCsMonitor = !cs;
  e.boxes[0] = bit1 && bit2 && chs.Bit(ch, kOffCarrier, 0) && !kioff;
  e.boxes[1] = bit1 && !kioff;
  e.boxes[3] = ins;
  e.boxes[4] = ins;
  // Follows bit 4 of the SYNC byte, which list 12 writes, so the states must be worked out again
  // after that choice.
  e.boxes[5] = chs.Bit(ch, kOffSync, 4);
  return e;
}

}  // namespace kiptel::bsc

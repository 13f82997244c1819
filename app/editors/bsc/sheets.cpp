#include "app/editors/bsc/sheets.h"

#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"

#include <algorithm>
#include <cmath>

namespace kiptel::bsc {

namespace {

// Item texts (CP932).
constexpr const char kZengin[] = "\x91\x53\x8B\xE2";           // 全銀
constexpr const char kOther[] = "\x82\xBB\x82\xCC\x91\xBC";     // その他
constexpr const char kAri[] = "\x82\xA0\x82\xE8";               // あり
constexpr const char kNashi[] = "\x82\xC8\x82\xB5";             // なし
constexpr const char kUse[] = "\x8E\x67\x97\x70";               // 使用
constexpr const char kNoUse[] = "\x95\x73\x8E\x67\x97\x70";     // 不使用
constexpr const char kShinai[] = "\x82\xB5\x82\xC8\x82\xA2";    // しない
constexpr const char kSuru[] = "\x82\xB7\x82\xE9";              // する

using Row = BscRow;
constexpr RowKind L = RowKind::List;

constexpr Row kCom1[] = {
    {"\xCC\xDF\xDB\xC4\xBA\xD9", RowKind::Protocol, 0, 0, 4,  // ﾌﾟﾛﾄｺﾙ
     {kZengin, "JCA", "BSC", kOther}, {0, 1, 2, 3}},
    {"\x93\x4B\x97\x70\x89\xF1\x90\xFC", L, 16, 0x02, 2,  // 適用回線: 専用線, 公衆回線
     {"\x90\xEA\x97\x70\x90\xFC", "\x8C\xF6\x8F\x4F\x89\xF1\x90\xFC"}, {0, 0x02}},
    {"\x92\xCA\x90\x4D\x91\xAC\x93\x78", RowKind::Speed, kOffSpeed, 0xFF, 0, {}, {}},  // 通信速度
    {"\x93\xA7\x89\xDF/\x94\xF1\x93\xA7\x89\xDF", L, 109, 0x10, 2,  // 透過/非透過: 透過, 非透過
     {"\x93\xA7\x89\xDF", "\x94\xF1\x93\xA7\x89\xDF"}, {0, 0x10}},
    {"\x8B\xC7\xC0\xB2\xCC\xDF", L, 18, 0x80, 2,  // 局ﾀｲﾌﾟ: 優先局, 非優先局
     {"\x97\x44\x90\xE6\x8B\xC7", "\x94\xF1\x97\x44\x90\xE6\x8B\xC7"}, {0, 0x80}},
    {"\xCD\xAF\xC0\xDE\xB0", L, kOffHeader, 0x0F, 2, {kAri, kNashi}, {4, 0}},            // ﾍｯﾀﾞｰ
    {"\x92\x85\x8C\xC4\x90\xA7\x8C\xE4", L, kOffHeader, 0x80, 2, {kAri, kNashi}, {0x80, 0}},  // 着呼制御
    {"\x93\xFC\x97\xCD\x8A\x6D\x94\x46\xBE\xDD\xBD", L, 2, 0x04, 2, {kUse, kNoUse}, {0x04, 0}},  // 入力確認ｾﾝｽ
    {"\x94\xAD\x8C\xC4\x8A\xAE\x97\xB9\xBD\xC3\xB0\xC0\xBD", L, 13, 0x02, 2,  // 発呼完了ｽﾃｰﾀｽ: 追加なし, 追加あり
     {"\x92\xC7\x89\xC1\x82\xC8\x82\xB5", "\x92\xC7\x89\xC1\x82\xA0\x82\xE8"}, {0, 0x02}},
    {"\x92\xCA\x90\x4D\x88\xD9\x8F\xED\x8F\x49\x97\xB9\x92\xCA\x92\x6D", L, 13, 0x04, 2,  // 通信異常終了通知
     {kNashi, kAri}, {0, 0x04}},
    {"\xB5\xB0\xCC\xDF\xDD/\xB8\xDB\xB0\xBD\xDE\x90\xA7\x8C\xE4", L, 13, 0x01, 2,  // ｵｰﾌﾟﾝ/ｸﾛｰｽﾞ制御
     {kNashi, kAri}, {0, 0x01}},
    {"\x91\x53\x8B\xE2/JCA\x8E\xA9\x93\xAE\x90\xD8\x91\xD6", L, 13, 0x10, 2,  // 全銀/JCA自動切替
     {kNashi, kAri}, {0, 0x10}},
    {"RVI\x8E\xF3\x90\x4D\x8E\x9E\x8F\x88\x97\x9D", L, 217, 0x0F, 2,  // RVI受信時処理: 正常完了, 不能完了
     {"\x90\xB3\x8F\xED\x8A\xAE\x97\xB9", "\x95\x73\x94\x5C\x8A\xAE\x97\xB9"}, {0, 1}},
};

constexpr Row kCom2[] = {
    {"\x92\x85\x8C\xC4\x92\xCA\x92\x6D\x93\xFC\x97\xCD\xC0\xB2\xD0\xDD\xB8\xDE", L, kOffHeader, 0x40, 2,  // 着呼通知入力ﾀｲﾐﾝｸﾞ
     {"CI", "INC"}, {0, 0x40}},
    {"\x92\x85\x8C\xC4\x8E\x9E\xB7\xAC\xD8\xB0\x89\xB9\x82\xCC\x91\x97\x8F\x6F", L, 17, 0x01, 2,  // 着呼時ｷｬﾘｰ音の送出
     {kShinai, kSuru}, {0, 0x01}},
    {"\xB7\xAC\xD8\xB0\x89\xB9\x91\x97\x8F\x6F\x8E\x9E\x8A\xD4", RowKind::HighNibble, 75, 0xF0, 0, {}, {}},  // ｷｬﾘｰ音送出時間
    {"V25bis\x95\x74\x89\xC1\x95\xB6\x8E\x9A", RowKind::Hex2, kOffV25Char, 0xFF, 0, {}, {}},  // V25bis付加文字
    {"\x91\x97\x90\x4D\x8E\x9E" "CD OFF\x8C\x9F\x8F\x6F", L, kOffLineKind, 0x80, 2,  // 送信時CD OFF検出
     {kSuru, kShinai}, {0x80, 0}},
    {"\x91\x97\x90\x4DSYNC\x90\x94", RowKind::LowNibble, 105, 0x0F, 0, {}, {}},  // 送信SYNC数
    {"\x93\x60\x91\x97\x90\xA7\x8C\xE4\xBA\xB0\xC4\xDE", L, 107, 0xFF, 2, {"EBCDIC", "JIS8"}, {0, 1}},  // 伝送制御ｺｰﾄﾞ
    {"\x8C\xEB\x82\xE8\x90\xA7\x8C\xE4\x95\xFB\x8E\xAE", L, 108, 0xFF, 2, {"CRC16", "CCITT-0"}, {1, 2}},  // 誤り制御方式
    {"RVI", L, 190, 0x04, 2, {kNoUse, kUse}, {0, 0x04}},
    {"TTD", L, 190, 0x08, 2, {kNoUse, kUse}, {0, 0x08}},
    {"WACK", L, 190, 0x30, 2, {kNoUse, kUse}, {0, 0x10}},
    {"\x89\xF1\x98\x48\x83\xA7\x8A\xC4\x8E\x8B", L, 13, 0x20, 2,  // 回路Ι監視: 検知, 無視
     {"\x8C\x9F\x92\x6D", "\x96\xB3\x8E\x8B"}, {0, 0x20}},
    {"\x92\x5B\x96\x96\x91\xAC\x93\x78\x8C\xC5\x92\xE8", L, kOffTaUnused, 0x02, 2,  // 端末速度固定
     {kSuru, kShinai}, {0, 0x02}},
    {"\x94\xAD\xB1\xC4\xDE\xDA\xBD\x93\xFC\x97\xCD", L, kOffTaUnused, 0x08, 2, {kAri, kNashi}, {0x08, 0}},  // 発ｱﾄﾞﾚｽ入力
    {"\x8E\xA9\xB1\xC4\xDE\xDA\xBD", RowKind::Counted, 400, 32, 0, {}, {}},            // 自ｱﾄﾞﾚｽ
    {"\x8E\xA9\xBB\xCC\xDE\xB1\xC4\xDE\xDA\xBD", RowKind::Counted, 433, 40, 0, {}, {}},  // 自ｻﾌﾞｱﾄﾞﾚｽ
    {"PowerON\x92\xCA\x92\x6D", L, 2, 0x10, 2, {kAri, kNashi}, {0x10, 0}},  // PowerON通知
    {"\xC0\xB2\xD1\xCC\xA8\xD7\xB0\x8E\x67\x97\x70", L, 105, 0x10, 2, {kAri, kNashi}, {0x10, 0}},  // ﾀｲﾑﾌｨﾗｰ使用
    {"\xC0\xB2\xD1\xCC\xA8\xD7\xB0\x95\xB6\x8E\x9A", RowKind::Word16, 325, 0xFF, 0, {}, {}},  // ﾀｲﾑﾌｨﾗｰ文字
    {"LPAD", RowKind::Hex2, 103, 0xFF, 0, {}, {}},
    {"CS\x8A\xC4\x8E\x8B", L, kOffModemBit6, 0x40, 2, {kShinai, kSuru}, {0, 0x40}},  // CS監視
    {"RS\x92\x78\x89\x84\x8E\x9E\x8A\xD4(ms)", RowKind::RsDelay, 74, 0xFF, 0, {}, {}},  // RS遅延時間(ms)
};

// Rows of the lists and text boxes of communication (2).
constexpr int kCom2Lists[14] = {0, 1, 4, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 20};
constexpr int kCom2Texts[8] = {2, 3, 5, 14, 15, 18, 19, 21};

bool Family(const BscChannels& chs, int ch) {
  const std::int16_t m = GetLineMode(chs.Image(ch));
  return m >= 0 && m <= 2;
}

// A typed decimal or hexadecimal text as a 16-bit integer (halves to even;
// no number counts as 0; values beyond 16 bits are held at the bounds).
std::int32_t Value16(std::string_view text, bool hex) {
  double v = hex ? static_cast<double>(HexValText(text)) : ValText(text);
  if (!std::isfinite(v)) v = v > 0 ? 32767.0 : (v < 0 ? -32768.0 : 0.0);
  v = std::clamp(v, -32768.0, 32767.0);
  return static_cast<std::int32_t>(std::nearbyint(v));
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::span<const BscRow> Com1Rows() { return kCom1; }
std::span<const BscRow> Com2Rows() { return kCom2; }

int Com2ListRow(int list) { return list >= 0 && list < 14 ? kCom2Lists[list] : -1; }
int Com2TextRow(int box) { return box >= 0 && box < 8 ? kCom2Texts[box] : -1; }

std::string CellText(const BscRow& row, const BscChannels& chs, int ch) {
  const std::uint8_t b = chs.Get(ch, row.offset);
  switch (row.kind) {
    case RowKind::List:
      for (int i = 0; i < row.itemCount; ++i)
        if ((b & row.mask) == row.values[static_cast<std::size_t>(i)]) return row.items[static_cast<std::size_t>(i)];
      return {};
    case RowKind::Protocol: {
      const std::int16_t m = GetLineMode(chs.Image(ch));
      return (m >= 0 && m <= 2) ? row.items[static_cast<std::size_t>(m)] : row.items[3];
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
    case RowKind::Word16: return std::to_string(b + 256 * chs.Get(ch, row.offset + 1));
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
  chs.Set(ch, row.offset,
          static_cast<std::uint8_t>((b & ~row.mask) | row.values[static_cast<std::size_t>(k)]));
  return true;
}

const char* SheetMsgText(SheetMsg msg) {
  switch (msg) {
    case SheetMsg::SpeedRefused:  // 適用範囲外の通信速度です。
      return "\x93\x4B\x97\x70\x94\xCD\x88\xCD\x8A\x4F\x82\xCC\x92\xCA\x90\x4D\x91\xAC\x93\x78\x82\xC5\x82\xB7\x81\x42";
    case SheetMsg::HeaderPowerOnOff:  // ヘッダーをなしに変更した為 / PowerON通知が強制的になしに変更されました。
      return "\x83\x77\x83\x62\x83\x5F\x81\x5B\x82\xF0\x82\xC8\x82\xB5\x82\xC9\x95\xCF\x8D\x58\x82\xB5\x82\xBD\x88\xD7"
             "\r\n"
             "PowerON\x92\xCA\x92\x6D\x82\xAA\x8B\xAD\x90\xA7\x93\x49\x82\xC9\x82\xC8\x82\xB5\x82\xC9\x95\xCF\x8D\x58"
             "\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82\xBD\x81\x42";
    case SheetMsg::ProtocolRefused:  // 通信(1)の項目で設定値が不正です。
      return "\x92\xCA\x90\x4D(1)\x82\xCC\x8D\x80\x96\xDA\x82\xC5\x90\xDD\x92\xE8\x92\x6C\x82\xAA\x95\x73\x90\xB3\x82\xC5\x82\xB7\x81\x42";
    case SheetMsg::CannotSelect:  // 現在の設定条件では選択出来ません。
      return "\x8C\xBB\x8D\xDD\x82\xCC\x90\xDD\x92\xE8\x8F\xF0\x8C\x8F\x82\xC5\x82\xCD\x91\x49\x91\xF0\x8F\x6F\x97\x88"
             "\x82\xDC\x82\xB9\x82\xF1\x81\x42";
    case SheetMsg::None: break;
  }
  return "";
}

// ---- communication (1) ----------------------------------------------------------

std::uint8_t Com1SpeedCode(bool insSelected, int k) {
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
        chs.Set(ch, kOffLineKind, 0);
        ClearChBit6(chs, ch);
        if (family) {
          if (chs.Bit(ch, 13, 1)) WriteCom1Item(chs, ch, 8, 0, env);
          if (chs.Bit(ch, kOffHeader, 7)) WriteCom1Item(chs, ch, 6, 1, env);
        }
      } else if (k == 1) {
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
        chs.Set(ch, kOffHeader, static_cast<std::uint8_t>((chs.Get(ch, kOffHeader) & 0xF0) | 0x04));
      } else if (k == 1) {
        chs.Set(ch, kOffHeader, static_cast<std::uint8_t>(chs.Get(ch, kOffHeader) & 0xF0));
        if (chs.Bit(ch, 2, 4)) {
          out.msg = SheetMsg::HeaderPowerOnOff;
          chs.SetBit(ch, 2, 4, false);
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
        chs.SetBit(ch, 2, 2, true);
        if (family) chs.Set(ch, 123, 255);
      } else if (k == 1) {
        chs.SetBit(ch, 2, 2, false);
        if (family) chs.Set(ch, 123, 4);
      } else {
        return out;
      }
      break;
    default:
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
  en[10] = !bit1 && !bit2 && !kioff;
  return en;
}

// ---- communication (2) ----------------------------------------------------------

WriteOutcome WriteCom2Item(BscChannels& chs, int ch, int index, int k, std::string* lpadText) {
  WriteOutcome out;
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
      if (k == 0) chs.Set(ch, 124, 255);
      break;
    case 7:
      WriteListItem(row, chs, ch, k);
      if (k == 0) chs.Set(ch, 123, 255);
      break;
    case 9:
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
        chs.Set(ch, 325, 0);
        chs.Set(ch, 326, 0);
      }
      break;
    default:
      WriteListItem(row, chs, ch, k);
      break;
  }
  out.written = true;
  return out;
}

std::string WriteCom2Text(BscChannels& chs, int ch, int box, std::string_view text, bool ebcdic) {
  switch (box) {
    case 0: {
      const std::int32_t v = std::clamp(Value16(text, false), 1, 15);
      chs.Set(ch, 75, static_cast<std::uint8_t>(v * 16 + (chs.Get(ch, 75) & 0x0F)));
      break;
    }
    case 1: {
      const std::string_view t = Trim(text);
      chs.Set(ch, kOffV25Char, t.empty() ? 0 : static_cast<std::uint8_t>(HexValText(t) & 0xFF));
      break;
    }
    case 2: {
      const std::int32_t v = std::clamp(Value16(text, false), 2, 15);
      chs.Set(ch, 105, static_cast<std::uint8_t>((chs.Get(ch, 105) & 0xF0) | v));
      break;
    }
    case 3: return TextToBytes(text, kCom2TextMaxLen[3], chs.MutableImage(ch), 400, 401);
    case 4: return TextToBytes(text, kCom2TextMaxLen[4], chs.MutableImage(ch), 433, 434);
    case 5: {
      const std::int32_t v = std::clamp(Value16(text, false), 0, 4096);
      chs.Set(ch, 325, static_cast<std::uint8_t>(v & 0xFF));
      chs.Set(ch, 326, static_cast<std::uint8_t>(v >> 8));
      break;
    }
    case 6: {
      std::uint8_t c = 0;
      if (text != "0" && text != "00") {
        c = static_cast<std::uint8_t>(HexValText(text) & 0xFF);
        if (c == 0) c = ebcdic ? 0x32 : 0x16;
      }
      chs.Set(ch, 103, c);
      break;
    }
    case 7: {
      // A negative delay is held at 0.
      const std::int32_t v = std::clamp(Value16(text, false), 0, 1270);
      chs.Set(ch, 74, static_cast<std::uint8_t>(v < 128 ? v : v / 10 + 128));
      break;
    }
    default: break;
  }
  return std::string(text);
}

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
  e.clearCsMonitor = !cs;
  e.boxes[0] = bit1 && bit2 && chs.Bit(ch, kOffCarrier, 0) && !kioff;
  e.boxes[1] = bit1 && !kioff;
  e.boxes[3] = ins;
  e.boxes[4] = ins;
  e.boxes[5] = chs.Bit(ch, 105, 4);
  return e;
}

}  // namespace kiptel::bsc

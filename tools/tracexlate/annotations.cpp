// Annotation texts of the listing: event names in English and Japanese (CP932
// bytes, written as escapes; the comment beside each gives the text) and the
// extras that some events add from their data bytes.
#include <cstdio>

#include "tools/tracexlate/tracexlate.h"

namespace kiptel::tracexlate {
namespace {

// Events of the space kind, by event code.
constexpr EventName kSpaceCodeNames[] = {
    {0x10, "Send Data(ZTIS)", "\x83\x66\x81[\x83^\x91\x97\x90M", false},  // データ送信
    {0x11, "Request Connection", "\x83R\x83l\x83N\x83V\x83\x87\x83\x93\x97v\x8B\x81", false},  // コネクション要求
    {0x12, "Permit Connect", "\x83R\x83l\x83N\x83V\x83\x87\x83\x93\x8B\x96\x89\xC2", false},  // コネクション許可
    {0x13, "Reject Connect", "\x83R\x83l\x83N\x83V\x83\x87\x83\x93\x8B\x91\x94\xDB", false},  // コネクション拒否
    {0x14, "Request Disconnect", "\x83R\x83l\x83N\x83V\x83\x87\x83\x93\x90\xD8\x92\x66\x97v\x8B\x81", false},  // コネクション切断要求
    {0x20, "Input Data(ETB)", "\x93\xFC\x97\xCD\x83\x66\x81[\x83^(ETB)", false},  // 入力データ(ETB)
    {0x21, "Input Data(ETX)", "\x93\xFC\x97\xCD\x83\x66\x81[\x83^(ETX)", false},  // 入力データ(ETX)
    {0x22, "Input EOT", "EOT\x92\xCA\x92m", false},  // EOT通知
    {0x23, "Notice Connection", "\x90\xDA\x91\xB1\x92\xCA\x92m", false},  // 接続通知
    {0x24, "Notice Disconnect", "\x90\xD8\x92\x66\x92\xCA\x92m", false},  // 切断通知
    {0x25, "Connection Complete(Normal end)", "\x94\xAD\x8C\xC4\x8A\xAE\x97\xB9(\x90\xB3\x8F\xED\x8FI\x97\xB9)", false},  // 発呼完了(正常終了)
    {0x26, "Connection Complete(Abnormal end:data/modem)", "\x94\xAD\x8C\xC4\x8A\xAE\x97\xB9(\x88\xD9\x8F\xED\x8FI\x97\xB9\x81\x46\x83\x66\x81[\x83^/\x83\x82\x83\x66\x83\x80\x88\xD9\x8F\xED)", false},  // 発呼完了(異常終了：データ/モデム異常)
    {0x27, "Connection Complete(Abnormal end:Not connect)", "\x94\xAD\x8C\xC4\x8A\xAE\x97\xB9(\x88\xD9\x8F\xED\x8FI\x97\xB9\x81\x46\x90\xDA\x91\xB1\x95s\x89\xC2)", false},  // 発呼完了(異常終了：接続不可)
    {0x28, "Connection Complete(Abnormal:Not connect)", "\x94\xAD\x8C\xC4\x8A\xAE\x97\xB9(\x88\xD9\x8F\xED\x8A\xAE\x97\xB9\x81\x46\x90\xDA\x91\xB1\x95s\x89\xC2)", false},  // 発呼完了(異常完了：接続不可)
    {0x29, "Notice RING", "\x92\x85\x8C\xC4\x92\xCA\x92m", false},  // 着呼通知
    {0x2A, "Abnormal End", "\x92\xCA\x90M\x88\xD9\x8F\xED\x8FI\x97\xB9\x92\xCA\x92m", false},  // 通信異常終了通知
    {0x2B, "ST Complete", "\x8A\xAE\x97\xB9\x8F\xEE\x95\xF1(ST\x8A\xAE\x97\xB9)", false},  // 完了情報(ST完了)
    {0x2C, "ST Abnormal", "\x8A\xAE\x97\xB9\x8F\xEE\x95\xF1(ST\x88\xD9\x8F\xED)", false},  // 完了情報(ST異常)
    {0x30, "Line Connect", "\x89\xF1\x90\xFC\x94\xAD\x8C\xC4\x8Ew\x97\xDF", true},  // 回線発呼指令
    {0x31, "Line Permit RING", "\x89\xF1\x90\xFC\x92\x85\x8C\xC4\x8B\x96\x89\xC2", true},  // 回線着呼許可
    {0x32, "Line Disconnect", "\x89\xF1\x90\xFC\x90\xD8\x92\x66\x8Ew\x97\xDF", true},  // 回線切断指令
};

// Events named by their kind character. Kind P has a second text, below.
constexpr EventName kKindNames[] = {
    {'A', "Receive Connection", "\x83R\x83l\x83N\x83V\x83\x87\x83\x93\x90\xDA\x91\xB1\x92\xCA\x92m", false},  // コネクション接続通知
    {'B', "Connection Complete", "\x83R\x83l\x83N\x83V\x83\x87\x83\x93\x8A\xAE\x97\xB9", false},  // コネクション完了
    {'C', "Release Connection", "\x83R\x83l\x83N\x83V\x83\x87\x83\x93\x89\xF0\x95\xFA\x92\xCA\x92m", false},  // コネクション解放通知
    {'D', "Receive Control Data", "\x8E\xF3\x90M\x83\x66\x81[\x83^(\x90\xA7\x8C\xE4\x93\x64\x95\xB6)", false},  // 受信データ(制御電文)
    {'E', "Receive Data          ", "\x8E\xF3\x90M\x83\x66\x81[\x83^(\x83\x66\x81[\x83^\x93\x64\x95\xB6)", false},  // 受信データ(データ電文)
    {'F', "Send Complete", "\x91\x97\x90M\x8A\xAE\x97\xB9", false},  // 送信完了
    {'M', "Permit Connect", "\x92\x85\x8C\xC4\x8B\x96\x89\xC2", false},  // 着呼許可
    {'N', "Connect", "\x94\xAD\x8C\xC4\x8Ew\x97\xDF", false},  // 発呼指令
    {'O', "Disconnect", "\x90\xD8\x92\x66\x8Ew\x97\xDF", false},  // 切断指令
    {'P', "Output Data(ETX+EOT)   ", "\x8Fo\x97\xCD\x83\x66\x81[\x83^\x8E\xF3\x90M(ETX+EOT)", false},  // 出力データ受信(ETX+EOT)
    {'Q', "Output Data(ETB)       ", "\x8Fo\x97\xCD\x83\x66\x81[\x83^\x8E\xF3\x90M(ETB)    ", false},  // 出力データ受信(ETB)␣␣␣␣
    {'R', "Output EOT", "EOT\x8E\xF3\x90M", false},  // EOT受信
    {'S', "ERROR(LAN/CLEAR)", "LAN\x88\xD9\x8F\xED/CLEAR", false},  // LAN異常/CLEAR
    {'T', "TimeOut", "\x83^\x83\x43\x83\x80\x83\x41\x83\x45\x83g(SENSE\x88\xC8\x8AO)", false},  // タイムアウト(SENSE以外)
    {'U', "SENSE TimeOut", "SENSE\x83^\x83\x43\x83\x80\x83\x41\x83\x45\x83g", false},  // SENSEタイムアウト
    {'X', "Line Receive RING", "\x89\xF1\x90\xFC\x92\x85\x8C\xC4\x92\xCA\x92m", true},  // 回線着呼通知
    {'Y', "Line Send ATA", "\x89\xF1\x90\xFC\x94\xAD\x8C\xC4\x8A\xAE\x97\xB9", true},  // 回線発呼完了
    {'Z', "Line End DIAL", "\x89\xF1\x90\xFC\x90\xD8\x92\x66\x92\xCA\x92m", true},  // 回線切断通知
};

// Kind P when data byte 1 is 0x80.
constexpr const char* kOutputEtxEnglish = "Output Data(ETX)       ";
constexpr const char* kOutputEtxJapanese = "\x8Fo\x97\xCD\x83\x66\x81[\x83^\x8E\xF3\x90M(ETX)    ";  // 出力データ受信(ETX)␣␣␣␣
// Opening of the kind Y detail in Japanese.
constexpr const char* kAbnormalJapanese = "(\x88\xD9\x8F\xED ";  // (異常␣

const EventName* Find(std::span<const EventName> names, std::uint8_t key, bool line_events) {
  for (const EventName& name : names) {
    if (name.key == key) return (name.line_event && !line_events) ? nullptr : &name;
  }
  return nullptr;
}

void AppendHex(std::string& out, std::uint8_t byte, bool lower = false) {
  const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}

}  // namespace

std::span<const EventName> SpaceCodeNames() { return kSpaceCodeNames; }
std::span<const EventName> KindNames() { return kKindNames; }

// " < " + event text + extras + " >". Extras use only the bytes the record
// carried: a byte that is missing leaves its part out.
void LineFormatter::AppendAnnotation(const Record& record, std::string& out) const {
  const bool japanese = mode_ == Mode::Japanese;
  const std::uint8_t kind = record.header.kind;
  const std::span<const std::uint8_t> d = record.data;
  const std::size_t n = d.size();

  out += " < ";
  if (kind == ' ') {
    if (const EventName* name = Find(kSpaceCodeNames, static_cast<std::uint8_t>(record.header.code),
                                     variant_.line_events)) {
      out += japanese ? name->japanese : name->english;
    }
    out += " >";
    return;
  }
  const EventName* name = Find(kKindNames, kind, variant_.line_events);
  if (name == nullptr) {
    out += " >";
    return;
  }
  if (kind == 'P' && n > 1 && d[1] == 0x80) {
    out += japanese ? kOutputEtxJapanese : kOutputEtxEnglish;
  } else {
    out += japanese ? name->japanese : name->english;
  }

  char text[64];
  switch (kind) {
    case 'Y':
      if (japanese && n > 0) {
        out += kAbnormalJapanese;
        AppendHex(out, d[0]);
        if (n > 1) AppendHex(out, d[1]);
        out += ')';
      }
      break;
    case 'Z':
      if (japanese && n > 0) {
        out += '(';
        AppendHex(out, d[0], /*lower=*/true);
        out += ')';
      }
      break;
    case 'A':
      if (variant_.wide_fields && n >= 6) {
        std::snprintf(text, sizeof text, "   IP=%u.%u.%u.%u PORT=%u", d[0], d[1], d[2], d[3],
                      d[4] + 256u * d[5]);
        out += text;
      }
      break;
    case 'D':
      if (n > 6) {
        std::snprintf(text, sizeof text, "     TTC(%02X)  %02X", d[0], d[5]);
        out += text;
        if (variant_.wide_fields) {
          std::snprintf(text, sizeof text, " [%02X]", d[6]);
          out += text;
        }
      }
      break;
    case 'E':
      if (n > 6) {
        std::snprintf(text, sizeof text, "   TTC(%02X) SEQ=%02X%02X", d[0], d[1], d[2]);
        out += text;
      }
      break;
    case 'P':
    case 'Q':
      if (n > 3) {
        std::snprintf(text, sizeof text, "  TTC(%02X)", d[2]);
        out += text;
        const bool more = !variant_.wide_fields || d[2] == 0x00 || d[2] == 0x10;
        if (more && n > 8) {
          std::snprintf(text, sizeof text, "  %02X", d[7]);
          out += text;
        }
        if (more && variant_.wide_fields && n > 9) {
          std::snprintf(text, sizeof text, "  %02X", d[8]);
          out += text;
        }
      }
      break;
    default:
      break;
  }
  out += " >";
}

}  // namespace kiptel::tracexlate

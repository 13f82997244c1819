// Annotation texts of the listing: event names in English and Japanese (UTF-8
// here, written out in CP932) and the extras that some events add from their
// data bytes.
#include <array>
#include <cstdio>
#include <functional>

#include "tools/tracexlate/tracexlate.h"
#include "platform/cp932.h"

namespace kiptel::tracexlate {
namespace {

// Events of the space kind, by event code.
constexpr EventName kSpaceCodeNames[] = {
    {0x10, "Send Data(ZTIS)", "データ送信", false},
    {0x11, "Request Connection", "コネクション要求", false},
    {0x12, "Permit Connect", "コネクション許可", false},
    {0x13, "Reject Connect", "コネクション拒否", false},
    {0x14, "Request Disconnect", "コネクション切断要求", false},
    {0x20, "Input Data(ETB)", "入力データ(ETB)", false},
    {0x21, "Input Data(ETX)", "入力データ(ETX)", false},
    {0x22, "Input EOT", "EOT通知", false},
    {0x23, "Notice Connection", "接続通知", false},
    {0x24, "Notice Disconnect", "切断通知", false},
    {0x25, "Connection Complete(Normal end)", "発呼完了(正常終了)", false},
    {0x26, "Connection Complete(Abnormal end:data/modem)", "発呼完了(異常終了：データ/モデム異常)", false},
    {0x27, "Connection Complete(Abnormal end:Not connect)", "発呼完了(異常終了：接続不可)", false},
    {0x28, "Connection Complete(Abnormal:Not connect)", "発呼完了(異常完了：接続不可)", false},
    {0x29, "Notice RING", "着呼通知", false},
    {0x2A, "Abnormal End", "通信異常終了通知", false},
    {0x2B, "ST Complete", "完了情報(ST完了)", false},
    {0x2C, "ST Abnormal", "完了情報(ST異常)", false},
    {0x30, "Line Connect", "回線発呼指令", true},
    {0x31, "Line Permit RING", "回線着呼許可", true},
    {0x32, "Line Disconnect", "回線切断指令", true},
};

// Events named by their kind character. Kind P has a second text, below.
constexpr EventName kKindNames[] = {
    {'A', "Receive Connection", "コネクション接続通知", false},
    {'B', "Connection Complete", "コネクション完了", false},
    {'C', "Release Connection", "コネクション解放通知", false},
    {'D', "Receive Control Data", "受信データ(制御電文)", false},
    {'E', "Receive Data          ", "受信データ(データ電文)", false},
    {'F', "Send Complete", "送信完了", false},
    {'M', "Permit Connect", "着呼許可", false},
    {'N', "Connect", "発呼指令", false},
    {'O', "Disconnect", "切断指令", false},
    {'P', "Output Data(ETX+EOT)   ", "出力データ受信(ETX+EOT)", false},
    {'Q', "Output Data(ETB)       ", "出力データ受信(ETB)    ", false},
    {'R', "Output EOT", "EOT受信", false},
    {'S', "ERROR(LAN/CLEAR)", "LAN異常/CLEAR", false},
    {'T', "TimeOut", "タイムアウト(SENSE以外)", false},
    {'U', "SENSE TimeOut", "SENSEタイムアウト", false},
    {'X', "Line Receive RING", "回線着呼通知", true},
    {'Y', "Line Send ATA", "回線発呼完了", true},
    {'Z', "Line End DIAL", "回線切断通知", true},
};

// Kind P when data byte 1 is 0x80.
constexpr const char* kOutputEtxEnglish = "Output Data(ETX)       ";
// Converted during static initialization, before any listing starts, whereas the table texts wait
// for the first call of Japanese().
const std::string kOutputEtxJapanese = Cp("出力データ受信(ETX)    ");
// Opening of the kind Y detail in Japanese.
const std::string kAbnormalJapanese = Cp("(異常 ");

// Linear search in which the first entry with the key decides. A line event met while line_events
// is false gives nullptr, just like an unknown key: kind 'X' has no name in tmorvask. The pointer
// returned leads into the caller's table, not to a copy, and Japanese() depends on that.
const EventName* Find(std::span<const EventName> names, std::uint8_t key, bool line_events) {
  for (const EventName& name : names) {
    if (name.key == key) return (name.line_event && !line_events) ? nullptr : &name;
  }
  return nullptr;
}

// The Japanese text of a name of the tables above in CP932, converted once.
const std::string& Japanese(const EventName& name) {
  // Both arrays run parallel to the name tables: a text sits at the same index as its entry, and
  // their sizes follow the tables when entries are added.
  struct Converted {
    std::array<std::string, std::size(kSpaceCodeNames)> space;
    std::array<std::string, std::size(kKindNames)> kinds;
  };
  // A function-local static is filled on the first call, so a run that prints English or
  // hexadecimal never converts these texts.
  static const Converted converted = [] {
    Converted c;
    for (std::size_t i = 0; i < c.space.size(); ++i) c.space[i] = Cp(kSpaceCodeNames[i].japanese);
    for (std::size_t i = 0; i < c.kinds.size(); ++i) c.kinds[i] = Cp(kKindNames[i].japanese);
    return c;
  }();
  // std::less orders pointers into different arrays, for which the built-in < promises no result.
  const std::less<const EventName*> before;
  // The address of the entry tells which table it belongs to and at which index. The entry for
  // 0x12 is the third of its table, so it yields space[2].
  if (!before(&name, std::begin(kSpaceCodeNames)) && before(&name, std::end(kSpaceCodeNames)))
    return converted.space[static_cast<std::size_t>(&name - std::begin(kSpaceCodeNames))];
  // Whatever lies outside the first table is taken to be in kKindNames. Passing a copy of an
  // entry, or one from another table, would give an index outside the array.
  return converted.kinds[static_cast<std::size_t>(&name - std::begin(kKindNames))];
}

// High digit first and always two digits, so 0x0A becomes "0A", or "0a" with lower set.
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

  // The brackets are written even when no name is found; such an event reads " <  >".
  out += " < ";
  if (kind == ' ') {
    // The header reader stores the code sign-extended. The cast brings it back to 0..255, the
    // range of the table keys.
    if (const EventName* name = Find(kSpaceCodeNames, static_cast<std::uint8_t>(record.header.code),
                                     variant_.line_events)) {
      if (japanese) {
        out += Japanese(*name);
      } else {
        out += name->english;
      }
    }
    // Events of the space kind end here and take no extras from their data.
    out += " >";
    return;
  }
  // Leaving on a missing name also skips the extras below. The cases 'Y' and 'Z' are therefore
  // reached only in a variant with line events.
  const EventName* name = Find(kKindNames, kind, variant_.line_events);
  if (name == nullptr) {
    out += " >";
    return;
  }
  // The length is tested before d[1] is read. A kind P record with fewer than two data bytes keeps
  // the ETX+EOT text of the table.
  if (kind == 'P' && n > 1 && d[1] == 0x80) {
    if (japanese) {
      out += kOutputEtxJapanese;
    } else {
      out += kOutputEtxEnglish;
    }
  } else if (japanese) {
    out += Japanese(*name);
  } else {
    out += name->english;
  }

  char text[64];
  switch (kind) {
    case 'Y':
      // Only the Japanese listing has this detail. Data 01 2F gives "(異常 012F)", a single byte 01
      // gives "(異常 01)".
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
        // The port is stored low byte first: 0x90 0x1F gives 144 + 256 * 31 = 8080.
        std::snprintf(text, sizeof text, "   IP=%u.%u.%u.%u PORT=%u", d[0], d[1], d[2], d[3],
                      d[4] + 256u * d[5]);
        out += text;
      }
      break;
    case 'D':
      // Seven bytes are asked for in both variants, though d[6] is printed only with wide fields.
      // A record of six bytes gets no extras at all.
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
      // The same minimum of seven bytes applies, though only the first three are printed. SEQ
      // shows d[1] and d[2] in stored order: 01 02 reads "SEQ=0102".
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
        // With narrow fields the further bytes are always wanted; with wide fields only when d[2]
        // is 0x00 or 0x10. In a wide record with d[2] = 0x10, nine data bytes add d[7], and ten
        // add d[8] as well.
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

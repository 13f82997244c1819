// Trace record interpreters and the trace grids of the maintenance window.
#include "app/maint/trace_interp.h"

#include <algorithm>
#include <cstdio>

#include "app/services/textutil.h"
#include "platform/cp932.h"

namespace kiptel {
namespace {

// A record copied into a fixed zero-padded array: every index below N is
// readable whatever the caller's span holds.
template <std::size_t N>
std::array<std::uint8_t, N> Fixed(std::span<const std::uint8_t> in) {
  // Input longer than N is cut and missing bytes read as zero, so the interpreters can index their
  // record without checking its length.
  std::array<std::uint8_t, N> r{};
  std::copy_n(in.begin(), std::min(in.size(), N), r.begin());
  return r;
}

// The width is a minimum with leading zeros: Dec(5, 3) gives "005", while a longer number is not
// cut.
std::string Dec(unsigned v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*u", width, v);
  return buf;
}

// Texts are kept here in UTF-8 and leave as CP932.
std::string Out(const std::string& utf8) { return Utf8ToCp932Lossy(utf8); }

struct CodeText {
  int code;
  const char* text;
};

// Looked up in table order, first match wins; nullptr when none matches.
template <std::size_t N>
const char* Lookup(const CodeText (&table)[N], int code) {
  for (const auto& e : table)
    if (e.code == code) return e.text;
  return nullptr;
}

// Reads bytes 2 to 7, so r must point to at least eight bytes. The interpreters pass their fixed
// copies, never the caller's span.
std::string PowerOn(const std::uint8_t* r) {
  return "Power/On " + Hex2(r[2]) + "/" + Hex2(r[3]) + "/" + Hex2(r[4]) + " " + Hex2(r[5]) + ":" + Hex2(r[6]) + ":" +
         Hex2(r[7]);
}

// The caller must keep from + count inside the record. The commas do no harm in line traces, which
// are split at kTraceLineBreak; only packet texts are split at commas.
std::string HexList(const std::uint8_t* r, int from, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    if (i) s += ",";
    s += Hex2(r[from + i]);
  }
  return s;
}

// ---- BSC ----

struct BscCode {
  std::uint8_t code;
  const char* text;
  bool params;  // followed by the parameter list
};

// Code 0 is listed with an empty text, so it is found but adds nothing. A code missing from the
// table has the same effect.
const BscCode kBscSend[] = {
    {0x00, "", false},           {0x01, "<-TX", true},         {0x02, "<-TB", true},
    {0x03, "<--- ACK0 --", false}, {0x04, "<--- ACK1 --", false}, {0x05, "<--- NAK --", false},
    {0x06, "<--- ENQ --", false}, {0x07, "<--- RVI --", false},  {0x08, "<--- WACK --", false},
    {0x09, "<--- TTD --", false}, {0x0A, "<--- DLE --", false},  {0x0B, "<--- EOT --", false},
    {0x0C, "TIME OUT", false},    {0x0D, "<--- ILL --", false},  {0x0E, "<--- BAD TEXT", false},
    {0x0F, "<- SL", true},        {0x10, "<- PL", true},         {0x11, "<--- DLEEOT --", false},
    {0x12, "<--- CI --", false},  {0x13, "<--- DR on --", false},
};

const BscCode kBscReceive[] = {
    {0x00, "", false},             {0x01, "TX", true},            {0x02, "TB", true},
    {0x03, "-- ACK0 --->", false}, {0x04, "-- ACK1 --->", false}, {0x05, "-- NAK --->", false},
    {0x06, "-- ENQ --->", false},  {0x07, "-- RVI --->", false},  {0x08, "-- WACK --->", false},
    {0x09, "-- TTD --->", false},  {0x0A, "-- DLE --->", false},  {0x0B, "-- EOT --->", false},
    {0x0F, "SL ", true},           {0x10, "PL ", true},           {0x11, "-- DLEEOT --->", false},
    {0x1B, "--EOT-> -DLE EOT->", false},
};

template <std::size_t N>
const BscCode* FindBsc(const BscCode (&table)[N], std::uint8_t code) {
  for (const auto& e : table)
    if (e.code == code) return &e;
  return nullptr;
}

// ---- MCU ----

const CodeText kMcuModes[] = {
    {1, "監視"}, {2, "切替(自動切替あり)"}, {3, "切替(自動切替なし)"}, {4, "切替(予備なし)"}};

const CodeText kMcuStateMode1[] = {{1, "ｱｲﾄﾞﾙ"},         {2, "LVUへｺﾏﾝﾄﾞ要求中"}, {3, "MBUS経由監視中"},
                                   {4, "ping監視中"},     {5, "ｽﾚｰﾌﾞﾓｰﾄﾞ"},       {6, "監視ｽﾄｯﾌﾟ"}};
const CodeText kMcuStateMode2[] = {{1, "正常稼働"},         {2, "ﾊﾞｯｸｱｯﾌﾟ稼働"},      {3, "強制ﾊﾞｯｸｱｯﾌﾟ稼働"},
                                   {4, "正常稼働ﾊﾞｯｸｱｯﾌﾟなし"}, {5, "監視ｽﾄｯﾌﾟ要求中1"}, {6, "監視ｽﾄｯﾌﾟ要求中2"}};
const CodeText kMcuStateMode3[] = {{1, "正常稼働"},         {2, "ﾊﾞｯｸｱｯﾌﾟ稼働"},      {3, "強制ﾊﾞｯｸｱｯﾌﾟ稼働"},
                                   {4, "正常稼働ﾊﾞｯｸｱｯﾌﾟなし"}, {5, "監視ｽﾄｯﾌﾟ要求中1"}, {6, "監視ｽﾄｯﾌﾟ要求中2"},
                                   {7, "切替待ち"},         {8, "切戻待ち"}};
const CodeText kMcuStateMode4[] = {{1, "正常稼働"}, {2, "監視ｽﾄｯﾌﾟ応答待ち"}};

const CodeText kMcuEventMode1[] = {{1, "DSR ON"},        {2, "DSR OFF"},      {3, "切替ﾀｽｸ向けｺﾏﾝﾄﾞ"}, {4, "その他のｺﾏﾝﾄﾞ"},
                                   {5, "ｺﾏﾝﾄﾞ応答"},     {6, "ping応答"},     {7, "ｺﾏﾝﾄﾞ要求"},       {8, "監視ｽﾀｰﾄ要求"},
                                   {9, "監視ｽﾄｯﾌﾟ要求"}, {10, "ﾀｲﾑｱｳﾄ"}};
// Modes 2 and 3 share these event texts, although their state tables differ: only mode 3 has the
// states 7 and 8.
const CodeText kMcuEventMode23[] = {{1, "本番ﾀﾞｳﾝ"}, {2, "本番ｽﾀﾝﾊﾞｲ"},   {3, "予備ﾀﾞｳﾝ"},    {4, "予備ｽﾀﾝﾊﾞｲ"},
                                    {5, "切替ｺﾏﾝﾄﾞ"}, {6, "切戻しｺﾏﾝﾄﾞ"}, {7, "ﾘｾｯﾄｺﾏﾝﾄﾞ"}, {8, "監視ｽﾄｯﾌﾟ応答"}};
const CodeText kMcuEventMode4[] = {{1, "ﾀﾞｳﾝ"},       {2, "ｽﾀﾝﾊﾞｲ"},       {3, "監視ｽﾄｯﾌﾟ応答"},
                                   {4, "ﾘｾｯﾄｺﾏﾝﾄﾞ"}, {5, "自己診断ｺﾏﾝﾄﾞ"}, {6, "ｾｯﾄｱｯﾌﾟﾘﾛｰﾄﾞ"}};

// The same value means different things in different modes, so the mode picks the table first. An
// unknown mode or value gives an empty text, never a null pointer.
std::string McuState(int mode, int value) {
  const char* t = nullptr;
  switch (mode) {
    case 1: t = Lookup(kMcuStateMode1, value); break;
    case 2: t = Lookup(kMcuStateMode2, value); break;
    case 3: t = Lookup(kMcuStateMode3, value); break;
    case 4: t = Lookup(kMcuStateMode4, value); break;
    default: break;
  }
  return t ? t : "";
}

std::string McuEvent(int mode, int value) {
  const char* t = nullptr;
  switch (mode) {
    case 1: t = Lookup(kMcuEventMode1, value); break;
    case 2:
    case 3: t = Lookup(kMcuEventMode23, value); break;
    case 4: t = Lookup(kMcuEventMode4, value); break;
    default: break;
  }
  return t ? t : "";
}

// ---- HDLC family ----

enum class FrameClass { I, S, None };

// The two names are kept apart because some frames are labelled differently, such as SARM and
// SARM(DM). The class tells the interpreters which sequence numbers to print from the control
// byte: both for I, only N(R) for S, neither for None.
struct FrameName {
  std::string lapb, sdlc;
  FrameClass cls;
};

struct UFrame {
  int s, m;
  const char* lapb;
  const char* sdlc;
};

// An entry matches on the low four bits (s) and the top three bits (m) of the control byte. Bit
// 0x10, the P/F bit, is in neither, so 0x2F and 0x3F both give s = 15, m = 0x20 and are named
// SABM.
const UFrame kUFrames[] = {
    {3, 0x80, "SNRM", "SNRM"},   {15, 0xC0, "SNRME", "SNRME"}, {15, 0x00, "SARM", "SARM(DM)"},
    {15, 0x40, "SARME", "SARME"}, {15, 0x20, "SABM", "SABM"},   {15, 0x60, "SABME", "SABME"},
    {3, 0x40, "DISC", "DISC(RD)"}, {7, 0x00, "SIM", "SIM(RIM)"}, {15, 0xA0, "XID", "XID"},
    {3, 0x60, "UA", "UA"},       {7, 0x80, "FRMR", "FRMR"},    {3, 0x20, "UP", "UP"},
    {3, 0x00, "UI", "UI"},
};

FrameName NameFrame(std::uint8_t c) {
  if ((c & 1) == 0) return {"I", "I", FrameClass::I};
  const int s = c & 0x0F;
  switch (s) {
    case 1: return {"RR", "RR", FrameClass::S};
    case 5: return {"RNR", "RNR", FrameClass::S};
    case 9: return {"REJ", "REJ", FrameClass::S};
    case 13: return {"SREJ", "SREJ", FrameClass::None};
    default: break;
  }
  const int m = c & 0xE0;
  for (const auto& u : kUFrames)
    if (u.s == s && u.m == m) return {u.lapb, u.sdlc, FrameClass::None};
  return {"", "", FrameClass::None};
}

bool IsDataFrame(std::uint8_t c) { return (c & 1) == 0 || (c & 0xEF) == 0x87; }

const char* const kLapbErrors[4] = {"ｱﾎﾞｰﾄ,無効ﾌﾚｰﾑ受信", "受信DMAｵｰﾊﾞｰﾗﾝ", "CRCｴﾗｰﾌﾚｰﾑ受信", "送信ｴﾗｰ"};
const char* const kSdlcErrors[4] = {"ｱﾎﾞｰﾄﾌﾚｰﾑ受信", "受信ﾊﾞｯﾌｧｵｰﾊﾞｰ", "受信CRC異常", "送信異常"};

// The top four bits select the texts from the highest bit down: 0xA0 gives texts 0 and 2. The low
// four bits are ignored here, because the callers print them as the phase.
std::string ErrorItems(std::uint8_t b0, const char* const (&texts)[4]) {
  std::string s;
  for (int i = 0; i < 4; ++i)
    if (b0 & (0x80 >> i)) s += std::string(texts[i]) + " ";
  return s;
}

std::string DataList(const std::uint8_t* r) { return "DATA(" + HexList(r, 4, 4) + ")"; }

// ---- X.25 packets ----

struct PacketType {
  // One packet code has two names, chosen by direction: 0x0B is CR when sent and CN when received.
  std::uint8_t code;
  const char* sent;
  const char* received;
};

const PacketType kPacketTypes[] = {
    {0x0B, "CR", "CN"}, {0x0F, "CA", "CC"}, {0x13, "CQ", "CI"}, {0x17, "CF", "CF"},
    {0x23, "IT", "IT"}, {0x27, "IF", "IF"}, {0x1B, "RQ", "RI"}, {0x1F, "RF", "RF"},
    {0xFB, "SQ", "SI"}, {0xFF, "SF", "SF"}, {0xF1, "DIAG", "DIAG"},
};

// Keyed by the low five bits of the packet type, since the top three carry P(R). For example, 0x41
// gives RR with P(R) = 2.
const CodeText kFlowControl[] = {{1, "RR "}, {5, "RNR "}, {9, "REJ "}};

}  // namespace

// ---- interpreters ------------------------------------------------------------------

std::string BscHonyaku(std::span<const std::uint8_t> record) {
  const auto r = Fixed<8>(record);
  // Tested before the tables are searched, because in a power-on record the later bytes are shown
  // as a date and time, not as codes and parameters.
  if (r[0] >= 0xF0 && r[1] == 0xFF) return PowerOn(r.data());
  std::string s;
  if (const BscCode* e = FindBsc(kBscSend, r[1])) {
    s += e->text;
    if (e->params) s.append("(").append(HexList(r.data(), 4, 3)).append(")");
  }
  // The separator depends on the send text alone. A record with only a receive code starts
  // directly with the receive text, while one with only a send code ends with the separator. Both
  // directions take their parameters from the same bytes 4 to 6.
  if (!s.empty()) s += " ／ ";
  if (const BscCode* e = FindBsc(kBscReceive, r[2])) {
    s += e->text;
    if (e->params) s.append("(").append(HexList(r.data(), 4, 3)).append(")->");
  }
  return Out(s);
}

std::string MuHonyaku(std::span<const std::uint8_t> record) {
  const auto r = Fixed<16>(record);
  if (r[0] == 0xFF) return PowerOn(r.data());
  // This kind of record carries a time in bytes 3 to 5 and eight bytes shown as one run of hex
  // digits. The text is plain ASCII and so needs no conversion by Out.
  if (r[0] == 0xFE) {
    std::string s = Hex2(r[3]) + ":" + Hex2(r[4]) + ":" + Hex2(r[5]) + " ";
    for (int i = 6; i <= 13; ++i) s += Hex2(r[i]);
    return s;
  }
  std::string s;
  // Writes the texts whose condition holds on one line and ends the line only when there was at
  // least one. A group with nothing to say therefore leaves no blank row in the grid.
  auto group = [&s](std::initializer_list<std::pair<bool, const char*>> items) {
    bool any = false;
    for (const auto& [on, text] : items)
      if (on) {
        s += std::string(text) + " ";
        any = true;
      }
    if (any) s += kTraceLineBreak;
  };
  const bool sent = (r[0] & 0x80) != 0;
  // The three error bits are read only for received records, those with bit 0x80 clear.
  if (!sent) group({{(r[0] & 0x40) != 0, "ﾌﾚｰﾐﾝｸﾞｴﾗｰ"}, {(r[0] & 0x20) != 0, "ｵｰﾊﾞｰﾗﾝｴﾗｰ"}, {(r[0] & 0x10) != 0, "ﾊﾟﾘﾃｨｴﾗｰ"}});
  group({{r[1] == 1, "切断(DR OFF)"}, {r[1] == 2, "接続(DR ON)"}});
  group({{(r[2] & 0x80) != 0, "--ACK--->"}, {(r[2] & 0x40) != 0, "--NAK--->"}});
  group({{(r[3] & 0x40) != 0, "送信ﾄｰﾀﾙ(ATM2)ﾀｲﾑｱｳﾄ"},
         {(r[3] & 0x08) != 0, "<---ACK--"},
         {(r[3] & 0x04) != 0, "<---NAK--"},
         {(r[3] & 0x02) != 0, "応答待ち(ATM1)ﾀｲﾑｱｳﾄ"}});
  // The count has its high byte first: bytes 1 and 4 mean 260. Whatever the count, four data bytes
  // from offset 6 are listed; a count of zero leaves the data part out.
  const unsigned count = r[4] * 256u + r[5];
  if (count > 0) {
    const std::string bytes = HexList(r.data(), 6, 4);
    if (sent)
      s += "--" + std::to_string(count) + "ﾊﾞｲﾄ送信(" + bytes + ")-->";
    else
      s += "<---" + std::to_string(count) + "ﾊﾞｲﾄ受信(" + bytes + ")--";
  }
  return Out(s);
}

std::string McuHonyaku(std::span<const std::uint8_t> record) {
  const auto r = Fixed<8>(record);
  // Each half byte is one decimal digit, so 0x23 gives "23".
  auto bcd = [](std::uint8_t b) { return Dec((b >> 4) * 10u + (b & 15u), 2); };
  // Byte 3 holds the mode in its upper half and the group in its lower half. The mode also decides
  // how the state and event values below are read.
  const int mode = r[3] >> 4;
  const char* modeText = Lookup(kMcuModes, mode);
  std::string s = bcd(r[0]) + ":" + bcd(r[1]) + ":" + bcd(r[2]) + " ";
  if (modeText) s += std::string(modeText) + " ";
  s += "ｸﾞﾙｰﾌﾟ:" + HexDigits(r[3], 1);
  // Byte 4 holds the state before and after the arrow, upper half first: in mode 2, 0x12 reads as
  // state 1 to state 2. With an unknown mode this line is left out, because its values would have
  // no table.
  if (modeText) s += kTraceLineBreak + McuState(mode, r[4] >> 4) + "→" + McuState(mode, r[4] & 15);
  // The literal is wrapped in std::string because adding a character to a bare literal would move
  // a pointer instead of joining text.
  s += kTraceLineBreak + std::string("ｽﾛｯﾄ") + HexDigits(r[5] >> 4, 1) + " " + McuEvent(mode, r[5] & 15);
  s += kTraceLineBreak + HexDigits(r[6] >> 4, 1) + "→" + HexDigits(r[6], 1);
  return Out(s);
}

// Byte 1 packs the link state: V(R) in the top three bits, the timeout in bit 0x10, V(S) in the
// next three and the direction in the lowest. So 0x47 means V(R) = 2, V(S) = 3, sent, no timeout.
// Byte 3 is the control byte, which has its own N(R) and N(S).
std::string LapbHonyaku(std::span<const std::uint8_t> record) {
  const auto r = Fixed<8>(record);
  if (r[0] == 0xFF && r[1] == 0xFF) return PowerOn(r.data());
  const std::uint8_t c = r[3];
  const FrameName f = NameFrame(c);
  std::string s = ErrorItems(r[0], kLapbErrors);
  if (r[1] & 0x10) s += "Fﾋﾞｯﾄﾀｲﾑｱｳﾄ ";
  // Breaks the line only after an error or timeout text, so that a record without one starts with
  // its frame on the numbered first row.
  if (!s.empty()) s += kTraceLineBreak;
  s += (r[1] & 1) ? "--- " + f.lapb + " ---> " : "<--- " + f.lapb + " --- ";
  if (c & 0x10) s += "P/F ";
  s += "[V(R),V(S)]=[" + std::to_string(r[1] >> 5) + "," + std::to_string((r[1] >> 1) & 7) + "] ";
  if (f.cls == FrameClass::I)
    s += "[N(R),N(S)]=[" + std::to_string(c >> 5) + "," + std::to_string((c >> 1) & 7) + "] ";
  else if (f.cls == FrameClass::S)
    s += "[N(R),N(S)]=[" + std::to_string(c >> 5) + ",*] ";
  s += kTraceLineBreak;
  s += "ﾌｪｲｽﾞ:0" + HexDigits(r[0], 1) + " ";
  if (IsDataFrame(c)) s += DataList(r.data());
  return Out(s);
}

// Bytes 0, 1 and 3 are split up as in LapbHonyaku, but the names come from the sdlc column, the
// error texts differ and byte 2 is shown as the address.
std::string SDLCHonyaku(std::span<const std::uint8_t> record) {
  const auto r = Fixed<8>(record);
  if (r[0] == 0xFF && r[1] == 0xFF) return PowerOn(r.data());
  const std::uint8_t c = r[3];
  const FrameName f = NameFrame(c);
  std::string s = ErrorItems(r[0], kSdlcErrors);
  s += "Phase=0" + HexDigits(r[0], 1) + " ";
  s += kTraceLineBreak;
  s += "V(R) = " + std::to_string(r[1] >> 5) + " ";
  const bool timeout = (r[1] & 0x10) != 0;
  if (timeout) s += "ﾀｲﾑｱｳﾄ ";
  s += "V(S) = " + std::to_string((r[1] >> 1) & 7) + " ";
  s += (r[1] & 1) ? "送信 " : "受信 ";
  // A timeout record ends here: its address and control byte are not interpreted.
  if (timeout) return Out(s);
  s += kTraceLineBreak + std::string("ｱﾄﾞﾚｽ=") + Hex2(r[2]) + " " + kTraceLineBreak;
  s += f.sdlc + " ";
  if (c & 0x10) s += "P/F ";
  if (f.cls == FrameClass::I || f.cls == FrameClass::S) s += "[N(R)=" + std::to_string(c >> 5) + "] ";
  if (f.cls == FrameClass::I) s += "[N(S)=" + std::to_string((c >> 1) & 7) + "] ";
  s += kTraceLineBreak;
  if (IsDataFrame(c)) s += DataList(r.data());
  return Out(s);
}

// The commas in the result are row breaks, since BuildPacketRows splits the text at them; adding
// or removing one changes the grid. An empty result still gives a row that shows the entry's
// bytes.
std::string X25Honyaku(std::span<const std::uint8_t> entry, bool extLcgn) {
  const auto r = Fixed<8>(entry);
  if (r[0] == 0 && r[1] == 0 && r[2] == 0) return {};
  // Must stand before the next test, which drops the remaining entries whose first byte is 0xFF.
  if (r[0] == 0xFF && r[1] == 0xFF) return PowerOn(r.data());
  if (r[0] == 0xFF) return {};
  const unsigned lcgn = r[0] & 0x0F;
  // Only the notation of the group number changes with extLcgn: 12 is shown as "12" when it is set
  // and as a single hex digit otherwise.
  std::string head = "LCGN=" + (extLcgn ? std::to_string(lcgn) : HexDigits(lcgn, 1)) + " LCN=" + Dec(r[1], 3);
  head += (r[0] & 0x80) ? " Q" : "  ";
  head += (r[2] & 0x10) ? " M" : "  ";
  head += (r[0] & 0x40) ? " D " : "   ";
  // Byte 5 shares the direction with the hour: 0x92 means sent, hour 12. The top bit has to be
  // masked off before the time is written.
  const bool sent = (r[5] & 0x80) != 0;
  const std::string time = Hex2(r[5] & 0x7F) + ":" + Hex2(r[6]) + ":" + Hex2(r[7]);
  const std::string tail = std::string(sent ? " ---> " : " <--- ") + " " + time;
  const std::uint8_t t = r[2];
  // A clear lowest bit marks a data packet, with P(R) in the top three bits and P(S) in bits 1 to
  // 3: 0x64 gives P(R)=03 and P(S)=02. Here the bytes 3 and 4 are shown as well.
  if ((t & 1) == 0)
    return head + " P(R)=" + Dec(t >> 5, 2) + " P(S)=" + Dec((t >> 1) & 7, 2) + ",DT" + (sent ? "--->" : "<---") + "(" +
           Hex2(r[3]) + Hex2(r[4]) + ") " + time;
  if (const char* flow = Lookup(kFlowControl, t & 0x1F)) return head + " P(R)=" + Dec(t >> 5, 2) + "," + flow + tail;
  for (const auto& p : kPacketTypes)
    if (p.code == t) return head + "," + (sent ? p.sent : p.received) + tail;
  return {};
}

// ---- interpretation code -----------------------------------------------------

std::int16_t HonyakuCodeFromOptions(const HonyakuOptions& options) {
  // The first option set wins, and its index is translated: option 3 gives code 4, option 5 gives
  // code 7. With no option set the result is 3, for which InterpretLineRecord returns no text.
  static constexpr std::int16_t kCodes[kHonyakuOptionCount] = {0, 1, 2, 4, 6, 7};
  for (int i = 0; i < kHonyakuOptionCount; ++i)
    if (options[i]) return kCodes[i];
  return 3;
}

// Several protocol codes share an option, so the way back through HonyakuCodeFromOptions need not
// return the same code: 6 selects option 0, which gives 0. Code 3 clears only the first three
// options, and an unlisted code changes nothing.
void PreselectHonyakuOptions(std::int32_t protocolCode, HonyakuOptions& options) {
  auto only = [&options](int index) {
    options.fill(false);
    options[index] = true;
  };
  switch (protocolCode) {
    case 0:
    case 6: only(0); break;
    case 1: only(1); break;
    case 2:
    case 4:
    case 5: only(2); break;
    case 3: options[0] = options[1] = options[2] = false; break;
    case 7: only(5); break;
    default: break;
  }
}

std::string InterpretLineRecord(int slot, int channel, std::int16_t code, std::span<const std::uint8_t> record) {
  // Channel 1 of slot 0 has its own record format, so it is tested before the code and overrides
  // it. BuildLineTraceView makes the same test for the record size; the two must agree.
  if (slot == 0 && channel == 1) return McuHonyaku(record);
  switch (code) {
    case 0:
    case 6: return BscHonyaku(record);
    case 1: return MuHonyaku(record);
    case 2:
    case 4:
    case 5: return LapbHonyaku(record);
    case 7: return SDLCHonyaku(record);
    default: return {};
  }
}

// ---- grids ------------------------------------------------------------------------

namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
  // Starting with one empty line means that the result is never empty, so each record or entry
  // gets at least one row. A separator at the end of the text adds an empty last line.
  std::vector<std::string> lines(1);
  for (char ch : text) {
    if (ch == sep)
      lines.emplace_back();
    else
      lines.back() += ch;
  }
  return lines;
}

void FillBytes(TraceRow& row, const std::uint8_t* bytes) {
  for (int i = 0; i < 8; ++i) row.bytes[i] = Hex2(bytes[i]);
}

TraceRow EntryRow(int number, const std::uint8_t* bytes) {
  TraceRow row;
  row.number = std::to_string(number);
  FillBytes(row, bytes);
  return row;
}

// Byte 2 is deliberately left out of the test, so an entry with only that byte set still counts as
// empty.
bool EntryEmptyBut2(const std::uint8_t* e) {
  return e[0] == 0 && e[1] == 0 && e[3] == 0 && e[4] == 0 && e[5] == 0 && e[6] == 0 && e[7] == 0;
}

// Takes the entries of a device ring out of the data area. The ring holds
// `count` entries of 8 bytes from data offset ringStart; `writePos` is the
// data offset the device writes next (from the device, so it may be
// anything). A position that is not an entry of the ring lists the ring from
// its start.
std::vector<std::array<std::uint8_t, 8>> CollectRing(const std::array<std::uint8_t, kTraceDataSize>& data,
                                                     long ringStart, int count, long writePos) {
  const long ringEnd = ringStart + 8L * count;
  long start = writePos;
  long stop = writePos;
  // The position is checked before it is used as an index, because the device could supply one
  // outside the data or between two entries. With start equal to stop the whole ring is then
  // listed.
  if (writePos < ringStart || writePos >= ringEnd || (writePos - ringStart) % 8 != 0) {
    start = stop = ringStart;
  } else if (EntryEmptyBut2(&data[static_cast<std::size_t>(start)])) {
    // Only start moves, while stop stays at the write position. For a ring at 8 and a write
    // position of 24 with an empty entry there, the entries at 8 and 16 are taken and the rest of
    // the result stays zero.
    start = ringStart;  // not wrapped yet: from the ring's beginning
  }
  std::vector<std::array<std::uint8_t, 8>> out(static_cast<std::size_t>(count));
  long pos = start;
  for (int taken = 0; taken < count; ++taken) {
    // In a full ring start and stop are equal, so the test must wait until one entry has been
    // taken; otherwise nothing would be listed. The walk then goes from the write position, the
    // oldest entry, round to the one before it.
    if (taken > 0 && pos == stop) break;
    if (pos >= ringEnd) pos = ringStart;
    std::copy_n(&data[static_cast<std::size_t>(pos)], 8, out[static_cast<std::size_t>(taken)].begin());
    pos += 8;
  }
  return out;
}

// All positions are offsets in the data area. The packet ring covers 8 to 1039 and the state ring
// 1048 to 1815; the write pointers stand in the two bytes at 0 and at 1040.
constexpr long kPacketRingStart = 8;
constexpr int kPacketRingEntries = 129;
constexpr long kStateRingStart = 1048;
constexpr int kStateRingEntries = 96;
constexpr int kTrmEntries = 64;

struct PacketImage {
  std::array<std::uint8_t, kTraceDataSize> data;
  long base;  // device address of data offset 8
};

PacketImage ReadPacketImage(std::span<const std::uint8_t> block) {
  const auto b = Fixed<kTraceBlockSize>(block);
  PacketImage img{};
  std::copy_n(b.begin() + kTraceDataOffset, kTraceDataSize, img.data.begin());
  // The base has its high byte first, unlike the write pointers in the data area, which have the
  // low byte first.
  img.base = b[kTraceCounterOffset + 4] * 256L + b[kTraceCounterOffset + 5];
  return img;
}

}  // namespace

LineTraceView BuildLineTraceView(int slot, int channel, std::int16_t code, std::span<const std::uint8_t> block) {
  // The copy pads a short block with zeros, and all-zero records are skipped below, so a cut block
  // only shows fewer rows.
  const auto b = Fixed<kTraceBlockSize>(block);
  std::size_t size = 8;
  int minRows = 1;
  int walked = 254;
  // This case comes first, so channel 1 of slot 0 keeps 8-byte records even with code 1. Otherwise
  // code 1 means 16-byte records on at least two rows each.
  if (slot == 0 && channel == 1) {
    walked = 255;
  } else if (code == 1) {
    size = 16;
    minRows = 2;
    walked = 126;
  } else if (code == 0) {
    walked = 255;
  }

  LineTraceView view;
  const std::uint8_t* counters = &b[kTraceCounterOffset];
  switch (code) {
    case 0:
    case 6:
    case 1: {
      view.panels.show = TracePanels::Show::Bytes;
      // Code 1 alone is not enough for 16 bytes, because channel 1 of slot 0 can have that code
      // with 8-byte records.
      const int n = (code == 1 && size == 16) ? 16 : 8;
      for (int i = 0; i < n; ++i) view.panels.bytes[0] += Hex2(counters[i]) + " ";
      break;
    }
    case 2:
    case 7:
      view.panels.show = TracePanels::Show::Counters;
      for (int k = 0; k < 5; ++k)
        view.panels.counters[k] = std::to_string(counters[2 * (k + 1)] + 256u * counters[2 * (k + 1) + 1]);
      break;
    default: break;
  }

  // For these codes the rows are numbered by the records shown, for the others by position in the
  // block. If the first record is zero and the second is not, the second is number 1 here and 2
  // otherwise.
  const bool running = code == 2 || code == 4 || code == 5 || code == 7;
  int shown = 0;
  for (int n = 0; n < walked; ++n) {
    const std::uint8_t* rec = &b[kTraceDataOffset + n * size];
    if (std::all_of(rec, rec + size, [](std::uint8_t x) { return x == 0; })) continue;
    ++shown;
    const std::vector<std::string> lines =
        Split(InterpretLineRecord(slot, channel, code, std::span<const std::uint8_t>(rec, size)), kTraceLineBreak);
    // The larger count wins, so neither text nor bytes are lost: a 16-byte record with one line of
    // text still gets a second row for bytes 8 to 15, and further text lines get rows without
    // bytes.
    const std::size_t rows = std::max<std::size_t>(lines.size(), static_cast<std::size_t>(minRows));
    for (std::size_t l = 0; l < rows; ++l) {
      TraceRow row;
      if (l == 0) row.number = std::to_string(running ? shown : n + 1);
      if ((l + 1) * 8 <= size) FillBytes(row, rec + l * 8);
      if (l < lines.size()) row.text = lines[l];
      view.rows.push_back(std::move(row));
    }
  }
  return view;
}

std::vector<TraceRow> BuildPacketRows(std::span<const std::uint8_t> packetBlock, bool extLcgn) {
  const PacketImage img = ReadPacketImage(packetBlock);
  const long write = img.data[1] * 256L + img.data[0];
  // The pointer is a device address, and base is the address of data offset 8, hence the + 8. With
  // base 8192 and pointer 8208 the position is 24, the third entry of the ring.
  const auto entries = CollectRing(img.data, kPacketRingStart, kPacketRingEntries, write - img.base + 8);
  std::vector<TraceRow> rows;
  rows.reserve(entries.size());  // one row per entry at least
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::vector<std::string> lines = Split(X25Honyaku(entries[i], extLcgn), ',');
    for (std::size_t l = 0; l < lines.size(); ++l) {
      TraceRow row;
      // Only the first row of an entry carries its number and bytes; the rows after it continue
      // the text.
      if (l == 0) {
        row = EntryRow(static_cast<int>(i + 1), entries[i].data());
      }
      row.text = lines[l];
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::vector<TraceRow> BuildStateRows(std::span<const std::uint8_t> packetBlock) {
  const PacketImage img = ReadPacketImage(packetBlock);
  const long word = img.data[1041] * 256L + img.data[1040];
  // A zero word means that the device never wrote the state ring.
  const long writePos = word == 0 ? kStateRingStart : word - img.base + 8;
  const auto entries = CollectRing(img.data, kStateRingStart, kStateRingEntries, writePos);
  std::vector<TraceRow> rows;
  rows.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) rows.push_back(EntryRow(static_cast<int>(i + 1), entries[i].data()));
  return rows;
}

std::vector<TraceRow> BuildTrmRows(std::span<const std::uint8_t> trmBlock) {
  const auto b = Fixed<kTraceBlockSize>(trmBlock);
  std::vector<TraceRow> rows;
  rows.reserve(kTrmEntries);
  // These entries are not treated as a ring: all 64 are listed in stored order, empty ones
  // included, and without any text.
  for (int i = 0; i < kTrmEntries; ++i) rows.push_back(EntryRow(i + 1, &b[kTraceDataOffset + 8 * i]));
  return rows;
}

}  // namespace kiptel

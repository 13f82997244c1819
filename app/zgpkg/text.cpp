#include "app/zgpkg/text.h"

#include <cstddef>

namespace kiptel {
namespace {

constexpr std::size_t kMaxLineBytes = 1023;

void EndLine(std::string& out, bool crlf) { out += crlf ? "\r\n" : "\n"; }

// Splits into at most `count` fields; the last one keeps its commas. False
// when fewer fields are present.
bool SplitFields(std::string_view text, std::size_t count, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t start = 0;
  while (out.size() + 1 < count) {
    const std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) return false;
    out.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  out.push_back(text.substr(start));
  return true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool StoreInOpt(ZtcpExtRecord& r, std::string_view channel, std::string_view auth, std::string_view addr,
                std::string_view hdr, std::string_view magic, std::string_view ip, std::string_view ipUse) {
  int ch = 0;
  Octets octets{};
  if (!ParseDecimal(channel, 1, kZgChannelCount, ch) || !ParseOctets(ip, octets)) return false;
  InOptEntry& e = r.InOpt[static_cast<std::size_t>(ch - 1)];
  e.AuthMethod = static_cast<std::uint8_t>(GetCom3DataIndex(0, auth));
  e.AddrComp = static_cast<std::uint8_t>(GetCom3DataIndex(1, addr));
  e.HdrComp = static_cast<std::uint8_t>(GetCom3DataIndex(2, hdr));
  e.MagicNumber = static_cast<std::uint8_t>(GetCom3DataIndex(3, magic));
  e.RemoteIp = octets;
  e.RemoteIpUse = static_cast<std::uint8_t>(GetCom3DataIndex(4, ipUse));
  return true;
}

bool StoreInAuth(ZtcpExtRecord& r, std::string_view number, std::string_view id, std::string_view password) {
  int n = 0;
  if (!ParseDecimal(number, 1, kInAuthTableSize, n)) return false;
  InAuthEntry& e = r.InAuth[static_cast<std::size_t>(n - 1)];
  e.Used = kInAuthUsed;
  e.Id = std::string(id);
  e.Password = std::string(password);
  return true;
}

// f: number, phone, address, port, auth, authId, addrComp, hdrComp, magic,
// outIpMode, authPassword[, kobId, kobPassword].
bool StoreOutRemote(ZtcpExtRecord& r, const std::vector<std::string_view>& f, bool v3) {
  if (f.size() < (v3 ? 13u : 11u)) return false;
  int n = 0;
  Octets octets{};
  if (!ParseDecimal(f[0], 1, kOutRemoteEntries, n) || !ParseOctets(f[2], octets)) return false;
  std::array<int, 5> opt{};
  const std::array<std::string_view, 5> texts{f[4], f[6], f[7], f[8], f[9]};
  for (int i = 0; i < 5; ++i) {
    opt[static_cast<std::size_t>(i)] = GetCom5DataIndex(i, texts[static_cast<std::size_t>(i)]);
    if (opt[static_cast<std::size_t>(i)] < 0) return false;
  }
  OutRemoteEntry& e = r.OutRemote[static_cast<std::size_t>(n - 1)];
  e.Number = std::string(f[0]);
  e.Phone = std::string(f[1]);
  e.Address = octets;
  e.Port = std::string(f[3]);
  e.AuthMethod = static_cast<std::uint8_t>(opt[0]);
  e.AuthId = std::string(f[5]);
  e.AddrComp = static_cast<std::uint8_t>(opt[1]);
  e.HdrComp = static_cast<std::uint8_t>(opt[2]);
  e.MagicNumber = static_cast<std::uint8_t>(opt[3]);
  e.OutIpMode = static_cast<std::uint8_t>(opt[4]);
  e.AuthPassword = std::string(f[10]);
  if (v3) {
    e.KobId = std::string(f[11]);
    e.KobPassword = std::string(f[12]);
  }
  return true;
}

// The next "key=value" line of `text` (lines without '=' are skipped); key
// and value view `line`.
bool ReadKeyLine(std::string_view text, std::size_t& pos, std::string& line, std::string_view& key,
                 std::string_view& value) {
  while (NextPackageLine(text, pos, line)) {
    const std::string_view entry(line);
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    key = entry.substr(0, eq);
    value = entry.substr(eq + 1);
    return true;
  }
  return false;
}

void Count(PackageReadStats& st, bool stored) { ++(stored ? st.stored : st.rejected); }

}  // namespace

bool NextPackageLine(std::string_view text, std::size_t& pos, std::string& line) {
  line.clear();
  if (pos >= text.size()) return false;
  std::size_t end = text.find('\n', pos);
  end = end == std::string_view::npos ? text.size() : end + 1;
  if (end - pos > kMaxLineBytes) end = pos + kMaxLineBytes;
  line.assign(text.substr(pos, end - pos));
  pos = end;
  const std::size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

bool ParseDecimal(std::string_view text, int lo, int hi, int& value) {
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  value = v;
  return true;
}

bool ParseOctets(std::string_view text, Octets& out) {
  Octets o{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t dot = i < 3 ? text.find('.', start) : text.size();
    if (dot == std::string_view::npos) return false;
    int v = 0;
    if (!ParseDecimal(text.substr(start, dot - start), 0, 255, v)) return false;
    o[i] = static_cast<std::uint8_t>(v);
    start = dot + 1;
  }
  out = o;
  return true;
}

std::string FormatOctets(const Octets& o) {
  std::string s;
  for (std::size_t i = 0; i < o.size(); ++i) {
    if (i > 0) s += '.';
    s += std::to_string(o[i]);
  }
  return s;
}

void WriteCom3Data(std::string& out, const ZtcpExtRecord& r, bool crlf) {
  out += r.FileVersion == 3 ? "filever=3" : "filever=1";
  EndLine(out, crlf);
  for (int n = 0; n < kZgChannelCount; ++n) {
    const InOptEntry& e = r.InOpt[static_cast<std::size_t>(n)];
    out += "in_opt";
    out += std::to_string(n + 1);
    out += '=';
    out += GetCom3DataString(0, e.AuthMethod);
    out += ",";
    out += GetCom3DataString(1, e.AddrComp);
    out += ",";
    out += GetCom3DataString(2, e.HdrComp);
    out += ",";
    out += GetCom3DataString(3, e.MagicNumber);
    out += ',';
    out += FormatOctets(e.RemoteIp);
    out += ',';
    out += GetCom3DataString(4, e.RemoteIpUse);
    EndLine(out, crlf);
  }
  const int count = r.InAuthCount > 0 && r.InAuthCount <= kInAuthTableSize ? r.InAuthCount : kInAuthEntries;
  for (int i = 0; i < count; ++i) {
    const InAuthEntry& e = r.InAuth[static_cast<std::size_t>(i)];
    if (IsInAuthEntryFree(e)) continue;
    out += "in_auth=";
    out += std::to_string(i + 1);
    out += ',';
    out += e.Id;
    out += ',';
    out += e.Password;
    EndLine(out, crlf);
  }
}

void WriteCom4Data(std::string& out, const ZtcpExtRecord& r, bool crlf) {
  const int count =
      r.OutRemoteCount > 0 && r.OutRemoteCount <= kOutRemoteEntries ? r.OutRemoteCount : kOutRemoteEntries;
  for (int i = 0; i < count; ++i) {
    const OutRemoteEntry& e = r.OutRemote[static_cast<std::size_t>(i)];
    if (IsOutRemoteEntryEmpty(e)) continue;
    out += "out_remote=";
    out += std::to_string(i + 1);
    out += ',';
    out += e.Phone;
    out += ',';
    out += FormatOctets(e.Address);
    out += ',';
    out += e.Port;
    out += ',';
    out += GetCom5DataString(0, e.AuthMethod);
    out += ',';
    out += e.AuthId;
    out += ',';
    out += GetCom5DataString(1, e.AddrComp);
    out += ",";
    out += GetCom5DataString(2, e.HdrComp);
    out += ",";
    out += GetCom5DataString(3, e.MagicNumber);
    out += ",";
    out += GetCom5DataString(4, e.OutIpMode);
    out += ',';
    out += e.AuthPassword;
    if (r.FileVersion == 3) {
      out += ',';
      out += e.KobId;
      out += ',';
      out += e.KobPassword;
    }
    EndLine(out, crlf);
  }
}

void WriteExpParamText(std::string& out, const ZtcpExtRecord& r, bool crlf) {
  WriteCom3Data(out, r, crlf);
  WriteCom4Data(out, r, crlf);
}

PackageReadStats ReadCom3Data(ZtcpExtRecord& r, std::string_view text) {
  PackageReadStats st;
  std::string line;
  std::size_t pos = 0;
  std::vector<std::string_view> f;
  std::string_view key, value;
  while (ReadKeyLine(text, pos, line, key, value)) {
    if (key.starts_with("in_opt")) {
      const bool ok = SplitFields(value, 6, f) && StoreInOpt(r, key.substr(6), f[0], f[1], f[2], f[3], f[4], f[5]);
      Count(st, ok);
    } else if (key == "in_auth") {
      const bool ok = SplitFields(value, 3, f) && StoreInAuth(r, f[0], f[1], f[2]);
      Count(st, ok);
    } else if (key.starts_with("in_auth")) {
      Count(st, false);
    }
  }
  return st;
}

PackageReadStats ReadCom4Data(ZtcpExtRecord& r, std::string_view text) {
  PackageReadStats st;
  bool v3 = false;
  std::string line;
  std::size_t pos = 0;
  std::vector<std::string_view> f;
  std::string_view key, value;
  while (ReadKeyLine(text, pos, line, key, value)) {
    if (Trim(key) == "filever") {
      v3 = Trim(value) == "3";
      r.FileVersion = v3 ? 3 : 1;
      ++st.stored;
    } else if (key == "out_remote") {
      const bool ok = SplitFields(value, v3 ? 13 : 11, f) && StoreOutRemote(r, f, v3);
      Count(st, ok);
    } else if (key.starts_with("out_remote")) {
      Count(st, false);
    }
  }
  return st;
}

void LoadExpParamText(ZtcpExtRecord& r, std::string_view text) {
  ClearZtcpRecord(r);
  ReadCom3Data(r, text);
  ReadCom4Data(r, text);
  r.InOptFlag = -1;
  r.OutRemoteFlag = -1;
}

bool PerseCom3And4Data(ZtcpExtRecord& r, const std::vector<std::string>& fields) {
  if (fields.empty()) return false;
  if (fields[0] == "in_opt") {
    if (fields.size() < 8) return false;
    return StoreInOpt(r, fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7]);
  }
  if (fields[0] == "in_auth") {
    if (fields.size() < 4) return false;
    return StoreInAuth(r, fields[1], fields[2], fields[3]);
  }
  return false;
}

bool PerseCom4Data(ZtcpExtRecord& r, const std::vector<std::string>& fields, std::int16_t version) {
  const bool v3 = version == 3;
  bool stored = false;
  if (!fields.empty() && fields[0] == "out_remote") {
    std::vector<std::string_view> f;
    for (std::size_t i = 1; i < fields.size(); ++i) f.emplace_back(fields[i]);
    stored = StoreOutRemote(r, f, v3);
  }
  r.FileVersion = v3 ? 3 : 1;
  return stored;
}

void ApplySetupFileItems(ZtcpExtRecord& r, const std::vector<std::vector<std::string>>& items) {
  std::int16_t version = 0;
  for (const auto& item : items) {
    if (item.empty()) continue;
    if (item[0] == "filever") {
      version = item.size() > 2 && item[2] == "3" ? 3 : 0;
    } else if (item[0] == "in_opt" || item[0] == "in_auth") {
      PerseCom3And4Data(r, item);
    } else if (item[0] == "out_remote") {
      PerseCom4Data(r, item, version);
    }
  }
}

void WriteCusText(std::string& out, const std::vector<std::string>& lines, bool crlf) {
  if (crlf) out += "filever=2\r\n";
  for (const std::string& l : lines) {
    if (l.empty()) continue;
    out += l;
    EndLine(out, crlf);
  }
  if (crlf) out += "filever=2\r\n";
}

std::vector<std::string> CusTextLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  std::string line;
  while (NextPackageLine(text, pos, line)) lines.push_back(line);
  // Every line read ends with its line end, the last one too: the text box
  // shows it, and what is typed at the end starts a line of its own.
  if (!lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace kiptel

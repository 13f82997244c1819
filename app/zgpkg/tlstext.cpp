/*
 * Turns a ZtlsExtRecord into key=value text and back. The writers append to the caller's string.
 * On the way in, package text goes line by line through ForEachParamLine and ParseParamLine, while
 * setup-file items arrive already split at ApplyTlsSetupItems. Both ways end in the same Store
 * functions for remotes, server certificates and revocation lists, which check the numbers of a
 * line before they change the record. Reading stops at the first refused line, and what the lines
 * before it stored stays in the record.
 */
#include "app/zgpkg/tlstext.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "app/zgpkg/text.h"

namespace kiptel {
namespace {

void EndLine(std::string& out, bool crlf) { out += crlf ? "\r\n" : "\n"; }
const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// Strips spaces only, so a tab stays. The result points into the caller's text and is valid only
// as long as that text is.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A decimal number with an optional leading "-" in [lo, hi].
bool ParseSigned(std::string_view text, long long lo, long long hi, long long& value) {
  // The length limit counts the sign and leading zeros too. An empty text is refused here, so
  // callers that allow one must replace it first.
  if (text.empty() || text.size() > 19) return false;
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Comparing `end` with the end of the text refuses trailing characters: "12a" parses as 12 but
  // stops at the "a". `value` is written only after every check has passed.
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  value = v;
  return true;
}

bool ParseInt16(std::string_view text, std::int16_t& out) {
  long long v = 0;
  if (!ParseSigned(text, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max(), v))
    return false;
  out = static_cast<std::int16_t>(v);
  return true;
}

bool ParseInt32(std::string_view text, std::int32_t& out) {
  long long v = 0;
  if (!ParseSigned(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), v))
    return false;
  out = static_cast<std::int32_t>(v);
  return true;
}

// "ccert" + three digits (more when the number needs them), or "NONE".
std::string ClientCertText(std::int16_t n) {
  // 0 is the record's "no certificate". 7 gives "ccert007" and 1234 gives "ccert1234"; a negative
  // number is not padded.
  if (n == 0) return "NONE";
  std::string digits = std::to_string(n);
  if (n > 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return "ccert" + digits;
}

// The client-certificate number of "ccertNNN" (the text from its sixth
// character on) when the text ends in a digit, else 0 ("NONE").
bool ParseClientCert(std::string_view text, std::int16_t& out) {
  if (text.empty() || text.back() < '0' || text.back() > '9') {
    out = 0;
    return true;
  }
  // "ccert007" passes "007" on and yields 7. The size test keeps substr inside the text and
  // refuses a short text that ends in a digit, such as "12".
  return text.size() > 5 && ParseInt16(text.substr(5), out);
}

// The remote entry of one out_remote line: number, phone, address, port,
// client certificate. False (nothing stored) when a field breaks the format.
// An empty port (an entry of an earlier program version, whose sheet kept
// the box empty) is the default port.
bool StoreTlsRemote(ZtlsExtRecord& r, std::string_view number, std::string_view phone, std::string_view address,
                    std::string_view port, std::string_view cert) {
  // Everything is parsed into locals first, so a refused line leaves the entry as it was.
  int n = 0;
  Octets octets{};
  std::int32_t portValue = 0;
  std::int16_t certValue = 0;
  if (TrimBlanks(port).empty()) port = kTlsDefaultRemotePort;
  if (!ParseDecimal(number, 1, kTlsRemoteEntries, n) || !ParseOctets(address, octets) ||
      !ParseInt32(port, portValue) || !ParseClientCert(cert, certValue))
    return false;
  // Entry numbers count from 1 and the table from 0. A second line with the same number replaces
  // the first.
  TlsRemoteEntry& e = r.Remote[static_cast<std::size_t>(n - 1)];
  e.Number = static_cast<std::int16_t>(n);
  e.Phone = std::string(phone);
  e.Address = octets;
  // The port is rebuilt from its number, which drops leading zeros: "00443" is stored as "443".
  e.Port = std::to_string(portValue);
  e.ClientCert = certValue;
  return true;
}

bool StoreScert(ZtlsExtRecord& r, int block, std::string_view erase, std::string_view passphrase,
                std::string_view clientAuth, std::string_view version) {
  int v = 0;
  // The block is checked before it becomes an index, and the version is held to 0 to 255 so that
  // the cast to 8 bits below loses nothing.
  if (block < 1 || block > 2 || !ParseDecimal(version, 0, 255, v)) return false;
  ServerCertBlock& b = r.ServerCertBlocks[static_cast<std::size_t>(block - 1)];
  // Erase is inverted: 0 means ON, as WriteTlsParamText expects. Any text other than exactly "ON"
  // counts as off.
  b.Erase = erase == "ON" ? 0 : 1;
  b.Passphrase = std::string(passphrase);
  // ClientAuth and TlsVersion belong to the whole record, though both scert lines carry them; the
  // line read last decides.
  r.ClientAuth = clientAuth == "ON" ? -1 : 0;
  r.TlsVersion = static_cast<std::uint8_t>(v);
  return true;
}

bool StoreServerCert(ZtlsExtRecord& r, std::string_view value) {
  int v = 0;
  if (!ParseDecimal(value, 1, 2, v)) return false;
  // The text counts certificates from 1 and the record from 0: "2" is stored as 1, and the writer
  // adds the 1 again.
  r.ServerCert = static_cast<std::int16_t>(v - 1);
  return true;
}

// The interval is read whole (the sheet takes 10 to 65535 minutes), in the
// package as in a setup file.
bool StoreCrl(ZtlsExtRecord& r, int entry, std::string_view url, std::string_view interval, std::string_view server,
              std::string_view client) {
  std::int32_t minutes = 0;
  if (entry < 1 || entry > kTlsCrlEntries) return false;
  if (!ParseInt32(interval, minutes)) return false;
  CrlEntry& c = r.Crl[static_cast<std::size_t>(entry - 1)];
  c.Url = std::string(url);
  c.Interval = minutes;
  // Bit 0 is the server switch and bit 1 the client switch: "OFF","ON" gives 2 and "ON","ON" gives
  // 3. WriteCrlText tests the same bits.
  c.Target = static_cast<std::int16_t>((server == "ON" ? 1 : 0) + (client == "ON" ? 2 : 0));
  return true;
}

// Applies `f` to every line of `text` with the key of its own or of the line
// before (see ParseParamLine); false as soon as `f` or the split refuses one.
template <typename F>
bool ForEachParamLine(std::string_view text, F&& f) {
  // Key and number outlive the loop pass so that a line without "=" can use those of the line
  // before.
  std::string key;
  std::optional<int> number;
  std::size_t pos = 0;
  std::string line;
  while (NextPackageLine(text, pos, line)) {
    if (line.empty()) {
      // An empty line ends the continuation. The old number may stay, because it is not used until
      // a new key sets both.
      key.clear();
      continue;
    }
    ParamLine p = ParseParamLine(line);
    if (p.numberTooLarge) return false;
    if (p.hasKey) {
      key = p.key;
      number = p.number;
    }
    // Values that come before any key have nothing to belong to and are passed over without
    // failing the text.
    if (key.empty()) continue;
    if (!f(key, number, p.values)) return false;
  }
  return true;
}

// No bounds check: callers must test the size of `v` first.
std::string_view Value(const std::vector<std::string>& v, std::size_t i) { return v[i]; }

}  // namespace

void WriteTlsParamText(std::string& out, const ZtlsExtRecord& r, bool crlf, bool package) {
  // The readers differ in the key they know: ReadTlsParamText takes "filever" and passes
  // "tlsfilever" over, ApplyTlsSetupItems the reverse.
  out += package ? "filever=" : "tlsfilever=";
  out += std::to_string(r.TlsFileVersion);
  EndLine(out, crlf);
  out += "server_cert=" + std::to_string(r.ServerCert + 1);
  EndLine(out, crlf);
  for (int c = 1; c <= 2; ++c) {
    const ServerCertBlock& b = r.ServerCertBlocks[static_cast<std::size_t>(c - 1)];
    out += "scert" + std::to_string(c) + "=";
    out += OnOff(b.Erase == 0);
    out += ',';
    out += b.Passphrase;
    out += ',';
    out += OnOff(r.ClientAuth != 0);
    out += ',';
    out += std::to_string(r.TlsVersion);
    EndLine(out, crlf);
  }
  for (int p = 0; p < kTlsRemoteEntries; ++p) {
    if (IsTlsRemoteEntryEmpty(r, p)) continue;
    const TlsRemoteEntry& e = r.Remote[static_cast<std::size_t>(p)];
    // An entry without a port goes out with the default port, which its
    // readers (and the device) take as a number.
    const std::string port = e.Port.empty() ? std::string(kTlsDefaultRemotePort) : e.Port;
    // The line carries the entry's own Number, not its place in the loop, and StoreTlsRemote files
    // the entry by that number.
    out += "out_remote=" + std::to_string(e.Number) + "," + e.Phone + "," + FormatOctets(e.Address) + "," + port +
           "," + ClientCertText(e.ClientCert);
    EndLine(out, crlf);
  }
}

void WriteCrlText(std::string& out, const ZtlsExtRecord& r, bool crlf) {
  for (int i = 0; i < kTlsCrlEntries; ++i) {
    const CrlEntry& c = r.Crl[static_cast<std::size_t>(i)];
    if (c.Url.empty()) continue;
    // The number is the table position, so gaps survive: URLs in the first and third entries give
    // crl1 and crl3, which read back into the same places.
    out += "crl" + std::to_string(i + 1) + "=" + c.Url + "," + std::to_string(c.Interval) + ",";
    out += OnOff((c.Target & 1) != 0);
    out += ',';
    out += OnOff((c.Target & 2) != 0);
    EndLine(out, crlf);
  }
}

void WriteCipherSuitesText(std::string& out, const ZtlsExtRecord& r, bool crlf) {
  for (const CipherSuite& s : r.ServerCertBlocks[0].Suites) {
    // These lines have no number, so a skipped entry leaves no gap: suites in the first and third
    // entries read back as the first and second.
    if (s.SuiteName.empty()) continue;
    out += "ciphersuite=" + s.SuiteName + ",";
    out += OnOff(s.Selected != 0);
    EndLine(out, crlf);
  }
}

void WriteTlsSetupText(std::string& out, const ZtlsExtRecord& r, bool crlf) {
  WriteTlsParamText(out, r, crlf, false);
  WriteCrlText(out, r, crlf);
  WriteCipherSuitesText(out, r, crlf);
}

std::optional<cfgfile::PackageTextFault> ZtlsSetupTextFault(const ZtlsExtRecord& r) {
  // Runs the real setup-file writer, so the check sees the very lines a save would produce.
  std::string text;
  WriteTlsSetupText(text, r, true);
  return cfgfile::FirstPackageTextFault(text);
}

ParamLine ParseParamLine(std::string_view line) {
  ParamLine p;
  std::string_view rest = line;
  // The first "=" ends the key, but the last one starts the values: "a=b=c,d" gives key "a" with
  // values "c" and "d".
  const std::size_t eq = line.find('=');
  if (eq != std::string_view::npos) {
    p.hasKey = true;
    const std::string_view before = line.substr(0, eq);
    const std::string_view head = TrimBlanks(before);
    std::size_t n = 0;
    while (n < head.size() && head[head.size() - 1 - n] >= '0' && head[head.size() - 1 - n] <= '9') ++n;
    if (n == 0) {
      p.key = std::string(head);
    } else {
      // "crl1=x" gives key "crl" and number 1. "crl1 =x" keeps the key "crl1", which ReadCrlText
      // does not know and passes over.
      const std::string_view digits = head.substr(head.size() - n);
      std::int16_t number = 0;
      // Five digits are enough for a 16-bit number: 32767 is accepted, while 32768 or a
      // zero-padded "000001" sets numberTooLarge, which makes ForEachParamLine give up.
      if (digits.size() <= 5 && ParseInt16(digits, number)) {
        p.number = number;
      } else {
        p.numberTooLarge = true;
      }
      // The key is cut by the length before "=" with its blanks: a blank
      // before the "=" leaves a digit in the key (as the board's reader does).
      p.key = std::string(TrimBlanks(head.substr(0, before.size() - n)));
    }
    // The values come after the last "=" of the line.
    rest = line.substr(line.rfind('=') + 1);
    // "key=" yields no values at all, not one empty value; the readers' size tests rely on this.
    if (rest.empty()) return p;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = rest.find(',', start);
    // Empty values are kept so that later ones hold their positions: "a,,b" gives "a", "" and "b".
    p.values.emplace_back(TrimBlanks(rest.substr(start, comma == std::string_view::npos ? rest.npos : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return p;
}

bool ReadTlsParamText(ZtlsExtRecord& r, std::string_view text) {
  return ForEachParamLine(text, [&r](const std::string& key, const std::optional<int>& number,
                                     const std::vector<std::string>& v) {
    if (key == "filever") return !v.empty() && ParseInt16(Value(v, 0), r.TlsFileVersion);
    if (key == "server_cert") return !v.empty() && StoreServerCert(r, Value(v, 0));
    // A plain "scert" without a number is refused, as the number selects the block. Values beyond
    // the fourth are ignored.
    if (key == "scert") return number && v.size() >= 4 && StoreScert(r, *number, v[0], v[1], v[2], v[3]);
    if (key == "out_remote") return v.size() >= 5 && StoreTlsRemote(r, v[0], v[1], v[2], v[3], v[4]);
    return true;  // any other key is passed over
  });
}

bool ReadCrlText(ZtlsExtRecord& r, std::string_view text) {
  return ForEachParamLine(text, [&r](const std::string& key, const std::optional<int>& number,
                                     const std::vector<std::string>& v) {
    if (key != "crl") return true;
    return number && v.size() >= 4 && StoreCrl(r, *number, v[0], v[1], v[2], v[3]);
  });
}

bool ReadCipherSuitesText(ZtlsExtRecord& r, int block, std::string_view text) {
  if (block < 1 || block > 2) return false;
  auto& suites = r.ServerCertBlocks[static_cast<std::size_t>(block - 1)].Suites;
  // Counts the suites across lines, since their order alone decides the entry each one goes to.
  std::size_t k = 0;
  return ForEachParamLine(text, [&](const std::string& key, const std::optional<int>&,
                                    const std::vector<std::string>& v) {
    if (key != "ciphersuite") return true;
    // The table bound is tested before the write, so one line too many fails the whole text.
    if (k >= suites.size() || v.size() < 2) return false;
    suites[k++] = CipherSuite{v[0], static_cast<std::int16_t>(v[1] == "ON" ? -1 : 0)};
    return true;
  });
}

bool ApplyTlsSetupItems(ZtlsExtRecord& r, const std::vector<std::vector<std::string>>& items) {
  std::size_t suite = 0;
  for (const auto& it : items) {
    if (it.empty()) continue;
    const std::string& key = it[0];
    int index = 0;
    // For out_remote the second text is the entry number, which StoreTlsRemote parses itself. An
    // index of 0 is refused later by StoreScert and StoreCrl, which count from 1.
    if (it.size() > 1 && key != "out_remote") ParseDecimal(it[1], 0, 99, index);
    // Stays true for an unknown key, so such items are passed over.
    bool ok = true;
    if (key == "tlsfilever") {
      ok = it.size() > 2 && ParseInt16(it[2], r.TlsFileVersion);
    } else if (key == "server_cert") {
      ok = it.size() > 2 && StoreServerCert(r, it[2]);
    } else if (key == "scert") {
      ok = it.size() > 5 && StoreScert(r, index, it[2], it[3], it[4], it[5]);
    } else if (key == "crl") {
      ok = it.size() > 5 && StoreCrl(r, index, it[2], it[3], it[4], it[5]);
    } else if (key == "ciphersuite") {
      ok = it.size() > 3 && suite < static_cast<std::size_t>(kTlsSuiteEntries);
      if (ok) {
        const CipherSuite s{it[2], static_cast<std::int16_t>(it[3] == "ON" ? -1 : 0)};
        // Both blocks get the same list, unlike in ReadCipherSuitesText, which fills one. Entries
        // after the last suite read keep their old values.
        for (auto& b : r.ServerCertBlocks) b.Suites[suite] = s;
        ++suite;
      }
    } else if (key == "out_remote") {
      // The fields start at 1 here, not at 2, because this item has no separate index.
      ok = it.size() > 5 && StoreTlsRemote(r, it[1], it[2], it[3], it[4], it[5]);
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace kiptel

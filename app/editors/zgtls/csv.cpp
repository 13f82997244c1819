/*
 * Turns the remote table into CSV lines and back. Line writes an entry and LineEntry parses one
 * under the import's rules; UnreadableEntry feeds the first into the second to find an entry that
 * would not survive the trip. ExportTlsRemoteCsv does not make that check itself, so a caller has
 * to ask UnreadableEntry first. The import carries one list of used numbers through its lines to
 * catch duplicates.
 */
#include "app/editors/zgtls/csv.h"

#include "app/editors/zgtls/remote.h"
#include "app/zgpkg/text.h"
#include "platform/cp932.h"

#include <array>
#include <optional>
#include <sstream>
#include <vector>

namespace kiptel::zgtls {

namespace {

constexpr int kFields = 5;
constexpr std::string_view kCertPrefix = "ccert";

// Gives at least one part and keeps empty ones: "1,,3" gives three. The parts are views into the
// line and stay valid only as long as its text does.
std::vector<std::string_view> Split(std::string_view line, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t p = line.find(sep, start);
    parts.push_back(line.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start));
    if (p == std::string_view::npos) return parts;
    start = p + 1;
  }
}

bool IsPhoneText(std::string_view t) {
  if (t.empty() || t.size() > kPhoneMax) return false;
  for (char c : t)
    if (!(c >= '0' && c <= '9') && c != '/') return false;
  return true;
}

// Four parts separated by "." (text after a fourth "." is not looked at),
// each CSV-safe and a decimal number 0 to 255.
bool ParseAddress(std::string_view t, Octets& out) {
  const auto parts = Split(t, '.');
  if (parts.size() < 4) return false;
  for (std::size_t k = 0; k < 4; ++k) {
    int v = 0;
    // out may already hold earlier octets when a later part fails; LineEntry then drops the whole
    // entry.
    if (!IsCsvText(parts[k]) || !ParseDecimal(parts[k], 0, 255, v)) return false;
    out[k] = static_cast<std::uint8_t>(v);
  }
  return true;
}

// "ccert" and the certificate number 0 to 500; "NONE" (the grid's word for
// no certificate) stands for 0.
bool ParseCert(std::string_view t, std::int16_t& out) {
  if (t == "NONE") {
    out = 0;
    return true;
  }
  int v = 0;
  // The prefix test must come first: taking the text from position 5 would throw if it were
  // shorter than five bytes.
  if (t.substr(0, kCertPrefix.size()) != kCertPrefix ||
      !ParseDecimal(t.substr(kCertPrefix.size()), 0, kClientCertItems - 1, v))
    return false;
  out = static_cast<std::int16_t>(v);
  return true;
}

// One line checked: the entry of its number; nullopt when it breaks a rule.
// `named` keeps the numbers of the lines before it.
std::optional<TlsRemoteEntry> LineEntry(std::string_view line, std::vector<bool>& named) {
  if (HasControlByte(line)) return std::nullopt;  // a byte no key types, a NUL among them
  const auto f = Split(line, ',');
  if (f.size() != kFields) return std::nullopt;
  for (const auto& field : f)
    if (!IsCsvText(field)) return std::nullopt;
  const auto n = RemoteNumber(f[0]);
  if (!n || named[static_cast<std::size_t>(*n - 1)]) return std::nullopt;
  TlsRemoteEntry e;
  int port = 0;
  if (!IsPhoneText(f[1]) || !ParseAddress(f[2], e.Address) || !ParseDecimal(f[3], 1, 65535, port) ||
      !ParseCert(f[4], e.ClientCert))
    return std::nullopt;
  e.Number = static_cast<std::int16_t>(*n);
  e.Phone = std::string(f[1]);
  // The port is kept as the text of the field; the parsed value only proves the range.
  e.Port = std::string(f[3]);
  // Marked only after every check, so a refused line uses up no number.
  named[static_cast<std::size_t>(*n - 1)] = true;
  return e;
}

// The number written comes from the table position i, not from e.Number.
std::string Line(int i, const TlsRemoteEntry& e) {
  return std::to_string(i + 1) + "," + e.Phone + "," + FormatOctets(e.Address) + "," + e.Port + "," +
         ClientCertName(e.ClientCert);
}

}  // namespace

bool IsCsvText(std::string_view cp932) {
  for (char c : cp932) {
    const auto b = static_cast<unsigned char>(c);
    if (b == ',' || b == '"' || b == '\'') return false;
    if (b >= 0x80 && !Cp932IsHalfWidthKana(b)) return false;  // a double-byte lead or no character
    // Of the half-width range A1 to DF this leaves A1 to A5, B0, DE and DF.
    if ((b >= 0xA6 && b <= 0xAF) || (b >= 0xB1 && b <= 0xDD)) return false;
  }
  return true;
}

CsvText ExportTlsRemoteCsv(const ZtlsExtRecord& r) {
  CsvText out;
  for (int i = 0; i < kTlsRemoteEntries; ++i) {
    if (IsTlsRemoteEntryEmpty(r, i) != 0) continue;
    out.text += Line(i, r.Remote[static_cast<std::size_t>(i)]) + "\r\n";
    ++out.lines;
  }
  return out;
}

int UnreadableEntry(const ZtlsExtRecord& r) {
  for (int i = 0; i < kTlsRemoteEntries; ++i) {
    if (IsTlsRemoteEntryEmpty(r, i) != 0) continue;
    const TlsRemoteEntry& e = r.Remote[static_cast<std::size_t>(i)];
    // A fresh list for each entry, so its line is judged alone.
    std::vector<bool> named(kTlsRemoteEntries, false);
    const auto back = LineEntry(Line(i, e), named);
    if (!back || back->Phone != e.Phone || back->Address != e.Address || back->Port != e.Port ||
        back->ClientCert != e.ClientCert)
      return i + 1;
  }
  return 0;
}

CsvImport ImportTlsRemoteCsv(ZtlsExtRecord& r, std::string_view text) {
  std::vector<TlsRemoteEntry> table(kTlsRemoteEntries);
  for (int i = 0; i < kTlsRemoteEntries; ++i) table[static_cast<std::size_t>(i)] = DefaultTlsRemoteRecord(i);
  std::vector<bool> named(kTlsRemoteEntries, false);
  std::size_t pos = 0;
  std::string line;
  // The number of the line about to be read, one ahead of the lines accepted: three good lines
  // leave it at 4, and the result says 3.
  int counter = 1;
  while (NextTableLine(text, pos, line)) {
    // The version is tested per line, so a text that yields no line succeeds with 0 lines and sets
    // the whole table to defaults.
    const auto entry = r.TlsFileVersion == 1 ? LineEntry(line, named) : std::nullopt;
    if (!entry) return {false, 0, counter};
    table[static_cast<std::size_t>(entry->Number - 1)] = *entry;
    ++counter;
  }
  r.Remote = std::move(table);
  return {true, counter - 1, 0};
}

std::string CsvExportedText(int lines) {
  // The digits are plain ASCII, the same in CP932, so only the Japanese parts go through Cp.
  return Cp("正常終了") + "\r\n" + std::to_string(lines) + Cp("件のレコードを出力しました。");
}
std::string CsvImportedText(int lines) {
  return Cp("正常終了") + "\r\n" + std::to_string(lines) + Cp("件のレコードを取得しました。");
}
std::string CsvBadLineText(int line) { return std::to_string(line) + Cp("行目が不正です。"); }
std::string CsvNoFileText() { return "\r" + Cp("該当ファイルが存在しません。") + "\r"; }
std::string CsvWriteFailedText() { return Cp("異常終了"); }

}  // namespace kiptel::zgtls

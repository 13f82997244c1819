/*
 * Turns the Zengin tables into comma-separated lines and reads such lines back. Each export walks
 * its table, skips unused entries and builds one line per entry. An import has ReadLines hand over
 * one line at a time, checks its fields and keeps the results aside; the record's table changes
 * only after the whole text has passed. The `seen` vector carries the entry numbers from line to
 * line within one import. The two Unreadable checks send an exported line through the import's own
 * line parser and compare the result. The exports do not run these checks themselves, so a caller
 * has to ask first.
 */
#include "app/editors/zgtcp/csv.h"

#include "app/editors/zgtcp/common.h"
#include "app/services/textutil.h"
#include "app/setupdata/cfgfile/customtext.h"
#include "app/zgpkg/text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace kiptel::zgtcp {

namespace {

// Both limits count bytes. The checks that use them also demand IsCsvText, which passes
// single-byte characters only, so bytes and characters agree.
constexpr std::size_t kMaxCsvText = 30;
constexpr std::size_t kMaxPhone = 40;
// Shared by the TLS export and import, so a change here also stops older exported files from being
// read.
constexpr std::string_view kCertPrefix = "ccert";

// The fields are views into `line` and are valid only as long as its text; what is kept must be
// copied. One field more than there are commas comes back, empty ones included: "7,," gives "7",
// "" and "", and an empty line gives one empty field. The field counts checked by the callers rely
// on this.
std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> f;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      f.push_back(line.substr(start));
      return f;
    }
    f.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

// A decimal number field: digits with optional blanks around them.
std::optional<int> Number(std::string_view t, int lo, int hi) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  int v = 0;
  if (!ParseDecimal(t, lo, hi, v)) return std::nullopt;
  return v;
}

// A text field (a user ID, a password, a KOB login): CSV-safe, at most 30
// characters, and no text the setup file would take for a section of its
// own ("[END_USER]"): the table could not be saved with it.
bool CsvText(std::string_view t) {
  return IsCsvText(t) && t.size() <= kMaxCsvText && !cfgfile::HoldsSectionName(t);
}

// An empty phone number fails as well, because IsDigitSlashText wants at least one character.
bool Phone(std::string_view t) { return IsCsvText(t) && t.size() <= kMaxPhone && IsDigitSlashText(t); }

std::optional<Octets> Address(std::string_view t) {
  Octets o{};
  std::size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    std::size_t dot = t.find('.', start);
    if (k < 3 && dot == std::string_view::npos) return std::nullopt;
    // The fourth part runs to the end of the text when no further dot follows.
    if (k == 3 && dot == std::string_view::npos) dot = t.size();
    const std::string_view part = t.substr(start, dot - start);
    const auto v = IsCsvText(part) ? Number(part, 0, 255) : std::nullopt;
    if (!v) return std::nullopt;
    o[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(*v);
    start = dot + 1;
  }
  return o;
}

// Leading zeros are skipped before the range check: "00080" is checked as 80, while "000" has no
// other digit and is refused. Blanks are refused, unlike in the address. The callers store the
// text as it was written, zeros included.
bool Port(std::string_view t) {
  if (!IsCsvText(t) || !IsDigitText(t)) return false;
  const std::size_t nonZero = t.find_first_not_of('0');
  int v = 0;
  return nonZero != std::string_view::npos && ParseDecimal(t.substr(nonZero), 1, 65535, v);
}

// The entry number of column 1: 1..`count`, not seen before.
std::optional<int> EntryNumber(std::string_view t, int count, std::vector<bool>& seen, bool csvSafe) {
  // `csvSafe` is off for the authentication table and on for both remote tables.
  if (t.empty() || (csvSafe && !IsCsvText(t))) return std::nullopt;
  const auto n = Number(t, 1, count);
  // `n` runs from 1 to `count` and indexes `seen` directly, so the vector needs `count` + 1
  // elements; element 0 stays unused.
  if (!n || seen[static_cast<std::size_t>(*n)]) return std::nullopt;
  // The number counts as used before the other fields of the line are checked. That does no harm,
  // since a line failing later ends the import.
  seen[static_cast<std::size_t>(*n)] = true;
  return n;
}

// Reads every line of `text` through `line`, which stores a good line into
// the staging table and returns false for a bad one.
template <typename StoreLine>
CsvImportResult ReadLines(std::string_view text, StoreLine&& storeLine) {
  // Until a result is set this stands for a failed read with no line number. Text that yields no
  // line at all ends as ok with 0 lines, and the authentication and outgoing-remote imports then
  // reset their tables.
  CsvImportResult r;
  std::string line;
  std::size_t pos = 0;
  int counter = 1;
  while (NextTableLine(text, pos, line)) {
    // A byte no key types (a NUL among them) makes the line bad: the value
    // it would cut or carry is not the one in the file.
    if (HasControlByte(line) || !storeLine(std::string_view(line))) {
      // Reading stops at the first bad line, so later ones are neither checked nor reported, and
      // `lines` stays 0.
      r.badLine = counter;
      return r;
    }
    ++counter;
  }
  r.ok = true;
  // The counter starts at 1 and stands one past the last good line: after three lines it is 4, and
  // 3 is reported.
  r.lines = counter - 1;
  return r;
}

// One line of format 1: the entry of its number (index, contents); nullopt
// for a bad line. `seen` keeps the numbers of the lines before it.
std::optional<std::pair<std::size_t, InAuthEntry>> AuthLineEntry(std::string_view line, std::vector<bool>& seen) {
  const auto f = Split(line);
  if (f.size() != 3) return std::nullopt;
  const auto n = EntryNumber(f[0], kInAuthEntries, seen, false);
  if (!n || !CsvText(f[1]) || !CsvText(f[2])) return std::nullopt;
  // The texts are copied here because the fields point into the line buffer that ReadLines reuses.
  // The entry number 1 becomes index 0.
  return std::make_pair(static_cast<std::size_t>(*n - 1), InAuthEntry{kInAuthUsed, std::string(f[1]), std::string(f[2])});
}

// One line of format 2: the default entry of its number with the line's
// fields stored as the slot allows; nullopt for a bad line.
std::optional<std::pair<std::size_t, OutRemoteEntry>> RemoteLineEntry(std::string_view line, bool v3, bool twoWay,
                                                                      std::vector<bool>& seen) {
  const auto f = Split(line);
  // Fields by position: 0 number, 1 phone, 2 address, 3 port, 4 method, 5 user ID, 6 to 9 the four
  // choices, 10 password, and with version 3 also 11 KOB ID and 12 KOB password. A line of the
  // other version's length is refused.
  if (f.size() != (v3 ? 13u : 11u)) return std::nullopt;
  const auto n = EntryNumber(f[0], kOutRemoteEntries, seen, true);
  if (!n || !Phone(f[1])) return std::nullopt;
  const auto address = Address(f[2]);
  if (!address || !Port(f[3])) return std::nullopt;
  // List 0 of GetCom5DataIndex holds the method words; a negative index means the word is not in
  // the list.
  const int method = GetCom5DataIndex(0, f[4]);
  if (method < 0 || !CsvText(f[5])) return std::nullopt;
  std::array<int, 4> flags{};
  for (int k = 0; k < 4; ++k) {
    // Field 6 is looked up in list 1, and so on up to field 9 in list 4. RemoteLine writes the
    // same lists in the same order, and the two must change together.
    flags[static_cast<std::size_t>(k)] = GetCom5DataIndex(k + 1, f[static_cast<std::size_t>(6 + k)]);
    if (flags[static_cast<std::size_t>(k)] < 0) return std::nullopt;
  }
  if (!CsvText(f[10])) return std::nullopt;
  // With one-way authentication a filled user ID or password makes the line bad; it is not
  // silently dropped.
  if (!twoWay && (!f[5].empty() || !f[10].empty())) return std::nullopt;
  if (v3 && (!CsvText(f[11]) || !CsvText(f[12]))) return std::nullopt;
  const auto index = static_cast<std::size_t>(*n - 1);
  // Starting from the default record gives every member the line does not set a defined value,
  // among them the user ID and password with one-way authentication.
  OutRemoteEntry e = DefaultOutRemoteRecord(static_cast<int>(index));
  // The number is kept as text just as written: " 7" goes to index 6 but stays " 7" here.
  // SameRemote leaves it out of the comparison for that reason.
  e.Number = std::string(f[0]);
  e.Phone = std::string(f[1]);
  e.Address = *address;
  e.Port = std::string(f[3]);
  e.AuthMethod = static_cast<std::uint8_t>(method);
  e.AddrComp = static_cast<std::uint8_t>(flags[0]);
  e.HdrComp = static_cast<std::uint8_t>(flags[1]);
  e.MagicNumber = static_cast<std::uint8_t>(flags[2]);
  e.OutIpMode = static_cast<std::uint8_t>(flags[3]);
  if (twoWay) {
    e.AuthId = std::string(f[5]);
    e.AuthPassword = std::string(f[10]);
  }
  if (v3) {
    e.KobId = std::string(f[11]);
    e.KobPassword = std::string(f[12]);
  }
  return std::make_pair(index, std::move(e));
}

// Nothing is quoted or escaped, so a comma inside the ID shifts the fields. UnreadableAuthEntry
// finds such entries.
std::string AuthLine(int i, const InAuthEntry& e) { return std::to_string(i + 1) + "," + e.Id + "," + e.Password; }

// The user ID and password go out only where they apply (two-way
// authentication): the import takes them only there.
std::string RemoteLine(int i, const OutRemoteEntry& e, bool v3, bool twoWay) {
  // Gives both branches of the conditionals below a string object to refer to, so no temporary
  // copy is made.
  const std::string none;
  std::string line = std::to_string(i + 1) + "," + e.Phone + "," + FormatOctets(e.Address) + "," + e.Port + "," +
                     std::string(GetCom5DataString(0, e.AuthMethod)) + "," + (twoWay ? e.AuthId : none) + "," +
                     std::string(GetCom5DataString(1, e.AddrComp)) + "," +
                     std::string(GetCom5DataString(2, e.HdrComp)) + "," +
                     std::string(GetCom5DataString(3, e.MagicNumber)) + "," +
                     std::string(GetCom5DataString(4, e.OutIpMode)) + "," + (twoWay ? e.AuthPassword : none);
  if (v3) line += "," + e.KobId + "," + e.KobPassword;
  return line;
}

// What the import of a remote line keeps of an entry, its number aside
// (the export writes the entry's place).
bool SameRemote(const OutRemoteEntry& a, const OutRemoteEntry& b, bool v3, bool twoWay) {
  // With one-way authentication a leftover user ID or password in the entry is no difference,
  // because the line leaves both blank. KOB texts count only with version 3, the one format that
  // carries them.
  return a.Phone == b.Phone && a.Address == b.Address && a.Port == b.Port && a.AuthMethod == b.AuthMethod &&
         a.AddrComp == b.AddrComp && a.HdrComp == b.HdrComp && a.MagicNumber == b.MagicNumber &&
         a.OutIpMode == b.OutIpMode && (!twoWay || (a.AuthId == b.AuthId && a.AuthPassword == b.AuthPassword)) &&
         (!v3 || (a.KobId == b.KobId && a.KobPassword == b.KobPassword));
}

// The stored count may be larger than the table really is; the smaller of the two keeps the loops
// inside the vector.
int AuthEntries(const ZtcpExtRecord& ext) { return std::min<int>(ext.InAuthCount, static_cast<int>(ext.InAuth.size())); }
int RemoteEntries(const ZtcpExtRecord& ext) {
  return std::min<int>(ext.OutRemoteCount, static_cast<int>(ext.OutRemote.size()));
}

}  // namespace

// ---- export ----------------------------------------------------------------------

std::string ExportAuthCsv(const ZtcpExtRecord& ext, int& count) {
  std::string out;
  count = 0;
  for (int i = 0; i < AuthEntries(ext); ++i) {
    const InAuthEntry& e = ext.InAuth[static_cast<std::size_t>(i)];
    // Skipped entries still use up their number: with entries 0 and 2 in use the lines are
    // numbered 1 and 3, and an import puts them back in the same places.
    if (IsInAuthEntryFree(e)) continue;
    out += AuthLine(i, e) + "\r\n";
    ++count;
  }
  return out;
}

std::string ExportRemoteCsv(const ZtcpExtRecord& ext, int& count, bool twoWay) {
  std::string out;
  count = 0;
  for (int i = 0; i < RemoteEntries(ext); ++i) {
    const OutRemoteEntry& e = ext.OutRemote[static_cast<std::size_t>(i)];
    if (IsOutRemoteEntryEmpty(e)) continue;
    // The version test must match the one in ImportRemoteCsv, which decides how many fields a line
    // needs.
    out += RemoteLine(i, e, ext.FileVersion == 3, twoWay) + "\r\n";
    ++count;
  }
  return out;
}

int UnreadableAuthEntry(const ZtcpExtRecord& ext) {
  for (int i = 0; i < AuthEntries(ext); ++i) {
    const InAuthEntry& e = ext.InAuth[static_cast<std::size_t>(i)];
    if (IsInAuthEntryFree(e)) continue;
    const std::string line = AuthLine(i, e);
    // A fresh `seen` for each entry, so every line is judged alone and no number counts as a
    // duplicate.
    std::vector<bool> seen(kInAuthEntries + 1);
    // The control-byte test is repeated here because in an import ReadLines makes it before the
    // line parser is called.
    const auto back = HasControlByte(line) ? std::nullopt : AuthLineEntry(line, seen);
    // An ID "a,b" gives four fields and no entry, so its number is returned. The same happens to a
    // used entry past the 3,000th, whose number the parser refuses.
    if (!back || back->second.Id != e.Id || back->second.Password != e.Password) return i + 1;
  }
  return 0;
}

int UnreadableRemoteEntry(const ZtcpExtRecord& ext, bool twoWay) {
  const bool v3 = ext.FileVersion == 3;
  for (int i = 0; i < RemoteEntries(ext); ++i) {
    const OutRemoteEntry& e = ext.OutRemote[static_cast<std::size_t>(i)];
    if (IsOutRemoteEntryEmpty(e)) continue;
    const std::string line = RemoteLine(i, e, v3, twoWay);
    std::vector<bool> seen(kOutRemoteEntries + 1);
    const auto back = HasControlByte(line) ? std::nullopt : RemoteLineEntry(line, v3, twoWay, seen);
    // The comparison also catches a line that parses but comes back with a different value.
    if (!back || !SameRemote(back->second, e, v3, twoWay)) return i + 1;
  }
  return 0;
}

std::string ExportTlsRemoteCsv(const ZtlsExtRecord& ext, int& count) {
  std::string out;
  count = 0;
  for (int i = 0; i < kTlsRemoteEntries && i < static_cast<int>(ext.Remote.size()); ++i) {
    if (IsTlsRemoteEntryEmpty(ext, i) != 0) continue;
    const TlsRemoteEntry& e = ext.Remote[static_cast<std::size_t>(i)];
    // Certificate 0 is written with the prefix like the others, not as "NONE", though the import
    // reads that word as 0 too.
    out += std::to_string(i + 1) + "," + e.Phone + "," + FormatOctets(e.Address) + "," + e.Port + "," +
           std::string(kCertPrefix) + NumToText(static_cast<std::int16_t>(e.ClientCert), 3, false) + "\r\n";
    ++count;
  }
  return out;
}

// ---- import ----------------------------------------------------------------------

CsvImportResult ImportAuthCsv(std::string_view text, ZtcpExtRecord& ext) {
  // Every line is checked first (each entry number once); the table takes
  // them only when all are good: the listed entries emptied, then the lines'
  // entries stored; those past them (entry 3,001) are kept.
  std::vector<std::pair<std::size_t, InAuthEntry>> staged;
  std::vector<bool> seen(kInAuthEntries + 1);
  const CsvImportResult r = ReadLines(text, [&](std::string_view line) {
    auto entry = AuthLineEntry(line, seen);
    // Lines are collected in file order, which need not be ascending; each carries its own index.
    if (entry) staged.push_back(std::move(*entry));
    return entry.has_value();
  });
  if (!r.ok) return r;
  // A line numbered past the end of the table still has to be well formed and is counted, but is
  // not stored.
  const std::size_t listed = std::min<std::size_t>(kInAuthEntries, ext.InAuth.size());
  for (std::size_t i = 0; i < listed; ++i) ext.InAuth[i] = InAuthEntry{};
  for (auto& [i, entry] : staged)
    if (i < listed) ext.InAuth[i] = std::move(entry);
  return r;
}

CsvImportResult ImportRemoteCsv(std::string_view text, ZtcpExtRecord& ext, bool twoWay) {
  std::vector<OutRemoteEntry> staged(ext.OutRemote.size());
  // Every place starts as its default, so entries the file does not mention are reset by a
  // successful import.
  for (std::size_t i = 0; i < staged.size(); ++i) staged[i] = DefaultOutRemoteRecord(static_cast<int>(i));
  const bool v3 = ext.FileVersion == 3;
  std::vector<bool> seen(kOutRemoteEntries + 1);
  const CsvImportResult r = ReadLines(text, [&](std::string_view line) {
    auto entry = RemoteLineEntry(line, v3, twoWay, seen);
    if (entry && entry->first < staged.size()) staged[entry->first] = std::move(entry->second);
    return entry.has_value();
  });
  if (r.ok) {
    // The staging table has the size of the old one, so the count kept beside it in the record
    // still fits.
    ext.OutRemote = std::move(staged);
    ext.OutRemoteFlag = -1;
  }
  return r;
}

CsvImportResult ImportTlsRemoteCsv(std::string_view text, ZtlsExtRecord& ext) {
  std::vector<TlsRemoteEntry> staged(ext.Remote.size());
  for (std::size_t i = 0; i < staged.size(); ++i) staged[i] = DefaultTlsRemoteRecord(static_cast<int>(i));
  std::vector<bool> seen(kTlsRemoteEntries + 1);
  const CsvImportResult r = ReadLines(text, [&](std::string_view line) {
    // Tested per line, so with another version the first line is reported as bad, while a text
    // without lines still passes.
    if (ext.TlsFileVersion != 1) return false;
    const auto f = Split(line);
    if (f.size() != 5) return false;
    const auto n = EntryNumber(f[0], kTlsRemoteEntries, seen, true);
    if (!n || !Phone(f[1])) return false;
    const auto address = Address(f[2]);
    if (!address || !Port(f[3]) || !IsCsvText(f[4])) return false;
    // Stays empty for any other word and for a number out of range: "ccert12" gives 12, "ccert501"
    // makes the line bad.
    std::optional<int> cert;
    if (f[4] == "NONE") cert = 0;
    else if (f[4].substr(0, kCertPrefix.size()) == kCertPrefix) cert = Number(f[4].substr(kCertPrefix.size()), 0, 500);
    if (!cert) return false;
    TlsRemoteEntry& e = staged[static_cast<std::size_t>(*n - 1)];
    e.Number = static_cast<std::int16_t>(*n);
    e.Phone = std::string(f[1]);
    e.Address = *address;
    e.Port = std::string(f[3]);
    e.ClientCert = static_cast<std::int16_t>(*cert);
    return true;
  });
  if (r.ok) ext.Remote = std::move(staged);
  return r;
}

// ---- messages --------------------------------------------------------------------

std::string CsvExportedText(int count) { return "正常終了\r\n" + std::to_string(count) + "件のレコードを出力しました。"; }
// `count` is the `lines` of a successful import, which ReadLines leaves at 0 when a line was bad.
std::string CsvImportedText(int count) { return "正常終了\r\n" + std::to_string(count) + "件のレコードを取得しました。"; }
std::string CsvBadLineText(int line) { return std::to_string(line) + "行目が不正です。"; }
std::string_view CsvNoFileText() { return "\r該当ファイルが存在しません。\r"; }
std::string_view CsvFailedText() { return "異常終了"; }
std::string_view CsvWritingText() { return "ｾｯﾄｱｯﾌﾟ情報書込中"; }
std::string_view CsvReadingText() { return "ｾｯﾄｱｯﾌﾟ情報読込中"; }

}  // namespace kiptel::zgtcp

#include "app/zgpkg/text.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>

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

// The fields of a package line after its entry number, as the writer puts
// them and the readers take them back: texts as they stand, addresses as
// "a.b.c.d", options as the text of their index in an in list (a text not in
// the list reads as index 0) or an out list (a text not in it rejects the
// line). A field names one member; the other two stay null.
template <class Entry>
struct Field {
  std::string Entry::*text = nullptr;
  Octets Entry::*address = nullptr;
  std::uint8_t Entry::*option = nullptr;
  int list = 0;
  bool outList = false;
};

template <class Entry>
constexpr Field<Entry> TextField(std::string Entry::*m) {
  return {.text = m};
}
template <class Entry>
constexpr Field<Entry> AddressField(Octets Entry::*m) {
  return {.address = m};
}
template <class Entry>
constexpr Field<Entry> InOption(int list, std::uint8_t Entry::*m) {
  return {.option = m, .list = list};
}
template <class Entry>
constexpr Field<Entry> OutOption(int list, std::uint8_t Entry::*m) {
  return {.option = m, .list = list, .outList = true};
}

using In = InOptEntry;
using Out = OutRemoteEntry;

constexpr Field<In> kInOptFields[] = {
    InOption(0, &In::AuthMethod),  InOption(1, &In::AddrComp),  InOption(2, &In::HdrComp),
    InOption(3, &In::MagicNumber), AddressField(&In::RemoteIp), InOption(4, &In::RemoteIpUse),
};
constexpr Field<InAuthEntry> kInAuthFields[] = {TextField(&InAuthEntry::Id), TextField(&InAuthEntry::Password)};
// File version 1 writes and reads the first 10, version 3 all 12.
constexpr Field<Out> kOutRemoteFields[] = {
    TextField(&Out::Phone),         AddressField(&Out::Address),     TextField(&Out::Port),
    OutOption(0, &Out::AuthMethod), TextField(&Out::AuthId),         OutOption(1, &Out::AddrComp),
    OutOption(2, &Out::HdrComp),    OutOption(3, &Out::MagicNumber), OutOption(4, &Out::OutIpMode),
    TextField(&Out::AuthPassword),  TextField(&Out::KobId),          TextField(&Out::KobPassword),
};
constexpr std::size_t kOutRemoteFieldsV1 = 10;

std::span<const Field<Out>> OutRemoteFields(bool v3) {
  return std::span(kOutRemoteFields).first(v3 ? std::size(kOutRemoteFields) : kOutRemoteFieldsV1);
}

// Writes the fields of `e`, each after a comma but the first.
template <class Entry>
void WriteFields(std::string& out, const Entry& e, std::span<const Field<Entry>> fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field<Entry>& f = fields[i];
    if (i > 0) out += ',';
    if (f.text)
      out += e.*f.text;
    else if (f.address)
      out += FormatOctets(e.*f.address);
    else if (f.option)
      out += f.outList ? GetCom5DataString(f.list, e.*f.option) : GetCom3DataString(f.list, e.*f.option);
  }
}

template <class Entry>
int OptionIndex(const Field<Entry>& f, std::string_view value) {
  return f.outList ? GetCom5DataIndex(f.list, value) : GetCom3DataIndex(f.list, value);
}

// Stores `values` (one per field, further ones ignored) into `e`; false, and
// `e` as it was, when a value is missing or does not read.
template <class Entry>
bool StoreFields(Entry& e, std::span<const std::string_view> values, std::span<const Field<Entry>> fields) {
  if (values.size() < fields.size()) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    Octets octets{};
    if (fields[i].address && !ParseOctets(values[i], octets)) return false;
    if (fields[i].option && OptionIndex(fields[i], values[i]) < 0) return false;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Field<Entry>& f = fields[i];
    if (f.text)
      e.*f.text = std::string(values[i]);
    else if (f.address)
      ParseOctets(values[i], e.*f.address);
    else if (f.option)
      e.*f.option = static_cast<std::uint8_t>(OptionIndex(f, values[i]));
  }
  return true;
}

// The entry lines. `number` is the channel or entry number as written,
// `values` the fields after it.
bool StoreInOpt(ZtcpExtRecord& r, std::string_view number, std::span<const std::string_view> values, bool) {
  int n = 0;
  return ParseDecimal(number, 1, kZgChannelCount, n) &&
         StoreFields<In>(r.InOpt[static_cast<std::size_t>(n - 1)], values, kInOptFields);
}

bool StoreInAuth(ZtcpExtRecord& r, std::string_view number, std::span<const std::string_view> values, bool) {
  int n = 0;
  if (!ParseDecimal(number, 1, kInAuthTableSize, n)) return false;
  InAuthEntry& e = r.InAuth[static_cast<std::size_t>(n - 1)];
  if (!StoreFields<InAuthEntry>(e, values, kInAuthFields)) return false;
  e.Used = kInAuthUsed;
  return true;
}

bool StoreOutRemote(ZtcpExtRecord& r, std::string_view number, std::span<const std::string_view> values, bool v3) {
  int n = 0;
  if (!ParseDecimal(number, 1, kOutRemoteEntries, n)) return false;
  OutRemoteEntry& e = r.OutRemote[static_cast<std::size_t>(n - 1)];
  if (!StoreFields<Out>(e, values, OutRemoteFields(v3))) return false;
  e.Number = std::string(number);
  return true;
}

// A kind of entry line: its key, where its number stands (right after the
// key, or as the first value), how many values a text line is cut into with
// file version 1 and 3 (the last one keeps its commas) and how it is stored.
struct EntryLine {
  std::string_view key;
  bool numberInKey = false;
  std::size_t textValues = 0;
  std::size_t textValuesV3 = 0;
  bool (*store)(ZtcpExtRecord& r, std::string_view number, std::span<const std::string_view> values, bool v3) = nullptr;
};

constexpr EntryLine kInOptLine{"in_opt", true, std::size(kInOptFields), std::size(kInOptFields), StoreInOpt};
constexpr EntryLine kInAuthLine{"in_auth", false, 1 + std::size(kInAuthFields), 1 + std::size(kInAuthFields),
                                StoreInAuth};
constexpr EntryLine kOutRemoteLine{"out_remote", false, 1 + kOutRemoteFieldsV1, 1 + std::size(kOutRemoteFields),
                                   StoreOutRemote};

// A text line of `kind` whose key begins with the kind's key: true when
// stored. A key with more after it than the channel number does not read.
bool StoreTextLine(ZtcpExtRecord& r, const EntryLine& kind, std::string_view key, std::string_view value, bool v3) {
  std::vector<std::string_view> f;
  if (!SplitFields(value, v3 ? kind.textValuesV3 : kind.textValues, f)) return false;
  if (kind.numberInKey) return kind.store(r, key.substr(kind.key.size()), f, v3);
  if (key != kind.key) return false;
  return kind.store(r, f[0], std::span(f).subspan(1), v3);
}

// A line split by the setup-file reader: {key, number, values...}.
bool StoreSplitLine(ZtcpExtRecord& r, const EntryLine& kind, const std::vector<std::string>& fields, bool v3) {
  if (fields.size() < 2 || fields[0] != kind.key) return false;
  const std::vector<std::string_view> values(fields.begin() + 2, fields.end());
  return kind.store(r, fields[1], values, v3);
}

// "key=" and the entry number, then the comma before the fields.
void WriteNumbered(std::string& out, const EntryLine& kind, int number) {
  out += kind.key;
  out += '=';
  out += std::to_string(number);
  out += ',';
}

// Hands each "key=value" line of `text` (lines without '=' are passed over)
// to `line`, which answers whether it stored the line, or nothing for a key
// it does not read.
template <class Line>
PackageReadStats ReadKeyLines(std::string_view text, Line line) {
  PackageReadStats st;
  std::string buffer;
  std::size_t pos = 0;
  while (NextPackageLine(text, pos, buffer)) {
    const std::string_view entry(buffer);
    const std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    if (const std::optional<bool> stored = line(entry.substr(0, eq), entry.substr(eq + 1)))
      ++(*stored ? st.stored : st.rejected);
  }
  return st;
}

}  // namespace

namespace {

// What the device library's text reader takes of `text` at `pos` in one
// call: the line up to and including its line feed, at most `maxBytes` of
// it; `pos` moves past it. Then, with `cutAtNul`, the line ends at its first
// NUL, as a C string does; only after that are the trailing CR and LF
// removed, so that a CR just before a NUL goes with the line end and no
// value read keeps a CR at its end (a writer's line end after it would not
// read back). False at the end of the text.
bool TakeLine(std::string_view text, std::size_t& pos, std::string& line, std::size_t maxBytes, bool cutAtNul) {
  line.clear();
  if (pos >= text.size()) return false;
  std::size_t end = text.find('\n', pos);
  end = end == std::string_view::npos ? text.size() : end + 1;
  if (end - pos > maxBytes) end = pos + maxBytes;
  std::string_view piece = text.substr(pos, end - pos);
  pos = end;
  if (cutAtNul) piece = piece.substr(0, piece.find('\0'));
  while (!piece.empty() && (piece.back() == '\n' || piece.back() == '\r')) piece.remove_suffix(1);
  line.assign(piece);
  return true;
}

}  // namespace

bool NextTableLine(std::string_view text, std::size_t& pos, std::string& line) {
  return TakeLine(text, pos, line, kMaxLineBytes, false);
}

bool NextPackageLine(std::string_view text, std::size_t& pos, std::string& line) {
  return TakeLine(text, pos, line, kMaxLineBytes, true);
}

bool HasControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
  });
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
    out += kInOptLine.key;
    out += std::to_string(n + 1);
    out += '=';
    WriteFields<In>(out, r.InOpt[static_cast<std::size_t>(n)], kInOptFields);
    EndLine(out, crlf);
  }
  const int count = r.InAuthCount > 0 && r.InAuthCount <= kInAuthTableSize ? r.InAuthCount : kInAuthEntries;
  for (int i = 0; i < count; ++i) {
    const InAuthEntry& e = r.InAuth[static_cast<std::size_t>(i)];
    if (IsInAuthEntryFree(e)) continue;
    WriteNumbered(out, kInAuthLine, i + 1);
    WriteFields<InAuthEntry>(out, e, kInAuthFields);
    EndLine(out, crlf);
  }
}

void WriteCom4Data(std::string& out, const ZtcpExtRecord& r, bool crlf) {
  const int count =
      r.OutRemoteCount > 0 && r.OutRemoteCount <= kOutRemoteEntries ? r.OutRemoteCount : kOutRemoteEntries;
  for (int i = 0; i < count; ++i) {
    const OutRemoteEntry& e = r.OutRemote[static_cast<std::size_t>(i)];
    if (IsOutRemoteEntryEmpty(e)) continue;
    WriteNumbered(out, kOutRemoteLine, i + 1);
    WriteFields(out, e, OutRemoteFields(r.FileVersion == 3));
    EndLine(out, crlf);
  }
}

void WriteExpParamText(std::string& out, const ZtcpExtRecord& r, bool crlf) {
  WriteCom3Data(out, r, crlf);
  WriteCom4Data(out, r, crlf);
}

std::optional<cfgfile::PackageTextFault> ZtcpSetupTextFault(const ZtcpExtRecord& r) {
  std::string text;
  WriteExpParamText(text, r, true);
  return cfgfile::FirstPackageTextFault(text);
}

PackageReadStats ReadCom3Data(ZtcpExtRecord& r, std::string_view text) {
  return ReadKeyLines(text, [&](std::string_view key, std::string_view value) -> std::optional<bool> {
    for (const EntryLine* kind : {&kInOptLine, &kInAuthLine})
      if (key.starts_with(kind->key)) return StoreTextLine(r, *kind, key, value, false);
    return std::nullopt;
  });
}

PackageReadStats ReadCom4Data(ZtcpExtRecord& r, std::string_view text) {
  bool v3 = false;
  return ReadKeyLines(text, [&](std::string_view key, std::string_view value) -> std::optional<bool> {
    if (Trim(key) == "filever") {
      v3 = Trim(value) == "3";
      r.FileVersion = v3 ? 3 : 1;
      return true;
    }
    if (key.starts_with(kOutRemoteLine.key)) return StoreTextLine(r, kOutRemoteLine, key, value, v3);
    return std::nullopt;
  });
}

void LoadExpParamText(ZtcpExtRecord& r, std::string_view text) {
  ClearZtcpRecord(r);
  ReadCom3Data(r, text);
  ReadCom4Data(r, text);
  r.InOptFlag = -1;
  r.OutRemoteFlag = -1;
}

bool PerseCom3And4Data(ZtcpExtRecord& r, const std::vector<std::string>& fields) {
  return StoreSplitLine(r, kInOptLine, fields, false) || StoreSplitLine(r, kInAuthLine, fields, false);
}

bool PerseCom4Data(ZtcpExtRecord& r, const std::vector<std::string>& fields, std::int16_t version) {
  const bool v3 = version == 3;
  const bool stored = StoreSplitLine(r, kOutRemoteLine, fields, v3);
  r.FileVersion = v3 ? 3 : 1;
  return stored;
}

void ApplySetupFileItems(ZtcpExtRecord& r, const std::vector<std::vector<std::string>>& items) {
  std::int16_t version = 0;
  for (const auto& item : items) {
    if (item.empty()) continue;
    if (item[0] == "filever") {
      version = item.size() > 2 && item[2] == "3" ? 3 : 0;
    } else if (item[0] == kInOptLine.key || item[0] == kInAuthLine.key) {
      PerseCom3And4Data(r, item);
    } else if (item[0] == kOutRemoteLine.key) {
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
  // Every line whole, however long: a line the box took comes back as it
  // was typed, through the setup file and through the board.
  while (TakeLine(text, pos, line, std::string_view::npos, true)) lines.push_back(line);
  // Every line read ends with its line end, the last one too: the text box
  // shows it, and what is typed at the end starts a line of its own.
  if (!lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace kiptel

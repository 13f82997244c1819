// The custom-protocol text in a setup file; see customtext.h.
#include "app/setupdata/cfgfile/customtext.h"

#include "app/services/errmsg.h"
#include "app/setupdata/cfgfile/items.h"
#include "platform/cp932.h"

#include <algorithm>
#include <map>

namespace kiptel::cfgfile {
namespace {

constexpr std::string_view kMarker = "filever=2";
constexpr std::size_t kNamedColumns = 64;

// The section names of the file, as the readers look for them: "[" and the
// name, upper case, blanks aside.
constexpr std::string_view kSectionNames[] = {"[BEGIN_USER", "[END_USER", "[BEGIN_SETUP", "[END_SETUP"};

// The line the way the readers compare it at its loosest: letters in upper
// case, half-width and full-width blanks and tabs left out. The readers
// compare bytes, so a trail byte that is a letter or "[" counts as one.
std::string Loosest(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t len = std::max<std::size_t>(Cp932CharLength(line, i), 1);
    if (len == 2 && line[i] == '\x81' && line[i + 1] == '\x40') {
      i += len;
      continue;
    }
    for (std::size_t k = i; k < i + len; ++k) {
      const char c = line[k];
      if (c == ' ' || c == '\t') continue;
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    i += len;
  }
  return out;
}

// The secrets of the package lines a setup file carries: the line's key
// (its number aside) and the field from which on the line holds one.
struct SecretFields {
  std::string_view key;
  int from;
};
constexpr SecretFields kSecretFields[] = {
    {"in_auth", 3},      // the password, the rest of the line
    {"out_remote", 11},  // the authentication password, the KOB login (TCP/IP, which alone has these fields)
    {"scert", 2},        // the passphrase of a server certificate
};

// The field `field` (0: the line as a whole) of a line keyed `key` holds a secret.
bool SecretField(std::string_view key, int field) {
  key = key.substr(0, key.find('='));
  while (!key.empty() && key.back() >= '0' && key.back() <= '9') key.remove_suffix(1);
  for (const SecretFields& s : kSecretFields)
    if (key == s.key) return field == 0 || field >= s.from;
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number of digits alone (at most four: an entry of a table); 0 beyond.
int Number(std::string_view digits) {
  if (digits.empty() || digits.size() > 4) return 0;
  int n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// A text shown in a message: a CR as a blank, cut after kNamedColumns.
std::string Named(std::string_view raw) {
  std::string text(raw);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  const std::string_view shown = Cp932TruncateToWidth(text, kNamedColumns);
  return std::string(shown) + (shown.size() < text.size() ? "..." : "");
}

// A line that names a section where the readers look for one (FindSection:
// before any ";"): "[BEGIN_SETUP_" a slot's section, "[BEGIN_USER]" the user
// information.
bool Names(std::string_view line, std::string_view name) {
  return line.substr(0, line.find(';')).find(name) != std::string_view::npos;
}

// The first line of a section opens a custom one: its first item, as the
// section reader takes it, is PROTCOLKIND with the value 82.
bool OpensCustomSection(std::string_view line) {
  ItemReader items(line);
  std::string item;
  if (!items.Next(item)) return false;
  const KeyItem k = SplitItem(item);
  return k.key == "PROTCOLKIND" && DecimalValue(k.value) == std::optional<std::int64_t>(82);
}

// A line of the packages: its first item's key is one of theirs.
bool IsPackageLine(std::string_view line) {
  ItemReader items(line);
  std::string item;
  return items.Next(item) && IsPackageKey(SplitItem(item).key);
}

// Where `line`, a line ForEachLine gave of `data`, starts, and where the
// line after it starts (past its line end).
std::size_t Begin(std::string_view data, std::string_view line) {
  return static_cast<std::size_t>(line.data() - data.data());
}
std::size_t Next(std::string_view data, std::string_view line) {
  std::size_t end = Begin(data, line) + line.size();
  if (end < data.size()) end += (data[end] == '\r' && end + 1 < data.size() && data[end + 1] == '\n') ? 2 : 1;
  return end;
}

}  // namespace

bool IsPackageKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {"in_opt", "in_auth", "out_remote", "tlsfilever",
                                               "server_cert", "scert", "crl", "ciphersuite"};
  return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

bool HoldsSectionName(std::string_view text) {
  const std::string loose = Loosest(text);
  for (std::string_view name : kSectionNames)
    if (loose.find(name) != std::string::npos) return true;
  return false;
}

std::string FreeTextMessage(std::string_view field, std::string_view text) {
  return GetErrMsg(kCodeFreeTextSectionName) + "\r\n" + std::string(field) + Cp("：") + Named(text);
}

std::string HiddenTextMessage(std::string_view field) {
  return GetErrMsg(kCodeFreeTextSectionName) + "\r\n" + std::string(field);
}

std::optional<std::string> BoxTextRefusal(std::string_view caption, std::string_view text, bool hidden) {
  if (!HoldsSectionName(text)) return std::nullopt;
  return hidden ? HiddenTextMessage(caption) : FreeTextMessage(caption, text);
}

std::optional<PackageTextFault> FirstPackageTextFault(std::string_view lines) {
  std::optional<PackageTextFault> fault;
  std::map<std::string, int, std::less<>> seen;  // lines so far of each key, its number aside
  ForEachLine(lines, [&fault, &seen](std::string_view line) {
    const std::size_t eq = line.find('=');
    PackageTextFault f;
    f.key = std::string(BlankTrimmed(line.substr(0, eq == std::string_view::npos ? 0 : eq)));
    f.name = f.key;
    while (!f.name.empty() && IsDigit(f.name.back())) f.name.pop_back();
    const int ordinal = ++seen[f.name];
    if (!HoldsSectionName(line)) return true;
    std::string_view rest = eq == std::string_view::npos ? line : line.substr(eq + 1);
    // The field that holds the name; the line itself when no one field does
    // (a name the key runs into).
    f.text = std::string(line);
    // A line whose entry number is its first value is named with it
    // ("in_auth=1"), as the file shows it.
    const std::string_view first = rest.substr(0, rest.find(','));
    const std::string_view keyNumber = std::string_view(f.key).substr(f.name.size());
    if (!f.key.empty() && !first.empty() && first.size() < rest.size() &&
        std::all_of(first.begin(), first.end(), IsDigit)) {
      f.key += "=" + std::string(first);
      f.entry = Number(first);
    } else {
      f.entry = keyNumber.empty() ? ordinal : Number(keyNumber);
    }
    for (int n = 1;; ++n) {
      const std::size_t comma = rest.find(',');
      const std::string_view value = rest.substr(0, comma);
      if (HoldsSectionName(value)) {
        f.field = n;
        f.text = std::string(value);
        break;
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    f.hidden = SecretField(f.key, f.field);
    fault = std::move(f);
    return false;
  });
  return fault;
}

std::string PackageTextMessage(const PackageTextFault& fault) {
  std::string field = fault.key;
  if (fault.field > 0) field += Cp("の") + std::to_string(fault.field) + Cp("番目の項目");
  return fault.hidden ? HiddenTextMessage(field) : FreeTextMessage(field, fault.text);
}

CustomLineCheck CheckCustomLines(const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view rest = lines[i];
    for (;;) {
      const std::size_t cr = rest.find('\r');
      const std::string_view piece = rest.substr(0, cr);
      if (BlankTrimmed(piece) == kMarker) return {CustomLineFault::Marker, static_cast<int>(i)};
      if (HoldsSectionName(piece)) return {CustomLineFault::SectionLine, static_cast<int>(i)};
      if (cr == std::string_view::npos) break;
      rest.remove_prefix(cr + 1);
    }
  }
  return {};
}

std::int32_t CustomLineCode(const CustomLineCheck& check) {
  switch (check.fault) {
    case CustomLineFault::Marker: return kCodeCustomMarkerLine;
    case CustomLineFault::SectionLine: return kCodeCustomSectionLine;
    case CustomLineFault::None: break;
  }
  return 0;
}

std::string CustomLineMessage(const std::vector<std::string>& lines, const CustomLineCheck& check) {
  const std::int32_t code = CustomLineCode(check);
  if (code == 0 || check.line < 0 || static_cast<std::size_t>(check.line) >= lines.size()) return {};
  return GetErrMsg(code) + "\r\n" + std::to_string(check.line + 1) + Cp("行目：") +
         Named(lines[static_cast<std::size_t>(check.line)]);
}

std::string CustomTextRefusal(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&lines](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return CustomLineMessage(lines, CheckCustomLines(lines));
}

SetupFileLayout LayOutSetupFile(std::string_view data) {
  SetupFileLayout out;
  enum class At { Outside, Section, Text, User } at = At::Outside;
  At afterUser = At::Outside;
  bool userSeen = false;
  int userLines = 0;
  bool firstLine = false;  // the next line is the first of the current section
  auto end = [&out, &at](std::size_t where, SectionEnd how) {
    SectionSpan& s = out.sections.back();
    if (at == At::Text) {
      s.textEnd = where;
      out.hidden.emplace_back(s.textFirst, where);
    }
    s.end = where;
    s.endedBy = how;
    at = At::Outside;
  };
  ForEachLine(data, [&](std::string_view line) {
    const std::size_t begin = Begin(data, line);
    const std::size_t next = Next(data, line);
    if (at == At::User) {
      if (line != "[END_USER]" && userLines < 3 && line.find(',') != std::string_view::npos) {
        out.hidden.emplace_back(begin, begin + line.size());
        ++userLines;
        return true;
      }
      at = afterUser;  // this line is what it says
    }
    const std::string_view trimmed = BlankTrimmed(line);
    if (at == At::Text) {
      // (its closing line, or an empty line: the text ends unclosed, and
      // the section with it)
      if (trimmed != kMarker && !line.empty()) return true;
      SectionSpan& s = out.sections.back();
      s.textEnd = begin;
      s.textClosed = !line.empty();
      out.hidden.emplace_back(s.textFirst, begin);
      at = At::Section;
      if (line.empty()) end(next, SectionEnd::EmptyLine);
      return true;
    }
    // (a line of the packages is its section's, hidden as the texts are)
    if (at == At::Section && !firstLine && IsPackageLine(line)) {
      out.hidden.emplace_back(begin, begin + line.size());
      return true;
    }
    const bool slot = Names(line, "[BEGIN_SETUP_");
    const bool user = Names(line, "[BEGIN_USER]");
    if (slot || user) {
      if (at == At::Section) end(begin, SectionEnd::Header);
      if (slot) {
        SectionSpan s;
        s.header = begin;
        s.body = next;
        out.sections.push_back(s);
        at = At::Section;
        firstLine = true;
      }
      if (user && !userSeen) {
        userSeen = true;
        afterUser = at;
        at = At::User;
      }
      return true;
    }
    if (at != At::Section) return true;
    SectionSpan& s = out.sections.back();
    if (trimmed.empty()) {
      end(next, SectionEnd::EmptyLine);
    } else if (firstLine) {
      s.custom = OpensCustomSection(line);
    } else if (s.custom && !s.hasText && trimmed == kMarker) {
      s.hasText = true;
      s.textFirst = next;
      at = At::Text;
    }
    firstLine = false;
    return true;
  });
  if (at == At::Section || at == At::Text) end(data.size(), SectionEnd::Data);
  return out;
}

std::string HideFreeTexts(std::string_view data, const SetupFileLayout& layout) {
  std::string out(data);
  for (const auto& [from, to] : layout.hidden)
    for (std::size_t i = from; i < to && i < out.size(); ++i)
      if (out[i] != '\r' && out[i] != '\n') out[i] = ' ';
  return out;
}

std::string HideFreeTexts(std::string_view data) { return HideFreeTexts(data, LayOutSetupFile(data)); }

std::optional<std::string> CustomTextOf(std::string_view data, const SectionSpan& section) {
  if (!section.custom || !section.hasText || !section.textClosed) return std::nullopt;
  std::string text;
  ForEachLine(data.substr(section.textFirst, section.textEnd - section.textFirst), [&text](std::string_view line) {
    text += line.substr(0, line.find('\0'));
    text += "\r\n";
    return true;
  });
  return text;
}

std::optional<std::string> CustomTextOf(std::string_view data, std::size_t sectionStart) {
  for (const SectionSpan& s : LayOutSetupFile(data).sections)
    if (s.body == sectionStart) return CustomTextOf(data, s);
  return std::nullopt;
}

}  // namespace kiptel::cfgfile

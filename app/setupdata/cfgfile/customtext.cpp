// The custom-protocol text in a setup file; see customtext.h.
#include "app/setupdata/cfgfile/customtext.h"

#include "app/services/errmsg.h"
#include "app/setupdata/cfgfile/items.h"
#include "platform/cp932.h"

#include <algorithm>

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

// A text shown in a message: a CR as a blank, cut after kNamedColumns.
std::string Named(std::string_view raw) {
  std::string text(raw);
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  const std::string_view shown = Cp932TruncateToWidth(text, kNamedColumns);
  return std::string(shown) + (shown.size() < text.size() ? "..." : "");
}

// A header line of a numbered section, where FindSection looks: before any ";".
bool IsSectionHeader(std::string_view line) {
  return line.substr(0, line.find(';')).find("[BEGIN_SETUP_") != std::string_view::npos;
}

struct TextSpan {
  std::size_t sectionStart;  // the section's body: the position after its header line
  std::size_t first;         // the first line of the text
  std::size_t end;           // the start of the line that ends it (or the end of the data)
};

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

// Walks the lines of `data` from `from` (the body of a section when
// `inSection`) and hands each text it finds to `found`, which returns false
// to stop the walk.
template <typename F>
void WalkTexts(std::string_view data, std::size_t from, bool inSection, F&& found) {
  enum class At { Outside, Section, Text } at = inSection ? At::Section : At::Outside;
  bool hadText = false;
  std::size_t sectionStart = from;
  TextSpan span{};
  ForEachLine(data.substr(std::min(from, data.size())), [&](std::string_view line) {
    if (at == At::Text) {
      if (BlankTrimmed(line) != kMarker) return true;
      span.end = Begin(data, line);
      at = At::Section;
      return found(span);
    }
    if (IsSectionHeader(line)) {
      at = At::Section;
      hadText = false;
      sectionStart = Next(data, line);
      return true;
    }
    if (at != At::Section) return true;
    const std::string_view trimmed = BlankTrimmed(line);
    if (trimmed.empty()) {
      at = At::Outside;
    } else if (!hadText && trimmed == kMarker) {
      hadText = true;
      at = At::Text;
      span = {sectionStart, Next(data, line), data.size()};
    }
    return true;
  });
  // (a text the data ends in runs to its end)
  if (at == At::Text) found(span);
}

}  // namespace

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
  ForEachLine(lines, [&fault](std::string_view line) {
    if (!HoldsSectionName(line)) return true;
    const std::size_t eq = line.find('=');
    PackageTextFault f;
    f.key = std::string(BlankTrimmed(line.substr(0, eq == std::string_view::npos ? 0 : eq)));
    std::string_view rest = eq == std::string_view::npos ? line : line.substr(eq + 1);
    // The field that holds the name; the line itself when no one field does
    // (a name the key runs into).
    f.text = std::string(line);
    // A line whose entry number is its first value is named with it
    // ("in_auth=1"), as the file shows it.
    const std::string_view first = rest.substr(0, rest.find(','));
    if (!f.key.empty() && !first.empty() && first.size() < rest.size() &&
        std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; }))
      f.key += "=" + std::string(first);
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

std::string HideFreeTexts(std::string_view data) {
  std::string out(data);
  auto blank = [&out](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      if (out[i] != '\r' && out[i] != '\n') out[i] = ' ';
  };
  WalkTexts(data, 0, false, [&blank](const TextSpan& s) {
    blank(s.first, s.end);
    return true;
  });
  // The user information's lines, as ReadUserSection takes them; the writer
  // joins each line's fields with commas, so a line without one (a file
  // whose user section ends early) is left to be what it says.
  if (const std::optional<std::size_t> user = FindSection(out, "BEGIN_USER")) {
    int lines = 0;
    ForEachLine(data.substr(*user), [&](std::string_view line) {
      if (line == "[END_USER]" || lines++ == 3 || line.find(',') == std::string_view::npos) return false;
      blank(Begin(data, line), Begin(data, line) + line.size());
      return true;
    });
  }
  return out;
}

std::optional<std::string> CustomTextOf(std::string_view data, std::size_t sectionStart) {
  // The section's own text: the first the walk from its body finds, when it
  // lies in that section.
  std::optional<TextSpan> own;
  WalkTexts(data, sectionStart, true, [&own, sectionStart](const TextSpan& s) {
    if (s.sectionStart == sectionStart) own = s;
    return false;
  });
  if (!own) return std::nullopt;
  bool custom = false;
  ForEachLine(data.substr(sectionStart, own->first - sectionStart), [&custom](std::string_view line) {
    custom = line == "PROTCOLKIND=82";
    return !custom;
  });
  if (!custom) return std::nullopt;
  std::string text;
  ForEachLine(data.substr(own->first, own->end - own->first), [&text](std::string_view line) {
    text += line.substr(0, line.find('\0'));
    text += "\r\n";
    return true;
  });
  return text;
}

}  // namespace kiptel::cfgfile

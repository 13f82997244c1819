// Ini files with Windows profile semantics; see inifile.h.
#include "platform/inifile.h"

#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/readfile.h"
#include "platform/wipe.h"

#include <algorithm>
#include <utility>

namespace kiptel {
namespace {

// Keeps an ini file as a list of lines and answers look-ups and edits directly on them, so that
// lines it does not understand survive a rewrite. A look-up finds the section's header line first,
// then the key between that header and the next. Both steps use an index of views into the lines,
// built at the first look-up; a change to the lines has to drop it, or the views would dangle. The
// one-shot functions at the end load, look up or set, and save through the same class.
constexpr std::size_t npos = static_cast<std::size_t>(-1);

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// ASCII letters compare without regard to case; the bytes of a two-byte
// CP932 character compare exactly (its trail byte may look like a letter).
bool EqualNoCase(std::string_view a, std::string_view b) {
  // Equal lengths let one index walk both strings and keep the two-byte compare inside b.
  if (a.size() != b.size()) return false;
  // Names are mostly ASCII, compared here at every look-up: a byte below
  // 0x81 is a character of its own without asking the CP932 rules.
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t n = static_cast<unsigned char>(a[i]) < 0x81 ? 1 : Cp932CharLength(a, i);
    if (n == 2) {
      if (a.compare(i, 2, b, i, 2) != 0) return false;
    } else if (Lower(a[i]) != Lower(b[i])) {
      return false;
    }
    i += n;
  }
  return true;
}

// Position of the first `c` that is a character of its own, not the trail
// byte of a two-byte CP932 character; npos when there is none.
std::size_t FindChar(std::string_view s, char c) {
  // ']' is 0x5D, which is also a valid trail byte: in 0x83 0x5D the walk steps over both bytes and
  // sees no bracket. The length is at least 1 inside s, so the loop ends.
  for (std::size_t i = 0; i < s.size(); i += Cp932CharLength(s, i))
    if (s[i] == c) return i;
  return std::string_view::npos;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// The name of a "[name]" header line, or nullopt for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  std::size_t close = FindChar(t, ']');
  if (close == std::string_view::npos) return std::nullopt;
  // Text after the bracket is ignored: "[ a ] x" names "a".
  return Trim(t.substr(1, close - 1));
}

// Key and raw value of a "key=value" line; nullopt for comments and lines
// without "=".
struct KeyLine {
  std::string_view key;
  std::string_view value;
};
std::optional<KeyLine> SplitKeyLine(std::string_view line) {
  std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  // A plain find is enough here: '=' is 0x3D, below the lowest trail byte 0x40. The first one
  // splits, so "a=b=c" is key "a" with value "b=c".
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

std::string Unquote(std::string_view v) {
  // The value was trimmed before this, so blanks inside the quotes survive. The size test leaves a
  // lone quote character as it is.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

}  // namespace

IniFile IniFile::Parse(std::string_view text) {
  IniFile ini;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ini.lines_.emplace_back(line);
    // Reached only when the last line has no line feed; text that ends in one gives no extra empty
    // line.
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return ini;
}

bool IniFile::Load(const std::filesystem::path& path, FileReadStatus* status, int* err) {
  lines_.clear();
  headerCache_.Forget();
  std::string text;
  const FileReadStatus st = ReadRegularFile(path, kMaxIniFileSize, text, err);
  if (status) *status = st;
  // Missing counts as success, which lets WriteProfileString create the file; a caller that must
  // tell the cases apart reads *status.
  if (st == FileReadStatus::Missing) return true;
  if (st != FileReadStatus::Ok) return false;
  *this = Parse(text);
  return true;
}

std::string IniFile::Text() const {
  std::string out;
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

bool IniFile::Save(const std::filesystem::path& path, int* error) const {
  // Settings hold nothing secret: a new file is readable by others, as the
  // files a user creates are.
  return WriteFileAtomic(path, Text(), kSharedFileMode, error);
}

bool IniFile::SavePrivate(const std::filesystem::path& path, int* error) const {
  AtomicFile out(path, 0600, ReplacedMode::New);
  std::string text = Text();
  // The chain stops at the first failure, so Commit runs only after a complete write. The joined
  // text is wiped on either outcome.
  const bool ok = out.Open() && out.Write(text.data(), text.size()) && out.Commit();
  WipeSecret(text);
  if (!ok && error) *error = out.Error();
  return ok;
}

const std::vector<IniFile::Header>& IniFile::Headers() const {
  if (!headerCache_.known) {
    headerCache_.headers.clear();
    // One entry per line, so a line number indexes lines_ and keys alike.
    headerCache_.keys.assign(lines_.size(), std::nullopt);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (auto name = HeaderName(lines_[i])) {
        headerCache_.headers.push_back({i, *name});
      } else if (auto kl = SplitKeyLine(lines_[i])) {
        headerCache_.keys[i] = kl->key;
      }
    }
    headerCache_.known = true;
  }
  return headerCache_.headers;
}

std::size_t IniFile::FindSection(std::string_view section) const {
  std::string_view want = Trim(section);
  for (const Header& h : Headers()) {
    if (EqualNoCase(h.name, want)) return h.line;
  }
  return npos;
}

std::size_t IniFile::SectionEnd(std::size_t header) const {
  const std::vector<Header>& headers = Headers();
  auto next = std::upper_bound(headers.begin(), headers.end(), header,
                               [](std::size_t line, const Header& h) { return line < h.line; });
  return next == headers.end() ? lines_.size() : next->line;
}

std::size_t IniFile::FindKey(std::size_t header, std::string_view key) const {
  std::string_view want = Trim(key);
  // This call also fills headerCache_.keys through Headers(), so it must come before the loop that
  // reads them.
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i) {
    const auto& name = headerCache_.keys[i];
    if (name && EqualNoCase(*name, want)) return i;
  }
  return npos;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
  std::size_t h = FindSection(section);
  if (h == npos) return std::nullopt;
  std::size_t k = FindKey(h, key);
  if (k == npos) return std::nullopt;
  return Unquote(SplitKeyLine(lines_[k])->value);
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::string_view sec = Trim(section);
  std::string_view k = Trim(key);
  // Refuses names that would read back as something else: section "a]b" would parse as "a", key
  // "a=b" as "a", and a key starting with ';' or '[' would not be a key line.
  if (sec.empty() || k.empty() || HasLineBreak(sec) || HasLineBreak(k) || HasLineBreak(value) ||
      FindChar(sec, ']') != std::string_view::npos || k.find('=') != std::string_view::npos || k.front() == ';' ||
      k.front() == '[')
    return false;
  std::size_t h = FindSection(sec);
  // The lines change: the headers and key names are found again.
  struct ForgetAfter {
    // Cleared by the destructor on each return below, after the change; the look-ups before it can
    // still use the index.
    HeaderCache& cache;
    ~ForgetAfter() { cache.Forget(); }
  } forget{headerCache_};
  if (h == npos) {
    std::string header(1, '[');
    header.append(sec);
    header.push_back(']');
    lines_.push_back(std::move(header));
    lines_.push_back(std::string(k) + "=" + std::string(value));
    return true;
  }
  std::size_t at = FindKey(h, k);
  if (at != npos) {
    std::string spelled(SplitKeyLine(lines_[at])->key);
    lines_[at] = spelled + "=" + std::string(value);
    return true;
  }
  // After the last non-blank line of the section.
  std::size_t last = h;
  // Keeps blank lines between sections in place: for "[a]", "x=1", "", "[b]" last becomes 1, and
  // the new key goes in at index 2, before the blank line.
  for (std::size_t i = h + 1, end = SectionEnd(h); i < end; ++i)
    if (!Trim(lines_[i]).empty()) last = i;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last + 1), std::string(k) + "=" + std::string(value));
  return true;
}

bool IniFile::Remove(std::string_view section, std::string_view key) {
  std::size_t h = FindSection(section);
  if (h == npos) return false;
  std::size_t k = FindKey(h, key);
  if (k == npos) return false;
  // A later duplicate now comes into view: with x=1 and x=2 in the section, Get returns "2" after
  // one Remove.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
  headerCache_.Forget();
  return true;
}

std::string GetProfileString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                             std::string_view fallback, std::size_t maxLen) {
  IniFile ini;
  std::string value(fallback);
  if (ini.Load(path)) {
    if (auto v = ini.Get(section, key)) value = *v;
  }
  // The limit applies to the fallback too. A key that is present but empty returns an empty
  // string, not the fallback.
  if (value.size() > maxLen) value.resize(maxLen);
  return value;
}

bool WriteProfileString(const std::filesystem::path& path, std::string_view section, std::string_view key,
                        std::string_view value) {
  IniFile ini;
  // Stopping here keeps a file that exists but could not be read, or is too large, from being
  // replaced by one holding only this key.
  if (!ini.Load(path)) return false;
  if (!ini.Set(section, key, value)) return false;
  return ini.Save(path);
}

}  // namespace kiptel

#include "app/services/pathtext.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/cp932.h"

namespace kiptel {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 character at `pos` (RFC 3629: no overlong
// form, no surrogate, nothing past U+10FFFF); 0 when it is ill-formed.
std::size_t Utf8CharLength(std::string_view s, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(s[pos + i]); };
  const std::uint8_t b = at(0);
  std::size_t n = 0;
  std::uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) n = 2;
  else if (b >= 0xE0 && b <= 0xEF) n = 3, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
  else if (b >= 0xF0 && b <= 0xF4) n = 4, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  if (pos + n > s.size() || at(1) < lo || at(1) > hi) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if ((at(i) & 0xC0) != 0x80) return 0;
  return n;
}

// Length of the kept character (the mark and its UTF-8 character) at `pos`;
// 0 when none starts there (a stray mark is a byte the codec cannot read).
std::size_t KeptCharLength(std::string_view cp932, std::size_t pos) {
  if (pos + 1 >= cp932.size() || cp932[pos] != kKeptCharMark) return 0;
  const std::size_t n = Utf8CharLength(cp932, pos + 1);
  return n > 1 ? 1 + n : 0;
}

}  // namespace

std::string CpKeepingNames(std::string_view utf8) {
  if (std::optional<std::string> whole = Utf8ToCp932(utf8)) return *whole;
  std::string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t n = Utf8CharLength(utf8, pos);
    if (n == 0) {
      out += kKeptCharMark;
      out += kReplacement;
      ++pos;
      continue;
    }
    const std::string_view one = utf8.substr(pos, n);
    if (std::optional<std::string> code = Utf8ToCp932(one)) {
      out += *code;
    } else {
      out += kKeptCharMark;
      out += one;
    }
    pos += n;
  }
  return out;
}

std::string PathText(std::string_view path) { return CpKeepingNames(path); }

std::string PathUtf8(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t n = Utf8CharLength(path, pos);
    if (n == 0) {
      out += kReplacement;
      ++pos;
    } else {
      out += path.substr(pos, n);
      pos += n;
    }
  }
  return out;
}

std::string ShownText(std::string_view cp932) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t pos = cp932.find(kKeptCharMark); pos != std::string_view::npos;
       pos = cp932.find(kKeptCharMark, pos)) {
    // The mark is never a lead or trail byte: it cannot stand inside a
    // CP932 character.
    const std::size_t n = KeptCharLength(cp932, pos);
    if (n == 0) {  // a stray mark: shown as the codec shows a byte it cannot read
      ++pos;
      continue;
    }
    out += Cp932ToUtf8Lossy(cp932.substr(from, pos - from));
    out += cp932.substr(pos + 1, n - 1);
    pos += n;
    from = pos;
  }
  out += Cp932ToUtf8Lossy(cp932.substr(from));
  return out;
}

std::string ShownUnitText(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }

std::string UnitText(std::string_view cp932) {
  // (the mark is no CP932 character: a text that decodes whole holds none)
  if (Cp932IsValid(cp932)) return std::string(cp932);
  std::string out;
  out.reserve(cp932.size());
  for (std::size_t pos = 0; pos < cp932.size();) {
    // As Cp932ToUtf8Lossy reads it: a character that does not decode is its
    // first byte.
    const std::size_t n = Cp932CharLength(cp932, pos);
    const std::string_view one = cp932.substr(pos, n);
    if (Cp932ToUtf8(one)) {
      out += one;
      pos += n;
    } else {
      out += kKeptCharMark;
      out += kReplacement;
      ++pos;
    }
  }
  return out;
}

ShownChar ShownCharAt(std::string_view cp932, std::size_t pos) {
  if (pos >= cp932.size()) return {};
  if (const std::size_t kept = KeptCharLength(cp932, pos)) return {kept, 2};
  const std::size_t n = Cp932CharLength(cp932, pos);
  // As Cp932ToUtf8Lossy reads it: a character that does not decode is its
  // first byte, shown as U+FFFD.
  if (!Cp932ToUtf8(cp932.substr(pos, n))) return {1, 2};
  const auto b = static_cast<std::uint8_t>(cp932[pos]);
  return {n, n == 1 && (b < 0x80 || Cp932IsHalfWidthKana(b)) ? 1 : 2};
}

}  // namespace kiptel

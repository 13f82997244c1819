// Text and number helpers; see textutil.h.
#include "app/services/textutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "app/services/ui_services.h"
#include "platform/cp932.h"

namespace kiptel {
namespace {

// The -1 for a character that is no hex digit is what the callers stop at or refuse the text by.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Fills but never cuts, unlike FixedRight: "1234" at width 3 stays "1234".
std::string ZeroFill(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// Filled on the left to `width` with `fill`, then cut to its last `width` bytes.
std::string FixedRight(std::string s, std::size_t width, char fill) {
  // At width 3 with '0', "7" becomes "007" and "1234" becomes "234", so the result has exactly
  // `width` bytes.
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s.substr(s.size() - width);
}

std::string HexText(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", v);
  return buf;
}

// A double as decimal text: integral values without a point.
std::string DoubleText(double v) {
  // Below 1e15 an integral double converts to long long without loss, and 192.0 reads "192".
  // Infinities, NaN and larger values go to the %.15g form, since converting them could leave the
  // integer's range.
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Strips spaces alone; tabs and full-width blanks stay.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// CP932 text with ASCII letters in lower case; two-byte characters untouched.
std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size();) {
    // The step is a whole character because the second byte of a two-byte one can lie in the range
    // of 'A' to 'Z'. In 0x83 0x41 the 0x41 is no letter A, and changing it would make another
    // character.
    std::size_t n = Cp932CharLength(out, i);
    if (n == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    i += n;
  }
  return out;
}

// `needle` occurs in `hay` starting at a character boundary (both folded).
bool ContainsAtBoundary(std::string_view hay, std::string_view needle) {
  if (needle.empty()) return true;
  // A plain find could match the second byte of a two-byte character: the letter "a" is 0x61,
  // which also occurs there. Stepping by characters compares at their first bytes alone.
  for (std::size_t i = 0; i < hay.size(); i += Cp932CharLength(hay, i))
    if (hay.compare(i, needle.size(), needle) == 0) return true;
  return false;
}

}  // namespace

// ---- number to text -----------------------------------------------------------

std::string NumToText(std::uint8_t value, int width, bool hex) {
  // A width of 0 or less means no fill, and a number longer than the width is kept whole.
  return ZeroFill(hex ? HexText(value) : std::to_string(value), width > 0 ? static_cast<std::size_t>(width) : 0);
}

std::string NumToText(std::int16_t value, int width, bool hex) {
  // The cast to 16 bits keeps the sign from spreading: -1 in hex is "FFFF", not "FFFFFFFF".
  return ZeroFill(hex ? HexText(static_cast<std::uint16_t>(value)) : std::to_string(value),
                  width > 0 ? static_cast<std::size_t>(width) : 0);
}

std::string NumToText(std::int32_t value, int width, bool hex) {
  return ZeroFill(hex ? HexText(static_cast<std::uint32_t>(value)) : std::to_string(value),
                  width > 0 ? static_cast<std::size_t>(width) : 0);
}

std::string TrimNum(std::int64_t value) { return std::to_string(value); }

std::string ScaleToText(std::int32_t value, double factor) {
  // The product is cut to tenths toward zero, not rounded: 5 with factor 0.25 is 1.25, cut to 12
  // tenths, and reads "1.2".
  const double tenths = std::trunc(static_cast<double>(value) * factor * 10.0);
  // Also catches a small negative product: -1 with factor 0.05 is cut to minus zero, which would
  // print as "-0.0".
  if (tenths == 0) return "0";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.1f", tenths / 10.0);
  std::string s = buf;
  // A whole result loses its point: 8 with factor 0.5 prints as "4.0" and is returned as "4".
  if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  return s;
}

std::int16_t DivTenths(double value, double unit) {
  // Both numbers are cut to whole tenths before dividing, so 7.0 by 2.5 is 70 / 25, cut to 2.
  const double a = std::trunc(value * 10.0);
  const double b = std::trunc(unit * 10.0);
  // A unit below a tenth is cut to 0 and would divide by zero; the result is then 0. An infinite
  // value passes and ends at the int16 limit below.
  if (b == 0 || std::isnan(a) || !std::isfinite(b)) return 0;
  const double q = std::trunc(a / b);
  if (std::isnan(q)) return 0;
  // Held to the int16 range before the cast, because converting a double outside the target's
  // range is undefined.
  return static_cast<std::int16_t>(
      std::clamp(q, static_cast<double>(std::numeric_limits<std::int16_t>::min()),
                 static_cast<double>(std::numeric_limits<std::int16_t>::max())));
}

// ---- text to number -----------------------------------------------------------

namespace {

// The ASCII form of the full-width character of CP932 bytes `lead`, `trail`
// that NarrowNumberText writes narrow; 0 for any other character.
char NarrowForm(std::uint8_t lead, std::uint8_t trail) {
  if (lead == 0x82) {
    // The full-width digits and letters lie in three runs, each in ASCII order, so the offset in
    // the run gives the character: 0x82 0x51 is 0x51 - 0x4F = 2, the digit '2'.
    if (trail >= 0x4F && trail <= 0x58) return static_cast<char>('0' + (trail - 0x4F));
    if (trail >= 0x60 && trail <= 0x79) return static_cast<char>('A' + (trail - 0x60));
    if (trail >= 0x81 && trail <= 0x9A) return static_cast<char>('a' + (trail - 0x81));
  } else if (lead == 0x81) {
    switch (trail) {
      case 0x40: return ' ';
      case 0x44: return '.';
      case 0x7B: return '+';
      case 0x7C: return '-';
      default: break;
    }
  }
  return 0;
}

}  // namespace

std::string NarrowNumberText(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size());
  for (std::size_t pos = 0; pos < cp932.size();) {
    const std::size_t n = Cp932CharLength(cp932, pos);
    // The length is tested first, since a lone byte at the end of the text has no second byte to
    // read.
    const char narrow =
        n == 2 ? NarrowForm(static_cast<std::uint8_t>(cp932[pos]), static_cast<std::uint8_t>(cp932[pos + 1])) : 0;
    if (narrow != 0) out += narrow;
    else out.append(cp932.substr(pos, n));
    pos += n;
  }
  return out;
}

// Reads the number the text begins with and ignores what follows. Blanks, tabs and line feeds are
// dropped wherever they stand, so "1 234.5kg" gives 1234.5. A text without a leading number gives
// 0; ClngText is the strict reader that refuses such texts.
double ValText(std::string_view typed) {
  const std::string text = NarrowNumberText(typed);
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n') s += c;
  if (s.size() >= 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h' || s[1] == 'O' || s[1] == 'o')) {
    const bool hex = s[1] == 'H' || s[1] == 'h';
    std::uint32_t v = 0;
    // Reading stops after 8 hex or 11 octal digits, or at the first character that is no digit of
    // the base. "&H1G" gives 1 and "&H" alone gives 0.
    for (std::size_t i = 2, n = 0; i < s.size() && n < (hex ? 8u : 11u); ++i, ++n) {
      int d = HexDigit(s[i]);
      if (d < 0 || (!hex && d > 7)) break;
      v = v * (hex ? 16 : 8) + static_cast<std::uint32_t>(d);
    }
    // The 32 bits are read as a signed number: "&HFFFFFFFF" gives -1.
    return static_cast<double>(static_cast<std::int32_t>(v));
  }
  // sign, digits, one point, digits, exponent
  std::size_t i = 0;
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], digits = true;
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') num += s[i++], digits = true;
  }
  // A lone sign or point is no number. "5." and ".5" are, as one digit on either side of the point
  // is enough.
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    // strtod knows no 'd' exponent, so the letter is rewritten: "1D3" is passed on as "1e3" and
    // gives 1000.
    std::string exp = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
    bool expDigits = false;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') exp += s[j++], expDigits = true;
    // An exponent letter without digits is left out, so "12e+" is read as 12.
    if (expDigits) num += exp;
  }
  // Beyond a double's range strtod gives the infinity of the sign.
  const double v = std::strtod(num.c_str(), nullptr);
  return std::isnan(v) ? 0 : v;
}

// Rounds to a whole number and holds it between lo and hi: 2.5 gives 2, 3.5 gives 4, and 1e12 held
// to 0..999 gives 999. NaN counts as 0 before the limits apply, and a hi below lo is raised to lo.
std::int32_t HeldNumber(double v, std::int32_t lo, std::int32_t hi) {
  if (std::isnan(v)) v = 0;
  if (hi < lo) hi = lo;
  // Compared as doubles before any conversion: every int32 is exact in one.
  const double r = std::nearbyint(v);  // the default rounding: halves to even
  // Infinities leave through these two tests, so the cast below meets just values strictly between
  // two int32 limits.
  if (!(r > static_cast<double>(lo))) return lo;
  if (!(r < static_cast<double>(hi))) return hi;
  return static_cast<std::int32_t>(r);
}

// Text without a number counts as 0 and is then held too: with lo 1, an empty box gives 1.
std::int32_t HeldValText(std::string_view text, std::int32_t lo, std::int32_t hi) {
  return HeldNumber(ValText(text), lo, hi);
}

// The counterpart of HeldNumber for fractions: nothing is rounded, so 2.5 within 0..10 stays 2.5.
double HeldReal(double v, double lo, double hi) {
  if (std::isnan(v)) v = 0;
  if (hi < lo) hi = lo;
  return v < lo ? lo : (v > hi ? hi : v);
}

// Takes the text as a whole or not at all: " 2.5 " gives 2, while "12kg", an empty text and a
// number outside int32 give nullopt. Blanks are dropped at the ends, not inside.
std::optional<std::int32_t> ClngText(std::string_view typed) {
  const std::string text = NarrowNumberText(typed);
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  if (t.size() >= 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'h')) {
    std::string_view d = t.substr(2);
    // More than 8 hex digits are refused here, where ValText would read the first 8.
    if (d.empty() || d.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : d) {
      int x = HexDigit(c);
      if (x < 0) return std::nullopt;
      v = v * 16 + static_cast<std::uint32_t>(x);
    }
    return static_cast<std::int32_t>(v);
  }
  // strtod also accepts "inf", "nan" and "0x10"; this test turns them away first.
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return std::nullopt;
  std::string s(t);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // Catches texts made of allowed characters that form no number, such as "1-2", where strtod
  // stops early, and "1e999", which becomes infinite.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  v = std::nearbyint(v);  // halves to even
  // The range is tested after rounding: 2147483647.4 rounds down and passes, 2147483647.5 rounds
  // up to 2147483648 and is refused.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// Reads up to 8 hex digits from the start and stops at the first other character: "1G" gives 1.
// Blanks are not skipped, so " 1F" gives 0. Eight digits fill the sign bit as well: "FFFFFFFF"
// gives -1.
std::int32_t HexValText(std::string_view typed) {
  const std::string text = NarrowNumberText(typed);
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < text.size() && i < 8; ++i) {
    int d = HexDigit(text[i]);
    if (d < 0) break;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return static_cast<std::int32_t>(v);
}

// Mode 0 reads leniently and mode 2 strictly; every other mode reads hex digits. Mode 2 alone can
// return nullopt.
std::optional<double> TextToValue(std::string_view text, int mode) {
  if (mode == 0) return ValText(text);
  if (mode == 2) {
    auto v = ClngText(text);
    if (!v) return std::nullopt;
    return static_cast<double>(*v);
  }
  return static_cast<double>(HexValText(text));
}

// The first two bytes of the text give the high byte and the next two the low one: "0102" is 1 *
// 256 + 2 = 258. Values from 8000 hex up come out negative, so "FFFE" gives -2. A missing half
// counts as 0.
std::int16_t CheckNumText(std::string_view text) {
  const auto hi = static_cast<std::uint32_t>(HexValText(text.substr(0, std::min<std::size_t>(2, text.size()))));
  const auto lo = static_cast<std::uint32_t>(HexValText(text.size() > 2 ? text.substr(2, 2) : std::string_view()));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(hi * 256 + lo));
}

// ---- checks of typed text -------------------------------------------------------

bool IsHexText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (HexDigit(c) < 0) return false;
  return true;
}

bool IsDigitStarText(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '*')) return false;
  return true;
}

// Returns 0 when the text consists of one-byte characters and sorts between low and high, both
// included, else -1. The whole text is compared, not character by character: with high "99", "995"
// is above it and gives -1.
std::int16_t CheckPassText(std::string_view text, std::string_view low, std::string_view high) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (Cp932CharLength(text, i) != 1) return -1;
  auto cmp = [](std::string_view a, std::string_view b) {
    // Byte order, bytes unsigned.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
      // As signed chars, bytes from 0x80 up, such as half-width katakana, would sort below the
      // digits.
      auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
  };
  return (cmp(text, low) >= 0 && cmp(text, high) <= 0) ? 0 : -1;
}

// The box is rewritten just when the value had to change: 0 becomes 1, 40000 becomes 32767, and
// 500 leaves the box as typed. The value is set before the callback runs.
void LimitTextValue(const std::function<void(const std::string&)>& setBoxText, std::int32_t& value) {
  std::int32_t v = value < 1 ? 1 : (value > 32767 ? 32767 : value);
  if (v != value) {
    value = v;
    if (setBoxText) setBoxText(std::to_string(v));
  }
}

// Uses the callback form above, with the form's CorrectText as the way to rewrite the box.
void LimitTextValue(FormAccess& form, const std::string& textBox, std::int32_t& value) {
  LimitTextValue([&](const std::string& text) { form.CorrectText(textBox, text); }, value);
}

// Holds the caller's variable itself to 1..65535 and returns the same number.
std::int32_t LimitWord(std::int32_t& value) {
  if (value < 1) value = 1;
  if (value > 65535) value = 65535;
  return value;
}

// ---- code-page bytes and bits ------------------------------------------------------

std::int16_t AnsiLenB(std::string_view utf8) {
  std::size_t n = Utf8Cp932Width(utf8);
  // Held at 32767, since a larger count would not fit the int16 result.
  return static_cast<std::int16_t>(n > 32767 ? 32767 : n);
}

// Moves the text to the left within its own length: "  12" becomes "12  ". The byte count stays
// the same.
std::string PadLeftAnsi(std::string_view text) {
  std::string out(TrimBlanks(text));
  if (out.size() < text.size()) out.append(text.size() - out.size(), ' ');
  return out;
}

std::string TextToByteArray(std::string_view bytes) {
  // Bytes 0xF0 to 0xF9 are not in these ranges and are stepped over as single bytes.
  auto lead = [](unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF) || (b >= 0xFA && b <= 0xFC); };
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (lead(static_cast<unsigned char>(bytes[i]))) {
      // A first byte with no second byte after it is left out: 0x41 0x82 gives just "A", so the
      // result never ends in half a character.
      if (i + 1 >= bytes.size()) break;
      i += 2;
    } else {
      ++i;
    }
  }
  return std::string(bytes.substr(0, i));
}

std::string ByteArrayToText(std::span<const std::uint8_t> bytes) {
  std::string out;
  for (auto b : bytes) {
    // The text ends at the first zero byte, or at the end of the span when there is none.
    if (b == 0) break;
    out += static_cast<char>(b);
  }
  return out;
}

std::size_t CopyByteArray(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src, int count) {
  std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
  // The shortest of the count and the two spans decides, and a negative count copies nothing. The
  // caller learns from the result how many bytes were written.
  n = std::min({n, dst.size(), src.size()});
  for (std::size_t i = 0; i < n; ++i) dst[i] = src[i];
  return n;
}

void SetByteBit(std::uint8_t& byte, int bit, bool flag) {
  if (bit < 0 || bit > 7) return;
  // The bit is cleared in either case and then set on request, so the other seven keep their
  // values.
  byte = static_cast<std::uint8_t>(byte & ~(1u << bit));
  if (flag) byte = static_cast<std::uint8_t>(byte | (1u << bit));
}

int TestByteBit(std::uint8_t byte, int bit) {
  // A bit number outside 0 to 7 reads as a clear bit, matching SetByteBit, which leaves the byte
  // alone for it.
  if (bit < 0 || bit > 7) return 0;
  return (byte >> bit) & 1;
}

// ---- address texts --------------------------------------------------------------

std::string IpAddrToText(std::int32_t o1, std::int32_t o2, std::int32_t o3, std::int32_t o4) {
  return FixedRight(std::to_string(o1), 3, '0') + "." + FixedRight(std::to_string(o2), 3, '0') + "." +
         FixedRight(std::to_string(o3), 3, '0') + "." + FixedRight(std::to_string(o4), 3, '0');
}

std::string IpControlsToText(const std::array<std::string, 4>& texts, bool zeroFill) {
  const char fill = zeroFill ? '0' : ' ';
  return FixedRight(texts[0], 3, fill) + "." + FixedRight(texts[1], 3, fill) + "." + FixedRight(texts[2], 3, fill) +
         "." + FixedRight(texts[3], 3, fill);
}

std::string IpArrayToText(const std::array<std::int32_t, 5>& entry, int separator, bool zeroFill) {
  const char fill = zeroFill ? '0' : ' ';
  std::string out = IpControlsToText({std::to_string(entry[0]), std::to_string(entry[1]), std::to_string(entry[2]),
                                      std::to_string(entry[3])},
                                     zeroFill);
  out += separator == 0 ? "," : " ";
  out += FixedRight(std::to_string(entry[4]), 3, fill);
  return out;
}

std::string IpArrayToText(std::span<const std::array<std::int32_t, 5>> table, int index, int separator,
                          bool zeroFill) {
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return "";
  return IpArrayToText(table[static_cast<std::size_t>(index)], separator, zeroFill);
}

std::string NormalizeIpText(int indent, std::string_view dotted, bool zeroFill) {
  std::array<std::string, 4> parts;
  for (int i = 0; i < 4; ++i) parts[i] = DoubleText(ValText(GetDelimField(dotted, i, '.')));
  return std::string(indent > 0 ? static_cast<std::size_t>(indent) : 0, ' ') + IpControlsToText(parts, zeroFill);
}

std::string JoinIpParts(int indent, const std::array<std::int32_t, 4>& values, bool zeroFill) {
  const std::string dotted = std::to_string(values[0]) + "." + std::to_string(values[1]) + "." +
                             std::to_string(values[2]) + "." + std::to_string(values[3]);
  return NormalizeIpText(indent, dotted, zeroFill);
}

std::string ChLabelText(std::string_view label, std::int16_t number) {
  // The number keeps its last two digits: 5 gives "05" and 123 gives "23".
  return std::string(label) + " " + FixedRight(std::to_string(number), 2, '0');
}

std::string MacAddrToText(std::span<const std::uint8_t, 6> mac) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X %02X %02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return buf;
}

void ExpandAddrBytes(const std::array<std::int32_t, 4>& addr, std::array<std::int32_t, 4>& mask) {
  mask = {0, 0, 0, 0};
  const int ones = addr[0] < 128 ? 1 : (addr[0] < 192 ? 2 : 3);
  for (int i = 0; i < ones; ++i) mask[i] = 255;
}

std::string GetReadSourceCaption(std::int32_t protocolCode, std::string_view lblYomimoto, std::string_view lblRead,
                                 std::string_view lblYomikomi) {
  std::string out(lblYomimoto);
  // Code 2 alone takes the lblYomikomi text. Code 83 is known here, although GetProtocolName has
  // no name for it.
  switch (protocolCode) {
    case 0: case 1: case 4: case 5: case 6: case 7: case 8: case 81: case 82: case 83:
      out += lblRead;
      break;
    case 2:
      out += lblYomikomi;
      break;
    default:
      out += "UNKNOWN";
      break;
  }
  return out;
}

// Asks the form for just the labels the code needs, and a label the form does not give counts as
// empty. The case lists must stay in step with the function above, which chooses again by the same
// code.
std::string GetReadSourceCaption(FormAccess& form, std::int32_t protocolCode) {
  const std::string head = form.Text("lblYomimoto").value_or("");
  switch (protocolCode) {
    case 0: case 1: case 4: case 5: case 6: case 7: case 8: case 81: case 82: case 83:
      return GetReadSourceCaption(protocolCode, head, form.Text("lblRead").value_or(""), "");
    case 2:
      return GetReadSourceCaption(protocolCode, head, "", form.Text("lblYomikomi").value_or(""));
    default:
      return GetReadSourceCaption(protocolCode, head, "", "");
  }
}

// ---- speed lists ----------------------------------------------------------------

namespace {
struct Pair {
  std::int32_t from;
  std::int32_t to;
};
// The first matching entry wins, and a value not in the table gives the caller's fallback.
std::int32_t MapBy(std::span<const Pair> table, std::int32_t v, std::int32_t fallback) {
  for (const auto& p : table)
    if (p.from == v) return p.to;
  return fallback;
}

// List order and code order part after 11: position 12 holds code 32, 13 holds code 12 and 14
// holds code 33. The table after this one is its exact inverse, so a change to one needs the same
// change in the other.
constexpr Pair kMuIndexToCode[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7},
                                   {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 32}, {13, 12}, {14, 33}};
constexpr Pair kMuCodeToIndex[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7},
                                   {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 13}, {32, 12}, {33, 14}};
constexpr Pair kMcuIndexToCode[] = {{0, 5}, {1, 6}, {2, 7}, {3, 8}, {4, 9}, {5, 10},
                                    {6, 11}, {7, 32}, {8, 12}, {9, 33}, {10, 13}};
constexpr Pair kLapbIndexToCode[] = {{0, 5}, {1, 6}, {2, 7}, {3, 9}, {4, 11},
                                     {5, 12}, {6, 33}, {7, 13}, {8, 14}, {9, 15}};
// Codes 8, 10, 32 and 34 share position 10, which kLapbIndexToCode does not have. Going back from
// 10 therefore gives the fallback 6, not the code it came from.
constexpr Pair kLapbCodeToIndex[] = {{5, 0}, {6, 1}, {7, 2}, {9, 3}, {11, 4}, {12, 5}, {33, 6}, {13, 7},
                                     {14, 8}, {15, 9}, {8, 10}, {10, 10}, {32, 10}, {34, 10}};
constexpr Pair kZtcpIndexToCode[] = {{0, 9}, {1, 11}, {2, 32}, {3, 33}};
// Code 36 has position 4 here but no entry in the table above; CheckZtcpOption returns it as its
// fallback, so 36 still survives the way there and back.
constexpr Pair kZtcpCodeToIndex[] = {{9, 0}, {11, 1}, {32, 2}, {33, 3}, {36, 4}};
}  // namespace

// In this group the functions from position to code fall back to a usable code, while those from
// code to position give -1 for an unknown code.
std::int32_t MapIndexMu1(std::int32_t index) { return MapBy(kMuIndexToCode, index, 6); }
std::int32_t MapIndexMu2(std::int32_t code) { return MapBy(kMuCodeToIndex, code, -1); }
std::int32_t MapProtoIndexMcu(std::int32_t index) { return MapBy(kMcuIndexToCode, index, 6); }
std::int32_t MapIndexLapb1(std::int32_t index) { return MapBy(kLapbIndexToCode, index, 6); }
std::int32_t MapIndexLapb2(std::int32_t code) { return MapBy(kLapbCodeToIndex, code, -1); }
std::int32_t CheckZtcpOption(std::int32_t index) { return MapBy(kZtcpIndexToCode, index, 36); }
std::int32_t CheckZtcpOption2(std::int32_t code) { return MapBy(kZtcpCodeToIndex, code, -1); }

// ---- delimited texts and the line search ------------------------------------------------

std::string GetDelimField(std::string_view text, int n, char delim) {
  // Each round drops one field and its delimiter: "a.b.c" with n = 1 leaves "b.c", whose first
  // field is "b". Too few delimiters give an empty text, the same as an empty field.
  for (int i = 0; i < n; ++i) {
    std::size_t p = text.find(delim);
    if (p == std::string_view::npos) return "";
    text.remove_prefix(p + 1);
  }
  return std::string(text.substr(0, text.find(delim)));
}

int CountSubstr(std::string_view text, std::string_view part) {
  if (part.empty()) return 0;
  int n = 0;
  // The search goes on one byte after each hit, so overlapping hits count: "aaa" holds "aa" twice.
  for (std::size_t p = text.find(part); p != std::string_view::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

bool SearchFileLines(std::istream& in, std::string_view first, std::string_view second) {
  const std::string f = FoldCase(first), s = FoldCase(second);
  bool seen = false;
  std::string line;
  while (std::getline(in, line)) {
    // The numbered files are opened in binary mode, so a CR LF line end leaves its CR on the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string l = FoldCase(line);
    if (!seen && ContainsAtBoundary(l, f)) seen = true;
    // Tested on the line that held `first` too, so both texts may stand on one line. A `second`
    // that occurs just on earlier lines does not count.
    if (seen && ContainsAtBoundary(l, s)) return true;
  }
  return false;
}

namespace {

// The open numbered files.
struct TextFiles {
  // Guards the map and the streams in it; the functions below hold it while they use either.
  std::mutex lock;
  std::map<std::int16_t, std::unique_ptr<std::ifstream>> open;
};

TextFiles& Files() {
  static TextFiles files;
  return files;
}

}  // namespace

std::int16_t OpenTextFile(std::int16_t& fileNumber, const std::filesystem::path& path) {
  fileNumber = 0;
  std::error_code ec;
  // Only a regular file: a FIFO would block the open, a device never end.
  if (!std::filesystem::is_regular_file(path, ec)) return -1;
  auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*in) return -1;
  TextFiles& files = Files();
  // Taken after the file is open, so a slow open does not keep the other files waiting.
  std::lock_guard<std::mutex> guard(files.lock);
  std::int16_t n = 1;
  // Takes the lowest free number from 1, so a closed file's number is given out again. 0 is never
  // given; it stands for a failed open.
  while (files.open.count(n) != 0) {
    if (n == std::numeric_limits<std::int16_t>::max()) return -1;
    ++n;
  }
  files.open.emplace(n, std::move(in));
  fileNumber = n;
  return 0;
}

bool SearchFileLines(std::int16_t fileNumber, std::string_view first, std::string_view second) {
  TextFiles& files = Files();
  // Held for the whole search, so that CloseTextFile cannot destroy the stream while it is read.
  std::lock_guard<std::mutex> guard(files.lock);
  auto it = files.open.find(fileNumber);
  if (it == files.open.end()) return false;
  // The stream keeps its position between calls: a further search goes on after the last line
  // read, and once the end was reached it finds nothing until the file is opened anew.
  return SearchFileLines(*it->second, first, second);
}

void CloseTextFile(std::int16_t fileNumber) {
  TextFiles& files = Files();
  std::lock_guard<std::mutex> guard(files.lock);
  // Erasing the entry destroys the stream, which closes the file. A number that is not open
  // changes nothing.
  files.open.erase(fileNumber);
}

std::size_t OpenTextFileCount() {
  TextFiles& files = Files();
  std::lock_guard<std::mutex> guard(files.lock);
  return files.open.size();
}

// Opens the file anew for each call, so the search starts at its first line, and gives the number
// back before returning. A file that cannot be opened gives the same answer as one without the
// texts.
std::string FindLineInFile(std::string_view first, std::string_view second, const std::filesystem::path& path) {
  std::int16_t number = 0;
  if (OpenTextFile(number, path) != 0) return kLineNotFound;
  const bool found = SearchFileLines(number, first, second);
  CloseTextFile(number);
  return found ? kLineFound : kLineNotFound;
}

}  // namespace kiptel

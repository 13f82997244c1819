// CP932 codec over tables taken from glibc iconv; see cp932.h.
#include "platform/cp932.h"

namespace kiptel {
namespace {

// The code tables of glibc's iconv "CP932" converter, written at build time
// by platform/gen/cp932_tables.cpp.
#include "cp932_tables.inc"

constexpr std::uint16_t kNoChar = 0xFFFF;  // no character (decoding), no code (encoding)

// Stops at three bytes because Decode passes 16-bit table values. A code point above 0xFFFF would
// need a four-byte branch here.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// CP932 -> UTF-8 of all of `in`; false on any invalid or incomplete sequence.
bool Decode(std::string_view in, std::string& out) {
  out.clear();
  // Half again the input suits two-byte characters that become three bytes. A one-byte character
  // can also become three, so the string may still grow.
  out.reserve(in.size() + in.size() / 2);
  for (std::size_t pos = 0; pos < in.size();) {
    const auto b = static_cast<std::uint8_t>(in[pos]);
    std::uint16_t cp = kCp932Single[b];
    if (Cp932IsLeadByte(b)) {
      if (pos + 1 == in.size()) return false;
      const auto trail = static_cast<std::uint8_t>(in[pos + 1]);
      // Keeps the column index below within 0 to 188. Whether the pair has a character is left to
      // the table's kNoChar.
      if (trail < 0x40 || trail > 0xFC) return false;
      // The two lead ranges are packed into consecutive rows: 0x81 to 0x9F give 0 to 30, and 0xE0
      // to 0xFC give 31 to 59. The pair 82 A0 reads row 1, column 0x60.
      cp = kCp932Double[b <= 0x9F ? b - 0x81 : b - 0xE0 + 31][trail - 0x40];
      ++pos;
    }
    if (cp == kNoChar) return false;
    AppendUtf8(out, cp);
    ++pos;
  }
  return true;
}

// The code point of the well-formed UTF-8 sequence of `n` bytes at `pos`
// (n as Utf8SeqLength gives it); false for an ill-formed one (a stray byte,
// an overlong form, a surrogate, past U+10FFFF).
bool Utf8CodePoint(std::string_view s, std::size_t pos, std::size_t n, std::uint32_t& cp) {
  const auto b = static_cast<std::uint8_t>(s[pos]);
  if (n == 1) {
    cp = b;
    return b < 0x80;
  }
  // The shift strips the length bits: 0x1F is kept for two bytes, 0x0F for three, 0x07 for four.
  // E3 81 82 starts as 3, becomes 0xC1 and ends as 0x3042.
  cp = b & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) cp = cp << 6 | (static_cast<std::uint8_t>(s[pos + i]) & 0x3F);
  // Indexed by length, the smallest value that needs that many bytes. E0 80 80 yields 0, below
  // 0x800, and is refused as overlong.
  static constexpr std::uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  return cp >= kLeast[n] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// Length of the UTF-8 sequence that starts with `b` (1 for a stray byte).
std::size_t Utf8SeqLength(std::string_view s, std::size_t pos) {
  auto b = static_cast<std::uint8_t>(s[pos]);
  std::size_t n = 1;
  if (b >= 0xF0 && b <= 0xF4) n = 4;
  else if (b >= 0xE0) n = 3;
  else if (b >= 0xC2 && b <= 0xDF) n = 2;
  if (n > 1) {
    // A sequence cut off by the end of the text counts as one stray byte, so callers never step
    // past the end.
    if (pos + n > s.size()) return 1;
    for (std::size_t i = 1; i < n; ++i)
      if ((static_cast<std::uint8_t>(s[pos + i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// UTF-8 -> CP932 of all of `in`; false on invalid UTF-8 or a character CP932 lacks.
bool Encode(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t pos = 0; pos < in.size();) {
    if (static_cast<std::uint8_t>(in[pos]) < 0x80) {  // 7-bit bytes are themselves
      out += in[pos++];
      continue;
    }
    const std::size_t n = Utf8SeqLength(in, pos);
    std::uint32_t cp = 0;
    if (!Utf8CodePoint(in, pos, n, cp)) return false;
    pos += n;
    // Characters in this range vanish without failing the conversion, so the lossy form puts no
    // replacement for them and they add no width.
    if (cp >= kCp932SkippedFirst && cp <= kCp932SkippedLast) continue;
    // Block numbers are stored plus one, with 0 for a high byte that has no block. U+3042 looks up
    // index 0x30, then cell 0x42 of that block.
    const std::uint8_t block = cp <= 0xFFFF ? kCp932EncodeIndex[cp >> 8] : 0;
    const std::uint16_t code = block ? kCp932EncodeBlocks[block - 1][cp & 0xFF] : kNoChar;
    if (code == kNoChar) return false;
    // Two-byte codes go out lead byte first: 0x82A0 becomes 82 A0.
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
  }
  return true;
}

}  // namespace

bool Cp932IsLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool Cp932IsTrailByte(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// These values lie between the two lead ranges but also occur as trail bytes, so the test means
// something only at a character boundary.
bool Cp932IsHalfWidthKana(std::uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

// Returns 0 only at or past the end. A lead byte without a proper trail counts as 1, so loops that
// add the result always advance and stay inside the text.
std::size_t Cp932CharLength(std::string_view bytes, std::size_t pos) {
  if (pos >= bytes.size()) return 0;
  if (Cp932IsLeadByte(static_cast<std::uint8_t>(bytes[pos])) && pos + 1 < bytes.size() &&
      Cp932IsTrailByte(static_cast<std::uint8_t>(bytes[pos + 1])))
    return 2;
  return 1;
}

// Judges by the first two bytes alone: a byte order mark of either order, or a zero byte paired
// with an ASCII one, as in 41 00.
bool LooksLikeUtf16(std::string_view text) {
  if (text.size() < 2) return false;
  const auto a = static_cast<unsigned char>(text[0]);
  const auto b = static_cast<unsigned char>(text[1]);
  if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) return true;
  const auto ascii = [](unsigned char c) { return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t'; };
  return (a == 0 && ascii(b)) || (b == 0 && ascii(a));
}

bool Cp932IsValid(std::string_view bytes) {
  std::string out;
  return Decode(bytes, out);
}

std::optional<std::string> Cp932ToUtf8(std::string_view bytes) {
  std::string out;
  if (!Decode(bytes, out)) return std::nullopt;
  return out;
}

std::string Cp(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

std::string Cp932ToUtf8Lossy(std::string_view bytes) {
  std::string out;
  if (Decode(bytes, out)) return out;
  // The failed attempt may have left a converted prefix in the string, so it is dropped before the
  // pass by character.
  out.clear();
  std::string one;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t n = Cp932CharLength(bytes, pos);
    if (Decode(bytes.substr(pos, n), one)) {
      out += one;
    } else {
      out += "�";  // U+FFFD
      // Only the first byte of a bad pair is given up. The second is read again and may be a
      // character itself or start one.
      n = 1;
    }
    pos += n;
  }
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  std::string out;
  if (!Encode(utf8, out)) return std::nullopt;
  return out;
}

// A character without a code costs one replacement however many bytes it has, while ill-formed
// input that counts as stray costs one per byte.
std::string Utf8ToCp932Lossy(std::string_view utf8, char replacement) {
  std::string out;
  if (Encode(utf8, out)) return out;
  out.clear();
  std::string one;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t n = Utf8SeqLength(utf8, pos);
    if (Encode(utf8.substr(pos, n), one))
      out += one;
    else
      out += replacement;
    pos += n;
  }
  return out;
}

std::size_t Cp932Width(std::string_view bytes) {
  std::size_t width = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t n = Cp932CharLength(bytes, pos);
    width += n;
    pos += n;
  }
  return width;
}

std::size_t Utf8Cp932Width(std::string_view utf8) {
  std::string out;
  if (Encode(utf8, out)) return out.size();
  std::size_t width = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t n = Utf8SeqLength(utf8, pos);
    if (Encode(utf8.substr(pos, n), out))
      width += out.size();
    else
      width += (n == 1 && static_cast<std::uint8_t>(utf8[pos]) < 0x80) ? 1 : 2;
    pos += n;
  }
  return width;
}

// Never splits a pair: width 3 over two double-byte characters keeps 2 bytes. The result is a view
// into the caller's bytes and must not outlive them.
std::string_view Cp932TruncateToWidth(std::string_view bytes, std::size_t width) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t n = Cp932CharLength(bytes, pos);
    if (pos + n > width) break;
    pos += n;
  }
  return bytes.substr(0, pos);
}

}  // namespace kiptel

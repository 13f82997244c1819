// CP932 codec on glibc iconv; see cp932.h.
#include "platform/cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace kiptel {
namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of `in`; false on any invalid or incomplete sequence.
  // Both CP932 and UTF-8 hold 7-bit bytes as themselves (0x5C and 0x7E
  // included, as iconv maps them), so a text of them alone is its own
  // conversion.
  bool Convert(std::string_view in, std::string& out) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    if (std::all_of(in.begin(), in.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      out.assign(in);
      return true;
    }
    out.clear();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char buf[256];
    while (src_left > 0) {
      char* dst = buf;
      std::size_t dst_left = sizeof buf;
      std::size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
      out.append(buf, static_cast<std::size_t>(dst - buf));
      if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
    }
    char* dst = buf;
    std::size_t dst_left = sizeof buf;
    if (iconv(cd_, nullptr, nullptr, &dst, &dst_left) == static_cast<std::size_t>(-1)) return false;
    out.append(buf, static_cast<std::size_t>(dst - buf));
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& Decoder() {
  thread_local Converter c("UTF-8", "CP932");
  return c;
}

Converter& Encoder() {
  thread_local Converter c("CP932", "UTF-8");
  return c;
}

// Length of the UTF-8 sequence that starts with `b` (1 for a stray byte).
std::size_t Utf8SeqLength(std::string_view s, std::size_t pos) {
  auto b = static_cast<std::uint8_t>(s[pos]);
  std::size_t n = 1;
  if (b >= 0xF0 && b <= 0xF4) n = 4;
  else if (b >= 0xE0) n = 3;
  else if (b >= 0xC2 && b <= 0xDF) n = 2;
  if (n > 1) {
    if (pos + n > s.size()) return 1;
    for (std::size_t i = 1; i < n; ++i)
      if ((static_cast<std::uint8_t>(s[pos + i]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

}  // namespace

bool Cp932IsLeadByte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool Cp932IsTrailByte(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

bool Cp932IsHalfWidthKana(std::uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

std::size_t Cp932CharLength(std::string_view bytes, std::size_t pos) {
  if (pos >= bytes.size()) return 0;
  if (Cp932IsLeadByte(static_cast<std::uint8_t>(bytes[pos])) && pos + 1 < bytes.size() &&
      Cp932IsTrailByte(static_cast<std::uint8_t>(bytes[pos + 1])))
    return 2;
  return 1;
}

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
  return Decoder().Convert(bytes, out);
}

std::optional<std::string> Cp932ToUtf8(std::string_view bytes) {
  std::string out;
  if (!Decoder().Convert(bytes, out)) return std::nullopt;
  return out;
}

std::string Cp(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

std::string Cp932ToUtf8Lossy(std::string_view bytes) {
  std::string out;
  if (Decoder().Convert(bytes, out)) return out;
  out.clear();
  std::string one;
  for (std::size_t pos = 0; pos < bytes.size();) {
    std::size_t n = Cp932CharLength(bytes, pos);
    if (Decoder().Convert(bytes.substr(pos, n), one)) {
      out += one;
    } else {
      out += "�";  // U+FFFD
      n = 1;
    }
    pos += n;
  }
  return out;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  std::string out;
  if (!Encoder().Convert(utf8, out)) return std::nullopt;
  return out;
}

std::string Utf8ToCp932Lossy(std::string_view utf8, char replacement) {
  std::string out;
  if (Encoder().Convert(utf8, out)) return out;
  out.clear();
  std::string one;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t n = Utf8SeqLength(utf8, pos);
    if (Encoder().Convert(utf8.substr(pos, n), one))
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
  if (Encoder().Convert(utf8, out)) return out.size();
  std::size_t width = 0;
  for (std::size_t pos = 0; pos < utf8.size();) {
    std::size_t n = Utf8SeqLength(utf8, pos);
    if (Encoder().Convert(utf8.substr(pos, n), out))
      width += out.size();
    else
      width += (n == 1 && static_cast<std::uint8_t>(utf8[pos]) < 0x80) ? 1 : 2;
    pos += n;
  }
  return width;
}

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

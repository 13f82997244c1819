// CP932 (Windows Japanese) text codec and width rules.
//
// Principles of operation
//   Text in setup records, files and on the device stays CP932 bytes; it is
//   converted to UTF-8 only where it meets a window or a terminal. The codec
//   converts exactly as glibc's iconv "CP932" does (not "SHIFT_JIS": the two
//   differ on 0x5C, 0x7E, the wave dash and the NEC/IBM extension rows): its
//   tables are taken from that converter when the program is built, so that
//   no converter module is loaded at run time.
//
//   A CP932 character is one byte (ASCII 0x00-0x7F, half-width katakana
//   0xA1-0xDF) or two bytes (a lead byte 0x81-0x9F or 0xE0-0xFC followed by a
//   trail byte 0x40-0x7E or 0x80-0xFC). Width rules count display columns the
//   way the device and the printouts do: 1 for a one-byte character, 2 for a
//   two-byte character, which is the same as the byte count of valid text.
//
//   Decoding CP932 -> UTF-8 -> CP932 gives the original bytes back, except for
//   the few duplicate codes of the extension rows (e.g. 0xED40 and 0xFA5C both
//   decode to U+7E8A and encode to 0xFA5C). Bytes copied between records and
//   files are never sent through the codec.
//
// The strict functions return std::nullopt on an invalid or truncated
// sequence; the "Lossy" ones never fail (see each for the replacement).
// All functions are thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiptel {

// True for a first byte of a two-byte character (0x81-0x9F, 0xE0-0xFC).
bool Cp932IsLeadByte(std::uint8_t b);
// True for a byte that may follow a lead byte (0x40-0x7E, 0x80-0xFC).
bool Cp932IsTrailByte(std::uint8_t b);
// True for a half-width katakana byte (0xA1-0xDF).
bool Cp932IsHalfWidthKana(std::uint8_t b);

// Length in bytes (1 or 2) of the character that starts at `pos`; 1 for a
// lead byte without a valid trail byte after it, 0 when pos is past the end.
std::size_t Cp932CharLength(std::string_view bytes, std::size_t pos);

// True when every character of `bytes` decodes.
bool Cp932IsValid(std::string_view bytes);

// True when a text file was saved as UTF-16 rather than CP932: it starts
// with a UTF-16 byte order mark, or its first character is a printable ASCII
// character (or a line end) with a NUL byte beside it.
bool LooksLikeUtf16(std::string_view text);

// CP932 bytes -> UTF-8; nullopt when any sequence is invalid.
std::optional<std::string> Cp932ToUtf8(std::string_view bytes);
// CP932 bytes -> UTF-8; each undecodable byte becomes U+FFFD.
std::string Cp932ToUtf8Lossy(std::string_view bytes);

// UTF-8 -> CP932 bytes; nullopt for invalid UTF-8 or a character CP932 lacks.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
// UTF-8 -> CP932 bytes; each character CP932 lacks (and each invalid UTF-8
// byte) becomes `replacement`.
std::string Utf8ToCp932Lossy(std::string_view utf8, char replacement = '?');

// The CP932 bytes of a text of the program. The program's own texts are
// written in the source as plain UTF-8 and reach records, files, printouts and
// the device only through this function (Utf8ToCp932Lossy with '?').
std::string Cp(std::string_view utf8);

// Display width of CP932 bytes: 1 per one-byte character, 2 per two-byte
// character (a stray lead byte counts 1).
std::size_t Cp932Width(std::string_view bytes);
// Display width of UTF-8 text by the same rules, i.e. the byte count of its
// CP932 form; a character CP932 lacks counts 2.
std::size_t Utf8Cp932Width(std::string_view utf8);

// The longest prefix of `bytes` of at most `width` columns that does not end
// inside a two-byte character.
std::string_view Cp932TruncateToWidth(std::string_view bytes, std::size_t width);

}  // namespace kiptel

// Text and number helpers shared by the windows, the printouts and the files.
//
// Texts are CP932 bytes unless a function says UTF-8 (widget texts); widths
// and lengths count CP932 bytes (1 for ASCII and half-width katakana, 2 for
// full-width characters). Nothing here keeps state or shows a message.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kiptel {

class FormAccess;

// ---- number to text -----------------------------------------------------------

// The value in decimal (leading "-" when negative) or, with `hex`, in
// upper-case hexadecimal of the value's own width (two's complement for
// negative values); "0" characters in front up to `width` bytes, a longer
// text is not cut.
std::string NumToText(std::uint8_t value, int width, bool hex);
std::string NumToText(std::int16_t value, int width, bool hex);
std::string NumToText(std::int32_t value, int width, bool hex);
// Upper-case hex digit of the low four bits of `v`.
constexpr char HexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0xFu]; }
// Appends the low `width` hex digits of `value`, most significant first, in
// upper case ("0A" for 10 at width 2, "00FF" for 255 at width 4). The fast
// path of the per-byte formatters (setup files, trace lines, hex dumps).
inline void AppendHex(std::string& out, unsigned value, int width) {
  for (int shift = 4 * (width - 1); shift >= 0; shift -= 4) out += HexDigit(value >> shift);
}
// The same as a new text; Hex2 gives the two digits of a byte.
inline std::string HexDigits(unsigned value, int width) {
  std::string s;
  AppendHex(s, value, width);
  return s;
}
inline std::string Hex2(std::uint8_t b) { return {HexDigit(b >> 4u), HexDigit(b)}; }
// The value in decimal without blanks.
std::string TrimNum(std::int64_t value);
// value x factor, cut to one decimal (toward zero), without trailing zeros:
// "1.5", "2", "0.3".
std::string ScaleToText(std::int32_t value, double factor);
// trunc(value x 10) / trunc(unit x 10), truncated: a time in seconds as a
// count of 0.1 s or 0.5 s units. 0 when the unit is below 0.1 or the value
// is no number (NaN); a count beyond 16 bits, an infinite value's too, is
// held at the nearest 16-bit bound.
std::int16_t DivTenths(double value, double unit);

// ---- text to number -----------------------------------------------------------

// The text with the full-width forms of the characters a number is written
// with (the digits "０" to "９", the letters "Ａ" to "Ｚ" and "ａ" to "ｚ", "＋",
// "－", "．" and the blank "　", CP932 two-byte characters) written as their
// ASCII forms, every other character as it is: a Japanese input method types
// digits full-width, and a digit the box shows is the digit the program
// reads. Every reader below goes through it; a caller that walks digits
// itself does too.
std::string NarrowNumberText(std::string_view cp932);
// Mode 0: the longest leading decimal number (sign, digits, one point,
// exponent; blanks, tabs and line feeds skipped; "&H"/"&O" prefixes for hex
// and octal); 0 when there is none. A number too large for a double
// ("9e999", "-1e400") gives the infinity of its sign, never NaN: held to a
// range (HeldNumber) it gives the nearest bound.
double ValText(std::string_view text);
// `v` rounded to the nearest integer, halves to the even one, and held to
// lo..hi: a number beyond the range, of either sign and however large (an
// infinity too), gives the nearest bound; NaN gives what 0 gives. Every
// number box that keeps its value in a range converts through here, so that
// no double outside an integer's range is ever converted to one.
std::int32_t HeldNumber(double v, std::int32_t lo, std::int32_t hi);
// The leading decimal number of a typed text (ValText) held so.
std::int32_t HeldValText(std::string_view text, std::int32_t lo, std::int32_t hi);
// `v` held to lo..hi as it is (no rounding): for the boxes that keep a
// fraction (seconds in 0.1 s or 0.5 s units); NaN gives what 0 gives.
double HeldReal(double v, double lo, double hi);
// Mode 2: the text as a 32-bit integer (decimal, or hex after "&H"; halves
// round to even); nullopt when it is no number or does not fit.
std::optional<std::int32_t> ClngText(std::string_view text);
// Other modes: up to eight leading hex digits as a 32-bit signed value
// ("FFFF" 65535, "FFFFFFFF" -1); 0 when there is no digit.
std::int32_t HexValText(std::string_view text);
// The three modes by number; nullopt only for a failed mode 2.
std::optional<double> TextToValue(std::string_view text, int mode);
// Four hex digits (upper case) as first pair x 256 + second pair; a first pair
// of 80 or more gives the 16-bit two's complement (so the byte pair is kept).
std::int16_t CheckNumText(std::string_view text);

// ---- checks of typed text -------------------------------------------------------

bool IsHexText(std::string_view text);
bool IsDigitStarText(std::string_view text);
// 0 when the text is single-byte characters only and low <= text <= high
// (byte order), else -1.
std::int16_t CheckPassText(std::string_view text, std::string_view low, std::string_view high);
// Clamps `value` to 1..32767; when it changed, hands the new number to
// `setBoxText` (the text box).
void LimitTextValue(const std::function<void(const std::string&)>& setBoxText, std::int32_t& value);
// The same for the text box `textBox` of `form`: the new number shows there
// once the user leaves the box (FormAccess::CorrectText), so that clearing
// the box to type another number does not put a "1" in front of it.
void LimitTextValue(FormAccess& form, const std::string& textBox, std::int32_t& value);
// Clamps `value` to 1..65535 in place and returns it.
std::int32_t LimitWord(std::int32_t& value);

// ---- code-page bytes and bits ------------------------------------------------------

// Byte length in CP932 of a UTF-8 (widget) text.
std::int16_t AnsiLenB(std::string_view utf8);
// The text trimmed of blanks (character 32) at both ends, then blanks
// appended up to its original byte length.
std::string PadLeftAnsi(std::string_view text);
// The bytes without a final lead byte (81-9F, E0-EF, FA-FC) whose trail byte
// was cut off.
std::string TextToByteArray(std::string_view bytes);
// The bytes before the first zero byte (all of them when there is none).
std::string ByteArrayToText(std::span<const std::uint8_t> bytes);
// Copies min(count, sizes) elements; returns the number copied.
std::size_t CopyByteArray(std::span<std::uint8_t> dst, std::span<const std::uint8_t> src, int count);
void SetByteBit(std::uint8_t& byte, int bit, bool flag);
int TestByteBit(std::uint8_t byte, int bit);

// ---- address texts --------------------------------------------------------------

// Decimal, "0" in front up to three characters (a longer text keeps its last
// three), joined by ".": 10.0.0.1 -> "010.000.000.001".
std::string IpAddrToText(std::int32_t o1, std::int32_t o2, std::int32_t o3, std::int32_t o4);
// Each text filled on the left to three characters with "0" (zeroFill) or
// blanks and cut to its last three, joined by ".".
std::string IpControlsToText(const std::array<std::string, 4>& texts, bool zeroFill);
// Values 0-3 of a destination entry in that form joined by ".", then ","
// (separator 0) or " " (1), then value 4 in the same form: 19 characters.
std::string IpArrayToText(const std::array<std::int32_t, 5>& entry, int separator, bool zeroFill);
// The same for entry `index` of a table; empty for an index outside it.
std::string IpArrayToText(std::span<const std::array<std::int32_t, 5>> table, int index, int separator,
                          bool zeroFill);
// The dotted text's parts 0-3 (missing parts count 0) in the three-character
// form, `indent` blanks in front.
std::string NormalizeIpText(int indent, std::string_view dotted, bool zeroFill);
std::string JoinIpParts(int indent, const std::array<std::int32_t, 4>& values, bool zeroFill);
// label + " " + the number with "0" in front up to two characters (a longer
// text keeps its last two).
std::string ChLabelText(std::string_view label, std::int16_t number);
// "00 1A 2B 3C 4D 5E".
std::string MacAddrToText(std::span<const std::uint8_t, 6> mac);
// Classful default mask of an address (first octet <128, <192, else).
void ExpandAddrBytes(const std::array<std::int32_t, 4>& addr, std::array<std::int32_t, 4>& mask);
// The read-source line of printouts for a record's protocol code: heading +
// read label (codes 0, 1, 4-8, 81-83), heading + load label (2), heading +
// "UNKNOWN" (others).
std::string GetReadSourceCaption(std::int32_t protocolCode, std::string_view lblYomimoto, std::string_view lblRead,
                                 std::string_view lblYomikomi);
// The same from the captions of the editor window's labels `lblYomimoto`,
// `lblRead` and `lblYomikomi` (only the label the code selects is read).
std::string GetReadSourceCaption(FormAccess& form, std::int32_t protocolCode);

// ---- speed lists ----------------------------------------------------------------
// List index <-> speed code of the channel images, per editor. Unknown
// values give the default the table names.

std::int32_t MapIndexMu1(std::int32_t index);        // index -> code, default 6
std::int32_t MapIndexMu2(std::int32_t code);         // code -> index, default -1
std::int32_t MapProtoIndexMcu(std::int32_t index);   // index -> code, default 6
std::int32_t MapIndexLapb1(std::int32_t index);      // index -> code, default 6
std::int32_t MapIndexLapb2(std::int32_t code);       // code -> index, default -1 (10: not offered)
std::int32_t CheckZtcpOption(std::int32_t index);    // index -> code, default 36
std::int32_t CheckZtcpOption2(std::int32_t code);    // code -> index, default -1

// ---- delimited texts and the line search ------------------------------------------------

inline constexpr const char* kLineFound = "OK";
inline constexpr const char* kLineNotFound = "ERROR";

// The n-th field (from 0) between `delim` characters; empty when the text has
// fewer than n delimiters.
std::string GetDelimField(std::string_view text, int n, char delim);
// Occurrences of `part` (overlapping ones count); 0 for an empty part.
int CountSubstr(std::string_view text, std::string_view part);
// True when a line at or after the first line holding `first` holds
// `second` (both ignoring ASCII letter case; CP932 trail bytes untouched).
bool SearchFileLines(std::istream& in, std::string_view first, std::string_view second);

// Numbered text files for reading lines. OpenTextFile opens `path` under the
// next free file number (from 1), written to `fileNumber`; 0 when opened, -1
// when opening failed (fileNumber then 0). SearchFileLines reads on from
// where the file stands; an unknown number or a read failure gives false.
// CloseTextFile closes the number; an unknown number is ignored.
std::int16_t OpenTextFile(std::int16_t& fileNumber, const std::filesystem::path& path);
bool SearchFileLines(std::int16_t fileNumber, std::string_view first, std::string_view second);
void CloseTextFile(std::int16_t fileNumber);
// Number of files OpenTextFile holds open.
std::size_t OpenTextFileCount();

// "OK" when the file opened and SearchFileLines found the texts, else "ERROR";
// the file is closed again in both cases.
std::string FindLineInFile(std::string_view first, std::string_view second, const std::filesystem::path& path);

}  // namespace kiptel

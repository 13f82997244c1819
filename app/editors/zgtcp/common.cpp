/*
 * Shared helpers for the editor's sheets: writing to the channel images, reading typed numbers,
 * measuring and checking CP932 texts, and filtering keys. Numbers are read in two ways.
 * TypedNumber feeds the clamping functions, which force a value into range, while BoxNumber turns
 * away a text that is not a plain number, which suits entry numbers. Text fields in an image are
 * fixed-size byte ranges, written by PutFieldText and read back by FieldText.
 */
#include "app/editors/zgtcp/common.h"

#include "app/services/textutil.h"
#include "app/setupdata/cfgfile/customtext.h"
#include "platform/cp932.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <limits>
#include <cstdlib>

namespace kiptel::zgtcp {


void PutAll(SetupSlotRecord& rec, std::size_t off, std::uint8_t v) {
  for (int ch = 0; ch < kSetupChannelCount; ++ch) Put(rec.ChImage(ch), off, v);
}

void PutAllWord(SetupSlotRecord& rec, std::size_t off, std::uint16_t v) {
  for (int ch = 0; ch < kSetupChannelCount; ++ch) PutWord(rec.ChImage(ch), off, v);
}

// Each image is read and written by itself, so the bits outside the mask may differ between
// channels and stay so. With mask 0x08, 0x21 becomes 0x29 when on.
void SetBitAll(SetupSlotRecord& rec, std::size_t off, std::uint8_t mask, bool on) {
  for (int ch = 0; ch < kSetupChannelCount; ++ch) {
    const Image img = rec.ChImage(ch);
    const std::uint8_t b = At(img, off);
    Put(img, off, static_cast<std::uint8_t>(on ? (b | mask) : (b & ~mask)));
  }
}

std::int64_t TypedNumber(std::string_view text) {
  return HeldValText(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

std::uint8_t StrToIP(std::string_view text) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(TypedNumber(text), 0, 255));
}

// The lower limit is 1, so a text with the value 0 gives port 1, unlike StrToIP, which allows 0.
std::int32_t StrToPort(std::string_view text) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(TypedNumber(text), 1, 65535));
}

std::optional<BoxRefusal> SectionNameRefusal(int box, std::string_view captionUtf8, std::string_view text,
                                             bool hidden) {
  // The caption arrives as UTF-8 and is converted first, because the box texts are CP932.
  std::optional<std::string> message = cfgfile::BoxTextRefusal(Cp(captionUtf8), text, hidden);
  if (!message) return std::nullopt;
  return BoxRefusal{box, std::move(*message)};
}

std::optional<long> BoxNumber(std::string_view typed) {
  // The narrowed text needs a variable of its own because the view below points into it.
  const std::string narrow = NarrowNumberText(typed);
  std::string_view text = narrow;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // Spaces at both ends are already gone here, so they do not count towards the 12 characters.
  if (text.empty() || text.size() > 12) return std::nullopt;
  bool digit = false;
  bool point = false;
  // Signs, exponents, inner spaces and a second point are refused; a lone "." passes the loop but
  // fails the digit test.
  for (char c : text) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c == '.' && !point) point = true;
    else return std::nullopt;
  }
  if (!digit) return std::nullopt;
  // Halves round to the even neighbour in the default rounding mode: "2.5" gives 2 and "3.5" gives
  // 4. "0.5" gives 0, which the entry number checks then reject.
  return static_cast<long>(std::nearbyint(std::strtod(std::string(text).c_str(), nullptr)));
}

// Only values above 255 are replaced; other texts, including negative ones, come back as typed,
// and StrToIP does the final clamping.
std::string ClampByteText(std::string_view text, bool fillEmpty) {
  if (text.empty()) return fillEmpty ? std::string("0") : std::string();
  if (TypedNumber(text) > 255) return "255";
  return std::string(text);
}

std::size_t CharCount(std::string_view cp932) {
  std::size_t n = 0;
  // A step of at least 1 keeps the loop from standing still. A double-byte character counts once,
  // so MaskText gives it one star.
  for (std::size_t pos = 0; pos < cp932.size(); ++n) pos += std::max<std::size_t>(1, Cp932CharLength(cp932, pos));
  return n;
}

std::string MaskText(std::string_view cp932) { return std::string(CharCount(cp932), '*'); }

bool IsDigitText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsDigitSlashText(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '/'; });
}

bool IsCsvText(std::string_view cp932) {
  for (char ch : cp932) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (ch == '\'' || ch == '"' || ch == ',') return false;
    // Leaving at the lead byte means a trail byte is never mistaken for a character of its own.
    if (Cp932IsLeadByte(b)) return false;
    // These ranges are half-width kana letters. The long vowel mark 0xB0 lies between them and
    // passes, as do the punctuation 0xA1 to 0xA5 and the voicing marks 0xDE and 0xDF.
    if ((b >= 0xA6 && b <= 0xAF) || (b >= 0xB1 && b <= 0xDD)) return false;
    if (b >= 0x80 && !(b >= 0xA1 && b <= 0xDF)) return false;  // no single-byte character of CP932
  }
  return true;
}

// A text that fills the whole field needs no closing zero, since the size also ends the loop.
std::string FieldText(ConstImage img, std::size_t off, std::size_t size) {
  std::string s;
  for (std::size_t k = 0; k < size; ++k) {
    const std::uint8_t b = At(img, off + k);
    if (b == 0) break;
    s += static_cast<char>(b);
  }
  return s;
}

void PutFieldText(Image img, std::size_t off, std::size_t size, std::size_t max, std::string_view cp932) {
  // Clearing the whole field first keeps the tail of a longer old text from showing behind a
  // shorter one. The cut is by bytes and may split a double-byte character; a max below size
  // leaves a closing zero.
  for (std::size_t k = 0; k < size; ++k) Put(img, off + k, 0);
  const std::size_t n = std::min({cp932.size(), max, size});
  for (std::size_t k = 0; k < n; ++k) Put(img, off + k, static_cast<std::uint8_t>(cp932[k]));
}

std::string OctetText(std::span<const std::uint8_t, 4> o) {
  return std::to_string(o[0]) + "." + std::to_string(o[1]) + "." + std::to_string(o[2]) + "." + std::to_string(o[3]);
}

// Codes below 32 pass so that control keys such as backspace still work in a digits-only box.
bool DigitKey(int key) { return (key >= 0 && key < 32) || (key >= '0' && key <= '9'); }

bool PhoneKey(int key) { return DigitKey(key) || key == '/'; }

bool CsvSafeKey(int key) {
  if (key < 0 || key >= 128) return false;
  if (key < 33) return true;
  return key != ',' && key != '"' && key != '\'';
}

bool KobKey(int key) { return key == 8 || (key >= 32 && key <= 127); }

// Starts at 33 and so refuses the space that KobKey accepts; backspace is the only control code
// below that range let through.
bool JournalKey(int key) { return key == 8 || (key >= 33 && key <= 127); }

}  // namespace kiptel::zgtcp

// What the Zengin TCP/IP sheets share: the channel images of the current
// slot, the conversions of typed address and port texts, the text rules of
// the tables (digits, CSV-safe texts, masked passwords) and the printed form
// of a sheet's grid.
//
// Principles of operation
//   A Zengin slot keeps a slot-wide value in all four channel images and
//   shows it from the first; 16-bit values are stored low byte first, also at
//   odd offsets. The writers here change all four images (`PutAll`,
//   `PutAllWord`); the readers look at image 0. Reads outside an image give 0
//   and writes outside it do nothing.
//
//   Record and print texts are CP932 bytes; table texts are written in UTF-8
//   and converted with `Cp`. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/setupdata/chimage.h"
#include "app/setupdata/record.h"
#include "platform/cp932.h"

namespace kiptel::zgtcp {

using Image = std::span<std::uint8_t>;
using ConstImage = std::span<const std::uint8_t>;

// Bytes and 16-bit values (low byte at `off`, high byte at `off` + 1) of an
// image, leniently (chimage.h).
using chimage::At;
using chimage::Put;
using chimage::Word;
using chimage::PutWord;

// SetbyCD4CH / SetnCD4CH: the byte or the 16-bit value into all four channel
// images of the record.
void PutAll(SetupSlotRecord& rec, std::size_t off, std::uint8_t v);
void PutAllWord(SetupSlotRecord& rec, std::size_t off, std::uint16_t v);
// The bits of `mask` of byte `off` set or cleared in each image, the other
// bits of each image's own byte kept.
void SetBitAll(SetupSlotRecord& rec, std::size_t off, std::uint8_t mask, bool on);

// The leading decimal number of a typed text (0 when none) rounded to an
// integer, halves to even, saturated to 32 bits.
std::int64_t TypedNumber(std::string_view text);
// StrToIP: the typed number forced into 0..255.
std::uint8_t StrToIP(std::string_view text);
// StrToPort: the typed number forced into 1..65535.
std::int32_t StrToPort(std::string_view text);
// The number a number box holds: blanks around decimal digits with an
// optional fraction, rounded halves to even; nullopt for any other text.
std::optional<long> BoxNumber(std::string_view text);
// ClampByteText: an empty text becomes "0" when `fillEmpty`; a text whose
// typed number is above 255 becomes "255"; other texts stay.
std::string ClampByteText(std::string_view text, bool fillEmpty);

// The number of characters of a CP932 text (a double-byte character is one).
std::size_t CharCount(std::string_view cp932);
// MaskText: one "*" per character.
std::string MaskText(std::string_view cp932);
// IsDigitText: not empty, "0" to "9" only.
bool IsDigitText(std::string_view text);
// IsDigitSlashText: not empty, "0" to "9" and "/" only.
bool IsDigitSlashText(std::string_view text);
// IsCsvText: no apostrophe, double quote or comma; single-byte characters
// only, and of the half-width katakana only 0xA1-0xA5, 0xB0, 0xDE and 0xDF.
// The empty text passes.
bool IsCsvText(std::string_view cp932);

// A box whose text "確定" refuses: a text the setup file would take for a
// section of its own ("[END_USER]": cfgfile::HoldsSectionName), which no
// save of the slot could carry. `box` is the index of the box among the
// sheet's input boxes; `message` (CP932) names it by its caption and shows
// its text, except for a password box (`hidden`), whose text the user typed
// masked.
struct BoxRefusal {
  int box = 0;
  std::string message;
};
// The refusal of the box `box` captioned `captionUtf8` when `text` holds a
// section name; nullopt otherwise.
std::optional<BoxRefusal> SectionNameRefusal(int box, std::string_view captionUtf8, std::string_view text,
                                             bool hidden);

// The text of a fixed record field: its bytes up to the first zero byte.
std::string FieldText(ConstImage img, std::size_t off, std::size_t size);
// The text into a field of `size` bytes: the field zeroed, then at most
// `max` bytes of the text (cut also inside a double-byte character).
void PutFieldText(Image img, std::size_t off, std::size_t size, std::size_t max, std::string_view cp932);

// Four octets as "a.b.c.d" without leading zeros.
std::string OctetText(std::span<const std::uint8_t, 4> o);

// A grid of a sheet as it is printed: row 0 the headings, column 0 the row
// headings. CP932. Printed by GridListingLines (app/services/print.h), each
// column as wide as its widest cell and the gap.
using Grid = std::vector<std::vector<std::string>>;

// Key filters of the sheets' text boxes (a key code as typed; negative or
// above 255: a double-byte character).
// Codes below 32 and the digits.
bool DigitKey(int key);
// Codes below 32, the digits and "/".
bool PhoneKey(int key);
// Codes below 33 and the codes below 128 except comma, double quote and
// apostrophe (the table entries' user IDs and passwords).
bool CsvSafeKey(int key);
// Backspace and the codes 32 to 127 (KOB ID and password of the connection
// sheet).
bool KobKey(int key);
// Backspace and the codes 33 to 127 (journal IDs, passwords and key).
bool JournalKey(int key);

}  // namespace kiptel::zgtcp

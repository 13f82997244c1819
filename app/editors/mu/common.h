// What the MU sheets share: channel images, the asynchronous line modes, the
// channels a sheet shows, and the printed form of a sheet's grid.
//
// Principles of operation
//   Every MU sheet works on bare channel images (1,024 bytes, standard
//   layout) of the current slot's record; reads outside an image give 0 and
//   writes outside it do nothing, so a short image never reaches past its end.
//   Grid and print texts are CP932; table texts are written in UTF-8 and
//   converted with `Cp`. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/setupdata/chimage.h"
#include "platform/cp932.h"

namespace kiptel::mu {

using Image = std::span<std::uint8_t>;
using ConstImage = std::span<const std::uint8_t>;

// Bytes of an image, leniently (chimage.h).
using chimage::At;
using chimage::Put;
bool Bit(ConstImage img, std::size_t off, int bit);
void SetBit(Image img, std::size_t off, int bit, bool on);
// The bits of `mask` of byte `off` replaced by `value` (already in place).
void PutBits(Image img, std::size_t off, std::uint8_t mask, std::uint8_t value);

// GetLineMode of the image.
std::int16_t LineMode(ConstImage img);
// Line modes 3 to 6: the four asynchronous message formats.
bool IsAsyncMode(std::int16_t mode);

// The channels a communication sheet fills: CH1 always; CH2 except on
// slot 0; CH3 and CH4 except on slot 0 and on model kind 3.
std::array<bool, 4> ShownChannels(int slot, int modelKind);
// The channel a channel box selects: on slot 0 every channel is channel 0.
int ChosenChannel(int slot, int listIndex);

// A sheet's grid: row 0 the headings, column 0 the row headings. CP932.
using Grid = std::vector<std::vector<std::string>>;

// The print lines of a grid: each cell left-aligned in a field one byte
// wider than its column's heading cell (CP932 bytes), a longer cell followed
// by the whole field width of blanks; heading cells first trimmed and padded
// back to their own width.
std::vector<std::string> GridLines(const Grid& grid, std::span<const int> columns = {});
// The head of a sheet's printout: caption "-" tab caption, an empty line,
// the slot name, the read-source line, an empty line (all CP932).
std::vector<std::string> SheetHead(std::string_view caption, std::string_view tabCaption,
                                   std::string_view slotName, std::string_view readSource);

// Bytes of an AT-modem command text in its 32-byte field.
inline constexpr int kAtTextMax = 30;

// The text without blanks (character 32) at either end.
std::string_view Trim(std::string_view text);
// The length of the text an AT field at `field` holds: its bytes up to the
// first CR LF or NUL, at most 30.
std::size_t AtTextLength(ConstImage img, std::size_t field);

// A typed decimal number (the leading number of the text, 0 when none)
// rounded to an integer, halves to even, saturated to 32 bits.
std::int64_t RoundedNumber(std::string_view text);
// Seconds as whole units of `unitTenths` tenths of a second: the whole
// tenths the decimal text stands for (the rest cut off, not rounded), divided
// by the unit, the remainder dropped (0.99 s in units of 0.5 s is 1, 0.15 s
// in tenths is 1).
std::int32_t TenthsUnits(double seconds, int unitTenths);

}  // namespace kiptel::mu

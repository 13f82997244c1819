// Item tables of the line-protocol communication sheets (LAPB, SDLC,
// "B改半二重").
//
// Principles of operation
//   A communication sheet shows one row per item and one column per channel;
//   every item lives in the channel's 1,024-byte image. A sheet is described
//   as a const table of `LineItem`: where the item's bits or bytes sit, how a
//   stored value is shown (list entry or text) and how an edit is stored (list
//   choice, or typed text held to a range). The functions below work on a
//   bare channel image, so the sheets' rules are tested without any window.
//
//   Table texts are UTF-8 literals; the *Text functions return CP932 bytes,
//   the form in which grids and printouts keep them. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp932.h"

namespace kiptel::line {

inline constexpr std::size_t kImageSize = 1024;

using Image = std::span<std::uint8_t>;
using ConstImage = std::span<const std::uint8_t>;

// A group of bits of one image byte.
struct BitField {
  std::uint16_t offset = 0;
  std::uint8_t mask = 0;
};

enum class Codec : std::uint8_t {
  CodeList,     // byte (the bits of `mask`); list index <-> code through `values`
  BitList,      // list entry i <-> the bit groups set per `patterns[i]`
  Number,       // decimal text of a 1- or 2-byte value held to lo..hi
  Hex,          // two upper-case hexadecimal digits, typed in hexadecimal
  HalfSeconds,  // byte in 0.5 s units, shown and typed in seconds
  UnitTimer,    // bit 7 the unit (set 0.2 s, clear 0.5 s), bits 0-6 the count
  Presence,     // list entry 0 when the 1- or 2-byte value is 0, else entry 1
};

// How a typed "a"/"A" (the stored 0) is recognised.
enum class ZeroEntry : std::uint8_t { None, Untrimmed, Trimmed };

struct LineItem {
  std::string_view heading;  // grid row heading (UTF-8)
  std::string_view control;  // object name of the input control
  Codec codec = Codec::Number;
  std::uint16_t offset = 0;      // CodeList / Number / HalfSeconds
  int width = 1;                 // Number: 1 or 2 bytes, low byte first
  std::uint8_t mask = 0xFF;      // CodeList: the bits of the byte that hold the code
  bool keepOtherBits = false;    // CodeList: a choice keeps the bits outside `mask`
  int otherIndex = -1;           // CodeList: entry shown for a code not in `values`
  std::uint16_t copyOffset = 0;  // second copy written with the value (0 none)
  std::array<BitField, 4> bits{};
  int bitCount = 0;
  // BitList: per list entry a mask over `bits` (bit i: group i fully set,
  // else clear); CodeList: the code of each list entry.
  std::span<const std::int32_t> values{};
  std::span<const std::string_view> list{};  // list texts (UTF-8)
  std::int32_t lo = 0;
  std::int32_t hi = 255;
  std::string_view zeroText{};  // shown for a stored 0 (empty: "0")
  ZeroEntry zeroEntry = ZeroEntry::None;
};

// The frame label and text-box length of an item (0: a list).
// A one-bit list item: entry 0 the bit clear, entry 1 set.
inline constexpr std::int32_t kBitCodes[] = {0, 1};
constexpr LineItem BitItem(std::string_view heading, std::string_view control, std::uint16_t off,
                           std::uint8_t mask, std::span<const std::string_view> list) {
  LineItem it{.heading = heading, .control = control, .codec = Codec::BitList};
  it.bits[0] = BitField{off, mask};
  it.bitCount = 1;
  it.values = kBitCodes;
  it.list = list;
  return it;
}

struct ItemLabel {
  std::string_view text;  // UTF-8
  int maxLength = 0;
};

// ---- reading -----------------------------------------------------------------

// The list entry the image shows (-1: none) for CodeList and BitList items.
int ListIndex(const LineItem& item, ConstImage img);
// The stored value of a Number / HalfSeconds / CodeList item.
std::int32_t StoredValue(const LineItem& item, ConstImage img);
// The grid text of the item for the image, CP932.
std::string CellText(const LineItem& item, ConstImage img);

// ---- storing -----------------------------------------------------------------

// A list choice; false (nothing stored) for an index outside the list.
bool StoreChoice(const LineItem& item, Image img, int index);
// A typed text (CP932 or ASCII): the leading decimal number (0 when none),
// rounded half to even and held to lo..hi (Hex: the leading hexadecimal
// digits); "a"/"A" stores 0 where allowed. HalfSeconds: a number above the
// top second count stores `hi`, else whole half units held to lo..hi.
void StoreTyped(const LineItem& item, Image img, std::string_view text);

// A typed time in seconds into a UnitTimer item's byte, in 0.2 s units
// (`fifths`) or 0.5 s units: a time above the unit's top (25.4 s, 63.5 s)
// stores 127 units, else whole units held to 1..127.
void StoreTimer(const LineItem& item, Image img, std::string_view text, bool fifths);

// ---- helpers -----------------------------------------------------------------

// A communication grid: row 0 headings, column 0 row headings, columns 1..4
// the channels. Cells are CP932.
using Grid = std::vector<std::vector<std::string>>;

using ChannelMask = std::array<bool, 4>;

// The grid of a sheet: the headings given (UTF-8), channel columns filled
// from the images of the channels in `shown`; the others stay empty.
Grid BuildGrid(std::span<const LineItem> items, std::string_view cornerHeading,
               std::span<const std::string_view> channelHeadings, std::span<const ConstImage> images,
               const ChannelMask& shown);

// Print lines of a grid. Column width: with `widestCell` false the row-0
// text's byte length + 1, else the longest cell of the column + 1. Row-0
// cells are trimmed and padded back to their length; every cell is padded
// with blanks to the width.
std::vector<std::string> GridLines(const Grid& grid, bool widestCell);

// A printed section: caption + "-" + tab caption (both UTF-8, printed in
// CP932), an empty line, the slot name, the read-source line, an empty line,
// then the grid's lines (see GridLines).
std::vector<std::string> PrintSection(std::string_view caption, std::string_view tabCaption,
                                      std::string_view slotName, std::string_view readSource, const Grid& grid,
                                      bool widestCell);

// The channels a sheet shows: CH1 always; CH2 except on slot 0 (always with
// `secondAlways`); CH3 and CH4 except on slot 0 and on model kind 3.
ChannelMask ShownChannels(int slot, int modelKind, bool secondAlways = false);

}  // namespace kiptel::line

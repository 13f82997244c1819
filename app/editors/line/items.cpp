/*
 * Turns one table row of a communication sheet into grid text and turns an edit back into bytes of
 * a channel image. Reading runs from CellText through ListIndex or StoredValue; writing runs from
 * StoreChoice for lists, or from StoreTyped and StoreTimer through PutValue for typed text.
 * BuildGrid calls CellText for the shown channels, and PrintSection pads the result into lines
 * through GridLines. Nothing is kept between calls: the item table and the image passed in hold
 * all the state.
 */
#include "app/editors/line/items.h"

#include "app/services/textutil.h"
#include "app/setupdata/chimage.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cmath>

namespace kiptel::line {

namespace {

using chimage::At;
using chimage::Put;

// The low byte goes first, so 4098 (0x1002) is stored as 0x02, 0x10. Offset 0 stands for "no
// copy", so byte 0 of an image cannot be the second place.
void PutValue(const LineItem& item, Image img, std::int32_t v) {
  auto write = [&](std::uint16_t off) {
    Put(img, off, static_cast<std::uint8_t>(v & 0xFF));
    if (item.width == 2) Put(img, off + 1u, static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  write(item.offset);
  if (item.copyOffset != 0) write(item.copyOffset);
}

bool IsA(std::string_view t) { return t == "a" || t == "A"; }

std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// The leading number of the text; one too large for a double is the
// infinity of its sign, beyond every bound.
double LeadingNumber(std::string_view text) {
  double v = ValText(text);
  // A NaN fails every comparison and would slip through the range limits, so it becomes 0 before
  // they are applied.
  return std::isnan(v) ? 0.0 : v;
}

}  // namespace

// For bit lists the fully set groups are gathered into one number and looked up in `values`: three
// groups all set give `have` 0b111. If two entries share a code, the first one wins.
int ListIndex(const LineItem& item, ConstImage img) {
  if (item.codec == Codec::CodeList) {
    const std::int32_t code = At(img, item.offset) & item.mask;
    for (std::size_t i = 0; i < item.values.size(); ++i)
      if (item.values[i] == code) return static_cast<int>(i);
    return item.otherIndex;
  }
  if (item.codec == Codec::Presence) return StoredValue(item, img) != 0 ? 1 : 0;
  if (item.codec != Codec::BitList) return -1;
  std::uint32_t have = 0;
  for (int b = 0; b < item.bitCount; ++b) {
    const auto& f = item.bits[static_cast<std::size_t>(b)];
    const std::uint8_t v = At(img, f.offset) & f.mask;
    if (v == f.mask) have |= 1u << b;
    else if (v != 0) return -1;  // a partly set group matches no entry
  }
  for (std::size_t i = 0; i < item.values.size(); ++i)
    if (static_cast<std::uint32_t>(item.values[i]) == have) return static_cast<int>(i);
  return -1;
}

// No mask is applied here; the code bits of a CodeList item are cut out in ListIndex.
std::int32_t StoredValue(const LineItem& item, ConstImage img) {
  std::int32_t v = At(img, item.offset);
  if (item.width == 2) v |= static_cast<std::int32_t>(At(img, item.offset + 1u)) << 8;
  return v;
}

std::string CellText(const LineItem& item, ConstImage img) {
  switch (item.codec) {
    case Codec::CodeList:
    case Codec::BitList:
    case Codec::Presence: {
      const int i = ListIndex(item, img);
      // Both -1 and an entry beyond the texts give an empty cell, so a `list` shorter than
      // `values` is not read past its end.
      if (i < 0 || static_cast<std::size_t>(i) >= item.list.size()) return {};
      return Cp(item.list[static_cast<std::size_t>(i)]);
    }
    case Codec::HalfSeconds: {
      const std::int32_t v = StoredValue(item, img);
      if (v == 0 && !item.zeroText.empty()) return Cp(item.zeroText);
      return ScaleToText(v, 0.5);
    }
    case Codec::Hex:
      return NumToText(static_cast<std::uint8_t>(StoredValue(item, img)), 2, true);
    case Codec::UnitTimer: {
      const std::int32_t v = StoredValue(item, img);
      // Bit 7 picks the unit and is cut off the count: 0x85 is 5 x 0.2 = 1 s, while 0x05 is 5 x
      // 0.5 = 2.5 s.
      return ScaleToText(v & 0x7F, (v & 0x80) != 0 ? 0.2 : 0.5);
    }
    case Codec::Number: {
      const std::int32_t v = StoredValue(item, img);
      if (v == 0 && !item.zeroText.empty()) return Cp(item.zeroText);
      return TrimNum(v);
    }
  }
  return {};
}

bool StoreChoice(const LineItem& item, Image img, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= item.values.size()) return false;
  const std::int32_t value = item.values[static_cast<std::size_t>(index)];
  if (item.codec == Codec::CodeList) {
    // Without keepOtherBits the bits outside `mask` are cleared. The new code is masked as well,
    // so it cannot spill into the bits kept.
    const std::uint8_t keep =
        item.keepOtherBits ? static_cast<std::uint8_t>(At(img, item.offset) & ~item.mask) : std::uint8_t{0};
    Put(img, item.offset, static_cast<std::uint8_t>(keep | (value & item.mask)));
    return true;
  }
  if (item.codec != Codec::BitList) return false;
  // Each group is written, set or cleared, so bits left by the former choice cannot mix with the
  // new entry and match nothing in ListIndex.
  for (int b = 0; b < item.bitCount; ++b) {
    const auto& f = item.bits[static_cast<std::size_t>(b)];
    // The span is indexed directly below, without a range check, so a group beyond the end of a
    // short image is passed over.
    if (f.offset >= img.size()) continue;
    if (value & (1 << b)) img[f.offset] = static_cast<std::uint8_t>(img[f.offset] | f.mask);
    else img[f.offset] = static_cast<std::uint8_t>(img[f.offset] & ~f.mask);
  }
  return true;
}

// A recognised "a" stores 0 without going through the clamp, which is how 0 gets into an item
// whose `lo` is 1.
void StoreTyped(const LineItem& item, Image img, std::string_view text) {
  const bool zero = (item.zeroEntry == ZeroEntry::Untrimmed && IsA(text)) ||
                    (item.zeroEntry == ZeroEntry::Trimmed && IsA(TrimBlanks(text)));
  switch (item.codec) {
    case Codec::HalfSeconds: {
      const double v = LeadingNumber(text);
      // The upper bound is tested on the double, before any conversion to an integer, because the
      // number may be infinite. With `hi` 254 the limit is 127 s: typing 200 stores 254, typing 3
      // stores 6.
      if (v > item.hi * 0.5) {
        PutValue(item, img, item.hi);
      } else if (zero) {
        PutValue(item, img, 0);
      } else {
        // The floor of -1000 keeps minus infinity and huge negative numbers out of the integer
        // conversion; the clamp then lifts the result to `lo`.
        const std::int32_t units = DivTenths(std::max(v, -1000.0), 0.5);
        PutValue(item, img, std::clamp(units, item.lo, item.hi));
      }
      return;
    }
    case Codec::Hex:
      PutValue(item, img, std::clamp(HexValText(text), item.lo, item.hi));
      return;
    case Codec::Number:
      PutValue(item, img, zero ? 0 : HeldValText(text, item.lo, item.hi));
      return;
    case Codec::UnitTimer:
      // The unit comes from the byte as it stands, so typing a time does not switch the unit.
      StoreTimer(item, img, text, (At(img, item.offset) & 0x80) != 0);
      return;
    case Codec::CodeList:
    case Codec::BitList:
    case Codec::Presence:
      return;
  }
}

// With `fifths`, 1 s is 5 units and the byte becomes 5 | 0x80 = 0x85. The count starts at 1, so a
// typed 0 or a text without a number stores one unit.
void StoreTimer(const LineItem& item, Image img, std::string_view text, bool fifths) {
  const double unit = fifths ? 0.2 : 0.5;
  const double v = LeadingNumber(text);
  std::int32_t count = 127;
  if (!(v > 127 * unit)) count = std::clamp<std::int32_t>(DivTenths(std::max(v, -1000.0), unit), 1, 127);
  PutValue(item, img, count | (fifths ? 0x80 : 0));
}

ChannelMask ShownChannels(int slot, int modelKind, bool secondAlways) {
  const bool more = slot != 0;
  return {true, more || secondAlways, more && modelKind != 3, more && modelKind != 3};
}

Grid BuildGrid(std::span<const LineItem> items, std::string_view cornerHeading,
               std::span<const std::string_view> channelHeadings, std::span<const ConstImage> images,
               const ChannelMask& shown) {
  // Five columns are made whatever the number of channels, so a hidden channel or an absent image
  // leaves an empty string and not a shorter row.
  Grid g(items.size() + 1, std::vector<std::string>(5));
  g[0][0] = Cp(cornerHeading);
  for (std::size_t c = 0; c < 4 && c < channelHeadings.size(); ++c) g[0][c + 1] = Cp(channelHeadings[c]);
  for (std::size_t r = 0; r < items.size(); ++r) {
    g[r + 1][0] = Cp(items[r].heading);
    for (std::size_t ch = 0; ch < 4 && ch < images.size(); ++ch)
      if (shown[ch]) g[r + 1][ch + 1] = CellText(items[r], images[ch]);
  }
  return g;
}

// Row 0 fixes the number of columns: cells beyond it are dropped and absent ones print as blanks.
// A cell longer than its column is not cut, so with `widestCell` false it pushes the rest of its
// line to the right.
std::vector<std::string> GridLines(const Grid& grid, bool widestCell) {
  std::vector<std::size_t> widths;
  if (!grid.empty()) {
    widths.assign(grid[0].size(), 0);
    for (std::size_t c = 0; c < widths.size(); ++c) {
      std::size_t w = grid[0][c].size();
      if (widestCell)
        for (const auto& row : grid)
          if (c < row.size()) w = std::max(w, row[c].size());
      widths[c] = w + 1;
    }
  }
  std::vector<std::string> lines;
  for (std::size_t r = 0; r < grid.size(); ++r) {
    std::string line;
    for (std::size_t c = 0; c < widths.size(); ++c) {
      std::string s = c < grid[r].size() ? grid[r][c] : std::string();
      if (r == 0) s = PadLeftAnsi(s);
      if (s.size() < widths[c]) s.append(widths[c] - s.size(), ' ');
      line += s;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> PrintSection(std::string_view caption, std::string_view tabCaption,
                                      std::string_view slotName, std::string_view readSource, const Grid& grid,
                                      bool widestCell) {
  // These five lines come out even when the grid is empty.
  std::vector<std::string> lines{Cp(caption) + '-' + Cp(tabCaption), std::string(), std::string(slotName),
                                 std::string(readSource), std::string()};
  for (auto& l : GridLines(grid, widestCell)) lines.push_back(std::move(l));
  return lines;
}

}  // namespace kiptel::line

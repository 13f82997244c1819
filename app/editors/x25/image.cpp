/*
 * Translates between raw bytes of an X.25 channel image and the values the editors use, keeping no
 * state of its own. The two LCN counters take their bound from LcnEntries, fetch codes through
 * LcnCode and stop at the table's end. Table entries must therefore be filled from 0 without gaps,
 * since whatever follows a zero code goes uncounted.
 */
#include "app/editors/x25/image.h"

#include <algorithm>

namespace kiptel::x25 {

int LcnCapacity(Variant v) { return v == Variant::Four ? kLcnCapacityFour : kLcnCapacitySingle; }

void SetCopies(Image img, std::size_t off, int count, std::uint8_t value) {
  for (int k = 0; k < count; ++k) Put(img, off + static_cast<std::size_t>(k), value);
}

int PlpModeIndex(std::uint8_t modeByte) {
  if (modeByte == kPlpVc) return 0;
  if (modeByte == kPlpPvc) return 1;
  return 2;
}

int LcgnOfCode(std::uint8_t code, bool extended) {
  switch (code) {
    case 0x01: return 0;
    case 0x02: return 1;
    case 0x04: return 2;
    case 0x08: return 3;
    default: break;
  }
  // The one-bit codes above mean the same in both modes; only codes with 0x40 differ. 0x44 is LCGN
  // 4 in extended mode but LCGN 2 in normal mode.
  if (extended) return (code & 0xF0) == 0x40 ? code & 0x0F : -1;
  switch (code) {
    case 0x41: return 0;
    case 0x42: return 1;
    case 0x44: return 2;
    case 0x48: return 3;
    default: return -1;
  }
}

std::uint8_t LcgnCode(int g, bool pvc, bool extended) {
  const int base = extended ? g : 1 << g;
  return static_cast<std::uint8_t>((base & 0x3F) | (pvc ? 0x40 : 0));
}

int LcnEntries(ConstImage img, int capacity) { return std::min<int>(At(img, kOffLcnCount), capacity); }

std::uint8_t LcnCode(ConstImage img, int entry) {
  return At(img, kOffLcnCodes + kLcnEntrySize * static_cast<std::size_t>(entry));
}

void SetLcnCode(Image img, int entry, std::uint8_t code) {
  Put(img, kOffLcnCodes + kLcnEntrySize * static_cast<std::size_t>(entry), code);
}

LcgnCounts CountLcns(ConstImage img, int capacity, bool extended) {
  LcgnCounts counts{};
  const int n = LcnEntries(img, capacity);
  for (int e = 0; e < n; ++e) {
    const std::uint8_t code = LcnCode(img, e);
    if (code == 0) break;
    const int g = LcgnOfCode(code, extended);
    if (g >= 0) ++counts[static_cast<std::size_t>(g)];
  }
  return counts;
}

std::array<int, 4> CountLcnsByNibble(ConstImage img, int capacity) {
  std::array<int, 4> counts{};
  const int n = LcnEntries(img, capacity);
  for (int e = 0; e < n; ++e) {
    // Only the low nibble ends this count, so 0x40 stops it as 0 does; 0x48 counts for LCGN 3.
    const int k = LcnCode(img, e) & 0x0F;
    if (k == 0) break;
    for (int g = 0; g < 4; ++g)
      if (k == (1 << g)) ++counts[static_cast<std::size_t>(g)];
  }
  return counts;
}

}  // namespace kiptel::x25

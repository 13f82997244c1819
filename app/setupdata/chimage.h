// Lenient access to the bytes of a channel image.
//
// Principles of operation
//   The editors show and change whatever channel image the current slot's
//   record hands them, byte by byte at the offsets of their tables. These
//   helpers are where an editor reads and writes those bytes: a read outside
//   the image gives 0 and a write outside it does nothing, so a short image
//   never reaches past its end and a table offset beyond it changes nothing.
//   16-bit values are stored low byte first, also at odd offsets; each of
//   their two bytes is read or written on its own terms (a value whose high
//   byte lies past the end keeps its low byte). The byte after the largest
//   offset is past the end too: it never wraps round to byte 0.
//
//   The record's own byte helpers (GetU8, PutLE16 ... in record.h) throw on an
//   offset outside the buffer instead: they serve the record layout, where
//   such an offset is a programming error. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kiptel::chimage {

using Image = std::span<std::uint8_t>;
using ConstImage = std::span<const std::uint8_t>;

// Byte `off` of the image; 0 past its end.
inline std::uint8_t At(ConstImage img, std::size_t off) noexcept { return off < img.size() ? img[off] : 0; }

// Byte `off` of the image set to `v`; nothing past its end.
inline void Put(Image img, std::size_t off, std::uint8_t v) noexcept {
  if (off < img.size()) img[off] = v;
}

// The 16-bit value at `off` (low byte at `off`, high byte at `off` + 1).
inline std::uint16_t Word(ConstImage img, std::size_t off) noexcept {
  const std::uint8_t high = off < img.size() ? At(img, off + 1) : 0;
  return static_cast<std::uint16_t>(At(img, off) | (high << 8));
}

inline void PutWord(Image img, std::size_t off, std::uint16_t v) noexcept {
  if (off >= img.size()) return;
  img[off] = static_cast<std::uint8_t>(v & 0xFF);
  Put(img, off + 1, static_cast<std::uint8_t>(v >> 8));
}

}  // namespace kiptel::chimage

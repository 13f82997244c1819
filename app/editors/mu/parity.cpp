/*
 * Keeps bit 7 of a channel's control codes and receive delimiters in step with the parity setting
 * in byte 102. CheckParity settles whether the channel has parity at all, asks DelimiterInUse
 * about each delimiter and hands the bytes to PutParity, which works out bit 7 afresh from the low
 * seven bits, so a second run changes nothing.
 */
#include "app/editors/mu/parity.h"

#include <bit>

namespace kiptel::mu {

namespace {

constexpr std::size_t kFirstDelimiter = 233;

bool TwoByteDelimiters(ConstImage img) { return Bit(img, 232, 4); }

// The data bits of a stored character: bit 7 is the parity bit with 7 data bits.
std::uint8_t DataBits(ConstImage img, std::uint8_t b) {
  return (At(img, 102) >> 4) == 7 ? static_cast<std::uint8_t>(b & 0x7F) : b;
}

void PutParity(Image img, std::size_t off, int parity, bool inUse) {
  auto b = static_cast<std::uint8_t>(At(img, off) & 0x7F);
  const bool odd = IsParity(b) != 0;
  // With odd parity (1), 03h has two ones and becomes 83h; with even parity (3), 02h has one and
  // becomes 82h.
  if (inUse && ((parity == 1 && !odd) || (parity == 3 && odd))) b |= 0x80;
  Put(img, off, b);
}

}  // namespace

Flag16 IsParity(std::uint8_t b) { return (std::popcount(static_cast<unsigned>(b & 0x7F)) & 1) != 0 ? kFlagSet : kFlagClear; }

bool DelimiterInUse(ConstImage img, int k) {
  if (k < 0 || k > 3) return false;
  if (!TwoByteDelimiters(img)) return DataBits(img, At(img, kFirstDelimiter + static_cast<std::size_t>(k))) != 0;
  const std::size_t first = kFirstDelimiter + 2 * static_cast<std::size_t>(k);
  return (DataBits(img, At(img, first)) | DataBits(img, At(img, first + 1))) != 0;
}

void CheckParity(Image img) {
  if (!IsAsyncMode(LineMode(img))) return;
  const std::uint8_t format = At(img, 102);
  if ((format >> 4) != 7) return;
  const int parity = format & 0x03;  // 1 odd, 3 even, 0 or 2 none
  for (std::size_t off : {145, 146, 154, 155, 156, 157, 142}) PutParity(img, off, parity, true);
  const bool pairs = TwoByteDelimiters(img);
  for (int k = 0; k < 4; ++k) {
    // Asked once for the whole pair: with odd parity 0Dh 00h is in use, so its zero byte becomes
    // 80h.
    const bool inUse = DelimiterInUse(img, k);
    if (pairs) {
      const std::size_t first = kFirstDelimiter + 2 * static_cast<std::size_t>(k);
      PutParity(img, first, parity, inUse);
      PutParity(img, first + 1, parity, inUse);
    } else {
      PutParity(img, kFirstDelimiter + static_cast<std::size_t>(k), parity, inUse);
    }
  }
}

}  // namespace kiptel::mu

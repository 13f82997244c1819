#include "app/editors/mu/parity.h"

#include <bit>

namespace kiptel::mu {

Flag16 IsParity(std::uint8_t b) { return (std::popcount(static_cast<unsigned>(b & 0x7F)) & 1) != 0 ? kFlagSet : kFlagClear; }

void CheckParity(Image img) {
  if (!IsAsyncMode(LineMode(img))) return;
  const std::uint8_t format = At(img, 102);
  if ((format >> 4) != 7) return;
  const int parity = format & 0x03;  // 1 odd, 3 even, 0 or 2 none
  std::vector<std::size_t> bytes = {145, 146, 154, 155, 156, 157, 142};
  const std::size_t delimiters = Bit(img, 232, 4) ? 8 : 4;
  for (std::size_t k = 0; k < delimiters; ++k) bytes.push_back(233 + k);
  for (std::size_t off : bytes) {
    auto b = static_cast<std::uint8_t>(At(img, off) & 0x7F);
    const bool odd = IsParity(b) != 0;
    if ((parity == 1 && !odd) || (parity == 3 && odd)) b |= 0x80;
    Put(img, off, b);
  }
}

}  // namespace kiptel::mu

/*
 * Supplies the MU sheets with bit access to a channel image, the channel rules of a slot, and the
 * parsing of typed texts and numbers. The bit functions go through At and Put, which carry the
 * bounds handling. Two number conversions exist side by side and are not interchangeable:
 * RoundedNumber rounds, while TenthsUnits cuts off.
 */
#include "app/editors/mu/common.h"

#include "app/services/print.h"
#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kiptel::mu {


bool Bit(ConstImage img, std::size_t off, int bit) { return ((At(img, off) >> bit) & 1u) != 0; }

void SetBit(Image img, std::size_t off, int bit, bool on) {
  const auto m = static_cast<std::uint8_t>(1u << bit);
  Put(img, off, static_cast<std::uint8_t>(on ? (At(img, off) | m) : (At(img, off) & ~m)));
}

void PutBits(Image img, std::size_t off, std::uint8_t mask, std::uint8_t value) {
  Put(img, off, static_cast<std::uint8_t>((At(img, off) & ~mask) | (value & mask)));
}

std::int16_t LineMode(ConstImage img) { return GetLineMode(img); }

bool IsAsyncMode(std::int16_t mode) { return mode >= kLineModeThrough && mode <= kLineModeStxEtxCtl; }

std::array<bool, 4> ShownChannels(int slot, int modelKind) {
  const bool more = slot != 0;
  return {true, more, more && modelKind != 3, more && modelKind != 3};
}

// A negative index, meaning no selection, is returned as it is even on slot 0, so callers must
// check for it before using it as a channel.
int ChosenChannel(int slot, int listIndex) { return slot == 0 && listIndex > 0 ? 0 : listIndex; }

std::vector<std::string> GridLines(const Grid& grid, std::span<const int> columns) {
  return GridListingLines(grid, columns);
}

std::vector<std::string> SheetHead(std::string_view caption, std::string_view tabCaption,
                                   std::string_view slotName, std::string_view readSource) {
  return {std::string(caption) + "-" + std::string(tabCaption), std::string(), std::string(slotName),
          std::string(readSource), std::string()};
}

std::string_view Trim(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

std::size_t AtTextLength(ConstImage img, std::size_t field) {
  std::size_t n = 0;
  while (n < kAtTextMax) {
    const std::uint8_t b = At(img, field + n);
    // A CR without a following LF counts as text. At the last position the look-ahead reads byte
    // 30, still inside the 32-byte field.
    if (b == 0 || (b == 13 && At(img, field + n + 1) == 10)) break;
    ++n;
  }
  return n;
}

std::int64_t RoundedNumber(std::string_view text) {
  return HeldValText(text, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
}

std::int32_t TenthsUnits(double seconds, int unitTenths) {
  // These cases must leave early: converting a NaN to an integer is undefined, and a unit of 0
  // would divide by zero.
  if (std::isnan(seconds) || unitTenths <= 0) return 0;
  // The decimal text's tenths: binary fractions such as 0.3 x 10 =
  // 2.9999... are first put back on the decimal value they stand for, then
  // cut to whole tenths.
  const double exact = std::nearbyint(std::clamp(seconds, -1e6, 1e6) * 1e7) / 1e6;
  // For 0.99 s, exact is 9.9, cut to 9 tenths, and 9 / 5 gives 1 unit. The clamp above limits the
  // tenths to 10,000,000, which fits 32 bits.
  const double tenths = std::trunc(exact);
  return static_cast<std::int32_t>(tenths) / unitTenths;
}

}  // namespace kiptel::mu

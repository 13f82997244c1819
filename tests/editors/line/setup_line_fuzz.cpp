// Typed texts and channel images of any content must be stored within each
// item's range, and every display, check and printout must stay inside the
// channel images.
#include "app/editors/line/bkai_sheet.h"
#include "app/editors/line/lapb_sheet.h"
#include "app/editors/line/sdlc_sheet.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Gathers the item lists of three editors, eight in all, so that one input byte can pick any of
// them.
std::vector<std::span<const kiptel::line::LineItem>> Sheets() {
  using namespace kiptel;
  return {lapb::Com1Items(),         lapb::Com2Items(),         sdlc::kSheets.ComItems(1), sdlc::kSheets.ComItems(2),
          sdlc::kSheets.ComItems(3), bkai::kSheets.ComItems(1), bkai::kSheets.ComItems(2), bkai::kSheets.ComItems(3)};
}

}  // namespace

// Byte 0 picks the sheet, byte 1 the item, and byte 2 the list position, slot, model and unit; the
// rest serves both as image content and as typed text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kiptel;
  // At least one payload byte is needed, or i % n below would divide by zero.
  if (size < 4) return 0;
  static const auto sheets = Sheets();
  const auto& items = sheets[data[0] % sheets.size()];
  const auto& item = items[data[1] % items.size()];
  std::array<std::array<std::uint8_t, line::kImageSize>, 4> images{};
  const std::uint8_t* payload = data + 3;
  const std::size_t n = size - 3;
  for (std::size_t i = 0; i < line::kImageSize; ++i) images[0][i] = payload[i % n];
  // The second copy takes the stores of the other functions, so they cannot disturb the read-back
  // of images[0].
  images[1] = images[0];
  const std::string_view text(reinterpret_cast<const char*>(payload), std::min<std::size_t>(n, 12));

  (void)line::CellText(item, images[0]);
  if (item.codec == line::Codec::CodeList || item.codec == line::Codec::BitList ||
      item.codec == line::Codec::Presence) {
    // Positions 0 to 7 may lie past the end of a short list; StoreChoice then returns false and
    // nothing is compared.
    const int pos = data[2] % 8;
    if (line::StoreChoice(item, images[0], pos) && item.codec != line::Codec::Presence &&
        line::ListIndex(item, images[0]) != pos)
      std::abort();  // a stored choice shows as itself
    (void)bkai::StoreChoice(data[1] % 17, images[1], pos);
    (void)sdlc::StoreChoice(1 + data[0] % 3, data[1] % 11, images[1], pos);
  } else {
    line::StoreTyped(item, images[0], text);
    const std::int32_t v = line::StoredValue(item, images[0]);
    // A UnitTimer keeps its count in the low 7 bits, so 0x85 counts as 5.
    std::int32_t count = item.codec == line::Codec::UnitTimer ? (v & 0x7F) : v;
    // 0 is let through: in some items it stands for the text "A" and lies below the lowest number.
    if (count != 0 && (count < item.lo || count > item.hi)) std::abort();
    (void)bkai::ChangeUnit(1 + data[2] % 8, images[1], (data[2] & 0x80) != 0, text);
  }
  (void)line::CellText(item, images[0]);
  // The last two images are still zero, so the checks meet filled and empty channels together.
  const std::vector<line::ConstImage> all = {images[0], images[1], images[2], images[3]};
  const int model = data[2] % 4;
  (void)lapb::CheckCom1(all, true, model);
  for (int s = 1; s <= 3; ++s) {
    (void)sdlc::kSheets.CheckCom(s, all, true, data[2] % 15, model);
    (void)bkai::kSheets.CheckCom(s, all, true, data[2] % 15, model);
    (void)line::GridLines(bkai::kSheets.ComGrid(s, all, data[2] % 15, model), true);
  }
  lapb::UpdateDerivedTime(images[0]);
  return 0;
}

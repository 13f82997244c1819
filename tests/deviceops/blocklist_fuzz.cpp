// Fuzzer: any block-list text parses without a fault, and every parsed list
// writes back as text that parses to the same segments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/deviceops/progimage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto list = kiptel::ParseBlockList(text);
  kiptel::BlockWriteProgressTotal(size, size & 1);
  if (list) {
    const auto again = kiptel::ParseBlockList(kiptel::BlockListText(kiptel::kImageProgram, list->segments));
    if (!again || again->segments != list->segments) std::abort();
  }
  return 0;
}

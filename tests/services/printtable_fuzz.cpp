// PrintTable's line building and the page's line wrapping on arbitrary bytes
// (broken double-byte characters, kept characters cut short, negative
// counts, no room): no read outside the texts, no endless loop, no character
// lost.
#include "app/services/print.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int indent = data[0] % 40 - 5;
  const int labelEnd = data[1] % 60 - 5;
  const int valueWidth = data[2] % 90 - 5;
  const std::size_t split = data[3] % (size - 3);
  const std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);
  const std::string_view label = rest.substr(0, split < rest.size() ? split : rest.size());
  const std::string_view value = rest.substr(label.size());
  const int lineCells = (data[1] ^ data[2]) % 140 - 10;
  for (int cells : {0, lineCells}) {
    const std::vector<std::string> lines = kiptel::TableLines(indent, labelEnd, valueWidth, label, value, cells);
    // At least one line; never more lines than the value has bytes.
    if (lines.empty() || lines.size() > value.size() + 1) __builtin_trap();
  }
  // The wrapped lines are the text, but for blanks at its end.
  const std::vector<std::string_view> wrapped = kiptel::WrapCells(rest, lineCells);
  std::string joined;
  for (std::string_view line : wrapped) joined += line;
  if (wrapped.empty() || wrapped.size() > rest.size() + 1 || rest.substr(0, joined.size()) != joined ||
      rest.substr(joined.size()).find_first_not_of(' ') != std::string_view::npos)
    __builtin_trap();
  return 0;
}

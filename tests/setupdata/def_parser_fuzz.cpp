// Definition-file text of any shape must parse without touching memory
// outside the table, and a refused file must leave the table as it was.
#include "app/setupdata/defs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int columns = 1 + data[0] % 4;
  const std::size_t groups = 1 + (data[0] >> 2) % 8;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::uint8_t> table(static_cast<std::size_t>(columns) * groups, 0xA5);
  const std::vector<std::uint8_t> before = table;
  const auto status = kiptel::ParseDefText(text, columns, groups, (data[0] & 0x80) != 0, table);
  if (status == kiptel::DefReadStatus::Bad && table != before) std::abort();
  return 0;
}

// Fuzzes the record reader and the line formatter of both trace formats in all
// three options. The first input byte picks the format and the option.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tracexlate/tracexlate.h"

namespace {

struct Discard final : kiptel::tracexlate::ListingSink {
  bool Write(const char* data, std::size_t size) override {
    // Touch every byte so that a read past a buffer is seen by the sanitizer.
    for (std::size_t i = 0; i < size; ++i) sum += static_cast<unsigned char>(data[i]);
    return true;
  }
  unsigned sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace tx = kiptel::tracexlate;
  if (size == 0) return 0;
  const std::uint8_t selector = data[0];
  const tx::Variant& variant = (selector & 1) ? tx::TmorvaskVariant() : tx::MorvaskVariant();
  const auto mode = static_cast<tx::Mode>((selector >> 1) % 3);
  std::span<const std::uint8_t> bytes(data + 1, size - 1);
  tx::MemorySource source(bytes);
  if (variant.file_header_size > 0) {
    std::uint8_t header[8];
    if (source.Read(header, variant.file_header_size) <= 0) return 0;
  }
  Discard sink;
  std::vector<std::string> notes;
  const int status = tx::WriteListing(variant, mode, source, sink, notes);
  if (status != tx::kExitOk && status != tx::kExitFailure) __builtin_trap();
  return 0;
}

// Fuzz target: AES Crypt image parsing and checks.
#include "platform/aescrypt.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> plain;
  kiptel::AesCryptDecrypt(data, size, "1234567", plain);
  return 0;
}

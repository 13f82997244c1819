// Wiping secrets (passwords, keys, decrypted data) from memory once they are
// no longer needed. explicit_bzero is a store the compiler may not drop as
// dead, and it needs no cryptographic library, which may be the very thing
// that could not be loaded.
#pragma once

#include <string.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kiptel {

// Zeroes `size` bytes at `buffer` (an empty buffer may have no address).
inline void WipeSecret(void* buffer, std::size_t size) {
  if (size != 0) ::explicit_bzero(buffer, size);
}

// Zeroes the text or bytes and empties them.
inline void WipeSecret(std::string& text) {
  WipeSecret(text.data(), text.size());
  text.clear();
}
inline void WipeSecret(std::vector<std::uint8_t>& bytes) {
  WipeSecret(bytes.data(), bytes.size());
  bytes.clear();
}

}  // namespace kiptel

// Fuzz target: AES Crypt image parsing and checks.
//
// The password key takes 8192 SHA-256 rounds per header. Most inputs keep
// the IV1 of the input they were made from, so the key of each IV1 seen is
// derived once and kept (a run's inputs come from few IVs); an input with a
// new IV1 pays the full derivation.
#include "platform/aescrypt.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

using Key = std::array<std::uint8_t, 32>;
using Iv = std::array<std::uint8_t, 16>;

bool KeptKey(const std::uint8_t* iv1, const std::vector<std::uint8_t>& password16, std::uint8_t* key) {
  static std::map<Iv, Key> kept;  // one password throughout
  Iv iv;
  std::memcpy(iv.data(), iv1, iv.size());
  auto it = kept.find(iv);
  if (it == kept.end()) {
    Key k;
    if (!kiptel::aescrypt_testing::DerivePasswordKey(iv1, password16, k.data())) return false;
    if (kept.size() > 100000) kept.clear();
    it = kept.emplace(iv, k).first;
  }
  std::memcpy(key, it->second.data(), it->second.size());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool installed = [] {
    kiptel::aescrypt_testing::SetKeyDerivation(KeptKey);
    return true;
  }();
  (void)installed;
  std::vector<std::uint8_t> plain;
  kiptel::AesCryptDecrypt(data, size, "1234567", plain);
  return 0;
}

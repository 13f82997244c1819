// The same "random" bytes for every encryption from now on: two saves of the
// same records under the same password give the same files. The program
// encrypts on its worker thread too, which draws from the same source.
// A test that calls it clears the source again with
// aescrypt_testing::SetRandomSource({}) in its tear-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/services/slowwork.h"
#include "platform/aescrypt.h"

namespace kiptel::testing {

inline void RepeatableRandom() {
  auto counter = std::make_shared<std::uint8_t>(0);
  const aescrypt_testing::RandomSource source = [counter](std::uint8_t* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) b[i] = (*counter)++;
    return true;
  };
  aescrypt_testing::SetRandomSource(source);
  RunSlowWork([&source] { aescrypt_testing::SetRandomSource(source); });
}

}  // namespace kiptel::testing

// What a package archive holds, for the road tests that look at what the
// device received: its member names and one member's bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zipfile.h"

namespace kiptel::testing {

inline std::vector<std::uint8_t> Member(const std::vector<std::uint8_t>& archive, const char* name) {
  std::vector<std::uint8_t> out;
  EXPECT_EQ(ZipReadMemberFromBuffer(archive, name, 1 << 20, out), ZipError::None) << name;
  return out;
}

inline std::vector<std::string> Members(const std::vector<std::uint8_t>& archive) {
  std::vector<ZipEntry> entries;
  EXPECT_EQ(ZipListBuffer(archive, entries), ZipError::None);
  std::vector<std::string> names;
  for (const ZipEntry& e : entries) names.push_back(e.name);
  return names;
}

}  // namespace kiptel::testing

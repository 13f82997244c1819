// Whole-file byte reads and writes for tests that prepare or check files.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kiptel::testing {

// The file's bytes; empty when it cannot be opened.
inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace kiptel::testing

// Small helpers the maintenance tests share: a private work folder,
// whole-file reads, and a file-size limit that makes writes fail
// (tests/support/file_size_limit.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace kiptel::testing {

// A private temporary folder, removed with everything in it at the end; on
// request with the "Temp" subfolder the maintenance window works in.
struct MaintDir : TempFolder {
  explicit MaintDir(const std::string& prefix, bool withTempFolder = false) : TempFolder(prefix) {
    if (withTempFolder) std::filesystem::create_directories(path / "Temp");
  }
};

inline std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace kiptel::testing

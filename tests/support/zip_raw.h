// Archives written with libzip directly, so that they may hold what the
// program's writer refuses: unsafe names and link entries.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kiptel::testing {

// One entry: its name and whether it is a symbolic link.
inline void RawArchive(const std::filesystem::path& p, const std::vector<std::pair<std::string, bool>>& entries) {
  int err = 0;
  zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  static const char kData[] = "target";
  for (const auto& [name, link] : entries) {
    zip_source_t* src = zip_source_buffer(z, kData, sizeof kData - 1, 0);
    const zip_int64_t i = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_RAW);
    ASSERT_GE(i, 0) << name;
    if (link)
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
  }
  ASSERT_EQ(zip_close(z), 0);
}

}  // namespace kiptel::testing

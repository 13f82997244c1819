// A private temporary folder for one test, removed with everything in it.
#pragma once

#include <filesystem>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace kiptel::testing {

class TempDir {
 public:
  const std::filesystem::path& path() const { return folder_.path; }

 private:
  TempFolder folder_{"kiptel-core"};
};

}  // namespace kiptel::testing

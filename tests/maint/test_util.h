// Small helpers the maintenance tests share: a private work folder,
// whole-file reads, and a file-size limit that makes writes fail.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>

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

// While it lives, a write that would make a file longer than `bytes` fails
// (EFBIG, the signal ignored): the file system running full, even for root.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lim = saved_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

}  // namespace kiptel::testing

// Helpers of the setup-file tests: record images, temporary folders, files.
#pragma once

#include "app/setupdata/cfgfile/types.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kiptel::cfgfile::testing {

namespace fs = std::filesystem;

// A record image that owns its bytes.
struct Record {
  explicit Record(bool isX25 = false) : bytes(isX25 ? kX25RecordSize : kStdRecordSize), x25(isX25) {}
  RecordView View() { return RecordView{bytes, x25}; }
  std::vector<std::uint8_t> bytes;
  bool x25;
};

inline void SetOctets(const RecordView& r, std::size_t off, std::initializer_list<int> values) {
  std::size_t i = 0;
  for (int v : values) r.SetCmn32(off + 4 * i++, v);
}

inline void SetDest(const RecordView& r, int entry, std::initializer_list<int> values) {
  SetOctets(r, kCmnDest + kDestEntrySize * static_cast<std::size_t>(entry), values);
}

inline void SetRoute(const RecordView& r, std::size_t table, int route1, std::initializer_list<int> values) {
  SetOctets(r, table + 16 * static_cast<std::size_t>(route1 - 1), values);
}

// Tests may leave the folder read-only: it is made writable again before the
// folder is removed.
class TempDir {
 public:
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  const fs::path& path() const { return folder_.path; }

 private:
  kiptel::testing::TempFolder folder_{"setupfiles"};
};

inline std::string ReadText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline void WriteText(const fs::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

// A fixture file of data/ in the source tree.
inline std::string DataFile(const std::string& name) {
#ifdef SETUP_FILES_DATA_DIR
  return ReadText(fs::path(SETUP_FILES_DATA_DIR) / name);
#else
  const char* dir = std::getenv("KIPTEL_SOURCE_DIR");
  return ReadText(fs::path(dir ? dir : ".") / "tests/setupdata/data" / name);
#endif
}

}  // namespace kiptel::cfgfile::testing

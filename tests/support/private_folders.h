// The modes of a folder tree, for the tests of folders that hold keys.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kiptel::testing {

// The folders below `root` (and `root`) whose mode is not private (0700),
// each named below root's parent with its mode in octal; a missing root is
// named as such.
inline std::vector<std::string> FoldersNotPrivate(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  if (!fs::is_directory(fs::symlink_status(root))) return {root.string() + " (no folder)"};
  std::vector<fs::path> folders{root};
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_directory()) folders.push_back(e.path());
  std::vector<std::string> out;
  for (const fs::path& f : folders) {
    const auto mode = fs::symlink_status(f).permissions() & fs::perms::all;
    if (mode == fs::perms::owner_all) continue;
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(mode));
    out.push_back(f.lexically_relative(root.parent_path()).string() + " " + octal);
  }
  return out;
}

}  // namespace kiptel::testing

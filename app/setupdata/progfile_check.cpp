// Checks of a chosen program or boot image.
#include "app/setupdata/progfile_check.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace kiptel {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Position of the first ".pgm" (any case) in the file-name part of the path.
std::string::size_type FindPgm(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string::size_type from = slash == std::string::npos ? 0 : slash + 1;
  for (std::string::size_type i = from; i + 4 <= path.size(); ++i) {
    if (path[i] == '.' && Lower(path[i + 1]) == 'p' && Lower(path[i + 2]) == 'g' && Lower(path[i + 3]) == 'm')
      return i;
  }
  return std::string::npos;
}

bool IsFile(const std::string& p) {
  std::error_code ec;
  return std::filesystem::is_regular_file(p, ec);
}

// First field of the block list: up to the first comma or line end, blanks and quotes removed.
std::string FirstField(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::string line;
  char c;
  while (line.size() < 4096 && f.get(c) && c != ',' && c != '\r' && c != '\n') line += c;
  std::string_view v(line);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '"')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '"')) v.remove_suffix(1);
  return std::string(v);
}

}  // namespace

ProgramFileCheck CheckProgramFile(int mode, int kind, const std::string& chosenPath) {
  ProgramFileCheck r;
  if (kind != 0 && kind != 1 && kind != 8) {
    r.code = -1;
    return r;
  }
  const std::string::size_type at = FindPgm(chosenPath);
  if (at == std::string::npos) {
    r.code = 20002;
    return r;
  }
  const std::string base = chosenPath.substr(0, at);
  if (kind == 8 || mode == 1) {
    r.base = base;
    return r;
  }
  // The image (its extension in the case chosen) and its block list.
  std::string nfg = base + ".nfg";
  if (!IsFile(nfg)) nfg = base + ".NFG";
  if (!IsFile(chosenPath.substr(0, at + 4)) || !IsFile(nfg)) {
    r.code = 20000;
    return r;
  }
  const std::string first = FirstField(nfg);
  const char letter = first.empty() ? '\0' : Lower(first[0]);
  const bool ok = kind == 1 ? letter == 'b' : (letter == 'p' || letter == 'q');
  if (!ok) {
    r.code = 20002;
    return r;
  }
  r.base = base;
  return r;
}

}  // namespace kiptel

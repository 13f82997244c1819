// Checks of a chosen program or boot image.
#include "app/setupdata/progfile_check.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "app/services/filecause.h"
#include "platform/cp932.h"
#include "platform/readfile.h"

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

// Whether anything stands under the name (a link counts, wherever it leads).
bool Stands(const std::string& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

// The headline of a chosen image or list that stands but cannot be read.
const std::string& UnreadableHeadline() {
  static const std::string text = Cp("ﾌｧｲﾙを読み込めませんでした。");
  return text;
}

// The length of the first field read from the block list: far beyond any kind
// letter, blanks and quotes around it.
constexpr std::size_t kFirstFieldBytes = 4096;

// First field of the block list text: up to the first comma or line end,
// blanks and quotes removed.
std::string FirstField(const std::vector<std::uint8_t>& head) {
  std::string line;
  for (std::uint8_t b : head) {
    const char c = static_cast<char>(b);
    if (c == ',' || c == '\r' || c == '\n') break;
    line += c;
  }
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
  // The image (its extension in the case chosen) and its block list: a name
  // under which nothing stands is missing; anything else that is no file to
  // read is named with its cause.
  std::string nfg = base + ".nfg";
  if (!Stands(nfg) && Stands(base + ".NFG")) nfg = base + ".NFG";
  for (const std::string& file : {chosenPath.substr(0, at + 4), nfg}) {
    const std::optional<FileFailure> failure = ReadFailureAhead(file);
    if (!failure) continue;
    r.code = 20000;
    if (failure->cause != FileCause::NotFound) r.message = FileFailureMessage(UnreadableHeadline(), file, *failure);
    return r;
  }
  std::vector<std::uint8_t> head;
  int err = 0;
  const FileReadStatus read = ReadRegularFileHead(nfg, kFirstFieldBytes, head, &err);
  if (read != FileReadStatus::Ok) {
    r.code = 20000;
    r.message = FileFailureMessage(UnreadableHeadline(), nfg, FailureOfRead(read, err, 0, nfg));
    return r;
  }
  const std::string first = FirstField(head);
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

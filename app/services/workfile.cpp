// Work files the PC could not take; see workfile.h.
#include "app/services/workfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "app/services/filecause.h"
#include "platform/cp932.h"

namespace kiptel {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kProbeBytes = 1u << 20;
constexpr std::size_t kProbeBlock = 64u << 10;

struct WorkFileFailure {
  fs::path folder;
  FileFailure why;
};

WorkFileFailure& Noted() {
  static WorkFileFailure noted;
  return noted;
}

// An unnamed file in `folder`, open for writing; -1 with errno.
int OpenUnnamed(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  // A file system without unnamed files: a hidden name of the atomic
  // writer's pattern, gone at once.
  std::string tmpl = (folder / ".kiptel-probe.kiptel-tmp-XXXXXX").string();
  const int named = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(tmpl.c_str());
  return named;
}

// Why `folder` refuses new bytes now; nullopt when it takes them.
std::optional<FileFailure> WhyFolderRefusesWrites(const fs::path& folder) {
  const int fd = OpenUnnamed(folder.empty() ? fs::path(".") : folder);
  // (a folder that is not there, or is a file, is told as that folder)
  if (fd < 0) return FailureOfWrite(errno, folder / ".kiptel-probe");
  const std::vector<char> block(kProbeBlock, '\0');
  int err = 0;
  for (std::size_t done = 0; err == 0 && done < kProbeBytes;) {
    const ssize_t w = ::write(fd, block.data(), block.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) err = w < 0 ? errno : ENOSPC;
    else done += static_cast<std::size_t>(w);
  }
  if (err == 0 && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  ::close(fd);
  if (err != 0) return FailureOfErrno(err);
  return std::nullopt;
}

}  // namespace

bool NoteIfFolderRefusesWrites(const fs::path& probed, const fs::path& named) {
  const std::optional<FileFailure> why = WhyFolderRefusesWrites(probed);
  if (why) Noted() = {named, *why};
  return why.has_value();
}

std::string WorkFileFailureText() {
  const WorkFileFailure& f = Noted();
  return FileFailureMessage(
      Utf8ToCp932Lossy("受信した拡張ﾊﾟﾗﾒｰﾀを書き込めませんでした。ｾｯﾄｱｯﾌﾟ情報は変更していません。\r\n"
                       "次のﾌｫﾙﾀﾞを確認して下さい。"),
      f.folder, f.why);
}

std::string WorkFileFailureUtf8() { return FileAndCauseUtf8(Noted().folder, Noted().why); }

}  // namespace kiptel

#include "platform/atomicfile.h"

#include "platform/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

namespace kiptel {

namespace {

// The temporary name keeps this much of the target's name, so that the
// prefix and suffix still fit a file-name component of 255 bytes.
constexpr std::size_t kNameKept = 200;

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  return dir.empty() ? std::filesystem::path(".") : dir;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target, mode_t newFileMode)
    : target_(std::move(target)), newMode_(newFileMode & 07777) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Open() {
  if (fd_ >= 0 || !temp_.empty() || target_.filename().empty()) return false;
  std::string name = "." + target_.filename().string().substr(0, kNameKept) + ".XXXXXX";
  std::string tmpl = (FolderOf(target_) / name).string();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) return false;
  fd_ = fd;
  temp_ = tmpl;
  failed_ = false;
  return true;
}

bool AtomicFile::Write(const void* data, std::size_t n) {
  if (fd_ < 0 || failed_) {
    failed_ = true;
    return false;
  }
  const auto* p = static_cast<const unsigned char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failed_ = true;
      return false;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool AtomicFile::Commit() {
  if (fd_ < 0 || failed_) {
    Abandon();
    return false;
  }
  // The replaced file's permission bits, or the new-file mode.
  struct stat st{};
  const bool replaces = !forceMode_ && ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  bool ok = ::fchmod(fd_, replaces ? (st.st_mode & 07777) : newMode_) == 0;
  ok = ok && ::fsync(fd_) == 0;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!ok || !closed || std::rename(temp_.c_str(), target_.c_str()) != 0) {
    Abandon();
    return false;
  }
  temp_.clear();
  return SyncParentFolder(target_);
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, mode_t newFileMode) {
  AtomicFile out(path, newFileMode);
  return out.Open() && out.Write(bytes.data(), bytes.size()) && out.Commit();
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, mode_t newFileMode) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return WriteFileAtomic(path, bytes, newFileMode);
}

bool CopyFileAtomic(const std::filesystem::path& source, const std::filesystem::path& target, mode_t newFileMode) {
  const UniqueFd in = UniqueFd::Open(source.c_str(), O_RDONLY);
  struct stat st{};
  AtomicFile out(target, newFileMode);
  bool ok = in.valid() && ::fstat(in.get(), &st) == 0 && S_ISREG(st.st_mode) && out.Open();
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = out.Write(buf, static_cast<std::size_t>(n));
  }
  return ok && out.Commit();
}

bool SyncParentFolder(const std::filesystem::path& path) {
  const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  ok = (::close(fd) == 0) && ok;
  return ok;
}

}  // namespace kiptel

#include "platform/atomicfile.h"

#include "platform/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace kiptel {

namespace {

// The temporary name keeps this much of the target's name, so that the
// prefix and suffix still fit a file-name component of 255 bytes.
constexpr std::size_t kNameKept = 200;
// What follows the target's name in a temporary file's and a backup's name,
// before mkostemp's six characters.
constexpr std::string_view kTempMark = ".kiptel-tmp-";
constexpr std::string_view kBackupMark = ".kiptel-old-";
constexpr std::size_t kRandomChars = 6;
// A temporary file counts as stale when it is this much older than the
// process (the process's start is known to a clock tick or so).
constexpr std::time_t kStaleMarginSeconds = 2;

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  std::filesystem::path dir = path.parent_path();
  return dir.empty() ? std::filesystem::path(".") : dir;
}

std::string HiddenName(const std::filesystem::path& target, std::string_view mark) {
  return "." + target.filename().string().substr(0, kNameKept) + std::string(mark) + std::string(kRandomChars, 'X');
}

// The bits a file replacing `st` gets under `replaced`.
mode_t ModeFor(const struct stat* replacedFile, ReplacedMode replaced, mode_t newMode) {
  if (replacedFile == nullptr || replaced == ReplacedMode::New) return newMode;
  const mode_t old = replacedFile->st_mode & 07777;
  if (replaced == ReplacedMode::KeepPrivate && (old & 077) != 0) return newMode;
  return old;
}

// The wall-clock time at which this process started, from its start in
// clock ticks after boot (/proc/self/stat, field 22); nullopt when unknown.
std::optional<std::time_t> ProcessStartTime() {
  std::ifstream in("/proc/self/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const std::size_t paren = line.rfind(')');
  if (paren == std::string::npos) return std::nullopt;
  // Fields from 3 (the state) on follow the command name.
  const char* p = line.c_str() + paren + 1;
  unsigned long long startTicks = 0;
  for (int field = 3; field <= 22; ++field) {
    while (*p == ' ') ++p;
    if (*p == '\0') return std::nullopt;
    if (field == 22) {
      char* end = nullptr;
      errno = 0;
      startTicks = std::strtoull(p, &end, 10);
      if (end == p || errno != 0) return std::nullopt;
      break;
    }
    while (*p != ' ' && *p != '\0') ++p;
  }
  const long ticks = ::sysconf(_SC_CLK_TCK);
  timespec realNow{}, bootNow{};
  if (ticks <= 0 || ::clock_gettime(CLOCK_REALTIME, &realNow) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &bootNow) != 0)
    return std::nullopt;
  const auto startSeconds = static_cast<std::time_t>(startTicks / static_cast<unsigned long long>(ticks));
  return realNow.tv_sec - (bootNow.tv_sec - startSeconds);
}

// The folders swept in this run: a stale file cannot appear in one later.
std::mutex g_sweptLock;
std::set<std::string> g_swept;

void SweepOnce(const std::filesystem::path& folder) {
  {
    const std::lock_guard<std::mutex> lock(g_sweptLock);
    if (!g_swept.insert(folder.string()).second) return;
  }
  RemoveStaleTemporaries(folder);
}

bool IsRandomPart(std::string_view s) {
  if (s.size() != kRandomChars) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target, mode_t newFileMode, ReplacedMode replaced)
    : target_(std::move(target)), newMode_(newFileMode & 07777), replaced_(replaced) {}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Failed(int err) {
  if (error_ == 0) error_ = err;
  failed_ = true;
  return false;
}

bool AtomicFile::Open() {
  if (fd_ >= 0 || !temp_.empty() || target_.filename().empty()) return false;
  SweepOnce(FolderOf(target_));
  std::string tmpl = (FolderOf(target_) / HiddenName(target_, kTempMark)).string();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) {
    if (error_ == 0) error_ = errno;
    return false;
  }
  fd_ = fd;
  temp_ = tmpl;
  failed_ = false;
  return true;
}

bool AtomicFile::Write(const void* data, std::size_t n) {
  if (fd_ < 0 || failed_) return Failed(EBADF);
  const auto* p = static_cast<const unsigned char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd_, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return Failed(w < 0 ? errno : ENOSPC);
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool AtomicFile::Flush() {
  if (flushed_) return true;
  if (fd_ < 0 || failed_) {
    if (error_ == 0) error_ = EBADF;
    Abandon();
    return false;
  }
  struct stat st{};
  const bool replaces = ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  bool ok = ::fchmod(fd_, ModeFor(replaces ? &st : nullptr, replaced_, newMode_)) == 0;
  ok = ok && (skipDiskFlush_ || ::fsync(fd_) == 0);
  if (!ok) Failed(errno);
  const bool closed = ::close(fd_) == 0;
  if (!closed) Failed(errno);
  fd_ = -1;
  if (!ok || !closed) {
    Abandon();
    return false;
  }
  flushed_ = true;
  return true;
}

bool AtomicFile::Rename() {
  if (!flushed_ || std::rename(temp_.c_str(), target_.c_str()) != 0) {
    Failed(flushed_ ? errno : EBADF);
    Abandon();
    return false;
  }
  temp_.clear();
  flushed_ = false;
  return true;
}

bool AtomicFile::Commit() {
  if (!Flush() || !Rename()) return false;
  if (skipDiskFlush_ || SyncParentFolder(target_)) return true;
  return Failed(errno);
}

void AtomicFile::Abandon() {
  const int saved = errno;  // the caller may still read the failure's errno
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  flushed_ = false;
  errno = saved;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, mode_t newFileMode,
                     int* error) {
  AtomicFile out(path, newFileMode);
  const bool ok = out.Open() && out.Write(bytes.data(), bytes.size()) && out.Commit();
  if (!ok && error) *error = out.Error();
  if (!ok) errno = out.Error();
  return ok;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, mode_t newFileMode, int* error) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return WriteFileAtomic(path, bytes, newFileMode, error);
}

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
  const std::optional<std::time_t> start = ProcessStartTime();
  if (!start) return 0;
  const std::time_t cutoff = *start - kStaleMarginSeconds;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }
  int removed = 0;
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    const std::size_t tail = kTempMark.size() + kRandomChars;
    if (name.size() <= tail + 1 || name.front() != '.') continue;
    const std::string_view mark = name.substr(name.size() - tail, kTempMark.size());
    const bool temp = mark == kTempMark;
    if ((!temp && mark != kBackupMark) || !IsRandomPart(name.substr(name.size() - kRandomChars))) continue;
    struct stat st{};
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me ||
        st.st_mtim.tv_sec >= cutoff)
      continue;
    if (!temp) {
      // A backup goes only when the file it kept is in place again.
      const std::string target(name.substr(1, name.size() - tail - 1));
      struct stat t{};
      if (::fstatat(dirFd, target.c_str(), &t, AT_SYMLINK_NOFOLLOW) != 0) continue;
    }
    if (::unlinkat(dirFd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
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

// ---- AtomicFileSet ---------------------------------------------------------

namespace {

bool Present(const std::filesystem::path& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

// A free name beside `target` for its backup.
std::filesystem::path BackupName(const std::filesystem::path& target) {
  std::string tmpl = (FolderOf(target) / HiddenName(target, kBackupMark)).string();
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return {};
  ::close(fd);
  ::unlink(tmpl.c_str());
  return tmpl;
}

}  // namespace

struct AtomicFileSet::Entry {
  std::filesystem::path target;
  std::unique_ptr<AtomicFile> file;  // null: the target is to be removed
  std::filesystem::path backup;      // the old file, while the set is committed
  bool done = false;
};

AtomicFileSet::AtomicFileSet() = default;
AtomicFileSet::~AtomicFileSet() = default;

bool AtomicFileSet::Add(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, mode_t newFileMode,
                        ReplacedMode replaced) {
  auto e = std::make_unique<Entry>();
  e->target = target;
  e->file = std::make_unique<AtomicFile>(target, newFileMode, replaced);
  const bool ok = e->file->Open() && e->file->Write(bytes.data(), bytes.size());
  if (!ok && error_.empty()) {
    error_ = target.string() + ": cannot write: " + std::strerror(e->file->Error());
    Failed(target, e->file->Error());
  }
  if (!ok) e->file->Fail();
  entries_.push_back(std::move(e));
  return ok;
}

void AtomicFileSet::Failed(const std::filesystem::path& target, int err) {
  if (!failedFile_.empty()) return;
  failedFile_ = target;
  failedErrno_ = err;
}

void AtomicFileSet::Remove(const std::filesystem::path& target) {
  auto e = std::make_unique<Entry>();
  e->target = target;
  entries_.push_back(std::move(e));
}

bool AtomicFileSet::Commit(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = error_.empty() ? why : error_;
    for (auto& e : entries_)
      if (e->file) e->file->Abandon();
    return false;
  };
  if (!error_.empty()) return fail(error_);
  // Every new file flushed under its temporary name first.
  for (auto& e : entries_) {
    if (e->file && !e->file->Flush()) {
      Failed(e->target, e->file->Error());
      return fail(e->target.string() + ": cannot write: " + std::strerror(e->file->Error()));
    }
  }
  // Then into place, each old file kept under a backup name until the end.
  bool ok = true;
  std::string why;
  for (auto& e : entries_) {
    if (Present(e->target)) {
      e->backup = BackupName(e->target);
      const bool kept = !e->backup.empty() && (e->file ? ::link(e->target.c_str(), e->backup.c_str()) == 0
                                                        : std::rename(e->target.c_str(), e->backup.c_str()) == 0);
      if (!kept) {
        Failed(e->target, errno);
        e->backup.clear();
        ok = false;
        why = e->target.string() + ": cannot keep the old file";
        break;
      }
    }
    if (e->file && !e->file->Rename()) {
      Failed(e->target, e->file->Error());
      ok = false;
      why = e->target.string() + ": cannot replace";
      e->done = true;  // its backup (if any) is still to be put back
      break;
    }
    e->done = true;
  }
  if (!ok) {
    // Back to the old set: every file touched so far gets its old self.
    for (auto& e : entries_) {
      if (!e->done) continue;
      if (!e->backup.empty()) {
        std::rename(e->backup.c_str(), e->target.c_str());
      } else if (e->file) {
        ::unlink(e->target.c_str());
      }
    }
    return fail(why);
  }
  for (auto& e : entries_) {
    if (!e->backup.empty()) ::unlink(e->backup.c_str());
  }
  for (auto& e : entries_) SyncParentFolder(e->target);
  return true;
}

}  // namespace kiptel

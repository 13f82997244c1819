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

bool AtomicFile::Flush() {
  if (flushed_) return true;
  if (fd_ < 0 || failed_) {
    Abandon();
    return false;
  }
  // The replaced file's permission bits, or the new-file mode.
  struct stat st{};
  const bool replaces = !forceMode_ && ::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  bool ok = ::fchmod(fd_, replaces ? (st.st_mode & 07777) : newMode_) == 0;
  ok = ok && (skipDiskFlush_ || ::fsync(fd_) == 0);
  const bool closed = ::close(fd_) == 0;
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
    Abandon();
    return false;
  }
  temp_.clear();
  flushed_ = false;
  return true;
}

bool AtomicFile::Commit() { return Flush() && Rename() && (skipDiskFlush_ || SyncParentFolder(target_)); }

void AtomicFile::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  flushed_ = false;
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

// ---- AtomicFileSet ---------------------------------------------------------

namespace {

bool Present(const std::filesystem::path& p) {
  struct stat st{};
  return ::lstat(p.c_str(), &st) == 0;
}

// A free name beside `target` for its backup.
std::filesystem::path BackupName(const std::filesystem::path& target) {
  std::string name = "." + target.filename().string().substr(0, kNameKept) + ".old.XXXXXX";
  std::string tmpl = (FolderOf(target) / name).string();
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

bool AtomicFileSet::Add(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, mode_t newFileMode) {
  auto e = std::make_unique<Entry>();
  e->target = target;
  e->file = std::make_unique<AtomicFile>(target, newFileMode);
  const bool ok = e->file->Open() && e->file->Write(bytes.data(), bytes.size());
  if (!ok && error_.empty()) error_ = target.string() + ": cannot write";
  if (!ok) e->file->Fail();
  entries_.push_back(std::move(e));
  return ok;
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
    if (e->file && !e->file->Flush()) return fail(e->target.string() + ": cannot write");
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
        e->backup.clear();
        ok = false;
        why = e->target.string() + ": cannot keep the old file";
        break;
      }
    }
    if (e->file && !e->file->Rename()) {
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

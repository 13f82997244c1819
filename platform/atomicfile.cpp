#include "platform/atomicfile.h"

#include "platform/readfile.h"
#include "platform/unique_fd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <random>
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
// The journal of a set's commit (see AtomicFileSet::Commit), and the same
// journal once every member is in place.
constexpr std::string_view kJournalMark = ".kiptel-set-";
constexpr std::string_view kFinishedMark = ".kiptel-fin-";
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
  // Its first line, read plainly: a stream would cost more than the rest.
  const UniqueFd in = UniqueFd::Open("/proc/self/stat", O_RDONLY);
  if (!in.valid()) return std::nullopt;
  char buf[4096];
  std::size_t got = 0;
  while (got < sizeof buf) {
    const ssize_t n = ::read(in.get(), buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == 0) return std::nullopt;
  std::string line(buf, got);
  if (const std::size_t end = line.find('\n'); end != std::string::npos) line.resize(end);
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

}  // namespace

int NotAFileAt(const std::filesystem::path& target) {
  struct stat st{};
  if (::stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return 0;
  return S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
}

namespace {

bool IsRandomPart(std::string_view s) {
  if (s.size() != kRandomChars) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  return true;
}

// The file systems that take no lock say so with one of these.
bool NoLocksHere(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL || err == ENOSYS; }

// mkostemp with the file held (HoldNew) before anyone can take it for
// abandoned: a name a cleanup removed in between is given up for another.
int MakeHeldTemp(std::string& tmpl) {
  const std::string pattern = tmpl;
  for (int tries = 0; tries < 8; ++tries) {
    tmpl = pattern;
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // created 0600
    if (fd < 0) return -1;
    if (HoldNew(fd)) return fd;
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool HoldNew(int fd) {
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  // (Where no lock is taken, the clock judges instead: see TakeIfAbandoned.)
  struct stat st{};
  return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

bool TakeIfAbandoned(int fd) {
  struct stat st{};
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
  if (!NoLocksHere(errno)) return false;  // held: its process still works on it
  // A file system without locks: only what was last changed before this
  // process started can be an earlier run's.
  const std::optional<std::time_t> start = ProcessStartTime();
  return start && ::fstat(fd, &st) == 0 && st.st_nlink > 0 && st.st_mtim.tv_sec < *start - kStaleMarginSeconds;
}

std::filesystem::path MakeHeldFolder(const std::filesystem::path& parent, std::string_view prefix, UniqueFd& hold) {
  const std::string pattern = (parent / (std::string(prefix) + std::string(kRandomChars, 'X'))).string();
  for (int tries = 0; tries < 8; ++tries) {
    std::string name = pattern;
    if (::mkdtemp(name.data()) == nullptr) return {};  // made 0700
    UniqueFd fd = UniqueFd::Open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (!fd.valid()) {
      ::rmdir(name.c_str());
      return {};
    }
    // A name a cleanup removed in between is given up for another.
    if (HoldNew(fd.get())) {
      hold = std::move(fd);
      return name;
    }
  }
  return {};
}

bool IsHeldFolderName(std::string_view name, std::string_view prefix) {
  return name.size() == prefix.size() + kRandomChars && name.substr(0, prefix.size()) == prefix &&
         IsRandomPart(name.substr(prefix.size()));
}

int RemoveAbandonedFolders(const std::filesystem::path& parent,
                           const std::function<bool(std::string_view name)>& ours) {
  std::error_code ec;
  std::vector<std::filesystem::path> found;
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
    if (ours(it->path().filename().string())) found.push_back(it->path());
  int removed = 0;
  for (const std::filesystem::path& p : found) {
    const UniqueFd fd = UniqueFd::Open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    struct stat st{};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid() || !TakeIfAbandoned(fd.get())) continue;
    // remove_all removes a link inside as a link, never what it leads to.
    std::filesystem::remove_all(p, ec);
    if (!ec) ++removed;
  }
  return removed;
}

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
  if (const int err = NotAFileAt(target_)) return Failed(err);
  SweepOnce(FolderOf(target_));
  std::string tmpl = (FolderOf(target_) / HiddenName(target_, kTempMark)).string();
  const int fd = MakeHeldTemp(tmpl);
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
  // The lock stays with a copy of the descriptor until the file has its
  // name or is gone.
  if (ok && lockFd_ < 0) lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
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
  ReleaseHold();
  return true;
}

void AtomicFile::ReleaseHold() {
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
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
  ReleaseHold();
  flushed_ = false;
  errno = saved;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, mode_t newFileMode,
                     int* error, ReplacedMode replaced) {
  AtomicFile out(path, newFileMode, replaced);
  const bool ok = out.Open() && out.Write(bytes.data(), bytes.size()) && out.Commit();
  if (!ok && error) *error = out.Error();
  if (!ok) errno = out.Error();
  return ok;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, mode_t newFileMode, int* error,
                     ReplacedMode replaced) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  return WriteFileAtomic(path, bytes, newFileMode, error, replaced);
}

// ---- journals of set commits ----------------------------------------------

namespace {

// "." + a name + `mark` + six random characters.
bool HasMark(std::string_view name, std::string_view mark) {
  const std::size_t tail = mark.size() + kRandomChars;
  return name.size() > tail + 1 && name.front() == '.' && name.substr(name.size() - tail, mark.size()) == mark &&
         IsRandomPart(name.substr(name.size() - kRandomChars));
}

// The same hidden name with `to` in place of `from` (both marks of one length).
std::string Remarked(const std::string& name, std::string_view from, std::string_view to) {
  const std::size_t tail = from.size() + kRandomChars;
  return name.substr(0, name.size() - tail) + std::string(to) + name.substr(name.size() - kRandomChars);
}

// A set's journal holds a head, the member count, four fields a member and
// an end mark, every field followed by a NUL. Its members' names are names
// in the journal's folder.
//
// A set whose members lie in several folders has a journal in each of them
// (head kJournalHeadFolders): after the head the path of its home journal
// (the one in the folder of the last member, whose finished name alone
// decides that the new set stands), the count and paths of its other
// journals, then the member count and five fields a member, the member's
// folder first. Paths and folders are absolute.
constexpr std::string_view kJournalHead = "kiptel-set 1";
constexpr std::string_view kJournalHeadFolders = "kiptel-set 2";
constexpr std::string_view kJournalEnd = "end";
constexpr std::size_t kMaxJournalSize = 1u << 20;
constexpr std::size_t kMaxJournalMembers = 1000;

struct JournalMember {
  std::string folder;  // the member's folder; empty: the journal's own
  std::string target;  // the member's name
  std::string backup;  // where its old file is kept; empty: there was none
  std::string temp;    // the new file's temporary name; empty: the member is removed
  ino_t ino = 0;       // the new file's inode
};

struct Journal {
  std::vector<JournalMember> members;
  std::string home;                 // a set across folders: its home journal; empty otherwise
  std::vector<std::string> others;  // a set across folders: its journals in the other folders
};

std::string JournalText(const Journal& j) {
  std::string s;
  const auto field = [&s](std::string_view f) {
    s += f;
    s += '\0';
  };
  const bool folders = !j.home.empty();
  field(folders ? kJournalHeadFolders : kJournalHead);
  if (folders) {
    field(j.home);
    field(std::to_string(j.others.size()));
    for (const std::string& o : j.others) field(o);
  }
  field(std::to_string(j.members.size()));
  for (const JournalMember& m : j.members) {
    if (folders) field(m.folder);
    field(m.target);
    field(m.backup);
    field(m.temp);
    field(std::to_string(static_cast<unsigned long long>(m.ino)));
  }
  field(kJournalEnd);
  return s;
}

bool PlainName(std::string_view n) {
  return !n.empty() && n.size() <= 255 && n != "." && n != ".." && n.find('/') == std::string_view::npos;
}

bool AbsoluteFolder(std::string_view f) { return !f.empty() && f.front() == '/' && f.size() <= 4096; }

// The absolute path of a journal: a folder and a journal's name.
bool JournalPath(std::string_view p) {
  const std::size_t slash = p.rfind('/');
  return AbsoluteFolder(p) && slash != std::string_view::npos && HasMark(p.substr(slash + 1), kJournalMark);
}

bool ParseCount(std::string_view t, unsigned long long& v) {
  if (t.empty() || t.size() > 20) return false;
  v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned long long>(c - '0');
  }
  return true;
}

// The content of a whole journal; nullopt for anything else (a journal of
// another kind is left alone).
std::optional<Journal> ParseJournal(std::string_view text) {
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return std::nullopt;
    fields.push_back(text.substr(0, nul));
    text.remove_prefix(nul + 1);
  }
  if (fields.size() < 3 || fields.back() != kJournalEnd) return std::nullopt;
  Journal j;
  std::size_t at = 1;
  const bool folders = fields[0] == kJournalHeadFolders;
  if (!folders && fields[0] != kJournalHead) return std::nullopt;
  unsigned long long count = 0;
  if (folders) {
    if (fields.size() < 5 || !JournalPath(fields[1]) || !ParseCount(fields[2], count) || count > kMaxJournalMembers ||
        fields.size() < 4 + count)
      return std::nullopt;
    j.home = std::string(fields[1]);
    for (std::size_t i = 0; i < count; ++i) {
      if (!JournalPath(fields[3 + i])) return std::nullopt;
      j.others.emplace_back(fields[3 + i]);
    }
    at = 3 + count;
  }
  const std::size_t perMember = folders ? 5 : 4;
  if (!ParseCount(fields[at], count) || count > kMaxJournalMembers || fields.size() != at + 2 + perMember * count)
    return std::nullopt;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view* f = &fields[at + 1 + perMember * i];
    JournalMember m;
    if (folders) {
      if (!AbsoluteFolder(*f)) return std::nullopt;
      m.folder = std::string(*f++);
    }
    m.target = std::string(f[0]);
    m.backup = std::string(f[1]);
    m.temp = std::string(f[2]);
    unsigned long long ino = 0;
    if (!PlainName(m.target) || (!m.backup.empty() && !HasMark(m.backup, kBackupMark)) ||
        (!m.temp.empty() && !HasMark(m.temp, kTempMark)) || !ParseCount(f[3], ino))
      return std::nullopt;
    m.ino = static_cast<ino_t>(ino);
    j.members.push_back(std::move(m));
  }
  return j;
}

// The whole journal open at fd; nullopt when it is no journal of a set.
std::optional<Journal> ReadJournal(int fd) {
  std::string text;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    if (text.size() > kMaxJournalSize) return std::nullopt;
  }
  return ParseJournal(text);
}

bool PresentAt(int dirFd, const std::string& name, struct stat* st = nullptr) {
  struct stat s{};
  const bool there = ::fstatat(dirFd, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0;
  if (there && st) *st = s;
  return there;
}

bool SyncFolderFd(int dirFd) { return ::fsync(dirFd) == 0 || errno == EINVAL || errno == ENOTSUP; }

// The folders of a journal's members, each opened once: the journal's own
// folder for a member without one.
class MemberFolders {
 public:
  explicit MemberFolders(int ownFd) : own_(ownFd) {}
  // -1 when the folder cannot be opened.
  int Fd(const JournalMember& m) {
    if (m.folder.empty()) return own_;
    auto it = opened_.find(m.folder);
    if (it == opened_.end())
      it = opened_.emplace(m.folder, UniqueFd::Open(m.folder.c_str(), O_RDONLY | O_DIRECTORY)).first;
    return it->second.get();
  }
  // Every folder flushed; false when one could not be.
  bool Sync() {
    bool ok = own_ < 0 || SyncFolderFd(own_);
    for (auto& [folder, fd] : opened_) ok = fd.valid() && SyncFolderFd(fd.get()) && ok;
    return ok;
  }

 private:
  int own_;
  std::map<std::string, UniqueFd> opened_;
};

// The old set again: every kept old file back under its name, every new
// file that took a name that was free removed, every temporary file gone.
// Each step can be taken again, so a roll-back cut short is finished by the
// next. True when every step succeeded.
bool RollBack(MemberFolders& folders, const std::vector<JournalMember>& members) {
  bool ok = true;
  for (auto m = members.rbegin(); m != members.rend(); ++m) {
    const int dirFd = folders.Fd(*m);
    if (dirFd < 0) {
      ok = false;
      continue;
    }
    struct stat st{};
    if (!m->backup.empty()) {
      if (PresentAt(dirFd, m->backup)) {
        if (::renameat(dirFd, m->backup.c_str(), dirFd, m->target.c_str()) != 0) {
          ok = false;
        } else if (struct stat kept{}; PresentAt(dirFd, m->backup, &kept)) {
          // Both names were links to the old file (its new self had not
          // taken its place yet): a rename leaves both.
          if (PresentAt(dirFd, m->target, &st) && st.st_ino == kept.st_ino && st.st_dev == kept.st_dev)
            ok = ::unlinkat(dirFd, m->backup.c_str(), 0) == 0 && ok;
          else
            ok = false;
        }
      }
    } else if (!m->temp.empty() && PresentAt(dirFd, m->target, &st) && S_ISREG(st.st_mode) && st.st_ino == m->ino) {
      // A new file in a name that was free.
      if (::unlinkat(dirFd, m->target.c_str(), 0) != 0 && errno != ENOENT) ok = false;
    }
    if (!m->temp.empty() && ::unlinkat(dirFd, m->temp.c_str(), 0) != 0 && errno != ENOENT) ok = false;
  }
  return folders.Sync() && ok;
}

// The rest of a commit whose members are all in place: the kept old files
// removed. True when none is left.
bool FinishCommit(MemberFolders& folders, const std::vector<JournalMember>& members) {
  bool ok = true;
  for (const JournalMember& m : members) {
    if (m.backup.empty()) continue;
    const int dirFd = folders.Fd(m);
    if (dirFd < 0 || (::unlinkat(dirFd, m.backup.c_str(), 0) != 0 && errno != ENOENT)) ok = false;
  }
  return folders.Sync() && ok;
}

// Removes the journal at `path` (either name: unfinished or finished).
// True when it is gone.
bool RemoveJournalAt(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash);
  const std::string finished = folder + "/" + Remarked(path.substr(slash + 1), kJournalMark, kFinishedMark);
  bool ok = true;
  for (const std::string& p : {path, finished})
    if (::unlink(p.c_str()) != 0 && errno != ENOENT) ok = false;
  return SyncParentFolder(path) && ok;
}

// The names in `folder` of the journals left there.
std::vector<std::string> JournalNames(int dirFd) {
  std::vector<std::string> names;
  const int fd = ::dup(dirFd);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  ::rewinddir(dir);  // (the copy shares its place in the folder with the original)
  while (const dirent* e = ::readdir(dir))
    if (HasMark(e->d_name, kJournalMark) || HasMark(e->d_name, kFinishedMark)) names.emplace_back(e->d_name);
  ::closedir(dir);
  return names;
}

// Opens the journal `name` of this user: -1 when it is none.
int OpenJournal(int dirFd, const std::string& name) {
  const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether the journal open at fd (named `name`) is the one at `homePath`.
bool IsHome(int fd, const std::string& name, const std::string& homePath) {
  struct stat mine{}, home{};
  if (::fstat(fd, &mine) != 0) return false;
  const std::size_t slash = homePath.rfind('/');
  const std::string finished =
      homePath.substr(0, slash + 1) + Remarked(homePath.substr(slash + 1), kJournalMark, kFinishedMark);
  const std::string& at = HasMark(name, kFinishedMark) ? finished : homePath;
  return ::lstat(at.c_str(), &home) == 0 && home.st_ino == mine.st_ino && home.st_dev == mine.st_dev;
}

// The set of the journal `name` (open at fd, locked by this process, in the
// folder open at dirFd) put back or finished, and its journals removed.
// True when that is done.
bool RecoverSet(int dirFd, int fd, const std::string& name, const Journal& j) {
  MemberFolders folders(dirFd);
  if (j.home.empty()) {
    // A set in one folder: a finished one is the new set, all but the
    // removal of its old files; any other goes back to the old set.
    if (HasMark(name, kFinishedMark) ? !FinishCommit(folders, j.members) : !RollBack(folders, j.members)) return false;
    if (::unlinkat(dirFd, name.c_str(), 0) != 0) return false;
    SyncFolderFd(dirFd);
    return true;
  }
  // A set across folders stands once its home journal has its finished
  // name; a home journal that was never written means that nothing was
  // renamed yet.
  bool finished = false;
  if (IsHome(fd, name, j.home)) {
    finished = HasMark(name, kFinishedMark);
  } else {
    const std::size_t slash = j.home.rfind('/');
    const std::string homeFinished =
        j.home.substr(0, slash + 1) + Remarked(j.home.substr(slash + 1), kJournalMark, kFinishedMark);
    struct stat st{};
    finished = ::lstat(homeFinished.c_str(), &st) == 0;
  }
  if (finished ? !FinishCommit(folders, j.members) : !RollBack(folders, j.members)) return false;
  // The other journals go first: one is never left without its home.
  bool ok = true;
  for (const std::string& other : j.others) ok = RemoveJournalAt(other) && ok;
  if (!ok) return false;
  ok = RemoveJournalAt(j.home);
  // (this journal is one of those, under whatever path it was reached)
  if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) ok = false;
  SyncFolderFd(dirFd);
  return ok;
}

// Puts back the old sets of the journals in the folder open at dirFd whose
// commit no process runs any more; returns how many.
int RecoverAt(int dirFd) {
  int recovered = 0;
  for (const std::string& name : JournalNames(dirFd)) {
    const UniqueFd fd(OpenJournal(dirFd, name));
    if (!fd.valid()) continue;
    // The committing process holds its journal locked until the set is
    // through. Where the file system takes no lock, only a journal older
    // than this process is an earlier run's.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK || errno == EINTR) continue;
      const std::optional<std::time_t> start = ProcessStartTime();
      struct stat st{};
      if (!start || ::fstat(fd.get(), &st) != 0 || st.st_mtim.tv_sec >= *start - kStaleMarginSeconds) continue;
    }
    // A journal its commit removed just before it let go of the lock is done with.
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0 || st.st_nlink == 0) continue;
    const std::optional<Journal> journal = ReadJournal(fd.get());
    if (journal && RecoverSet(dirFd, fd.get(), name, *journal)) ++recovered;
  }
  return recovered;
}

// The temporary files and kept old files that the journals left in the
// folder still name: none of them is stale.
std::set<std::string> NamedByJournals(int dirFd) {
  std::set<std::string> named;
  for (const std::string& name : JournalNames(dirFd)) {
    const UniqueFd fd(OpenJournal(dirFd, name));
    if (!fd.valid()) continue;
    if (const auto journal = ReadJournal(fd.get())) {
      for (const JournalMember& m : journal->members) {
        if (!m.backup.empty()) named.insert(m.backup);
        if (!m.temp.empty()) named.insert(m.temp);
      }
    }
  }
  return named;
}

// The commit's steps on disk, for the tests that end the program between them.
std::mutex g_stepHookLock;
atomicfile_testing::CommitStepHook g_stepHook;

}  // namespace

namespace atomicfile_testing {
void SetCommitStepHook(CommitStepHook hook) {
  const std::lock_guard<std::mutex> lock(g_stepHookLock);
  g_stepHook = std::move(hook);
}
}  // namespace atomicfile_testing

int RecoverInterruptedSets(const std::filesystem::path& folder) {
  const UniqueFd dirFd = UniqueFd::Open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  return dirFd.valid() ? RecoverAt(dirFd.get()) : 0;
}

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
  const UniqueFd dirHandle = UniqueFd::Open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (!dirHandle.valid()) return 0;
  // A set that a killed commit left half done goes back to its old files
  // first; what a journal still names (a commit running now, or one that
  // could not be put back) stays.
  RecoverAt(dirHandle.get());
  const std::set<std::string> named = NamedByJournals(dirHandle.get());
  const int dirFd = ::dup(dirHandle.get());
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return 0;
  }
  ::rewinddir(dir);  // (the copy shares its place in the folder with the original)
  int removed = 0;
  const uid_t me = ::geteuid();
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    const bool temp = HasMark(name, kTempMark);
    if ((!temp && !HasMark(name, kBackupMark)) || named.count(e->d_name) != 0) continue;
    struct stat st{};
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me)
      continue;
    if (!temp) {
      // A backup that no journal names goes only when the file it kept is
      // in place again.
      const std::size_t tail = kBackupMark.size() + kRandomChars;
      const std::string target(name.substr(1, name.size() - tail - 1));
      struct stat t{};
      if (::fstatat(dirFd, target.c_str(), &t, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (::unlinkat(dirFd, e->d_name, 0) == 0) ++removed;
      continue;
    }
    // A temporary file goes when no live process holds it: its writer holds
    // it from its making until it has its name or is gone.
    const UniqueFd held(::openat(dirFd, e->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat now{};
    if (!held.valid() || ::fstat(held.get(), &now) != 0 || now.st_ino != st.st_ino || now.st_dev != st.st_dev ||
        !TakeIfAbandoned(held.get()))
      continue;
    if (::unlinkat(dirFd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

namespace {

// Appends the regular file `source` to `out` (open). False, and `out` marked
// failed, when it could not be read whole: *err then holds the errno.
bool CopyInto(const std::filesystem::path& source, AtomicFile& out, int* err) {
  FileReadStatus status = FileReadStatus::Ok;
  int readErr = 0;
  const UniqueFd in = OpenRegularFile(source, &status, &readErr);
  if (!in.valid()) {
    *err = status == FileReadStatus::NotRegular ? ENXIO : readErr != 0 ? readErr : ENOENT;
    out.Fail();
    return false;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *err = errno;
      out.Fail();
      return false;
    }
    if (n == 0) return true;
    if (!out.Write(buf, static_cast<std::size_t>(n))) {
      *err = out.Error();
      return false;
    }
  }
}

}  // namespace

bool CopyFileAtomic(const std::filesystem::path& source, const std::filesystem::path& target, mode_t newFileMode,
                    ReplacedMode replaced) {
  AtomicFile out(target, newFileMode, replaced);
  int err = 0;
  return out.Open() && CopyInto(source, out, &err) && out.Commit();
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

std::filesystem::path NormalFolder(const std::filesystem::path& target) {
  return FolderOf(target).lexically_normal();
}

// The folder of `target` as an absolute path without a closing separator
// (empty when the current folder cannot be told).
std::string AbsoluteFolderOf(const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::path f = std::filesystem::absolute(FolderOf(target), ec).lexically_normal();
  if (ec) return {};
  std::string text = f.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Six random characters of a hidden name.
std::string RandomPart() {
  static constexpr std::string_view kChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::random_device rd;
  std::string part;
  for (std::size_t i = 0; i < kRandomChars; ++i) part += kChars[rd() % kChars.size()];
  return part;
}

// The journal of one commit, on the disk before the first rename and
// locked until the set is through.
class SetJournal {
 public:
  SetJournal() = default;
  ~SetJournal() {
    if (fd_ >= 0) ::close(fd_);
  }
  SetJournal(const SetJournal&) = delete;
  SetJournal& operator=(const SetJournal&) = delete;

  // Writes `text` under a temporary name, flushes it, and gives it its
  // journal name beside `named` only then, so that a journal is always
  // whole; `exact`, when given, is that name, chosen beforehand (a name
  // taken fails, EEXIST). False with errno on failure.
  bool Write(const std::filesystem::path& named, const std::string& text, const std::string& exact = {}) {
    for (int tries = 0; tries < 8; ++tries) {
      std::string tmpl = (FolderOf(named) / HiddenName(named, kTempMark)).string();
      // Locked before it has its name: no one finds it unlocked while the
      // commit runs.
      const int fd = MakeHeldTemp(tmpl);
      if (fd < 0) return false;
      bool ok = true;
      std::size_t done = 0;
      while (ok && done < text.size()) {
        const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
          if (w == 0) errno = ENOSPC;
          ok = false;
          break;
        }
        done += static_cast<std::size_t>(w);
      }
      ok = ok && ::fsync(fd) == 0;
      const std::size_t tail = kTempMark.size() + kRandomChars;
      const std::string journal =
          exact.empty() ? tmpl.substr(0, tmpl.size() - tail) + std::string(kJournalMark) +
                              tmpl.substr(tmpl.size() - kRandomChars)
                        : (FolderOf(named) / exact).string();
      bool linked = ok && ::link(tmpl.c_str(), journal.c_str()) == 0;
      if (ok && !linked && (errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP)) {
        // A file system without hard links: the name is taken by a rename,
        // when no journal holds it.
        struct stat st{};
        if (::lstat(journal.c_str(), &st) == 0) errno = EEXIST;
        else linked = std::rename(tmpl.c_str(), journal.c_str()) == 0;
      }
      ok = linked;
      const int err = errno;
      ::unlink(tmpl.c_str());
      if (ok) {
        fd_ = fd;
        path_ = journal;
        if (SyncParentFolder(path_)) return true;
        const int syncErr = errno;
        if (!Remove()) return false;  // kept: it names no change yet
        errno = syncErr;
        return false;
      }
      ::close(fd);
      errno = err;
      if (err != EEXIST || !exact.empty()) return false;
    }
    return false;
  }
  // Every member is in place: the journal takes its finished name, from
  // which a crash leads on to the new set. False with errno when it keeps
  // its name (the set is not through).
  bool Finish() {
    const std::string name = path_.filename().string();
    const std::size_t tail = kJournalMark.size() + kRandomChars;
    const std::filesystem::path finished =
        path_.parent_path() /
        (name.substr(0, name.size() - tail) + std::string(kFinishedMark) + name.substr(name.size() - kRandomChars));
    if (std::rename(path_.c_str(), finished.c_str()) != 0) return false;
    path_ = finished;
    SyncParentFolder(path_);
    return true;
  }
  const std::filesystem::path& Path() const { return path_; }
  // The set is through (or back): the journal goes, and with it the lock.
  // False when it could not be removed (it is then kept, locked).
  bool Remove() {
    if (path_.empty()) return true;
    if (::unlink(path_.c_str()) != 0) return false;
    SyncParentFolder(path_);
    path_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return true;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace

struct AtomicFileSet::Entry {
  std::filesystem::path target;
  std::unique_ptr<AtomicFile> file;  // null: the target is to be removed
  std::filesystem::path backup;      // the old file, while the set is committed
};

AtomicFileSet::AtomicFileSet(SetFolders folders) : several_(folders == SetFolders::Several) {}
AtomicFileSet::~AtomicFileSet() = default;

bool AtomicFileSet::SameFolder(const std::filesystem::path& target) {
  if (entries_.empty()) folder_ = NormalFolder(target);
  if (several_ || NormalFolder(target) == folder_) return true;
  if (error_.empty()) error_ = target.string() + ": not in the folder of the set";
  Failed(target, EXDEV);
  return false;
}

bool AtomicFileSet::Add(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, mode_t newFileMode,
                        ReplacedMode replaced) {
  return AddWith(target, newFileMode, replaced, [&bytes](AtomicFile& f, int* err) {
    if (f.Write(bytes.data(), bytes.size())) return true;
    *err = f.Error();
    return false;
  });
}

bool AtomicFileSet::AddCopy(const std::filesystem::path& target, const std::filesystem::path& source,
                            mode_t newFileMode, ReplacedMode replaced) {
  return AddWith(target, newFileMode, replaced,
                 [&source](AtomicFile& f, int* err) { return CopyInto(source, f, err); });
}

bool AtomicFileSet::AddWith(const std::filesystem::path& target, mode_t newFileMode, ReplacedMode replaced,
                            const std::function<bool(AtomicFile&, int*)>& fill) {
  auto e = std::make_unique<Entry>();
  e->target = target;
  e->file = std::make_unique<AtomicFile>(target, newFileMode, replaced);
  const bool sameFolder = SameFolder(target);
  int err = 0;
  bool ok = sameFolder && e->file->Open();
  if (sameFolder && !ok) err = e->file->Error();
  ok = ok && fill(*e->file, &err);
  if (!ok && error_.empty()) {
    error_ = target.string() + ": cannot write: " + std::strerror(err);
    Failed(target, err);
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

std::unique_ptr<AtomicFileSet::Entry> AtomicFileSet::Removal(const std::filesystem::path& target) {
  SameFolder(target);
  // A folder, FIFO or device of the user's is no file of the set's.
  struct stat st{};
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return nullptr;
  auto e = std::make_unique<Entry>();
  e->target = target;
  return e;
}

void AtomicFileSet::Remove(const std::filesystem::path& target) {
  if (auto e = Removal(target)) entries_.push_back(std::move(e));
}

void AtomicFileSet::RemoveUnlessAdded(const std::filesystem::path& target) { unlessAdded_.push_back(target); }

void AtomicFileSet::RemoveWhatIsNotAdded() {
  std::vector<std::filesystem::path> named;
  for (const auto& e : entries_) named.push_back(e->target.lexically_normal());
  std::vector<std::unique_ptr<Entry>> removals;
  for (const std::filesystem::path& target : unlessAdded_) {
    const std::filesystem::path normal = target.lexically_normal();
    if (std::find(named.begin(), named.end(), normal) != named.end()) continue;
    named.push_back(normal);
    // A name with nothing behind it has nothing to remove or to put back.
    if (!Present(target)) continue;
    if (auto e = Removal(target)) removals.push_back(std::move(e));
  }
  unlessAdded_.clear();
  // Before the last member, which names the journal and is put in place last.
  const auto at = static_cast<std::ptrdiff_t>(entries_.empty() ? 0 : entries_.size() - 1);
  entries_.insert(entries_.begin() + at, std::make_move_iterator(removals.begin()),
                  std::make_move_iterator(removals.end()));
}

bool AtomicFileSet::Commit(std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = error_.empty() ? why : error_;
    for (auto& e : entries_)
      if (e->file) e->file->Abandon();
    return false;
  };
  RemoveWhatIsNotAdded();
  if (!error_.empty()) return fail(error_);
  if (entries_.empty()) return true;
  // The set's folders, each once, in the order of their first member.
  std::vector<std::string> folders;
  for (auto& e : entries_) {
    const std::string folder = AbsoluteFolderOf(e->target);
    if (folder.empty()) {
      Failed(e->target, errno);
      return fail(e->target.string() + ": cannot tell its folder");
    }
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  const bool acrossFolders = folders.size() > 1;
  // A set that a killed commit left half done here goes back first.
  for (const std::string& folder : folders) RecoverInterruptedSets(folder);
  // Every new file flushed under its temporary name first.
  for (auto& e : entries_) {
    if (e->file && !e->file->Flush()) {
      Failed(e->target, e->file->Error());
      return fail(e->target.string() + ": cannot write: " + std::strerror(e->file->Error()));
    }
  }
  int step = 0;
  const auto atStep = [](int at) {
    atomicfile_testing::CommitStepHook hook;
    {
      const std::lock_guard<std::mutex> lock(g_stepHookLock);
      hook = g_stepHook;
    }
    if (hook) hook(at);
  };
  const auto stepDone = [&step, &atStep] { atStep(++step); };
  // Every new file is on the disk under its temporary name; nothing names
  // them yet.
  atStep(0);
  // The journal names every member, the name its old file is kept under and
  // its new file's temporary name before anything is renamed: a process
  // killed between the renames leaves it, and the next start or save in this
  // folder puts the old set back from it (RecoverInterruptedSets).
  Journal content;
  for (auto& e : entries_) {
    JournalMember m;
    if (acrossFolders) m.folder = AbsoluteFolderOf(e->target);
    m.target = e->target.filename().string();
    if (Present(e->target)) {
      e->backup = BackupName(e->target);
      if (e->backup.empty()) {
        Failed(e->target, errno);
        return fail(e->target.string() + ": cannot keep the old file");
      }
      m.backup = e->backup.filename().string();
    }
    if (e->file) {
      m.temp = e->file->TempPath().filename().string();
      struct stat st{};
      if (::lstat(e->file->TempPath().c_str(), &st) != 0) {
        Failed(e->target, errno);
        return fail(e->target.string() + ": cannot write: " + std::strerror(errno));
      }
      m.ino = st.st_ino;
    }
    content.members.push_back(std::move(m));
  }
  // A set across folders has a journal in each of them: the others first,
  // then the home journal, in the folder of the last member, whose
  // finished name alone says that the new set stands.
  const std::filesystem::path& last = entries_.back()->target;
  std::vector<std::filesystem::path> named;  // a member of each other folder, beside which its journal goes
  std::vector<std::string> names;            // the journals' names there
  std::string homeName;
  if (acrossFolders) {
    const std::string homeFolder = AbsoluteFolderOf(last);
    for (const std::string& folder : folders) {
      if (folder == homeFolder) continue;
      for (auto& e : entries_)
        if (AbsoluteFolderOf(e->target) == folder) {
          named.push_back(e->target);
          break;
        }
    }
    const auto journalName = [](const std::filesystem::path& beside) {
      std::string n = HiddenName(beside, kJournalMark);
      n.resize(n.size() - kRandomChars);
      return n + RandomPart();
    };
    for (const std::filesystem::path& n : named) {
      names.push_back(journalName(n));
      content.others.push_back(AbsoluteFolderOf(n) + "/" + names.back());
    }
    homeName = journalName(last);
    content.home = homeFolder + "/" + homeName;
  }
  const std::string text = JournalText(content);
  std::vector<std::unique_ptr<SetJournal>> others;
  const auto removeJournals = [&others] {
    bool ok = true;
    for (auto& j : others) ok = j->Remove() && ok;
    return ok;
  };
  for (std::size_t i = 0; i < named.size(); ++i) {
    others.push_back(std::make_unique<SetJournal>());
    if (!others.back()->Write(named[i], text, names[i])) {
      Failed(named[i], errno);
      const std::string why = named[i].string() + ": cannot write the journal: " + std::strerror(errno);
      others.pop_back();
      removeJournals();
      return fail(why);
    }
    stepDone();
  }
  SetJournal journal;
  if (!journal.Write(last, text, homeName)) {
    Failed(last, errno);
    const std::string why = last.string() + ": cannot write the journal: " + std::strerror(errno);
    removeJournals();
    return fail(why);
  }
  stepDone();
  // Then into place, each old file kept under its backup name until the end.
  bool ok = true;
  std::string why;
  for (auto& e : entries_) {
    if (!e->backup.empty()) {
      const bool kept = e->file ? ::link(e->target.c_str(), e->backup.c_str()) == 0
                                : std::rename(e->target.c_str(), e->backup.c_str()) == 0;
      if (!kept) {
        Failed(e->target, errno);
        ok = false;
        why = e->target.string() + ": cannot keep the old file";
        break;
      }
      stepDone();
    }
    if (e->file) {
      if (!e->file->Rename()) {
        Failed(e->target, e->file->Error());
        ok = false;
        why = e->target.string() + ": cannot replace";
        break;
      }
      stepDone();
    }
  }
  if (ok)
    for (const std::string& folder : folders) SyncParentFolder(std::filesystem::path(folder) / ".");
  // The new set is whole: from here on it stays, once the journal says so.
  if (ok && !journal.Finish()) {
    Failed(last, errno);
    ok = false;
    why = last.string() + ": cannot finish the journal";
  }
  if (!ok) {
    // Back to the old set: every file touched so far gets its old self.
    // Should that fail too, the journals stay for the next start or save.
    const UniqueFd dirFd = UniqueFd::Open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    MemberFolders memberFolders(dirFd.valid() ? dirFd.get() : -1);
    if ((dirFd.valid() || acrossFolders) && RollBack(memberFolders, content.members) && removeJournals())
      journal.Remove();
    return fail(why);
  }
  stepDone();
  for (auto& e : entries_) {
    if (!e->backup.empty()) {
      ::unlink(e->backup.c_str());
      stepDone();
    }
  }
  // The other journals before the home one: none is left without it, so
  // the home one stays, finished, while another could not go. (A journal
  // that cannot go is finished: the next start or save removes it.)
  bool othersGone = true;
  for (auto& j : others) {
    othersGone = j->Remove() && othersGone;
    stepDone();
  }
  if (othersGone) journal.Remove();
  stepDone();
  return true;
}

}  // namespace kiptel

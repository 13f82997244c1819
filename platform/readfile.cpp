// Reading regular files with a size bound; see readfile.h.
#include "platform/readfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace kiptel {
namespace {

// ENOTDIR counts as missing too: when a component before the last is a plain file, the path can
// name nothing. Other errors, EACCES for one, are Error, and the caller reads the cause from
// errno.
FileReadStatus StatusOfErrno(int e) { return e == ENOENT || e == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Error; }

// Either pointer may be null and is then skipped; ReadBoundedFd passes a null status because it
// returns the status itself.
void Tell(FileReadStatus* status, int* err, FileReadStatus s, int e) {
  if (status) *status = s;
  if (err) *err = e;
}

// The bytes of the regular file open at `fd`, from where it stands.
template <typename Buffer>
FileReadStatus ReadBoundedFd(const UniqueFd& fd, std::size_t maxBytes, Buffer& out, int* err, bool headOnly = false) {
  out.clear();
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) {
    Tell(nullptr, err, FileReadStatus::Error, errno);
    return FileReadStatus::Error;
  }
  // st_size is signed, so a negative value is caught before the cast could turn it into a huge
  // number.
  const bool larger = st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes;
  if (larger && !headOnly) return FileReadStatus::TooLarge;
  // The size only sets the reservation. The loop below reads to the end of the file, so a file
  // that reports 0 bytes yet yields data is still read, within the bound.
  out.reserve(larger ? maxBytes : static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    // A whole-file read asks for a full buffer even when no room is left, which is how growth is
    // noticed: with maxBytes 10 and 10 bytes held, one more byte gives 1 > 0 and TooLarge. A head
    // read asks only for the room left and stops when that is 0. The subtraction cannot wrap,
    // because out.size() is kept at or below maxBytes.
    const std::size_t want = headOnly ? std::min(sizeof buf, maxBytes - out.size()) : sizeof buf;
    if (want == 0) break;
    const ssize_t n = ::read(fd.get(), buf, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      out.clear();
      Tell(nullptr, err, FileReadStatus::Error, e);
      return FileReadStatus::Error;
    }
    if (n == 0) break;
    if (static_cast<std::size_t>(n) > maxBytes - out.size()) {
      // The file grew past its bound while it was read.
      out.clear();
      return FileReadStatus::TooLarge;
    }
    out.insert(out.end(), buf, buf + n);
  }
  return FileReadStatus::Ok;
}

template <typename Buffer>
FileReadStatus ReadBounded(const std::filesystem::path& path, std::size_t maxBytes, Buffer& out, int* err,
                           bool headOnly = false) {
  // Cleared here as well, since a failed open returns before ReadBoundedFd would do it.
  out.clear();
  FileReadStatus status = FileReadStatus::Ok;
  const UniqueFd fd = OpenRegularFile(path, &status, err);
  if (!fd.valid()) return status;
  return ReadBoundedFd(fd, maxBytes, out, err, headOnly);
}

}  // namespace

UniqueFd OpenRegularFile(const std::filesystem::path& path, FileReadStatus* status, int* err) {
  Tell(status, err, FileReadStatus::Ok, 0);
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    const int e = errno;
    Tell(status, err, StatusOfErrno(e), e);
    return UniqueFd();
  }
  if (!S_ISREG(st.st_mode)) {
    // No system call failed here, so the errno given is 0; OpenRegularFileStream puts EINVAL in
    // its place.
    Tell(status, err, FileReadStatus::NotRegular, 0);
    return UniqueFd();
  }
  // Non-blocking open: a FIFO swapped in after the look does not hang here.
  UniqueFd fd = UniqueFd::Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!fd.valid()) {
    const int e = errno;
    Tell(status, err, StatusOfErrno(e), e);
    return fd;
  }
  // This asks about the descriptor, not the name, so a later swap of the name cannot change the
  // answer.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Tell(status, err, FileReadStatus::NotRegular, 0);
    return UniqueFd();
  }
  // F_SETFL replaces the whole set of status flags, so the present ones are read first and only
  // O_NONBLOCK is taken out.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int e = errno;
    Tell(status, err, FileReadStatus::Error, e);
    return UniqueFd();
  }
  return fd;
}

FileReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out, int* err) {
  return ReadBounded(path, maxBytes, out, err);
}

FileReadStatus ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                               int* err) {
  return ReadBounded(path, maxBytes, out, err);
}

FileReadStatus ReadOpenFile(const UniqueFd& fd, std::size_t maxBytes, std::string& out, int* err) {
  return ReadBoundedFd(fd, maxBytes, out, err);
}

FileReadStatus ReadRegularFileHead(const std::filesystem::path& path, std::size_t maxBytes,
                                   std::vector<std::uint8_t>& out, int* err) {
  return ReadBounded(path, maxBytes, out, err, true);
}

std::FILE* OpenRegularFileStream(const std::filesystem::path& path) {
  FileReadStatus status = FileReadStatus::Ok;
  int err = 0;
  UniqueFd fd = OpenRegularFile(path, &status, &err);
  if (!fd.valid()) {
    errno = status == FileReadStatus::NotRegular ? EINVAL : err;
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd.get(), "rb");
  // The descriptor is given up only once the stream owns it. Released earlier, it would leak when
  // fdopen fails; not released at all, it would be closed twice.
  if (f != nullptr) fd.Release();
  return f;
}

const char* FileReadStatusText(FileReadStatus status) {
  switch (status) {
    case FileReadStatus::Ok: return "read";
    case FileReadStatus::Missing: return "no such file";
    case FileReadStatus::NotRegular: return "not a regular file";
    case FileReadStatus::TooLarge: return "too large for its kind";
    case FileReadStatus::Error: return "cannot be read";
  }
  // Reached only by a value outside the enumeration.
  return "cannot be read";
}

}  // namespace kiptel

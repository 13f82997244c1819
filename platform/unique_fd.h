// A file descriptor owned by one scope: closed when the owner goes, and
// opened close-on-exec, so that no program started meanwhile inherits it.
// Header only: the device libraries and the trace translators use it without
// linking the rest of platform/.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace kiptel {

class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes `fd` (-1 for none).
  explicit UniqueFd(int fd) : fd_(fd) {}
  // open(2) with O_CLOEXEC added to `flags`; check valid() for the outcome
  // (errno tells why it failed).
  static UniqueFd Open(const char* path, int flags, mode_t mode = 0) {
    return UniqueFd(::open(path, flags | O_CLOEXEC, mode));
  }
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor away (to fdopen, say): the caller closes it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; false when the close reports an error (a write may not have
  // reached the file). True when nothing was open.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace kiptel

// Per-user single-instance lock on flock.
#include "app/shell/qt/singleinstance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kiptel {

std::string InstanceLockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime == '/') {
    struct stat st {};
    if (stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid())
      return std::string(runtime) + "/Kiptel2.lock";
  }
  return "/tmp/Kiptel2-" + std::to_string(getuid()) + ".lock";
}

InstanceLock AcquireInstanceLock() {
  const std::string path = InstanceLockPath();
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return InstanceLock::Unavailable;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) {
    close(fd);
    return InstanceLock::Unavailable;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? InstanceLock::HeldByOther : InstanceLock::Unavailable;
  }
  // Held until the process ends: the descriptor is deliberately never closed.
  // The pid written over the last one, then the file cut to it: emptying the
  // file first would free its block and take a new one at every start (on a
  // disk mounted with discard, a wait for the disk).
  const std::string pid = std::to_string(getpid()) + "\n";
  if (pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size())) {
    const int cut = ftruncate(fd, static_cast<off_t>(pid.size()));
    (void)cut;
  }
  return InstanceLock::Acquired;
}

}  // namespace kiptel

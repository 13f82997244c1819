// Process start and wait without a shell; rename without replacing.
#include "app/services/process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

#include <fcntl.h>

// Starts programs without waiting, waits for them by polling, and renames files within their
// folder. RunAndWait joins StartProcess and WaitProcessEnd, so the child is reaped there; a caller
// of StartProcess alone has to wait for the pid itself. IgnoreFileSizeSignal and StartProcess
// belong together: an ignored signal stays ignored in a spawned program unless it is reset, as
// StartProcess does.
extern char** environ;

namespace kiptel {

bool DisableCoreDumps() {
  const rlimit none{0, 0};
  const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
  const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  // Both steps have run before their results are joined, so a refusal of the first does not skip
  // the second.
  return limited && undumpable;
}

void IgnoreFileSizeSignal() {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

pid_t StartProcess(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) {
    errno = EINVAL;
    return -1;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The program started takes the file-size signal as a shell gives it, not
  // as this process ignores it (IgnoreFileSizeSignal).
  posix_spawnattr_t attr;
  sigset_t defaults;
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGXFSZ);
  int rc = ::posix_spawnattr_init(&attr);
  if (rc != 0) {
    errno = rc;
    return -1;
  }
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  rc = posix_spawn(&pid, argv[0].c_str(), nullptr, &attr, args.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error number instead of setting errno, so it is copied there for the
  // caller.
  if (rc != 0) {
    errno = rc;
    return -1;
  }
  return pid;
}

int WaitProcessEnd(pid_t pid, const std::function<void()>& pump) {
  // waitpid would read 0 or a negative pid as a process group or as any child.
  if (pid <= 0) return -1;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // A program ended by SIGKILL (9) gives 137, the same as one that exits with 137.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      continue;
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (pump) pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int RunAndWait(const std::vector<std::string>& argv, const std::function<void()>& pump) {
  pid_t pid = StartProcess(argv);
  if (pid < 0) return -1;
  return WaitProcessEnd(pid, pump);
}

std::int16_t CopyFileFso(const std::string& path, const std::string& newName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (newName.empty() || fs::exists(fs::symlink_status(fs::path(newName), ec))) return kRenameRefused;
  fs::path source(path);
  // Only the last part of newName is used: "/a/x.cfg" with "b/y.cfg" becomes "/a/y.cfg".
  fs::path target = source.parent_path() / fs::path(newName).filename();
  // renameat2 with RENAME_NOREPLACE: an existing target is never overwritten,
  // even when it appears between the check above and the rename.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) return kRenameRefused;
  return 0;
}

}  // namespace kiptel

// The system's TFTP clients (tftp-hpa, atftp) run against the TFTP server
// role on loopback, for the tests and the benchmark: the command lines and
// starting and waiting for a program without a shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace kiptel::testing {

// Starts a program without a shell, its input and output on /dev/null (and
// its error output too with `quietErrors`); its pid, or -1.
inline pid_t SpawnQuiet(const std::vector<std::string>& args, bool quietErrors = false) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  if (quietErrors) posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  return rc == 0 ? pid : -1;
}

// Waits for the program; its exit status, -1 when it did not exit normally.
inline int WaitExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

enum class TftpClient { kTftpHpa, kAtftp };

// The client's command line in binary mode to 127.0.0.1:`port`: get fetches
// `remote` into the file `local` (the device reads from the server role), put
// sends `local` as `remote` (the device writes).
inline std::vector<std::string> TftpClientCommand(TftpClient c, bool get, std::uint16_t port, const std::string& remote,
                                                  const std::string& local) {
  const std::string p = std::to_string(port);
  if (c == TftpClient::kTftpHpa)
    return {"tftp", "-m", "binary", "127.0.0.1", p, "-c", get ? "get" : "put", get ? remote : local, get ? local : remote};
  return {"atftp", get ? "--get" : "--put", "-r", remote, "-l", local, "127.0.0.1", p};
}

}  // namespace kiptel::testing

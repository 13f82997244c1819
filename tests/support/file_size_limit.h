// The limit on the size of a file this process may write ("ulimit -f",
// RLIMIT_FSIZE), set for the life of an object: every write that would make
// a file longer than the limit fails (EFBIG) or, where the signal of that
// limit is not ignored, ends the process (SIGXFSZ). The limit is the whole
// process's: keep it round the step under test.
//
//   FileSizeLimit limit(1000);                         // the signal ignored here
//   FileSizeLimit limit(1000, FileSizeSignal::AsItIs);  // as the program set it
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <string>

namespace kiptel::testing {

enum class FileSizeSignal {
  Ignored,  // ignored while the limit stands (a test of code that does not ignore it itself)
  AsItIs,   // left as the program under test set it
};

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes, FileSizeSignal signal = FileSizeSignal::Ignored) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    ignored_ = signal == FileSizeSignal::Ignored;
    if (ignored_) {
      struct sigaction ignore{};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGXFSZ, &ignore, &oldAction_);
    }
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    if (ignored_) ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  bool ignored_ = false;
  struct sigaction oldAction_{};
};

// The cause a write past a limit of `bytes` is told with (UTF-8).
inline std::string PastFileSizeLimit(std::uintmax_t bytes) {
  return "ﾌｧｲﾙが大きすぎます(上限 " + std::to_string(bytes) + "ﾊﾞｲﾄ)。";
}

}  // namespace kiptel::testing

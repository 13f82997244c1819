#include "tests/devsim/testsupport.h"

#include <dirent.h>
#include <dlfcn.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace devsim {

namespace {

// Test programs that use the simulator run with the modem-line shim
// preloaded, the device waits that pace the protocol scaled down, the
// time-outs at their length and the staged program folder known. The test runner normally sets these; a program started by hand (or
// by a runner that did not pass them) sets what is missing and starts itself
// again so that the shim is loaded before anything else.
__attribute__((constructor)) void prepare_environment(int, char** argv, char**) {
  if (!std::getenv("KOB_TIME_SCALE")) ::setenv("KOB_TIME_SCALE", "0.01", 1);
  if (!std::getenv("KOB_TIMEOUT_SCALE")) ::setenv("KOB_TIMEOUT_SCALE", "1", 1);
#ifdef KIPTEL_DEVSIM_STAGE
  if (!std::getenv("KIPTEL_STAGE_DIR")) ::setenv("KIPTEL_STAGE_DIR", KIPTEL_DEVSIM_STAGE, 1);
#endif
#ifdef KIPTEL_DEVSIM_SHIM
  const char* preload = std::getenv("LD_PRELOAD");
  if ((!preload || !std::strstr(preload, "libkob_modem_shim.so")) && !std::getenv("KIPTEL_DEVSIM_RESTARTED") &&
      argv && argv[0]) {
    ::setenv("KIPTEL_DEVSIM_RESTARTED", "1", 1);
    ::setenv("LD_PRELOAD", KIPTEL_DEVSIM_SHIM, 1);
    ::execv("/proc/self/exe", argv);
    // Not restarted: the serial tests will see a line without modem lines.
  }
#endif
}

}  // namespace

DeviceLibrary::DeviceLibrary(const std::string& file) {
  const char* dir = std::getenv("KIPTEL_STAGE_DIR");
  const std::string path = (dir && *dir) ? std::string(dir) + "/" + file : file;
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = ::dlerror();
    error_ = e ? e : "dlopen failed";
  }
}

DeviceLibrary::~DeviceLibrary() {
  // Kept loaded: a library's globals (its one connection) stay valid for the
  // whole test program, as they do in the application.
}

void* DeviceLibrary::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

namespace {

int fd_count_now() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  if (!d) return -1;
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n - 1;  // the descriptor of the listing itself
}

}  // namespace

int open_fd_count() {
  int least = fd_count_now();
  for (int i = 0; i < 4; ++i) {
    ::usleep(2000);
    least = std::min(least, fd_count_now());
  }
  return least;
}

ShortTimeouts::ShortTimeouts(const char* scale) {
  if (const char* v = std::getenv("KOB_TIMEOUT_SCALE")) before_ = v;
  ::setenv("KOB_TIMEOUT_SCALE", scale, 1);
}

ShortTimeouts::~ShortTimeouts() {
  if (before_)
    ::setenv("KOB_TIMEOUT_SCALE", before_->c_str(), 1);
  else
    ::unsetenv("KOB_TIMEOUT_SCALE");
}

}  // namespace devsim

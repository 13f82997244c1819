// A folder no save may write into, for the tests of saves that fail: the
// folder mounted read-only on itself where the test program may mount one
// (root, in a mount namespace private to the calling thread and the
// program's worker thread, as FullDisk does, so nothing outside the test
// sees it); elsewhere its write permission taken away, which stops any user
// but root. A file made in it fails with EROFS or EACCES.
//
//   ReadOnlyFolder locked(folder);   // what is in it stays readable
//   if (!locked.Holds()) GTEST_SKIP() << "no read-only folder here";
//   ... the save under test ...
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "tests/support/full_disk.h"

namespace kiptel::testing {

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (::geteuid() == 0) {
      mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                 ::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) == 0;
      if (mounted_ && (::mount(nullptr, folder_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0 ||
                       !SlowWorkJoinsMountNamespace())) {
        ::umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
      }
    }
    if (!mounted_) {
      std::error_code ec;
      std::filesystem::permissions(folder_,
                                   std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                       std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove, ec);
    }
  }
  ~ReadOnlyFolder() {
    if (mounted_) {
      ::umount2(folder_.c_str(), MNT_DETACH);
    } else {
      std::error_code ec;
      std::filesystem::permissions(folder_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                   ec);
    }
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // True when no file can be made in the folder (root on a system that lets
  // no mount be made: false).
  bool Holds() const {
    const std::filesystem::path probe = folder_ / ".kiptel-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace kiptel::testing

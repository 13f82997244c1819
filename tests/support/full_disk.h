// A full disk for the tests of saves: a small tmpfs of the test's own,
// mounted on a folder and filled to the last byte, where the test program
// may mount one (root, in a mount namespace private to the calling thread
// and the program's worker thread, so nothing outside the test sees it);
// elsewhere the limit on the size of a file that a process may write stands
// in for it (every write past a few bytes fails, EFBIG). That limit can be
// asked for too (NoRoom::FileSizeLimit), for a writer's failure under it.
// The two are told by different causes: Cause() is the one to expect.
//
//   FullDisk disk(folder);   // the folder is on a 1 MiB tmpfs when it can be
//   ... write what must be there before the disk is full ...
//   disk.Fill();             // no new byte fits from here on
//   ... the save under test ...
//   disk.Free();             // (also done when the object goes)
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/services/slowwork.h"
#include "tests/support/file_size_limit.h"

namespace kiptel::testing {

// The thread that runs the program's slow work (this one when there is
// none) enters the calling thread's mount namespace; false when the system
// does not let it.
inline bool SlowWorkJoinsMountNamespace() {
  const int ns = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
  if (ns < 0) return false;
  bool joined = false;
  RunSlowWork([&] { joined = ::unshare(CLONE_FS) == 0 && ::setns(ns, CLONE_NEWNS) == 0; });
  ::close(ns);
  return joined;
}

// What takes the room: a full disk where one can be made, or the file-size
// limit.
enum class NoRoom { Disk, FileSizeLimit };

// Both, for a table that checks a writer under each.
inline constexpr NoRoom kEveryNoRoom[] = {NoRoom::Disk, NoRoom::FileSizeLimit};

// The folder below `base` that a case of `by` writes into ("full" or
// "limited"), made.
inline std::filesystem::path NoRoomFolder(const std::filesystem::path& base, NoRoom by) {
  std::filesystem::path folder = base / (by == NoRoom::Disk ? "full" : "limited");
  std::filesystem::create_directories(folder);
  return folder;
}

class FullDisk {
 public:
  explicit FullDisk(std::filesystem::path folder, NoRoom by = NoRoom::Disk) : folder_(std::move(folder)) {
    if (by == NoRoom::FileSizeLimit) return;
    // A namespace of this thread's own whose mounts do not propagate back.
    mounted_ = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0;
    // The program writes some files from its worker thread (slowwork.h):
    // that thread joins the namespace, or the file-size limit stands in.
    if (mounted_ && !SlowWorkJoinsMountNamespace()) {
      ::umount2(folder_.c_str(), MNT_DETACH);
      mounted_ = false;
    }
  }
  ~FullDisk() {
    Free();
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // True when the folder is a tmpfs of its own (else the file-size limit).
  bool Tmpfs() const { return mounted_; }
  // The cause a write that found no room is told with (UTF-8).
  std::string Cause() const {
    return mounted_ ? std::string("ﾃﾞｨｽｸの空き容量が足りません。") : PastFileSizeLimit(kLimit);
  }
  // "a full disk" or "the file-size limit", for a test's trace.
  const char* Name() const { return mounted_ ? "a full disk" : "the file-size limit"; }

  void Fill() {
    if (full_) return;
    full_ = true;
    if (mounted_) {
      // Whole blocks first, then single bytes, until nothing more fits.
      std::ofstream filler(folder_ / ".filler", std::ios::binary);
      const std::string block(4096, 'f');
      while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
      }
      filler.clear();
      while (filler.put('f') && filler.flush()) {
      }
      return;
    }
    limit_ = std::make_unique<FileSizeLimit>(kLimit);
  }

  void Free() {
    if (!full_) return;
    full_ = false;
    if (mounted_) {
      std::error_code ec;
      std::filesystem::remove(folder_ / ".filler", ec);
      return;
    }
    limit_.reset();
  }

  // The names in the folder, the filler left out.
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(folder_))
      if (e.path().filename() != ".filler") v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

 private:
  static constexpr rlim_t kLimit = 16;  // the bytes a file may hold under the limit

  std::filesystem::path folder_;
  bool mounted_ = false;
  bool full_ = false;
  std::unique_ptr<FileSizeLimit> limit_;
};

}  // namespace kiptel::testing

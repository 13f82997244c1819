// Helpers of tests that use the device libraries: open a library by file
// name from the staged program folder and bind its exports; count open
// descriptors (leak checks); shorten the libraries' time-outs for a test
// that means to reach one.
#pragma once

#include <optional>
#include <string>

namespace devsim {

class DeviceLibrary {
 public:
  // Opens <KIPTEL_STAGE_DIR>/<file> (e.g. "libbrevik.so") with RTLD_NOW |
  // RTLD_LOCAL. ok() tells whether it loaded; error() says why not.
  explicit DeviceLibrary(const std::string& file);
  ~DeviceLibrary();
  DeviceLibrary(const DeviceLibrary&) = delete;
  DeviceLibrary& operator=(const DeviceLibrary&) = delete;

  bool ok() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  // The address of an export, or nullptr.
  void* symbol(const char* name) const;
  template <class Fn>
  Fn fn(const char* name) const {
    return reinterpret_cast<Fn>(symbol(name));
  }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// Number of open file descriptors of this process: the least of a few
// counts 2 ms apart, so that a descriptor another thread holds for a moment
// (the simulator reading its modem-line file) is not taken for one left
// open; one left open is in every count.
int open_fd_count();

// While it lives, the device libraries' time-outs (a reply, DSR, a
// connection, a transfer's packet) are `scale` of their length, as the waits
// that pace the protocol are: for a test that means to reach one (a silent
// device, a DSR that never comes), which would otherwise wait out the whole
// 20 s. The time-outs of the calls that are to succeed are best left long:
// give the object the smallest scope that holds the call meant to time out.
class ShortTimeouts {
 public:
  explicit ShortTimeouts(const char* scale = "0.01");
  ~ShortTimeouts();
  ShortTimeouts(const ShortTimeouts&) = delete;
  ShortTimeouts& operator=(const ShortTimeouts&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace devsim

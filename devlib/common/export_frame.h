// The frame that every export of both libraries shares: one library-global
// link guarded by a mutex, so that an overlapping call waits instead of
// corrupting the connection; no exception crosses the export boundary.
//
// An export is written once as a function over Link& in devlib/common and
// exported by each library through its host:
//
//   // devlib/common/clock.cpp
//   int32_t get_kob_time(Link& link, int32_t slot, uint8_t* out);
//
//   // devlib/brevik/exports_cmds.cpp
//   extern "C" BREVIK_EXPORT int32_t GetKobTime(int32_t slot, uint8_t* out) {
//     return brevik::host().call(devlib::base::kGetKobTime,
//                                [&](devlib::Link& link) { return devlib::get_kob_time(link, slot, out); });
//   }
//
// Argument checks come first in the body, before any traffic; buffers belong
// to the caller and no pointer is kept after the call.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>

#include "devlib/common/link.h"
#include "devlib/common/result_codes.h"

namespace devlib {

class LinkHost {
 public:
  explicit LinkHost(Link& link) : link_(link) {}

  // Runs body(link) under the library's lock. An exception (out of memory)
  // becomes base + 300.
  template <class Body>
  int32_t call(int32_t op_base, Body&& body) noexcept {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    try {
      return std::forward<Body>(body)(link_);
    } catch (...) {
      return op_base + rc::kReadFailed;
    }
  }

  std::recursive_mutex& mutex() { return mutex_; }
  Link& link() { return link_; }

 private:
  Link& link_;
  // Recursive: an export body may call another export of the same library.
  std::recursive_mutex mutex_;
};

}  // namespace devlib

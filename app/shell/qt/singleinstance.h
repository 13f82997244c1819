// One running copy of Kiptel2 per user.
//
// The first copy holds an exclusive flock on a per-user lock file for as long
// as it runs: $XDG_RUNTIME_DIR/Kiptel2.lock, or /tmp/Kiptel2-<uid>.lock when
// that folder is not set. The kernel drops the lock when the process ends in
// any way, so a crashed copy never leaves it stuck. The file must be a regular
// file of this user (no link is followed); the running copy's process id is
// written into it for the curious.
#pragma once

#include <string>

namespace kiptel {

enum class InstanceLock { Acquired, HeldByOther, Unavailable };

// The lock file of this user.
std::string InstanceLockPath();

// Takes the lock for the rest of the process's life. Unavailable means the
// lock file could not be used (the program then runs without the check).
InstanceLock AcquireInstanceLock();

}  // namespace kiptel

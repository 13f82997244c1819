// Starting an external program and waiting for it, and renaming a file.
//
// Programs are started with posix_spawn from an argument list: no shell, so
// no text of a file name or password is ever parsed as a command. The wait
// lets the caller's event pump run between checks, so windows stay painted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kiptel {

// Starts argv[0] (a path; not searched in PATH) with the arguments argv[1..].
// Returns the process id, or -1 when it could not be started (errno kept).
pid_t StartProcess(const std::vector<std::string>& argv);

// Returns once the process has ended; `pump` runs between checks. Returns the
// exit status (0-255), 128 + signal for a killed process, -1 when the process
// was not ours to wait for.
int WaitProcessEnd(pid_t pid, const std::function<void()>& pump);

// Starts and waits; -1 when the start failed, else the exit status.
int RunAndWait(const std::vector<std::string>& argv, const std::function<void()>& pump);

// Keeps this process's memory, which holds passwords and keys, out of core
// files: the core size limit becomes 0 (soft and hard, so that the processes
// it starts inherit it) and the process is marked not dumpable. False when
// the system refused a step; the caller goes on without it.
bool DisableCoreDumps();

// A write past the file-size limit ("ulimit -f") fails as any write fails
// (EFBIG, told with its file and the limit) instead of ending the process
// with SIGXFSZ: the signal is ignored from here on. Kiptel2 and the trace
// translators call it at their start.
void IgnoreFileSizeSignal();

// Result of CopyFileFso when nothing was done.
inline constexpr std::int16_t kRenameRefused = 393;

// Gives the file at `path` the name `newName` in its own folder. Returns 0, or
// 393 when a file of that name already exists (as passed, or in the file's
// folder) or the rename failed; nothing changes then.
std::int16_t CopyFileFso(const std::string& path, const std::string& newName);

}  // namespace kiptel

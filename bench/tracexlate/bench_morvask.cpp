// Times morvask's hexadecimal listing of a full-size trace (20,000 records of
// 4,097 data bytes, about 82 MB) against xxd on the same file, in the same run,
// and prints the ratio; then compares morvask's peak memory on a small and on
// the full file. The trace is generated in a private temporary folder, which is
// removed at the end.
//
// Usage: bench_morvask [rounds]     (default 3; the best round of each counts)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct RunResult {
  bool ok = false;
  double seconds = 0;
  long peak_kib = 0;
};

// Runs argv with stdout to /dev/null; the time is wall-clock.
RunResult Time(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || ::dup2(null, 1) < 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  RunResult result;
  if (pid < 0) return result;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_kib = usage.ru_maxrss;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

void PutLe(std::string& out, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i));
}

// A trace of the first format: records of kind E with 4,097 data bytes each.
bool WriteTrace(const fs::path& path, int records) {
  std::ofstream out(path, std::ios::binary);
  out.write("\0\0", 2);
  std::string record;
  std::uint32_t seed = 12345;
  for (int n = 0; n < records; ++n) {
    record.clear();
    PutLe(record, 4097, 2);
    PutLe(record, 1700000000u + static_cast<std::uint32_t>(n / 10), 4);
    record += 'E';
    record += static_cast<char>(n & 0x7F);
    record += '\0';
    PutLe(record, 4097, 2);
    for (int i = 0; i < 4097; ++i) {
      seed = seed * 1103515245u + 12345u;
      record += static_cast<char>(seed >> 24);
    }
    out.write(record.data(), static_cast<std::streamsize>(record.size()));
  }
  return static_cast<bool>(out);
}

RunResult Best(const std::vector<std::string>& args, int rounds) {
  RunResult best;
  for (int i = 0; i < rounds; ++i) {
    const RunResult r = Time(args);
    if (!r.ok) return r;
    if (!best.ok || r.seconds < best.seconds) best = r;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench-morvask-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path dir = pattern;
  const fs::path full = dir / "full.trc";
  const fs::path small = dir / "small.trc";
  int rc = 0;
  if (!WriteTrace(full, 20000) || !WriteTrace(small, 2000)) {
    std::fprintf(stderr, "cannot write the traces in %s\n", dir.c_str());
    rc = 1;
  } else {
    const std::string morvask = MORVASK_PATH;
    const RunResult ours = Best({morvask, full.string(), (dir / "full.txt").string(), "0"}, rounds);
    const RunResult xxd = Best({"xxd", full.string(), (dir / "full.xxd").string()}, rounds);
    const RunResult ours_small = Best({morvask, small.string(), (dir / "small.txt").string(), "0"}, 1);
    if (!ours.ok || !ours_small.ok) {
      std::fprintf(stderr, "morvask failed (%s)\n", morvask.c_str());
      rc = 1;
    } else if (!xxd.ok) {
      std::fprintf(stderr, "xxd failed or is not installed\n");
      rc = 1;
    } else {
      const double ratio = ours.seconds / xxd.seconds;
      std::printf("trace: %.1f MB, 20000 records of 4097 bytes; best of %d rounds\n",
                  static_cast<double>(fs::file_size(full)) / 1e6, rounds);
      std::printf("morvask hex / xxd time ratio: %.3f (goal: at most 0.5) %s\n", ratio,
                  ratio <= 0.5 ? "met" : "MISSED");
      std::printf("morvask peak memory, full / tenth-size trace: %.2f (flat: close to 1)\n",
                  static_cast<double>(ours.peak_kib) / static_cast<double>(ours_small.peak_kib));
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}

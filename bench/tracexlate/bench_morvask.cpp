// Times morvask's hexadecimal listing of a full-size trace (20,000 records of
// 4,097 data bytes, about 82 MB) against `xxd -p` on the same file (the
// nearest tool that writes the same bytes in hexadecimal, without offsets or
// a text column), in the same run, and prints the ratio beside its goal; then
// compares morvask's peak memory on a small and on the full file. The trace
// is generated in a private temporary folder, which is removed at the end.
//
// Usage: bench_morvask [--goal RATIO] [rounds]   (goal 0.3: morvask at most 0.3
//        times xxd -p's time; 5 rounds, each running both, the ratio the median
//        of the rounds'). Exit 0 when the goal is met, 1 when it is missed, 2
//        when the run itself failed.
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

#include "bench/bench_args.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  bool ok = false;
  double seconds = 0;
  double cpu_seconds = 0;  // user and system time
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
  result.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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

}  // namespace

int main(int argc, char** argv) {
  bench::Args args;
  if (!bench::ParseArgs(argc, argv, "--goal", 0.3, 1, "bench_morvask [--goal RATIO] [rounds]", args)) return 2;
  const double goal = args.goal;
  const int rounds = bench::Count(args, 0, 5);
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/bench-morvask-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  const fs::path dir = pattern;
  const fs::path full = dir / "full.trc";
  const fs::path small = dir / "small.trc";
  int rc = 0;
  if (!WriteTrace(full, 20000) || !WriteTrace(small, 2000)) {
    std::fprintf(stderr, "cannot write the traces in %s\n", dir.c_str());
    rc = 2;
  } else {
    const std::string morvask = MORVASK_PATH;
    const std::vector<std::string> ours = {morvask, full.string(), (dir / "full.txt").string(), "0"};
    const std::vector<std::string> xxd = {"xxd", "-p", full.string(), (dir / "full.xxd").string()};
    // Rounds of both in turn (the order changing from round to round), a
    // ratio per round; the median counts: the other work of a busy machine
    // comes and goes and decides neither.
    std::vector<double> ratios, cpu_ratios;
    RunResult last;
    bool ok = true;
    for (int r = 0; ok && r < rounds; ++r) {
      RunResult a, b;
      bench::InTurn(r, [&] { a = Time(ours); }, [&] { b = Time(xxd); });
      if (!a.ok) {
        std::fprintf(stderr, "morvask failed (%s)\n", morvask.c_str());
        ok = false;
      } else if (!b.ok) {
        std::fprintf(stderr, "xxd -p failed or is not installed\n");
        ok = false;
      } else {
        ratios.push_back(a.seconds / b.seconds);
        cpu_ratios.push_back(a.cpu_seconds / b.cpu_seconds);
        last = a;
      }
    }
    const RunResult ours_small = ok ? Time({morvask, small.string(), (dir / "small.txt").string(), "0"}) : RunResult{};
    if (!ok || !ours_small.ok) {
      rc = 2;
    } else {
      const double ratio = bench::Median(ratios);
      std::printf("trace: %.1f MB, 20000 records of 4097 bytes; median of %d rounds\n",
                  static_cast<double>(fs::file_size(full)) / 1e6, rounds);
      std::printf("morvask hex / xxd -p time ratio: %.3f (goal <= %.2f) %s\n", ratio, goal,
                  ratio <= goal ? "met" : "MISSED");
      std::printf("  processor time (user and system) ratio: %.3f\n", bench::Median(cpu_ratios));
      std::printf("morvask peak memory, full / tenth-size trace: %.2f (flat: close to 1)\n",
                  static_cast<double>(last.peak_kib) / static_cast<double>(ours_small.peak_kib));
      rc = ratio <= goal ? 0 : 1;
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}

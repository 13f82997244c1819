// Start-up of Kiptel2 (to the main window shown) as a ratio to a minimal Qt
// program that shows one empty window. Both run alternately, each in its own
// process, under the offscreen platform with a private program and lock folder.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/services/process.h"

namespace {

double RunOnce(const std::string& program) {
  auto t0 = std::chrono::steady_clock::now();
  int rc = kiptel::RunAndWait({program}, nullptr);
  auto t1 = std::chrono::steady_clock::now();
  if (rc != 0) {
    std::fprintf(stderr, "%s ended with %d\n", program.c_str(), rc);
    std::exit(1);
  }
  return std::chrono::duration<double>(t1 - t0).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  std::string tmpl = (fs::temp_directory_path() / "kiptel-bench-XXXXXX").string();
  const fs::path root = mkdtemp(tmpl.data());
  fs::create_directories(root / "app");
  fs::create_directories(root / "run");
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("KIPTELDIR", (root / "app").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  setenv("KIPTEL_QUIT_AFTER_SHOW", "1", 1);
  setenv("KIPTEL_DIALOG_LOG", (root / "dialogs.log").c_str(), 1);
  setenv("KOB_COM1", (root / "no-port").c_str(), 1);

  RunOnce(KIPTEL_BENCH_MINIMAL);  // warm the file cache for both
  RunOnce(KIPTEL_BENCH_PROGRAM);
  std::vector<double> ref, prog;
  for (int i = 0; i < rounds; ++i) {
    ref.push_back(RunOnce(KIPTEL_BENCH_MINIMAL));
    prog.push_back(RunOnce(KIPTEL_BENCH_PROGRAM));
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  std::printf("startup: Kiptel2 main window / minimal Qt window = %.2f (median of %d rounds)\n",
              Median(prog) / Median(ref), rounds);
  return 0;
}

// Start-up of Kiptel2 (to the main window shown) as a ratio to a minimal Qt
// program that shows one empty window. Kiptel2 starts on a filled program
// folder, as at a user's desk: its ini file with the thirteen slots of the
// demo device reached over the LAN (the device simulator runs in this
// process), the shipped definition files and parameter database schema, and
// the folders below it. Both programs run alternately, each in its own
// process, under the offscreen platform with a private lock folder; a round
// compares the two runs next to each other and the median of the rounds'
// ratios counts.
//
// Usage: bench_startup [--goal RATIO] [rounds]   (goal 1.3; 9 rounds). Exit 0
//        when the goal is met, 1 when it is missed, 2 when a run failed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/services/process.h"
#include "bench/bench_args.h"
#include "tests/devsim/devsim.h"
#include "tests/support/simulator_ini.h"

namespace {

namespace fs = std::filesystem;

// Seconds of one run, or a negative value when it did not end with 0.
double RunOnce(const std::string& program) {
  auto t0 = std::chrono::steady_clock::now();
  int rc = kiptel::RunAndWait({program}, nullptr);
  auto t1 = std::chrono::steady_clock::now();
  if (rc != 0) {
    std::fprintf(stderr, "%s ended with %d\n", program.c_str(), rc);
    return -1;
  }
  return std::chrono::duration<double>(t1 - t0).count();
}

// The program folder: the staged data files, the folders below it and an ini
// file whose slots reach the simulator's demo device over the LAN.
bool FillProgramFolder(const fs::path& app, const devsim::Simulator& sim) {
  std::error_code ec;
  for (const char* sub : {"Data", "Pgm", "Boot", "Temp", "Cert"}) fs::create_directories(app / sub, ec);
  size_t copied = 0;
  for (const auto& e : fs::directory_iterator(KIPTEL_STAGE, ec)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".def" && ext != ".sql") continue;
    fs::copy_file(e.path(), app / e.path().filename(), fs::copy_options::overwrite_existing, ec);
    copied += ec ? 0 : 1;
  }
  std::vector<int> slots;
  std::map<int, int> codes;
  for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
    slots.push_back(d.slot);
    codes[d.slot] = d.protocol;
  }
  kiptel::testing::WriteSimulatorIni(app / "Kiptel2.ini", true, sim, slots, codes, 0);
  return copied > 0 && fs::exists(app / "Kiptel2.ini");
}

}  // namespace

int main(int argc, char** argv) {
  bench::Args args;
  if (!bench::ParseArgs(argc, argv, "--goal", 1.3, 1, "bench_startup [--goal RATIO] [rounds]", args)) return 2;
  const double goal = args.goal;
  const int rounds = bench::Count(args, 0, 9);
  std::string tmpl = (fs::temp_directory_path() / "kiptel-bench-XXXXXX").string();
  const fs::path root = mkdtemp(tmpl.data());
  fs::create_directories(root / "run");
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  devsim::Simulator sim;
  devsim::load_demo(sim);
  if (!FillProgramFolder(root / "app", sim)) {
    std::fprintf(stderr, "bench_startup: the program folder could not be filled\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("KIPTELDIR", (root / "app").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
  setenv("KIPTEL_QUIT_AFTER_SHOW", "1", 1);
  setenv("KIPTEL_DIALOG_LOG", (root / "dialogs.log").c_str(), 1);
  // (The simulator's support code preloads the modem-line shim into this
  // process; the programs start without it, as at a user's desk.)
  unsetenv("LD_PRELOAD");
  unsetenv("KOB_TIME_SCALE");

  bool ok = RunOnce(KIPTEL_BENCH_MINIMAL) >= 0 && RunOnce(KIPTEL_BENCH_PROGRAM) >= 0;  // warm the file cache
  std::vector<double> ratios;
  for (int i = 0; ok && i < rounds; ++i) {
    double ref = -1, prog = -1;
    bench::InTurn(
        i, [&] { ref = RunOnce(KIPTEL_BENCH_MINIMAL); }, [&] { prog = RunOnce(KIPTEL_BENCH_PROGRAM); });
    ok = ref > 0 && prog > 0;
    if (ok) ratios.push_back(prog / ref);
  }
  // Start-up said nothing: a message box at start would be a failure path.
  std::ifstream log(root / "dialogs.log");
  const std::string said((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  std::error_code ec;
  fs::remove_all(root, ec);
  if (!ok) return 2;
  if (!said.empty()) {
    std::fprintf(stderr, "bench_startup: Kiptel2 showed messages at start:\n%s\n", said.c_str());
    return 2;
  }
  const double ratio = bench::Median(ratios);
  std::printf("startup on a filled program folder (LAN to the demo device): Kiptel2 main window / minimal Qt\n"
              "window = %.2f (median of %d rounds; goal <= %.2f) %s\n",
              ratio, rounds, goal, ratio <= goal ? "met" : "MISSED");
  return ratio <= goal ? 0 : 1;
}

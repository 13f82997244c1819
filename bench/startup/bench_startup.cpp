// Start-up of Kiptel2 (to the main window shown) as a ratio to a reference
// program that shows the frame of that main window (the same menu tree,
// status bar panels and child area) with none of the program's work; the
// ratio to a program that shows one empty Qt window is printed beside it,
// for information. Kiptel2 starts on a filled program folder, as at a user's
// desk: its ini file with the thirteen slots of the demo device reached over
// the LAN (the device simulator runs in this process), the shipped definition
// files and parameter database schema, and the folders below it. The three
// programs run in turn, each in its own process, under the offscreen
// platform with a private lock folder; a round runs them next to each other
// (the order changing from round to round) and the median of the rounds'
// ratios counts. The ratio of the processor times (user and system) of the
// same runs is printed beside, as it moves less on a loaded machine.
//
// Usage: bench_startup [--goal RATIO] [rounds]   (goal 1.1; 75 rounds). Exit 0
//        when the goal is met, 1 when it is missed, 2 when a run failed.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The processor time (user and system) of the ended processes waited for.
double ChildrenCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

struct Run {
  double wall = -1;  // seconds; negative when the run did not end with 0
  double cpu = -1;
};

Run RunOnce(const std::string& program) {
  const double cpu0 = ChildrenCpu();
  auto t0 = std::chrono::steady_clock::now();
  int rc = kiptel::RunAndWait({program}, nullptr);
  auto t1 = std::chrono::steady_clock::now();
  if (rc != 0) {
    std::fprintf(stderr, "%s ended with %d\n", program.c_str(), rc);
    return {};
  }
  return {std::chrono::duration<double>(t1 - t0).count(), ChildrenCpu() - cpu0};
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
  if (!bench::ParseArgs(argc, argv, "--goal", 1.1, 1, "bench_startup [--goal RATIO] [rounds]", args)) return 2;
  const double goal = args.goal;
  // A run of 0.1 s is easily held back by the rest of a shared machine: 75
  // rounds keep the median within a point or two from one run to the next.
  const int rounds = bench::Count(args, 0, 75);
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

  // The programs of a round: the empty window, the main window's frame, Kiptel2.
  const std::array<std::string, 3> programs = {KIPTEL_BENCH_MINIMAL, KIPTEL_BENCH_FRAME, KIPTEL_BENCH_PROGRAM};
  bool ok = true;
  for (const std::string& p : programs) ok = ok && RunOnce(p).wall >= 0;  // warm the file cache
  std::vector<double> toFrame, toEmpty, cpuToFrame;
  for (int i = 0; ok && i < rounds; ++i) {
    std::array<Run, 3> runs;
    for (size_t k = 0; k < programs.size(); ++k) {
      const size_t which = (k + static_cast<size_t>(i)) % programs.size();  // each round starts with the next one
      runs[which] = RunOnce(programs[which]);
    }
    ok = std::all_of(runs.begin(), runs.end(), [](const Run& r) { return r.wall > 0 && r.cpu > 0; });
    if (!ok) break;
    toEmpty.push_back(runs[2].wall / runs[0].wall);
    toFrame.push_back(runs[2].wall / runs[1].wall);
    cpuToFrame.push_back(runs[2].cpu / runs[1].cpu);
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
  const double ratio = bench::Median(toFrame);
  std::printf("startup on a filled program folder (LAN to the demo device), median of %d rounds:\n"
              "  Kiptel2 main window / the same frame in plain Qt = %.2f (goal <= %.2f) %s\n"
              "  (processor time %.2f; Kiptel2 / an empty Qt window = %.2f, for information)\n",
              rounds, ratio, goal, ratio <= goal ? "met" : "MISSED", bench::Median(cpuToFrame),
              bench::Median(toEmpty));
  return ratio <= goal ? 0 : 1;
}

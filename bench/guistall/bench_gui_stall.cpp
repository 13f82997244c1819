// How long Kiptel2's GUI event loop stands still while a device operation
// runs, against the device simulator, on the real main window and the BSC
// editor through their menu commands:
//   1. a serial setup write of two slots;
//   2. a LAN setup read whose first slot's device never answers (simulator
//      fault "silence"): the read waits out the reply time, then asks
//      whether to go on (answered No).
// A 1 ms timer of the GUI thread measures the longest gap between its ticks.
// Each operation runs twice: as the program runs it (every device call on
// the long-operation frame's worker thread) and, as the reference, with the
// device calls kept on the GUI thread as they were before; the idle loop's
// own stall is shown too. Printed beside the operation's length; the goal is
// no stall above 100 ms.
// Device waits run at their real length; the one argument, when given, is the
// time scale instead (as KOB_TIME_SCALE: 0.1 makes a 20 s wait 2 s).
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/coredialogs.h"
#include "app/services/qt/dialogs.h"
#include "app/services/qt/frame.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/devsim/devsim.h"
#include "tests/support/simulator_ini.h"

namespace {

namespace fs = std::filesystem;
using namespace kiptel;

constexpr double kGoalMs = 100.0;

// The slots the operations choose.
const std::vector<int> kSlots = {1, 2};

class Picker : public SlotPicker {
 public:
  std::int16_t Show(std::int16_t, std::array<std::int16_t, 15>& selected) override {
    selected.fill(0);
    for (int s : kSlots) selected[static_cast<std::size_t>(s)] = -1;
    return 0;
  }
};

// The longest gap between the ticks of a 1 ms timer while `run` runs.
struct StallMeter {
  QTimer timer;
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 longest = 0;
  StallMeter() {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      const qint64 now = clock.nsecsElapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
  }
  // Milliseconds of the longest stall; `length` gets the run's length (s).
  double Measure(const std::function<void()>& run, double& length) {
    longest = 0;
    clock.start();
    last = 0;
    timer.start();
    run();
    const qint64 end = clock.nsecsElapsed();
    longest = std::max(longest, end - last);  // the stretch after the last tick
    timer.stop();
    length = static_cast<double>(end) / 1e9;
    return static_cast<double>(longest) / 1e6;
  }
};

// Device calls on the frame's worker (the program's way), or in place on the
// GUI thread (the reference).
void DeviceCallsOnWorker(bool worker) {
  if (!worker) {
    SetDeviceCallRunner({});
    return;
  }
  SetDeviceCallRunner([](const std::function<void()>& call) {
    ui::LongOpFrame* frame = ui::LongOpFrame::Current();
    if (frame == nullptr) {
      call();
      return true;
    }
    return frame->RunDeviceWork(call);
  });
}

struct Measured {
  double stallMs = 0;
  double lengthS = 0;
};

// Runs `op` on the worker and then on the GUI thread (`prepare` before each).
std::array<Measured, 2> Both(StallMeter& meter, const std::function<void()>& prepare,
                             const std::function<void()>& op) {
  std::array<Measured, 2> m;
  for (int pass = 0; pass < 2; ++pass) {
    DeviceCallsOnWorker(pass == 0);
    prepare();
    m[static_cast<std::size_t>(pass)].stallMs = meter.Measure(op, m[static_cast<std::size_t>(pass)].lengthS);
  }
  DeviceCallsOnWorker(true);
  return m;
}

bool Report(const char* what, const std::array<Measured, 2>& m, double idleMs) {
  const Measured& worker = m[0];
  const Measured& gui = m[1];
  std::printf(
      "%s: operation %.2f s; longest GUI stall %.1f ms with the device calls on the worker, %.1f ms with them on "
      "the GUI thread (ratio %.3f); idle loop %.1f ms; %s\n",
      what, worker.lengthS, worker.stallMs, gui.stallMs, gui.stallMs > 0 ? worker.stallMs / gui.stallMs : 0.0, idleMs,
      worker.stallMs <= kGoalMs ? "within the 100 ms goal" : "ABOVE the 100 ms goal");
  return worker.stallMs <= kGoalMs;
}

struct Program {
  devsim::Simulator sim;
  fs::path folder;
  ui::CoreDialogs dialogs;
  Picker picker;
  DeviceLibs devices{KIPTEL_STAGE};
  LibraryDeviceApi api{devices};
  std::unique_ptr<MainWindow> w;

  Program(bool lan) {
    sim.use_as_com(1);
    char tmpl[] = "/tmp/kiptel-bench-stall-XXXXXX";
    folder = mkdtemp(tmpl);
    testing::WriteSimulatorIni(folder / "Kiptel2.ini", lan, sim, kSlots);
    setenv("KIPTELDIR", folder.c_str(), 1);
    ResetAppState();
    InitAppPaths();
    Setup().ClearAll(Setup().SlotLoaded);
    Ui().dialogs = &dialogs;
    Device() = &api;
    // Go on after a failed slot is answered No, the restart offer Cancel.
    ui::Dialogs::SetAnswerer([](const ui::DialogRequest& r) {
      if (std::getenv("BENCH_STALL_DIALOGS")) std::fprintf(stderr, "dialog: %s\n", r.text.toStdString().c_str());
      if (r.buttons == ui::DlgButtons::YesNo) return ui::DialogResponse{ui::DlgAnswer::No, {}};
      if (r.buttons == ui::DlgButtons::OkCancel) return ui::DialogResponse{ui::DlgAnswer::Cancel, {}};
      return ui::DialogResponse{ui::DlgAnswer::Ok, {}};
    });
    w = std::make_unique<MainWindow>(StartParams{}, devices);
    if (!w->Load()) {
      std::fprintf(stderr, "the main window did not load\n");
      std::exit(1);
    }
    w->show();
    Ui().slotPicker = &picker;
    App().CurSlot = static_cast<std::int16_t>(kSlots.front());
    Trigger("menuMainSetupEdit");
    if (!App().WindowRegistry.IsWindowActive(0)) {
      std::fprintf(stderr, "the BSC editor did not open\n");
      std::exit(1);
    }
  }
  ~Program() {
    w.reset();
    ui::Dialogs::SetAnswerer(nullptr);
    Ui() = {};
    Device() = nullptr;
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  void Trigger(const char* name) {
    QAction* a = w->Action(QLatin1String(name));
    a->setEnabled(true);
    a->trigger();
  }
  bool AllLoaded() const {
    return std::all_of(kSlots.begin(), kSlots.end(),
                       [](int s) { return Setup().SlotLoaded[static_cast<std::size_t>(s)] != 0; });
  }
};

double IdleStall(StallMeter& meter) {
  double length = 0;
  return meter.Measure(
      [] {
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
      },
      length);
}

}  // namespace

int main(int argc, char** argv) {
  // (The simulator's support code has preloaded the modem-line shim and set
  // the tests' time scale; the benchmark waits as a device does.)
  setenv("KOB_TIME_SCALE", argc > 1 ? argv[1] : "1", 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  StallMeter meter;
  const double idle = IdleStall(meter);
  bool ok = true;
  {
    Program p(false);
    p.Trigger("menuDataKobRead");  // the slots get the device's setup, then go back
    if (!p.AllLoaded()) {
      std::fprintf(stderr, "the serial read before the write failed\n");
      return 1;
    }
    std::size_t before = 0;
    const auto m = Both(
        meter, [&] { before = p.sim.log().size(); }, [&] { p.Trigger("menuDataKobWrite"); });
    if (p.sim.log().size() == before) {
      std::fprintf(stderr, "the serial write sent nothing\n");
      return 1;
    }
    ok = Report("serial setup write, 2 slots", m, idle) && ok;
  }
  {
    Program p(true);
    // The first request of each read (slot 1's network data) gets no answer.
    const auto m = Both(
        meter, [&] { p.sim.inject({devsim::Fault::kNoReply}); }, [&] { p.Trigger("menuDataKobRead"); });
    ok = Report("LAN setup read, first device silent", m, idle) && ok;
  }
  return ok ? 0 : 2;
}

// How long Kiptel2's GUI event loop stands still while the user works, on the
// real main window and its editors through their menu commands, against the
// device simulator's demo device:
//   1. a serial setup write of two slots;
//   2. a LAN setup read whose first slot's device never answers (simulator
//      fault "silence"): the read waits out the reply time, then asks
//      whether to go on (answered No);
//   3. a LAN maintenance read of every slot (line boards: error logs and
//      traces; Zengin boards: their archives by TFTP);
//   4. saving the setup of two slots to a setup file, and reading it back;
//   5. importing a CSV file of 3,000 authentication entries into the Zengin
//      TCP/IP editor;
//   6. switching the current slot through every slot of the unit, each slot's
//      editor replacing the last (every editor family);
//   7. opening each child window through its menu command on an empty child
//      area, once the setup of every slot is read: every slot's setup editor
//      (every protocol code of the unit), the maintenance window, the memory
//      dump/patch, NAC/ACT table and status request windows, the
//      option-parameter window, the security window and the journal-file
//      window;
//   8. saving the maintenance file of every slot from the maintenance window;
//   9. a LAN setup read of every slot (13) with a setup editor open;
//  10. the service mode's access code through "ｵﾌﾟｼｮﾝ" → "NUVKO.CE(&E)" and its
//      dialog: a wrong code, then the right one (the stored digest's key
//      derivation of 600,000 rounds each time);
//  11. reading a setup file of every slot of nearly 16 MB (a custom-protocol
//      slot with a long text) with a setup editor open.
// Each operation on the GUI thread (4 to 11) counts with 0.3 s of the event
// loop after it, in which what it changed is laid out and painted.
// A 1 ms timer of the GUI thread measures the longest gap between its ticks.
// The device operations (1 to 3) run twice: as the program runs them (every
// device call on the long-operation frame's worker thread) and, as the
// reference, with the device calls kept on the GUI thread; the idle loop's
// own stall is shown too. Each is printed beside the operation's length; the
// goal is no stall above 30 ms as the program runs.
//
// Device waits run at their real length. Run under callgrind
// (valgrind --tool=callgrind --instr-atstart=no), each operation's
// instructions are counted apart, one dump a line, named by the line: a
// measure that does not move with the machine's load.
// Usage: bench_gui_stall [--goal-ms MS] [time scale]   (goal 30 ms; a time
//        scale as KOB_TIME_SCALE: 0.1 makes a 20 s wait 2 s). Exit 0 when
//        every operation meets the goal, 1 when one misses it, 2 when an
//        operation did not do its work.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/devicelib.h"
#include "app/services/qt/coredialogs.h"
#include "app/services/qt/dialogs.h"
#include "app/services/qt/frame.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "bench/bench_args.h"
#include "app/shell/qt/startup.h"
#include "app/shell/windowopen.h"
#include "tests/devsim/devsim.h"
#include "tests/support/simulator_ini.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

namespace {

namespace fs = std::filesystem;
using namespace kiptel;

// The slots the setup operations choose.
const std::vector<int> kSetupSlots = {1, 2};
// The Zengin TCP/IP slot of the demo device.
constexpr int kZtcpSlot = 9;

// Ticks the slots of `chosen`.
class Picker : public SlotPicker {
 public:
  std::vector<int> chosen = kSetupSlots;
  std::int16_t Show(std::int16_t, std::array<std::int16_t, 15>& selected) override {
    selected.fill(0);
    for (int s : chosen) selected[static_cast<std::size_t>(s)] = -1;
    return App().PickCancelled = 0;
  }
};

// The processor time of the calling thread (ns).
qint64 ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<qint64>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The longest gap between the ticks of a 1 ms timer while `run` runs, and
// the processor time the GUI thread spent in that gap (on a loaded machine
// the gap grows while the thread waits for a processor; its processor time
// does much less).
struct StallMeter {
  QTimer timer;
  QElapsedTimer clock;
  qint64 last = 0;
  qint64 lastCpu = 0;
  qint64 longest = 0;
  qint64 longestCpu = 0;
  StallMeter() {
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
  }
  void Tick() {
    const qint64 now = clock.nsecsElapsed();
    const qint64 cpu = ThreadCpuNs();
    if (now - last > longest) {
      longest = now - last;
      longestCpu = cpu - lastCpu;
    }
    last = now;
    lastCpu = cpu;
  }
  // Milliseconds of the longest stall; `length` gets the run's length (s),
  // `cpuMs` the processor time in the longest stall.
  double Measure(const std::function<void()>& run, double& length, double& cpuMs) {
    longest = 0;
    longestCpu = 0;
    clock.start();
    last = 0;
    lastCpu = ThreadCpuNs();
    timer.start();
    CALLGRIND_START_INSTRUMENTATION;
    run();
    CALLGRIND_STOP_INSTRUMENTATION;
    Tick();  // the stretch after the last tick
    timer.stop();
    length = static_cast<double>(last) / 1e9;
    cpuMs = static_cast<double>(longestCpu) / 1e6;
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
  SetDeviceCallRunner([](const std::function<void()>& call, const std::function<void()>& turn) {
    ui::LongOpFrame* frame = ui::LongOpFrame::Current();
    if (frame == nullptr) {
      call();
      return true;
    }
    return frame->RunDeviceWork(call, turn);
  });
}

struct Measured {
  double stallMs = 0;
  double lengthS = 0;
  double cpuMs = 0;  // the GUI thread's processor time in the longest stall
};

// Runs `op` on the worker and then on the GUI thread (`prepare` before each).
std::array<Measured, 2> Both(StallMeter& meter, const std::function<void()>& prepare,
                             const std::function<void()>& op) {
  std::array<Measured, 2> m;
  for (int pass = 0; pass < 2; ++pass) {
    DeviceCallsOnWorker(pass == 0);
    prepare();
    Measured& one = m[static_cast<std::size_t>(pass)];
    one.stallMs = meter.Measure(op, one.lengthS, one.cpuMs);
  }
  DeviceCallsOnWorker(true);
  return m;
}

// The event loop runs `ms` milliseconds: the layout and the painting a
// command queued happen in it.
void Settle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs `op` on the GUI thread, then 0.3 s of the event loop: the layout and
// the painting the operation queued count with it, not with the next one.
Measured Once(StallMeter& meter, const std::function<void()>& op) {
  Measured m;
  m.stallMs = meter.Measure(
      [&] {
        op();
        Settle(300);
      },
      m.lengthS, m.cpuMs);
  return m;
}

struct Report {
  double goalMs = 30;
  double idleMs = 0;
  bool met = true;

  void Device(const char* what, const std::array<Measured, 2>& m) {
    const Measured& worker = m[0];
    const Measured& gui = m[1];
    std::printf("%s: operation %.2f s; longest GUI stall %.1f ms (%.1f ms processor) with the device calls on the"
                " worker (goal <= %.0f ms) %s; %.1f ms with them on the GUI thread; idle loop %.1f ms\n",
                what, worker.lengthS, worker.stallMs, worker.cpuMs, goalMs,
                worker.stallMs <= goalMs ? "met" : "MISSED", gui.stallMs, idleMs);
    std::fflush(stdout);
    CALLGRIND_DUMP_STATS_AT(what);
    met = met && worker.stallMs <= goalMs;
  }
  void Gui(const char* what, const Measured& m) {
    std::printf("%s: operation %.2f s; longest GUI stall %.1f ms (%.1f ms processor) (goal <= %.0f ms) %s;"
                " idle loop %.1f ms\n",
                what, m.lengthS, m.stallMs, m.cpuMs, goalMs, m.stallMs <= goalMs ? "met" : "MISSED", idleMs);
    std::fflush(stdout);
    CALLGRIND_DUMP_STATS_AT(what);
    met = met && m.stallMs <= goalMs;
  }
};

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "bench_gui_stall: %s\n", why);
  std::exit(2);
}

// Kiptel2's main window on a program folder of its own whose slots reach the
// simulator's demo device, with its BSC editor open on slot 1.
struct Program {
  devsim::Simulator sim;
  fs::path folder;
  ui::CoreDialogs dialogs;
  Picker picker;
  DeviceLibs devices{KIPTEL_STAGE};
  LibraryDeviceApi api{devices};
  std::unique_ptr<MainWindow> w;
  // How a Yes/No question is answered, and the file a file dialog chooses.
  ui::DlgAnswer yesNo = ui::DlgAnswer::No;
  QString file;

  explicit Program(bool lan) {
    devsim::load_demo(sim);
    sim.use_as_com(1);
    char tmpl[] = "/tmp/kiptel-bench-stall-XXXXXX";
    folder = mkdtemp(tmpl);
    std::vector<int> unit;
    std::map<int, int> codes;
    for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
      unit.push_back(d.slot);
      codes[d.slot] = d.protocol;
    }
    std::error_code ec;
    for (const char* sub : {"Data", "Pgm", "Boot", "Temp", "Cert"}) fs::create_directories(folder / sub, ec);
    for (const auto& e : fs::directory_iterator(KIPTEL_STAGE, ec))
      if (e.path().extension() == ".def" || e.path().extension() == ".sql")
        fs::copy_file(e.path(), folder / e.path().filename(), ec);
    testing::WriteSimulatorIni(folder / "Kiptel2.ini", lan, sim, unit, codes, 0);
    setenv("KIPTELDIR", folder.c_str(), 1);
    ResetAppState();
    InitAppPaths();
    Setup().ClearAll(Setup().SlotLoaded);
    Ui().dialogs = &dialogs;
    Device() = &api;
    InstallPackageServices();  // as the program starts: the Zengin boards' packages
    // Yes/No as set, the restart offer Cancel, a file dialog the file set.
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      if (std::getenv("BENCH_STALL_DIALOGS")) std::fprintf(stderr, "dialog: %s\n", r.text.toStdString().c_str());
      if (r.kind == ui::DlgKind::OpenFile || r.kind == ui::DlgKind::SaveFile)
        return ui::DialogResponse{ui::DlgAnswer::Ok, file};
      if (r.buttons == ui::DlgButtons::YesNo) return ui::DialogResponse{yesNo, {}};
      if (r.buttons == ui::DlgButtons::OkCancel) return ui::DialogResponse{ui::DlgAnswer::Cancel, {}};
      return ui::DialogResponse{ui::DlgAnswer::Ok, {}};
    });
    w = std::make_unique<MainWindow>(StartParams{}, devices);
    if (!w->Load()) Fail("the main window did not load");
    w->resize(800, 600);
    w->show();
    Ui().slotPicker = &picker;
    App().CurSlot = static_cast<std::int16_t>(kSetupSlots.front());
    Trigger("menuMainSetupEdit");
    if (!App().WindowRegistry.IsWindowActive(0)) Fail("the BSC editor did not open");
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
    if (a == nullptr) Fail(name);
    a->setEnabled(true);
    a->trigger();
  }
  void TriggerSlot(int slot) { Trigger(("menuSlotCheck_" + std::to_string(slot)).c_str()); }
  // The menu item as the user finds it: it must be enabled.
  void Choose(const char* name) {
    QAction* a = w->Action(QLatin1String(name));
    if (a == nullptr || !a->isEnabled()) Fail((std::string(name) + " is not there to choose").c_str());
    a->trigger();
  }
  // Every child window closed with its close box.
  void CloseChildren() {
    for (QMdiSubWindow* sub : w->Mdi()->subWindowList()) sub->close();
    Settle(50);
    if (!App().WindowRegistry.NoChildWindowOpen()) Fail("a child window did not close");
  }
  bool Loaded(const std::vector<int>& which) const {
    return std::all_of(which.begin(), which.end(),
                       [](int s) { return Setup().SlotLoaded[static_cast<std::size_t>(s)] != 0; });
  }
};

// The offscreen platform's notes that it cannot raise or resize a window
// are dropped (one per opened window); every other message passes.
QtMessageHandler qtHandler = nullptr;
void DropPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("This plugin does not support"))) return;
  if (qtHandler != nullptr) qtHandler(type, context, text);
}

double IdleStall(StallMeter& meter) {
  double length = 0;
  double cpu = 0;
  return meter.Measure([] { Settle(500); }, length, cpu);
}

// A CSV file of `n` authentication entries (number, user, password).
void WriteAuthCsv(const fs::path& path, int n) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 1; i <= n; ++i) out << i << ",user" << i << ",pass" << (i * 7919 % 100000) << "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  bench::Args args;
  if (!bench::ParseArgs(argc, argv, "--goal-ms", 30, 1, "bench_gui_stall [--goal-ms MS] [time scale]", args)) return 2;
  Report report;
  report.goalMs = args.goal;
  const std::string scale = args.values.empty() ? "1" : std::to_string(args.values[0]);
  // (The simulator's support code has preloaded the modem-line shim and set
  // the tests' time scale; the benchmark waits as a device does.)
  setenv("KOB_TIME_SCALE", scale.c_str(), 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qtHandler = qInstallMessageHandler(DropPlatformNotes);
  StallMeter meter;
  report.idleMs = IdleStall(meter);
  CALLGRIND_DUMP_STATS_AT("idle loop");
  {
    Program p(false);
    p.Trigger("menuDataKobRead");  // the slots get the device's setup, then go back
    if (!p.Loaded(kSetupSlots)) Fail("the serial read before the write failed");
    std::size_t before = 0;
    const auto m = Both(
        meter, [&] { before = p.sim.log().size(); }, [&] { p.Trigger("menuDataKobWrite"); });
    if (p.sim.log().size() == before) Fail("the serial write sent nothing");
    report.Device("serial setup write, 2 slots", m);
  }
  {
    Program p(true);
    // The first request of each read (slot 1's network data) gets no answer.
    const auto m = Both(
        meter, [&] { p.sim.inject({devsim::Fault::kNoReply}); }, [&] { p.Trigger("menuDataKobRead"); });
    report.Device("LAN setup read, first device silent", m);

    // The maintenance window on every slot of the unit.
    p.yesNo = ui::DlgAnswer::Yes;
    p.Trigger("menuMainMaintMaint");
    p.picker.chosen.clear();
    for (const devsim::DemoSlot& d : devsim::kDemoSlots) p.picker.chosen.push_back(d.slot);
    std::size_t before = 0;
    const auto maint = Both(
        meter, [&] { before = p.sim.log().size(); }, [&] { p.Trigger("menuDataKobRead"); });
    if (App().MaintInfoPresent[kZtcpSlot] != -1 || p.sim.log().size() == before)
      Fail("the maintenance read did not read the unit");
    report.Device("LAN maintenance read, every slot", maint);

    // What the read brought, saved to a maintenance file.
    const fs::path mnt = p.folder / "Data" / "bench.mnt3";
    p.file = QString::fromStdString(mnt.string());
    const Measured maintSave = Once(meter, [&] { p.Trigger("menuDataFileSave"); });
    if (!fs::exists(mnt)) Fail("the maintenance file was not saved");
    report.Gui("maintenance file save, every slot", maintSave);
    p.Trigger("menuMainSetupEdit");

    // A setup file of the two setup slots, saved and read back.
    p.picker.chosen = kSetupSlots;
    p.TriggerSlot(kSetupSlots.front());
    p.Trigger("menuDataKobRead");
    if (!p.Loaded(kSetupSlots)) Fail("the LAN setup read failed");
    p.file = QString::fromStdString((p.folder / "Data" / "bench.cfg5").string());
    const Measured save = Once(meter, [&] { p.Trigger("menuDataFileSave"); });
    if (!fs::exists(p.folder / "Data" / "bench.cfg5")) Fail("the setup file was not saved");
    report.Gui("setup file save, 2 slots", save);
    const Measured load = Once(meter, [&] { p.Trigger("menuDataFileRead"); });
    report.Gui("setup file read, 2 slots", load);

    // The Zengin TCP/IP editor: a CSV file of 3,000 authentication entries.
    p.TriggerSlot(kZtcpSlot);
    p.picker.chosen = {kZtcpSlot};
    p.Trigger("menuDataKobRead");
    if (!p.Loaded({kZtcpSlot})) Fail("the Zengin TCP/IP slot did not read");
    const fs::path csv = p.folder / "Data" / "auth.csv";
    WriteAuthCsv(csv, 3000);
    p.file = QString::fromStdString(csv.string());
    auto* importButton = p.w->findChild<QAbstractButton*>(QStringLiteral("cmdImpExt1_0"));
    if (importButton == nullptr) Fail("the Zengin TCP/IP editor has no CSV import");
    const Measured imported = Once(meter, [&] { importButton->click(); });
    report.Gui("CSV import, 3000 entries", imported);

    // Every slot in turn: each slot's editor replaces the last.
    const Measured switched = Once(meter, [&] {
      for (const devsim::DemoSlot& d : devsim::kDemoSlots) p.TriggerSlot(d.slot);
    });
    if (App().CurSlot != devsim::kDemoSlots.back().slot) Fail("the slot switch stopped");
    report.Gui("switching through every slot's editor", switched);

    // Every child window opened on an empty child area, with the setup of
    // every slot in memory.
    p.picker.chosen.clear();
    for (const devsim::DemoSlot& d : devsim::kDemoSlots) p.picker.chosen.push_back(d.slot);
    const Measured readAll = Once(meter, [&] { p.Trigger("menuDataKobRead"); });
    if (!p.Loaded(p.picker.chosen)) Fail("the LAN setup read of every slot failed");
    report.Gui("LAN setup read, every slot, an editor open", readAll);
    struct Opening {
      std::string what;
      int slot;
      const char* item;
      ChildKind kind;
    };
    std::vector<Opening> openings;
    for (const devsim::DemoSlot& d : devsim::kDemoSlots)
      openings.push_back({"opening the setup editor of slot " + std::to_string(d.slot) + " (code " +
                              std::to_string(d.protocol) + ")",
                          d.slot, "menuMainSetupEdit", static_cast<ChildKind>(EditorKindForCode(d.protocol))});
    // The maintenance window shows what the maintenance read brought, which
    // differs with the board: every slot.
    for (const devsim::DemoSlot& d : devsim::kDemoSlots)
      openings.push_back({"opening the maintenance window on slot " + std::to_string(d.slot), d.slot,
                          "menuMainMaintMaint", ChildKind::MaintInfo});
    openings.push_back({"opening the memory dump/patch window", 1, "menuMainCeMemory", ChildKind::DumpPatch});
    openings.push_back({"opening the NAC/ACT table window", 1, "menuMainCeNacAct", ChildKind::NacActTbl});
    openings.push_back({"opening the status request window", 1, "menuMainCeStatus", ChildKind::StatusRequest});
    openings.push_back({"opening the option-parameter window", 1, "menuMainCeComm", ChildKind::OptionPara});
    openings.push_back({"opening the security window", 1, "menuMainSecurity", ChildKind::Security});
    openings.push_back({"opening the journal-file window", 10, "menuMaintJournalOperation",
                        ChildKind::JournalOperation});
    for (const Opening& o : openings) {
      p.CloseChildren();
      p.Choose(("menuSlotCheck_" + std::to_string(o.slot)).c_str());
      if (App().CurSlot != o.slot) Fail("the slot did not change");
      const Measured opened = Once(meter, [&] { p.Choose(o.item); });
      if (!App().WindowRegistry.IsWindowOpen(static_cast<int>(o.kind))) Fail((o.what + ": no window").c_str());
      report.Gui(o.what.c_str(), opened);
    }
    p.CloseChildren();

    // The access code: a wrong one, then the right one, each through "OK".
    bool typed = false;
    QTimer::singleShot(0, [&typed] {
      QWidget* d = QApplication::activeModalWidget();
      auto* box = d ? d->findChild<QLineEdit*>(QStringLiteral("txtPassword")) : nullptr;
      auto* ok = d ? d->findChild<QAbstractButton*>(QStringLiteral("cmdOk")) : nullptr;
      if (box == nullptr || ok == nullptr) return;
      for (const char* code : {"/tmavrl.cx", "/tmavrl.ce"}) {
        box->setText(QLatin1String(code));
        ok->click();
      }
      typed = true;
      if (QApplication::activeModalWidget() == d) d->close();  // (the right code closed it)
    });
    const Measured access = Once(meter, [&] { p.Choose("menuOptionCe"); });
    if (!typed || App().ServiceMode != -1) Fail("the access code did not turn the service mode on");
    report.Gui("access code check, a wrong code and the right one", access);

    // A setup file of every slot of nearly 16 MB: the custom-protocol slot
    // holds a long text.
    p.Choose("menuSlotCheck_1");
    p.Choose("menuMainSetupEdit");
    const int customSlot = 11;
    if (Ui().cus == nullptr) Fail("no custom-protocol service");
    const fs::path large = p.folder / "Data" / "large.cfg5";
    p.file = QString::fromStdString(large.string());
    p.Trigger("menuDataFileSave");  // the file without the text
    std::error_code ec;
    const std::uintmax_t bare = fs::file_size(large, ec);
    if (ec) Fail("the setup file of every slot was not saved");
    const std::uintmax_t target = (159u << 20) / 10;  // 15.9 MB
    std::string text;
    for (int line = 0; bare + text.size() + 64 < target; ++line)
      text += "CUSTOM" + std::to_string(100000 + line) + "=0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\r\n";
    Ui().cus->ReadCusText(customSlot, text);
    p.Trigger("menuDataFileSave");
    const std::uintmax_t size = fs::file_size(large, ec);
    if (ec || size < target - (64u << 10) || size > target + (64u << 10)) Fail("the large setup file was not saved");
    Ui().cus->ClearCusText(customSlot);
    const Measured largeRead = Once(meter, [&] { p.Trigger("menuDataFileRead"); });
    std::string back;
    Ui().cus->WriteExpParamCus(back, customSlot, true);
    if (back.size() < text.size()) Fail("the large setup file was not read");
    report.Gui("setup file read, every slot, 15.9 MB", largeRead);
    p.CloseChildren();
  }
  return report.met ? 0 : 1;
}

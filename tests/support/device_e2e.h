// The device simulator with the staged device libraries bound to it, for the
// end-to-end tests that go over the LAN or over the serial line (pty). The
// including target defines KIPTEL_STAGE, the staged program folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>

#include "app/services/devicelib.h"
#include "tests/devsim/devsim.h"
#include "tests/support/scoped_env.h"

namespace kiptel::testing {

// The way to the device a parameterised test takes.
struct Road {
  const char* name;
  bool lan;
};

inline void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

// Gives the serial port back as it was found and closes it (nothing happens
// when it is not open).
inline void CloseSimulatorCom(DeviceLibs& libs) {
  LibraryDeviceApi api(libs);
  api.RestoreCom(0);
  api.CloseCom(0);
}

// COM1 handed to the simulator for the life of this object: KOB_COM1 and the
// modem-line shim name its pty. The serial library keeps a port open for the
// whole process, and a program run opens COM1 at its start and leaves it
// open, as the program does until its exit; so when this object goes, the
// port is given back and closed, whoever opened it, and the three variables
// name what they named before. Declare it after the simulator.
class SimulatorCom {
 public:
  explicit SimulatorCom(const devsim::Simulator& sim) { sim.use_as_com(1); }
  ~SimulatorCom() { CloseSimulatorCom(libs_); }
  SimulatorCom(const SimulatorCom&) = delete;
  SimulatorCom& operator=(const SimulatorCom&) = delete;

 private:
  ScopedEnv com1_{"KOB_COM1"};
  ScopedEnv modemTty_{"KOB_MODEM_TTY"};
  ScopedEnv modemFile_{"KOB_MODEM_FILE"};
  DeviceLibs libs_{KIPTEL_STAGE};
};

// A fixture's device side: the simulator, the libraries and the program's
// binding to them.
struct DeviceBench {
  devsim::Simulator sim;
  DeviceLibs libs{KIPTEL_STAGE};
  LibraryDeviceApi api{libs};
  std::optional<SimulatorCom> com;  // COM1 on the simulator, from UseSimulatorCom

  void UseSimulatorCom() { com.emplace(sim); }
  // Starts the LAN library as the program does (version 2.0, waits of 20 s
  // and 120 s), or puts the simulator on COM1 and opens, saves and sets up
  // that port through the serial library. Call through
  // ASSERT_NO_FATAL_FAILURE.
  void OpenRoad(bool lan) {
    ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
    if (lan) {
      ASSERT_EQ(api.StartupWinsock(2, 0), 0);
      ASSERT_EQ(api.SetWSTOut(20, 120), 0);
    } else {
      UseSimulatorCom();
      ASSERT_EQ(api.OpenCom(0), 0);
      ASSERT_EQ(api.SaveCom(0), 0);
      ASSERT_EQ(api.InitCom(0), 0);
    }
  }
  // Where the simulator listens for the given slot.
  LanAddr LanAddress(int slot) const {
    const auto a = sim.lan_address(slot);
    LanAddr addr;
    for (int k = 0; k < 4; ++k) addr.ip[k] = a[static_cast<std::size_t>(k)];
    addr.port = a[4];
    return addr;
  }
};

}  // namespace kiptel::testing

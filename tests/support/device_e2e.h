// The device simulator with the staged device libraries bound to it, for the
// end-to-end tests that go over the LAN or over the serial line (pty). The
// including target defines KIPTEL_STAGE, the staged program folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>

#include "app/services/devicelib.h"
#include "tests/devsim/devsim.h"

namespace kiptel::testing {

// The program's binding, with the LAN start-up exports called through their
// exact pointer types (the sanitizer build checks the type of every call
// through a function pointer).
class E2eDeviceApi : public LibraryDeviceApi {
 public:
  explicit E2eDeviceApi(DeviceLibs& libs) : LibraryDeviceApi(libs), libs_(libs) {}
  std::int32_t StartLan(const LanAddr& addr) override {
    const std::int32_t five[5] = {addr.ip[0], addr.ip[1], addr.ip[2], addr.ip[3], addr.port};
    return libs_.Call<std::int32_t(const std::int32_t*)>(libs_.Tonmar(), "StartLan", five);
  }
  // Starts the LAN library and sets its send and receive waits.
  std::int32_t StartLanLibrary() {
    const std::int32_t version[2] = {2, 0};
    const std::int32_t rc = libs_.Call<std::int32_t(const std::int32_t*)>(libs_.Tonmar(), "StartupWinsock", version);
    if (rc != 0) return rc;
    return libs_.Call<std::int32_t(std::int32_t, std::int32_t)>(libs_.Tonmar(), "SetWSTOut", 20, 120);
  }

 private:
  DeviceLibs& libs_;
};

// The way to the device a parameterised test takes.
struct Road {
  const char* name;
  bool lan;
};

inline void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

// Puts the simulator on COM1 and opens, saves and sets up that port through
// the serial library. Call through ASSERT_NO_FATAL_FAILURE.
inline void OpenSimulatorCom(devsim::Simulator& sim, DeviceLibs& libs) {
  ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
  sim.use_as_com(1);
  ASSERT_EQ(libs.OpenCom(0), 0);
  ASSERT_EQ(libs.SaveCom(0), 0);
  ASSERT_EQ(libs.InitCom(0), 0);
}

// Gives the port back as it was found.
inline void CloseSimulatorCom(DeviceLibs& libs) {
  libs.Call<std::int32_t(std::int32_t)>(libs.Brevik(), "RestoreCom", 0);
  libs.Call<std::int32_t(std::int32_t)>(libs.Brevik(), "CloseCom", 0);
}

// A fixture's device side: the simulator, the libraries and the binding.
struct DeviceBench {
  devsim::Simulator sim;
  DeviceLibs libs{KIPTEL_STAGE};
  E2eDeviceApi api{libs};

  // Opens the LAN library or the serial line. Call through
  // ASSERT_NO_FATAL_FAILURE.
  void OpenRoad(bool lan) {
    if (lan) {
      ASSERT_NE(std::getenv("LD_PRELOAD"), nullptr) << "run through ctest (modem-line shim)";
      ASSERT_EQ(api.StartLanLibrary(), 0);
    } else {
      OpenSimulatorCom(sim, libs);
    }
  }
  void CloseRoad(bool lan) {
    if (!lan) CloseSimulatorCom(libs);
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

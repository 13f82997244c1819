// A private run state, setup state, scripted device and windows for one test
// of the device transfers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/slot_state.h"
#include "app/setupdata/transfer.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"

namespace kiptel::xfer_test {

// Records the long-operation frame's calls; progress steps are counted.
class RecordingHooks : public DefaultsHooks {
 public:
  void BringMainToFront() override { calls.push_back("front"); }
  void SetWaitState(Flag16 on) override { calls.push_back(on ? "wait on" : "wait off"); }
  void ShowBusy(const std::string& text) override {
    busy.push_back(text);
    calls.push_back("busy");
  }
  void HideBusy() override { calls.push_back("hide"); }
  // Zeroes steps, so after several passes steps covers the latest one, while totals keeps an entry
  // for each pass.
  void ProgressStart(std::int16_t total, std::int16_t, const std::string& text) override {
    totals.push_back(total);
    progressTexts.push_back(text);
    steps = 0;
  }
  void ProgressStep() override { ++steps; }
  void ProgressEnd() override { calls.push_back("end"); }
  void ShowResultAndReset() override { calls.push_back("result"); }

  std::vector<std::string> calls;
  std::vector<std::string> busy;
  std::vector<std::string> progressTexts;
  std::vector<int> totals;
  int steps = 0;  // since the last ProgressStart
};

struct TransferEnv {
  AppState app;
  SetupState setup{&app.SlotLayoutX25};
  testing::FakeUi ui;
  testing::FakeDevice dev;
  RecordingHooks hooks;
  // Members initialise in declaration order, so those that t refers to stand above it. t keeps the
  // addresses of its siblings, so a copied TransferEnv would still point into its source.
  TransferCtx t{SetupCtx{app, setup, &ui.dialogs}, &dev, hooks, &ui.ztcp, &ui.ztls};

  TransferEnv() {
    for (int s = 0; s < kSetupSlotCount; ++s) {
      // Gives each slot its own address, 10 first and the slot number last, so a test can tell
      // from a StartLan call which slot it was for.
      app.ini.SlotLanAddr[s].ip[0] = 10;
      app.ini.SlotLanAddr[s].ip[3] = s;
    }
  }
  // The code, the protocol and the layout flag must agree. setup was given the address of
  // SlotLayoutX25, so the layout is changed in place here.
  void SetProtocol(int slot, int code) {
    app.ini.SlotTable[slot].itejun = static_cast<std::int16_t>(code);
    app.SlotProtocol[slot] = SlotProtocolForCode(code);
    app.SlotLayoutX25[slot] = LayoutX25ForCode(code);
  }
  void Select(std::initializer_list<int> slots) {
    for (int s : slots) setup.SlotSelected[s] = kFlagSet;
  }
  // Calls of one export, in order.
  std::vector<testing::DeviceCall> Calls(const std::string& name) const {
    std::vector<testing::DeviceCall> out;
    for (const auto& c : dev.calls())
      if (c.name == name) out.push_back(c);
    return out;
  }
};

// Byte k is seed + 7k modulo 256. Seed 3 gives 3, 10, 17 and wraps from 255 at k = 36 to 6 at k =
// 37. As 7 is odd, the values repeat after 256 bytes, so shifted data shows up.
inline std::vector<std::uint8_t> Pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t k = 0; k < n; ++k) v[k] = static_cast<std::uint8_t>(seed + k * 7);
  return v;
}

}  // namespace kiptel::xfer_test

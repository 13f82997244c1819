// Shared fixture of the settings tests: a fresh run state in a program
// folder of its own, and the fakes.
#pragma once

#include <gtest/gtest.h>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"
#include "tests/support/temp_folder.h"

namespace kiptel::testing {

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    ResetAppState();
    kiptel::Setup().Reset();
    // A program folder of its own: a settings dialog's OK writes the ini file.
    App().paths = BuildAppPaths(folder_.path);
  }
  ~SettingsTest() override {
    ResetAppState();
    kiptel::Setup().Reset();
  }

  // Model `m` with its slots enabled (the ini defaults of that model).
  static void UseModel(std::int16_t m) {
    InitSlotEnableTable(m, App().ini);
    App().ModelKind = m;
    for (int s = 0; s < kAppSlots; ++s) {
      App().SlotProtocol[static_cast<std::size_t>(s)] = SlotProtocolForCode(App().ini.SlotTable[static_cast<std::size_t>(s)].itejun);
      App().SlotLayoutX25[static_cast<std::size_t>(s)] = LayoutX25ForCode(App().ini.SlotTable[static_cast<std::size_t>(s)].itejun);
    }
  }
  // Slot `s` runs protocol code `code`.
  static void SetCode(int s, std::int32_t code) {
    App().ini.SlotTable[static_cast<std::size_t>(s)].itejun = static_cast<std::int16_t>(code);
    App().SlotProtocol[static_cast<std::size_t>(s)] = SlotProtocolForCode(code);
    App().SlotLayoutX25[static_cast<std::size_t>(s)] = LayoutX25ForCode(code);
  }

  TempFolder folder_{"kiptel-settings"};
  FakeUi ui;
  FakeDevice dev;
};

}  // namespace kiptel::testing

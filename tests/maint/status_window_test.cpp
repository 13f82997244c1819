// The status window on the real main window, with a scripted device.
#include <QAction>
#include <QLabel>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include "app/maint/qt/status.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/fake_device.h"

namespace kiptel {
namespace {

// Runs the status window inside a real main window against a scripted device. StatusBytes supplies
// the 72-byte reply to GetStatus: nine numbers, one in the first byte of each 4-byte step, and a
// "P" at offset 45. DataKobRead fetches it for the selected slot, and the test then compares
// labels and menus before the read, after it and after a slot change. App() and Setup() are shared
// state, so the test resets both at its start and end.
std::vector<std::uint8_t> StatusBytes() {
  std::vector<std::uint8_t> r(72, 0);
  const std::uint8_t nums[] = {0x0A, 0x5, 192, 168, 0, 10, 0x3C, 0x00, 0xFF};
  for (std::size_t i = 0; i < 9; ++i) r[4 * i] = nums[i];
  r[45] = 'P';
  return r;
}

TEST(StatusWindow, ReadShowsCurrentSlotAndMenus) {
  ResetAppState();
  kiptel::Setup().Reset();
  for (int s = 0; s <= 3; ++s) App().ini.SlotTable[static_cast<std::size_t>(s)].bEnable = -1;
  DeviceLibs devices{"/nonexistent"};
  MainWindow w{StartParams{}, devices};
  w.show();
  testing::FakeDevice dev;
  dev.Fill("GetStatus", StatusBytes());
  auto* child = new StatusRequestWindow(w);
  w.AddChild(child, static_cast<int>(ChildKind::StatusRequest));
  EXPECT_EQ(child->findChild<QLabel*>("lblSlotNoData")->text(), "");
  EXPECT_FALSE(w.Action("menuPrint")->isEnabled());

  // Selecting slot 0 alone is why exactly one GetStatus call is expected below; -1 is the set
  // value of these flags.
  kiptel::Setup().SlotSelected[0] = -1;
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the per-slot result list
    child->DataKobRead();
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("\n").toStdString();
  }
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"GetStatus"}));
  EXPECT_EQ(child->findChild<QLabel*>("lblSlotNoData")->text(), "A");
  EXPECT_EQ(child->findChild<QLabel*>("lblModeData")->text(), "05");
  EXPECT_EQ(child->findChild<QLabel*>("lblIpAdData")->text(), "192.168.0.10");
  EXPECT_EQ(child->findChild<QLabel*>("lblName")->text(), "P");
  EXPECT_TRUE(w.Action("menuPrint")->isEnabled());
  EXPECT_TRUE(w.Action("menuDataKobRead")->isEnabled());
  EXPECT_FALSE(w.Action("menuDataFileRead")->isEnabled());

  // A slot never read shows empty labels and offers no printing.
  std::int16_t old = App().CurSlot;
  // CurSlot must already hold the new slot when SlotChange runs, because its argument is the slot
  // being left.
  App().CurSlot = 2;
  child->SlotChange(old);
  EXPECT_EQ(child->findChild<QLabel*>("lblSlotNoData")->text(), "");
  EXPECT_FALSE(w.Action("menuPrint")->isEnabled());
  // Unloading through the main window must also clear the registry entry, which the next line
  // checks.
  w.Unload(static_cast<int>(ChildKind::StatusRequest));
  EXPECT_TRUE(App().WindowRegistry.NoChildWindowOpen());
  ResetAppState();
  kiptel::Setup().Reset();
}

}  // namespace
}  // namespace kiptel

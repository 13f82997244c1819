// The main menus follow the program's state, whatever came before it: a
// window taken through a run of states (models, service mode, connection,
// slots of other protocols, long operations) shows every item as visible and
// as enabled as a fresh window does in the same state.
#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/deviceops/servicemode.h"
#include "app/services/accesscode.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/frame.h"
#include "app/shell/menutree.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/main_window_road.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

// One state of the program as the menus read it.
struct MenuWalkState {
  const char* name;
  std::int16_t model;
  bool lan;
  bool service;
  int slot;            // the current slot
  std::int32_t code;   // its protocol
  int cryptMode = 0;   // its authentication-information encryption
};

// Each item's shown and enabled state, by name.
using MenuSnapshot = std::map<std::string, std::pair<bool, bool>>;

MenuSnapshot Snapshot(const MainWindow& w) {
  MenuSnapshot s;
  for (const MenuTreeEntry& e : kMainMenuTree) {
    const QAction* a = w.Action(QLatin1String(e.name));
    if (a != nullptr) s[e.name] = {a->isVisible(), a->isEnabled()};
  }
  return s;
}

// The program state of `st`: the model's slots enabled, the current slot's
// protocol, the connection of the run and the one stored for the next.
void SetProgramState(const MenuWalkState& st) {
  AppState& app = App();
  app.ModelKind = app.NextModelKind = st.model;
  app.SlotRange = ModelSlotRange(st.model);
  InitSlotEnableTable(st.model, app.ini);
  for (auto& slot : app.ini.SlotTable) slot.itejun = 0;
  app.ini.SlotTable[static_cast<std::size_t>(st.slot)].itejun = st.code;
  app.SlotProtocol[static_cast<std::size_t>(st.slot)] = st.code;
  app.ConnIsLan = st.lan ? -1 : 0;
  app.ini.bLanCon = st.lan ? -1 : 0;
  app.ServiceMode = st.service ? -1 : 0;
  for (auto& z : app.ZgCryptState) z = ZgCryptStateEntry{};
  app.ZgCryptState[static_cast<std::size_t>(st.slot)].Mode = static_cast<std::int16_t>(st.cryptMode);
  app.CurSlot = static_cast<std::int16_t>(st.slot);
}

class MenuStateWalk : public testing::MainWindowRoad<int> {};

TEST_F(MenuStateWalk, EveryStateAsOnAFreshWindow) {
  const MenuWalkState states[] = {
      {"model 1 LAN, BSC slot 1", 1, true, false, 1, 0},
      {"model 3 LAN", 3, true, false, 13, 0},
      {"model 1 LAN, service mode", 1, true, true, 0, 1},
      {"model 2 serial, service mode", 2, false, true, 14, 4},
      {"model 1 serial, Zengin slot 2", 1, false, false, 2, 8},
      {"model 3 serial, service mode", 3, false, true, 13, 0},
      {"model 1 LAN, custom slot 4, service mode", 1, true, true, 4, 82},
      {"model 2 LAN, journal slot 13", 2, true, false, 13, 81, 2},
      {"model 1 serial, BSC slot 3, service mode", 1, false, true, 3, 0},
      {"model 1 LAN, TLS slot 5", 1, true, false, 5, 83, 1},
      {"model 3 LAN, service mode", 3, true, true, 13, 0},
      {"model 1 LAN, BSC slot 1 again", 1, true, false, 1, 0},
  };

  // The reference: for each state a fresh window on which the program sets
  // its menus once.
  std::map<std::string, MenuSnapshot> fresh;
  for (const MenuWalkState& st : states) {
    ResetAppState();
    SetProgramState(st);
    DeviceLibs libs("/nonexistent");
    MainWindow w(StartParams{}, libs);
    w.SetMenuBar();
    w.SetTcpMenuState();
    fresh[st.name] = Snapshot(w);
  }

  // One window loaded as at start, then taken through the states in turn
  // the program's ways: the menus of a closed child, the slot menu's switch,
  // the service-mode dialog, a long operation in between.
  testing::TempFolder dir("kiptel-menu-walk");
  ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir.path, 1, 1, 0));
  std::unique_ptr<MainWindow> w = LoadMainWindow();
  ASSERT_NE(w, nullptr);
  w->show();
  // The access code under few iterations, so that the walk runs fast.
  App().ini.ServiceCode = MakeAccessCodeHash(AccessCodeSha256("/tmavrl.ce"), 1000);
  for (const MenuWalkState& st : states) {
    SCOPED_TRACE(st.name);
    SetProgramState(st);
    w->Frame().SetWaitState(false);
    w->Frame().SetWaitState(true);
    w->SetMenuBar();
    w->SetTcpMenuState();
    w->RunSlotSwitch(st.slot);
    if (st.service) {
      // The service-mode dialog's OK with the access code.
      ServiceModeDialogLoad();
      ASSERT_TRUE(ServiceModeDialogOk("/tmavrl.ce"));
    } else {
      ApplyServiceMenuVisibility();
    }
    const MenuSnapshot now = Snapshot(*w);
    const MenuSnapshot& want = fresh[st.name];
    for (const auto& [item, state] : want) {
      const auto it = now.find(item);
      ASSERT_NE(it, now.end()) << item;
      EXPECT_EQ(it->second.first, state.first) << item << " shown";
      EXPECT_EQ(it->second.second, state.second) << item << " enabled";
    }
  }
}

// What a fresh window shows follows the rules themselves, not only the
// earlier state: the service menu and the slot menu are there to be opened.
TEST_F(MenuStateWalk, FreshWindowOffersWhatTheRulesOffer) {
  struct Want {
    const char* item;
    bool shown;
    bool enabled;
  };
  const struct {
    MenuWalkState st;
    std::vector<Want> want;
  } cases[] = {
      {{"model 1 LAN service", 1, true, true, 0, 0},
       {{"menuMainCe", true, true}, {"menuOptionCe", true, false}, {"menuSlot", true, true},
        {"menuMCUChange", true, true}, {"menuMainMaintTAUFROMCh3", true, true}, {"menuMainSecurity", true, true},
        {"menuMainMaintLoop", true, false}, {"menuMainCeConvert", true, false}}},
      {{"model 3 serial", 3, false, false, 13, 0},
       {{"menuMainCe", false, false}, {"menuOptionCe", true, true}, {"menuSlot", false, false},
        {"menuMCUChange", false, false}, {"menuMainMaintTAUFROMCh3", true, false}, {"menuMainSecurity", true, false},
        {"menuMainMaintLoop", true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.st.name);
    ResetAppState();
    SetProgramState(c.st);
    DeviceLibs libs("/nonexistent");
    MainWindow w(StartParams{}, libs);
    w.SetMenuBar();
    for (const Want& x : c.want) {
      const QAction* a = w.Action(QLatin1String(x.item));
      ASSERT_NE(a, nullptr) << x.item;
      EXPECT_EQ(a->isVisible(), x.shown) << x.item;
      EXPECT_EQ(a->isEnabled(), x.enabled) << x.item;
    }
  }
}

}  // namespace
}  // namespace kiptel

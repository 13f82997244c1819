// Menu-state rules as data (the same function drives the real menus, see
// mainwindow_test.cpp).
#include "app/services/childwin.h"
#include "app/services/menustate.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kiptel {
namespace {

// Panel 1: the core's slot name (CP932) and the slot's LAN address.
TEST(MenuStateTest, SlotPanelText) {
  struct C {
    int model, slot;
    std::array<int, 4> addr;
    const char* text;  // UTF-8 here
  } cases[] = {{1, 0, {0, 0, 0, 0}, "MCU [0.0.0.0]"},
               {1, 10, {192, 168, 1, 10}, "ｽﾛｯﾄA [192.168.1.10]"},
               {2, 13, {10, 0, 0, 2}, "ｽﾛｯﾄ2 [10.0.0.2]"},
               {2, 14, {255, 255, 255, 255}, "ｽﾛｯﾄ3 [255.255.255.255]"}};
  for (const auto& c : cases) {
    MenuInputs in;
    in.modelKind = c.model;
    in.curSlot = c.slot;
    in.slotLanAddr[c.slot] = c.addr;
    EXPECT_EQ(ComputeMainMenuState(in).slotPanelText, Utf8ToCp932Lossy(c.text)) << c.text;
  }
}

TEST(MenuStateTest, TcpMenuState) {
  struct C {
    int model;
    int zenginSlot;  // -1 none
    bool lan;
    bool enabled;
    std::int16_t kindAfter;
  } cases[] = {
      {1, -1, true, false, 5}, {1, 4, true, true, 0}, {1, 4, false, true, -1},
      {2, 4, true, false, 5},  // slot 4 is outside the TQ-5160's range
      {2, 14, false, true, -1}, {3, 13, true, true, 0},
  };
  for (const auto& c : cases) {
    MenuInputs in;
    in.modelKind = c.model;
    in.connIsLan = c.lan;
    if (c.zenginSlot >= 0) in.slotProtocol[c.zenginSlot] = 81;
    std::int16_t kind = 5;
    auto list = ComputeTcpMenuState(in, kind);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), (MenuSetting{"menuZtisMentSelect", MenuProp::Enabled, c.enabled}));
    EXPECT_EQ(kind, c.kindAfter);
    if (c.enabled) {
      // LAN: maintenance and setup information; serial: maintenance only.
      EXPECT_EQ(list, (std::vector<MenuSetting>{{"menuZtisMentSelect", MenuProp::Enabled, true},
                                                {"menuZtismenttSet_0", MenuProp::Checked, !c.lan},
                                                {"menuZtismenttSet_1", MenuProp::Checked, c.lan}}));
    } else {
      EXPECT_EQ(list.size(), 1u);
    }
  }
}

TEST(MenuStateTest, ParamModeHidesMenus) {
  for (bool viewOnly : {false, true}) {
    auto list = ComputeParamModeMenus(viewOnly);
    EXPECT_EQ(list.size(), 11u);
    EXPECT_EQ(list.back(), (MenuSetting{"menuDataFileSave", MenuProp::Visible, !viewOnly}));
  }
}

// The data and print menus, their items and the service menu's parameter
// write follow the commands the active child carries out: a command it
// cannot carry out is grey, never an item whose command does nothing. The
// program default stays grey on a custom-protocol slot whoever offers it;
// items that are not the child's keep their own rules.
TEST(MenuStateTest, ChildItemsFollowTheActiveChildsCommands) {
  const char* const items[] = {"menuData",         "menuDataKobRead", "menuDataKobWrite", "menuDataFileRead",
                               "menuDataFileSave", "menuDataDefault", "menuPrint",        "menuPrintExec",
                               "menuMainCeParamWrite"};
  constexpr ChildCommands kEditor =
      kCmdKobRead | kCmdKobWrite | kCmdFileRead | kCmdFileSave | kCmdDefault | kCmdPrint | kCmdParamWrite;
  struct C {
    const char* name;
    ChildCommands commands;
    std::int32_t protocol;  // of the current slot
    const char* enabled;    // one mark per item above: 'x' enabled, '.' grey
  } cases[] = {
      {"no child, or one that carries out nothing", 0, 0, "........."},
      {"every command", kEditor, 0, "xxxxxxxxx"},
      {"every command on a custom slot", kEditor, 82, "xxxxx.xxx"},
      {"reads and saves, printing", kCmdKobRead | kCmdFileRead | kCmdFileSave | kCmdPrint, 0, "xx.xx.xx."},
      {"the device read alone", kCmdKobRead, 0, "xx......."},
      {"the program default alone", kCmdDefault, 0, "x....x..."},
      {"the program default alone, custom slot", kCmdDefault, 82, "x........"},
      {"printing alone", kCmdPrint, 0, "......xx."},
      {"the parameter write alone", kCmdParamWrite, 0, "........x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MenuInputs in;
    in.curSlot = 3;
    in.slotProtocol[3] = c.protocol;
    in.childCommands = c.commands;
    const MenuStateResult r = ComputeMainMenuState(in);
    std::string marks;
    for (const char* item : items) {
      std::optional<bool> enabled;  // the last setting wins
      for (const MenuSetting& s : r.settings)
        if (s.item == item && s.prop == MenuProp::Enabled) enabled = s.value;
      EXPECT_TRUE(enabled.has_value()) << item << " is not set";
      marks += enabled.value_or(false) ? 'x' : '.';
    }
    EXPECT_EQ(marks, c.enabled);
  }
  // What the main window holds every later setting to: the child's items
  // to its commands, any other item to nothing.
  EXPECT_FALSE(ChildMayOffer("menuDataKobRead", kCmdPrint));
  EXPECT_TRUE(ChildMayOffer("menuData", kCmdFileSave));
  EXPECT_FALSE(ChildMayOffer("menuData", kCmdPrint | kCmdParamWrite));
  for (const char* other : {"menuMainSetupEdit", "menuMainCeParam", "menuSlotCheck_1", "menuHelpVer"})
    EXPECT_TRUE(ChildMayOffer(other, 0)) << other;
}

TEST(ChildRegistryTest, Lookups) {
  ChildRegistry reg;
  EXPECT_TRUE(reg.NoChildWindowOpen());
  EXPECT_EQ(reg.FindActiveWindow(), -1);
  reg.SetOpen(12, true);
  EXPECT_EQ(reg.FirstClosableKind(), -1);  // the security dialog is never closed by it
  reg.SetOpen(13, true);
  reg.SetOpen(5, true);
  reg.SetActive(13, true);
  EXPECT_EQ(reg.FindActiveWindow(), 13);
  EXPECT_EQ(reg.FirstClosableKind(), 5);
  reg.SetOpen(13, false);
  EXPECT_FALSE(reg.IsWindowActive(13));
  EXPECT_FALSE(reg.IsWindowOpen(17));
  EXPECT_FALSE(reg.IsWindowOpen(-1));
  EXPECT_TRUE(IsSetupEditorKind(16));
  EXPECT_FALSE(IsSetupEditorKind(12));
}

}  // namespace
}  // namespace kiptel

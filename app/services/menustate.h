// Enabled, visible and checked state of the main window's menu items.
//
// Texts (the slot panel) are CP932 like the rest of the core; the window
// converts them when it shows them.
//
// Every rule that ties a menu item to the program state (model, current slot
// and its protocol, connection kind, service mode, encryption mode, parameter
// mode, the commands the active child carries out) is computed here, without
// Qt, as an ordered list of settings. The main window applies the list to its
// actions by object name, so the same table of cases that tests this file
// also drives the real menus. Items of a control array are named
// "<array>_<index>", e.g. "menuSlotCheck_13".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/childwin.h"
#include "app/services/ui_services.h"

namespace kiptel {

inline constexpr int kMenuSlots = 15;

struct MenuInputs {
  int modelKind = 1;               // 1 TQ-5180, 2 TQ-5160, 3 TQ-5130 (0 counts as 1)
  int curSlot = 0;                 // 0 to 14
  bool connIsLan = false;          // the running connection
  bool iniLanCon = false;          // the stored setting for the next start (bLanCon)
  bool serviceMode = false;
  std::array<bool, kMenuSlots> slotEnabled{};
  std::array<std::int32_t, kMenuSlots> slotProtocol{};
  std::array<std::array<int, 4>, kMenuSlots> slotLanAddr{};
  int cryptMode = 0;               // current slot: 0 none, 1 encrypted, 2 with access control
  bool paramMode = false;          // started with parameters (CmdLineMode)
  bool viewOnly = false;           // parameter mode without the save command (the main window's)
  // The data and print commands the active child carries out (none while
  // no child is active).
  ChildCommands childCommands = 0;
};

struct MenuSetting {
  std::string item;   // object name of the action
  MenuProp prop;
  bool value;
  bool operator==(const MenuSetting&) const = default;
};

struct MenuStateResult {
  std::vector<MenuSetting> settings;  // applied in order; a later one wins
  std::string slotPanelText;          // status-bar panel 1, CP932
};

// Object name of entry `index` of a menu control array.
std::string MenuArrayName(const std::string& array, int index);

// The inputs as the running program has them (App()): the current slot's
// encryption mode is App().ZgCryptState[CurSlot].Mode. The active child's
// commands are the main window's to add.
MenuInputs MenuInputsOfApp();

// Whether `item` may be enabled while the active child carries out
// `commands`: an item of the data and print menus, or the service menu's
// parameter write, only when it reaches a command the child carries out (the
// data and print menus themselves when one of their items does); any other
// item is not the child's to decide. The main window holds every setting of
// an item to this, whoever makes it, so that a command the active child
// cannot carry out is greyed, never a slot picker whose OK does nothing.
bool ChildMayOffer(std::string_view item, ChildCommands commands);

// The main menu state for the current slot (the shared part every window's
// menu set-up starts with). Every item a rule ties to these inputs gets its
// value both ways, so the state never depends on an earlier one. The data
// and print menus, their items and the parameter write are enabled exactly
// for the commands the active child carries out (ChildMayOffer); a child that
// sets them for itself narrows them by what it holds.
MenuStateResult ComputeMainMenuState(const MenuInputs& in);

// The options menu's encryption items for the current slot, part of the
// state above: "認証情報暗号化" for codes 8, 81 and 83, its check on the
// slot's mode; "認証情報ｱｸｾｽ制御" and both its items only while the
// authentication information is encrypted. Applied again whenever the
// options menu opens and after each of its commands, so that the menu
// follows the one encryption state whatever changed it.
std::vector<MenuSetting> ComputeCryptMenuState(const MenuInputs& in);

// The main window's own menu set-up while no child is active: the state above
// and its extra rules (data and print menus off, the TAU-FROM menus off until
// the BSC editor offers them, hidden reads, the items parameter mode hides).
MenuStateResult ComputeMainWindowMenuBar(const MenuInputs& in);

// The maintenance-information choice for Zengin boards. `maintInfoKind` is
// changed only when some slot of the model's range has a Zengin protocol.
std::vector<MenuSetting> ComputeTcpMenuState(const MenuInputs& in, std::int16_t& maintInfoKind);

// True when a slot of the model's range has protocol 8, 81, 82 or 83.
bool HasTcpSlot(const MenuInputs& in);

// Items that parameter mode hides; the save item shows only when not view-only.
std::vector<MenuSetting> ComputeParamModeMenus(bool viewOnly);

}  // namespace kiptel

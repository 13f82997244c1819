// Main menu state: one function from program state to menu settings.
#include "app/services/menustate.h"

#include "app/services/appstate.h"
#include "app/services/slotstate_ui.h"

#include <string_view>

namespace kiptel {
namespace {

// Includes 82, which ComputeCryptMenuState leaves out; the two tests are not interchangeable.
bool IsZenginProtocol(std::int32_t p) { return p == 8 || p == 81 || p == 82 || p == 83; }

// Appends to a list it only refers to, so that list must outlive it. Nothing is replaced: a second
// setting for the same item and property is added behind the first and wins when the list is
// applied.
struct Out {
  std::vector<MenuSetting>& list;
  void enabled(const std::string& n, bool v) { list.push_back({n, MenuProp::Enabled, v}); }
  void visible(const std::string& n, bool v) { list.push_back({n, MenuProp::Visible, v}); }
  void checked(const std::string& n, bool v) { list.push_back({n, MenuProp::Checked, v}); }
};

int NormalModel(int m) { return m == 0 ? 1 : m; }

// First and last slot of the model's range.
void SlotRange(int model, int& first, int& last) {
  // Both bounds are inclusive: model 3 has the single slot 13. A model outside 1 to 3 gets the
  // range of model 1.
  switch (NormalModel(model)) {
    case 2: first = 13; last = 14; break;
    case 3: first = 13; last = 13; break;
    default: first = 0; last = 12; break;
  }
}

// The items parameter mode hides.
constexpr const char* kParamModeHidden[] = {"menuMainSetupTimer", "menuMainSecurity", "menuMainMaint",
                                            "menuMainCe",         "menuDataKobRead",  "menuDataKobWrite",
                                            "menuDataFileRead",   "menuSlot",         "menuOption",
                                            "menuHelpHelp"};

// Keeps the current slot a valid index for the per-slot arrays: -1 becomes 0 and 15 becomes 14.
int ClampSlot(int s) { return s < 0 ? 0 : (s >= kMenuSlots ? kMenuSlots - 1 : s); }

// The items that reach a command of the active child, and the commands for
// which each is offered.
struct ChildItem {
  std::string_view item;
  ChildCommands commands;
};
// Read by both ChildMayOffer and ComputeMainMenuState, so an item added here is covered in both.
// Each item needs one row only, as the lookup stops at the first match.
constexpr ChildItem kChildItems[] = {
    {"menuData", kDataMenuCommands},        {"menuDataKobRead", kCmdKobRead},
    {"menuDataKobWrite", kCmdKobWrite},     {"menuDataFileRead", kCmdFileRead},
    {"menuDataFileSave", kCmdFileSave},     {"menuDataDefault", kCmdDefault},
    {"menuPrint", kCmdPrint},               {"menuPrintExec", kCmdPrint},
    {"menuMainCeParamWrite", kCmdParamWrite},
};

}  // namespace

std::string MenuArrayName(const std::string& array, int index) {
  return array + "_" + std::to_string(index);
}

MenuInputs MenuInputsOfApp() {
  const AppState& app = App();
  MenuInputs in;
  // The run state keeps model 1, 2 or 3.
  in.modelKind = app.ModelKind;
  in.curSlot = app.CurSlot;
  in.connIsLan = app.ConnIsLan != 0;
  // Compared with -1 exactly, unlike the other flags here, which count any nonzero value as set.
  in.iniLanCon = app.ini.bLanCon == -1;
  in.serviceMode = app.ServiceMode != 0;
  in.paramMode = app.CmdLineMode != 0;
  for (int i = 0; i < kMenuSlots; ++i) {
    in.slotEnabled[i] = app.ini.SlotTable[i].bEnable != 0;
    in.slotProtocol[i] = app.ini.SlotTable[i].itejun;
    for (int k = 0; k < 4; ++k) in.slotLanAddr[i][k] = app.ini.SlotLanAddr[i].ip[k];
  }
  // The raw slot is checked before it indexes the array; outside the range the mode stays 0, while
  // the menu functions clamp the same slot.
  if (in.curSlot >= 0 && in.curSlot < kMenuSlots) in.cryptMode = app.ZgCryptState[in.curSlot].Mode;
  return in;
}

bool ChildMayOffer(std::string_view item, ChildCommands commands) {
  // One shared bit is enough, so a menu whose mask covers several commands is offered as soon as
  // the child carries out one of them.
  for (const ChildItem& c : kChildItems)
    if (c.item == item) return (commands & c.commands) != 0;
  return true;
}

MenuStateResult ComputeMainMenuState(const MenuInputs& in) {
  MenuStateResult r;
  Out o{r.settings};
  const int model = NormalModel(in.modelKind);
  const int cur = ClampSlot(in.curSlot);
  const std::int32_t p = in.slotProtocol[cur];

  o.enabled("menuMainCeStatus", in.iniLanCon);
  o.visible("menuMainCe", in.serviceMode && !in.paramMode);
  o.enabled("menuOptionCe", !in.serviceMode);
  // On model 1 the reset is offered only while slot 0 is current; on the other models the slot
  // does not matter.
  o.enabled("menuMainCeReset", model == 1 ? cur == 0 : true);
  o.visible("menuMCUChange", model == 1);
  o.enabled("menuSlot", model != 3);
  o.visible("menuSlot", model != 3 && !in.paramMode);
  o.enabled("menuMainMaintTAUFROMCh3", model != 3);
  o.enabled("menuMainCeTAUFROMCh3", model != 3);
  // The connection of the run: the loopback over the serial line, the
  // security over the LAN. The conversion is offered nowhere.
  o.enabled("menuMainMaintLoop", !in.connIsLan);
  o.enabled("menuMainSecurity", in.connIsLan);
  o.enabled("menuMainCeConvert", false);
  o.enabled("menuZtisMentSelect", HasTcpSlot(in));
  // The commands of the active child: those it carries out (the program
  // default not for a custom-protocol slot).
  const bool custom = p == 82;
  for (const ChildItem& c : kChildItems) {
    const bool offered = (in.childCommands & c.commands) != 0;
    // The protocol 82 exception exists only here: ChildMayOffer looks at the commands alone and
    // would still allow the default item.
    o.enabled(std::string(c.item), c.item == "menuDataDefault" ? offered && !custom : offered);
  }
  for (int i = 0; i < kMenuSlots; ++i) {
    // Every check is cleared first and the current slot's set after the loop, so exactly one ends
    // up checked. For slot 3, the list holds false and later true for "menuSlotCheck_3", and the
    // later one wins; the order must stay.
    o.checked(MenuArrayName("menuSlotCheck", i), false);
    o.enabled(MenuArrayName("menuSlotCheck", i), in.slotEnabled[i]);
  }
  o.checked(MenuArrayName("menuSlotCheck", cur), true);

  const auto& a = in.slotLanAddr[cur];
  r.slotPanelText = GetSlotName(cur) + " [" + std::to_string(a[0]) + "." + std::to_string(a[1]) + "." +
                    std::to_string(a[2]) + "." + std::to_string(a[3]) + "]";

  o.checked(MenuArrayName("menuJointSet", 0), in.connIsLan);
  o.checked(MenuArrayName("menuJointSet", 1), !in.connIsLan);

  // Both branches set the same three items, so a change of slot leaves no value behind. For 8, 81,
  // 82 and 83 the two program items follow the LAN connection and the boot item is off.
  if (!IsZenginProtocol(p)) {
    o.enabled("menuMaintProg", true);
    o.enabled("menuMainCeProgram", true);
    o.enabled("menuMainCeBoot2", true);
  } else {
    o.enabled("menuMainCeBoot2", false);
    o.enabled("menuMaintProg", in.connIsLan);
    o.enabled("menuMainCeProgram", in.connIsLan);
  }

  o.enabled("menuMainCeComm", !custom);
  o.enabled("menuMainCeParam", !custom);
  o.enabled("menuMainCeStrage", !custom);
  o.enabled("menuMainCeMemory", true);

  o.enabled("menuMaintJournalOperation", p == 81);

  const std::vector<MenuSetting> crypt = ComputeCryptMenuState(in);
  r.settings.insert(r.settings.end(), crypt.begin(), crypt.end());
  return r;
}

std::vector<MenuSetting> ComputeCryptMenuState(const MenuInputs& in) {
  std::vector<MenuSetting> list;
  Out o{list};
  const std::int32_t p = in.slotProtocol[ClampSlot(in.curSlot)];
  const bool zengin = p == 8 || p == 81 || p == 83;
  // For other protocols the stored mode is ignored. With mode 2, protocol 81 gives m = 2: access
  // control is enabled and its second entry checked. Protocol 82 gives m = 0: both choices fall
  // back to their first entry and access control is greyed.
  const int m = zengin ? in.cryptMode : 0;
  o.enabled("menuOptionAu", zengin);
  o.checked(MenuArrayName("menuOptionAuSel", 0), m == 0);
  o.checked(MenuArrayName("menuOptionAuSel", 1), m != 0);
  o.enabled("menuOptionCon", m != 0);
  for (int i = 0; i < 2; ++i) o.enabled(MenuArrayName("menuOptionConSel", i), m != 0);
  // Mode 0 also checks the first entry, so the greyed pair still shows one choice.
  o.checked(MenuArrayName("menuOptionConSel", 0), m == 0 || m == 1);
  o.checked(MenuArrayName("menuOptionConSel", 1), m != 0 && m != 1);
  return list;
}

MenuStateResult ComputeMainWindowMenuBar(const MenuInputs& in) {
  // The shared state comes first because the settings below must override it: "menuData" and
  // "menuPrint" may already be enabled there from childCommands, and the false added later wins.
  // In the loop further down, "menuMainCe" and "menuSlot" are skipped for the same reason: a later
  // true would show them against the service mode or model 3 rule.
  MenuStateResult r = ComputeMainMenuState(in);
  Out o{r.settings};
  o.enabled("menuData", false);
  o.enabled("menuPrint", false);
  // Only the BSC editor offers the TAU-FROM load, for its current slot.
  o.enabled("menuMainMaintTAUFROM", false);
  o.enabled("menuMainCeTAUFROM", false);
  o.visible("menuMainCeProgramRead", false);
  o.visible("menuMainCeBoot2Read", false);
  // Parameter mode: the items it hides (the service and slot menus are
  // ruled above), the save item shown unless only viewing.
  for (const char* n : kParamModeHidden)
    if (std::string_view(n) != "menuMainCe" && std::string_view(n) != "menuSlot") o.visible(n, !in.paramMode);
  // Hidden only when parameter mode and view-only hold together; view-only alone has no effect.
  o.visible("menuDataFileSave", !in.paramMode || !in.viewOnly);
  return r;
}

bool HasTcpSlot(const MenuInputs& in) {
  int first = 0, last = 0;
  SlotRange(in.modelKind, first, last);
  // Looks at the protocol only, not at slotEnabled, so a disabled slot counts too. On model 2 only
  // slots 13 and 14 are looked at, whatever the others hold.
  for (int s = first; s <= last; ++s)
    if (IsZenginProtocol(in.slotProtocol[s])) return true;
  return false;
}

std::vector<MenuSetting> ComputeTcpMenuState(const MenuInputs& in, std::int16_t& maintInfoKind) {
  std::vector<MenuSetting> list;
  Out o{list};
  // Returns before maintInfoKind and the two check marks are touched, so the caller's value and
  // the marks stay as they were.
  if (!HasTcpSlot(in)) {
    o.enabled("menuZtisMentSelect", false);
    return list;
  }
  o.enabled("menuZtisMentSelect", true);
  // LAN gives 0 and checks entry 1; serial gives -1 and checks entry 0. The value is not the index
  // of the entry.
  maintInfoKind = in.connIsLan ? 0 : -1;
  o.checked(MenuArrayName("menuZtismenttSet", 0), !in.connIsLan);
  o.checked(MenuArrayName("menuZtismenttSet", 1), in.connIsLan);
  return list;
}

// Only ever hides the listed items and has no mode input, so it is meant for parameter mode;
// ComputeMainWindowMenuBar is what sets their visibility both ways.
std::vector<MenuSetting> ComputeParamModeMenus(bool viewOnly) {
  std::vector<MenuSetting> list;
  Out o{list};
  for (const char* n : kParamModeHidden) o.visible(n, false);
  o.visible("menuDataFileSave", !viewOnly);
  return list;
}

}  // namespace kiptel

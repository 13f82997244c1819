// The child-window factory and the menu inputs of the main window's base.
#include "app/services/qt/mainwindow_base.h"

#include <map>

#include "app/services/appstate.h"

namespace kiptel {
namespace {

// Keeps one factory per child-window kind and gathers the state the menus go by. The map is built
// at its first use, so registering works even during static initialisation.
std::map<int, MainWindowBase::ChildFactory>& Factories() {
  static std::map<int, MainWindowBase::ChildFactory> factories;
  return factories;
}

}  // namespace

void MainWindowBase::RegisterChildWindow(int kind, ChildFactory factory) { Factories()[kind] = std::move(factory); }

bool MainWindowBase::HasChildWindow(int kind) { return FactoryOf(kind) != nullptr; }

const MainWindowBase::ChildFactory* MainWindowBase::FactoryOf(int kind) {
  auto it = Factories().find(kind);
  // An entry holding an empty function counts as none, so registering one withdraws the kind.
  return it != Factories().end() && it->second ? &it->second : nullptr;
}

MenuInputs MainWindowBase::CurrentMenuInputs() {
  const AppState& app = App();
  MenuInputs in;
  // The run state keeps model 1, 2 or 3.
  in.modelKind = app.ModelKind;
  in.curSlot = app.CurSlot;
  in.connIsLan = app.ConnIsLan != 0;
  // Only -1 counts as set here, while the flags beside it take any nonzero value.
  in.iniLanCon = app.ini.bLanCon == -1;
  in.serviceMode = app.ServiceMode != 0;
  for (int i = 0; i < kMenuSlots; ++i) {
    in.slotEnabled[i] = app.ini.SlotTable[i].bEnable != 0;
    in.slotProtocol[i] = app.ini.SlotTable[i].itejun;
    for (int k = 0; k < 4; ++k) in.slotLanAddr[i][k] = app.ini.SlotLanAddr[i].ip[k];
  }
  // With a slot out of range nothing is read from the table, and cryptMode keeps its initial
  // value.
  if (in.curSlot >= 0 && in.curSlot < kMenuSlots) in.cryptMode = app.ZgCryptState[in.curSlot].Mode;
  return in;
}

}  // namespace kiptel

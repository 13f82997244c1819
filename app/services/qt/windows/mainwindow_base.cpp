// The child-window factory and the menu inputs of the main window's base.
#include "app/services/qt/windows/mainwindow_base.h"

#include <map>

#include "app/services/appstate.h"
#include "app/services/childwin.h"

namespace kiptel {
namespace {

std::map<int, MainWindowBase::ChildFactory>& Factories() {
  // Built on the first call, so a registration run during static initialisation finds the map
  // ready.
  static std::map<int, MainWindowBase::ChildFactory> factories;
  return factories;
}

}  // namespace

// Registering a kind again replaces its earlier factory.
void MainWindowBase::RegisterChildWindow(int kind, ChildFactory factory) { Factories()[kind] = std::move(factory); }

bool MainWindowBase::HasChildWindow(int kind) { return FactoryOf(kind) != nullptr; }

const MainWindowBase::ChildFactory* MainWindowBase::FactoryOf(int kind) {
  auto it = Factories().find(kind);
  // An empty factory counts as none. The pointer leads into the map, where later registrations of
  // other kinds leave it valid.
  return it != Factories().end() && it->second ? &it->second : nullptr;
}

MenuInputs MainWindowBase::CurrentMenuInputs() const {
  MenuInputs in = MenuInputsOfApp();
  in.childCommands = ActiveChildCommands();
  return in;
}

ChildCommands MainWindowBase::ActiveChildCommands() const {
  // Without an open child window the answer is 0, and the active child is not asked for.
  if (App().WindowRegistry.NoChildWindowOpen()) return 0;
  const ChildWindowInterface* child = ActiveChild();
  return child != nullptr ? child->Commands() : 0;
}

}  // namespace kiptel

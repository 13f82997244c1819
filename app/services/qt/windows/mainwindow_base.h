// The main window as its child windows and dialogs reach it: the child
// area, the long-operation frame, the menu items, the child-window factory
// and the hooks of the program-default commands.
//
// The main window (app/shell/qt/mainwindow.h) implements it; the windows of the
// subsystems take this base, so that they do not depend on the program's
// menus and commands, which in turn open them.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/services/menustate.h"
#include "app/services/ui_services.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTimer;

namespace kiptel {

class ChildHost;
class ChildWindowInterface;
class DefaultsHooks;

namespace ui {
class LongOpFrame;
}

// The run state's ports of the main window (MainWindowPort, ChildWindows of
// ui_services.h) are part of it.
class MainWindowBase : public QMainWindow, public MainWindowPort, public ChildWindows {
 public:
  using QMainWindow::QMainWindow;

  // Menus as they are while no child is active.
  virtual void SetMenuBar() = 0;
  virtual void SetTcpMenuState() = 0;

  virtual QAction* Action(const QString& name) const = 0;
  virtual QLabel* Panel(int panel) const = 0;
  virtual QTimer* BusyTimer() const = 0;
  virtual QMdiArea* Mdi() const = 0;
  virtual ui::LongOpFrame& Frame() const = 0;
  // The active child window (nullptr when none is active).
  virtual ChildWindowInterface* ActiveChild() const = 0;

  // Hosts a child window of `kind` in the child area: the registry marks it
  // open, active while it is the active child, and clears both when it
  // closes; the menus then return to the main window's own state. The
  // window is deleted when it closes.
  virtual QMdiSubWindow* AddChild(QWidget* child, int kind) = 0;

  // The child-window factory: the window of `kind` that the commands open
  // (setup editors, maintenance and inspection windows) registers here once.
  // The factory makes the widget (it implements ChildWindowInterface);
  // OpenChild hosts it with AddChild.
  using ChildFactory = std::function<QWidget*(MainWindowBase&)>;
  static void RegisterChildWindow(int kind, ChildFactory factory);
  static bool HasChildWindow(int kind);
  // Opens the registered window of `kind`: false, and nothing shown, when
  // none is registered.
  virtual bool OpenChild(int kind) = 0;
  // Makes the open child of `kind` the active one.
  virtual void BringChildToFront(int kind) = 0;
  // The main window as the host of the child-window procedures
  // (windowopen.h).
  virtual ChildHost& Host() = 0;
  // The view menu's slot switch (also run by the slot settings command).
  virtual void RunSlotSwitch(int slot) = 0;

  // Resets one slot over the running connection (the restart offer of the
  // result list): 0 when the reset request went out.
  virtual std::int32_t ResetSlot(int slot) = 0;
  // The hooks of the program-default commands: this window's frame, the
  // installed slot picker and ResetSlot for the restart offer.
  virtual std::unique_ptr<DefaultsHooks> MakeDefaultsHooks() = 0;

  // Applies a list of menu settings to the actions.
  virtual void ApplyMenuSettings(const std::vector<MenuSetting>& settings) = 0;
  // The settings and the slot panel text of a computed menu state.
  virtual void ApplyMenuState(const MenuStateResult& r) = 0;
  // The menu inputs of the run state and the commands of the active child.
  MenuInputs CurrentMenuInputs() const;
  // The data and print commands of the active child (none while no child
  // is open or none is active).
  ChildCommands ActiveChildCommands() const;

 protected:
  // The factory registered for `kind` (nullptr when none).
  static const ChildFactory* FactoryOf(int kind);
};

}  // namespace kiptel

// frmUtilMain: the main window of Kiptel2.
//
// A multiple-document parent: the child windows live in its QMdiArea and
// register in the child registry of the run state. It owns the whole menu
// tree (each item a QAction whose objectName is the item's name; entries of a
// control array are "<array>_<index>"), the status bar sbarUtilMain with its
// three panels, and the one-tick timer tmBusy of the long-operation frame.
// Every enabled/visible/checked rule comes from menustate.h.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/common/menustate.h"
#include "app/common/startparams.h"
#include "app/common/ui_services.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;

namespace kiptel {

class DeviceLibs;
class ChildHost;
class ChildWindowInterface;
class DefaultsHooks;

namespace ui {
class LongOpFrame;
}

class MainWindow : public QMainWindow, public MainWindowPort, public ChildWindows {
  Q_OBJECT
 public:
  MainWindow(const StartParams& params, DeviceLibs& devices, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load sequence: folders, run state, caption, menus, connection,
  // parameter mode. False when the program is to end.
  bool Load();

  // Menus as they are while no child is active.
  void SetMenuBar();
  void SetTcpMenuState();

  QAction* Action(const QString& name) const;
  QLabel* Panel(int panel) const;
  QTimer* BusyTimer() const { return busyTimer_; }
  QMdiArea* Mdi() const { return mdi_; }
  ui::LongOpFrame& Frame() const { return *frame_; }
  // The active child window (nullptr when none is active).
  ChildWindowInterface* ActiveChild() const;

  // Hosts a child window of `kind` in the child area: the registry marks it
  // open, active while it is the active child, and clears both when it
  // closes; the menus then return to the main window's own state. The
  // window is deleted when it closes.
  QMdiSubWindow* AddChild(QWidget* child, int kind);

  // The child-window factory: the window of `kind` that the commands open
  // (setup editors, maintenance and inspection windows) registers here once.
  // The factory makes the widget (it implements ChildWindowInterface);
  // OpenChild hosts it with AddChild.
  using ChildFactory = std::function<QWidget*(MainWindow&)>;
  static void RegisterChildWindow(int kind, ChildFactory factory);
  static bool HasChildWindow(int kind);
  // Opens the registered window of `kind`: false, and nothing shown, when
  // none is registered.
  bool OpenChild(int kind);
  // Makes the open child of `kind` the active one.
  void BringChildToFront(int kind);
  // The main window as the host of the child-window procedures
  // (windowopen.h).
  ChildHost& Host();
  // The view menu's slot switch (also run by the slot settings command).
  void RunSlotSwitch(int slot);

  // The printer check of the print command: a printer exists (the PDF file
  // of KIPTEL_PRINT_PDF counts as one), then the print dialog; false, with
  // the message for a missing printer, or silently on cancel.
  bool IsPrintExec();
  // The printer chosen in the last print dialog (empty: the default one).
  QString ChosenPrinter() const { return chosenPrinter_; }
  // Replaces the print dialog (tests): the hook returns the chosen printer
  // name, or nullopt for Cancel. Without a hook and with KIPTEL_PRINT_PDF
  // set, no dialog is shown.
  using PrintDialogHook = std::function<std::optional<QString>(QWidget* parent)>;
  static void SetPrintDialogHook(PrintDialogHook hook);

  // Resets one slot over the running connection (the restart offer of the
  // result list): 0 when the reset request went out.
  std::int32_t ResetSlot(int slot);

  // The hooks of the program-default commands: this window's frame, the
  // installed slot picker and ResetSlot for the restart offer.
  std::unique_ptr<DefaultsHooks> MakeDefaultsHooks();

  // Applies a list of menu settings to the actions.
  void ApplyMenuSettings(const std::vector<MenuSetting>& settings);
  // The settings and the slot panel text of a computed menu state.
  void ApplyMenuState(const MenuStateResult& r);
  // The menu inputs of the run state.
  static MenuInputs CurrentMenuInputs();

  // MainWindowPort
  void SetMenu(const std::string& item, MenuProp prop, bool value) override;
  void SetStatusText(int panel, const std::string& text) override;
  void SetEnabled(bool enabled) override;
  void SetActiveChildEnabled(bool enabled) override;
  void BringToFront() override;

  // ChildWindows
  std::int32_t QuerySlotChange(int kind, std::int16_t slot) override;
  void Unload(int kind) override;
  void SetCaption(int kind, const std::string& caption) override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildMenus();
  void BuildStatusBar();
  void HideMenusForParamMode();
  void OpenConnection();
  void OnQuit();
  void SyncSlotChecks();
  QAction* AddAction(QMenu* menu, const QString& name, const QString& caption);
  QMenu* AddMenu(QMenu* parent, const QString& name, const QString& caption);
  bool QueryClose();
  void OnSubWindowActivated(QMdiSubWindow* sub);
  void OnChildGone(int kind);
  QMdiSubWindow* SubWindowOf(int kind) const;

  StartParams params_;
  DeviceLibs& devices_;
  QMdiArea* mdi_ = nullptr;
  QTimer* busyTimer_ = nullptr;
  QLabel* panels_[3] = {nullptr, nullptr, nullptr};
  QMap<QString, QAction*> actions_;
  std::unique_ptr<ui::LongOpFrame> frame_;
  bool closing_ = false;
  QMdiSubWindow* activeSub_ = nullptr;
  std::unique_ptr<ChildHost> host_;
  QString chosenPrinter_;
};

}  // namespace kiptel

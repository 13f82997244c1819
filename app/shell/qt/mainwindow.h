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

#include "app/services/menustate.h"
#include "app/shell/startparams.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/services/qt/printing/printer.h"
#include "app/services/ui_services.h"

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

class MainWindow : public MainWindowBase {
  Q_OBJECT
 public:
  MainWindow(const StartParams& params, DeviceLibs& devices, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The load sequence: folders, run state, caption, menus, connection,
  // parameter mode. False when the program is to end. In parameter mode the
  // slot is loaded here; its editor opens once the window has shown (its
  // child area then has its size), through the setup menu's own command.
  bool Load();
  // Shows the window at its size, made smaller on a screen with no room for
  // it and its frame (an 800x600 screen), so that the status bar stays in
  // sight.
  void ShowOnScreen();
  // The same within `room`, the screen's area free for windows.
  void ShowWithin(const QRect& room);
  // What a screen needs besides the window for the window manager's frame.
  static constexpr int kScreenFrameWidth = 16;
  static constexpr int kScreenFrameHeight = 48;


  // The print dialog of the print command; false when it was cancelled. It
  // offers the installed printers and a PDF file, the only choice where no
  // printer is installed, so printing is never refused before the job: the
  // message for a missing printer comes only when the chosen output fails.
  bool IsPrintExec();
  // The output chosen in the last print dialog (empty: the default printer).
  ui::PrintTarget ChosenPrinter() const { return chosenPrinter_; }
  // Replaces the print dialog (tests): the hook returns the chosen output,
  // or nullopt for Cancel. Without a hook and with KIPTEL_PRINT_PDF set, no
  // dialog is shown.
  using PrintDialogHook = std::function<std::optional<ui::PrintTarget>(QWidget* parent)>;
  static void SetPrintDialogHook(PrintDialogHook hook);

  // The menu item `name` carries out `command`: the one way the menus reach
  // the windows. The control the user is in, in a child window, is left
  // first, as a click into another control leaves it (BoxLeftWithoutAWord):
  // when its check on leaving says something (a value it put right), the
  // command does not start and the focus is back in the control, the item's
  // mark as it was; otherwise the command runs on what the check left.
  // Whichever way the item is chosen: its menu opened with the mouse or
  // the keys.
  void OnCommand(const QString& name, std::function<void()> command);

  // MainWindowBase
  void SetMenuBar() override;
  void SetTcpMenuState() override;
  QAction* Action(const QString& name) const override;
  QLabel* Panel(int panel) const override;
  QTimer* BusyTimer() const override { return busyTimer_; }
  QMdiArea* Mdi() const override { return mdi_; }
  ui::LongOpFrame& Frame() const override { return *frame_; }
  ChildWindowInterface* ActiveChild() const override;
  QMdiSubWindow* AddChild(QWidget* child, int kind) override;
  bool OpenChild(int kind) override;
  void BringChildToFront(int kind) override;
  ChildHost& Host() override;
  void RunSlotSwitch(int slot) override;
  std::int32_t ResetSlot(int slot) override;
  std::unique_ptr<DefaultsHooks> MakeDefaultsHooks() override;
  void ApplyMenuSettings(const std::vector<MenuSetting>& settings) override;
  void ApplyMenuState(const MenuStateResult& r) override;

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
  void showEvent(QShowEvent* e) override;

 private:
  void BuildMenus();
  void BuildStatusBar();
  // The menu inputs of the run state and of this window's start (view only).
  MenuInputs WindowMenuInputs() const;
  void OpenConnection();
  void OnQuit();
  void SyncSlotChecks();
  QAction* AddAction(QMenu* menu, const QString& name, const QString& caption);
  QMenu* AddMenu(QMenu* parent, const QString& name, const QString& caption);
  // The closing query: whether the program may end (the user's answers).
  bool QueryClose();
  // Whether every open child lets the program end without a text the user
  // typed into one of its boxes that its field did not take; the first that
  // holds one has said why (QueryDataReplace).
  bool ChildrenLetTheProgramEnd();
  // Whether the control the user is in, in a child window, is left without
  // a word (ui::LeaveAndComeBack): false when its check on leaving said
  // something (a value it put right), the focus back in it.
  bool BoxLeftWithoutAWord();
  // Ctrl+F4 on `sub` closes it (its window menu's close item).
  static void CloseByCtrlF4(QMdiSubWindow* sub);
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
  bool deleteCertificates_ = false;  // the user chose to delete them at exit
  bool editorAtShow_ = false;        // parameter mode: the slot's editor opens at the first show
  QMdiSubWindow* activeSub_ = nullptr;
  std::unique_ptr<ChildHost> host_;
  ui::PrintTarget chosenPrinter_;
};

}  // namespace kiptel

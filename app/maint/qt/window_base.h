// What the maintenance windows (status, NAC/ACT view, memory dump/patch)
// share: a child window of the main window that redraws itself whenever it
// is shown or activated, a close button, menu switches, and the wait state
// held while printing.
#pragma once

#include <QWidget>

#include <string_view>

#include "app/services/childwin.h"

class QPushButton;

namespace kiptel {

class MainWindowBase;
class PrintSink;

namespace ui {
class LongOpFrame;
}

class MaintWindowBase : public QWidget, public ChildWindowInterface {
 public:
  // Redraws the window from the data held and sets its menus.
  virtual void DispForm() = 0;

 protected:
  explicit MaintWindowBase(MainWindowBase& main) : main_(main) {}

  void showEvent(QShowEvent* e) override;

  // A "close" button of that object name closing the window (its MDI frame
  // when it has one).
  QPushButton* MakeCloseButton(const char* objectName);
  // Activation of this window redraws it; with closeOnOther, activation of
  // another child window closes this one.
  void WatchActivation(bool closeOnOther);
  // After device work: redraws, leaves the wait state, hides the busy note
  // and ends the progress bar.
  void EndDeviceWork();
  // The per-slot result summary of the last device work, offering to
  // restart the slots that ask for it.
  void ShowSlotResults();
  // Enables or disables the main window's menu item of that object name.
  void SetAction(const char* name, bool enabled);
  // The heading of a printout: caption, blank line, slot name, blank line.
  static void PrintHeading(PrintSink& out, std::string_view caption, int slot);

  // Holds the main window in its wait state while a printout runs and hands
  // it back (progress bar ended) however the printout ends.
  class PrintWait {
   public:
    explicit PrintWait(ui::LongOpFrame& frame);
    ~PrintWait();
    PrintWait(const PrintWait&) = delete;
    PrintWait& operator=(const PrintWait&) = delete;

   private:
    ui::LongOpFrame& frame_;
  };

  MainWindowBase& main_;
};

// Registers window class W for its child kind with the main window.
void RegisterMaintWindow(ChildKind kind, QWidget* (*make)(MainWindowBase&));

template <class W>
void RegisterMaintWindow(ChildKind kind) {
  RegisterMaintWindow(kind, [](MainWindowBase& w) -> QWidget* { return new W(w); });
}

}  // namespace kiptel

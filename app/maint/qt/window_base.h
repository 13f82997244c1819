// What the maintenance windows (maintenance information, status, NAC/ACT
// view, memory dump/patch) share: a child window of the main window that
// opens at a size the child area can show whole and keeps to the area as the
// main window is sized, its controls on a page that scrolls where the area
// is smaller than they need, draws itself as it opens and redraws itself
// whenever it is activated (not when its frame shows it again after a
// maximise, a restore or a minimise: the grids keep their current cells and
// their pages), a close button, menu switches, and the wait state held while
// printing. After each data command and printout, whatever its end (done,
// refused, failed, given up), the focus stands where the window shows its
// data (OutcomeFocus): never on the close button, which Enter would press
// and throw away what the window holds.
#pragma once

#include <QWidget>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/childwin.h"
#include "app/services/qt/focus/focusreturn.h"

class QMdiSubWindow;
class QPushButton;
class QTableWidget;

namespace kiptel {

class MainWindowBase;
class PrintSink;

namespace ui {
class LongOpFrame;
}

class MaintWindowBase : public QWidget, public ChildWindowInterface, public ui::SheetFocusRule {
 public:
  // Redraws the window from the data held and sets its menus.
  virtual void DispForm() = 0;
  // The control the window shows its data in now (the grid of the sheet
  // shown): where the focus goes after a command, and when the control the
  // user was in has gone. Null: the first control of the window.
  QWidget* SheetFocusTarget() override { return nullptr; }

 protected:
  explicit MaintWindowBase(MainWindowBase& main);

  // The widget the window's controls and their layout go on: the page of a
  // scroll area that fills the window (ui::ScrollingPage).
  QWidget* Body() const { return body_; }

  void showEvent(QShowEvent* e) override;
  // The size the window asks for when it opens in a child area of size
  // `area`: its size hint by default. It opens at least at its minimum
  // size and with its whole caption, and never larger than the area.
  virtual QSize OpeningSize(const QSize& area) const;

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
  // The main window's menus while this window is active (on): the common
  // state, then the items named `enabled` and `disabled`, and "印刷(&P)" as
  // `print` says; or (off) the main window's own menus again.
  void SetWindowMenus(bool on, std::initializer_list<const char*> enabled, std::initializer_list<const char*> disabled,
                      bool print);
  // Gives each column of the grid the width of its heading (the blanks of a
  // heading set its width, as they set the printed one) and the grid the
  // width of all its columns, so that none is hidden; rows as low as a line.
  static void FitColumnsToHeadings(QTableWidget* grid, const std::vector<std::string>& headings);
  // The heading of a printout: caption, blank line, slot name, blank line.
  static void PrintHeading(PrintSink& out, std::string_view caption, int slot);

  // For the length of a data command or a printout (declared first, so that
  // it ends last): once the command is over, however it ended, the focus on
  // SheetFocusTarget, where the user reads what it did.
  class OutcomeFocus {
   public:
    explicit OutcomeFocus(MaintWindowBase& window) : window_(window) {}
    ~OutcomeFocus();
    OutcomeFocus(const OutcomeFocus&) = delete;
    OutcomeFocus& operator=(const OutcomeFocus&) = delete;
    // The command refused what the user typed into `entry` (or left out of
    // it): the focus goes there instead, for the user to mend it.
    void RefusedEntry(QWidget* entry) { entry_ = entry; }

   private:
    MaintWindowBase& window_;
    QWidget* entry_ = nullptr;
  };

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

 private:
  // The size of the window's frame (`sub`) in a child area of size `area`:
  // its opening size, its least and its whole caption.
  QSize FrameSize(const QMdiSubWindow* sub, const QSize& area) const;
  QWidget* body_;
  bool fitted_ = false;
};

// Registers window class W for its child kind with the main window.
void RegisterMaintWindow(ChildKind kind, QWidget* (*make)(MainWindowBase&));

template <class W>
void RegisterMaintWindow(ChildKind kind) {
  RegisterMaintWindow(kind, [](MainWindowBase& w) -> QWidget* { return new W(w); });
}

}  // namespace kiptel

// The focus after a dialog: back in the control the user was in.
//
// A modal window (a message box, a question, a file dialog, a dialog of the
// program's own) takes the focus while it is open; what runs meanwhile may
// hide, disable or redisplay the control the user was in, and Qt then hands
// the focus to the next control in its chain (the tab bar of a tabbed
// window) or to none. One filter on the application notes, as each modal
// window shows, the control that had the focus, and gives it back as the
// window hides: to that control while it is shown and enabled, else to the
// first control of the sheet the tab set around it shows, else to the first
// control of its window. A control that is disabled only for a wait (the
// long-operation frame disables the windows) is given back when the wait
// ends, by the frame through the same memo. A window with a rule of its own
// for the control a sheet's focus goes to when the sheet is chosen (an
// editor's channel list) states it (SheetFocusRule), and that control stands
// for the sheet's first one. What the program does after the
// dialog returns (a check that puts the focus on the faulty entry) comes
// after and stands. A control Tab does not stop at (a label whose text a
// click selects) is not one the user was in: a focus that comes to it other
// than by a click (a child window made active gives it its first control
// that takes a click) goes on to the sheet's first control.
//
// A modal window that opens while the control the user was in is being
// left, within its window (for another control, the menu bar or none), is
// what its leaving says (a check that corrects its value and tells why):
// the focus goes back to that control as the window closes, not to the
// one it was on its way to, so that the user goes on where the value was
// put right.
//
// The same filter has every control show the focus from the moment it has
// it: the desktop's style draws its focus frames and highlights only once a
// key has moved the focus in the window, so a dialog opened with the focus
// on a check box, or a window the focus came back to, showed none; a grid
// or list, which shows it only on its current cell, a button (a dialog's
// default button looks the same with it as without) and a text of many
// lines that is only read (it shows no cursor) get a ring round them (not
// a list's drop-down, which shows it on its chosen entry); and a control
// Tab reaches is scrolled into view, as is one a click gives the focus to
// once the click is done (one larger than its sheet shows the part
// clicked), but not where the user has scrolled since.
#pragma once

#include <QPointer>

class QEvent;
class QTableView;
class QTabWidget;
class QWidget;

namespace kiptel::ui {

// Installs the filter on the running application (once; later calls do
// nothing). The main window installs it at its creation.
void InstallFocusReturn();

// A window (or child window) whose sheets have a control of their own that
// the focus goes to when the sheet is chosen.
class SheetFocusRule {
 public:
  virtual ~SheetFocusRule() = default;
  // That control on the sheet shown now; null: the sheet's first control.
  virtual QWidget* SheetFocusTarget() = 0;
};

// The control the focus goes back to, noted once and given back once.
class FocusMemo {
 public:
  // Notes `focus` (null: nothing to give back), with the tab set around it
  // and the child window or window it lies in.
  void Note(QWidget* focus);
  bool Noted() const { return !pane_.isNull(); }
  void Clear();
  // The control to give the focus to now: the noted one when it is shown,
  // enabled and a Tab stop (but for a tab bar that had the focus as the
  // sheet's own control: the sheet's own control now), else the sheet's own
  // control (SheetFocusRule) or
  // the first control the user can reach with Tab in the sheet shown (of the
  // tab set around the control, else of the pane's), else in the pane; null
  // when none can take it (its window hidden or disabled).
  QWidget* Target() const;
  // Gives the focus to Target (nothing when null); the control given it.
  QWidget* Restore();

 private:
  QPointer<QWidget> was_;
  QPointer<QTabWidget> tabs_;
  QPointer<QWidget> pane_;
  bool followsRule_ = false;  // was_ is a tab bar the window's rule gave the focus to
};

// Every scroll area around `w` scrolled to show it, the innermost first:
// whole where it fits, with a margin as room allows, but for a margin that
// would cut the heading bar of a grid on the area's page at its edge (where
// `w` shows only with that bar cut, the area scrolls on until the bar is
// out of sight); across, with the caption at the left of it in its row
// where both fit, else from that caption on; a control larger than the
// view from its top and left edges; with the grid cell it puts its values
// into (ScrollsWithCell) where both fit. The layouts waiting to run (a sheet shown for the first
// time, grids fitted to their texts) run first, so that it scrolls to where
// `w` comes to stand.
void ScrollIntoView(QWidget* w);

// How often the user has scrolled so far (a turn of the wheel, a press on a
// scroll bar), as the filter of InstallFocusReturn counts: a control brought
// into view once the events have run is not where the user has scrolled
// since that was set going (the events of a busy machine's window system
// come together: the user's scroll may be handled first), and a click's
// control is not brought into view after a scroll.
int UserScrolls();

// Marks `input` (a box or list of a sheet) as putting its values into row
// `row` of `grid`, in the column of the channel chosen in `chooser` (the
// list's index + `firstColumn`): ScrollIntoView brings that cell, with the
// grid's heading bar, into view together with `input` where all of them fit.
void ScrollsWithCell(QWidget* input, QTableView* grid, int row, QWidget* chooser, int firstColumn = 1);

// True for the focus given back to `control` (`e` one of its focus events:
// it is to see them all) after a window its leaving opened has closed: the
// focus arrives at it anew, however the window system hands it back (a
// box that selects its whole text as the focus comes selects it), for the
// user to put right what the window said. A click that left the control
// so goes no further: its press and its release do nothing where they fall
// (a button does not act).
bool ComesBackAfterLeaving(QWidget* control, const QEvent* e);

// True while LeaveAndComeBack gives `control` the focus back after a
// leaving that said nothing: the user is where they were, and the focus
// does not arrive anew (a box that selects its whole text as the focus
// comes leaves the caret and the selection as the user left them).
bool ComingBackUnmoved(const QWidget* control);

// `control`, which has the focus, left as the focus leaves it for another
// control, and given the focus back: what runs as it is left (its check,
// which may correct its value and say so) has run once this returns. A
// step the user starts while in a control (a menu command, the program's
// end) goes through the control's own check first so. When the leaving
// said nothing, the control is as the user left it: a box's selection
// kept where its text stayed the same. Nothing when `control` does not
// have the focus.
void LeaveAndComeBack(QWidget* control);

// The first control below `root` that Tab stops at and a user can reach
// (shown, enabled), in the order of the focus chain; null when none.
QWidget* FirstTabStop(QWidget* root);

// The control the sheet `window` shows gives the focus to (a window, or a
// child window's widget): the window's own control for it (SheetFocusRule)
// where Tab stops at it, else the first control Tab reaches in the sheet its
// tab set shows, else in the window; null when none can take it. A child
// window opens with the focus there (not on the first control of its
// chain, its 閉じる, which the first Enter would press), and the focus
// goes there after a dialog where the control the user was in has gone
// (FocusMemo).
QWidget* SheetFocus(QWidget* window);

}  // namespace kiptel::ui

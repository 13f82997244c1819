// Tab in the order the screen shows, in every window (a dialog, a child
// window of the main window's child area): the controls a user reaches with
// Tab, taken as the window shows them:
//   - rows from top to bottom, and in a row from left to right; controls of
//     one row need not stand exactly level (they are of one row where they
//     lie beside each other), and a control that spans several rows (a list
//     beside its edit boxes) stands before the rows it spans, beside it;
//   - the controls of a frame (a group box) one after the other, the frame
//     taking its place among the controls around it as a whole; the same
//     for the sheets of a tab set, whose tab bar comes first, and for the
//     page of a scroll area;
//   - the parts of a compound control (the box of a number box, the cell
//     editor of a grid) right after it;
//   - of a group of options with a choice, the chosen option alone, in its
//     place (Tab onto another option would go on to the chosen one, back
//     to where the group stands);
//   - the controls of a frame that sets one list out in columns
//     (FlowsInColumns) in the order of the list: down the first column, then
//     down the next, as the list is entered from its first item on.
// The controls are ordered as a window shows and again, once the events under
// way have run, when controls of it are shown, hidden, moved or sized (a sheet
// chosen, a frame shown by a choice, a row laid out anew) or another option
// of a group is chosen: a Tab key finds the order made (one pressed before
// those events have run has their window ordered first).
// A window whose design names an order of its own keeps it (KeepOwnTabOrder).
// Qt's own dialogs (files, messages, printing) and pop-ups are left as they
// are.
#pragma once

#include <QList>

class QWidget;

namespace kiptel::ui {

// Installs the rule on the running application (once; later calls do
// nothing). The main window installs it at its creation.
void InstallScreenTabOrder();

// `window` keeps the Tab order its code gives it.
void KeepOwnTabOrder(QWidget* window);

// `frame` sets one list out in columns, each column's controls one below the
// other: Tab goes down its first column, then down the next (the frame takes
// its place among the controls around it as a whole). The layout checks read
// the mark (property kiptelListInColumns).
void FlowsInColumns(QWidget* frame);

// The controls of `pane` (a window, or the window of a child window) that
// Tab stops at and that are shown, in the order the screen shows them.
QList<QWidget*> ScreenTabOrder(QWidget* pane);

// Puts the Tab order of `pane` in the order of ScreenTabOrder (nothing for a
// window that keeps its own).
void OrderTabByScreen(QWidget* pane);

}  // namespace kiptel::ui

// The keys that change the sheet of every tabbed window, as on every desktop:
// Ctrl+Tab and Ctrl+PageDown show the next sheet, Ctrl+Shift+Tab and
// Ctrl+PageUp the one before (round from the last to the first; a hidden or
// disabled sheet is passed over), wherever the focus stands in the window
// (or the child window of the main window's child area): in a sheet's list
// too, which took Ctrl+PageDown as a move of its own, and on the window's
// buttons; the child area took Ctrl+Tab to change the child window. The
// change is the tab bar's own, as a click on the tab makes it: the window's
// checks on leaving a sheet run alike. A text of many lines that takes Tab
// as a character is left with Ctrl+Tab and Ctrl+Shift+Tab, as everywhere.
#pragma once

class QTabBar;
class QTabWidget;
class QWidget;

namespace kiptel::ui {

// The keys given to the window of every tab set of the running application
// as the tab set first shows (installed once; later calls do nothing). The main window installs them at
// its creation.
void InstallSheetKeys();

// The arrow keys on a tab bar show the sheet beside the current one, over
// sheets hidden or disabled, and stop at the ends; the focus stays on the
// bar (a window that puts the focus into a sheet it shows asks
// ChosenByBarKeys first).
//
// The sheet `step` tab places on from the current one (+1 the next, -1 the
// one before), round the ends, over sheets hidden or disabled; the current
// one when no other can be shown.
int NextSheet(const QTabWidget* tabs, int step);

// True while the sheet of `bar` is being changed with the arrow keys on it.
bool ChosenByBarKeys(const QTabBar* bar);

// The window, or the child window of the main window's child area, that
// `w` lies in.
QWidget* PaneOf(QWidget* w);

}  // namespace kiptel::ui

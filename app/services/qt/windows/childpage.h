// A child window's controls on a page that scrolls: the window asks for the
// size its controls ask for, and makes do with any size the child area
// gives it. Where it is smaller than its controls need, scroll bars show
// and every control stays in reach; a control the focus goes to, and the
// cell a user moves to in a grid on the page, comes into view.
#pragma once

class QScrollArea;
class QWidget;

namespace kiptel::ui {

// Puts into `window` (a child window's widget without a layout of its own)
// a scroll area filling it and gives back the page the window's controls go
// on (the window's layout goes on the page). The window's size hint is its
// page's, whole (not cut down as a scroll area cuts down its own); its least
// size is the scroll bars'. Whenever the focus comes to a control of the
// page by a key or by the program (not by a click: what a user clicks shows
// already), the page scrolls to show it where it fits; and as a grid or list
// of the page that has the focus moves its current cell (Right, Down, End,
// Page Down...), the page scrolls to show that cell; as the window is made
// larger or smaller, the control that has the focus (and a grid's current
// cell) comes into view again. The focus coming back to the control that
// had it (from the control's own drop-down, or as its window becomes active
// again) is no move: the page stays where the user has it; and what comes
// into view once the events have run does not where the user has scrolled
// since (UserScrolls).
QWidget* ScrollingPage(QWidget* window);

// Has `area` (a scroll area whose page holds controls: a child window's
// page, a sheet of a tab set) follow the focus as ScrollingPage's page does:
// a control of the page the focus comes to by a key or by the program is
// scrolled into view where it fits, and the cell a grid or list of the page
// that has the focus moves to comes into view, also again as the area is
// made larger or smaller. An area shown again after it was put away on its
// own (a sheet of a tab set chosen again) shows from its start, and the
// control the focus goes to comes into view from there. Lives as long as
// `area`.
void FollowFocusAndCells(QScrollArea* area);

}  // namespace kiptel::ui

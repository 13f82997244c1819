// A window of the main window's child area that keeps to that area: the
// program places it there and keeps it there as the main window is sized,
// as it would place it in an area of the new size; a window the user has
// sized or moved keeps its place while it fits, and in a smaller area
// shrinks and moves back in, its buttons in view.
//
// The frame the main window hosts every child window in keeps the focus on
// the control that has it while the window is maximised or restored; a
// window the main window builds for the user is built in turns of the event
// loop.
#pragma once

#include <QRect>
#include <QSize>

#include <functional>

class QMdiSubWindow;
class QWidget;

namespace kiptel::ui {

// Places `sub` in its child area now, at the size `size` gives for an area
// of a size (never larger than the area), and again each time the area
// changes its size: a window the program placed takes the size it would
// open at in the new area (at its place, moved in where it would reach
// beyond), one the user has sized or moved keeps its place and size while
// they fit. A window that opened maximised takes its place so once it is
// restored. Lives as long as the window's widget.
void FollowChildArea(QMdiSubWindow* sub, std::function<QSize(const QSize& area)> size);
// The same for a window that takes the whole child area.
inline void FillChildArea(QMdiSubWindow* sub) {
  FollowChildArea(sub, [](const QSize& area) { return area; });
}

// A frame for `widget` in the child area (the caller adds it there). Qt's
// frame hides itself while it changes between maximised and shown normally,
// and the hide hands the focus on to the next control of the window as Tab
// does (a box takes it with its text selected, the control left runs its
// checks on leaving); a restore then leaves it there. This frame keeps the
// focus where it is through such a change (or gives it back, where the
// toolkit's own memo moved it): on the control the user was in, with no
// other box selected. A window minimised gives it up as Qt's does. A click
// on the frame (its title bar, its buttons, its window menu's icon) takes no
// focus from the control of the window that has it.
QMdiSubWindow* NewChildFrame(QWidget* widget);

// The windows that hold `control` brought into sight as the user brings
// them: a child window minimised shown again as it was before (maximised or
// normally) and made the active one, and the main window the same when it
// is minimised. What points the user at a control (the box whose text a
// refusal names) shows it so.
void BringIntoSight(QWidget* control);

// While the main window builds a child window for the user (it holds one of
// these), the event loop takes a turn between the window's parts as they are
// made (BuildTurn), the user's input kept waiting: the whole build in one
// stretch would hold the main window still for all of it. Elsewhere (a
// window built by a test, or before the event loop runs) BuildTurn does
// nothing.
class BuildingInTurns {
 public:
  BuildingInTurns();
  ~BuildingInTurns();
  BuildingInTurns(const BuildingInTurns&) = delete;
  BuildingInTurns& operator=(const BuildingInTurns&) = delete;
};
void BuildTurn();

}  // namespace kiptel::ui

// Checks of the mouse wheel and of text boxes over a window's widgets, beside
// the layout checks (layout_check.h), each returning one line per fault:
//   - WheelWalk: the wheel turned over every list and box of `scope` that
//     does not have the focus, as a user turns it while scrolling;
//   - BoxesCut: a text box that shows less than its whole text;
//   - LongestValuesCut: a box that cannot show the longest value it takes
//     from a user.
#pragma once

#include <QStringList>

class QWidget;

namespace kiptel::testing {

// Every shown, enabled control of `scope` that a wheel turn could change
// (a list, a number box, a slider; not a scroll bar) and that does not have
// the focus: brought into sight as a user scrolls to it, then the wheel
// turned over it, once towards the end and once back, delivered as the
// window system delivers it (the application gives the focus by the
// controls' focus rules and hands the turn on to the parents while none
// takes it). Faults: a control whose value changed, a control the wheel
// gave the focus, and a turn towards the end that scrolled none of the
// scrolling areas around the control while one of them could scroll on.
QStringList WheelWalk(QWidget* scope);

// A shown text box of `root` (a number box's text field too) narrower than
// its text needs: its style's content room, less its margins, is less than
// the text's width and the cursor's pixel, so that the box scrolls its text
// and cuts off a character.
QStringList BoxesCut(const QWidget* root);

// Each shown, enabled text box of `scope` that shows its longest value
// whole (ui::ShowsLongestWhole: every box of a typing limit of a line at
// most, whether a width of its own or its layout's): clicked into, then
// filled to its limit with each of a few wide characters a user types
// ("Ｗ", "２", "W", "9", "漢", "@"), as a user types them (what the box
// refuses is refused), and its own text typed back. Faults: a box that
// then shows less than its whole text (as BoxesCut).
QStringList LongestValuesCut(QWidget* scope);

}  // namespace kiptel::testing

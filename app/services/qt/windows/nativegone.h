// A window of the program whose window-system window another program
// destroys (xdotool windowclose, a tool that kills windows): the program's
// widgets and data are whole, only the window on the screen is gone, and the
// program would run on unseen. Under X the window is made again and shown as
// it was: its place and size, its children (the child windows, the text
// typed into them, the focus). The window manager's own requests (the close
// box, Alt+F4) are no destruction: they ask the program to close.
#pragma once

class QWidget;

namespace kiptel::ui {

// `window` (a top-level window) shown again whenever its window-system
// window is destroyed from outside, for as long as it lives. Nothing on a
// platform without such windows (offscreen).
void ShowAgainWhenDestroyed(QWidget* window);

}  // namespace kiptel::ui

// A window of the main window's child area that takes that area: the
// program places it over the whole area and keeps it there as the main
// window is sized; a window the user has sized or moved keeps its place
// while it fits, and in a smaller area shrinks and moves back in.
#pragma once

#include <QRect>

class QMdiSubWindow;

namespace kiptel::setup {

// Places `sub` in its child area (nothing outside one). `filled` is the
// place the program gave it last, empty before the first; it is updated.
void PlaceInChildArea(QMdiSubWindow* sub, QRect& filled);

}  // namespace kiptel::setup

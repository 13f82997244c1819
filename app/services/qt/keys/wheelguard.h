// The mouse wheel scrolls what the user scrolls, and changes a value only
// where the user is.
//
// Qt's lists and number boxes (combo boxes, spin boxes, sliders) take every
// wheel turn over them, and a list takes the focus from it too: a user
// scrolling a sheet with the pointer passing over a list changed its stored
// value, and the sheet stood still. The guard, one filter on the
// application, lets only the control that has the focus take the wheel;
// over any other such control the wheel goes on to what it stands on (the
// sheet's scrolling area scrolls), and the wheel gives no control the focus.
// Scroll bars and grids keep the wheel: they scroll, they change no value.
#pragma once

namespace kiptel::ui {

// Installs the guard on the running application (once; later calls do
// nothing). The main window installs it at its creation.
void GuardWheel();

}  // namespace kiptel::ui

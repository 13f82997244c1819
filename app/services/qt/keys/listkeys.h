// The key that closes an open list chooses (Enter) or drops (Esc) its item
// and does nothing else.
//
// Qt lets a combo box's drop-down list close on the shortcut check that
// comes before the key press itself; the press then goes on to the window
// as if the list had never been open: Enter reached the sheet's shortcut or
// a dialog's default button, Esc closed the dialog. The guard, one filter
// on the application, ends that key at the list: it takes the key's
// shortcut check once the list has closed on it and drops its press.
#pragma once

namespace kiptel::ui {

// Installs the guard on the running application (once; later calls do
// nothing). The main window installs it at its creation.
void GuardListKeys();

}  // namespace kiptel::ui

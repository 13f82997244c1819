// The keyboard's rules of every window, as on every desktop:
//   - in a group of option buttons the focus and the choice go together.
//     Qt's arrow keys choose in a group only from the option that is
//     chosen, and Tab (or an arrow key on a button beside the group) may
//     enter the group on any option, and a window opens with the focus on
//     the first option of its first group, so the focus could stand on one
//     option while another stays chosen: Enter then kept the old choice and
//     Space changed it. A focus that comes to an option that is not chosen
//     (but by a click or the option's own shortcut key, which choose it)
//     moves on to the option of its group that is; from there the arrow keys
//     choose as they move;
//   - a grid that only shows or offers rows to pick (no cell is edited in
//     it) is left with Tab: the arrow keys move within it, Tab goes on to
//     the next control, where Qt's grids took Tab from cell to cell and
//     never let it go;
//   - in a dialog Enter presses the button that has the focus, as Space
//     does; elsewhere in the dialog (a box, a list, a check box) it presses
//     the dialog's default button, or its OK ("cmdOk") where it has none. A
//     control that takes Enter for itself (a text of many lines, an open
//     list) keeps it, and the file dialogs keep their own keys. A dialog
//     marked with NoDefaultButton presses nothing on Enter but a button that
//     has the focus.
#pragma once

class QDialog;

namespace kiptel::ui {

// Installs the rules on the running application (once; later calls do
// nothing). The main window installs them at its creation.
void InstallKeyRules();

// Enter in `dialog` presses only a button that has the focus: the dialog has
// no default button, and its OK is not pressed in its stead.
void NoDefaultButton(QDialog* dialog);

}  // namespace kiptel::ui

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
//   - Enter presses the button that has the focus, as Space does, in every
//     window: the dialogs and the windows inside the main window alike;
//   - elsewhere in a dialog (a box, a list, a check box, an option) Enter
//     presses the dialog's default button, the one its window marked with
//     DefaultButton, and nothing where it marked none. No other button is
//     the default or drawn as one: Qt's own choice of a default (the first
//     button of a dialog, a button that once had the focus, a button box's
//     OK) is undone, so that Enter in a box can never press a cancel or a
//     close button and throw away what was typed;
//   - Esc in a dialog presses its cancel button: the one marked with
//     CancelButton, else its "ｷｬﾝｾﾙ" button; a dialog marked with NoEscape
//     does nothing on Esc; a dialog without either closes as its close box
//     closes it.
// A control that takes Enter or Esc for itself (a text of many lines, an
// open list, a box with a rule of its own for the key) keeps it, and Qt's
// own dialogs (files, messages, printing) keep their own keys.
#pragma once

class QDialog;
class QPushButton;

namespace kiptel::ui {

// Installs the rules on the running application (once; later calls do
// nothing). The main window installs them at its creation.
void InstallKeyRules();

// `button` is its dialog's default button: Enter in the dialog presses it
// when the focus is on no other button, and it is drawn as the default.
void DefaultButton(QPushButton* button);

// `button` is its dialog's cancel button: Esc in the dialog presses it.
void CancelButton(QPushButton* button);

// Esc in `dialog` does nothing.
void NoEscape(QDialog* dialog);

}  // namespace kiptel::ui

// The keyboard's rules of every window, as on every desktop:
//   - in a group of option buttons the focus and the choice go together.
//     Qt's arrow keys choose in a group only from the option that is
//     chosen, and Tab (or an arrow key on a button beside the group) may
//     enter the group on any option, so the focus could stand on one option
//     while another stays chosen, and Enter then kept the old choice. A
//     focus that Tab or Shift+Tab brings to an option that is not chosen
//     moves on to the option of its group that is; from there the arrow
//     keys choose as they move;
//   - a grid that only shows or offers rows to pick (no cell is edited in
//     it) is left with Tab: the arrow keys move within it, Tab goes on to
//     the next control, where Qt's grids took Tab from cell to cell and
//     never let it go.
#pragma once

namespace kiptel::ui {

// Installs the rules on the running application (once; later calls do
// nothing). The main window installs them at its creation.
void InstallKeyRules();

}  // namespace kiptel::ui

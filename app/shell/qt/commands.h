// Menu commands of the main window, grouped by family. Each family connects
// its menu items (found by objectName through MainWindow::Action) once, when
// the main window has built its menus and its long-operation frame.
#pragma once

namespace kiptel {

class MainWindow;

// Data, print and help commands, slot switching, opening the editor and the
// maintenance windows of the current slot, the slot picker.
void InstallShellCommands(MainWindow& w);
// Connection settings, protocol and LAN settings of the slots, model, MCU
// format and option modes, service mode.
void InstallSettingsCommands(MainWindow& w);
// Program and BOOT2 images, storage dump, device control, TAU-FROM load.
void InstallDeviceCommands(MainWindow& w);
// Clock, loopback test, security and journal operation dialogs.
void InstallDeviceDialogCommands(MainWindow& w);

inline void InstallAllCommands(MainWindow& w) {
  InstallShellCommands(w);
  InstallSettingsCommands(w);
  InstallDeviceCommands(w);
  InstallDeviceDialogCommands(w);
}

}  // namespace kiptel

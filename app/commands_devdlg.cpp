/*
 * Defines a device dialog command installer that leaves the window untouched.
 */
#include "app/commands.h"

namespace kiptel {

void InstallDeviceDialogCommands(MainWindow&) {}

}  // namespace kiptel

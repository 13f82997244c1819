/*
 * Defines a device command installer that leaves the window untouched.
 */
#include "app/commands.h"

namespace kiptel {

void InstallDeviceCommands(MainWindow&) {}

}  // namespace kiptel

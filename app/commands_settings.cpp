/*
 * Defines a settings command installer that leaves the window untouched.
 */
#include "app/commands.h"

namespace kiptel {

void InstallSettingsCommands(MainWindow&) {}

}  // namespace kiptel

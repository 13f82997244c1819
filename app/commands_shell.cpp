#include "app/commands.h"

namespace kiptel {

void InstallShellCommands(MainWindow&) {}

}  // namespace kiptel

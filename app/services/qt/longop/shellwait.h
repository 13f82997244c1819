// Starting an external program and waiting for its end while the windows
// keep handling their events. The program and its arguments are a list: no
// shell reads them.
#pragma once

#include <string>
#include <vector>

namespace kiptel::ui {

// 0 once the program has ended, -1 when it could not be started.
int ShellWait(const std::vector<std::string>& argv);

}  // namespace kiptel::ui

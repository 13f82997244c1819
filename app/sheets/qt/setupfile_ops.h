// The program's setup-file commands for the setup editors and the
// option-parameter window: the flows of app/sheets/setupfile_flow.h with the
// main window's frame, the Qt file dialog and the mismatch list.
#pragma once

#include "app/sheets/editorframe.h"

namespace kiptel {

class MainWindowBase;
struct StartParams;

// Installs the commands (once, at start, with no key file left untaken by a
// read): the option-parameter window gets its own, whose busy texts name the
// option parameters.
void InstallSetupFileOps(MainWindowBase& w);

// The commands of the setup editors (FrameEnv::files); null before
// InstallSetupFileOps.
SetupFileOps* EditorSetupFileOps();

// Parameter mode: the output files and protocol of the start parameters.
void SetParamModeFiles(const StartParams& params);

// What a setup editor hosted by `main` meets of the program: the run state,
// the device, the main window's menus, the setup-file commands, the
// destination flags and the Zengin package services.
FrameEnv ProgramFrameEnv(MainWindowBase& main, DefaultsHooks& hooks);

}  // namespace kiptel

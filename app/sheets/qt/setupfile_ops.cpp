// The program's setup-file commands.
#include "app/sheets/qt/setupfile_ops.h"

#include "app/services/menustate.h"

#include <memory>

#include "app/services/appstate.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/setupdata/linemode.h"
#include "app/services/device_api.h"
#include "app/sheets/setupfile_flow.h"
#include "app/shell/startparams.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/sheets/userinfo.h"
#include "app/shell/windowopen.h"
#include "app/services/qt/windows/mainwindow_base.h"
#include "app/sheets/qt/mismatch_dlg.h"
#include "app/sheets/qt/optparam_win.h"

namespace kiptel {
namespace {

// Binds the shared setup-file flows to the running program for the setup editors and the
// option-parameter window. InstallSetupFileOps creates two ProgramFileOps over one main window
// that differ only in a flag; each command builds a new SetupFileEnv from the program's services
// and passes it to its flow. Both instances share the parameter-mode files and the record of
// untaken keys, kept in function-local statics. ProgramFrameEnv hands out the editors' instance,
// so the install has to come first or its file commands are null.
struct ParamFiles {
  paramfile::ParamPaths paths;
  int protocol = 0;
};

// Created on first use and kept until the program ends. SetParamModeFiles fills it and Env reads
// it; until then the protocol is 0.
ParamFiles& ParamModeFiles() {
  static ParamFiles files;
  return files;
}

// The key files beside setup files that a read could not take, for the
// run of the program (the setup editors and the option-parameter window
// read and save the same files).
UntakenKeyFiles& ProgramUntakenKeys() {
  static UntakenKeyFiles files;
  return files;
}

class ProgramFileOps : public SetupFileOps {
 public:
  ProgramFileOps(MainWindowBase& w, bool optionParam) : w_(w), optionParam_(optionParam) {}

  bool ReadSetupFile() override {
    // The environment refers to these hooks, so they are declared before it and outlive both it
    // and the flow.
    auto hooks = w_.MakeDefaultsHooks();
    SetupFileEnv env = Env(*hooks);
    return ReadSetupFileFlow(env, optionParam_);
  }
  void WriteSetupFile() override {
    auto hooks = w_.MakeDefaultsHooks();
    SetupFileEnv env = Env(*hooks);
    WriteSetupFileFlow(env, optionParam_);
  }
  void WriteParamOutputFiles() override {
    auto hooks = w_.MakeDefaultsHooks();
    SetupFileEnv env = Env(*hooks);
    WriteParamOutputFilesFlow(env, optionParam_);
  }

 private:
  SetupFileEnv Env(DefaultsHooks& hooks) {
    SetupFileEnv env(ProgramSetupCtx(), hooks);
    env.picker = Ui().slotPicker;
    env.ztcp = Ui().ztcp;
    env.ztls = Ui().ztls;
    env.cus = Ui().cus;
    env.user = &ProgramUserInfo();
    // Passed by address, so the flow reaches the shell's own flag and not a copy.
    env.optionParamChanged = &Shell().OptionParamChanged;
    env.keyFilePassword = App().ini.KeyFilePassword;
    env.untakenKeys = &ProgramUntakenKeys();
    env.selectFile = [](int mode) { return ui::SelectSetupFile(mode).toStdString(); };
    MainWindowBase* main = &w_;
    env.showMismatch = [main](const cfgfile::ProtocolScanResult& scan) { ShowReadErrProtocol(main, scan); };
    // Read anew for each command, so parameter files set after the install still take effect.
    env.paramPaths = ParamModeFiles().paths;
    env.paramProtocol = ParamModeFiles().protocol;
    return env;
  }

  MainWindowBase& w_;
  bool optionParam_;
};

std::unique_ptr<ProgramFileOps>& EditorOps() {
  static std::unique_ptr<ProgramFileOps> ops;
  return ops;
}

std::unique_ptr<ProgramFileOps>& OptionOps() {
  static std::unique_ptr<ProgramFileOps> ops;
  return ops;
}

}  // namespace

void InstallSetupFileOps(MainWindowBase& w) {
  ProgramUntakenKeys().Clear();
  // A repeated install destroys the previous objects, and pointers obtained earlier from
  // EditorSetupFileOps no longer hold.
  EditorOps() = std::make_unique<ProgramFileOps>(w, false);
  OptionOps() = std::make_unique<ProgramFileOps>(w, true);
  // The window receives a plain pointer while OptionOps keeps ownership, so this must follow the
  // assignment above.
  OptionParamWindow::SetFileOps(OptionOps().get());
}

SetupFileOps* EditorSetupFileOps() { return EditorOps().get(); }

void SetParamModeFiles(const StartParams& params) {
  ParamFiles& f = ParamModeFiles();
  f.paths.net = params.NetFile;
  f.paths.uct = params.UctFile;
  // Protocols 8, 81 and 83 take the ExpFile path and 81 alone also takes the KeyFile path. With
  // 83, exp is set and key is empty; assigning an empty path also clears what an earlier call
  // left.
  const bool exp = params.Protocol == 8 || params.Protocol == 81 || params.Protocol == 83;
  f.paths.exp = exp ? std::filesystem::path(params.ExpFile) : std::filesystem::path();
  f.paths.key = params.Protocol == 81 ? std::filesystem::path(params.KeyFile) : std::filesystem::path();
  f.protocol = params.Protocol;
}

// The environment keeps references to the main window and the hooks, so both must outlive the
// returned value.
FrameEnv ProgramFrameEnv(MainWindowBase& main, DefaultsHooks& hooks) {
  FrameEnv env(App(), Setup(), Ui().dialogs, hooks);
  env.device = Device();
  env.mainWindow = &main;
  env.mainSetMenuBar = [&main] { main.SetMenuBar(); };
  // The menu inputs are gathered when the callback runs, so the state applied is the one current
  // at that moment.
  env.setMainMenuState = [&main] { main.ApplyMenuState(ComputeMainMenuState(main.CurrentMenuInputs())); };
  env.files = EditorSetupFileOps();
  env.updateChAddrFlags = [](int slot) { UpdateChAddrFlags(ProgramSetupCtx(), slot); };
  env.ztcp = Ui().ztcp;
  env.ztls = Ui().ztls;
  return env;
}

}  // namespace kiptel

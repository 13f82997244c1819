// Device commands of the main window: program and BOOT2 images, storage
// dump, reset, self-diagnosis, table-area initialisation, parameter write,
// program conversion and the TAU-FROM load. The commands themselves live in
// app/deviceops (progimage.h, storagedump.h, devicectl.h); this file connects
// them to the menu items and to the main window's frame.
#include "app/shell/qt/commands.h"

#include <QApplication>
#include <QCursor>
#include <functional>

#include "app/deviceops/devicectl.h"
#include "app/deviceops/progimage.h"
#include "app/deviceops/qt/devicectl_hooks.h"
#include "app/deviceops/storagedump.h"
#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/process.h"
#include "app/services/qt/dialogs/filedlg.h"
#include "app/setupdata/taufrom.h"
#include "app/shell/qt/mainwindow.h"

namespace kiptel {
namespace {

void On(MainWindow& w, const char* name, std::function<void()> handler) {
  w.OnCommand(QString::fromLatin1(name), std::move(handler));
}

// Runs a device command with the window's hooks.
void Run(MainWindow& w, const std::function<void(DevOpCtx&)>& command) {
  FrameDevOpHooks hooks(w);
  DevOpCtx c = ProgramDevOpCtx(hooks);
  command(c);
}

int ActiveKind(MainWindow& w) {
  if (App().WindowRegistry.NoChildWindowOpen()) return -1;
  ChildWindowInterface* child = w.ActiveChild();
  return child ? child->Kind() : -1;
}

// The program write of the maintenance menu and the service menu: block
// write, or the TFTP send for Zengin and custom-protocol boards.
void ProgramWrite(MainWindow& w) {
  const std::int16_t slot = App().CurSlot;
  if (slot < 0 || slot >= kAppSlots) return;
  const bool tftp = TakesProgramByTftp(App().ini.SlotTable[static_cast<std::size_t>(slot)].itejun);
  const QString base = ui::SelectProgramFile(0, tftp ? 8 : kImageProgram);
  if (base.isEmpty()) return;
  Run(w, [&](DevOpCtx& c) {
    if (tftp) {
      ProgKobWriteZTCP(c, kImageProgram, base.toStdString());
    } else {
      ProgKobWrite(c, kImageProgram, base.toStdString());
    }
  });
}

void ImageWrite(MainWindow& w, int kind) {
  const QString base = ui::SelectProgramFile(0, kind);
  if (base.isEmpty()) return;
  Run(w, [&](DevOpCtx& c) { ProgKobWrite(c, kind, base.toStdString()); });
}

void ImageRead(MainWindow& w, int kind) {
  const QString base = ui::SelectProgramFile(1, kind);
  if (base.isEmpty()) return;
  Run(w, [&](DevOpCtx& c) { ProgKobRead(c, kind, base.toStdString()); });
}

void TauFrom(MainWindow& w, Flag16 check, std::int16_t channel) {
  FrameDevOpHooks hooks(w);
  TauFromCtx t = ProgramTauFromCtx(hooks.Base());
  TauFromCommand(t, ActiveKind(w), check, channel, [&w](bool on) {
    w.setEnabled(on);
    if (on) {
      QApplication::restoreOverrideCursor();
    } else {
      QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
  });
}

}  // namespace

void InstallDeviceCommands(MainWindow& w) {
  On(w, "menuMaintProg", [&w] { ProgramWrite(w); });
  On(w, "menuMainCeProgramWrite", [&w] { ProgramWrite(w); });
  On(w, "menuMainCeBoot2Write", [&w] { ImageWrite(w, kImageBoot2); });
  On(w, "menuMainCeProgramRead", [&w] { ImageRead(w, kImageProgram); });
  On(w, "menuMainCeBoot2Read", [&w] { ImageRead(w, kImageBoot2); });

  On(w, "menuMainCeStrage", [&w] { Run(w, [](DevOpCtx& c) { StorageDumpCommand(c); }); });

  On(w, "menuMainCeReset", [&w] { Run(w, [](DevOpCtx& c) { ResetCommand(c); }); });
  On(w, "menuMainCeDiag", [&w] { Run(w, [](DevOpCtx& c) { DiagCommand(c); }); });
  On(w, "menuMainCeTbl", [&w] { Run(w, [](DevOpCtx& c) { InitTblCommand(c); }); });
  On(w, "menuMainCeParamWrite", [&w] {
    if ((w.ActiveChildCommands() & kCmdParamWrite) == 0) return;  // the item is grey
    const int kind = App().WindowRegistry.FindActiveWindow();
    Run(w, [kind](DevOpCtx& c) { ParamWriteCommand(c, kind); });
  });
  On(w, "menuMainCeConvert", [] {
    ConvertCommand(App().paths.FileconvPath, [](const std::string& path) { return StartProcess({path}) > 0; });
  });

  On(w, "menuMainMaintTAUFROMCh1", [&w] { TauFrom(w, kFlagSet, 0); });
  On(w, "menuMainMaintTAUFROMCh3", [&w] { TauFrom(w, kFlagSet, 2); });
  On(w, "menuMainCeTAUFROMCh1", [&w] { TauFrom(w, kFlagClear, 0); });
  On(w, "menuMainCeTAUFROMCh3", [&w] { TauFrom(w, kFlagClear, 2); });
}

}  // namespace kiptel

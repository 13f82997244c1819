// The shell's menu commands: the data menu, printing, help, version and quit
// go to the active child; the setup editor and the maintenance and
// inspection windows open through windowopen.h; the slot settings run the
// slot picker in its settings mode.
#include "app/shell/qt/commands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/print.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/slotpick.h"
#include "app/shell/windowopen.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/services/qt/printing/printer.h"
#include "app/shell/qt/mainwindow.h"
#include "app/maint/qt/dump.h"
#include "app/maint/qt/maintinfo.h"
#include "app/maint/qt/nacact.h"
#include "app/maint/qt/status.h"
#include "app/editors/line/qt/bkai_editor.h"
#include "app/editors/bsc/qt/editor.h"
#include "app/editors/line/qt/lapb_editor.h"
#include "app/editors/custom/qt/editor.h"
#include "app/editors/mu/qt/editor.h"
#include "app/editors/zgtcp/qt/editor.h"
#include "app/editors/zgtls/qt/editor.h"
#include "app/sheets/qt/optparam_win.h"
#include "app/editors/line/qt/sdlc_editor.h"
#include "app/editors/x25/qt/editor.h"
#include "app/sheets/qt/setupfile_ops.h"
#include "app/shell/qt/versiondlg.h"

namespace kiptel {
namespace {

// Kinds whose QuerySlotChange the save command asks.
bool AskedBeforeSave(int kind) {
  switch (kind) {
    case 0: case 3: case 6: case 7: case 8: case 9: case 10: case 13: case 15: case 16: return true;
    default: return false;
  }
}

// Kinds whose QuerySlotChange the device write asks.
bool AskedBeforeWrite(int kind) {
  switch (kind) {
    case 0: case 3: case 6: case 7: case 8: case 9: case 13: case 15: case 16: return true;
    default: return false;
  }
}

// Kinds for which the device write leaves out slots without data.
bool FiltersUnprepared(int kind) {
  switch (kind) {
    case 0: case 6: case 7: case 8: case 9: case 13: case 15: case 16: return true;
    default: return false;
  }
}

constexpr int kKindOption = static_cast<int>(ChildKind::OptionPara);

// The active child when it carries out `command`; nullptr while no child
// window is open, none is active or the active one does not carry it out
// (its menu item is grey then).
ChildWindowInterface* ActiveChildFor(MainWindow& w, ChildCommand command) {
  return (w.ActiveChildCommands() & command) != 0 ? w.ActiveChild() : nullptr;
}

// Whether `child` (null: none) lets a command replace the data it shows of
// its slot; a text typed into one of its boxes and not taken is refused
// (the child has said why).
bool LetsDataBeReplaced(ChildWindowInterface* child) { return child == nullptr || child->QueryDataReplace() == 0; }

// The active child when it carries out `command`, a read or the program
// default, and lets it replace its slot's data; nullptr otherwise.
ChildWindowInterface* ReplacingChildFor(MainWindow& w, ChildCommand command) {
  ChildWindowInterface* child = ActiveChildFor(w, command);
  return child != nullptr && LetsDataBeReplaced(child) ? child : nullptr;
}

// Shows the slot picker; true when the user confirmed.
bool PickSlots(MainWindow& w, std::int16_t mode) {
  if (Ui().slotPicker == nullptr) return false;
  const std::int16_t cancelled = Ui().slotPicker->Show(mode, Setup().SlotSelected);
  w.BringToFront();
  return cancelled == 0;
}

void DataKobRead(MainWindow& w) {
  ChildWindowInterface* child = ReplacingChildFor(w, kCmdKobRead);
  if (child == nullptr) return;
  const std::int16_t mode = App().WindowRegistry.IsWindowActive(kKindOption) ? kPickModeChooseNoCustom : kPickModeChoose;
  if (!PickSlots(w, mode)) return;
  child->DataKobRead();
}

void DataKobWrite(MainWindow& w) {
  ChildWindowInterface* child = ActiveChildFor(w, kCmdKobWrite);
  if (child == nullptr) return;
  const int kind = child->Kind();
  if (AskedBeforeWrite(kind)) {
    std::int16_t slot = App().CurSlot;
    if (child->QuerySlotChange(slot) != 0) return;
  }
  const std::int16_t mode = App().WindowRegistry.IsWindowActive(kKindOption) ? kPickModeChooseNoCustom : kPickModeChoose;
  if (!PickSlots(w, mode)) return;
  if (FiltersUnprepared(kind)) {
    SetupState& setup = Setup();
    if (FilterUnpreparedSlots(setup.SlotSelected, setup.SlotLoaded, setup.SlotFailed, App().ini.SlotTable,
                              ProgramCustomTextEmpty()))
      w.Frame().ShowSlotErrorList(ui::FromCp932(kMsgSetupNotPrepared), setup.SlotFailed);
  }
  child->DataKobWrite();
}

void DataFileSave(MainWindow& w) {
  ChildWindowInterface* child = ActiveChildFor(w, kCmdFileSave);
  if (child == nullptr) return;
  if (AskedBeforeSave(child->Kind())) {
    std::int16_t slot = App().CurSlot;
    if (child->QuerySlotChange(slot) != 0) return;
  }
  child->DataFileSave();
}

void PrintExec(MainWindow& w) {
  ChildWindowInterface* child = ActiveChildFor(w, kCmdPrint);
  if (child == nullptr) return;
  // The option-parameter window prints its own report.
  if (child->Kind() == kKindOption) {
    child->PrintProc();
    return;
  }
  if (!w.IsPrintExec()) return;
  {
    ui::LongOpScope busy(w.Frame(), QStringLiteral("印刷中"));
    ui::RunPrintJob([child] { child->PrintProc(); }, w.ChosenPrinter());
  }
  w.BringToFront();
}

// The help file: Kiptel2.chm in the program's own folder.
QString HelpFilePath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Kiptel2.chm")); }

void ShowHelp(MainWindow& w) {
  const QString path = HelpFilePath();
  const QString title = ui::FromCp932(App().AppTitle);
  if (!QFileInfo(path).isFile()) {
    ui::Dialogs::Message(&w, QStringLiteral("ﾍﾙﾌﾟﾌｧｲﾙが見つかりません。\r\n") + QDir::toNativeSeparators(path), title,
                         ui::DlgButtons::Ok, ui::DlgIcon::Exclamation);
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    ui::Dialogs::Message(&w, QStringLiteral("ﾍﾙﾌﾟﾌｧｲﾙを開けませんでした。\r\n") + QDir::toNativeSeparators(path),
                         title, ui::DlgButtons::Ok, ui::DlgIcon::Exclamation);
}

void ShowVersion(MainWindow& w) {
  {
    VersionDialog dlg(&w);
    dlg.exec();
  }
  w.BringToFront();
}

void SlotSettings(MainWindow& w) {
  // The picker's ﾌﾟﾛﾄｺﾙ / LAN設定 clears the data of the slots whose protocol
  // it changes and shows the active child again: asked first, as before a
  // read, whichever slots it will change.
  if (!LetsDataBeReplaced(w.ActiveChild())) return;
  // OK stores the remembered marks: saved now, not only at exit.
  if (Ui().slotPicker != nullptr && Ui().slotPicker->Show(kPickModeSettings, Setup().SlotSelected) == 0)
    SaveSettings();
  w.BringToFront();
  // Refreshes the windows for the current slot, confirmed or not.
  w.RunSlotSwitch(App().CurSlot);
}

}  // namespace

void InstallShellCommands(MainWindow& w) {
  struct Item {
    const char* name;
    void (*run)(MainWindow&);
  };
  static const Item kItems[] = {
      {"menuDataDefault",
       [](MainWindow& m) {
         if (ChildWindowInterface* c = ReplacingChildFor(m, kCmdDefault)) c->DataDefault();
       }},
      {"menuDataFileRead",
       [](MainWindow& m) {
         if (ChildWindowInterface* c = ReplacingChildFor(m, kCmdFileRead)) c->DataFileRead();
       }},
      {"menuDataFileSave", DataFileSave},
      {"menuDataKobRead", DataKobRead},
      {"menuDataKobWrite", DataKobWrite},
      {"menuPrintExec", PrintExec},
      {"menuHelpHelp", ShowHelp},
      // The hidden test menu: the device's answer is not shown.
      {"menuTestRecv",
       [](MainWindow&) {
         if (Ui().ztcp) Ui().ztcp->TestRecv();
       }},
      {"menuTestSend",
       [](MainWindow&) {
         if (Ui().ztcp) Ui().ztcp->TestSend();
       }},
      {"menuHelpVer", ShowVersion},
      {"menuOptionSlot", SlotSettings},
      {"menuMainSetupEdit", [](MainWindow& m) { OpenSetupEditor(m.Host()); }},
      {"menuMainMaintMaint", [](MainWindow& m) { OpenMaintInfo(m.Host()); }},
      {"menuMainCeComm", [](MainWindow& m) { OpenOptionParam(m.Host()); }},
      {"menuMainCeMemory",
       [](MainWindow& m) { OpenInspectionWindow(m.Host(), static_cast<int>(ChildKind::DumpPatch)); }},
      {"menuMainCeNacAct",
       [](MainWindow& m) { OpenInspectionWindow(m.Host(), static_cast<int>(ChildKind::NacActTbl)); }},
      {"menuMainCeStatus",
       [](MainWindow& m) { OpenInspectionWindow(m.Host(), static_cast<int>(ChildKind::StatusRequest)); }},
  };
  for (const Item& item : kItems) w.OnCommand(QLatin1String(item.name), [&w, run = item.run] { run(w); });
  InstallSetupFileOps(w);
  RegisterOptionParamWindow();

  // The editors and inspection windows that exist; a kind without a window
  // stays closed when its command runs.
  setup::RegisterBscEditorWindow();
  setup::RegisterLapbEditorWindow();
  setup::RegisterSdlcEditorWindow();
  setup::RegisterBkaiEditorWindow();
  setup::RegisterMuEditorWindow();
  setup::RegisterZtcpEditorWindow();
  setup::RegisterX25EditorWindows();
  setup::RegisterZtlsEditorWindow();
  setup::RegisterCusEditorWindow();
  RegisterStatusRequestWindow();
  RegisterNacActWindow();
  RegisterDumpPatchWindow();
  RegisterMaintInfoWindow();
}

}  // namespace kiptel

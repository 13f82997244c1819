// Options menu: connection settings, model, MCU format, maintenance
// information kind, encryption of the current slot, service mode.
#include "app/shell/qt/commands.h"

#include <QAction>
#include <functional>

#include "app/deviceops/connsettings.h"
#include "app/deviceops/modelopts.h"
#include "app/deviceops/qt/connection_dlg.h"
#include "app/deviceops/qt/model_dlg.h"
#include "app/deviceops/qt/servicemode_dlg.h"
#include "app/deviceops/servicemode.h"
#include "app/services/appstate.h"
#include "app/shell/qt/mainwindow.h"
#include "app/zgpkg/qt/passdlg.h"

namespace kiptel {
namespace {

// Connects a menu item. A checkable item's own toggle is undone first: the
// command sets the marks itself, and leaves them when it changes nothing.
void On(MainWindow& w, const QString& name, std::function<void()> handler) {
  QAction* a = w.Action(name);
  if (!a) return;
  w.OnCommand(name, [a, handler = std::move(handler)] {
    if (a->isCheckable()) a->setChecked(!a->isChecked());
    handler();
  });
}

QString Item(const char* array, int index) { return QStringLiteral("%1_%2").arg(QLatin1String(array)).arg(index); }

template <typename Dialog, typename... Args>
void ShowModal(MainWindow& w, Args... args) {
  Dialog dlg(args..., &w);
  dlg.exec();
  w.BringToFront();
}

// frmZGAuthPass / frmZGConPass for the current slot, filled with its password.
void ShowPassDialog(MainWindow& w, ZgPassKind kind) {
  ShowZgPassDialog(kind, &w);
  w.BringToFront();
}

}  // namespace

void InstallSettingsCommands(MainWindow& w) {
  // A setting is saved as soon as it is chosen, so that a crash keeps it.
  for (int i = 0; i < 2; ++i)
    On(w, Item("menuJointSet", i), [i] {
      ChooseConnectionKind(i);
      SaveSettings();
    });
  On(w, QStringLiteral("menuOptionCommPort"), [&w] { ShowModal<ComSetupDialog>(w); });
  On(w, Item("menuOptionTftpPort", 1), [&w] { ShowModal<TftpSetupDialog>(w); });

  On(w, QStringLiteral("menuOptionChange"), [&w] { ShowModal<TqChangeDialog>(w); });
  On(w, QStringLiteral("menuNEWMCU"), [] {
    ChooseMcuFormat(true);
    SaveSettings();
  });
  On(w, QStringLiteral("menuOLDMCU"), [] {
    ChooseMcuFormat(false);
    SaveSettings();
  });
  for (int i = 0; i < 2; ++i) On(w, Item("menuZtismenttSet", i), [i] { ChooseMaintInfoKind(i); });
  for (int i = 0; i < 2; ++i) {
    On(w, Item("menuOptionAuSel", i), [&w, i] { ChooseAuthEncryption(i, [&w] { ShowPassDialog(w, ZgPassKind::Auth); }); });
    On(w, Item("menuOptionConSel", i),
       [&w, i] { ChooseAccessControl(i, [&w] { ShowPassDialog(w, ZgPassKind::Access); }); });
  }

  On(w, QStringLiteral("menuOptionCe"), [&w] {
    ShowModal<NuvkoCeDialog>(w);
    ApplyServiceMenuVisibility();
  });
}

}  // namespace kiptel

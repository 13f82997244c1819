/*
 * Connects the clock, loopback, security and journal menu items to the functions that open their
 * windows, and registers how the security and journal windows are created under their ChildKind
 * numbers.
 */
#include "app/deviceops/qt/clock_dlg.h"
#include "app/deviceops/qt/journal_dlg.h"
#include "app/deviceops/qt/loopback_dlg.h"
#include "app/deviceops/qt/security_dlg.h"
#include "app/shell/qt/commands.h"
#include "app/shell/qt/mainwindow.h"

namespace kiptel {

void InstallDeviceDialogCommands(MainWindow& w) {
  // The security and journal windows, for the shell's child-window commands.
  MainWindow::RegisterChildWindow(static_cast<int>(ChildKind::Security),
                                  [](MainWindowBase& m) -> QWidget* { return new SecurityWindow(m); });
  MainWindow::RegisterChildWindow(static_cast<int>(ChildKind::JournalOperation),
                                  [](MainWindowBase& m) -> QWidget* { return new JournalWindow(m); });
  const struct {
    const char* action;
    void (*open)(MainWindowBase&);
  } items[] = {
      {"menuMainSetupTimer", &ShowClockDialog},
      {"menuMainMaintLoop", &ShowLoopbackDialog},
      {"menuMainSecurity", &OpenSecurityWindow},
      {"menuMaintJournalOperation", &OpenJournalWindow},
  };
  // The function pointer is copied into the handler because the table is gone once this function
  // returns; the main window is held by reference and must outlive the handler.
  for (const auto& item : items) w.OnCommand(QString::fromLatin1(item.action), [&w, open = item.open] { open(w); });
}

}  // namespace kiptel

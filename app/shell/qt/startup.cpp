// Start-up sequence of Kiptel2.
#include "app/shell/qt/startup.h"

#include "app/deviceops/journal.h"
#include "app/zgpkg/qt/passdlg.h"
#include "app/zgpkg/service.h"

#include <QApplication>
#include <QTimer>
#include <memory>

#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/singleinstance.h"
#include "app/shell/startparams.h"
#include "platform/atomicfile.h"

namespace kiptel {

void InstallPackageServices() {
  InstallZgPackageServices();
  static ZgPassPrompt prompt;
  Ui().zgPassword = &prompt;
  JournalCipherKeySource() = [](std::int16_t slot) { return GetCipherKey(slot); };
}

int RunKiptel(const QStringList& args, bool runEventLoop) {
  static ui::CoreDialogs coreDialogs;
  Ui().dialogs = &coreDialogs;

  if (AcquireInstanceLock() == InstanceLock::HeldByOther) {
    ui::Dialogs::StartError(QStringLiteral("二重起動は出来ません。"));
    return 1;
  }
  InitAppPaths();
  App().AppTitle = kAppTitleStart;

  std::vector<std::string> items;
  for (const QString& a : args) items.push_back(a.toStdString());
  const std::filesystem::path ini = App().paths.IniPath;
  const std::string commandLine = JoinCommandLine(items);
  // A save of the parameter files that a killed program left half done goes
  // back to its old set (or on to its new one), and its temporary files go,
  // before the files are checked and read.
  for (const std::filesystem::path& folder : ParamFileFolders(commandLine)) RemoveStaleTemporaries(folder);
  StartCheckResult check = CheckCommandLine(commandLine, [&ini](const std::string& s, const std::string& k) {
    return GetIniString(s, k, ini);
  });
  switch (check.outcome) {
    case StartCheck::Refused:
      ui::Dialogs::StartError(QString::fromStdString(check.message));
      return 1;
    case StartCheck::Silent:
      return 1;
    case StartCheck::Accepted:
      App().CmdLineMode = check.params.CmdLineMode;
      App().CurSlot = static_cast<std::int16_t>(check.params.Slot);
      break;
    case StartCheck::Interactive:
      break;
  }

  static DeviceLibs devices;
  static LibraryDeviceApi deviceApi(devices);
  Device() = &deviceApi;
  InstallPackageServices();
  auto window = std::make_unique<MainWindow>(check.params, devices);
  const bool loaded = window->Load();
  if (!loaded) return 1;
  window->ShowOnScreen();
  if (!runEventLoop) return 0;
  // Benchmarks and the screenshot script end the program once the main
  // window is shown (and save a picture of it).
  const QString shot = qEnvironmentVariable("KIPTEL_SCREENSHOT");
  if (!shot.isEmpty()) {
    QTimer::singleShot(500, qApp, [w = window.get(), shot] {
      QCoreApplication::exit(w->grab().save(shot, "PNG") ? 0 : 1);
    });
  } else if (!qEnvironmentVariableIsEmpty("KIPTEL_QUIT_AFTER_SHOW")) {
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  }
  int rc = QApplication::exec();
  window.reset();
  return rc;
}

}  // namespace kiptel

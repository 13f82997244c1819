// Kiptel2: the maintenance utility's main program.
#include <QApplication>
#include <QStringList>

#include "app/services/process.h"
#include "app/services/qt/windows/style.h"
#include "app/services/qt/windows/translations.h"
#include "app/shell/qt/startup.h"

int main(int argc, char** argv) {
  // Before anything holds a secret; a system that refuses leaves the program running.
  kiptel::DisableCoreDumps();
  // The command line is the program's, as the user gave it: it is taken
  // before the toolkit is made, and the toolkit is given the program's name
  // only, so that none of its own options ("-reverse", "-platform xcb",
  // "-style") changes the window or is taken out of the count of items.
  QStringList args;
  for (int i = 1; i < argc; ++i) args.push_back(QString::fromLocal8Bit(argv[i]));
  int toolkitArgc = argc > 0 ? 1 : 0;
  char* toolkitArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication app(toolkitArgc, toolkitArgv);
  QApplication::setApplicationName(QStringLiteral("Kiptel2"));
  kiptel::ui::InstallProgramStyle();
  kiptel::ui::InstallQtTranslations();
  return kiptel::RunKiptel(args);
}

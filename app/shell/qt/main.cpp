// Kiptel2: the maintenance utility's main program.
#include <QApplication>

#include "app/services/process.h"
#include "app/services/qt/style.h"
#include "app/services/qt/translations.h"
#include "app/shell/qt/startup.h"

int main(int argc, char** argv) {
  // Before anything holds a secret; a system that refuses leaves the program running.
  kiptel::DisableCoreDumps();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kiptel2"));
  kiptel::ui::InstallProgramStyle();
  kiptel::ui::InstallQtTranslations();
  QStringList args = QApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  return kiptel::RunKiptel(args);
}

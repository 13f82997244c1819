// Kiptel2: the maintenance utility's main program.
#include <QApplication>

#include "app/shell/qt/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kiptel2"));
  QStringList args = QApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  return kiptel::RunKiptel(args);
}

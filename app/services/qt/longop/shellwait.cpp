// Process wait that pumps window events.
#include "app/services/qt/longop/shellwait.h"

#include <QCoreApplication>

#include "app/services/process.h"

namespace kiptel::ui {

int ShellWait(const std::vector<std::string>& argv) {
  const pid_t pid = StartProcess(argv);
  if (pid < 0) return -1;
  WaitProcessEnd(pid, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
  return 0;
}

}  // namespace kiptel::ui

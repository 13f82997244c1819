// GoogleTest main for the window tests: one QApplication for the process,
// headless unless a platform is named (test discovery runs without the
// test environment), and serial ports and Qt settings of the process's own.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A window test that starts the program on a serial connection without
// naming its port would open the machine's own /dev/ttyS0, which the test
// programs that run side by side take from one another (the port is opened
// exclusively): the one that comes second is told at start that the port
// cannot be opened. Every COM port the environment leaves unnamed is a pty
// of this process instead (the start only opens and sets the port; a test
// that talks to a device names the simulator's pty).
void OwnSerialPorts() {
  static int master = -1;
  master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
  const char* name = ::ptsname(master);
  if (name == nullptr) return;
  const std::string slave = name;
  for (const char* v : {"KOB_COM1", "KOB_COM2", "KOB_COM3", "KOB_COM4"})
    if (std::getenv(v) == nullptr) ::setenv(v, slave.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef KIPTEL_MODEM_SHIM_PATH
  // The simulator's pty needs the modem-line shim in this process from its
  // start: start again with it preloaded when the environment lacks it.
  const char* preload = std::getenv("LD_PRELOAD");
  if (!preload || !std::strstr(preload, KIPTEL_MODEM_SHIM_PATH)) {
    setenv("LD_PRELOAD", KIPTEL_MODEM_SHIM_PATH, 1);
    execv("/proc/self/exe", argv);
  }
#endif
  ::testing::InitGoogleTest(&argc, argv);
  OwnSerialPorts();
  // Qt's file dialog keeps how it last looked (its column widths, its side
  // list, the folders) in the user's settings, which the runs before and the
  // test programs that run side by side share: a dialog would open as
  // another test left it. This process keeps its own, removed at its end.
  QTemporaryDir settings;
  if (settings.isValid())
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, settings.path());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

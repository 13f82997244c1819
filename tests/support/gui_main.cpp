// GoogleTest main for the window tests: one QApplication for the process,
// headless unless a platform is named (test discovery runs without the
// test environment).
#include <QApplication>
#include <gtest/gtest.h>

#ifdef KIPTEL_MODEM_SHIM_PATH
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#endif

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
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}

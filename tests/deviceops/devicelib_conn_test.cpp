// The connection exports of the program binding against the real libraries
// (exact function types: the sanitizer build checks every indirect call).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/services/devicelib.h"

namespace kiptel {
namespace {

TEST(ConnectionExports, ReachTheLibraries) {
  const char* stage = std::getenv("KIPTEL_STAGE_DIR");
  ASSERT_NE(stage, nullptr);
  DeviceLibs libs{std::string(stage)};
  std::vector<std::string> log;
  libs.SetCallLog(&log);
  LibraryDeviceApi api(libs);
  // COM1 names a device that does not exist here: the open fails cleanly.
  EXPECT_NE(api.OpenCom(0), 0);
  EXPECT_EQ(libs.LastLoaderError(), 0);
  api.RestoreCom(0);
  api.CloseCom(0);
  EXPECT_EQ(libs.LastLoaderError(), 0);
  EXPECT_EQ(api.StartupWinsock(2, 0), 0);
  EXPECT_EQ(api.SetWSTOut(20, 120), 0);
  EXPECT_EQ(api.CleanupWinsock(), 0);
  EXPECT_EQ(libs.LastLoaderError(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"OpenCom", "RestoreCom", "CloseCom", "StartupWinsock", "SetWSTOut",
                                           "CleanupWinsock"}));
}

}  // namespace
}  // namespace kiptel

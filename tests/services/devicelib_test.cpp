// Loading the device libraries: missing file, missing export, a bound export.
#include "app/services/devicelib.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

#include <filesystem>
#include <unistd.h>

namespace kiptel {
namespace {

namespace fs = std::filesystem;

using kiptel::testing::TempFolder;

// The folder holding the small stand-in library built beside this test.
std::string StubFolder() { return KIPTEL_DEVLIB_STUB_DIR; }

TEST(DeviceLibTest, MissingLibraryIsAResultCode) {
  TempFolder t;
  DeviceLibs api(t.path.string());
  std::int32_t version[2] = {2, 0};
  EXPECT_EQ(api.StartupWinsock(version), kDeviceLibMissing);
  EXPECT_EQ(api.OpenCom(0), kDeviceLibMissing);
  EXPECT_EQ(api.LastLoaderError(), kDeviceLibMissing);
  EXPECT_EQ(DeviceLibErrorText(kDeviceLibMissing, api.Brevik()), "ﾗｲﾌﾞﾗﾘ(libbrevik.so)が読み込めません。");
}

TEST(DeviceLibTest, BoundExportAndMissingExport) {
  DeviceLibs api(StubFolder());
  // The stand-in libbrevik.so answers OpenCom with 100 + port and lacks SaveCom.
  EXPECT_EQ(api.OpenCom(2), 102);
  EXPECT_EQ(api.LastLoaderError(), 0);
  EXPECT_EQ(api.SaveCom(0), kDeviceExportMissing);
  EXPECT_NE(api.Brevik().LastError().find("SaveCom"), std::string::npos);
  EXPECT_EQ(api.OpenCom(1), 101);  // still bound after a failed lookup
}

// The LAN set-up of the start is made by the first LAN call, once; a
// StartupWinsock of the caller's own replaces it; a library file that is not
// there is said at once and puts nothing off.
TEST(DeviceLibTest, LanStartIsMadeByTheFirstLanCall) {
  std::vector<std::string> calls;
  DeviceLibs api(StubFolder());
  api.SetCallLog(&calls);
  ASSERT_TRUE(api.StartLanOnFirstUse(2, 0, 20, 120));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(api.OpenCom(1), 101);  // the serial library's calls leave it waiting
  EXPECT_EQ(api.LKobReset(3), 3);
  EXPECT_EQ(api.EndLan(4), 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"OpenCom", "StartupWinsock", "SetWSTOut", "LKobReset", "EndLan"}));

  calls.clear();
  DeviceLibs own(StubFolder());
  own.SetCallLog(&calls);
  ASSERT_TRUE(own.StartLanOnFirstUse(2, 0, 20, 120));
  std::int32_t version[2] = {2, 0};
  EXPECT_EQ(own.StartupWinsock(version), 0);
  EXPECT_EQ(own.LKobReset(5), 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"StartupWinsock", "LKobReset"}));

  TempFolder t;
  calls.clear();
  DeviceLibs none(t.path.string());
  none.SetCallLog(&calls);
  EXPECT_FALSE(none.StartLanOnFirstUse(2, 0, 20, 120));
  EXPECT_EQ(none.LastLoaderError(), kDeviceLibMissing);
  EXPECT_NE(none.Tonmar().LastError().find("not found"), std::string::npos);
  EXPECT_EQ(none.LKobReset(3), kDeviceLibMissing);
  EXPECT_EQ(calls, (std::vector<std::string>{"LKobReset"}));
}

TEST(DeviceLibTest, ShortBuffersAreRefusedBeforeTheCall) {
  TempFolder t;
  DeviceLibs libs(t.path.string());
  std::vector<std::string> calls;
  libs.SetCallLog(&calls);
  LibraryDeviceApi api(libs);
  std::vector<std::uint8_t> common(6711), image(1024), whole(4096), fullCommon(6712);
  EXPECT_EQ(api.GetNetData(1, 0, common), kDeviceBadBuffer);
  EXPECT_EQ(api.LSetNetDataX25A(1, 5, 2, common), kDeviceBadBuffer);
  EXPECT_EQ(api.GetComData(1, 0, 1, image, {}), kDeviceBadBuffer);     // the whole X.25 area
  EXPECT_EQ(api.LSetComData(1, 1, 0, image, common), kDeviceBadBuffer);
  EXPECT_EQ(api.GetComDataX25A(1, 0, 3, image, {}), kDeviceBadBuffer);
  EXPECT_TRUE(calls.empty());
  // Buffers of the right size reach the loader (here: no library).
  EXPECT_EQ(api.GetComData(1, 0, 1, whole, {}), kDeviceLibMissing);
  EXPECT_EQ(api.LGetComData(1, 2, 0, image, fullCommon), kDeviceLibMissing);
  EXPECT_EQ(calls, (std::vector<std::string>{"GetComData", "LGetComData"}));
}

TEST(DeviceLibTest, WorkingFolderIsNotSearched) {
  // The program's own folder is the test's folder, which holds no library,
  // even when the working folder does.
  DeviceLibs api;
  const fs::path old = fs::current_path();
  fs::current_path(StubFolder());
  EXPECT_EQ(api.OpenCom(0), kDeviceLibMissing);
  fs::current_path(old);
}

}  // namespace
}  // namespace kiptel

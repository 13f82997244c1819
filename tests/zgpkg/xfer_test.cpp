// Package transfer against a stand-in board that keeps the last package it
// was sent and hands it back on a read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/zgpkg/service.h"
#include "app/zgpkg/xfer.h"
#include "platform/zipfile.h"
#include "tests/support/fake_device.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {
namespace fs = std::filesystem;

class Board : public testing::FakeDevice {
 public:
  std::vector<std::uint8_t> package;
  std::int32_t result = 0;
  int sends = 0;
  std::int32_t GetZgSetupData(const std::string& path, std::int16_t, std::int32_t, std::int32_t) override {
    if (result != 0) return result;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(package.data()),
                                                static_cast<std::streamsize>(package.size()));
    return 0;
  }
  std::int32_t SetZgSetupData(const std::string& path, std::int16_t, std::int32_t, std::int32_t) override {
    ++sends;
    std::ifstream in(path, std::ios::binary);
    package.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
  }
};

class ZgPkgXfer : public ::testing::Test {
 protected:
  ZgXferCtx Ctx(ZgPackageData& d) { return {&board, false, temp.path, &d, &setup}; }
  static ZgPackageData Data() {
    ZgPackageData d;
    for (auto& r : d.ztcp) {
      InitZtcpRecord(r);
      ClearZtcpRecord(r);
    }
    return d;
  }
  Board board;
  SlotLayoutArray layout{};
  SetupState setup{&layout};
  testing::TempFolder temp{"zgpkg"};
};

TEST_F(ZgPkgXfer, RoundTripPlainAndEncrypted) {
  for (std::int16_t mode : {0, 1, 2}) {
    ZgPackageData out = Data();
    out.crypt[3] = {mode, 0, "access99", "", "authpw99", ""};
    out.ztcp[3].InAuth[9] = {kInAuthUsed, "u10", "p10"};
    ASSERT_EQ(ZtcpWritePackage(Ctx(out), 3, 8), 0);
    EXPECT_TRUE(fs::is_empty(temp.path));

    ZgPackageData in = Data();
    in.crypt[3] = {mode, 0, "access99", "", "authpw99", ""};
    EXPECT_EQ(ZtcpReadPackage(Ctx(in), 3, 8), 0) << mode;
    EXPECT_EQ(in.ztcp[3].InAuth[9].Id, "u10") << mode;
    EXPECT_EQ(in.crypt[3].State, mode == 0 ? 1 : (mode == 1 ? 2 : 3)) << mode;
    EXPECT_TRUE(fs::is_empty(temp.path)) << mode;
  }
}

TEST_F(ZgPkgXfer, FailuresKeepTheRecordAndSendNothing) {
  ZgPackageData d = Data();
  d.ztcp[3].InAuth[0] = {kInAuthUsed, "keep", ""};
  board.result = 12100;
  EXPECT_EQ(ZtcpReadPackage(Ctx(d), 3, 8), 12100);
  EXPECT_EQ(d.ztcp[3].InAuth[0].Id, "keep");
  board.result = 0;

  // An archive with an unexpected, unsafe member and no package text.
  const fs::path zip = temp.path / "evil.zip";
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members{{"x/evil.txt", {'a'}}};
  ASSERT_EQ(ZipWrite(zip, members), ZipError::None);
  std::ifstream f(zip, std::ios::binary);
  board.package.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  f.close();
  fs::remove(zip);
  EXPECT_EQ(ZtcpReadPackage(Ctx(d), 3, 8), 30008);
  EXPECT_EQ(d.ztcp[3].InAuth[0].Id, "keep");
  EXPECT_TRUE(fs::is_empty(temp.path));

  // Garbage instead of an archive.
  board.package = {'n', 'o', 't', 'z', 'i', 'p'};
  EXPECT_NE(ZtcpReadPackage(Ctx(d), 3, 8), 0);
  EXPECT_EQ(d.ztcp[3].InAuth[0].Id, "keep");

  // Encryption asked for without a password: reported, nothing sent.
  d.crypt[3] = {1, 0, "", "", "", ""};
  EXPECT_EQ(ZtcpWritePackage(Ctx(d), 3, 8), 30005);
  EXPECT_EQ(board.sends, 0);
  EXPECT_TRUE(fs::is_empty(temp.path));
}

TEST_F(ZgPkgXfer, CustomProtocolTextAndRestartRequests) {
  ZgPkgReset();
  ZgPackageData& d = ZgPkg();
  d.cusText[5] = {"a=1", "b=2"};
  board.result = 5;
  EXPECT_EQ(ZtcpWritePackage(Ctx(d), 5, 82), 5);
  EXPECT_EQ(setup.RestartRequest[15], kFlagSet);
  EXPECT_EQ(setup.RestartRequest[5], 0);
  board.result = 0;
  EXPECT_EQ(ZtcpWritePackage(Ctx(d), 5, 82), 0);
  EXPECT_EQ(setup.RestartRequest[5], kFlagSet);
  d.cusText[5].clear();
  EXPECT_EQ(ZtcpReadPackage(Ctx(d), 5, 82), 0);
  EXPECT_EQ(d.cusText[5], (std::vector<std::string>{"a=1", "b=2"}));
  ZgPkgReset();
}

}  // namespace
}  // namespace kiptel

// The package services as the core calls them: companion names, the text
// procedures per slot, the plain-package decisions and the custom text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/service.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {
namespace fs = std::filesystem;

class ZgPkgService : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    ZgPkgReset();
    App().paths.TempDir = temp_.path;
    InstallZgPackageServices();
  }
  void TearDown() override {
    Ui() = {};
    ResetAppState();
    ZgPkgReset();
  }
  testing::TempFolder temp_{"zgpkg"};
};

TEST_F(ZgPkgService, CompanionNames) {
  struct Case {
    const char* file;
    const char* expected;
  };
  const Case cases[] = {
      {"/d/site/a.cfg5", "/d/site/a-encrypt03.pwd"},
      {"/d/old.cfg5.bak/a.cfg5", "/d/old.cfg5.bak/a-encrypt03.pwd"},
      {"/d/a.b.cfg5", "/d/a.b-encrypt03.pwd"},
      {"/d/a.CFG5", ""},
      {"/d/a.cfg", ""},
      {"/d/.cfg5", ""},
      {"/d/a", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CompanionPath(c.file, "encrypt", 3, ".pwd").string(), c.expected) << c.file;
}

TEST_F(ZgPkgService, DelSysRemovesOnlyTheSlotsCompanions) {
  const fs::path setup = temp_.path / "a.cfg5";
  for (const char* n : {"a-encrypt03.pwd", "a-access03.pwd", "a-system03.conf", "a-system04.conf"})
    std::ofstream(temp_.path / n) << "x";
  Ui().ztcp->ZG_DEL_sys(setup, 3);
  EXPECT_FALSE(fs::exists(temp_.path / "a-system03.conf"));
  EXPECT_FALSE(fs::exists(temp_.path / "a-encrypt03.pwd"));
  EXPECT_TRUE(fs::exists(temp_.path / "a-system04.conf"));
}

TEST_F(ZgPkgService, TextPerSlot) {
  ZtcpPackageService& z = *Ui().ztcp;
  z.DefaultExpansionZTCP(2);
  std::string out;
  z.WriteExpParam(out, 0, true);
  EXPECT_EQ(out, "");
  z.WriteExpParam(out, 2, true);
  EXPECT_EQ(out.rfind("filever=1\r\nin_opt1=CHAP,ON,ON,OFF,0.0.0.0,0\r\n", 0), 0u);
  std::istringstream in("in_auth=5,u,p\n");
  z.ReadCom3Data(2, in);
  EXPECT_EQ(ZgPkg().ztcp[2].InAuth[4].Id, "u");
  z.PerseCom4Data(2, {"out_remote", "2", "t", "1.2.3.4", "5020", "CHAP", "a", "ON", "ON", "OFF", "0", "pw"}, 1);
  EXPECT_EQ(ZgPkg().ztcp[2].OutRemote[1].Port, "5020");

  kiptel::Setup().SlotSelected[2] = kFlagSet;
  z.com34clr();
  EXPECT_TRUE(IsInAuthEntryFree(ZgPkg().ztcp[2].InAuth[4]));
  EXPECT_TRUE(IsOutRemoteEntryEmpty(ZgPkg().ztcp[2].OutRemote[1]));
  EXPECT_EQ(z.GetFnId_rsa(7), temp_.path / "id_rsa07.pub");
}

TEST_F(ZgPkgService, PlainAndEncryptedDecisions) {
  struct Case {
    std::int16_t mode;
    bool sysConf, encryptPwd;
    std::int32_t code;
    std::int16_t state;
  };
  const Case cases[] = {
      {0, true, false, 0, 1},      {1, true, false, 0, 1},     {0, true, true, 30000, 0},
      {1, true, true, 30002, 0},   {1, false, false, 30008, 0},
  };
  for (const Case& c : cases) {
    fs::remove(temp_.path / "system.conf");
    fs::remove(temp_.path / "encrypt.pwd");
    if (c.sysConf) std::ofstream(temp_.path / "system.conf") << "filever=1\n";
    if (c.encryptPwd) std::ofstream(temp_.path / "encrypt.pwd") << "x";
    ZgPkg().crypt[4].Mode = c.mode;
    ZgPkg().crypt[4].State = 9;
    EXPECT_EQ(Ui().ztcp->ZG_Decrypt_proc(4, {}), c.code) << c.mode << c.sysConf << c.encryptPwd;
    EXPECT_EQ(ZgPkg().crypt[4].State, c.state) << c.mode << c.sysConf << c.encryptPwd;
  }
  std::array<std::string, 3> names{"x", "y", "z"};
  ZgPkg().crypt[4].Mode = 0;
  EXPECT_EQ(Ui().ztcp->ZG_Encrypt_proc(4, {}, names), 0);
  EXPECT_EQ(names, (std::array<std::string, 3>{}));
  ZgPkg().crypt[4].Mode = 1;
  EXPECT_NE(Ui().ztcp->ZG_Encrypt_proc(4, {}, names), 0);
}

TEST_F(ZgPkgService, CustomText) {
  std::istringstream in("a=1\r\n\r\nb=2\n");
  ReadCusData(6, in);
  std::string crlf, lf;
  Ui().cus->WriteExpParamCus(crlf, 6, true);
  Ui().cus->WriteExpParamCus(lf, 6, false);
  EXPECT_EQ(crlf, "filever=2\r\na=1\r\nb=2\r\nfilever=2\r\n");
  EXPECT_EQ(lf, "a=1\n\nb=2\n");
}

TEST_F(ZgPkgService, TlsDefaultsThroughTheService) {
  ZgPkg().ztls[9].TlsVersion = 3;
  kiptel::Setup().SlotSelected[9] = kFlagSet;
  Ui().ztls->InitExpParamTls();
  EXPECT_EQ(ZgPkg().ztls[9].TlsVersion, 8);
}

}  // namespace
}  // namespace kiptel

// The package services as the core calls them: companion names, the setup
// file's package lines and encrypted companions, the key texts, the custom
// text, the certificate root at program end and the slot copy's extras.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/crypt.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/service.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {
namespace fs = std::filesystem;

class ZgPkgService : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    ZgPkgReset();
    App().paths.TempDir = temp_.path / "Temp";
    App().paths.CertDir = temp_.path / "Cert";
    fs::create_directory(App().paths.TempDir);
    InstallZgPackageServices();
  }
  void TearDown() override {
    Ui() = {};
    ResetAppState();
    ZgPkgReset();
    kiptel::Setup().ClearAll(kiptel::Setup().SlotLoaded);
  }
  // The package lines of a section as the setup-file reader splits them.
  static std::vector<std::vector<std::string>> Items(std::initializer_list<std::vector<std::string>> items) {
    return items;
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
      {"/d/a.CFG5", "/d/a-encrypt03.pwd"},
      {"/d/a.Cfg5", "/d/a-encrypt03.pwd"},
      {"/d/a.cfg", ""},
      {"/d/.cfg5", ""},
      {"/d/a", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CompanionPath(c.file, "encrypt", 3, ".pwd").string(), c.expected) << c.file;
}

TEST_F(ZgPkgService, SetupFilePackageByMode) {
  ZtcpPackageService& z = *Ui().ztcp;
  z.DefaultExpansionZTCP(3);
  ZgPkg().ztcp[3].InAuth[6] = {kInAuthUsed, "user7", "secret7"};
  const fs::path setup = temp_.path / "a.cfg5";
  std::string section;
  std::vector<SetupSideFile> side;

  // Mode 0: the text in the section, the companions of an earlier save go.
  ASSERT_EQ(z.SetupFilePackage(3, setup, section, side), 0);
  EXPECT_EQ(section.rfind("filever=1\r\nin_opt1=", 0), 0u);
  EXPECT_NE(section.find("in_auth=7,user7,secret7\r\n"), std::string::npos);
  ASSERT_EQ(side.size(), 3u);
  for (const SetupSideFile& f : side) EXPECT_FALSE(f.bytes.has_value()) << f.path;

  // Mode 1: nothing in the section, encrypted companions, no access file.
  App().ZgCryptState[3] = ZgCryptStateEntry{1, 0, "", "authpw99", "", ""};
  ASSERT_EQ(z.SetupFilePackage(3, setup, section, side), 0);
  EXPECT_EQ(section, "");
  ASSERT_EQ(side.size(), 3u);
  std::map<std::string, const SetupSideFile*> byName;
  for (const SetupSideFile& f : side) byName[f.path.filename().string()] = &f;
  ASSERT_TRUE(byName.count("a-system03.conf") && byName.count("a-encrypt03.pwd") && byName.count("a-access03.pwd"));
  EXPECT_FALSE(byName["a-access03.pwd"]->bytes.has_value());
  const Bytes& sealed = *byName["a-system03.conf"]->bytes;
  EXPECT_EQ(std::string(sealed.begin(), sealed.begin() + 3), "AES");
  EXPECT_EQ(std::string(sealed.begin(), sealed.end()).find("secret7"), std::string::npos);

  // The companions read back into a fresh program; a wrong password changes nothing.
  for (const SetupSideFile& f : side)
    if (f.bytes) testing::WriteBytes(f.path, std::string(f.bytes->begin(), f.bytes->end()));
  ZgPkgReset();
  App().ZgCryptState[3] = ZgCryptStateEntry{1, 0, "", "wrongpw9", "", ""};
  EXPECT_EQ(z.ReadSetupFilePackage(3, {}, setup), 30001);
  EXPECT_TRUE(IsInAuthEntryFree(ZgPkg().ztcp[3].InAuth[6]));
  App().ZgCryptState[3].AuthPw = "authpw99";
  EXPECT_EQ(z.ReadSetupFilePackage(3, {}, setup), 0);
  EXPECT_EQ(ZgPkg().ztcp[3].InAuth[6].Password, "secret7");
  EXPECT_EQ(App().ZgCryptState[3].State, 2);

  // An encrypted package cannot go into a file without companions; the
  // extension counts in any letter case.
  EXPECT_EQ(z.SetupFilePackage(3, temp_.path / "a.cfg", section, side), 30005);
  EXPECT_EQ(z.SetupFilePackage(3, temp_.path / "a.CFG5", section, side), 0);
  ASSERT_EQ(side.size(), 3u);
  EXPECT_EQ(side[0].path, temp_.path / "a-encrypt03.pwd");
}

TEST_F(ZgPkgService, SetupFileLinesWithoutCompanions) {
  ZtcpPackageService& z = *Ui().ztcp;
  ZgPkg().ztcp[2].InAuth[0] = {kInAuthUsed, "old", "x"};
  ZgPkg().journal[2].key = "stale123";
  const auto items = Items({{"filever", "0", "3"},
                            {"in_opt", "2", "PAP", "OFF", "ON", "ON", "9.8.7.6", "1"},
                            {"in_auth", "12", "id", "pw"},
                            {"out_remote", "3", "tel", "1.2.3.4", "5020", "CHAP", "a", "ON", "ON", "OFF", "0", "pw",
                             "kob", "kobpw"}});
  ASSERT_EQ(z.ReadSetupFilePackage(2, items, temp_.path / "x.cfg5"), 0);
  const ZtcpExtRecord& r = ZgPkg().ztcp[2];
  EXPECT_TRUE(IsInAuthEntryFree(r.InAuth[0]));
  EXPECT_EQ(r.InAuth[11].Id, "id");
  EXPECT_EQ(r.InOpt[1].AuthMethod, 1);
  EXPECT_EQ(r.OutRemote[2].KobPassword, "kobpw");
  EXPECT_EQ(r.FileVersion, 3);
  EXPECT_EQ(ZgPkg().journal[2].key, "stale123");  // only the key file gives the journal settings
  EXPECT_EQ(App().ZgCryptState[2].State, 1);
}

// The companions of an encrypted package beside a setup file, by which of
// them are there: a package text without its password file is refused (as
// a companion that cannot be read), never taken as plain text; the slot's
// package, encryption state and journal settings stay.
TEST_F(ZgPkgService, EncryptedPackageNeedsItsPasswordFile) {
  ZtcpPackageService& z = *Ui().ztcp;
  const fs::path setup = temp_.path / "a.cfg5";
  App().ZgCryptState[3] = ZgCryptStateEntry{2, 0, "", "authpw99", "", "access99"};
  ZgPkg().ztcp[3].InAuth[6] = {kInAuthUsed, "user7", "secret7"};
  std::string section;
  std::vector<SetupSideFile> side;
  ASSERT_EQ(z.SetupFilePackage(3, setup, section, side), 0);
  std::map<std::string, std::string> saved;
  for (const SetupSideFile& f : side) {
    ASSERT_TRUE(f.bytes.has_value()) << f.path;
    saved[f.path.filename().string()] = std::string(f.bytes->begin(), f.bytes->end());
  }
  struct Case {
    const char* name;
    std::vector<const char*> present;
    std::int32_t result;
  };
  const Case cases[] = {
      {"all three", {"a-system03.conf", "a-encrypt03.pwd", "a-access03.pwd"}, 0},
      {"no password file", {"a-system03.conf"}, kZgCompanionUnreadable},
      {"access file without password file", {"a-system03.conf", "a-access03.pwd"}, kZgCompanionUnreadable},
      {"password files without the text", {"a-encrypt03.pwd", "a-access03.pwd"}, kZgCompanionUnreadable},
      {"password file without the text", {"a-encrypt03.pwd"}, kZgCompanionUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, bytes] : saved) fs::remove(temp_.path / name);
    for (const char* name : c.present) testing::WriteBytes(temp_.path / name, saved[name]);
    ZgPkg().ztcp[3].InAuth[6] = {kInAuthUsed, "user7", "typed"};
    ZgPkg().journal[3] = {"jkey1234", "id1", "id2", "pw1", "pw2"};
    const ZgCryptStateEntry crypt = App().ZgCryptState[3];
    EXPECT_EQ(z.ReadSetupFilePackage(3, {}, setup), c.result);
    EXPECT_EQ(ZgPkg().ztcp[3].InAuth[6].Password, c.result == 0 ? "secret7" : "typed");
    if (c.result != 0) {
      EXPECT_EQ(App().ZgCryptState[3], crypt);
    }
    EXPECT_EQ(ZgPkg().journal[3], (JournalKeyEntry{"jkey1234", "id1", "id2", "pw1", "pw2"}));
  }
}

// The public key beside a ".cfg5" file (stem-id_rsaNN.pub) takes the place
// of the slot's key in Temp when the slot's package is read from the file;
// a file with none beside it (or a name that keeps no files beside it)
// leaves none there. A key that cannot be read (a link that leads nowhere)
// refuses the slot as a companion that cannot be read does: the box names
// it and its cause, the slot keeps its package and Temp its key.
TEST_F(ZgPkgService, ThePublicKeyBesideTheFileBecomesTheSlots) {
  ZtcpPackageService& z = *Ui().ztcp;
  App().ini.SlotTable[3].itejun = 8;
  const fs::path tempKey = App().paths.TempDir / "id_rsa03.pub";
  const auto items = Items({{"in_auth", "7", "user7", "fromfile"}});
  testing::WriteBytes(temp_.path / "a-id_rsa03.pub", "ssh-rsa file");
  testing::WriteBytes(tempKey, "ssh-rsa device");
  ASSERT_EQ(z.ReadSetupFilePackage(3, items, temp_.path / "a.cfg5"), 0);
  EXPECT_EQ(testing::ReadBytes(tempKey), "ssh-rsa file");

  for (const char* other : {"b.cfg5", "a.cfg"}) {
    SCOPED_TRACE(other);
    testing::WriteBytes(tempKey, "ssh-rsa device");
    ASSERT_EQ(z.ReadSetupFilePackage(3, items, temp_.path / other), 0);
    EXPECT_FALSE(fs::exists(tempKey));
  }

  testing::FakeUi ui;
  ui.dialogs.ExpectMessage(kAnswerOk);
  fs::remove(temp_.path / "a-id_rsa03.pub");
  fs::create_symlink(temp_.path / "gone.pub", temp_.path / "a-id_rsa03.pub");
  testing::WriteBytes(tempKey, "ssh-rsa device");
  ZgPkg().ztcp[3].InAuth[6] = {kInAuthUsed, "user7", "typed"};
  EXPECT_EQ(z.ReadSetupFilePackage(3, items, temp_.path / "a.cfg5"), kZgCompanionUnreadable);
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text,
            Utf8ToCp932Lossy("拡張ﾊﾟﾗﾒｰﾀﾌｧｲﾙを読み込めませんでした。\r\n" + (temp_.path / "a-id_rsa03.pub").string() +
                             "\r\nﾘﾝｸ先のﾌｧｲﾙがありません。"));
  EXPECT_EQ(ZgPkg().ztcp[3].InAuth[6].Password, "typed");
  EXPECT_EQ(testing::ReadBytes(tempKey), "ssh-rsa device");
}

// The key file's text replaces the journal settings of the code-81 slots it
// has a section for, whole (a field the section does not name is emptied);
// every other slot keeps its own.
TEST_F(ZgPkgService, KeyTextReplacesTheSlotsItNames) {
  ZtcpPackageService& z = *Ui().ztcp;
  for (int s : {2, 3, 4}) App().ini.SlotTable[static_cast<std::size_t>(s)].itejun = 81;
  App().ini.SlotTable[5].itejun = 8;
  const JournalKeyEntry old{"oldkey12", "oldid1", "oldid2", "oldpw1", "oldpw2"};
  for (int s : {2, 3, 4, 5}) ZgPkg().journal[static_cast<std::size_t>(s)] = old;
  z.ReadCipherKeyText("KEYCFGVERSION=500\r\n[KEY_SETUP_02]\r\njaxkey=newkey12 QWERTYUIOPASDFGHJKLZXC\r\nid1=n1\r\n"
                      "passwd1=p1\r\nid2=n2\r\npasswd2=p2\r\n[KEY_SETUP_03]\r\nid1=only\r\n[KEY_SETUP_05]\r\n"
                      "jaxkey=code8key\r\n");
  EXPECT_EQ(ZgPkg().journal[2], (JournalKeyEntry{"newkey12", "n1", "n2", "p1", "p2"}));
  EXPECT_EQ(ZgPkg().journal[3], (JournalKeyEntry{"", "only", "", "", ""}));
  EXPECT_EQ(ZgPkg().journal[4], old);  // no section for it
  EXPECT_EQ(ZgPkg().journal[5], old);  // not a journal slot
}

TEST_F(ZgPkgService, KeyTextsOfTheLoadedCode81Slots) {
  ZtcpPackageService& z = *Ui().ztcp;
  App().SlotRange = {0, 12};
  App().ini.SlotTable[4].itejun = 81;
  App().ini.SlotTable[5].itejun = 81;
  App().ini.SlotTable[6].itejun = 8;
  for (int s : {4, 6}) kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)] = kFlagSet;
  ZgPkg().journal[4] = {"key12345", "ftp1", "ftp2", "pw1", "pw2"};
  ZgPkg().journal[5].key = "notloaded";
  ZgPkg().journal[6].key = "code8key";
  std::string text;
  ASSERT_TRUE(z.CipherKeyText(text));
  EXPECT_EQ(text,
            "KEYCFGVERSION=500\r\n[KEY_SETUP_04]\r\njaxkey=key12345 QWERTYUIOPASDFGHJKLZXCV\r\nid1=ftp1\r\n"
            "passwd1=pw1\r\nid2=ftp2\r\npasswd2=pw2\r\n");
  ZgPkgReset();
  z.ReadCipherKeyText(text);
  EXPECT_EQ(ZgPkg().journal[4], (JournalKeyEntry{"key12345", "ftp1", "ftp2", "pw1", "pw2"}));
  EXPECT_EQ(z.JtsText(4), "key=key12345 QWERTYUIOPASDFGHJKLZXCV\nid1=ftp1\npasswd1=pw1\nid2=ftp2\npasswd2=pw2\n");
  z.ReadJtsText(5, z.JtsText(4));
  EXPECT_EQ(ZgPkg().journal[5], ZgPkg().journal[4]);
  kiptel::Setup().SlotLoaded[4] = kFlagClear;
  EXPECT_FALSE(z.CipherKeyText(text));
  EXPECT_EQ(text, "KEYCFGVERSION=500\r\n");
}

TEST_F(ZgPkgService, ExpFileTextOfParameterMode) {
  ZtcpPackageService& z = *Ui().ztcp;
  ZgPkg().ztls[7].TlsVersion = 3;
  ZgPkg().journal[7].key = "old12345";
  ASSERT_EQ(z.ReadExpParamText(7, "filever=1\r\nin_auth=5,u,p\r\nout_remote=2,t,1.2.3.4,5020,CHAP,a,ON,ON,OFF,0,pw\r\n"),
            0);
  EXPECT_EQ(ZgPkg().ztcp[7].InAuth[4].Id, "u");
  EXPECT_EQ(ZgPkg().ztcp[7].OutRemote[1].Port, "5020");
  EXPECT_EQ(ZgPkg().ztcp[7].InOptFlag, -1);
  EXPECT_EQ(ZgPkg().ztls[7].TlsVersion, 8);
  EXPECT_EQ(ZgPkg().journal[7].key, "");
}

TEST_F(ZgPkgService, CustomText) {
  Ui().cus->ReadCusText(6, "a=1\r\n\r\nb=2\r\n");
  std::string crlf, lf;
  Ui().cus->WriteExpParamCus(crlf, 6, true);
  Ui().cus->WriteExpParamCus(lf, 6, false);
  EXPECT_EQ(crlf, "filever=2\r\na=1\r\nb=2\r\nfilever=2\r\n");
  EXPECT_EQ(lf, "a=1\nb=2\n");
  Ui().cus->ClearCusText(6);
  lf.clear();
  Ui().cus->WriteExpParamCus(lf, 6, false);
  EXPECT_EQ(lf, "");
}

TEST_F(ZgPkgService, TlsLinesOfASetupFile) {
  ZtlsPackageService& t = *Ui().ztls;
  ZgPkg().ztls[9].ServerCertBlocks[0].Suites[0] = {"AES128", -1};
  ZgPkg().ztls[9].Crl[1] = {"http://crl", 20, 2};
  ZgPkg().ztls[9].Remote[11] = {12, "0312", {10, 1, 2, 3}, "5020", 7};
  std::string out;
  t.WriteExpParam(out, 9, true, true);
  EXPECT_EQ(out,
            "tlsfilever=0\r\nserver_cert=1\r\nscert1=ON,,OFF,0\r\nscert2=ON,,OFF,0\r\n"
            "out_remote=12,0312,10.1.2.3,5020,ccert007\r\ncrl2=http://crl,20,OFF,ON\r\nciphersuite=AES128,ON\r\n");
  EXPECT_EQ(t.ReadSetupFileTls(9, Items({{"server_cert", "0", "2"},
                                         {"ciphersuite", "0", "AES256", "ON"},
                                         {"out_remote", "3", "tel", "1.2.3.4", "05020", "NONE", ""}})),
            0);
  const ZtlsExtRecord& r = ZgPkg().ztls[9];
  EXPECT_EQ(r.ServerCert, 1);
  EXPECT_EQ(r.ServerCertBlocks[1].Suites[0].SuiteName, "AES256");
  EXPECT_EQ(r.Remote[2].Port, "5020");
  EXPECT_EQ(r.Remote[2].ClientCert, 0);
  EXPECT_EQ(r.Crl[1].Url, "");  // the record starts from its defaults
  // A line outside its table changes nothing.
  EXPECT_EQ(t.ReadSetupFileTls(9, Items({{"scert", "3", "ON", "p", "ON", "8"}})), 30008);
  EXPECT_EQ(ZgPkg().ztls[9].ServerCert, 1);
}

TEST_F(ZgPkgService, CertificateRootAtProgramEnd) {
  using Exit = ZtlsPackageService::CertExit;
  testing::FakeUi ui;
  InstallZgPackageServices();
  ZtlsPackageService& t = *Ui().ztls;
  EXPECT_EQ(t.AskDeleteCertificateFolder(), Exit::Keep);  // no root: nothing asked
  App().SlotRange = {0, 12};
  App().ini.SlotTable[10].itejun = 83;
  t.MakeCertificateFolder();
  EXPECT_TRUE(fs::is_directory(App().paths.CertDir / "SlotA" / "Scert" / "scert002"));
  EXPECT_TRUE(fs::is_directory(App().paths.CertDir / "SlotA" / "Ccert" / "ccert001"));
  testing::WriteBytes(App().paths.CertDir / "SlotA" / "Rcert" / "ca.pem", "pem");
  ui.dialogs.ExpectMessage(kAnswerCancel);
  EXPECT_EQ(t.AskDeleteCertificateFolder(), Exit::Cancel);
  // The answer alone deletes nothing: the deletion is a step of its own.
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_EQ(t.AskDeleteCertificateFolder(), Exit::Delete);
  EXPECT_TRUE(fs::exists(App().paths.CertDir / "SlotA" / "Rcert" / "ca.pem"));
  t.DeleteCertificateFolder();
  EXPECT_FALSE(fs::exists(App().paths.CertDir));
  ASSERT_EQ(ui.dialogs.messages().size(), 2u);
  EXPECT_EQ(ui.dialogs.messages()[0].buttons, MsgButtons::OkCancel);
}

TEST_F(ZgPkgService, SlotCopyExtras) {
  CopyPackageHooks& h = *Ui().copyHooks;
  ZgPkg().ztcp[1].InAuth[0] = {kInAuthUsed, "a", "b"};
  ZgPkg().ztcp[1].InOpt[0].AuthMethod = 2;
  ZgPkg().journal[1].key = "k1234567";
  ZgPkg().journal[2].key = "other123";
  ZgPkg().cusText[1] = {"x"};
  ZgPkg().ztls[1].TlsVersion = 4;
  h.CopyZtcpExt(1, 2);
  h.CopyJournalKeys(1, 3);
  h.ClearJournalKeys(2);
  h.CopyCusText(1, 2);
  h.CopyZtlsExt(1, 2);
  h.CopyChannelInOpt(2, 0, 3);
  EXPECT_EQ(ZgPkg().ztcp[2].InAuth[0].Id, "a");
  EXPECT_EQ(ZgPkg().journal[3].key, "k1234567");
  EXPECT_EQ(ZgPkg().journal[2].key, "");
  EXPECT_EQ(ZgPkg().cusText[2], std::vector<std::string>{"x"});
  EXPECT_EQ(ZgPkg().ztls[2].TlsVersion, 4);
  EXPECT_EQ(ZgPkg().ztcp[2].InOpt[3].AuthMethod, 2);
}

}  // namespace
}  // namespace kiptel

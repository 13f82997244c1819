// Every kind of save the program makes, on a file system that refuses the new
// bytes (a file-size limit stands in for a full disk): the save reports the
// failure, the old file (or set of files) stays whole and no temporary file
// is left beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/deviceops/progimage.h"
#include "app/deviceops/storagedump.h"
#include "app/maint/dumppatch.h"
#include "app/maint/mntfile.h"
#include "app/services/appstate.h"
#include "app/setupdata/cfgfile/writer.h"
#include "app/setupdata/paramfile.h"
#include "platform/aescrypt.h"
#include "platform/zipfile.h"
#include "tests/deviceops/devops_fixture.h"
#include "tests/setupdata/files_support.h"
#include "tests/support/file_bytes.h"

namespace kiptel::testing {
namespace {

namespace fs = std::filesystem;

// Runs `save` while no file may grow beyond a few bytes: every write past
// them fails (EFBIG) as it would on a full disk.
bool OnFullDisk(const std::function<bool()>& save) {
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool ok = save();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old, nullptr);
  return ok;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::recursive_directory_iterator(dir)) v.push_back(e.path().lexically_relative(dir).string());
  std::sort(v.begin(), v.end());
  return v;
}

using FullDiskTest = DevOpsTest;

TEST_F(FullDiskTest, EveryKindOfSaveKeepsTheOldFileWhole) {
  const std::string old = "old content";
  const std::vector<std::uint8_t> bytes(4096, 0x5A);
  auto state = std::make_unique<MaintState>();
  DumpPage page;
  page.segment = 0x3000;
  page.length = 64;
  page.present = true;
  cfgfile::testing::Record record;
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members = {{"system.conf", bytes}};

  struct Kind {
    const char* name;
    std::vector<std::string> files;                // the files it replaces, below the folder
    std::function<void(const fs::path&)> prepare;  // its inputs, written before the disk is full
    std::function<bool(const fs::path&)> save;     // true when it reported success
  };
  const auto nothing = [](const fs::path&) {};
  const Kind kinds[] = {
      {"settings (Kiptel2.ini at exit)", {"Kiptel2.ini"}, nothing,
       [](const fs::path& dir) {
         App().paths = BuildAppPaths(dir);
         return WriteIniFile();
       }},
      {"maintenance file", {"m.mnt3"}, nothing,
       [&](const fs::path& dir) {
         return SaveMaintFile(dir / "m.mnt3", *state, MaintFlags{}, MntLayout{}) == MntError::None;
       }},
      {"maintenance side archive", {"m-ztm08.zip"},
       [](const fs::path& dir) {
         fs::create_directories(dir / "work" / "Temp");
         WriteBytes(dir / "work" / GetFnMaint(8), std::string(4096, 'z'));
       },
       [](const fs::path& dir) {
         std::vector<std::int32_t> codes(15, 0);
         codes[8] = 8;
         return !CopySideArchives((dir / "m.mnt3").string(), dir / "work", codes).empty();
       }},
      {"memory dump (.dmp)", {"page.dmp"}, nothing,
       [&](const fs::path& dir) { return WriteDmpFile(dir / "page.dmp", page) == DmpResult::Ok; }},
      {"storage dump (.nmi)", {"s.nmi"}, nothing,
       [&](const fs::path& dir) {
         ui.slotPicker.ExpectOk({0});
         dev.Return("MemSDump", 0);
         dev.Return("MemSDump", -1);
         auto c = Ctx();
         return SDump(c, (dir / "s.nmi").string()) == 0;
       }},
      {"program image read (.pgm and .nfg)", {"p.nfg", "p.pgm"}, nothing,
       [&](const fs::path& dir) {
         ui.slotPicker.ExpectOk({0});
         dev.Fill("GetProgram", std::vector<std::uint8_t>(kProgramBlockSize, 0x11));
         auto c = Ctx();
         return ProgKobRead(c, kImageBoot2, (dir / "p").string()) == 0;
       }},
      {"parameter-mode files", {"NET.dat", "UCT.dat", "EXP.txt", "KEY.txt"}, nothing,
       [&](const fs::path& dir) {
         paramfile::ParamSlot p{1, 1, 0, record.View()};
         const paramfile::ParamPaths paths{dir / "NET.dat", dir / "UCT.dat", dir / "EXP.txt", dir / "KEY.txt"};
         return paramfile::WriteParamOutputFiles(paths, p, std::string(100, 'e'), std::string(100, 'k')).ok;
       }},
      {"encrypted file (AES Crypt)", {"x.aes"}, nothing,
       [&](const fs::path& dir) {
         return AesCryptEncryptToFile(bytes, "password", dir / "x.aes") == AesCryptStatus::Ok;
       }},
      {"decrypted file (AES Crypt)", {"x.txt"},
       [&](const fs::path& dir) { ASSERT_EQ(AesCryptEncryptToFile(bytes, "password", dir / "in.aes"), AesCryptStatus::Ok); },
       [](const fs::path& dir) {
         return AesCryptDecryptFile(dir / "in.aes", dir / "x.txt", "password") == AesCryptStatus::Ok;
       }},
      {"zip archive", {"a.zip"}, nothing,
       [&](const fs::path& dir) { return ZipWrite(dir / "a.zip", members) == ZipError::None; }},
      {"member extracted from a zip archive", {"system.conf"},
       [&](const fs::path& dir) { ASSERT_EQ(ZipWrite(dir / "in.zip", members), ZipError::None); },
       [](const fs::path& dir) {
         const std::vector<std::string> wanted = {"system.conf"};
         return ZipExtract(dir / "in.zip", wanted, dir, 1 << 20) == ZipError::None;
       }},
      {"setup file with its side files (.cfg5)",
       {"s.cfg5", "s.kyx", "s-system08.conf", "s-encrypt08.pwd", "s-id_rsa01.pub"},
       [](const fs::path& dir) { WriteBytes(dir / "src.pub", "ssh-rsa k\n"); },
       [](const fs::path& dir) {
         // The side files and the key copy fit; the setup file itself does
         // not. The key file and one side file are to go with the new set.
         cfgfile::SaveCompanions companions;
         companions.packageFiles = {{dir / "s-system08.conf", std::vector<std::uint8_t>{'n', 'e', 'w'}},
                                    {dir / "s-encrypt08.pwd", std::nullopt}};
         companions.publicKeys = {{1, dir / "src.pub"}};
         return cfgfile::SaveSetupFile(dir / "s.cfg5", cfgfile::SetupFileContent{}, companions).status ==
                cfgfile::SaveStatus::Ok;
       }},
  };

  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    TempFolder dir("full-disk");
    for (const std::string& f : k.files) WriteBytes(dir.path / f, old);
    k.prepare(dir.path);
    const std::vector<std::string> before = Names(dir.path);
    EXPECT_FALSE(OnFullDisk([&] { return k.save(dir.path); }));
    for (const std::string& f : k.files) EXPECT_EQ(ReadBytes(dir.path / f), old) << f;
    EXPECT_EQ(Names(dir.path), before);  // no temporary file left
  }
}

}  // namespace
}  // namespace kiptel::testing

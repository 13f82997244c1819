// Certificate folders: names, the tree, what counts as holding files, the
// archive's members, the merge of a fresh folder and what the settings name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "app/zgpkg/certdir.h"
#include "app/zgpkg/temp.h"
#include "platform/zipfile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {
namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

TEST(ZgPkgCertDir, NamesBySlot) {
  const std::pair<int, const char*> slots[] = {{0, "Slot0"}, {10, "SlotA"}, {12, "SlotC"},
                                               {2, "Slot2"}, {13, "Slot2"}, {14, "Slot3"}};
  for (const auto& [slot, name] : slots) EXPECT_EQ(SlotCertFolderName(slot), name) << slot;
  EXPECT_EQ(EarlierSlotCertFolderName(13), "SlotD");
  EXPECT_EQ(EarlierSlotCertFolderName(14), "SlotE");
  EXPECT_EQ(EarlierSlotCertFolderName(3), "Slot3");
  EXPECT_EQ(ScertName(1), "scert001");
  EXPECT_EQ(CcertName(12), "ccert012");
  const CertFolders f = CertFoldersOf("/c", 13);
  EXPECT_EQ(f.scert2, fs::path("/c/Slot2/Scert/scert002"));
  EXPECT_EQ(f.ccert1, fs::path("/c/Slot2/Ccert/ccert001"));
}

// A folder an earlier installation made for slot 13 or 14 serves the slot
// while no folder of the slot's own name is there.
TEST(ZgPkgCertDir, EarlierFoldersOfSlots13And14StayInUse) {
  testing::TempFolder t("certdir");
  const fs::path root = t.path / "Cert";
  struct Case {
    const char* name;
    std::vector<const char*> present;  // folders below the root before the look
    int slot;
    const char* used;
  } cases[] = {
      {"fresh installation", {}, 13, "Slot2"},
      {"earlier folder only", {"SlotD"}, 13, "SlotD"},
      {"earlier folder of slot 14", {"SlotE"}, 14, "SlotE"},
      {"both: the slot's own name", {"SlotD", "Slot2"}, 13, "Slot2"},
      {"a link is no folder", {"SlotD@"}, 13, "Slot2"},
      {"slots below 13 have no earlier name", {"SlotD"}, 2, "Slot2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTreeNoFollow(root);
    fs::create_directories(root);
    for (std::string name : c.present) {
      if (name.back() == '@') {
        name.pop_back();
        fs::create_directory(t.path / "elsewhere");
        fs::create_directory_symlink(t.path / "elsewhere", root / name);
      } else {
        fs::create_directory(root / name);
      }
    }
    const CertFolders f = CertFoldersOf(root, c.slot);
    EXPECT_EQ(f.slot, root / c.used);
    ASSERT_TRUE(MakeUnitCertFolder(f, root));
    EXPECT_TRUE(fs::is_directory(root / c.used / "Ccert" / "ccert001"));
    EXPECT_EQ(CertFoldersOf(root, c.slot).slot, root / c.used);  // the same folder next time
  }
}

TEST(ZgPkgCertDir, TreeFilesAndMembers) {
  testing::TempFolder t("certdir");
  const fs::path root = t.path / "Cert";
  const CertFolders f = CertFoldersOf(root, 3);
  ASSERT_TRUE(MakeUnitCertFolder(f, root));
  EXPECT_FALSE(FolderHasFiles(f.scert));
  fs::create_directories(f.ccert / "ccert005" / "deep");
  WriteBytes(f.ccert / "ccert005" / "deep" / "c.pem", "c");
  EXPECT_TRUE(FolderHasFiles(f.ccert));
  WriteBytes(f.scert1 / "s.pem", "s");
  fs::create_symlink("/etc/passwd", f.rcert / "link");  // never followed, never packed
  EXPECT_FALSE(FolderHasFiles(f.rcert));
  // Making the tree again keeps what it holds.
  ASSERT_TRUE(MakeUnitCertFolder(f, root));
  EXPECT_EQ(ReadBytes(f.scert1 / "s.pem"), "s");

  std::vector<ArchiveMember> members;
  ASSERT_TRUE(CollectCertMembers(f, {{"Rcert/CRL.txt", {'x'}}, {"Scert/scert001/s.pem", {'g'}}}, members));
  std::vector<std::string> names;
  for (const ArchiveMember& m : members) names.push_back(m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Ccert/ccert005/deep/c.pem", "Rcert/CRL.txt", "Scert/scert001/s.pem"}));
  EXPECT_EQ(members[2].bytes, std::vector<std::uint8_t>{'g'});  // the generated member wins

  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
  for (ArchiveMember& m : members) entries.emplace_back(m.name, m.bytes);
  std::vector<std::uint8_t> archive;
  ASSERT_EQ(ZipWriteBuffer(entries, archive), ZipError::None);
  std::vector<std::string> files;
  ASSERT_EQ(CheckCertArchive(archive, files), CertArchiveCheck::Ok);
  const fs::path fresh = MakeFreshFolderBeside(root / "Slot4");
  ASSERT_FALSE(fresh.empty());
  ASSERT_TRUE(ExtractCertArchive(archive, files, fresh));
  ASSERT_TRUE(MergeFolderInto(root / "Slot4", fresh));
  EXPECT_EQ(ReadBytes(root / "Slot4" / "Ccert" / "ccert005" / "deep" / "c.pem"), "c");
  EXPECT_EQ(CheckCertArchive({'n', 'o'}, files), CertArchiveCheck::NotAnArchive);
}

// The received files join the slot's folder: a file of the same name is
// replaced, the others stay; a place that is not a regular file refuses the
// whole move and leaves the folder as it was.
TEST(ZgPkgCertDir, MergeReplacesOnlyWhatArrived) {
  testing::TempFolder t("certdir");
  const fs::path target = t.path / "Slot1";
  auto oldTree = [&] {
    RemoveTreeNoFollow(target);
    fs::create_directories(target / "Rcert");
    fs::create_directories(target / "Ccert" / "ccert002");
    WriteBytes(target / "Rcert" / "ca.pem", "old ca");
    WriteBytes(target / "Rcert" / "kept.pem", "kept");
    WriteBytes(target / "Ccert" / "ccert002" / "c2.pem", "c2");
  };
  auto fresh = [&](const std::vector<std::pair<const char*, const char*>>& files) {
    const fs::path f = MakeFreshFolderBeside(target);
    for (const auto& [name, text] : files) {
      fs::create_directories((f / name).parent_path());
      WriteBytes(f / name, text);
    }
    return f;
  };
  const auto onlyTarget = [&] {
    return std::distance(fs::directory_iterator(t.path), fs::directory_iterator()) == 1;
  };

  oldTree();
  ASSERT_TRUE(MergeFolderInto(target, fresh({{"Rcert/ca.pem", "new ca"}, {"Scert/scert001/s.pem", "s"}})));
  EXPECT_EQ(ReadBytes(target / "Rcert" / "ca.pem"), "new ca");
  EXPECT_EQ(ReadBytes(target / "Rcert" / "kept.pem"), "kept");
  EXPECT_EQ(ReadBytes(target / "Ccert" / "ccert002" / "c2.pem"), "c2");
  EXPECT_EQ(ReadBytes(target / "Scert" / "scert001" / "s.pem"), "s");
  EXPECT_TRUE(onlyTarget());

  // Nothing arrived: nothing changes.
  ASSERT_TRUE(MergeFolderInto(target, fresh({})));
  EXPECT_EQ(ReadBytes(target / "Rcert" / "kept.pem"), "kept");
  EXPECT_TRUE(onlyTarget());

  // A missing slot folder is made.
  RemoveTreeNoFollow(target);
  ASSERT_TRUE(MergeFolderInto(target, fresh({{"Rcert/ca.pem", "ca"}})));
  EXPECT_EQ(ReadBytes(target / "Rcert" / "ca.pem"), "ca");

  // Places taken by something else than a regular file.
  const std::vector<std::pair<const char*, std::function<void()>>> taken = {
      {"a folder in the file's place", [&] { fs::create_directories(target / "Ccert" / "ccert003" / "c3.pem"); }},
      {"a link on the way", [&] { fs::create_directory_symlink(t.path, target / "Scert"); }},
      {"a file on the way", [&] { WriteBytes(target / "Scert", "file"); }},
      {"a link in the file's place", [&] { fs::create_symlink("/etc/passwd", target / "Ccert" / "ccert003"); }},
  };
  for (const auto& [name, take] : taken) {
    SCOPED_TRACE(name);
    oldTree();
    take();
    const fs::path f =
        fresh({{"Rcert/ca.pem", "new ca"}, {"Scert/scert001/s.pem", "s"}, {"Ccert/ccert003/c3.pem", "c3"}});
    EXPECT_FALSE(MergeFolderInto(target, f));
    EXPECT_EQ(ReadBytes(target / "Rcert" / "ca.pem"), "old ca");
    EXPECT_EQ(ReadBytes(target / "Ccert" / "ccert002" / "c2.pem"), "c2");
    EXPECT_FALSE(fs::exists(t.path / "scert001"));
    EXPECT_TRUE(onlyTarget());
  }
  EXPECT_TRUE(fs::exists("/etc/passwd"));
}

// A move that fails half-way puts back what it replaced.
TEST(ZgPkgCertDir, MergeThatCannotFinishPutsTheOldFilesBack) {
  if (::geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
  testing::TempFolder t("certdir");
  const fs::path target = t.path / "Slot1";
  fs::create_directories(target / "Rcert");
  fs::create_directories(target / "Scert" / "scert001");
  WriteBytes(target / "Rcert" / "ca.pem", "old ca");
  WriteBytes(target / "Scert" / "scert001" / "s.pem", "old s");
  const fs::path f = MakeFreshFolderBeside(target);
  for (const char* name : {"Rcert/ca.pem", "Scert/scert001/s.pem"}) {
    fs::create_directories((f / name).parent_path());
    WriteBytes(f / name, "new");
  }
  // The second folder takes no new entry: its file cannot move in.
  fs::permissions(target / "Scert" / "scert001", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(MergeFolderInto(target, f));
  fs::permissions(target / "Scert" / "scert001", fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(target / "Rcert" / "ca.pem"), "old ca");
  EXPECT_EQ(ReadBytes(target / "Scert" / "scert001" / "s.pem"), "old s");
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path), fs::directory_iterator()), 1);
}

// What a TLS slot's settings name: the server certificate in force, the
// client certificate of each remote entry in use.
TEST(ZgPkgCertDir, CertificatesTheSettingsName) {
  testing::TempFolder t("certdir");
  const fs::path root = t.path / "Cert";
  const CertFolders f = CertFoldersOf(root, 6);
  ASSERT_TRUE(MakeUnitCertFolder(f, root));
  ZtlsExtRecord rec;
  InitExpParamTlsRecord(rec);
  auto names = [&] {
    std::vector<std::string> out;
    for (const fs::path& p : MissingCertificateFolders(f, rec)) out.push_back(fs::relative(p, f.slot).string());
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names(), V{"Scert/scert001"});  // unused remote entries name nothing
  WriteBytes(f.scert1 / "server.pem", "s");
  EXPECT_EQ(names(), V{});
  rec.ServerCert = 1;
  rec.Remote[4].Address = {10, 0, 0, 5};  // its default certificate: ccert005
  rec.Remote[6].Address = {10, 0, 0, 7};
  rec.Remote[6].ClientCert = 5;            // the same one, named once
  rec.Remote[8].Address = {10, 0, 0, 9};
  rec.Remote[8].ClientCert = 0;            // none
  rec.Remote[9].ClientCert = 12;           // not in use
  EXPECT_EQ(names(), (V{"Scert/scert002", "Ccert/ccert005"}));
  fs::create_directories(f.ccert / "ccert005" / "deep");
  WriteBytes(f.ccert / "ccert005" / "deep" / "c.pem", "c");
  WriteBytes(f.scert2 / "server2.pem", "s2");
  EXPECT_EQ(names(), V{});
}

}  // namespace
}  // namespace kiptel

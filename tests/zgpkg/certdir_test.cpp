// Certificate folders: names, the tree, what counts as holding files, the
// archive's members, and the swap of a fresh folder.
#include <gtest/gtest.h>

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
  const std::pair<int, const char*> slots[] = {{0, "Slot0"}, {10, "SlotA"}, {12, "SlotC"}, {13, "Slot2"}, {14, "Slot3"}};
  for (const auto& [slot, name] : slots) EXPECT_EQ(SlotCertFolderName(slot), name) << slot;
  EXPECT_EQ(ScertName(1), "scert001");
  EXPECT_EQ(CcertName(12), "ccert012");
  const CertFolders f = CertFoldersOf("/c", 13);
  EXPECT_EQ(f.scert2, fs::path("/c/Slot2/Scert/scert002"));
  EXPECT_EQ(f.ccert1, fs::path("/c/Slot2/Ccert/ccert001"));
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
  ASSERT_TRUE(ReplaceFolder(root / "Slot4", fresh));
  EXPECT_EQ(ReadBytes(root / "Slot4" / "Ccert" / "ccert005" / "deep" / "c.pem"), "c");
  EXPECT_EQ(CheckCertArchive({'n', 'o'}, files), CertArchiveCheck::NotAnArchive);
}

TEST(ZgPkgCertDir, ReplaceKeepsTheOldTreeWhenTheSwapFails) {
  testing::TempFolder t("certdir");
  const fs::path target = t.path / "Slot1";
  fs::create_directories(target / "Rcert");
  WriteBytes(target / "Rcert" / "old.pem", "old");
  const fs::path fresh = MakeFreshFolderBeside(target);
  fs::create_directory(fresh / "Rcert");
  WriteBytes(fresh / "Rcert" / "new.pem", "new");
  ASSERT_TRUE(ReplaceFolder(target, fresh));
  EXPECT_EQ(ReadBytes(target / "Rcert" / "new.pem"), "new");
  EXPECT_FALSE(fs::exists(target / "Rcert" / "old.pem"));
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path), fs::directory_iterator()), 1);
  // The fresh folder is gone before the swap: the old tree stays.
  const fs::path gone = MakeFreshFolderBeside(target);
  RemoveTreeNoFollow(gone);
  EXPECT_FALSE(ReplaceFolder(target, gone));
  EXPECT_EQ(ReadBytes(target / "Rcert" / "new.pem"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kiptel

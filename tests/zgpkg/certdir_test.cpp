// Certificate folders: names, the tree, what counts as holding files, the
// archive's members, the replacement by a fresh folder and what the settings
// name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  ASSERT_TRUE(ReplaceFolder(root / "Slot4", fresh));
  EXPECT_EQ(ReadBytes(root / "Slot4" / "Ccert" / "ccert005" / "deep" / "c.pem"), "c");
  EXPECT_EQ(CheckCertArchive({'n', 'o'}, files), CertArchiveCheck::NotAnArchive);
}

// The fresh folder takes the slot folder's place whole: nothing of the old
// tree stays, nothing is left beside it. A place taken by a link or a file
// refuses the replacement and stays as it was (a link's target too).
TEST(ZgPkgCertDir, ReplaceTakesTheFreshTreeWhole) {
  testing::TempFolder t("certdir");
  const fs::path target = t.path / "Slot1";
  const fs::path elsewhere = t.path / "elsewhere";
  auto fresh = [&] {
    const fs::path f = MakeFreshFolderBeside(target);
    fs::create_directories(f / "Rcert");
    WriteBytes(f / "Rcert" / "ca.pem", "new ca");
    return f;
  };
  auto names = [](const fs::path& dir) {
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
      out.push_back(fs::relative(it->path(), dir).generic_string());
    std::sort(out.begin(), out.end());
    return out;
  };
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void()> place;  // what lies at the slot folder's place
    bool replaced;
  } cases[] = {
      {"an old tree",
       [&] {
         fs::create_directories(target / "Scert" / "scert002");
         fs::create_directories(target / "Rcert");
         WriteBytes(target / "Scert" / "scert002" / "stale.pem", "stale");
         WriteBytes(target / "Rcert" / "ca.pem", "old ca");
       },
       true},
      {"no folder yet", [] {}, true},
      {"a link to a folder", [&] { fs::create_directory_symlink(elsewhere, target); }, false},
      {"a file", [&] { WriteBytes(target, "file"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveTreeNoFollow(target);
    fs::create_directories(elsewhere / "Rcert");
    WriteBytes(elsewhere / "Rcert" / "kept.pem", "kept");
    c.place();
    const fs::file_status before = fs::symlink_status(target);
    EXPECT_EQ(ReplaceFolder(target, fresh()), c.replaced);
    if (c.replaced) {
      EXPECT_EQ(names(target), (V{"Rcert", "Rcert/ca.pem"}));
      EXPECT_EQ(ReadBytes(target / "Rcert" / "ca.pem"), "new ca");
    } else {
      EXPECT_EQ(fs::symlink_status(target).type(), before.type());
    }
    EXPECT_EQ(ReadBytes(elsewhere / "Rcert" / "kept.pem"), "kept");
    // Only the slot folder and the folder outside are there: neither the
    // fresh tree nor the old one stays beside them.
    const V expected = fs::exists(fs::symlink_status(target)) ? V{"Slot1", "elsewhere"} : V{"elsewhere"};
    V top;
    for (const auto& e : fs::directory_iterator(t.path)) top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, expected);
  }
}

// A fresh folder is private (0700) while it is filled and held by the
// process that fills it: a cleanup of the certificate root removes the
// fresh folders no live process holds (a killed read's, however young),
// never a held one, nor a folder or name of the user's. In the slot's place
// the tree stays private.
TEST(ZgPkgCertDir, FreshFoldersArePrivateAndGoOnlyWhenNoProcessHoldsThem) {
  testing::TempFolder t("certdir");
  const fs::path target = t.path / "SlotC";
  const auto mode = [](const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
  };
  for (const char* own : {".SlotC.new.back-up", ".notes", "SlotC.new.AbC123", ".Slotc.new.AbC123"})
    fs::create_directory(t.path / own);
  const fs::path killed = MakeFreshFolderBeside(target);  // nobody holds it: as a killed read left it
  ASSERT_FALSE(killed.empty());
  WriteBytes(killed / "key.pem", "key");
  {
    const FreshFolder held(target);
    ASSERT_FALSE(held.path().empty());
    EXPECT_EQ(mode(held.path()), 0700u);
    WriteBytes(held.path() / "key.pem", "key");
    EXPECT_EQ(RemoveLeftoverCertFolders(t.path), 1);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(held.path() / "key.pem"));
    EXPECT_EQ(RemoveLeftoverCertFolders(t.path), 0);
    ASSERT_TRUE(ReplaceFolder(target, held.path()));
    EXPECT_EQ(mode(target), 0700u);
  }
  std::vector<std::string> top;
  for (const auto& e : fs::directory_iterator(t.path)) top.push_back(e.path().filename().string());
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{".SlotC.new.back-up", ".Slotc.new.AbC123", ".notes", "SlotC",
                                           "SlotC.new.AbC123"}));
  EXPECT_EQ(ReadBytes(target / "key.pem"), "key");
}

// Folders an earlier version made open to others (0755) become private,
// the owner's bits kept; what a link leads to, a file and a folder beside
// the root stay as they are. A root that is a link changes nothing.
TEST(ZgPkgCertDir, FoldersOpenToOthersBecomePrivateNeverThroughALink) {
  testing::TempFolder t("certdir");
  const auto mode = [](const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
  };
  const fs::path root = t.path / "Cert", outside = t.path / "outside";
  const CertFolders c = CertFoldersOf(root, 12);
  ASSERT_TRUE(MakeUnitCertFolder(c, root));
  const fs::path brought = c.ccert / "ccert002" / "deeper";
  fs::create_directories(brought);
  fs::create_directories(outside / "inner");
  WriteBytes(c.scert1 / "server.pem", "key");
  fs::create_directory_symlink(outside, c.rcert / "linked");
  fs::create_directory_symlink(outside, root / "SlotLinked");
  const std::vector<fs::path> tree{root,    c.slot,  c.scert,          c.scert1,     c.scert2,
                                   c.rcert, c.ccert, c.ccert / "ccert002", brought};
  const auto openAll = [&] {
    for (const fs::path& p : tree) fs::permissions(p, fs::perms(0755));
    fs::permissions(c.ccert1, fs::perms(0500));
    for (const fs::path& p : {outside, outside / "inner"}) fs::permissions(p, fs::perms(0755));
    fs::permissions(c.scert1 / "server.pem", fs::perms(0644));
  };
  const auto untouched = [&] {
    EXPECT_EQ(mode(outside), 0755u);
    EXPECT_EQ(mode(outside / "inner"), 0755u);
    EXPECT_EQ(mode(c.scert1 / "server.pem"), 0644u);
    EXPECT_EQ(mode(t.path), 0700u);
  };
  fs::permissions(t.path, fs::perms(0700));

  openAll();
  KeepCertFoldersPrivate(root);
  for (const fs::path& p : tree) EXPECT_EQ(mode(p), 0700u) << p;
  EXPECT_EQ(mode(c.ccert1), 0500u);
  untouched();

  // Where the program makes sure a slot's tree is there: the root and that
  // tree, another slot's left for the start.
  openAll();
  const CertFolders other = CertFoldersOf(root, 11);
  ASSERT_TRUE(MakeUnitCertFolder(other, root));
  fs::permissions(other.slot, fs::perms(0755));
  ASSERT_TRUE(MakeUnitCertFolder(c, root));
  for (const fs::path& p : tree) EXPECT_EQ(mode(p), 0700u) << p;
  EXPECT_EQ(mode(other.slot), 0755u);
  untouched();

  // A root that is a link: nothing through it.
  const fs::path linkedRoot = t.path / "CertLink";
  fs::create_directory_symlink(outside, linkedRoot);
  KeepCertFoldersPrivate(linkedRoot);
  EXPECT_TRUE(MakeUnitCertFolder(CertFoldersIn(linkedRoot / "inner"), linkedRoot));
  untouched();
}

// A replacement that cannot take the folder's place (the fresh tree on
// another file system, where neither the exchange nor a rename reaches)
// leaves the old tree whole, and nothing beside it.
TEST(ZgPkgCertDir, ReplaceThatCannotTakePlaceKeepsTheOldTree) {
  testing::TempFolder t("certdir");
  std::error_code ec;
  const fs::path other = "/dev/shm";
  struct stat a {}, b {};
  if (::stat(t.path.c_str(), &a) != 0 || ::stat(other.c_str(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system at " << other;
  const fs::path target = t.path / "Slot1";
  fs::create_directories(target / "Rcert");
  WriteBytes(target / "Rcert" / "ca.pem", "old ca");
  char tmpl[] = "/dev/shm/certdir-fresh-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  const fs::path fresh = tmpl;
  fs::create_directories(fresh / "Rcert");
  WriteBytes(fresh / "Rcert" / "ca.pem", "new");
  EXPECT_FALSE(ReplaceFolder(target, fresh));
  EXPECT_EQ(ReadBytes(target / "Rcert" / "ca.pem"), "old ca");
  EXPECT_EQ(std::distance(fs::directory_iterator(t.path), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(fresh));
  fs::remove_all(fresh, ec);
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

// Package work files: which names each removal takes, links never followed,
// secret files 0600 in a private 0700 folder that goes on every path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "app/services/filecause.h"
#include "app/zgpkg/temp.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/unique_fd.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {
namespace fs = std::filesystem;

// The stream is a temporary, so the file is written and closed when the statement ends. Its one
// "x" is the content a later test reads back.
void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

// Lists one level only and doesn't follow links, so a link or subfolder counts by its own name. A
// set makes the comparison independent of directory order.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

TEST(ZgPkgTemp, DeleteTempFilesByFlags) {
  // The atomic writer's temporary file (no process holds it) goes with
  // either group.
  const std::string killed = ".ExParamete.tmp.kiptel-tmp-Ab12Cd";
  const std::set<std::string> all{"ExParamete.zip", "id_rsa14.pub", "LogTrace03.zip", "LogTrace.tmp",
                                  "CodedJTS.bin",   "access.pwd",   "id_rsa.pub",     "keep.txt",
                                  "ExParameteC.zip", "cert.zip",    killed};
  // `left` is the whole folder afterwards, so a file wrongly removed and a file wrongly kept both
  // fail the case.
  struct Case {
    bool setup, maint;
    std::set<std::string> left;
  };
  // The killed writer's file is missing from `left` in the first three rows, since either flag
  // takes it. With both flags false even that file stays.
  const Case cases[] = {
      {true, true, {"keep.txt"}},
      {true, false, {"keep.txt", "LogTrace03.zip", "LogTrace.tmp"}},
      {false, true,
       {"keep.txt", "ExParamete.zip", "id_rsa14.pub", "CodedJTS.bin", "access.pwd", "id_rsa.pub", "ExParameteC.zip",
        "cert.zip"}},
      {false, false, all},
  };
  // Each case gets a new, fully filled folder, as a removal would otherwise empty it for the next
  // one. A failure prints the flags as two digits: 10 is setup alone.
  for (const Case& c : cases) {
    testing::TempFolder t("zgpkg");
    for (const auto& n : all) Touch(t.path / n);
    DeleteTempFiles(t.path, c.setup, c.maint);
    EXPECT_EQ(Names(t.path), c.left) << c.setup << c.maint;
  }
}

TEST(ZgPkgTemp, DeleteMaintFilesTouchesOnlyTheSlot) {
  testing::TempFolder t("zgpkg");
  for (const char* n : {"LogTrace03.zip", "InternalInfo03.zip", "st_dump03.zip", "LogTrace.tmp", "LogTrace04.zip"})
    Touch(t.path / n);
  // Slot 3 matches the two-digit "03" names. LogTrace.tmp carries no slot number and goes too,
  // while slot 4's archive stays.
  DeleteMaintFiles(t.path, 3);
  EXPECT_EQ(Names(t.path), std::set<std::string>{"LogTrace04.zip"});
}

TEST(ZgPkgTemp, LinksAreRemovedNotFollowed) {
  testing::TempFolder t("zgpkg");
  testing::TempFolder outside("zgpkg-out");
  Touch(outside.path / "victim");
  fs::create_directory(outside.path / "tree");
  Touch(outside.path / "tree" / "inner");
  fs::create_symlink(outside.path / "victim", t.path / "system.conf");
  DeleteTempFiles(t.path, true, false);
  // symlink_status looks at the link itself. Plain exists() would follow it, and would also report
  // false for a link left behind with its target gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(t.path / "system.conf")));
  EXPECT_TRUE(fs::exists(outside.path / "victim"));

  // Declared outside the block so the path can still be checked after the work folder's destructor
  // has run.
  fs::path kept;
  {
    PackageWorkDir w(t.path);
    ASSERT_TRUE(w.ok());
    kept = w.path();
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_all);
    // A link to a full folder inside the work folder: the removal at the end of the block must
    // drop the link without descending into the tree.
    fs::create_directory_symlink(outside.path / "tree", kept / "link");
    ASSERT_TRUE(WriteSecretFile(kept / "access.pwd", "secret"));
    EXPECT_EQ(fs::status(kept / "access.pwd").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(outside.path / "tree" / "inner"));
}

// The folder a maintenance read receives archives in goes when no running
// program holds it (a killed read's, however young), with the start's
// maintenance group; the folder of a read that runs stays, and so do a
// name of the user's, a file and a link under such a name (nothing is
// followed).
TEST(ZgPkgTemp, AKilledMaintenanceReadsFolderGoesAndARunningOnesStays) {
  testing::TempFolder t("zgpkg");
  testing::TempFolder outside("zgpkg-out");
  Touch(outside.path / "victim");
  const fs::path killed = t.path / ".maintread-Ab12Cd";
  fs::create_directory(killed);
  Touch(killed / "LogTrace09.zip");
  // An unheld folder like the killed one, so only its name can save it: "notes" has five
  // characters, "Ab12Cd" six. The file and the link below have six-character endings and stay
  // because of what they are.
  fs::create_directory(t.path / ".maintread-notes");
  Touch(t.path / ".maintread-Fi1e00");
  fs::create_directory_symlink(outside.path, t.path / ".maintread-L1nk00");
  // Holds the running folder until Close(), so it must stay open through both removals below.
  UniqueFd hold;
  const fs::path running = MakeHeldFolder(t.path, kMaintReadFolderPrefix, hold);
  ASSERT_FALSE(running.empty());
  EXPECT_EQ(fs::status(running).permissions() & fs::perms::all, fs::perms::owner_all);
  Touch(running / "LogTrace10.zip");

  // The package group runs first, while the killed folder is still there to be spared.
  DeleteTempFiles(t.path, true, false);
  EXPECT_TRUE(fs::exists(killed)) << "the package group alone removed it";
  DeleteTempFiles(t.path, false, true);
  EXPECT_EQ(Names(t.path), (std::set<std::string>{".maintread-Fi1e00", ".maintread-L1nk00", ".maintread-notes",
                                                  running.filename().string()}));
  EXPECT_TRUE(fs::exists(running / "LogTrace10.zip"));
  EXPECT_TRUE(fs::exists(outside.path / "victim"));
  // Letting go makes this folder like the killed one. The count of 1 shows that the notes folder,
  // the file and the link are passed over again.
  hold.Close();
  EXPECT_EQ(RemoveLeftoverWorkFolders(t.path), 1);
  EXPECT_FALSE(fs::exists(running));
}

TEST(ZgPkgTemp, SecretFileReplacesALinkInsteadOfWritingThrough) {
  testing::TempFolder t("zgpkg");
  Touch(t.path / "target");
  fs::create_symlink(t.path / "target", t.path / "encrypt.pwd");
  ASSERT_TRUE(WriteSecretFile(t.path / "encrypt.pwd", "pw"));
  EXPECT_FALSE(fs::is_symlink(t.path / "encrypt.pwd"));
  std::ifstream in(t.path / "target");
  std::string s;
  in >> s;
  EXPECT_EQ(s, "x");
}

TEST(ZgPkgTemp, PackageFilesWithTwinsAndSlotNames) {
  testing::TempFolder t("zgpkg");
  const fs::path rc = t.path / "rcert";
  fs::create_directory(rc);
  for (const char* n : {"ExParameteD.zip", "ExParameteD.tmp", "certD.zip", "cert.tmp", "system.conf", "ExParamete3.zip"})
    Touch(t.path / n);
  Touch(rc / "CRL.txt");
  Touch(rc / "CRL.tmp");
  // Slot 13 is the digit D in the names, so ExParamete3.zip belongs to another slot. The
  // certificate folder is emptied but stays itself, and the two empty paths beside it are
  // accepted.
  DeletePackageFiles(t.path, 13, {rc, {}, {}});
  EXPECT_EQ(Names(t.path), (std::set<std::string>{"ExParamete3.zip", "rcert"}));
  EXPECT_TRUE(Names(rc).empty());
  EXPECT_EQ(SlotHexDigit(10), "A");
  EXPECT_EQ(SlotHexDigit(1), "1");
  EXPECT_EQ(SlotDigits2(3), "03");
}

TEST(ZgPkgTemp, TempFolderIsPrivate) {
  testing::TempFolder t("zgpkg");
  const fs::path temp = t.path / "Temp";
  ASSERT_TRUE(PrepareTempFolder(temp));
  // Loosens the folder so that the second call has to tighten one that already exists, not just
  // create it privately.
  ASSERT_EQ(::chmod(temp.c_str(), 0755), 0);
  ASSERT_TRUE(PrepareTempFolder(temp));
  struct stat st {};
  ASSERT_EQ(::stat(temp.c_str(), &st), 0);
  // The mask 07777 takes in the set-id and sticky bits, so these must be clear as well.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // The target is a folder that was just accepted, so the refusal can only come from the link.
  fs::create_directory_symlink(temp, t.path / "Link");
  EXPECT_FALSE(PrepareTempFolder(t.path / "Link"));
  // Why not, in the words the user reads: a link or a file is no folder of
  // the program's own; a folder that cannot be made because a file stands
  // on its way names that file.
  FileFailure why;
  EXPECT_FALSE(PrepareTempFolder(t.path / "Link", &why));
  EXPECT_EQ(why.cause, FileCause::NotAFolder);
  std::ofstream(t.path / "File") << "x";
  EXPECT_FALSE(PrepareTempFolder(t.path / "File", &why));
  EXPECT_EQ(why.cause, FileCause::NotAFolder);
  EXPECT_FALSE(PrepareTempFolder(t.path / "File" / "Temp", &why));
  EXPECT_EQ(why.cause, FileCause::NotAFolder);
  EXPECT_EQ(why.folder, t.path / "File");
  // The message is built in CP932 and is converted to UTF-8 to compare with the literal.
  const std::string box = Cp932ToUtf8Lossy(TempFolderMessage(t.path / "Link", Failure(FileCause::NotAFolder)));
  EXPECT_EQ(box, "作業用ﾌｫﾙﾀﾞを使用できませんでした。\r\n次のﾌｫﾙﾀﾞを確認して下さい。\r\n" + (t.path / "Link").string() +
                     "\r\nﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。");
}

}  // namespace
}  // namespace kiptel

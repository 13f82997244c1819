// The atomic file writer: a file is replaced whole or not at all, keeps the
// permission bits of the file it replaces, and a new one is private.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/atomicfile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using kiptel::AtomicFile;
using kiptel::testing::ReadBytes;
using kiptel::testing::TempFolder;
using kiptel::testing::WriteBytes;

mode_t mode_of(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every name in the folder, hidden ones included.
std::vector<std::string> names(const fs::path& dir) {
  std::vector<std::string> v;
  for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
  std::sort(v.begin(), v.end());
  return v;
}

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(AtomicFile, NewFilesArePrivateAndReplacedFilesKeepTheirMode) {
  TempFolder dir("atomic");
  const fs::path target = dir.path / "received.bin";
  ASSERT_TRUE(kiptel::WriteFileAtomic(target, bytes_of("first")));
  EXPECT_EQ(ReadBytes(target), "first");
  EXPECT_EQ(mode_of(target), 0600u);

  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_TRUE(kiptel::WriteFileAtomic(target, bytes_of("second, longer")));
  EXPECT_EQ(ReadBytes(target), "second, longer");
  EXPECT_EQ(mode_of(target), 0640u);

  // A caller's own mode for new files (a save that others may read).
  const fs::path shared = dir.path / "Kiptel2.ini";
  ASSERT_TRUE(kiptel::WriteFileAtomic(shared, bytes_of("[x]"), 0644));
  EXPECT_EQ(mode_of(shared), 0644u);
  EXPECT_EQ(names(dir.path), (std::vector<std::string>{"Kiptel2.ini", "received.bin"}));

  // A bare name lands in the working folder.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path);
  EXPECT_TRUE(kiptel::WriteFileAtomic("bare.txt", bytes_of("b")));
  fs::current_path(cwd);
  EXPECT_EQ(ReadBytes(dir.path / "bare.txt"), "b");
}

TEST(AtomicFile, EveryFailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
  TempFolder dir("atomic");
  const fs::path target = dir.path / "setup.cfg5";
  WriteBytes(target, "old content");

  {  // abandoned: destroyed without Commit()
    AtomicFile f(target);
    ASSERT_TRUE(f.Open());
    EXPECT_EQ(f.TempPath().parent_path(), dir.path);
    ASSERT_TRUE(f.Write("new", 3));
    EXPECT_FALSE(f.Open());  // one temporary file per object
  }
  {  // a writer that failed through the descriptor
    AtomicFile f(target);
    ASSERT_TRUE(f.Open());
    f.Fail();
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_FALSE(f.Commit());
  }
  {  // the file system refuses the bytes (the file-size limit stands in for a full disk)
    struct sigaction ignore{}, old{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(100000, 'z');
    const bool written = kiptel::WriteFileAtomic(target, bytes_of(big));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    ::sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(written);
  }
  // No folder to write into; no name at all.
  EXPECT_FALSE(kiptel::WriteFileAtomic(dir.path / "missing" / "f", bytes_of("x")));
  EXPECT_FALSE(AtomicFile(dir.path / "").Open());
  EXPECT_FALSE(AtomicFile(target).Commit());  // never opened

  EXPECT_EQ(ReadBytes(target), "old content");
  EXPECT_EQ(names(dir.path), (std::vector<std::string>{"setup.cfg5"}));
}

TEST(AtomicFile, CopiesTextAndSecretsOverOpenFiles) {
  TempFolder dir("atomic");
  const fs::path source = dir.path / "source.zip";
  const std::string big(200000, 'q');  // more than one read
  WriteBytes(source, big);
  const fs::path copy = dir.path / "copy.zip";
  ASSERT_TRUE(kiptel::CopyFileAtomic(source, copy));
  EXPECT_EQ(ReadBytes(copy), big);
  EXPECT_EQ(mode_of(copy), 0600u);
  EXPECT_FALSE(kiptel::CopyFileAtomic(dir.path / "missing", copy));
  EXPECT_FALSE(kiptel::CopyFileAtomic(dir.path, copy));  // a folder is no file to copy
  EXPECT_EQ(ReadBytes(copy), big);

  // Text, and a file that holds nothing secret.
  const fs::path text = dir.path / "page.dmp";
  ASSERT_TRUE(kiptel::WriteFileAtomic(text, std::string_view("3000:0000 00\r\n"), kiptel::kSharedFileMode));
  EXPECT_EQ(ReadBytes(text), "3000:0000 00\r\n");
  EXPECT_EQ(mode_of(text), 0644u);

  // A secret written over a file that others could read becomes private.
  AtomicFile secret(text);
  secret.ForceMode();
  ASSERT_TRUE(secret.Open() && secret.Write("pw", 2) && secret.Commit());
  EXPECT_EQ(mode_of(text), 0600u);
  EXPECT_EQ(names(dir.path), (std::vector<std::string>{"copy.zip", "page.dmp", "source.zip"}));
}

TEST(AtomicFile, LongNamesAndLinksAtTheTarget) {
  TempFolder dir("atomic");
  // The longest name a folder takes still gets a temporary name beside it.
  const fs::path longest = dir.path / std::string(255, 'n');
  ASSERT_TRUE(kiptel::WriteFileAtomic(longest, bytes_of("long")));
  EXPECT_EQ(ReadBytes(longest), "long");

  // A symbolic link at the target is replaced; the file it pointed to stays.
  const fs::path elsewhere = dir.path / "elsewhere";
  WriteBytes(elsewhere, "untouched");
  const fs::path link = dir.path / "link";
  fs::create_symlink(elsewhere, link);
  ASSERT_TRUE(kiptel::WriteFileAtomic(link, bytes_of("replaced")));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(link), "replaced");
  EXPECT_EQ(ReadBytes(elsewhere), "untouched");
}

// A set of files changes together: all of them, or none.
TEST(AtomicFileSet, ReplacesTheWholeSetOrNothing) {
  TempFolder dir("atomicset");
  const fs::path main = dir.path / "a.cfg5";
  const fs::path side = dir.path / "a.kyx";
  const fs::path fresh = dir.path / "a-system03.conf";
  const fs::path stale = dir.path / "a-access03.pwd";
  WriteBytes(main, "old main");
  WriteBytes(side, "old side");
  WriteBytes(stale, "old access");
  ::chmod(main.c_str(), 0640);
  {
    kiptel::AtomicFileSet set;
    EXPECT_TRUE(set.Add(side, bytes_of("new side")));
    EXPECT_TRUE(set.Add(fresh, bytes_of("new conf")));
    set.Remove(stale);
    set.Remove(dir.path / "never-there");
    EXPECT_TRUE(set.Add(main, bytes_of("new main"), 0644));
    std::string why;
    ASSERT_TRUE(set.Commit(&why)) << why;
  }
  EXPECT_EQ(ReadBytes(main), "new main");
  EXPECT_EQ(mode_of(main), 0640u);
  EXPECT_EQ(ReadBytes(side), "new side");
  EXPECT_EQ(ReadBytes(fresh), "new conf");
  EXPECT_EQ(mode_of(fresh), 0600u);
  EXPECT_EQ(names(dir.path), (std::vector<std::string>{"a-system03.conf", "a.cfg5", "a.kyx"}));

  // The last file cannot take its name (a folder is in the way): every file
  // before it gets its old content back, the removed one comes back too.
  WriteBytes(stale, "old access");
  const fs::path blocked = dir.path / "blocked";
  fs::create_directory(blocked);
  WriteBytes(blocked / "inside", "x");
  {
    kiptel::AtomicFileSet set;
    set.Add(side, bytes_of("newer side"));
    set.Add(dir.path / "brand-new", bytes_of("n"));
    set.Remove(stale);
    set.Add(blocked, bytes_of("cannot"));
    std::string why;
    EXPECT_FALSE(set.Commit(&why));
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(ReadBytes(side), "new side");
  EXPECT_EQ(ReadBytes(stale), "old access");
  EXPECT_EQ(ReadBytes(blocked / "inside"), "x");
  EXPECT_EQ(names(dir.path), (std::vector<std::string>{"a-access03.pwd", "a-system03.conf", "a.cfg5", "a.kyx",
                                                       "blocked"}));

  // A file that cannot be written at all: nothing is renamed.
  {
    kiptel::AtomicFileSet set;
    set.Add(side, bytes_of("third"));
    EXPECT_FALSE(set.Add(dir.path / "missing" / "x", bytes_of("x")));
    EXPECT_FALSE(set.Commit());
  }
  EXPECT_EQ(ReadBytes(side), "new side");
  EXPECT_EQ(names(dir.path).size(), 5u);
}

}  // namespace

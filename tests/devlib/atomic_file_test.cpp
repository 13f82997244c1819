// The atomic file writer: a file is replaced whole or not at all, keeps the
// permission bits of the file it replaces (a secret only private ones), a
// new one is private, and what a killed save left is removed at the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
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

namespace {

// Sets the file's (or link's) modification time `age` seconds back.
void age_of(const fs::path& p, int age) {
  timespec times[2]{};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= age;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

}  // namespace

// A secret replaces a file: its mode is kept only when it gives others no
// access; otherwise the new file is private.
TEST(AtomicFile, KeepPrivateModes) {
  TempFolder dir("atomic-modes");
  struct Case {
    mode_t before;  // 0: no file there
    mode_t after;
  };
  const Case cases[] = {{0, 0600}, {0644, 0600}, {0640, 0600}, {0604, 0600}, {0600, 0600}, {0400, 0400}, {0700, 0700}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const fs::path target = dir.path / "s.cfg5";
    fs::remove(target);
    if (c.before != 0) {
      WriteBytes(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
    }
    AtomicFile f(target, 0600, kiptel::ReplacedMode::KeepPrivate);
    ASSERT_TRUE(f.Open() && f.Write("new", 3) && f.Commit());
    EXPECT_EQ(mode_of(target), c.after);
    EXPECT_EQ(ReadBytes(target), "new");
  }
}

// What a kill during a save leaves beside its target is removed at the next
// save into that folder (or on demand): the writer's own names only, regular
// files that no live process holds (however young), and an old file kept by
// a set's commit only when its target is in place.
TEST(AtomicFile, StaleTemporariesGoAtTheNextSave) {
  TempFolder dir("atomic-stale");
  struct Case {
    const char* name;
    bool old;
    bool removed;
    bool held = false;  // a writer holds it (its lock)
  };
  const Case cases[] = {
      {".a.cfg5.kiptel-tmp-AbC123", true, true},    // left by a kill
      {".a.cfg5.kiptel-tmp-AbC127", false, true},   // left by a kill a moment ago
      {".a.cfg5.kiptel-tmp-AbC124", false, false, true},  // being written now
      {".a.cfg5.kiptel-old-Xy9Xy9", true, true},    // its target a.cfg5 is in place
      {".b.cfg5.kiptel-old-Xy9Xy9", true, false},   // the only copy of b.cfg5
      {".a.cfg5.kiptel-tmp-AbC12", true, false},    // not the writer's pattern
      {"a.cfg5.kiptel-tmp-AbC123", true, false},
      {".a.cfg5.AbC123", true, false},              // a name of the user's own
      {".notes.backup", true, false},
      {".kiptel-tmp-AbC123", true, false},          // no target name
  };
  WriteBytes(dir.path / "a.cfg5", "whole");
  std::vector<int> holds;
  for (const Case& c : cases) {
    WriteBytes(dir.path / c.name, "part");
    if (c.old) age_of(dir.path / c.name, 3600);
    if (c.held) {
      holds.push_back(::open((dir.path / c.name).c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(holds.back(), LOCK_EX), 0);
    }
  }
  // Neither a link nor a folder of that name is touched.
  fs::create_symlink("a.cfg5", dir.path / ".l.kiptel-tmp-AbC125");
  age_of(dir.path / ".l.kiptel-tmp-AbC125", 3600);
  fs::create_directory(dir.path / ".d.kiptel-tmp-AbC126");
  age_of(dir.path / ".d.kiptel-tmp-AbC126", 3600);

  ASSERT_TRUE(kiptel::WriteFileAtomic(dir.path / "other.txt", bytes_of("saved")));
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.path / c.name), !c.removed) << c.name;
  for (int fd : holds) ::close(fd);
  EXPECT_TRUE(fs::is_symlink(dir.path / ".l.kiptel-tmp-AbC125"));
  EXPECT_TRUE(fs::is_directory(dir.path / ".d.kiptel-tmp-AbC126"));
  EXPECT_EQ(ReadBytes(dir.path / "a.cfg5"), "whole");

  // On demand too (the program folder at start): the file its writer no
  // longer holds goes with the new one; a second sweep finds nothing.
  WriteBytes(dir.path / ".Kiptel2.ini.kiptel-tmp-Zz9Zz9", "part");
  age_of(dir.path / ".Kiptel2.ini.kiptel-tmp-Zz9Zz9", 3600);
  EXPECT_EQ(kiptel::RemoveStaleTemporaries(dir.path), 2);
  EXPECT_EQ(kiptel::RemoveStaleTemporaries(dir.path), 0);
  EXPECT_EQ(kiptel::RemoveStaleTemporaries(dir.path / "missing"), 0);
}

// The writer holds its temporary file from Open() until the file has its
// name: no sweep takes it meanwhile, not even after Flush() closed it. A
// process ended during its save holds nothing: the next sweep takes its
// file at once, whatever the clock says.
TEST(AtomicFile, AFileBeingWrittenIsHeldUntilItHasItsName) {
  TempFolder dir("atomic-held");
  const fs::path target = dir.path / "a.cfg5";
  {
    AtomicFile f(target);
    ASSERT_TRUE(f.Open() && f.Write("new", 3));
    EXPECT_EQ(kiptel::RemoveStaleTemporaries(dir.path), 0);
    ASSERT_TRUE(f.Flush());
    EXPECT_EQ(kiptel::RemoveStaleTemporaries(dir.path), 0);
    EXPECT_TRUE(fs::exists(f.TempPath()));
    ASSERT_TRUE(f.Rename());
  }
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(names(dir.path), std::vector<std::string>{"a.cfg5"});
  for (const bool flushed : {false, true}) {
    SCOPED_TRACE(flushed ? "ended after the flush" : "ended while writing");
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      auto* f = new AtomicFile(target);  // never destroyed: the process ends as a kill ends it
      if (!f->Open() || !f->Write("part", 4) || (flushed && !f->Flush())) ::_exit(1);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    ASSERT_EQ(names(dir.path).size(), 2u);
    EXPECT_EQ(kiptel::RemoveStaleTemporaries(dir.path), 1);
    EXPECT_EQ(names(dir.path), std::vector<std::string>{"a.cfg5"});
    EXPECT_EQ(ReadBytes(target), "new");
  }
}

namespace {

// The set of a setup file saved a second time: its side files replaced, a
// new one added, one removed.
using Files = std::map<std::string, std::string>;
const Files kOldSet = {{"m.cfg5", "old main"},
                       {"m-access09.pwd", "old access"},
                       {"m-encrypt09.pwd", "old password A"},
                       {"m-system09.conf", "old package under A"}};
const Files kNewSet = {{"m.cfg5", "new main"},
                       {"m-encrypt09.pwd", "new password B"},
                       {"m-id_rsa09.pub", "new key"},
                       {"m-system09.conf", "new package under B"}};
// The commit's steps on disk: the journal (1), keeping and renaming the
// members (2 to 9: the package text and the password file each kept and
// renamed, the key file renamed, the access file kept, the setup file kept
// and renamed), the journal finished (10), the old files removed (11 to 14),
// the journal removed (15).
constexpr int kFinishedStep = 10;

void CommitNewSet(const fs::path& dir) {
  kiptel::AtomicFileSet set;
  for (const char* name : {"m-system09.conf", "m-encrypt09.pwd", "m-id_rsa09.pub"})
    set.Add(dir / name, bytes_of(kNewSet.at(name)));
  set.Remove(dir / "m-access09.pwd");
  set.Add(dir / "m.cfg5", bytes_of(kNewSet.at("m.cfg5")));
  std::string why;
  if (!set.Commit(&why)) ADD_FAILURE() << why;
}

// The commit of the new set (`commit`) in a child process, whose `atStep`
// runs after each step on disk; the child's exit status (0: the commit went
// through).
int CommitInChild(const fs::path& dir, const std::function<void(int)>& atStep,
                  const std::function<void(const fs::path&)>& commit = CommitNewSet) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    kiptel::atomicfile_testing::SetCommitStepHook(atStep);
    commit(dir);
    ::_exit(0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  return WEXITSTATUS(status);
}

// The folder's files that are no hidden work files, with their content.
Files Shown(const fs::path& dir) {
  Files f;
  for (const std::string& n : names(dir))
    if (n.front() != '.') f[n] = ReadBytes(dir / n);
  return f;
}

}  // namespace

// A save killed after any step of its commit: the folder holds the old set
// or the new one after the next save into it, the next start (the sweep on
// demand) or the next set committed there, never a mixture; nothing of the
// commit is left, and every file is private.
TEST(AtomicFileSet, ACrashAtAnyStepLeavesTheOldSetOrTheNew) {
  TempFolder top("atomic-crash");
  const mode_t mask = ::umask(022);
  bool mixtureSeen = false;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    const fs::path dir = top.path / std::to_string(step);  // a folder not swept yet in this run
    fs::create_directory(dir);
    for (const auto& [name, content] : kOldSet) {
      WriteBytes(dir / name, content);
      ::chmod((dir / name).c_str(), 0600);
    }
    const int status = CommitInChild(dir, [step](int at) {
      if (at == step) ::_exit(3);
    });
    if (status == 0) {
      EXPECT_EQ(Shown(dir), kNewSet);
      EXPECT_EQ(names(dir).size(), kNewSet.size()) << "nothing of the commit is left";
      EXPECT_EQ(step, 16);
      break;
    }
    ASSERT_EQ(status, 3);
    const Files left = Shown(dir);
    mixtureSeen = mixtureSeen || (left != kOldSet && left != kNewSet);
    // The next save into the folder, the sweep at start, or the next set.
    switch (step % 3) {
      case 0:
        ASSERT_TRUE(kiptel::WriteFileAtomic(dir / "other.txt", bytes_of("saved")));
        break;
      case 1:
        kiptel::RemoveStaleTemporaries(dir);
        break;
      default: {
        kiptel::AtomicFileSet other;
        other.Add(dir / "other.txt", bytes_of("saved"));
        ASSERT_TRUE(other.Commit());
      }
    }
    fs::remove(dir / "other.txt");
    EXPECT_EQ(Shown(dir), step < kFinishedStep ? kOldSet : kNewSet);
    for (const std::string& n : names(dir)) {
      EXPECT_NE(n.front(), '.') << n << " left";
      EXPECT_EQ(mode_of(dir / n), 0600u) << n;
    }
  }
  EXPECT_TRUE(mixtureSeen) << "no step left the files mixed before they were put right";
  ::umask(mask);
}

// A maintenance file saved again under its name with fewer archives: the
// board's log archive replaced, the internal information and core dump that
// the earlier save wrote beside it not written this time. The set names
// every archive the file's name can have, before it adds the ones it writes.
namespace {

const Files kOldArchives = {{"m.mnt3", "old main"},
                            {"m-zcd09.zip", "old core dump"},
                            {"m-ztm09.zip", "old log"},
                            {"m-zts09.zip", "old internal information"}};
const Files kNewArchives = {{"m.mnt3", "new main"}, {"m-ztm09.zip", "new log"}};

void CommitNewArchives(const fs::path& dir) {
  kiptel::AtomicFileSet set;
  for (const char* tag : {"-zts", "-zcd", "-ztm"})
    for (const char* slot : {"09", "10"}) set.RemoveUnlessAdded(dir / (std::string("m") + tag + slot + ".zip"));
  set.Add(dir / "m-ztm09.zip", bytes_of(kNewArchives.at("m-ztm09.zip")));
  set.Add(dir / "m.mnt3", bytes_of(kNewArchives.at("m.mnt3")));
  std::string why;
  if (!set.Commit(&why)) ADD_FAILURE() << why;
}

}  // namespace

// A set replaces the whole set that stood before: a file it names as one of
// its own but does not write goes with the commit, one it writes is
// replaced (named as its own or not), and a file it does not name stays.
TEST(AtomicFileSet, AFileOfTheOldSetThatTheNewOneDoesNotWriteGoes) {
  TempFolder dir("atomic-unless");
  for (const auto& [name, content] : kOldArchives) WriteBytes(dir.path / name, content);
  WriteBytes(dir.path / "m-notes.txt", "the user's");
  CommitNewArchives(dir.path);
  Files expected = kNewArchives;
  expected["m-notes.txt"] = "the user's";
  EXPECT_EQ(Shown(dir.path), expected);
  EXPECT_EQ(names(dir.path).size(), expected.size()) << "nothing of the commit is left";
}

// The commit above killed after each of its steps: the next sweep of the
// folder leaves the old set whole, archives it drops included, until the
// journal (beside the file, the last member) is finished, and the new one
// from there on. The steps: the journal (1), the log archive kept and
// renamed (2, 3), the two dropped archives kept (4, 5), the file kept and
// renamed (6, 7), the journal finished (8), the old files removed (9 to
// 12), the journal removed (13).
TEST(AtomicFileSet, ACrashAtAnyStepPutsBackTheFilesTheNewSetDrops) {
  TempFolder top("atomic-drop-crash");
  constexpr int kFinished = 8;
  bool mixtureSeen = false;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    ASSERT_LT(step, 40);
    const fs::path dir = top.path / std::to_string(step);
    fs::create_directory(dir);
    for (const auto& [name, content] : kOldArchives) WriteBytes(dir / name, content);
    const int status = CommitInChild(
        dir, [step](int at) {
          if (at == step) ::_exit(3);
        },
        CommitNewArchives);
    if (status == 0) {
      EXPECT_EQ(Shown(dir), kNewArchives);
      EXPECT_EQ(names(dir).size(), kNewArchives.size());
      EXPECT_EQ(step, 14);
      break;
    }
    ASSERT_EQ(status, 3);
    const Files left = Shown(dir);
    mixtureSeen = mixtureSeen || (left != kOldArchives && left != kNewArchives);
    if (step == 1) {
      const std::vector<std::string> all = names(dir);
      EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                              [](const std::string& n) { return n.starts_with(".m.mnt3.kiptel-set-"); }))
          << "the journal beside the file";
    }
    kiptel::RemoveStaleTemporaries(dir);
    EXPECT_EQ(Shown(dir), step < kFinished ? kOldArchives : kNewArchives);
    EXPECT_EQ(names(dir).size(), Shown(dir).size()) << "nothing of the commit is left";
  }
  EXPECT_TRUE(mixtureSeen) << "no step left the files mixed before they were put right";
}

// A commit still running in another process (its journal locked) is left
// alone by the recovery and by the sweep, old as its files may look; its
// journal is private. It then goes through.
TEST(AtomicFileSet, ACommitStillRunningIsLeftAlone) {
  TempFolder dir("atomic-running");
  for (const auto& [name, content] : kOldSet) WriteBytes(dir.path / name, content);
  int atStep[2], goOn[2];
  ASSERT_EQ(::pipe(atStep), 0);
  ASSERT_EQ(::pipe(goOn), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    kiptel::atomicfile_testing::SetCommitStepHook([&](int at) {
      if (at != 5) return;
      char c = 's';
      (void)!::write(atStep[1], &c, 1);
      (void)!::read(goOn[0], &c, 1);
    });
    CommitNewSet(dir.path);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(atStep[0], &c, 1), 1);
  const std::vector<std::string> during = names(dir.path);
  const Files shown = Shown(dir.path);
  int journals = 0;
  for (const std::string& n : during) {
    if (n.find(".kiptel-set-") != std::string::npos) {
      ++journals;
      EXPECT_EQ(mode_of(dir.path / n), 0600u);
    }
    if (n.front() == '.') {
      timespec times[2]{};
      times[0].tv_sec = times[1].tv_sec = 1000000000;  // as if left in 2001
      ::utimensat(AT_FDCWD, (dir.path / n).c_str(), times, 0);
    }
  }
  EXPECT_EQ(journals, 1);
  EXPECT_EQ(kiptel::RecoverInterruptedSets(dir.path), 0);
  EXPECT_EQ(kiptel::RemoveStaleTemporaries(dir.path), 0);
  EXPECT_EQ(names(dir.path), during);
  EXPECT_EQ(Shown(dir.path), shown);
  ASSERT_EQ(::write(goOn[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Shown(dir.path), kNewSet);
  EXPECT_EQ(names(dir.path).size(), kNewSet.size());
  for (int fd : {atStep[0], atStep[1], goOn[0], goOn[1]}) ::close(fd);
}

// A member in another folder than the set's makes the set refuse to commit.
TEST(AtomicFileSet, MembersShareOneFolder) {
  TempFolder dir("atomic-folders");
  fs::create_directory(dir.path / "sub");
  kiptel::AtomicFileSet set;
  EXPECT_TRUE(set.Add(dir.path / "a", bytes_of("a")));
  EXPECT_FALSE(set.Add(dir.path / "sub" / "b", bytes_of("b")));
  std::string why;
  EXPECT_FALSE(set.Commit(&why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(names(dir.path), (std::vector<std::string>{"sub"}));
}

// A set made for several folders: the setup file's set above with its
// members spread over two folders ("a" and "b", the setup file last, in "b").
// A commit killed after any step leaves the old set or the new one, whole in
// both folders, once the program has come to either of them (the next save
// there, the sweep at start, or the next set committed there), and nothing
// of the commit once it has come to both; the old set until the journal in
// "b" is finished (step 11: the two journals, then the members kept and
// renamed), the new one from there on.
TEST(AtomicFileSet, ACrashAtAnyStepAcrossFoldersLeavesTheOldSetOrTheNew) {
  const std::map<std::string, std::string> folderOf = {{"m-system09.conf", "a"}, {"m-id_rsa09.pub", "a"},
                                                       {"m-encrypt09.pwd", "b"}, {"m-access09.pwd", "b"},
                                                       {"m.cfg5", "b"}};
  constexpr int kFinishedAcross = 11;
  TempFolder top("atomic-across");
  // Both folders' files that are no hidden work files, by name.
  const auto shown = [](const fs::path& dir) {
    Files f = Shown(dir / "a");
    f.merge(Shown(dir / "b"));
    return f;
  };
  const auto hidden = [](const fs::path& dir) {
    std::vector<std::string> v;
    for (const char* sub : {"a", "b"})
      for (const std::string& n : names(dir / sub))
        if (n.front() == '.') v.push_back(std::string(sub) + "/" + n);
    return v;
  };
  bool mixtureSeen = false;
  for (int step = 1;; ++step) {
    SCOPED_TRACE("killed after step " + std::to_string(step));
    ASSERT_LT(step, 40);
    const fs::path dir = top.path / std::to_string(step);
    for (const char* sub : {"a", "b"}) fs::create_directories(dir / sub);
    for (const auto& [name, content] : kOldSet) WriteBytes(dir / folderOf.at(name) / name, content);
    const pid_t pid = ::fork();
    if (pid == 0) {
      kiptel::atomicfile_testing::SetCommitStepHook([step](int at) {
        if (at == step) ::_exit(3);
      });
      kiptel::AtomicFileSet set(kiptel::SetFolders::Several);
      for (const char* name : {"m-system09.conf", "m-encrypt09.pwd", "m-id_rsa09.pub"})
        set.Add(dir / folderOf.at(name) / name, bytes_of(kNewSet.at(name)));
      set.Remove(dir / "b" / "m-access09.pwd");
      set.Add(dir / "b" / "m.cfg5", bytes_of(kNewSet.at("m.cfg5")));
      ::_exit(set.Commit() ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) {
      EXPECT_EQ(shown(dir), kNewSet);
      EXPECT_TRUE(hidden(dir).empty()) << "nothing of the commit is left";
      EXPECT_EQ(step, 18);
      break;
    }
    ASSERT_EQ(WEXITSTATUS(status), 3);
    const Files left = shown(dir);
    mixtureSeen = mixtureSeen || (left != kOldSet && left != kNewSet);
    // The program comes to one folder, then to the other.
    const char* first = step % 2 == 0 ? "a" : "b";
    const char* second = step % 2 == 0 ? "b" : "a";
    for (const char* sub : {first, second}) {
      switch (step % 3) {
        case 0:
          ASSERT_TRUE(kiptel::WriteFileAtomic(dir / sub / "other.txt", bytes_of("saved")));
          break;
        case 1:
          kiptel::RemoveStaleTemporaries(dir / sub);
          break;
        default: {
          kiptel::AtomicFileSet other;
          other.Add(dir / sub / "other.txt", bytes_of("saved"));
          ASSERT_TRUE(other.Commit());
        }
      }
      fs::remove(dir / sub / "other.txt");
      EXPECT_EQ(shown(dir), step < kFinishedAcross ? kOldSet : kNewSet) << "after " << sub;
    }
    EXPECT_TRUE(hidden(dir).empty()) << hidden(dir).front();
  }
  EXPECT_TRUE(mixtureSeen) << "no step left the files mixed before they were put right";
}

// A failure keeps its cause.
TEST(AtomicFile, ErrorOfTheFailure) {
  TempFolder dir("atomic-error");
  int err = 0;
  EXPECT_FALSE(kiptel::WriteFileAtomic(dir.path / "missing" / "f", bytes_of("x"), 0600, &err));
  EXPECT_EQ(err, ENOENT);
}

// Only a regular file is replaced: a folder, a FIFO, a device or a link to
// one is refused before anything is written (the cause in Error()) and
// stays as it was; a link to a regular file, or to nothing, is replaced.
TEST(AtomicFile, ANameThatHoldsNoRegularFileIsRefused) {
  TempFolder dir("atomic-nofile");
  WriteBytes(dir.path / "plain", "plain");
  ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir.path / "folder");
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> make;
    int err;  // 0: written
  } const rows[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, ENXIO},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, EISDIR},
      {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/full", p); }, ENXIO},
      {"link to a fifo", [&](const fs::path& p) { fs::create_symlink(dir.path / "fifo", p); }, ENXIO},
      {"link to a folder", [&](const fs::path& p) { fs::create_symlink(dir.path / "folder", p); }, EISDIR},
      {"link to a file", [&](const fs::path& p) { fs::create_symlink(dir.path / "plain", p); }, 0},
      {"dangling link", [&](const fs::path& p) { fs::create_symlink(dir.path / "gone", p); }, 0},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path sub = dir.path / ("case" + std::to_string(n++));
    fs::create_directory(sub);
    const fs::path target = sub / "out";
    r.make(target);
    struct stat before{};
    ASSERT_EQ(::lstat(target.c_str(), &before), 0);
    EXPECT_EQ(kiptel::NotAFileAt(target), r.err);
    AtomicFile f(target);
    EXPECT_EQ(f.Open(), r.err == 0);
    EXPECT_EQ(f.Error(), r.err);
    if (r.err == 0) {
      ASSERT_TRUE(f.Write("new", 3) && f.Commit());
      EXPECT_EQ(ReadBytes(target), "new");
      EXPECT_FALSE(fs::is_symlink(target));
    } else {
      struct stat after{};
      ASSERT_EQ(::lstat(target.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(names(sub), std::vector<std::string>{"out"});
      // A set with the name refuses to commit and changes nothing either.
      kiptel::AtomicFileSet set;
      EXPECT_TRUE(set.Add(sub / "side", bytes_of("s")));
      EXPECT_FALSE(set.Add(target, bytes_of("x")));
      EXPECT_FALSE(set.Commit());
      EXPECT_EQ(set.FailedFile(), target);
      EXPECT_EQ(set.FailedErrno(), r.err);
      EXPECT_EQ(names(sub), std::vector<std::string>{"out"});
    }
  }
  EXPECT_EQ(ReadBytes(dir.path / "plain"), "plain");
  // A removal in a set leaves a folder of that name alone.
  kiptel::AtomicFileSet set;
  set.Remove(dir.path / "folder");
  ASSERT_TRUE(set.Add(dir.path / "plain", bytes_of("again")) && set.Commit());
  EXPECT_TRUE(fs::is_directory(dir.path / "folder"));
}

// A member copied from a file is written as the file reads when added; a
// source that is no regular file makes the set refuse.
TEST(AtomicFileSet, MembersCopiedFromFiles) {
  TempFolder dir("atomic-copy");
  const fs::path out = dir.path / "out";
  fs::create_directory(out);
  WriteBytes(dir.path / "source.zip", "archive");
  WriteBytes(out / "m.mnt3", "old");
  {
    kiptel::AtomicFileSet set;
    ASSERT_TRUE(set.AddCopy(out / "m-ztm02.zip", dir.path / "source.zip"));
    ASSERT_TRUE(set.Add(out / "m.mnt3", bytes_of("new")));
    ASSERT_TRUE(set.Commit());
  }
  EXPECT_EQ(ReadBytes(out / "m-ztm02.zip"), "archive");
  EXPECT_EQ(ReadBytes(out / "m.mnt3"), "new");
  ASSERT_EQ(::mkfifo((dir.path / "fifo.zip").c_str(), 0600), 0);
  for (const char* source : {"fifo.zip", "missing.zip"}) {
    SCOPED_TRACE(source);
    kiptel::AtomicFileSet set;
    EXPECT_FALSE(set.AddCopy(out / "m-ztm02.zip", dir.path / source));
    set.Add(out / "m.mnt3", bytes_of("newer"));
    EXPECT_FALSE(set.Commit());
    EXPECT_EQ(set.FailedFile(), out / "m-ztm02.zip");
  }
  EXPECT_EQ(ReadBytes(out / "m.mnt3"), "new");
  EXPECT_EQ(names(out), (std::vector<std::string>{"m-ztm02.zip", "m.mnt3"}));
}

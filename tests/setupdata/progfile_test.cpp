// Checks of a chosen program or boot image.
#include "app/setupdata/progfile_check.h"
#include "app/services/filecause.h"
#include "platform/cp932.h"
#include "tests/setupdata/files_support.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace kiptel {
namespace {

using cfgfile::testing::TempDir;
using cfgfile::testing::WriteText;

constexpr std::size_t kBlock = 2048;  // the bytes of one stored block

TEST(ProgramFileCheck, Table) {
  TempDir dir;
  const std::string d = dir.path().string();
  std::filesystem::create_directory(dir.path() / "x.pgm.d");
  const std::string block(kBlock, '\x5A');
  WriteText(dir.path() / "main.pgm", block + block);
  WriteText(dir.path() / "main.nfg", "\"Q123\",1,2\r\n");
  WriteText(dir.path() / "BOOT.PGM", block);
  WriteText(dir.path() / "BOOT.nfg", " B1,0\r\n");
  WriteText(dir.path() / "lonely.pgm", "image");
  WriteText(dir.path() / "x.pgm.d" / "inner.pgm", "");
  WriteText(dir.path() / "x.pgm.d" / "inner.nfg", "p");
  WriteText(dir.path() / "short.pgm", block);  // one block of the two listed
  WriteText(dir.path() / "short.nfg", "P\r\n8000\r\n8080\r\n");
  WriteText(dir.path() / "long.pgm", block + block + "x");
  WriteText(dir.path() / "long.nfg", "P\r\n8000\r\n8080\r\n");
  WriteText(dir.path() / "nohex.pgm", block);
  WriteText(dir.path() / "nohex.nfg", "P\r\n80X0\r\n");
  WriteText(dir.path() / "biglist.pgm", "");
  WriteText(dir.path() / "biglist.nfg", "P\r\n" + std::string((1u << 20) + 1, ' '));
  std::filesystem::create_directory(dir.path() / "taken.nfg");
  struct Case {
    int mode, kind;
    std::string path;
    int code;
    std::string base;
  };
  const Case cases[] = {
      {0, 0, d + "/main.pgm", 0, d + "/main"},
      {0, 1, d + "/main.pgm", 20002, ""},          // a program list for a boot image
      {0, 1, d + "/BOOT.PGM", 0, d + "/BOOT"},     // capitals pass
      {0, 0, d + "/BOOT.PGM", 20002, ""},          // a boot list for a program image
      {0, 0, d + "/main.bin", 20002, ""},
      {0, 0, d + "/lonely.pgm", 20000, ""},        // no block list
      {0, 0, d + "/absent.pgm", 20000, ""},
      {0, 0, d + "/x.pgm.d/inner.pgm", 0, d + "/x.pgm.d/inner"},  // ".pgm" in a folder name is not the extension
      {0, 0, d + "/short.pgm", 20002, ""},         // the image is not its list's size
      {0, 0, d + "/long.pgm", 20002, ""},
      {0, 0, d + "/nohex.pgm", 20002, ""},         // an address that is not hexadecimal
      {0, 0, d + "/biglist.pgm", 20002, ""},       // a list of more than 1 MiB
      {1, 0, d + "/absent.pgm", 0, d + "/absent"},  // reading from the device: nothing needs to exist
      {1, 1, d + "/main.pgm", 0, d + "/main"},      // ... and a pair there is replaced
      {1, 0, d + "/taken.pgm", 20000, ""},          // ... but no folder under the list's name
      {1, 0, d + "/nowhere/new.pgm", 20000, ""},    // ... nor a pair in a folder that is not there
      {0, 8, d + "/main.pgm", 0, d + "/main"},      // Zengin board: the one file it takes
      {0, 8, d + "/lonely.pgm", 0, d + "/lonely"},  // ... needs no list
      {0, 8, d + "/absent.pgm", 20000, ""},
      {0, 5, d + "/main.pgm", -1, ""},             // not a kind of image: no dialog
  };
  for (const Case& c : cases) {
    ProgramFileCheck r = CheckProgramFile(c.mode, c.kind, c.path);
    EXPECT_EQ(r.code, c.code) << c.path << " kind " << c.kind;
    EXPECT_EQ(r.base, c.base) << c.path << " kind " << c.kind;
  }
}

// A name under which something stands that is no file to read (here a
// folder, as the image and as its list) is told with the file and its cause;
// a missing file has the code's message alone.
TEST(ProgramFileCheck, WhatStandsButIsNoFileIsNamedWithItsCause) {
  TempDir dir;
  const std::string d = dir.path().string();
  std::filesystem::create_directory(dir.path() / "folder.pgm");
  WriteText(dir.path() / "folder.nfg", "P\r\n");
  WriteText(dir.path() / "listless.pgm", "");
  std::filesystem::create_directory(dir.path() / "listless.nfg");
  ASSERT_EQ(::mkfifo((dir.path() / "fifo.pgm").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero.pgm");
  const std::string notAFile = Cp932ToUtf8Lossy(FileCauseText(Failure(FileCause::NotAFile)));
  const struct {
    int mode, kind;
    const char* chosen;
    const char* named;
    const char* headline;
  } cases[] = {
      {0, 0, "folder.pgm", "folder.pgm", "ﾌｧｲﾙを読み込めませんでした。"},
      {0, 0, "listless.pgm", "listless.nfg", "ﾌｧｲﾙを読み込めませんでした。"},
      {0, 8, "fifo.pgm", "fifo.pgm", "ﾌｧｲﾙを読み込めませんでした。"},  // the Zengin board's image
      {0, 8, "zero.pgm", "zero.pgm", "ﾌｧｲﾙを読み込めませんでした。"},
      {0, 8, "folder.pgm", "folder.pgm", "ﾌｧｲﾙを読み込めませんでした。"},
      {1, 0, "fifo.pgm", "fifo.pgm", "ﾌﾟﾛｸﾞﾗﾑﾌｧｲﾙを書き込めませんでした。"},  // a read from the device
      {1, 1, "listless.pgm", "listless.nfg", "ﾌﾟﾛｸﾞﾗﾑﾌｧｲﾙを書き込めませんでした。"},
  };
  for (const auto& c : cases) {
    const std::string name = c.named;
    SCOPED_TRACE(name + " mode " + std::to_string(c.mode) + " kind " + std::to_string(c.kind));
    const ProgramFileCheck r = CheckProgramFile(c.mode, c.kind, d + "/" + c.chosen);
    EXPECT_EQ(r.code, 20000);
    EXPECT_TRUE(r.base.empty());
    const std::string text = Cp932ToUtf8Lossy(r.message);
    EXPECT_EQ(text.rfind(c.headline, 0), 0u) << text;
    EXPECT_NE(text.find(d + "/" + name), std::string::npos) << text;
    EXPECT_NE(text.find(notAFile), std::string::npos) << text;
  }
  EXPECT_TRUE(CheckProgramFile(0, 0, d + "/absent.pgm").message.empty());
  EXPECT_TRUE(CheckProgramFile(0, 8, d + "/absent.pgm").message.empty());
}

// An image that is not its block list's size is told with the image, its
// size and what the list asks for.
TEST(ProgramFileCheck, AnImageNotItsListsSizeIsToldWithBothSizes) {
  TempDir dir;
  const std::filesystem::path image = dir.path() / "short.pgm";
  WriteText(image, std::string(kBlock, '\0'));
  WriteText(dir.path() / "short.nfg", "P\r\n8000\r\n8080\r\n");
  const ProgramFileCheck r = CheckProgramFile(0, 0, image.string());
  EXPECT_EQ(r.code, 20002);
  EXPECT_EQ(Cp932ToUtf8Lossy(r.message), "PGMﾌｧｲﾙの大きさがNFGﾌｧｲﾙのﾌﾞﾛｯｸ数と合いません。\r\n" + image.string() +
                                             "\r\n2048 ﾊﾞｲﾄ (2 ﾌﾞﾛｯｸは 4096 ﾊﾞｲﾄ)");
}

// The check run by a user other than the superuser, who reads every file:
// as "nobody" in a child process when the test runs as the superuser.
ProgramFileCheck CheckAsUser(int mode, int kind, const std::string& chosen) {
  if (::geteuid() != 0) return CheckProgramFile(mode, kind, chosen);
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(125);
    const ProgramFileCheck r = CheckProgramFile(mode, kind, chosen);
    const std::string out = std::to_string(r.code) + "\n" + r.message;
    const bool whole = ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
    ::_exit(whole ? 0 : 124);
  }
  ::close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the check as another user did not run";
  ProgramFileCheck r;
  const std::size_t line = out.find('\n');
  if (line == std::string::npos) return r;
  r.code = std::stoi(out.substr(0, line));
  r.message = out.substr(line + 1);
  return r;
}

// An image the user may not read (mode 0000) is told with the file and its
// cause, whatever the kind of image; so is its block list.
TEST(ProgramFileCheck, AnImageThatMayNotBeReadIsNamedWithItsCause) {
  TempDir dir;
  const std::filesystem::path d = dir.path();
  std::filesystem::permissions(d, std::filesystem::perms::all);  // another user passes through
  WriteText(d / "locked.pgm", std::string(kBlock, '\0'));
  WriteText(d / "locked.nfg", "P\r\n8000\r\n");
  WriteText(d / "open.pgm", std::string(kBlock, '\0'));
  WriteText(d / "open.nfg", "P\r\n8000\r\n");
  std::filesystem::permissions(d / "locked.pgm", std::filesystem::perms::none);
  std::filesystem::permissions(d / "open.pgm", std::filesystem::perms::all);
  std::filesystem::permissions(d / "open.nfg", std::filesystem::perms::none);
  const std::string denied = Cp932ToUtf8Lossy(FileCauseText(Failure(FileCause::NoPermission)));
  const struct {
    int kind;
    const char* chosen;
    const char* named;
  } cases[] = {{0, "locked.pgm", "locked.pgm"}, {8, "locked.pgm", "locked.pgm"}, {0, "open.pgm", "open.nfg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + " kind " + std::to_string(c.kind));
    const ProgramFileCheck r = CheckAsUser(0, c.kind, (d / c.chosen).string());
    EXPECT_EQ(r.code, 20000);
    EXPECT_EQ(Cp932ToUtf8Lossy(r.message),
              "ﾌｧｲﾙを読み込めませんでした。\r\n" + (d / c.named).string() + "\r\n" + denied);
  }
}

}  // namespace
}  // namespace kiptel

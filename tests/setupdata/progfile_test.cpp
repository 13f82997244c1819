// Checks of a chosen program or boot image.
#include "app/setupdata/progfile_check.h"
#include "app/services/filecause.h"
#include "platform/cp932.h"
#include "tests/setupdata/files_support.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

using cfgfile::testing::TempDir;
using cfgfile::testing::WriteText;

TEST(ProgramFileCheck, Table) {
  TempDir dir;
  const std::string d = dir.path().string();
  std::filesystem::create_directory(dir.path() / "x.pgm.d");
  WriteText(dir.path() / "main.pgm", "image");
  WriteText(dir.path() / "main.nfg", "\"Q123\",1,2\r\n");
  WriteText(dir.path() / "BOOT.PGM", "image");
  WriteText(dir.path() / "BOOT.nfg", " B1,0\r\n");
  WriteText(dir.path() / "lonely.pgm", "image");
  WriteText(dir.path() / "x.pgm.d" / "inner.pgm", "image");
  WriteText(dir.path() / "x.pgm.d" / "inner.nfg", "p");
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
      {1, 0, d + "/absent.pgm", 0, d + "/absent"},  // reading from the device: nothing needs to exist
      {0, 8, d + "/absent.pgm", 0, d + "/absent"},  // Zengin board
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
  WriteText(dir.path() / "listless.pgm", "image");
  std::filesystem::create_directory(dir.path() / "listless.nfg");
  const std::string notAFile = Cp932ToUtf8Lossy(FileCauseText(Failure(FileCause::NotAFile)));
  const struct {
    const char* chosen;
    const char* named;
  } cases[] = {{"folder.pgm", "folder.pgm"}, {"listless.pgm", "listless.nfg"}};
  for (const auto& c : cases) {
    const std::string name = c.named;
    const ProgramFileCheck r = CheckProgramFile(0, 0, d + "/" + c.chosen);
    EXPECT_EQ(r.code, 20000) << name;
    const std::string text = Cp932ToUtf8Lossy(r.message);
    EXPECT_NE(text.find(d + "/" + name), std::string::npos) << text;
    EXPECT_NE(text.find(notAFile), std::string::npos) << text;
  }
  EXPECT_TRUE(CheckProgramFile(0, 0, d + "/absent.pgm").message.empty());
}

}  // namespace
}  // namespace kiptel

// Checks of a chosen program or boot image.
#include "app/setupdata/progfile_check.h"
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

}  // namespace
}  // namespace kiptel

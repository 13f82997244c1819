// Reading a file the program was given by name: only a regular file is
// opened (a FIFO does not block, a link to /dev/zero does not grow memory),
// never more than its kind holds, and every refusal says its own cause.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/inifile.h"
#include "platform/readfile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hostile_files.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Hostile;
using testing::HangWatch;
using testing::MakeHostile;
using testing::TempFolder;
using testing::WriteBytes;

TEST(ReadRegularFile, OnlyRegularFilesWithinTheirBound) {
  TempFolder dir("readfile");
  WriteBytes(dir.path / "plain", "0123456789");
  fs::create_symlink(dir.path / "plain", dir.path / "link-to-plain");
  fs::create_symlink(dir.path / "gone", dir.path / "dangling");
  fs::create_directory(dir.path / "folder");
  MakeHostile(dir.path / "fifo", Hostile::Fifo);
  MakeHostile(dir.path / "zero", Hostile::DevZero);
  MakeHostile(dir.path / "huge", Hostile::Huge);

  struct Case {
    const char* name;
    std::size_t bound;
    FileReadStatus status;
    std::string bytes;
  };
  const Case cases[] = {
      {"plain", 10, FileReadStatus::Ok, "0123456789"},
      {"plain", 9, FileReadStatus::TooLarge, ""},  // one byte over its bound
      {"link-to-plain", 64, FileReadStatus::Ok, "0123456789"},
      {"missing", 64, FileReadStatus::Missing, ""},
      {"dangling", 64, FileReadStatus::Missing, ""},
      {"folder", 64, FileReadStatus::NotRegular, ""},
      {"fifo", 64, FileReadStatus::NotRegular, ""},  // not waited on
      {"zero", 1u << 30, FileReadStatus::NotRegular, ""},  // not read at all
      {"huge", 1u << 20, FileReadStatus::TooLarge, ""},  // refused unread
  };
  HangWatch watch("reading the hostile files", 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "left over";
    EXPECT_EQ(ReadRegularFile(dir.path / c.name, c.bound, text), c.status);
    EXPECT_EQ(text, c.bytes);
    std::vector<std::uint8_t> bytes{1, 2};
    EXPECT_EQ(ReadRegularFile(dir.path / c.name, c.bound, bytes), c.status);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    std::FILE* f = OpenRegularFileStream(dir.path / c.name);
    EXPECT_EQ(f != nullptr, c.status == FileReadStatus::Ok || c.status == FileReadStatus::TooLarge);
    if (f != nullptr) std::fclose(f);
  }
  // A kind that uses only the start of its file reads no more of it.
  std::vector<std::uint8_t> head;
  EXPECT_EQ(ReadRegularFileHead(dir.path / "huge", 4, head), FileReadStatus::Ok);
  EXPECT_EQ(head.size(), 4u);
  EXPECT_EQ(ReadRegularFileHead(dir.path / "fifo", 4, head), FileReadStatus::NotRegular);
  EXPECT_TRUE(head.empty());
}

// The ini file is read the same way: what is no regular file, or larger
// than any ini file, is a read failure (the program's damaged-file road),
// never a hang.
TEST(ReadRegularFile, IniFileThatIsNoFile) {
  TempFolder dir("readfile-ini");
  HangWatch watch("loading the ini files", 20);
  for (Hostile kind : {Hostile::Fifo, Hostile::DevZero, Hostile::Huge}) {
    SCOPED_TRACE(testing::HostileName(kind));
    const fs::path ini = dir.path / "Kiptel2.ini";
    MakeHostile(ini, kind, "[SLOT_INFO_0]\r\nbEnable=True\r\n");
    IniFile file;
    FileReadStatus status = FileReadStatus::Ok;
    EXPECT_FALSE(file.Load(ini, &status));
    EXPECT_EQ(status, kind == Hostile::Huge ? FileReadStatus::TooLarge : FileReadStatus::NotRegular);
    EXPECT_TRUE(file.Empty());
    EXPECT_EQ(GetProfileString(ini, "SLOT_INFO_0", "bEnable", "none"), "none");
  }
}

}  // namespace
}  // namespace kiptel

// Zip archives: round trip, expected members only, hostile names and links.
#include "platform/zipfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>

#include "tests/maint/test_util.h"
#include "tests/support/zip_raw.h"

namespace kiptel {
namespace {

using testing::MaintDir;
using testing::ReadAll;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Members = std::vector<std::pair<std::string, Bytes>>;

using testing::RawArchive;

// Checks the zip functions on member names, on a round trip through files and memory, and on
// archives built to write outside their destination. Archives come from ZipWrite where the names
// are acceptable and from RawArchive where they are not. Each extraction is judged both by its
// returned ZipError and by what exists on disk afterwards.
TEST(MaintZip, NameSafety) {
  struct Row {
    const char* name;
    bool safe;
  };
  const Row rows[] = {{"LogTrace.txt", true}, {"dir/file.bin", true}, {"", false},        {"/etc/passwd", false},
                      {"../x", false},        {"a/../b", false},      {"a/./b", false},   {"a//b", false},
                      {"dir/", false},        {"C:x", false},         {"a\\b", false},    {"..", false}};
  for (const Row& r : rows) EXPECT_EQ(ZipMemberNameSafe(r.name), r.safe) << r.name;
  // The explicit length keeps the embedded NUL in the view; as a plain C string the name would end
  // after "a".
  EXPECT_FALSE(ZipMemberNameSafe(std::string_view("a\0b", 3)));
}

TEST(MaintZip, WriteListReadExtract) {
  MaintDir dir{"zip"};
  const fs::path zip = dir.path / "a.zip";
  const Members members = {{"one.txt", {'1'}}, {"sub/two.bin", Bytes(5000, 0x5A)}};
  ASSERT_EQ(ZipWrite(zip, members), ZipError::None);
  std::vector<ZipEntry> list;
  ASSERT_EQ(ZipList(zip, list), ZipError::None);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].name, "sub/two.bin");
  EXPECT_EQ(list[1].size, 5000u);
  Bytes out;
  EXPECT_EQ(ZipReadMember(zip, "one.txt", 10, out), ZipError::None);
  EXPECT_EQ(out, Bytes{'1'});
  // The bound counts unpacked bytes: 4999 is one short of this member's 5000, while exactly 5000
  // passes below.
  EXPECT_EQ(ZipReadMember(zip, "sub/two.bin", 4999, out), ZipError::TooLarge);
  EXPECT_EQ(ZipReadMember(zip, "three", 10, out), ZipError::NotFound);
  EXPECT_EQ(ZipReadMemberFromBuffer(ReadAll(zip), "sub/two.bin", 5000, out), ZipError::None);
  EXPECT_EQ(out.size(), 5000u);

  fs::create_directories(dir.path / "x");
  const std::vector<std::string> want = {"sub/two.bin"};
  // Only "x" exists beforehand, so extraction has to create "sub" itself.
  ASSERT_EQ(ZipExtract(zip, want, dir.path / "x", 1 << 20), ZipError::None);
  EXPECT_EQ(ReadAll(dir.path / "x/sub/two.bin").size(), 5000u);
  EXPECT_FALSE(fs::exists(dir.path / "x/one.txt"));  // only what was asked for
  // Names are checked on writing too, so the library does not produce an archive it would refuse
  // to extract.
  EXPECT_EQ(ZipWrite(dir.path / "b.zip", Members{{"../up", {}}}), ZipError::Unsafe);
}

TEST(MaintZip, HostileArchives) {
  MaintDir dir{"zip"};
  const fs::path zip = dir.path / "h.zip";
  // The flag marks a member stored as a symbolic link.
  RawArchive(zip, {{"../escape", false}, {"/abs", false}, {"link", true}, {"ok", false}});
  fs::create_directories(dir.path / "x");
  Bytes out;
  struct Row {
    const char* member;
    ZipError error;
  };
  for (const Row& r : {Row{"../escape", ZipError::Unsafe}, Row{"/abs", ZipError::Unsafe},
                       Row{"link", ZipError::NotRegular}, Row{"ok", ZipError::None}}) {
    EXPECT_EQ(ZipReadMember(zip, r.member, 100, out), r.error) << r.member;
    const std::vector<std::string> want = {r.member};
    // Extraction must give the same cause as reading the member, so one expected value serves
    // both.
    EXPECT_EQ(ZipExtract(zip, want, dir.path / "x", 100), r.error) << r.member;
  }
  // Joined to "x", "../escape" would land here, beside the destination folder.
  EXPECT_FALSE(fs::exists(dir.path / "escape"));
  EXPECT_FALSE(fs::exists(dir.path / "x/link"));
  // A link planted at the target is replaced, not followed.
  fs::create_symlink(dir.path / "victim", dir.path / "x/ok2");
  RawArchive(zip, {{"ok2", false}});
  const std::vector<std::string> want = {"ok2"};
  EXPECT_EQ(ZipExtract(zip, want, dir.path / "x", 100), ZipError::None);
  // The link's target never existed, so writing through the link would have created it.
  EXPECT_FALSE(fs::exists(dir.path / "victim"));
  EXPECT_FALSE(fs::is_symlink(dir.path / "x/ok2"));
  // A linked folder component is refused.
  fs::create_directories(dir.path / "elsewhere");
  fs::create_directory_symlink(dir.path / "elsewhere", dir.path / "x/sub");
  RawArchive(zip, {{"sub/f", false}});
  const std::vector<std::string> nested = {"sub/f"};
  // The name itself is acceptable, so the refusal comes as Write, not Unsafe. The linked folder
  // exists, so following it would have succeeded and left "f" there.
  EXPECT_EQ(ZipExtract(zip, nested, dir.path / "x", 100), ZipError::Write);
  EXPECT_FALSE(fs::exists(dir.path / "elsewhere/f"));
  // Not an archive at all.
  EXPECT_EQ(ZipReadMemberFromBuffer(Bytes{'P', 'K', 3, 4, 0, 0}, "ok", 10, out), ZipError::Open);
  std::vector<ZipEntry> none;
  // A missing archive gives the same error as bytes that are no archive.
  EXPECT_EQ(ZipList(dir.path / "missing.zip", none), ZipError::Open);
}

}  // namespace
}  // namespace kiptel

// Zip packing of the package: the extension check, the 22-byte empty
// archive, member order, a missing file, and unpacking expected members only.
#include <gtest/gtest.h>

#include "app/zgpkg/pkgzip.h"
#include "platform/zipfile.h"
#include "tests/support/fake_ui.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_raw.h"

namespace kiptel {
namespace {
namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

std::vector<std::string> Names(const fs::path& zip) {
  std::vector<ZipEntry> entries;
  EXPECT_EQ(ZipList(zip, entries), ZipError::None);
  std::vector<std::string> names;
  for (const ZipEntry& e : entries) names.push_back(e.name);
  return names;
}

TEST(ZgPkgZip, PackingInOrder) {
  testing::FakeUi ui;
  testing::TempFolder t("pkgzip");
  const fs::path zip = t.path / "ExParameteTemp.ZiP";
  ASSERT_TRUE(ZipFiles(zip, {}));
  EXPECT_EQ(ReadBytes(zip), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  WriteBytes(t.path / "system.conf", "s");
  WriteBytes(t.path / "encrypt.pwd", "e");
  ASSERT_TRUE(ZipFiles(zip, {t.path / "system.conf", t.path / "encrypt.pwd"}));
  EXPECT_EQ(Names(zip), (std::vector<std::string>{"system.conf", "encrypt.pwd"}));
  EXPECT_TRUE(ui.dialogs.messages().empty());

  // A missing file: the files before it are in the archive, the message says so.
  ui.dialogs.ExpectMessage(kAnswerOk);
  WriteBytes(t.path / "cert.zip", "c");
  EXPECT_FALSE(ZipFiles(t.path / "new.zip", {t.path / "cert.zip", t.path / "missing", t.path / "system.conf"}));
  EXPECT_EQ(Names(t.path / "new.zip"), std::vector<std::string>{"cert.zip"});
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, kZipFileNotFound);

  // Any other extension: the message, nothing made.
  for (const char* name : {"a.zap", "noext"}) {
    ui.dialogs.ExpectMessage(kAnswerOk);
    ui.dialogs.ExpectMessage(kAnswerOk);
    EXPECT_FALSE(ZipFiles(t.path / name, {t.path / "system.conf"}));
    EXPECT_FALSE(UnzipFile(t.path / name, t.path, {"system.conf"}));
    EXPECT_FALSE(fs::exists(t.path / name));
  }
  EXPECT_EQ(ui.dialogs.messages().back().text, kZipBadExtension);
}

TEST(ZgPkgZip, UnpackingTakesExpectedMembersOnly) {
  testing::FakeUi ui;
  testing::TempFolder t("pkgzip");
  const fs::path zip = t.path / "ExParamete.zip";
  testing::RawArchive(zip, {{"system.conf", false}, {"../evil", false}, {"other.txt", false}});
  const fs::path out = t.path / "out";
  ASSERT_TRUE(UnzipFile(zip, out, {"system.conf", "encrypt.pwd"}));
  EXPECT_EQ(ReadBytes(out / "system.conf"), "target");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(t.path / "evil"));
  // An expected name that is a link in the archive refuses the unpacking.
  testing::RawArchive(zip, {{"system.conf", true}});
  EXPECT_FALSE(UnzipFile(zip, out, {"system.conf"}));
  EXPECT_FALSE(fs::is_symlink(out / "system.conf"));
}

}  // namespace
}  // namespace kiptel

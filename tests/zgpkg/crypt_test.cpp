// Package encryption and decryption: modes, states, codes, and what is left
// on disk afterwards.
#include <gtest/gtest.h>

#include <fstream>

#include "app/zgpkg/crypt.h"
#include "app/zgpkg/text.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {
namespace fs = std::filesystem;

ZtcpExtRecord Sample() {
  ZtcpExtRecord r;
  InitZtcpRecord(r);
  ClearZtcpRecord(r);
  r.InAuth[6] = {kInAuthUsed, "user7", "secret7"};
  return r;
}

ZtcpExtRecord Empty() {
  ZtcpExtRecord r;
  InitZtcpRecord(r);
  ClearZtcpRecord(r);
  return r;
}

using testing::ReadBytes;
using testing::WriteBytes;

// Makes an encrypted package in dir as the package writer does.
std::int32_t MakePackage(const fs::path& dir, const ZgCryptStateEntry& writer, std::array<std::string, 3>& names) {
  std::string text;
  WriteExpParamText(text, Sample(), false);
  WriteBytes(dir / "system.conf", text);
  return ZgEncryptPackage(writer, Sample(), dir, {}, 3, names);
}

TEST(ZgPkgCrypt, PackageRoundTripsByModeAndState) {
  struct Case {
    ZgCryptStateEntry writer;
    ZgCryptStateEntry reader;
    std::int32_t code;
    std::int16_t state;
    bool loaded;
  };
  const Case cases[] = {
      {{1, 0, "", "", "pw", ""}, {1, 0, "", "", "pw", ""}, 0, 2, true},
      {{1, 0, "", "", "pw", ""}, {2, 0, "acc", "", "pw", ""}, 0, 2, true},
      {{1, 0, "", "", "pw", ""}, {1, 0, "", "", "other", ""}, 30001, 0, false},
      {{1, 0, "", "", "pw", ""}, {0, 0, "", "", "", ""}, 30000, 0, false},
      {{2, 0, "acc", "", "pw", ""}, {2, 0, "acc", "", "pw", ""}, 0, 3, true},
      {{2, 0, "acc", "", "pw", ""}, {2, 0, "xyz", "", "pw", ""}, 0, 5, true},
      {{2, 0, "acc", "", "pw", ""}, {1, 0, "", "", "pw", ""}, 0, 4, true},
      // Access-control state: the package's own access password goes back out.
      {{1, 4, "", "kept", "pw", ""}, {2, 0, "kept", "", "pw", ""}, 0, 3, true},
  };
  for (const Case& c : cases) {
    testing::TempFolder t("zgpkg");
    std::array<std::string, 3> names;
    ASSERT_EQ(MakePackage(t.path, c.writer, names), 0);
    EXPECT_EQ(names[0], (t.path / "system.conf").string());
    EXPECT_EQ(names[2].empty(), c.writer.Mode == 1 && c.writer.State <= 3);
    EXPECT_EQ(ReadBytes(t.path / "system.conf").substr(0, 3), "AES");
    std::ofstream(t.path / "id_rsa.pub") << "key";

    ZgCryptStateEntry st = c.reader;
    ZtcpExtRecord rec = Empty();
    EXPECT_EQ(ZgDecryptPackage(st, rec, t.path, {}, 3), c.code) << c.reader.AuthPw << c.reader.Mode;
    EXPECT_EQ(st.State, c.state);
    EXPECT_EQ(rec.InAuth[6].Id, c.loaded ? "user7" : "");
    EXPECT_FALSE(fs::exists(t.path / "encrypt.pwd"));
    EXPECT_FALSE(fs::exists(t.path / "access.pwd"));
    EXPECT_EQ(fs::exists(t.path / "id_rsa03.pub"), c.code == 0);
    EXPECT_FALSE(fs::exists(t.path / "id_rsa.pub"));
    if (c.code == 0) {
      EXPECT_EQ(ReadBytes(t.path / "system.conf").substr(0, 9), "filever=1");
      EXPECT_EQ(fs::status(t.path / "system.conf").permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write);
    }
  }
}

TEST(ZgPkgCrypt, DamagedOrIncompletePackages) {
  struct Case {
    const char* what;
    std::int32_t code;
  };
  const Case cases[] = {
      {"text", 30004}, {"encrypt", 30002}, {"access", 30003}, {"noencrypt", 30009}, {"notext", 30008},
  };
  for (const Case& c : cases) {
    testing::TempFolder t("zgpkg");
    std::array<std::string, 3> names;
    ASSERT_EQ(MakePackage(t.path, {2, 0, "acc", "", "pw", ""}, names), 0);
    const std::string w = c.what;
    auto flip = [&](const char* n) {
      std::string s = ReadBytes(t.path / n);
      s[s.size() / 2] ^= 0x55;
      WriteBytes(t.path / n, s);
    };
    if (w == "text") flip("system.conf");
    if (w == "encrypt") flip("encrypt.pwd");
    if (w == "access") flip("access.pwd");
    if (w == "noencrypt") fs::remove(t.path / "encrypt.pwd");
    if (w == "notext") fs::remove(t.path / "system.conf");
    ZgCryptStateEntry st{2, 7, "acc", "", "pw", ""};
    ZtcpExtRecord rec = Empty();
    rec.InAuth[0] = {kInAuthUsed, "before", ""};
    EXPECT_EQ(ZgDecryptPackage(st, rec, t.path, {}, 3), c.code) << w;
    EXPECT_EQ(st.State, 0) << w;
    EXPECT_EQ(rec.InAuth[0].Id, "before") << w;
  }
}

TEST(ZgPkgCrypt, SetupFileCompanionsLeaveNoPlainText) {
  testing::TempFolder work("zgpkg");
  testing::TempFolder site("zgpkg-site");
  const fs::path setup = site.path / "a.cfg5";
  const ZgCryptStateEntry st{2, 0, "acc", "", "pw", ""};
  std::array<std::string, 3> names;
  ASSERT_EQ(ZgEncryptPackage(st, Sample(), work.path, setup, 3, names), 0);
  EXPECT_EQ(names[0], (site.path / "a-system03.conf").string());
  EXPECT_EQ(names[1], (site.path / "a-encrypt03.pwd").string());
  EXPECT_EQ(names[2], (site.path / "a-access03.pwd").string());
  EXPECT_TRUE(fs::is_empty(work.path));
  EXPECT_EQ(ReadBytes(names[0]).substr(0, 3), "AES");

  ZgCryptStateEntry reader = st;
  ZtcpExtRecord rec = Empty();
  EXPECT_EQ(ZgDecryptPackage(reader, rec, work.path, setup, 3), 0);
  EXPECT_EQ(reader.State, 3);
  EXPECT_EQ(rec.InAuth[6].Password, "secret7");
  EXPECT_TRUE(fs::is_empty(work.path));
}

TEST(ZgPkgCrypt, EncryptionFailuresSendNothing) {
  testing::TempFolder t("zgpkg");
  std::array<std::string, 3> names;
  // No password: nothing can be encrypted, the plain work files go.
  EXPECT_EQ(MakePackage(t.path, {1, 0, "", "", "", ""}, names), 30005);
  EXPECT_EQ(names, (std::array<std::string, 3>{}));
  EXPECT_FALSE(fs::exists(t.path / "system.conf"));
  EXPECT_FALSE(fs::exists(t.path / "encrypt.pwd"));
  // Mode 0: nothing made.
  EXPECT_EQ(MakePackage(t.path, {0, 0, "", "", "", ""}, names), 0);
  EXPECT_EQ(names, (std::array<std::string, 3>{}));
  EXPECT_EQ(ReadBytes(t.path / "system.conf").substr(0, 9), "filever=1");
}

}  // namespace
}  // namespace kiptel

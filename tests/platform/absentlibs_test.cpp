// Built with names of libcrypto, libzip and libsqlite3 that no system has
// (CMakeLists.txt): without its library every function fails as it fails
// for a broken input, says why where it carries a message, and changes no
// file. Nothing crashes and nothing reports success.
#include "app/services/accesscode.h"
#include "app/sheets/optreport.h"
#include "platform/aescrypt.h"
#include "platform/zipfile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// Files present before a call and the bytes they must still hold after it.
class Folder {
 public:
  const fs::path& path() const { return folder_.path; }
  fs::path Put(const std::string& name, const std::string& bytes) {
    WriteBytes(path() / name, bytes);
    return path() / name;
  }
  // Names and bytes of everything in the folder (a subfolder by its name alone).
  std::vector<std::pair<std::string, std::string>> Contents() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : fs::directory_iterator(path()))
      out.emplace_back(e.path().filename(), e.is_directory() ? "" : ReadBytes(e.path()));
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  TempFolder folder_{"absentlibs"};
};

// An AES Crypt image whose every length is right (no extension, empty
// payload), so that only the cryptography is left to fail.
Bytes WellFormedAesImage() {
  Bytes image = {'A', 'E', 'S', 2, 0, 0, 0};
  image.resize(image.size() + 16 + 48 + 32 + 1 + 32, 0);
  return image;
}

TEST(AbsentLibs, AesCryptFailsAsCryptoErrorAndNamesTheLibrary) {
  Folder dir;
  const Bytes image = WellFormedAesImage();
  const fs::path source = dir.Put("key.aes", std::string(image.begin(), image.end()));
  const fs::path target = dir.Put("key.cfg", "previous plain text");
  const auto before = dir.Contents();

  struct Row {
    const char* what;
    std::function<AesCryptStatus()> call;
  };
  Bytes out = {1, 2, 3};
  const Row rows[] = {
      {"encrypt", [&] { return AesCryptEncrypt({'x'}, "1234567", out); }},
      {"decrypt", [&] { return AesCryptDecrypt(image.data(), image.size(), "1234567", out); }},
      {"encrypt to file", [&] { return AesCryptEncryptToFile({'x'}, "1234567", target); }},
      {"decrypt from file", [&] { return AesCryptDecryptFromFile(source, "1234567", out); }},
      {"decrypt file", [&] { return AesCryptDecryptFile(source, target, "1234567"); }},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.call(), AesCryptStatus::CryptoError) << r.what;
    EXPECT_EQ(out, (Bytes{1, 2, 3})) << r.what;
    EXPECT_EQ(dir.Contents(), before) << r.what;
  }
  std::uint8_t key[32] = {};
  EXPECT_FALSE(aescrypt_testing::DerivePasswordKey(image.data() + 7, {'1', 0}, key));

  // What needs no cryptography still tells its own cause.
  const Bytes garbage = {'Z', 'I', 'P'};
  EXPECT_EQ(AesCryptDecrypt(garbage.data(), garbage.size(), "1234567", out), AesCryptStatus::NotAesCrypt);
  EXPECT_EQ(AesCryptEncrypt({'x'}, "", out), AesCryptStatus::BadPassword);

  EXPECT_EQ(std::string(AesCryptStatusText(AesCryptStatus::CryptoError)),
            "cryptographic library failure: libkiptel-absent-crypto.so.0 could not be loaded: "
            "libkiptel-absent-crypto.so.0: cannot open shared object file: No such file or directory");
}

TEST(AbsentLibs, AccessCodeNeitherMatchesNorIsReplaced) {
  // The SHA-256 of "abc", as the older form stores it.
  const std::string legacy = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_TRUE(IsAccessCodeSha256(legacy));
  EXPECT_EQ(AccessCodeSha256("abc"), "");
  EXPECT_EQ(MakeAccessCodeHash(legacy), "");
  EXPECT_FALSE(AccessCodeMatches(legacy, "abc"));
  const std::string stored =
      "pbkdf2-sha256$1$000102030405060708090a0b0c0d0e0f$" + std::string(64, '0');
  EXPECT_TRUE(IsAccessCodeHash(stored));
  EXPECT_FALSE(AccessCodeMatches(stored, "abc"));
}

TEST(AbsentLibs, ZipFailsAsAnArchiveThatCannotBeOpenedOrWritten) {
  Folder dir;
  const Bytes memory = ZipEmptyArchive();
  const fs::path archive = dir.Put("a.zip", std::string(memory.begin(), memory.end()));
  const fs::path dest = dir.path() / "x";
  fs::create_directory(dest);
  const std::vector<std::string> want = {"one.txt"};
  const std::vector<std::pair<std::string, Bytes>> members = {{"one.txt", {'1'}}};
  const auto before = dir.Contents();

  std::vector<ZipEntry> entries = {ZipEntry{"kept", 1, false, false}};
  Bytes out = {9};
  struct Row {
    const char* what;
    std::function<ZipError()> call;
    ZipError error;
  };
  const Row rows[] = {
      {"list", [&] { return ZipList(archive, entries); }, ZipError::Open},
      {"list memory", [&] { return ZipListBuffer(memory, entries); }, ZipError::Open},
      {"read", [&] { return ZipReadMember(archive, "one.txt", 10, out); }, ZipError::Open},
      {"read memory", [&] { return ZipReadMemberFromBuffer(memory, "one.txt", 10, out); }, ZipError::Open},
      {"extract", [&] { return ZipExtract(archive, want, dest, 10); }, ZipError::Open},
      {"extract memory", [&] { return ZipExtractBuffer(memory, want, dest, 10); }, ZipError::Open},
      {"write", [&] { return ZipWrite(archive, members); }, ZipError::Write},
      {"write memory", [&] { return ZipWriteBuffer(members, out); }, ZipError::Write},
      // Refusals that need no library keep their own cause.
      {"unsafe name", [&] { return ZipExtract(archive, std::vector<std::string>{"../up"}, dest, 10); },
       ZipError::Unsafe},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.call(), r.error) << r.what;
    ASSERT_EQ(entries.size(), 1u) << r.what;
    EXPECT_EQ(entries[0].name, "kept") << r.what;
    EXPECT_EQ(out, Bytes{9}) << r.what;
    EXPECT_EQ(dir.Contents(), before) << r.what;
    EXPECT_TRUE(fs::is_empty(dest)) << r.what;
  }
  // An archive without members is fixed bytes: no library needed.
  EXPECT_EQ(ZipWriteBuffer({}, out), ZipError::None);
  EXPECT_EQ(out, ZipEmptyArchive());
}

TEST(AbsentLibs, ParameterDatabaseFailsWithTheReasonAndKeepsItsFiles) {
  Folder dir;
  const fs::path built = dir.path() / "New.db";
  dir.Put("New.sql", "CREATE TABLE OTHER_F (Offset TEXT);");
  const fs::path existing = dir.Put("ComParam.db", "a database the library would have read");
  const auto before = dir.Contents();

  struct Row {
    const char* what;
    std::function<void()> call;
    fs::path db;
  };
  const Row rows[] = {
      {"build", [&] { EnsureParamDb(built); }, built},
      {"write", [&] { WriteOptionTable(existing, OptionFamily::Bsc, {}); }, existing},
      {"read", [&] { ReadOptionTable(existing, OptionFamily::X25); }, existing},
  };
  for (const Row& r : rows) {
    try {
      r.call();
      ADD_FAILURE() << r.what << " reported success";
    } catch (const ParamDbError& e) {
      // The database is built under a scratch name beside its own.
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("cannot open the parameter database " + r.db.string(), 0), 0u) << what;
      EXPECT_TRUE(what.ends_with(": libkiptel-absent-sqlite.so.0 could not be loaded: libkiptel-absent-sqlite.so.0: "
                                 "cannot open shared object file: No such file or directory"))
          << what;
    }
    EXPECT_EQ(dir.Contents(), before) << r.what;
  }
}

}  // namespace
}  // namespace kiptel

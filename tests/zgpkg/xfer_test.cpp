// Package transfer against a stand-in board that keeps the last package and
// journal it was sent and hands them back on a read.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/zgpkg/certdir.h"
#include "app/zgpkg/journal.h"
#include "app/zgpkg/temp.h"
#include "app/zgpkg/xfer.h"
#include "platform/aescrypt.h"
#include "platform/zipfile.h"
#include "tests/support/fake_device.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_raw.h"

namespace kiptel {
namespace {
namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

// Binary mode keeps CR LF and NUL bytes as they are. A file that cannot be opened gives an empty
// vector, not an error.
std::vector<std::uint8_t> FileOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the file is complete when the caller goes on; a failed write goes unreported.
void Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Tests steer the board through its public fields: they set the results to make a transfer fail,
// and read or replace package and journal between calls.
class Board : public testing::FakeDevice {
 public:
  std::vector<std::uint8_t> package;
  std::vector<std::uint8_t> journal;  // the coded journal as the board holds it
  std::int32_t result = 0;            // of the package transfers
  std::int32_t keyResult = 0;
  int sends = 0;
  std::int32_t GetZgSetupData(const std::string& path, std::int16_t, std::int32_t, std::int32_t) override {
    // A failing read leaves no file behind, so the code under test has nothing to unpack.
    if (result == 0) Put(path, package);
    return result;
  }
  std::int32_t SetZgSetupData(const std::string& path, std::int16_t, std::int32_t, std::int32_t) override {
    // The send is counted and the package kept even when result reports a failure. Journal sends
    // do not count here.
    ++sends;
    package = FileOf(path);
    return result;
  }
  std::int32_t CGetCipherKey(std::int32_t& key, std::int16_t) override {
    // A fixed key makes the journal's passphrase predictable for the tests: the text "4242". On
    // failure the caller's key is left untouched.
    if (keyResult == 0) key = 4242;
    return keyResult;
  }
  std::int32_t CRecvJTSFile(const std::string& path, std::int16_t) override {
    Put(path, journal);
    return 0;
  }
  std::int32_t CSendJTSFile(const std::string& path, std::int16_t) override {
    journal = FileOf(path);
    return 0;
  }
  // The members of the last package, by name.
  std::vector<std::string> Members() const {
    std::vector<ZipEntry> entries;
    EXPECT_EQ(ZipListBuffer(package, entries), ZipError::None);
    std::vector<std::string> names;
    for (const ZipEntry& e : entries) names.push_back(e.name);
    return names;
  }
};

class ZgPkgXfer : public ::testing::Test {
 protected:
  // The context points into the fixture and at d, so d must outlive every call made with it. Since
  // crypt, setup and board are shared by the contexts of one test, changes made by one call are
  // still there in the next.
  ZgXferCtx Ctx(ZgPackageData& d) {
    ZgXferCtx c;
    c.device = &board;
    c.tempDir = temp.path / "Temp";
    c.certRoot = temp.path / "Cert";
    c.data = &d;
    c.crypt = &crypt;
    c.setup = &setup;
    c.fixedPassword = kDefaultPackagePassword;
    return c;
  }
  // Only Temp is made here. The Cert folder does not exist until a test or a read creates it.
  void SetUp() override { fs::create_directory(temp.path / "Temp"); }
  static ZgPackageData Data() {
    ZgPackageData d;
    for (auto& r : d.ztcp) {
      InitZtcpRecord(r);
      ClearZtcpRecord(r);
    }
    for (auto& r : d.ztls) InitExpParamTlsRecord(r);
    return d;
  }
  // Checked after transfers, both good and failed, to see that no working file stays behind.
  bool TempEmpty() const { return fs::is_empty(temp.path / "Temp"); }
  Board board;
  SlotLayoutArray layout{};
  SetupState setup{&layout};
  std::array<ZgCryptStateEntry, 16> crypt{};
  testing::TempFolder temp{"zgpkg"};
};

TEST_F(ZgPkgXfer, RoundTripPlainAndEncryptedWithTheJournal) {
  struct Case {
    std::uint8_t mode;
    std::vector<std::string> members;
    std::uint8_t state;
  };
  // The mode picks the password members, not the passwords that happen to be set: mode 1 below has
  // an access password too, yet no access.pwd is packed. The state after a read is the mode plus
  // one.
  const Case cases[] = {{0, {"system.conf"}, 1},
                        {1, {"system.conf", "encrypt.pwd"}, 2},
                        {2, {"system.conf", "encrypt.pwd", "access.pwd"}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    ZgPackageData out = Data();
    crypt[3] = ZgCryptStateEntry{c.mode, 0, "", "authpw99", "", "access99"};
    out.ztcp[3].InAuth[9] = {kInAuthUsed, "u10", "p10"};
    out.journal[3] = {"jkey1234", "ftp1", "ftp2", "fpw1", "fpw2"};
    ASSERT_EQ(ZtcpWritePackage(Ctx(out), 3, 81), 0);
    EXPECT_EQ(board.Members(), c.members);
    EXPECT_TRUE(TempEmpty());
    // The coded journal opens with the decimal text of the agreed key.
    std::vector<std::uint8_t> jts;
    ASSERT_EQ(AesCryptDecrypt(board.journal.data(), board.journal.size(), "4242", jts), AesCryptStatus::Ok);
    EXPECT_EQ(std::string(jts.begin(), jts.end()), JtsText(out.journal[3]));

    ZgPackageData in = Data();
    // The state is reset and the data record is new, so the values checked below must come from
    // the read and not from the write before it.
    crypt[3].State = 0;
    EXPECT_EQ(ZtcpReadPackage(Ctx(in), 3, 81), 0);
    EXPECT_EQ(in.ztcp[3].InAuth[9].Id, "u10");
    EXPECT_EQ(in.journal[3], out.journal[3]);
    EXPECT_EQ(crypt[3].State, c.state);
    EXPECT_TRUE(TempEmpty());
  }
}

TEST_F(ZgPkgXfer, FailuresKeepTheRecordAndSendNothing) {
  ZgPackageData d = Data();
  crypt[3] = ZgCryptStateEntry{};
  ASSERT_EQ(ZtcpWritePackage(Ctx(d), 3, 81), 0);
  const std::vector<std::uint8_t> good = board.package;
  // Changed after the package was sent, so the board's copy lacks "keep". If a failing read
  // applied any of the package, this value would be overwritten.
  d.ztcp[3].InAuth[0] = {kInAuthUsed, "keep", ""};
  d.journal[3].key = "keep1234";

  // The device fails; then its key agreement fails after the package came.
  board.result = 12100;
  EXPECT_EQ(ZtcpReadPackage(Ctx(d), 3, 81), 12100);
  board.result = 0;
  board.keyResult = 1234;
  // The package itself arrived here, but the key error must still fail the whole read. That holds
  // only if the record is changed after the journal step has succeeded too.
  EXPECT_EQ(ZtcpReadPackage(Ctx(d), 3, 81), 1234);
  EXPECT_EQ(d.ztcp[3].InAuth[0].Id, "keep");
  EXPECT_EQ(d.journal[3].key, "keep1234");
  board.keyResult = 0;
  // A journal that does not open under the agreed key.
  board.journal = {'x'};
  EXPECT_EQ(ZtcpReadPackage(Ctx(d), 3, 81), 30004);
  EXPECT_EQ(d.ztcp[3].InAuth[0].Id, "keep");

  // An archive with an unexpected, unsafe member and no package text;
  // garbage instead of an archive.
  const fs::path zip = temp.path / "evil.zip";
  // The archive lies beside Temp, not in it, so it does not upset the TempEmpty check. Unpacked
  // inside Temp, "../evil.txt" would land in the parent folder, which is where the check after the
  // loop looks.
  testing::RawArchive(zip, {{"../evil.txt", false}, {"system.conf", true}});
  for (const std::vector<std::uint8_t>& p : {FileOf(zip.string()), std::vector<std::uint8_t>{'n', 'o', 'z'}}) {
    board.package = p;
    EXPECT_EQ(ZtcpReadPackage(Ctx(d), 3, 8), 30008);
    EXPECT_EQ(d.ztcp[3].InAuth[0].Id, "keep");
    EXPECT_TRUE(TempEmpty());
  }
  EXPECT_FALSE(fs::exists(temp.path / "evil.txt"));

  // Encryption asked for without a password: reported, nothing sent.
  board.package = good;
  const int sends = board.sends;
  crypt[3] = ZgCryptStateEntry{1, 0, "", "", "", ""};
  EXPECT_EQ(ZtcpWritePackage(Ctx(d), 3, 8), 30005);
  // The missing password must be noticed before the device call, since the board counts a send
  // whatever its result.
  EXPECT_EQ(board.sends, sends);
  EXPECT_TRUE(TempEmpty());
}

TEST_F(ZgPkgXfer, JournalThatCannotBeEncryptedIsNotSent) {
  // The encryption finds no random bytes; the coded journal is longer than
  // the 2,048 bytes its one block carries (the library would cut it).
  struct Case {
    const char* why;
    bool noRandom;
    std::size_t passwordBytes;
  };
  // In the second case the password alone fills the 2,048 bytes, so the other journal values push
  // the text over the limit.
  const Case cases[] = {{"no random bytes", true, 4}, {"over one block", false, 2048}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ZgPackageData d = Data();
    crypt[3] = ZgCryptStateEntry{};  // the package goes plain; only the journal is encrypted
    d.journal[3] = {"jkey1234", "ftp1", "ftp2", std::string(c.passwordBytes, 'p'), "fpw2"};
    // A known old journal makes an unwanted send visible, even one of an empty file.
    board.journal = {'o', 'l', 'd'};
    const int sends = board.sends;
    if (c.noRandom) aescrypt_testing::SetRandomSource([](std::uint8_t*, std::size_t) { return false; });
    EXPECT_EQ(ZtcpWritePackage(Ctx(d), 3, 81), 30005);
    // The random source is global and would stay broken for later cases and tests. The checks
    // between setting and resetting it are EXPECT, not ASSERT, so a failure cannot skip this line.
    aescrypt_testing::SetRandomSource({});
    // The package goes out before the journal is encrypted. After this error the board therefore
    // holds the new package together with its old journal.
    EXPECT_EQ(board.sends, sends + 1);
    EXPECT_EQ(board.journal, (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_TRUE(TempEmpty());
  }
}

TEST_F(ZgPkgXfer, TestMenuMovesSlot13sPackageUnread) {
  // The plain fake device is used in place of Board because it logs its calls, and the log is what
  // this test compares.
  testing::FakeDevice dev;
  ZgPackageData d = Data();
  ZgXferCtx c = Ctx(d);
  c.device = &dev;
  EXPECT_EQ(ZgTestRecv(c), 0);
  EXPECT_EQ(ZgTestSend(c), 0);
  // An ASSERT, because the lines below index into the call list.
  ASSERT_EQ(dev.Names(), (std::vector<std::string>{"GetZgSetupData", "SetZgSetupData"}));
  EXPECT_EQ(dev.calls()[0].slot, 13);
  const std::string path = (temp.path / "Temp" / "ExParamete.tmp").string();
  // For the send, the fake logged the path it was given as the call's data, so this shows which
  // file was handed over.
  EXPECT_EQ(std::string(dev.calls()[1].data.begin(), dev.calls()[1].data.end()), path);
}

TEST_F(ZgPkgXfer, PublicKeyOfThePackageStaysForTheSlot) {
  std::vector<std::uint8_t> archive;
  const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members{
      {"system.conf", {'f', 'i', 'l', 'e', 'v', 'e', 'r', '=', '1', '\n'}}, {"id_rsa.pub", {'k'}}};
  ASSERT_EQ(ZipWriteBuffer(members, archive), ZipError::None);
  board.package = archive;
  ZgPackageData d = Data();
  EXPECT_EQ(ZtcpReadPackage(Ctx(d), 4, 8), 0);
  // The key file is kept under a name with the two-digit slot number, slot 4 giving id_rsa04.pub,
  // so keys of different slots do not overwrite each other. Temp is therefore not empty after this
  // read.
  EXPECT_EQ(ReadBytes(temp.path / "Temp" / "id_rsa04.pub"), "k");
  EXPECT_FALSE(fs::exists(temp.path / "Temp" / "id_rsa.pub"));
}

TEST_F(ZgPkgXfer, CustomProtocolTextAndRestartRequests) {
  ZgPackageData d = Data();
  d.cusText[5] = {"a=1", "", "b=2"};
  board.result = 5;
  EXPECT_EQ(ZtcpWritePackage(Ctx(d), 5, 82), 5);
  // A failed send for slot 5 sets the flag at index 15 and leaves index 5 alone; the slot's own
  // flag is set once the send succeeds.
  EXPECT_EQ(setup.RestartRequest[15], kFlagSet);
  EXPECT_EQ(setup.RestartRequest[5], 0);
  board.result = 0;
  EXPECT_EQ(ZtcpWritePackage(Ctx(d), 5, 82), 0);
  EXPECT_EQ(setup.RestartRequest[5], kFlagSet);
  d.cusText[5].clear();
  EXPECT_EQ(ZtcpReadPackage(Ctx(d), 5, 82), 0);
  // Read back, each line with its line end (the empty line is not sent).
  EXPECT_EQ(d.cusText[5], (std::vector<std::string>{"a=1", "b=2", ""}));
}

TEST_F(ZgPkgXfer, TlsPackageCarriesTheCertificateFolders) {
  for (const bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted);
    ZgPackageData out = Data();
    crypt[13] = encrypted ? ZgCryptStateEntry{1, 0, "", "authpw99", "", ""} : ZgCryptStateEntry{};
    ZtlsExtRecord& r = out.ztls[13];
    r.Crl[0] = {"http://crl.example/a.crl", 30, 1};
    // The suite is set for the first certificate block only, but the check after the read finds it
    // in block 1. One list from the package fills both blocks.
    r.ServerCertBlocks[0].Suites[0] = {"TLS_AES_128_GCM_SHA256", -1};
    r.Remote[4] = {5, "0312", {10, 0, 0, 5}, "5020", 1};
    const CertFolders f = CertFoldersOf(temp.path / "Cert", 13);
    ASSERT_TRUE(MakeUnitCertFolder(f, temp.path / "Cert"));
    WriteBytes(f.scert1 / "server.pem", "server");
    WriteBytes(f.ccert1 / "client.pem", "client");
    ASSERT_EQ(ZtlsWritePackage(Ctx(out), 13), 0);
    const std::vector<std::string> members = board.Members();
    EXPECT_EQ(members.front(), "system.conf");
    EXPECT_EQ(members.back(), "cert.zip");
    // Encryption adds encrypt.pwd between system.conf and cert.zip, which makes three members in
    // place of two.
    EXPECT_EQ(members.size(), encrypted ? 3u : 2u);
    EXPECT_TRUE(TempEmpty());
    EXPECT_FALSE(fs::exists(f.rcert / "CRL.txt"));  // the texts travel inside the archive only

    // A fresh program reads it back into an emptied certificate folder.
    RemoveTreeNoFollow(f.slot);
    ZgPackageData in = Data();
    crypt[13].State = 0;
    ASSERT_EQ(ZtlsReadPackage(Ctx(in), 13), 0);
    EXPECT_EQ(in.ztls[13].Crl[0].Url, "http://crl.example/a.crl");
    EXPECT_EQ(in.ztls[13].Crl[0].Interval, 30);
    EXPECT_EQ(in.ztls[13].ServerCertBlocks[1].Suites[0].SuiteName, "TLS_AES_128_GCM_SHA256");
    EXPECT_EQ(in.ztls[13].Remote[4].Address, (Octets{10, 0, 0, 5}));
    EXPECT_EQ(ReadBytes(f.scert1 / "server.pem"), "server");
    EXPECT_EQ(ReadBytes(f.ccert1 / "client.pem"), "client");
    EXPECT_FALSE(fs::exists(f.rcert / "CRL.txt"));
    EXPECT_FALSE(fs::exists(f.scert2 / "CipherSuites.txt"));
    // The second server certificate folder held no files, yet it must exist again after the read.
    EXPECT_TRUE(fs::is_directory(f.scert2));
    EXPECT_EQ(crypt[13].State, encrypted ? 2 : 1);
    EXPECT_TRUE(TempEmpty());
  }
}

TEST_F(ZgPkgXfer, HostileCertificateArchiveIsRefusedWhole) {
  const CertFolders f = CertFoldersOf(temp.path / "Cert", 2);
  ASSERT_TRUE(MakeUnitCertFolder(f, temp.path / "Cert"));
  WriteBytes(f.rcert / "old.pem", "old");
  // Three of the cases put an acceptable member before the bad one. A reader that checks while
  // unpacking would already have written ca.pem when it met the bad name, so the names must be
  // checked before anything is stored.
  const std::vector<std::vector<std::pair<std::string, bool>>> hostile = {
      {{"Rcert/ca.pem", false}, {"Rcert/link", true}},
      {{"Rcert/ca.pem", false}, {"../../outside.txt", false}},
      {{"Rcert/ca.pem", false}, {"Other/extra.txt", false}},
      {{"/etc/abs.txt", false}},
  };
  for (const auto& entries : hostile) {
    SCOPED_TRACE(entries.back().first);
    const fs::path cert = temp.path / "cert.zip";
    testing::RawArchive(cert, entries);
    std::vector<std::uint8_t> archive;
    const std::string text = "filever=1\n";
    // The package text is valid, so the refusal can only come from the certificate archive.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> members{
        {"system.conf", {text.begin(), text.end()}}, {"cert.zip", FileOf(cert.string())}};
    ASSERT_EQ(ZipWriteBuffer(members, archive), ZipError::None);
    board.package = archive;
    ZgPackageData d = Data();
    // Differs from the default of 8, so a record that was reset or replaced before the refusal
    // would show.
    d.ztls[2].TlsVersion = 3;
    EXPECT_EQ(ZtlsReadPackage(Ctx(d), 2), 30008);
    EXPECT_EQ(d.ztls[2].TlsVersion, 3);
    EXPECT_EQ(ReadBytes(f.rcert / "old.pem"), "old");
    EXPECT_FALSE(fs::exists(f.rcert / "ca.pem"));
    // "../../outside.txt" ends up here when unpacked in a folder directly under Cert, and in Cert
    // itself when unpacked one level deeper, so both places are checked.
    EXPECT_FALSE(fs::exists(temp.path / "outside.txt"));
    EXPECT_FALSE(fs::exists(temp.path / "Cert" / "outside.txt"));
    // Only the slot's folder and nothing beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path / "Cert"), fs::directory_iterator()), 1);
    EXPECT_TRUE(TempEmpty());
  }
}

TEST_F(ZgPkgXfer, TlsArchiveOfParameterMode) {
  ZgPackageData d = Data();
  d.ztls[1].ClientAuth = 0;
  std::vector<std::uint8_t> archive;
  // The archive comes back as bytes in memory; the test stores it itself, outside Temp, before
  // reading it from a path.
  ASSERT_EQ(ZtlsMakeArchive(Ctx(d), 1, archive), 0);
  const fs::path exp = temp.path / "slot.exp";
  Put(exp.string(), archive);
  ZgPackageData in = Data();
  EXPECT_EQ(ZtlsReadArchive(Ctx(in), 1, exp), 0);
  EXPECT_EQ(in.ztls[1].ClientAuth, 0);
  // A file that does not exist gives the same 30008 as an archive that cannot be used, so callers
  // cannot tell the two apart by the code.
  EXPECT_EQ(ZtlsReadArchive(Ctx(in), 1, temp.path / "missing.exp"), 30008);
  EXPECT_EQ(board.calls().size(), 0u);  // parameter mode never talks to the device
}

}  // namespace
}  // namespace kiptel

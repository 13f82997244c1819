// Journal window work: the password, the transfer request per connection,
// and the decryption of a journal file with its messages.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/deviceops/journal.h"
#include "platform/aescrypt.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

using testing::FakeDevice;
using testing::FakeUi;
using testing::TempFolder;

// Checks the journal work against a fake device and fake dialogs: how the password is built from a
// key, which device calls a transfer request makes, and what decryption writes, returns and
// reports. The decryption tests encrypt their own input with the same password function, so only
// the password case here, with its literal texts, pins the password's form. The tests after it
// share a fixture that sets up slot 4 and supplies its key.
TEST(JournalPasswordText, KeyThenFillCutTo32) {
  struct Case {
    std::string key, expected;
  } cases[] = {
      {"", " QWERTYUIOPASDFGHJKLZXCVBNM"},
      {"ABCDE", "ABCDE QWERTYUIOPASDFGHJKLZXCVBNM"},
      {"0123456789", "0123456789 QWERTYUIOPASDFGHJKLZX"},
      {std::string(40, 'k'), std::string(32, 'k')},
  };
  for (const auto& c : cases) EXPECT_EQ(JournalPassword(c.key), c.expected) << c.key;
  // A two-byte character counts as one character and is kept whole.
  const std::string wide = std::string(31, 'a') + "\x82\xA0" + "zz";
  // 31 letters and one two-byte character make 32 characters in 33 bytes, so a cut at 32 bytes
  // would split the last character; only "zz" goes.
  EXPECT_EQ(JournalPassword(wide), std::string(31, 'a') + "\x82\xA0");
}

// Slot 4 is the current slot, with board code 81 and a LAN address of its own. The key source
// reads `key` at each call, so a test changes the slot's key by assigning the member; other slots
// get an empty key.
class JournalFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    App().CurSlot = 4;
    App().ini.SlotTable[4].itejun = 81;
    App().ini.SlotLanAddr[4] = LanAddr{{10, 0, 0, 4}, 999};
    JournalCipherKeySource() = [this](std::int16_t slot) { return slot == 4 ? key : std::string(); };
  }
  void TearDown() override {
    // The key source holds a pointer to this fixture, so it must be dropped before the fixture is
    // destroyed.
    JournalCipherKeySource() = nullptr;
    ResetAppState();
  }
  std::string Path(const std::string& name) const { return (tmp.path / name).string(); }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the next step reads it.
  void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  FakeUi ui;
  FakeDevice dev;
  TempFolder tmp{"devdlg-journal"};
  std::string key = "K3y-0f-Slot4";
};

// Over LAN the request is wrapped in StartLan and EndLan; otherwise the single serial call goes
// out with the slot number. A device error comes back unchanged as the result.
TEST_F(JournalFixture, TransferRequestPerConnection) {
  App().ConnIsLan = -1;
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_EQ(RequestJournalTransmit(App()), 0);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartLan", "LReqJournalTransmit", "EndLan"}));
  EXPECT_EQ(dev.calls().at(0).addr, App().ini.SlotLanAddr[4]);
  EXPECT_EQ(ui.dialogs.messages().at(0).title, App().AppTitle);
  dev.Clear();

  App().ConnIsLan = 0;
  dev.Return("CReqJournalTransmit", 6822);
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_EQ(RequestJournalTransmit(App()), 6822);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"CReqJournalTransmit"}));
  EXPECT_EQ(dev.calls().at(0).slot, 4);
  EXPECT_NE(ui.dialogs.messages().at(1).text.find("6822"), std::string::npos);
  dev.Clear();

  App().ConnIsLan = -1;
  // When StartLan fails, neither the request nor EndLan may follow.
  dev.Return("StartLan", 336);
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_EQ(RequestJournalTransmit(App()), 336);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartLan"}));
  dev.Clear();

  App().ini.SlotTable[4].itejun = 8;  // not a journal board: nothing at all
  EXPECT_EQ(RequestJournalTransmit(App()), -1);
  EXPECT_TRUE(dev.calls().empty());
}

TEST_F(JournalFixture, DecryptsWithTheSlotPassword) {
  const std::string plain = "journal record 1\r\njournal record 2\r\n";
  const std::string enc = Path("coded journal.bin");  // blanks in names are fine
  const std::string dec = Path("plain journal.zip");
  ASSERT_EQ(AesCryptEncryptToFile(std::vector<std::uint8_t>(plain.begin(), plain.end()), JournalPassword(key), enc),
            AesCryptStatus::Ok);
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_EQ(DecryptJournalFile(App(), enc, dec), JournalDecryptResult::Done);
  EXPECT_EQ(Read(dec), plain);
  // "ｼﾞｬｰﾅﾙﾌｧｲﾙを復号しました。"
  EXPECT_EQ(ui.dialogs.messages().at(0).text,
            "\xBC\xDE\xAC\xB0\xC5\xD9\xCC\xA7\xB2\xD9\x82\xF0\x95\x9C\x8D\x86\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42");
}

TEST_F(JournalFixture, WrongKeyFailsAndLeavesAnOldOutputAlone) {
  const std::string enc = Path("j.bin"), dec = Path("out.zip");
  // Encrypted under another key's password, so the fixture's key cannot open it.
  ASSERT_EQ(AesCryptEncryptToFile({1, 2, 3}, JournalPassword("other key"), enc), AesCryptStatus::Ok);
  Write(dec, "previous");
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_EQ(DecryptJournalFile(App(), enc, dec), JournalDecryptResult::Failed);
  EXPECT_EQ(Read(dec), "previous");
  // A file that is no journal at all.
  Write(enc, "not encrypted");
  // With the old output gone, the check below shows that a failed run creates none.
  std::filesystem::remove(dec);
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_EQ(DecryptJournalFile(App(), enc, dec), JournalDecryptResult::Failed);
  EXPECT_FALSE(std::filesystem::exists(dec));
}

TEST_F(JournalFixture, MissingInputsAreToldInOrder) {
  const std::string enc = Path("j.bin");
  struct Case {
    std::string enc, dec, key;
    JournalDecryptResult expected;
  } cases[] = {
      {Path("missing.bin"), "", "k", JournalDecryptResult::NoInput},  // before the output name is looked at
      {"", Path("o"), "k", JournalDecryptResult::NoInput},
      {tmp.path.string(), Path("o"), "k", JournalDecryptResult::NoInput},  // a folder is no file
      {enc, "", "k", JournalDecryptResult::NoOutput},
      {enc, Path("o"), "", JournalDecryptResult::NoKey},
  };
  // The input must exist for the last two cases to get past the input check and reach the output
  // name and the key.
  Write(enc, "x");
  for (const auto& c : cases) {
    key = c.key;
    ui.dialogs.ExpectMessage(kAnswerOk);
    EXPECT_EQ(DecryptJournalFile(App(), c.enc, c.dec), c.expected) << c.enc << " " << c.dec;
  }
  EXPECT_FALSE(std::filesystem::exists(Path("o")));
}

}  // namespace
}  // namespace kiptel

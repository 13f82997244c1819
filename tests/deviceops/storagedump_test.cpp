// Storage dump against a scripted device.

#include "app/deviceops/storagedump.h"
#include "app/services/errmsg.h"
#include "tests/deviceops/devops_fixture.h"
#include "tests/support/file_bytes.h"

namespace kiptel::testing {
namespace {

namespace fs = std::filesystem;

// Runs the storage dump against a scripted device and checks the calls it makes, its return code,
// the messages shown and the files left behind. Each test first queues the slot picker's answer
// and the device's replies, then calls SDump or StorageDumpCommand. The fixture's recorded calls
// and the file count in the temporary folder then show what really happened, including that
// failures and cancels leave nothing extra there.
int FileCount(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

using StorageDumpTest = DevOpsTest;

TEST_F(StorageDumpTest, BlocksUpToTheEndMarkFormTheFile) {
  for (int blocks : {1, 4}) {
    // The recorded calls are dropped on each pass, so the counts and indexes below cover one dump
    // only.
    dev.Clear();
    ui.slotPicker.ExpectOk({0});
    std::string expected;
    for (int k = 0; k < blocks; ++k) {
      // Each block has its own fill byte (0x10, 0x11, ...), so a lost, repeated or swapped block
      // changes the file.
      std::vector<std::uint8_t> b(kDumpBlockSize, static_cast<std::uint8_t>(0x10 + k));
      expected.append(b.begin(), b.end());
      dev.Fill("MemSDump", b);
      // The reply of -1 is the end mark, and the block that comes with it still belongs to the
      // file: four blocks answer 0, 0, 0, -1 and all four are expected.
      dev.Return("MemSDump", k + 1 == blocks ? -1 : 0);
    }
    const fs::path path = tmp.path / ("dump" + std::to_string(blocks) + ".nmi");
    auto c = Ctx();
    EXPECT_EQ(SDump(c, path.string()), 0);
    EXPECT_EQ(ReadBytes(path), expected);
    ASSERT_EQ(dev.calls().size(), static_cast<std::size_t>(blocks + 2));
    EXPECT_EQ(dev.calls().front().name, "StartCom");
    EXPECT_EQ(dev.calls().back().name, "EndCom");
    // Call 0 is StartCom, so block k is call k + 1; its first argument grows by 0x80 a block,
    // 0x180 for the fourth.
    for (int k = 0; k < blocks; ++k)
      EXPECT_EQ(dev.calls()[static_cast<std::size_t>(k + 1)].args, (std::vector<std::int32_t>{0x80 * k, 0, 2048}));
  }
  EXPECT_EQ(hooks.results, 2);
  EXPECT_EQ(FileCount(tmp.path), 2);
}

TEST_F(StorageDumpTest, FailureKeepsNoPartialFileAndOldFileStays) {
  const fs::path fresh = tmp.path / "fresh.nmi";
  const fs::path old = tmp.path / "old.nmi";
  WriteBytes(old, "previous");
  for (const fs::path& p : {fresh, old}) {
    ClearDialogs();
    ui.slotPicker.ExpectOk({0});
    // Two good blocks arrive before the error, so the dump fails with data already received.
    dev.Return("MemSDump", 0);
    dev.Return("MemSDump", 0);
    dev.Return("MemSDump", 7021);
    auto c = Ctx();
    EXPECT_EQ(SDump(c, p.string()), 7021);
    EXPECT_EQ(Messages(), (std::vector<std::string>{GetErrMsg(7021)}));
  }
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_EQ(ReadBytes(old), "previous");
  // Only old.nmi may remain; a leftover work file under any name would raise the count.
  EXPECT_EQ(FileCount(tmp.path), 1);
}

// A line that cannot be started is ended all the same; a file that cannot be
// written on the PC has its own message.
TEST_F(StorageDumpTest, FailedStartEndsTheLineAndUnwritableFileSaysSo) {
  ui.slotPicker.ExpectOk({0});
  dev.Return("StartCom", 330);
  auto c = Ctx();
  EXPECT_EQ(SDump(c, (tmp.path / "a.nmi").string()), 330);
  ASSERT_EQ(dev.calls().size(), 2u);
  EXPECT_EQ(dev.calls()[1].name, "EndCom");
  EXPECT_EQ(Messages(), (std::vector<std::string>{GetErrMsg(330)}));
  ClearDialogs();
  dev.Clear();
  ui.slotPicker.ExpectOk({0});
  const std::string unwritable = (tmp.path / "no-such-folder" / "a.nmi").string();
  EXPECT_EQ(SDump(c, unwritable), kErrDumpFileWrite);
  // The unwritable path is found before the line is started, so the device sees no call at all.
  EXPECT_TRUE(dev.calls().empty());
  // The folder that is not there is named, not the file.
  EXPECT_EQ(Messages(), (std::vector<std::string>{kDumpFileWriteFailed + "\r\n" + unwritable + "\r\n" +
                                                  (tmp.path / "no-such-folder").string() + "\r\n" +
                                                  Cp("ﾌｫﾙﾀﾞが見つかりません。")}));
  EXPECT_EQ(FileCount(tmp.path), 0);
}

TEST_F(StorageDumpTest, DeviceWithoutEndMarkStopsAtTheEndOfTheAddressSpace) {
  // No MemSDump reply is scripted, so no end mark comes and only the address limit stops the loop.
  ui.slotPicker.ExpectOk({0});
  const fs::path path = tmp.path / "endless.nmi";
  auto c = Ctx();
  EXPECT_EQ(SDump(c, path.string()), kErrDumpNoEnd);
  EXPECT_EQ(dev.calls().size(), 512u + 2u);
  // Index 512 is the last of 512 blocks, since StartCom is index 0: 511 * 0x80 = 0xFF80, and one
  // more step would reach 0x10000.
  EXPECT_EQ(dev.calls()[512].args[0], 0xFF80);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(StorageDumpTest, CommandRefusesLanAndHonoursCancel) {
  App().ConnIsLan = -1;
  auto c = Ctx();
  ui.dialogs.ExpectMessage(kAnswerOk);
  StorageDumpCommand(c);
  EXPECT_EQ(Messages(), (std::vector<std::string>{kLanNotSupported}));
  EXPECT_EQ(ui.dialogs.messages()[0].title, "");

  App().ConnIsLan = 0;
  ClearDialogs();
  ui.dialogs.ExpectFile(std::nullopt);  // dialog cancelled
  StorageDumpCommand(c);
  ui.dialogs.ExpectFile((tmp.path / "x.nmi").string());
  ui.slotPicker.ExpectCancel();  // confirmation cancelled
  StorageDumpCommand(c);
  // Neither the LAN refusal nor either cancel gets as far as the device.
  EXPECT_TRUE(dev.calls().empty());
  EXPECT_EQ(FileCount(tmp.path), 0);
  ASSERT_EQ(ui.dialogs.calls().size(), 2u);
  EXPECT_EQ(ui.dialogs.calls()[0].file.mode, FileDialogMode::Save);
  EXPECT_EQ(ui.dialogs.calls()[0].file.filter, kStorageDumpFilter);
}

}  // namespace
}  // namespace kiptel::testing

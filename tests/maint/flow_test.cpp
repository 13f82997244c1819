// The maintenance window's data commands over the recording fakes.
#include "app/maint/flow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "platform/cp932.h"
#include "tests/maint/test_util.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

using testing::MaintDir;
namespace fs = std::filesystem;
using Log = std::vector<std::string>;

struct RecordingHooks : DefaultsHooks {
  Log log;
  void SetWaitState(Flag16 on) override { log.push_back(on ? "wait-off" : "wait-on"); }
  void ShowBusy(const std::string&) override { log.push_back("busy"); }
  void HideBusy() override { log.push_back("unbusy"); }
  void ProgressStart(std::int16_t total, std::int16_t, const std::string&) override {
    log.push_back("progress " + std::to_string(total));
  }
  void ProgressStep() override { ++steps; }
  void ProgressEnd() override { log.push_back("progress-end"); }
  void ShowResultAndReset() override { log.push_back("results"); }
  int steps = 0;
};

struct Fixture {
  testing::FakeUi ui;
  MaintDir dir{"maintflow", true};
  MaintState st;
  MaintFlags present{}, selected{}, failed{};
  MaintWindowCtx ctx{st, present, selected, failed};
  RecordingHooks hooks;
  int redraws = 0;
  std::vector<int> tabs;

  Fixture() {
    ctx.device.workDir = dir.path;
    ctx.appTitle = "KIPtel";
    ctx.dispForm = [this] { ++redraws; };
    ctx.setTab = [this](int t) { tabs.push_back(t); };
  }
  std::string File(const char* name) const { return (dir.path / name).string(); }
};

// The save writes every archive Temp holds for a Zengin board (the
// archives of the records shown), whatever scope the menu chooses now.
TEST(MaintFlow, SaveMarksSlotsAndWritesSideArchives) {
  Fixture f;
  f.st.HistoryValid[2] = -1;
  f.st.Trace(7, 1) = -1;
  f.present[2] = -1;
  f.ctx.device.protocolCode[9] = 83;
  f.ctx.device.maintInfoScope = -1;
  std::ofstream(f.dir.path / "Temp/LogTrace09.zip") << "PK";
  std::ofstream(f.dir.path / "Temp/InternalInfo09.zip") << "PK";
  f.ui.slotPicker.ExpectOk({0});
  const std::string name = f.File("m.mnt3");
  EXPECT_EQ(MaintDataFileSave(f.ctx, name, f.hooks), 0);
  EXPECT_EQ(f.ui.slotPicker.modes(), std::vector<std::int16_t>{4});
  EXPECT_EQ(fs::file_size(name), MntFileSize(MntFormat::Mnt3, f.ctx.layout, false));
  EXPECT_TRUE(fs::exists(f.File("m-ztm09.zip")));
  EXPECT_TRUE(fs::exists(f.File("m-zts09.zip")));
  EXPECT_FALSE(fs::exists(f.File("m-zcd09.zip")));
  MaintFlags marked{};
  marked[2] = marked[7] = -1;
  EXPECT_EQ(f.selected, marked);
  EXPECT_EQ(f.st.SourceText[2], name);
  EXPECT_EQ(f.st.SourceText[0], "");
  EXPECT_EQ(f.hooks.steps, 15);
  EXPECT_EQ(f.hooks.log, (Log{"busy", "wait-on", "progress 15", "wait-off", "unbusy", "progress-end", "results"}));
}

TEST(MaintFlow, CancelledCommandsChangeNothing) {
  Fixture f;
  EXPECT_EQ(MaintDataFileSave(f.ctx, "", f.hooks), 0);  // dialog cancelled
  f.ui.slotPicker.ExpectCancel();
  EXPECT_EQ(MaintDataFileSave(f.ctx, f.File("x.mnt3"), f.hooks), 0);
  EXPECT_FALSE(fs::exists(f.File("x.mnt3")));
  EXPECT_TRUE(f.hooks.log.empty());
}

// A save that cannot write says so (not that a file could not be read) and
// marks no slot as coming from the file. A new name in a folder that is not
// there: the folder is named, and nothing is said of an old file that never
// was.
TEST(MaintFlow, FailedSaveSaysTheFileCouldNotBeWritten) {
  Fixture f;
  f.st.HistoryValid[2] = -1;
  f.present[2] = -1;
  f.ui.slotPicker.ExpectOk({2});
  f.ui.dialogs.ExpectMessage(kAnswerOk);
  const std::string name = f.File("no-such-folder/m.mnt3");
  EXPECT_EQ(MaintDataFileSave(f.ctx, name, f.hooks), 0);
  ASSERT_EQ(f.ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(f.ui.dialogs.messages()[0].text,
            Utf8ToCp932Lossy("ﾒﾝﾃﾅﾝｽﾌｧｲﾙを書き込めませんでした。\r\n" + name + "\r\n" + f.File("no-such-folder") +
                             "\r\nﾌｫﾙﾀﾞが見つかりません。"));
  EXPECT_FALSE(fs::exists(name));
  EXPECT_EQ(f.selected, MaintFlags{});
  EXPECT_EQ(f.st.SourceText[2], "");
  EXPECT_EQ(f.hooks.log, (Log{"busy", "wait-on", "progress 15", "wait-off", "unbusy", "progress-end"}));
}

TEST(MaintFlow, ReadMissingFileShowsMessage) {
  Fixture f;
  f.ui.dialogs.ExpectMessage(kAnswerOk);
  MaintDataFileRead(f.ctx, f.File("none.mnt3"), f.hooks);
  ASSERT_EQ(f.ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(f.ui.dialogs.messages()[0].text, "\r\x8A\x59\x93\x96\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81\x42\r");
  EXPECT_EQ(f.ui.dialogs.messages()[0].title, "KIPtel");
  EXPECT_TRUE(f.hooks.log.empty());
}

TEST(MaintFlow, ReadRoundTripAndSourceOfCurrentSlotOnly) {
  Fixture f;
  f.st.VersionValid[4] = -1;
  f.st.records[4].SetOpTime(77);
  f.present[4] = -1;
  const std::string name = f.File("A.MNT3");
  ASSERT_EQ(SaveMaintFile(name, f.st, f.present, f.ctx.layout), MntError::None);

  MaintState fresh;
  MaintFlags present{}, selected{}, failed{};
  MaintWindowCtx ctx{fresh, present, selected, failed};
  ctx.curSlot = 4;
  ctx.device.protocolCode[4] = 8;
  int tab = -1;
  ctx.setTab = [&tab](int t) { tab = t; };
  fresh.SourceText[1] = "older";
  f.ui.slotPicker.ExpectOk({});
  MaintDataFileRead(ctx, name, f.hooks);
  EXPECT_EQ(fresh.records[4].OpTime(), 77);
  EXPECT_EQ(present[4], -1);
  EXPECT_EQ(fresh.SourceText[4], name);
  EXPECT_EQ(fresh.SourceText[1], "older");
  EXPECT_EQ(selected[4], -1);
  EXPECT_EQ(tab, kMaintTabHistory);
}

// A file that is no maintenance file is refused before the slot picker,
// and nothing changes.
TEST(MaintFlow, ReadDamagedFileKeepsState) {
  Fixture f;
  const std::string name = f.File("bad.mnt3");
  std::ofstream(name) << "short";
  f.st.records[0].SetOpTime(5);
  f.ui.dialogs.ExpectMessage(kAnswerOk);
  MaintDataFileRead(f.ctx, name, f.hooks);
  EXPECT_TRUE(f.ui.slotPicker.modes().empty());
  ASSERT_EQ(f.ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(f.ui.dialogs.messages()[0].text,
            Utf8ToCp932Lossy("ﾒﾝﾃﾅﾝｽﾌｧｲﾙの形式が正しくありません。\r\n" + name + "\r\nﾌｧｲﾙの形式が正しくありません。"));
  EXPECT_EQ(f.st.records[0].OpTime(), 5);
  EXPECT_EQ(f.redraws, 0);
  EXPECT_TRUE(f.hooks.log.empty());
}

// The archives beside a maintenance file belong to the records read from
// it: the read puts each Zengin board's archives (slot 9) into Temp in
// place of what Temp held there (an earlier device read's), and takes the
// others' out of Temp (slot 3, no board of that kind now; slot 10, whose
// file holds none). A save over the file then leaves every archive that
// stood beside it as it was, also one of a board that keeps none now
// (slot 4); a save under another name writes the board's archives from
// Temp.
TEST(MaintFlow, ASaveKeepsTheArchivesOfTheRecordsReadFromTheFile) {
  Fixture f;
  f.ctx.device.protocolCode[9] = 8;
  f.ctx.device.protocolCode[10] = 81;
  f.present[9] = -1;
  f.st.ErrLogValid[9] = -1;
  const std::string name = f.File("m.mnt3");
  ASSERT_EQ(SaveMaintFile(name, f.st, f.present, f.ctx.layout), MntError::None);
  const std::map<std::string, std::string> beside = {
      {"m-zts09.zip", "internal 9"}, {"m-ztm09.zip", "log 9"}, {"m-ztm04.zip", "log 4"}};
  for (const auto& [file, bytes] : beside) std::ofstream(f.File(file.c_str())) << bytes;
  for (const char* temp : {"Temp/LogTrace09.zip", "Temp/st_dump09.zip", "Temp/LogTrace03.zip", "Temp/LogTrace10.zip"})
    std::ofstream(f.dir.path / temp) << "device";

  f.ui.slotPicker.ExpectOk({});
  MaintDataFileRead(f.ctx, name, f.hooks);
  EXPECT_TRUE(f.ui.dialogs.messages().empty());
  EXPECT_EQ(testing::ReadBytes(f.dir.path / "Temp/LogTrace09.zip"), "log 9");
  EXPECT_EQ(testing::ReadBytes(f.dir.path / "Temp/InternalInfo09.zip"), "internal 9");
  for (const char* gone : {"Temp/st_dump09.zip", "Temp/LogTrace03.zip", "Temp/LogTrace10.zip", "Temp/LogTrace04.zip"})
    EXPECT_FALSE(fs::exists(f.dir.path / gone)) << gone;

  f.ui.slotPicker.ExpectOk({});
  MaintDataFileSave(f.ctx, name, f.hooks);
  for (const auto& [file, bytes] : beside) EXPECT_EQ(testing::ReadBytes(f.File(file.c_str())), bytes) << file;
  EXPECT_FALSE(fs::exists(f.File("m-zcd09.zip")));

  f.ui.slotPicker.ExpectOk({});
  MaintDataFileSave(f.ctx, f.File("n.mnt3"), f.hooks);
  EXPECT_EQ(testing::ReadBytes(f.File("n-ztm09.zip")), "log 9");
  EXPECT_EQ(testing::ReadBytes(f.File("n-zts09.zip")), "internal 9");
  for (const char* none : {"n-zcd09.zip", "n-ztm04.zip", "n-ztm10.zip"}) EXPECT_FALSE(fs::exists(f.File(none))) << none;
}

// An archive beside the file that cannot be taken into Temp is named with
// its cause after the read (which reads the records), and a save over the
// file leaves it where it is: a link whose target is gone (a drive taken
// out), and every archive when Temp is no folder of the program's.
TEST(MaintFlow, AnArchiveTheReadCannotTakeIsToldAndKept) {
  Fixture f;
  f.ctx.device.protocolCode[9] = 8;
  f.present[9] = -1;
  f.st.ErrLogValid[9] = -1;
  f.st.records[9].SetOpTime(9);
  const std::string name = f.File("m.mnt3");
  ASSERT_EQ(SaveMaintFile(name, f.st, f.present, f.ctx.layout), MntError::None);
  std::ofstream(f.File("m-zts09.zip")) << "internal 9";
  fs::create_symlink(f.dir.path / "gone" / "log.zip", f.File("m-ztm09.zip"));
  const std::string keep = "\r\nｱｰｶｲﾌﾞは元の場所に残してあります。別の名前で保存するﾒﾝﾃﾅﾝｽﾌｧｲﾙには書き込みません。";

  MaintState fresh;
  MaintFlags present{}, selected{}, failed{};
  MaintWindowCtx ctx{fresh, present, selected, failed};
  ctx.device = f.ctx.device;
  f.ui.slotPicker.ExpectOk({});
  f.ui.dialogs.ExpectMessage(kAnswerOk);
  MaintDataFileRead(ctx, name, f.hooks);
  ASSERT_EQ(f.ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(f.ui.dialogs.messages()[0].text,
            Utf8ToCp932Lossy("次のｱｰｶｲﾌﾞ(zip)を読み込めませんでした。\r\n" + f.File("m-ztm09.zip") +
                             "\r\nﾘﾝｸ先のﾌｧｲﾙがありません。" + keep));
  EXPECT_EQ(fresh.records[9].OpTime(), 9);
  EXPECT_EQ(testing::ReadBytes(f.dir.path / "Temp/InternalInfo09.zip"), "internal 9");
  EXPECT_FALSE(fs::exists(fs::symlink_status(f.dir.path / "Temp/LogTrace09.zip")));

  f.ui.slotPicker.ExpectOk({});
  MaintDataFileSave(ctx, name, f.hooks);
  EXPECT_TRUE(fs::is_symlink(f.File("m-ztm09.zip")));
  EXPECT_EQ(testing::ReadBytes(f.File("m-zts09.zip")), "internal 9");

  // Temp is a file: nothing goes into it, every archive is named.
  fs::remove_all(f.dir.path / "Temp");
  std::ofstream(f.dir.path / "Temp") << "not a folder";
  f.ui.dialogs.Clear();
  f.ui.slotPicker.ExpectOk({});
  f.ui.dialogs.ExpectMessage(kAnswerOk);
  MaintDataFileRead(ctx, name, f.hooks);
  ASSERT_EQ(f.ui.dialogs.messages().size(), 1u);
  const std::string temp = (f.dir.path / "Temp").string();
  EXPECT_EQ(f.ui.dialogs.messages()[0].text,
            Utf8ToCp932Lossy("次のｱｰｶｲﾌﾞ(zip)を読み込めませんでした。\r\n" + f.File("m-zts09.zip") + "\r\n" + temp +
                             "\r\nﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。\r\n" + f.File("m-ztm09.zip") + "\r\n" +
                             temp + "\r\nﾌｫﾙﾀﾞではありません(ﾌｧｲﾙまたはﾘﾝｸ)。" + keep));
  EXPECT_EQ(testing::ReadBytes(f.dir.path / "Temp"), "not a folder");
  f.ui.slotPicker.ExpectOk({});
  MaintDataFileSave(ctx, name, f.hooks);
  EXPECT_TRUE(fs::is_symlink(f.File("m-ztm09.zip")));
  EXPECT_EQ(testing::ReadBytes(f.File("m-zts09.zip")), "internal 9");
}

// A read the picker's Cancel ends changes nothing: neither the records nor
// Temp's archives.
TEST(MaintFlow, AReadCancelledInThePickerLeavesTemp) {
  Fixture f;
  f.ctx.device.protocolCode[9] = 8;
  const std::string name = f.File("m.mnt3");
  ASSERT_EQ(SaveMaintFile(name, f.st, f.present, f.ctx.layout), MntError::None);
  std::ofstream(f.File("m-ztm09.zip")) << "log 9";
  std::ofstream(f.dir.path / "Temp/LogTrace09.zip") << "device";
  f.st.records[9].SetOpTime(5);
  f.ui.slotPicker.ExpectCancel();
  MaintDataFileRead(f.ctx, name, f.hooks);
  EXPECT_EQ(f.st.records[9].OpTime(), 5);
  EXPECT_EQ(testing::ReadBytes(f.dir.path / "Temp/LogTrace09.zip"), "device");
  EXPECT_TRUE(f.st.ArchivesBeside[9].empty());
  EXPECT_TRUE(f.hooks.log.empty());
}

TEST(MaintFlow, DeviceReadFrame) {
  Fixture f;
  testing::FakeDevice dev;
  f.selected[1] = -1;
  f.ctx.device.connIsLan = true;
  f.ctx.curSlot = 1;
  std::vector<std::uint8_t> image(16384, 0);
  image[0] = 0x04;
  image[1] = 0x50;
  dev.Fill("LGetErrorLogMemDump", image);
  MaintDataKobRead(f.ctx, f.hooks);
  EXPECT_EQ(f.hooks.log,
            (Log{"busy", "wait-on", "progress 4", "wait-off", "unbusy", "progress-end", "results"}));
  EXPECT_EQ(f.redraws, 1);
  EXPECT_EQ(f.tabs, std::vector<int>{0});
  EXPECT_EQ(f.failed, MaintFlags{});
  EXPECT_EQ(f.st.SourceText[1], "KOB");
}

TEST(MaintFlow, DeviceReadPortFailure) {
  Fixture f;
  testing::FakeDevice dev;
  f.selected[1] = -1;
  dev.Return("StartCom", 1201);
  f.ui.dialogs.ExpectMessage(kAnswerOk);  // the result-code message
  MaintDataKobRead(f.ctx, f.hooks);
  EXPECT_EQ(f.hooks.log, (Log{"busy", "wait-on", "progress 4", "wait-off", "unbusy", "progress-end"}));
  EXPECT_EQ(f.redraws, 0);
  EXPECT_EQ(f.ui.dialogs.messages().size(), 1u);
}

}  // namespace
}  // namespace kiptel

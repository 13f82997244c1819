// TAU-FROM load over a scripted device and scripted dialogs.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>
#include <sys/stat.h>

#include "app/services/filecause.h"
#include "app/setupdata/taufrom.h"
#include "tests/setupdata/transfer_fixture.h"
#include "tests/support/temp_folder.h"

namespace kiptel::xfer_test {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Records numbered 1..n (first byte), the rest a pattern.
fs::path FirmwareFile(const fs::path& dir, std::size_t bytes) {
  // The leading number lets a test tell which record was sent. With 1,027-byte records, offset
  // 1027 gives r = 1 and so byte 2, while offset 1 gives the pattern byte 13.
  fs::path p = dir / "tau.bin";
  std::ofstream out(p, std::ios::binary);
  for (std::size_t k = 0; k < bytes; ++k) {
    const std::size_t r = k / kTauRecordSize;
    out.put(static_cast<char>(k % kTauRecordSize == 0 ? r + 1 : (k * 13) & 0xFF));
  }
  return p;
}

// Starts from a state in which LoadTauFrom may run: LAN connection, slot 4 current and selected.
// tau is built before the constructor body runs, and tests change app and setup later still, so
// they count on tau seeing those changes.
struct TauEnv : TransferEnv {
  kiptel::testing::TempFolder folder{"kiptel-tau"};
  TauFromCtx tau{app, setup, &dev, hooks, &ui.dialogs};
  TauEnv() {
    app.ConnIsLan = -1;
    app.CurSlot = 4;
    app.AppTitle = "title";
    // This folder is not created here; the tests only compare it as the file dialog's initial
    // folder.
    app.paths.PgmDir = folder.path / "Pgm";
    setup.SlotSelected[4] = kFlagSet;
  }
  // Channel 0's block of an INS direct-connection board, then the channel's own block.
  void InsBoard(std::uint8_t b371 = 0) {
    // Bytes 370 and 371 are what the board check depends on here: 1 and 0 pass, 1 and 1 are
    // refused. Only channel 0's block is queued, so a test that goes on to save a channel queues
    // that block with a second Fill, after this one.
    std::vector<std::uint8_t> ch0(kTauBlockSize, 0);
    ch0[370] = 1;
    ch0[371] = b371;
    dev.Fill("LGetComData", ch0);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& m : ui.dialogs.messages()) out.push_back(m.text);
    return out;
  }
};

TEST(TauFrom, NothingHappensOverSerialOrForAnUnselectedSlot) {
  // One condition fails per pass: first serial with the slot selected, then LAN with the slot
  // cleared. Neither can hide behind the other.
  for (bool lan : {false, true}) {
    TauEnv e;
    e.app.ConnIsLan = lan ? -1 : 0;
    if (lan) e.setup.SlotSelected[4] = kFlagClear;
    LoadTauFrom(e.tau, -1, 4, 0);
    EXPECT_TRUE(e.dev.calls().empty());
    EXPECT_TRUE(e.ui.dialogs.calls().empty());
  }
}

TEST(TauFrom, RefusesABoardThatIsNotInsDirect) {
  TauEnv e;
  e.InsBoard(1);
  e.ui.dialogs.ExpectMessage(kAnswerOk);
  LoadTauFrom(e.tau, -1, 4, 0);
  // The board is checked before a file is asked for, and the connection is closed on refusal too.
  EXPECT_EQ(e.dev.Names(), (Names{"StartLan", "LGetComData", "EndLan"}));
  EXPECT_EQ(e.Texts(), Names{kTauNotInsDirect});
  EXPECT_EQ(e.ui.dialogs.messages()[0].icon, MsgIcon::Exclamation);
  EXPECT_EQ(e.ui.dialogs.messages()[0].title, "title");
}

// A file that cannot be a firmware image is refused before any device step,
// with its name and cause: a length that is no whole number of records, more
// records than are taken, and names that are no regular file (a FIFO is not
// waited on).
TEST(TauFrom, FileThatIsNoFirmwareImageIsRefusedBeforeAnythingIsSent) {
  // Makers rather than paths, because each pass has its own temporary folder and the file must be
  // created inside it. The first one, 2,055 bytes, is two records of 1,027 plus one stray byte.
  const std::function<fs::path(const fs::path&)> files[] = {
      [](const fs::path& dir) { return FirmwareFile(dir, 2055); },
      [](const fs::path& dir) {
        const fs::path p = dir / "huge.bin";
        std::ofstream(p, std::ios::binary).close();
        fs::resize_file(p, kTauMaxFileSize + kTauRecordSize);  // sparse: nothing is written
        return p;
      },
      [](const fs::path& dir) {
        // Opening a FIFO for reading normally blocks until a writer appears, so a load that simply
        // opened it would hang this test instead of failing it.
        const fs::path p = dir / "fifo.bin";
        EXPECT_EQ(mkfifo(p.c_str(), 0600), 0);
        return p;
      },
      [](const fs::path& dir) {
        fs::create_directories(dir / "folder.bin");
        return dir / "folder.bin";
      },
  };
  for (const auto& make : files) {
    TauEnv e;
    const fs::path chosen = make(e.folder.path);
    // With 0 as the second argument the load asks this question instead of checking the board, so
    // the device list must stay wholly empty below.
    e.ui.dialogs.ExpectMessage(kAnswerYes);  // the service menu's question
    e.ui.dialogs.ExpectFile(chosen.string());
    e.ui.dialogs.ExpectMessage(kAnswerOk);
    LoadTauFrom(e.tau, 0, 4, 0);
    EXPECT_TRUE(e.dev.calls().empty()) << chosen;
    const Names texts = e.Texts();
    ASSERT_EQ(texts.size(), 2u) << chosen;
    EXPECT_EQ(texts[0], kTauAskStart);
    // rfind with position 0 is a prefix test. The cause after the last line break differs from
    // file to file and is left uncompared.
    EXPECT_EQ(texts[1].rfind(kTauBadFile + "\r\n" + chosen.string() + "\r\n", 0), 0u) << chosen;
    EXPECT_EQ(e.ui.dialogs.messages()[0].defaultButton, 1);
    // calls() counts file dialogs as well as messages, so the file dialog is entry 1 here, between
    // the two messages.
    const auto& file = e.ui.dialogs.calls()[1].file;
    EXPECT_EQ(file.filter, kTauFileFilter);
    EXPECT_EQ(file.initialFolder, (e.folder.path / "Pgm").string());
  }
}

// A file without a record would load nothing: it is refused before any
// device step, with the file and its cause, never reported done.
TEST(TauFrom, FileWithoutARecordIsRefusedWithItsNameAndCause) {
  for (Flag16 check : {Flag16{-1}, Flag16{0}}) {
    TauEnv e;
    const fs::path chosen = FirmwareFile(e.folder.path, 0);
    if (check == -1) e.InsBoard();
    e.ui.dialogs.AnswerAllMessages(kAnswerYes);
    e.ui.dialogs.ExpectFile(chosen.string());
    LoadTauFrom(e.tau, check, 4, 0);
    // With -1 the board check has already opened and closed a connection when the file is refused;
    // those three calls are allowed, and nothing may follow them.
    const Names before = check == -1 ? Names{"StartLan", "LGetComData", "EndLan"} : Names{};
    EXPECT_EQ(e.dev.Names(), before) << check;
    const std::string refusal = FileFailureMessage(kTauBadFile, chosen, Failure(FileCause::Empty));
    EXPECT_EQ(e.Texts(), check == -1 ? Names{refusal} : (Names{kTauAskStart, refusal})) << check;
    EXPECT_EQ(e.ui.dialogs.messages().back().icon, MsgIcon::Exclamation);
  }
}

// The load sends the image as it was read when it was checked: a file
// rewritten once the device work has begun plays no part.
TEST(TauFrom, FileChangedAfterItsCheckDoesNotReachTheBoard) {
  // ShowBusy serves as the signal that device work has begun. The replacement has three records
  // starting with 0xEE, so a load that read the file again would show up in both the number of
  // sends and their first bytes.
  struct RewritingHooks : RecordingHooks {
    fs::path file;
    void ShowBusy(const std::string& text) override {
      RecordingHooks::ShowBusy(text);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(3 * kTauRecordSize, '\xEE');
    }
  };
  TauEnv e;
  RewritingHooks hooks;
  hooks.file = FirmwareFile(e.folder.path, 2 * kTauRecordSize);
  // e.tau is bound to the plain recording hooks, so the rewriting ones need a context of their
  // own.
  TauFromCtx tau{e.app, e.setup, &e.dev, hooks, &e.ui.dialogs};
  e.InsBoard();
  e.dev.Fill("LGetComData", std::vector<std::uint8_t>(kTauBlockSize, 0x41));
  e.ui.dialogs.ExpectFile(hooks.file.string());
  e.ui.dialogs.AnswerAllMessages(kAnswerOk);
  LoadTauFrom(tau, -1, 4, 0);
  const auto sent = e.Calls("LSetProgLoad");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].data.at(0), 1);
  EXPECT_EQ(sent[1].data.at(0), 2);
  EXPECT_EQ(e.Texts().back(), kTauDone);
}

// One scripted run. An empty results list leaves the sends to the scripted device's default, which
// counts as accepted; sends counts attempts, repeats included, not records.
struct LoadCase {
  const char* name;
  std::size_t fileBytes;
  std::vector<std::vector<std::uint8_t>> results;  // result bytes of each LSetProgLoad
  std::int32_t restoreRc;
  int sends;
  bool done;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class TauLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(TauLoad, SavesLoadsAndRestoresTheChannel) {
  const LoadCase& c = GetParam();
  TauEnv e;
  const auto file = FirmwareFile(e.folder.path, c.fileBytes);
  e.InsBoard();
  const auto saved = Pattern(kTauBlockSize, 0x41);
  e.dev.Fill("LGetComData", saved);
  // Return values are used in order: the first write puts the load setting in place, the second is
  // the restore, whose result the case chooses.
  e.dev.Return("LSetComData", 0);
  e.dev.Return("LSetComData", c.restoreRc);
  for (const auto& r : c.results) e.dev.Fill("LSetProgLoad", r);
  e.ui.dialogs.ExpectFile(file.string());
  e.ui.dialogs.AnswerAllMessages(kAnswerOk);

  LoadTauFrom(e.tau, -1, 4, 2);

  // Channel 2 ("CH3"): the blocks of channel 2, channel number 3 with each record.
  const auto gets = e.Calls("LGetComData");
  // The first read is the board check on channel 0, the second saves the block of the channel
  // being loaded.
  ASSERT_EQ(gets.size(), 2u);
  EXPECT_EQ(gets[0].args[0], 0);
  EXPECT_EQ(gets[1].args[0], 2);
  const auto sets = e.Calls("LSetComData");
  ASSERT_EQ(sets.size(), 2u);
  auto load = saved;
  ApplyTauLoadSetting(std::span<std::uint8_t, kTauBlockSize>(load.data(), kTauBlockSize));
  EXPECT_EQ(sets[0].args, (std::vector<std::int32_t>{2, 0}));
  EXPECT_EQ(sets[0].data, load);
  auto restore = saved;
  // The restore is not an exact copy of what was read: bit 0 of byte 12 goes back cleared, so 0x4D
  // would become 0x4C.
  restore[12] &= 0xFE;
  EXPECT_EQ(sets[1].data, restore);
  const auto sent = e.Calls("LSetProgLoad");
  ASSERT_EQ(static_cast<int>(sent.size()), c.sends);
  for (const auto& s : sent) {
    EXPECT_EQ(s.args, std::vector<std::int32_t>{3});
    EXPECT_EQ(s.data.size(), kTauRecordSize);
  }
  // One reset follows each block write. Both resets and both power cycle prompts are expected even
  // when a record was refused, since the channel must still be restored.
  EXPECT_EQ(e.Calls("LKobReset").size(), 2u);
  const auto texts = e.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(kTauPowerCycle)), 2);
  if (c.done) {
    EXPECT_EQ(texts.back(), kTauDone);
  } else {
    EXPECT_EQ(texts.back().substr(0, std::string(kTauFailed).size()), kTauFailed);
  }
  // The temporary copy of the block is gone unless the restore failed.
  const bool kept = texts.back().find(kTauSavedKept) != std::string::npos;
  EXPECT_EQ(kept, c.restoreRc != 0);
  if (kept) {
    // The path is taken as everything after kTauSavedKept, so the message must end with it. The
    // load leaves this file behind on purpose, hence the removal here.
    const fs::path p = texts.back().substr(texts.back().find(kTauSavedKept) + std::string(kTauSavedKept).size());
    EXPECT_EQ(fs::file_size(p), kTauBlockSize);
    fs::remove(p);
  }
  EXPECT_EQ(e.hooks.calls.back(), "front");
}

const std::vector<std::uint8_t> kOk = {0x02, 0x30, 0x00};
const std::vector<std::uint8_t> kBad = {0x02, 0x31, 0x05};

// A record gets up to three sends. In refused_three_times the first of two records uses them all
// and the second is never sent, giving 3. In the restore case the record is accepted, yet the run
// must not be reported as done.
INSTANTIATE_TEST_SUITE_P(
    Runs, TauLoad,
    ::testing::Values(LoadCase{"two_records", 2054, {}, 0, 2, true},
                      LoadCase{"accepted_on_the_third_send", 1027, {kBad, kBad, kOk}, 0, 3, true},
                      LoadCase{"refused_three_times", 2054, {kBad, kBad, kBad}, 0, 3, false},
                      LoadCase{"restore_fails_keeps_the_saved_block", 1027, {}, 12021, 1, false}),
    [](const ::testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

TEST(TauFrom, RefusedRecordIsReportedWithItsNumberAndResult) {
  TauEnv e;
  std::ifstream in(FirmwareFile(e.folder.path, 2054), std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<std::uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(image.size(), 2054u);
  for (int k = 0; k < 3; ++k) e.dev.Fill("LSetProgLoad", kBad);
  e.ui.dialogs.AnswerAllMessages(kAnswerOk);
  EXPECT_EQ(SendTauFromBlocks(e.tau, image, 1), -1);
  EXPECT_EQ(e.Texts(), Names{std::string("0001") + kTauBlockLoadFailed + "02 31 05"});
  // The total is announced as two records before the first send, but a refused record advances no
  // step.
  EXPECT_EQ(e.hooks.totals, std::vector<int>{2});
  EXPECT_EQ(e.hooks.steps, 0);
}

TEST(TauFrom, ReconnectsForTheRestoreWhenTheLoadConnectionFailed) {
  TauEnv e;
  const auto file = FirmwareFile(e.folder.path, 1027);
  e.ui.dialogs.ExpectMessage(kAnswerYes);
  e.ui.dialogs.ExpectFile(file.string());
  e.ui.dialogs.AnswerAllMessages(kAnswerOk);
  // The first connection succeeds, the second fails with 336, and the third is left to the
  // default. No record is sent and the failed StartLan gets no EndLan, but the saved block is
  // still written back over the third.
  e.dev.Return("StartLan", 0);
  e.dev.Return("StartLan", 336);  // after the power cycle
  LoadTauFrom(e.tau, 0, 4, 0);
  EXPECT_EQ(e.dev.Names(), (Names{"StartLan", "LGetComData", "LSetComData", "LKobReset", "EndLan", "StartLan",
                                  "StartLan", "LSetComData", "LKobReset", "EndLan"}));
  // An exact match: the restore succeeded, so no path of a kept copy is appended.
  EXPECT_EQ(e.Texts().back(), kTauFailed);
}

TEST(TauFrom, MakesAPrivateTemporaryFile) {
  const fs::path p = MakeTempFileName();
  // The function creates the file and does not just pick a name; an empty path would mean failure.
  // The copy must be closed to group and others, and deleting it is left to the caller.
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.filename().string().substr(0, 3), "tmp");
  EXPECT_EQ(fs::file_size(p), 0u);
  EXPECT_EQ(fs::status(p).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  fs::remove(p);
}

}  // namespace
}  // namespace kiptel::xfer_test

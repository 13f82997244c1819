// A maintenance file saved with the Zengin boards' archives beside it, the
// program ended at every step of the save's commit, and the folder looked at
// the user's way.
//
// A first save leaves T.mnt3 and its four "-ztmNN.zip" archives (the old
// set). A child process (this test run again with the step in its
// environment) starts the program, reads another maintenance file, has new
// archives of its boards and saves T.mnt3 over the old set through the
// maintenance window; a test-only hook ends it after step N of the save's
// commit. The folder must then hold the old set or the new one, whole and
// with nothing beside it, once one of the program's roads has been in it:
// the next start (the data folder), the next save into the folder, or the
// next read of a maintenance file there. The read shows the set it finds.
#include <QLabel>
#include <gtest/gtest.h>


#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/maint/mntfile.h"
#include "app/maint/qt/maintinfo.h"
#include "app/maint/record.h"
#include "app/services/appstate.h"
#include "platform/atomicfile.h"
#include "tests/support/crash_steps.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_road.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Answers;
using testing::Files;
using testing::kEndedAtStep;
using testing::Listing;
using testing::WriteBytes;

constexpr int kSlotMaint = 1;                      // BSC: the maintenance window's slot
constexpr std::array<int, 4> kZengin{2, 3, 5, 6};  // protocol codes 8, 81, 82, 83
constexpr char kStepVar[] = "KIPTEL_TEST_MNT_CRASH_STEP";
constexpr char kFolderVar[] = "KIPTEL_TEST_MNT_FOLDER";
constexpr char kSourceVar[] = "KIPTEL_TEST_MNT_SOURCE";

class MntCrashRoad : public testing::ProgramRoad {
 protected:
  MntCrashRoad() : ProgramRoad({"mntcrash", {{2, 8}, {3, 81}, {5, 82}, {6, 83}}}) {}
  void TearDown() override {
    atomicfile_testing::SetCommitStepHook({});
    ProgramRoad::TearDown();
  }

  // The boards' archives a device read leaves in Temp (GetFnMaint), marked `tag`.
  void BoardArchives(const std::string& tag) {
    fs::create_directories(dir_.path / "Temp");
    for (int s : kZengin) WriteBytes(dir_.path / GetFnMaint(s), tag + " archive of slot " + std::to_string(s));
  }
  // A maintenance file whose slot 1 holds history record 0 marked `mark`.
  void MaintFile(const fs::path& file, std::uint8_t mark) {
    MaintState st;
    MaintFlags present{};
    present[kSlotMaint] = -1;
    st.HistoryValid[kSlotMaint] = -1;
    st.records[kSlotMaint].SetHistCount(1);
    st.records[kSlotMaint].History(0)[0] = mark;
    std::array<std::int16_t, 15> enabled{};
    for (int s = 0; s < 15; ++s)
      enabled[static_cast<std::size_t>(s)] = App().ini.SlotTable[static_cast<std::size_t>(s)].bEnable;
    ASSERT_EQ(SaveMaintFile(file, st, present, MntLayoutFor(App().SlotProtocol, enabled)), MntError::None);
  }
  // ﾒﾝﾃﾅﾝｽ情報 opened on slot 1.
  MaintInfoWindow* OpenMaintWindow() {
    SelectSlot(kSlotMaint);
    Trigger("menuMainMaintMaint");
    return W().findChild<MaintInfoWindow*>(QStringLiteral("frmMaintInfo"));
  }
  // ﾌｧｲﾙからの読込 / ﾌｧｲﾙへの保存 of the maintenance window with `file`; the boxes shown.
  QStringList Data(const char* menu, const fs::path& file) {
    Answers answers(file);
    picker_.ExpectOk({kSlotMaint});
    EXPECT_TRUE(testing::ChooseMenu(W(), menu)) << menu;
    return answers.texts;
  }

  // The child: `source` read, new archives, T.mnt3 saved into `folder`, the
  // program ended after step `step` of the save's commit.
  void SaveAndEndAt(int step, const fs::path& folder, const fs::path& source) {
    ASSERT_NE(OpenMaintWindow(), nullptr);
    const QStringList read = Data("menuDataFileRead", source);
    ASSERT_EQ(read.size(), 1) << read.join('|').toStdString();  // the result list
    BoardArchives("new");
    testing::EndAfterCommitStep(step);
    const QStringList saved = Data("menuDataFileSave", folder / "T.mnt3");
    ASSERT_EQ(saved.size(), 1) << saved.join('|').toStdString();
    ASSERT_TRUE(saved.back().contains(QStringLiteral("正常終了"))) << saved.back().toStdString();
  }

  // In the child (the step in its environment): its save, ended after
  // that step. False in the test itself.
  bool RanAsChild() {
    const char* step = std::getenv(kStepVar);
    if (step == nullptr) return false;
    const char* folder = std::getenv(kFolderVar);
    const char* source = std::getenv(kSourceVar);
    EXPECT_TRUE(folder != nullptr && source != nullptr);
    if (folder != nullptr && source != nullptr) SaveAndEndAt(std::atoi(step), folder, source);
    return true;
  }

  // The two maintenance files the saves start from, history marked 0x11 (the
  // old set's) and 0x22 (the new one's), in `sources`; the first save of
  // T.mnt3 and its archives into `folder`, a folder of the user's own; what
  // that save left there (the old set).
  Files FirstSave(const fs::path& sources, const fs::path& folder) {
    fs::create_directory(sources);
    fs::create_directory(folder);
    MaintFile(sources / "old.mnt3", 0x11);
    MaintFile(sources / "new.mnt3", 0x22);
    EXPECT_NE(OpenMaintWindow(), nullptr);
    EXPECT_EQ(Data("menuDataFileRead", sources / "old.mnt3").size(), 1);
    BoardArchives("old");
    EXPECT_EQ(Data("menuDataFileSave", folder / "T.mnt3").size(), 1);
    const Files oldSet = Listing(folder, true);
    EXPECT_EQ(oldSet.size(), 1 + kZengin.size()) << "T.mnt3 and an archive of each Zengin board";
    EXPECT_EQ(oldSet.count("T-ztm02.zip"), 1u);
    return oldSet;
  }

  // T.mnt3 saved into "site", then saved again by a child ended before
  // the commit began; `between` runs (given the files the child left), then
  // T.mnt3 is read there: the old set must stand alone.
  void ReadAfterASaveEndedBeforeItsCommit(const std::function<void(const Files& left)>& between) {
    const fs::path sources = dir_.path / "sources";
    const fs::path site = dir_.path / "site";
    const Files oldSet = FirstSave(sources, site);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(RunChild(0, site, sources / "new.mnt3"), kEndedAtStep);
    const Files left = Listing(site, true);
    ASSERT_EQ(left.size(), 2 * oldSet.size()) << "a temporary file for each file of the set";
    ASSERT_NO_FATAL_FAILURE(between(left));

    const QStringList read = Data("menuDataFileRead", site / "T.mnt3");
    ASSERT_EQ(read.size(), 1) << read.join('|').toStdString();
    EXPECT_TRUE(read.back().contains(QStringLiteral("正常終了"))) << read.back().toStdString();
    const Files now = Listing(site, true);
    std::string names;
    for (const auto& [name, content] : now) names += name + " ";
    EXPECT_TRUE(now == oldSet) << "the temporary files are gone, the old set whole: " << names;
  }

  // This test again in a child process that ends after `step`; its exit status.
  int RunChild(int step, const fs::path& folder, const fs::path& source) {
    return testing::RunThisTestInAChild(
        {{kStepVar, std::to_string(step)}, {kFolderVar, folder.string()}, {kSourceVar, source.string()}},
        dir_.path / ("child" + std::to_string(step)));
  }
};

TEST_P(MntCrashRoad, AProgramEndedInASaveLeavesTheOldSetOrTheNew) {
  if (RanAsChild()) return;
  const fs::path sources = dir_.path / "sources";
  const fs::path pristine = dir_.path / "first";
  const Files oldSet = FirstSave(sources, pristine);
  ASSERT_FALSE(HasFailure());

  const fs::path data = dir_.path / "Data";
  const fs::path site = dir_.path / "site";
  std::vector<Files> after;  // the set each step left, once the program had been in the folder
  bool mixtureSeen = false;
  Files newSet;
  // The save ended at each step in turn; after each, the program on one of
  // its roads into the folder.
  ASSERT_NO_FATAL_FAILURE(testing::EndTheSaveAtEachStep(
      pristine, oldSet, data, site,
      [&](int step, const fs::path& folder) { return RunChild(step, folder, sources / "new.mnt3"); },
      [&](int road, const fs::path& folder) {
        // What the kill left: new files of the set beside old ones.
        const Files left = Listing(folder);
        int newOnes = 0, oldOnes = 0;
        for (const auto& [name, content] : left) {
          const auto old = oldSet.find(name);
          (old != oldSet.end() && old->second == content ? oldOnes : newOnes) += 1;
        }
        mixtureSeen = mixtureSeen || (newOnes > 0 && oldOnes > 0);

        ASSERT_NO_FATAL_FAILURE(Start());
        MaintInfoWindow* win = OpenMaintWindow();
        ASSERT_NE(win, nullptr);
        if (road == 1) {
          // Another maintenance file saved into the folder first.
          ASSERT_EQ(Data("menuDataFileRead", sources / "old.mnt3").size(), 1);
          ASSERT_EQ(Data("menuDataFileSave", folder / "other.mnt2").size(), 1);
          fs::remove(folder / "other.mnt2");
        }
        // The read of T.mnt3: the road itself, or after one; it finds the set
        // that is there, and says so.
        const Files before = Listing(folder, true);
        const QStringList read = Data("menuDataFileRead", folder / "T.mnt3");
        ASSERT_EQ(read.size(), 1) << read.join('|').toStdString();
        EXPECT_TRUE(read.back().contains(QStringLiteral("正常終了"))) << read.back().toStdString();
        EXPECT_EQ(App().MaintInfoPresent[kSlotMaint], -1);
        const Files shown = Listing(folder, true);
        if (road != 2) {
          EXPECT_EQ(shown, before) << "the set was not whole before the read";
        }
        after.push_back(shown);
      },
      newSet));
  ASSERT_EQ(newSet.size(), oldSet.size());
  EXPECT_NE(newSet.at("T.mnt3"), oldSet.at("T.mnt3"));
  EXPECT_NE(newSet.at("T-ztm02.zip"), oldSet.at("T-ztm02.zip"));
  EXPECT_TRUE(mixtureSeen) << "no step left new files of the set beside old ones";
  testing::ExpectTheOldSetThenTheNew(after, oldSet, newSet);
}

// A save ended before its commit began (every file of the set written
// under its temporary name, no journal yet) into a folder of the user's
// outside the program folder: the next read of a maintenance file there
// removes those temporary files, and the old set stays as it was.
TEST_P(MntCrashRoad, TheNextReadRemovesWhatASaveEndedBeforeItsCommitLeft) {
  if (RanAsChild()) return;
  ReadAfterASaveEndedBeforeItsCommit([this](const Files& left) {
    // The run that was ended lies back in time, as it does for every later
    // run.
    const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& [name, content] : left)
      if (name.front() == '.') fs::last_write_time(dir_.path / "site" / name, earlier);
  });
}

// The program started again at once (within the second of the end, as a
// user restarts it): the read removes the temporary files all the same,
// for no running program holds them, however young they are.
TEST_P(MntCrashRoad, ARestartRightAfterASaveEndedBeforeItsCommitThenAReadLeavesNoTemporaries) {
  if (RanAsChild()) return;
  ReadAfterASaveEndedBeforeItsCommit([this](const Files&) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NE(OpenMaintWindow(), nullptr);
  });
}

INSTANTIATE_TEST_SUITE_P(Lan, MntCrashRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

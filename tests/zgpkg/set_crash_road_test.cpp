// A setup file saved with its encrypted package beside it, the program ended
// at every step of the save's commit, and the files read back the user's way.
//
// The user saves m.cfg5 with slot 9's package encrypted under password A,
// reads it again, sets password B and saves once more; a test-only hook ends
// that program after step N of the commit (a child process: this test run
// again with the step in its environment). The folder must then hold the old
// set (password A) or the new one (password B), never a mixture, once one of
// the program's roads has been in it: the next start (the data folder), the
// next save into the folder, or the next read of the file. The set read back
// with its own password gives the package; with the other password it is
// refused as a wrong password. Files stay private.
#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/slowwork.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/record.h"
#include "platform/aescrypt.h"
#include "platform/atomicfile.h"
#include "tests/support/crash_steps.h"
#include "tests/support/repeatable_random.h"
#include "tests/support/program_road.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Answers;
using testing::Files;
using testing::kEndedAtStep;
using testing::Listing;
using testing::RepeatableRandom;

constexpr int kSlot = 9;  // Zengin TCP/IP (protocol code 8)
const QString kPasswordA = QStringLiteral("passwordA1");
const QString kPasswordB = QStringLiteral("passwordB2");
constexpr char kSecret[] = "secret7";  // the package's authentication entry
constexpr char kStepVar[] = "KIPTEL_TEST_SET_CRASH_STEP";
constexpr char kFolderVar[] = "KIPTEL_TEST_SET_FOLDER";

class SetCrashRoad : public testing::ProgramRoad {
 protected:
  SetCrashRoad() : ProgramRoad({"zgcrash", {{kSlot, 8}}}) {}
  void WriteProgramFiles() override {
    for (const char* def : {"hcuZtcp.def", "htuZtcp.def"})
      fs::copy_file(fs::path(KIPTEL_STAGE) / def, dir_.path / def);
  }
  void TearDown() override {
    aescrypt_testing::SetRandomSource({});
    atomicfile_testing::SetCommitStepHook({});
    ProgramRoad::TearDown();
  }
  // Slot 9 with a package entry, as if typed into its editor.
  static void TypeSlot(const char* secret) {
    SetupState& st = kiptel::Setup();
    st.Record(kSlot).SetProtocolCode(8);
    st.Record(kSlot).ChImage(0)[200] = 0x5A;
    st.SlotLoaded[kSlot] = kFlagSet;
    st.SlotModified[kSlot] = kFlagSet;
    st.SlotSource[kSlot] = "typed";
    ZtcpExtRecord& tcp = ZgPkg().ztcp[kSlot];
    ClearZtcpRecord(tcp);
    tcp.InAuth[6] = {kInAuthUsed, "user7", secret};
  }
  // ｽﾛｯﾄ9, 暗号化する: the password typed twice into its dialog.
  void SetPassword(const QString& pw) {
    if (App().CurSlot != kSlot) {
      ASSERT_TRUE(testing::ChooseMenu(W(), "menuSlotCheck_9"));
    }
    testing::WithModal(
        [&pw](QWidget* dlg) {
          ASSERT_EQ(dlg->objectName(), "frmZGAuthPass");
          for (const char* box : {"PassText_0", "PassText_1"}) {
            ASSERT_TRUE(testing::ClickInto(dlg->findChild<QLineEdit*>(QLatin1String(box))));
            ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));  // over the password it shows
            ASSERT_TRUE(testing::Type(pw));
          }
          ASSERT_TRUE(testing::Click(dlg, "cmdOK"));
        },
        [this] { ASSERT_TRUE(testing::ChooseMenu(W(), "menuOptionAuSel_1")); });
    ASSERT_EQ(App().ZgCryptState[kSlot].AuthPw, pw.toStdString());
  }
  // The option-parameter window serves every slot's data menu.
  void OpenOptionWindow() {
    if (!App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::OptionPara))) {
      ASSERT_TRUE(testing::ChooseMenu(W(), "menuMainCeComm"));
    }
  }
  // ﾌｧｲﾙへの保存 / ﾌｧｲﾙからの読込 of slot 9 with `file`; the messages shown.
  QStringList Data(const char* menu, const fs::path& file) {
    Answers answers(file);
    picker_.ExpectOk({kSlot});
    EXPECT_TRUE(testing::ChooseMenu(W(), menu)) << menu;
    return answers.texts;
  }
  // Reads `file` with password `pw` set for slot 9: true when the package
  // came back, false when the read refused it as a wrong password.
  bool ReadWith(const fs::path& file, const QString& pw) {
    SetPassword(pw);
    const QStringList texts = Data("menuDataFileRead", file);
    EXPECT_FALSE(texts.isEmpty());
    if (texts.isEmpty()) return false;
    const bool ok = texts.back().contains(QStringLiteral("正常終了")) && !texts.back().contains(QStringLiteral("ｴﾗｰ終了"));
    if (ok) {
      EXPECT_EQ(texts.size(), 1) << texts.join('|').toStdString();
      EXPECT_EQ(ZgPkg().ztcp[kSlot].InAuth[6].Password, kSecret);
    } else {
      // The password message, then the result list.
      EXPECT_EQ(texts.size(), 2) << texts.join('|').toStdString();
      EXPECT_TRUE(texts.back().contains(QStringLiteral("ｴﾗｰ終了"))) << texts.back().toStdString();
    }
    return ok;
  }

  // The child: m.cfg5 in `folder` read under password A, saved under B,
  // the program ended after step `step` of the save's commit.
  void SaveAgainAndEndAt(int step, const fs::path& folder) {
    RepeatableRandom();
    const fs::path file = folder / "m.cfg5";
    ASSERT_NO_FATAL_FAILURE(SetPassword(kPasswordA));
    ASSERT_NO_FATAL_FAILURE(OpenOptionWindow());
    const QStringList read = Data("menuDataFileRead", file);
    ASSERT_EQ(read.size(), 1) << read.join('|').toStdString();
    ASSERT_EQ(ZgPkg().ztcp[kSlot].InAuth[6].Password, kSecret);
    ASSERT_NO_FATAL_FAILURE(SetPassword(kPasswordB));
    testing::EndAfterCommitStep(step);
    const QStringList saved = Data("menuDataFileSave", file);
    ASSERT_EQ(saved.size(), 1) << saved.join('|').toStdString();
    ASSERT_TRUE(saved.back().contains(QStringLiteral("正常終了")));
  }

  // This test again in a child process that ends after `step`; its exit
  // status.
  int RunChild(int step, const fs::path& folder) {
    return testing::RunThisTestInAChild({{kStepVar, std::to_string(step)}, {kFolderVar, folder.string()}},
                                        dir_.path / ("child" + std::to_string(step)));
  }

  // In the child (the step in its environment): its save, ended after
  // that step. False in the test itself.
  bool RanAsChild() {
    const char* step = std::getenv(kStepVar);
    if (step == nullptr) return false;
    const char* folder = std::getenv(kFolderVar);
    EXPECT_NE(folder, nullptr);
    if (folder != nullptr) SaveAgainAndEndAt(std::atoi(step), folder);
    return true;
  }

  // The first save: m.cfg5 and its package under password A, into `folder`
  // (made here), a folder of the user's own; what it left there.
  Files FirstSave(const fs::path& folder) {
    fs::create_directory(folder);
    RepeatableRandom();
    TypeSlot(kSecret);
    SetPassword(kPasswordA);
    OpenOptionWindow();
    EXPECT_EQ(Data("menuDataFileSave", folder / "m.cfg5").size(), 1);
    const Files saved = Listing(folder, true);
    EXPECT_EQ(saved.size(), 3u) << "m.cfg5, its package text and its password file";
    return saved;
  }
};

TEST_P(SetCrashRoad, AProgramEndedInASaveLeavesTheOldSetOrTheNew) {
  if (RanAsChild()) return;
  const mode_t mask = ::umask(022);
  const fs::path pristine = dir_.path / "first";
  const Files oldSet = FirstSave(pristine);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(oldSet.count("m-system09.conf") && oldSet.count("m-encrypt09.pwd"));

  const fs::path data = dir_.path / "Data";
  const fs::path site = dir_.path / "site";
  std::vector<Files> after;  // the set each step left, once the program had been in the folder
  bool mixtureSeen = false;
  Files newSet;
  // The save ended at each step in turn; after each, the program on one of
  // its roads into the folder.
  ASSERT_NO_FATAL_FAILURE(testing::EndTheSaveAtEachStep(
      pristine, oldSet, data, site,
      [&](int step, const fs::path& folder) { return RunChild(step, folder); },
      [&](int road, const fs::path& folder) {
        // The moment to catch: the new password file beside the old package.
        const Files left = Listing(folder);
        mixtureSeen = mixtureSeen || (left.count("m-encrypt09.pwd") && left.count("m-system09.conf") &&
                                      left.at("m-encrypt09.pwd") != oldSet.at("m-encrypt09.pwd") &&
                                      left.at("m-system09.conf") == oldSet.at("m-system09.conf"));

        ASSERT_NO_FATAL_FAILURE(Start());
        RepeatableRandom();
        if (road == 1) TypeSlot("typed");
        ASSERT_NO_FATAL_FAILURE(OpenOptionWindow());
        const fs::path file = folder / "m.cfg5";
        if (road == 1) {
          // Another setup file saved into the folder first.
          ASSERT_EQ(Data("menuDataFileSave", folder / "other.cfg5").size(), 1);
          fs::remove(folder / "other.cfg5");
        }
        // Read under A, then under B: the first read put the set right on its
        // road, and the password file's bytes tell which set it is.
        const bool readA = ReadWith(file, kPasswordA);
        const Files shown = Listing(folder, true);
        after.push_back(shown);
        const auto pwd = shown.find("m-encrypt09.pwd");
        ASSERT_NE(pwd, shown.end());
        const bool old = pwd->second == oldSet.at("m-encrypt09.pwd");
        EXPECT_EQ(readA, old) << (old ? "the old set does not read under A" : "the new set reads under A");
        EXPECT_EQ(ReadWith(file, kPasswordB), !old) << (old ? "the old set reads under B" : "the new set does not read under B");
        for (const auto& e : fs::directory_iterator(folder))
          EXPECT_EQ(e.status().permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write)
              << e.path();
      },
      newSet));
  ASSERT_EQ(newSet.size(), 3u);
  EXPECT_NE(newSet.at("m-encrypt09.pwd"), oldSet.at("m-encrypt09.pwd"));
  EXPECT_TRUE(mixtureSeen) << "no step left the new password file beside the old package";
  testing::ExpectTheOldSetThenTheNew(after, oldSet, newSet);
  ::umask(mask);
}

// The save ended before its commit began (every file of the set under its
// temporary name, no journal yet), the program started again at once, and
// the file read: the read removes the temporary files beside it (no running
// program holds them, however young they are) and gives the old set.
TEST_P(SetCrashRoad, ARestartRightAfterASaveEndedBeforeItsCommitThenAReadLeavesNoTemporaries) {
  if (RanAsChild()) return;
  const fs::path site = dir_.path / "site";
  const Files oldSet = FirstSave(site);
  ASSERT_FALSE(HasFailure());

  ASSERT_EQ(RunChild(0, site), kEndedAtStep);
  ASSERT_EQ(Listing(site, true).size(), 2 * oldSet.size()) << "a temporary file for each file of the set";

  ASSERT_NO_FATAL_FAILURE(Start());
  RepeatableRandom();
  ASSERT_NO_FATAL_FAILURE(OpenOptionWindow());
  EXPECT_TRUE(ReadWith(site / "m.cfg5", kPasswordA)) << "the old set reads under A";
  const Files now = Listing(site, true);
  std::string names;
  for (const auto& [name, content] : now) names += name + " ";
  EXPECT_TRUE(now == oldSet) << "the temporary files are gone, the old set whole: " << names;
}

INSTANTIATE_TEST_SUITE_P(Lan, SetCrashRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

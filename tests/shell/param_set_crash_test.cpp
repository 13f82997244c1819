// The parameter files of one save, the program ended at every step of the
// save's commit, and the next start the way Palwyn starts it.
//
// Palwyn hands slot 3, a Zengin TCP/IP board with journal (protocol code
// 81), over in its four files (UCT, NET, EXP, KEY) in a folder of its own. A
// child process (this test run again with the step in its environment)
// starts Kiptel2 with Palwyn's command line and saves (ﾌｧｲﾙへの保存); a
// test-only hook ends it after step N of the save's commit (step 0: every
// file written under its temporary name, before the commit's journal). The
// next start must then find the old set or the new one, whole and with
// nothing beside it, and open the slot's editor from it: with the four files
// in one folder, and in two.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/startup.h"
#include "app/shell/windowopen.h"
#include "app/zgpkg/record.h"
#include "platform/atomicfile.h"
#include "tests/support/crash_steps.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_window_road.h"
#include "tests/support/param_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Files;
using testing::WriteBytes;

constexpr int kSlot = 3;
constexpr char kStepVar[] = "KIPTEL_TEST_PARAM_CRASH_STEP";
constexpr char kFolderVar[] = "KIPTEL_TEST_PARAM_FOLDER";

// Where Palwyn keeps its four files, below its folder.
struct Layout {
  const char* name;
  const char* uct;
  const char* net;
  const char* exp;
  const char* key;
};

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

class ParamSetCrashRoad : public testing::ProgramStartTest<Layout> {
 protected:
  void TearDown() override {
    atomicfile_testing::SetCommitStepHook({});
    ZgPkgReset();
    ProgramStartTest::TearDown();
  }

  // The program folder, and Palwyn's four files as it hands them over (the
  // old set): channel images whose destination references are not the ones
  // a save sets, a NET file whose routes lack the bytes a save writes, and
  // the board's package and journal settings as the program writes them.
  void MakeFolders(const fs::path& top, const Layout& layout) {
    fs::create_directories(top / "prog");
    fs::create_directories(top / "pristine");
    ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(top / "prog", 1, kSlot, 81));
    std::string uct(4096, '\0');
    for (std::size_t c = 0; c < 4; ++c) uct[1024 * c + 5] = '\x77';
    std::string net = testing::ParamNetFile();
    for (std::size_t i = 0; i < 3; ++i) net[1561 + i] = static_cast<char>(255);  // mask 255.255.255.0
    InstallPackageServices();
    std::string exp;
    Ui().ztcp->DefaultExpansionZTCP(kSlot);
    Ui().ztcp->WriteExpParam(exp, kSlot, true);
    const std::string key = Ui().ztcp->JtsText(kSlot);
    ZgPkgReset();
    const std::pair<const char*, const std::string*> files[] = {
        {layout.uct, &uct}, {layout.net, &net}, {layout.exp, &exp}, {layout.key, &key}};
    for (const auto& [name, bytes] : files) {
      fs::create_directories((top / "pristine" / name).parent_path());
      WriteBytes(top / "pristine" / name, *bytes);
    }
  }

  // Palwyn's command line for the files below `palwyn`: slot 3, protocol
  // 81, the SNMP and SNTP sheets, write mode.
  static QStringList Args(const fs::path& palwyn, const Layout& layout) {
    const auto f = [&palwyn](const char* name) { return (palwyn / name).string(); };
    return {QString::fromStdString("N," + f(layout.uct) + "," + f(layout.net) + ",1,1,3,81," + f(layout.exp) + "," +
                                   f(layout.key))};
  }

  // Kiptel2 started with `args` on the program folder `prog` until the
  // slot's editor shows; `act` is what the user then does. The main window
  // is then closed as the user closes it. False when no editor showed.
  bool Run(const fs::path& prog, const QStringList& args, const std::function<void(MainWindow&)>& act) {
    bool shown = false;
    EXPECT_EQ(testing::RunKiptelOnFolder(prog, args, {},
                                         [&](MainWindow& w) {
                                           shown = !w.Mdi()->subWindowList().isEmpty();
                                           if (shown && act) act(w);
                                         }),
              0)
        << seen.join('|').toStdString();
    return shown;
  }

};

// The files below `dir` (hidden work files too), by their path below it,
// with their content.
Files Tree(const fs::path& dir) {
  Files f;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) f[fs::relative(e.path(), dir).string()] = testing::ReadBytes(e.path());
  return f;
}

TEST_P(ParamSetCrashRoad, AProgramEndedInASaveLeavesTheOldSetOrTheNew) {
  const Layout& layout = GetParam();
  if (const char* step = std::getenv(kStepVar)) {
    // The child: the start as Palwyn starts it, then ﾌｧｲﾙへの保存, ended
    // after `step` of the commit.
    const fs::path top = std::getenv(kFolderVar);
    const bool shown = Run(top / "prog", Args(top / "palwyn", layout), [&](MainWindow& w) {
      testing::EndAfterCommitStep(std::atoi(step));
      EXPECT_TRUE(testing::ChooseMenu(w, "menuDataFileSave"));
    });
    ASSERT_TRUE(shown) << seen.join('|').toStdString();
    ASSERT_FALSE(seen.filter(QStringLiteral("正常終了")).isEmpty()) << seen.join('|').toStdString();
    return;
  }
  testing::TempFolder tmp{"kiptel-param-crash"};
  ASSERT_NO_FATAL_FAILURE(MakeFolders(tmp.path, layout));
  const fs::path palwyn = tmp.path / "palwyn";
  const fs::path pristine = tmp.path / "pristine";
  const Files oldSet = Tree(pristine);
  ASSERT_EQ(oldSet.size(), 4u);

  std::vector<Files> after;  // the set each step left, once the program had started on it
  bool mixtureSeen = false;
  Files newSet;
  for (int step = 0;; ++step) {
    SCOPED_TRACE("ended after step " + std::to_string(step));
    ASSERT_LT(step, 40) << "the save never went through";
    fs::remove_all(palwyn);
    fs::copy(pristine, palwyn, fs::copy_options::recursive);
    const int status = testing::RunThisTestInAChild(
        {{kStepVar, std::to_string(step)}, {kFolderVar, tmp.path.string()}},
        tmp.path / ("child" + std::to_string(step)));
    if (status == 0) {
      newSet = Tree(palwyn);
      break;
    }
    ASSERT_EQ(status, testing::kEndedAtStep);
    // What the end left: new files of the set beside old ones, and hidden
    // work files.
    const Files left = Tree(palwyn);
    int newOnes = 0, oldOnes = 0;
    for (const auto& [name, content] : left) {
      const auto old = oldSet.find(name);
      if (old != oldSet.end()) (old->second == content ? oldOnes : newOnes) += 1;
    }
    mixtureSeen = mixtureSeen || (newOnes > 0 && oldOnes > 0);
    if (step == 0) {
      ASSERT_EQ(left.size(), 2 * oldSet.size()) << "a temporary file beside each file of the set";
      // The run that was ended lies back in time, as it does for every
      // later run: the program tells what an earlier run left by its age.
      const auto earlier = fs::file_time_type::clock::now() - std::chrono::hours(1);
      for (const auto& [name, content] : left)
        if (oldSet.count(name) == 0) fs::last_write_time(palwyn / name, earlier);
    }
    // The next start, as Palwyn starts the program: it reads the set it
    // finds and opens the slot's editor.
    seen.clear();
    EXPECT_TRUE(Run(tmp.path / "prog", Args(palwyn, layout), {})) << seen.join('|').toStdString();
    for (const QString& t : seen) EXPECT_FALSE(t.contains(QStringLiteral("Palwyn"))) << t.toStdString();
    after.push_back(Tree(palwyn));
  }
  ASSERT_EQ(newSet.size(), oldSet.size());
  EXPECT_NE(newSet.at(layout.uct), oldSet.at(layout.uct));
  EXPECT_NE(newSet.at(layout.net), oldSet.at(layout.net));
  EXPECT_TRUE(mixtureSeen) << "no step left new files of the set beside old ones";
  testing::ExpectTheOldSetThenTheNew(after, oldSet, newSet);
}

INSTANTIATE_TEST_SUITE_P(Palwyn, ParamSetCrashRoad,
                         ::testing::Values(Layout{"OneFolder", "p.uct", "p.net", "p.exp", "p.key"},
                                           Layout{"TwoFolders", "a/p.uct", "b/p.net", "a/p.exp", "b/p.key"}),
                         [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

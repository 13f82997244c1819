// Kiptel2.ini the user's way, on the real main window:
//   - a settings dialog closed with OK writes the settings at once (a crash
//     afterwards loses nothing), and so does a settings menu item;
//   - on a full disk the user is told that the settings were not written,
//     why, and where the old file is, and the old file stays whole; with
//     the program folder gone, that folder is named;
//   - an ini file that is no file (a FIFO, a link to /dev/zero) or far too
//     large does not hang or swell the start: it takes the damaged-file road;
//   - the temporary files that a save killed in an earlier run left in the
//     program folder are removed at start, and nothing else.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/tab_of.h"
#include "tests/support/file_bytes.h"
#include "tests/support/full_disk.h"
#include "tests/support/hostile_files.h"
#include "tests/support/main_window_road.h"
#include "tests/support/temp_folder.h"
#include "tests/support/with_modal.h"
#include "platform/unique_fd.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::WriteBytes;

class SettingsRoad : public testing::MainWindowRoad<int> {
 protected:
  // The main window on the program folder `dir`, loaded as at start.
  void Start(const fs::path& dir) {
    ResetAppState();
    App().paths = BuildAppPaths(dir);
    Ui().dialogs = &dialogs_;
    testing::HangWatch watch("the start of the main window", 30);
    window_ = LoadMainWindow();
    ASSERT_NE(window_, nullptr);
    window_->show();
  }
  void TearDown() override {
    if (window_) Close();
    testing::MainWindowRoad<int>::TearDown();
  }
  void Close() {
    testing::InLoop([&] { EXPECT_TRUE(window_->close()); });
    window_.reset();
  }
  // The TFTP port dialog of the options menu, answered with `port` and OK.
  void SetTftpPort(const char* port) { testing::SetTftpPort(*window_, QString::fromLatin1(port)); }

  testing::TempFolder tmp_{"kiptel-settings"};
  ui::CoreDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(SettingsRoad, OkOfASettingsDialogWritesTheSettingsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(tmp_.path, 1, 1, 0));
  ASSERT_NO_FATAL_FAILURE(Start(tmp_.path));
  const fs::path ini = tmp_.path / "Kiptel2.ini";
  ASSERT_EQ(ReadBytes(ini).find("iTftpPortNo=4069"), std::string::npos);
  SetTftpPort("4069");
  EXPECT_NE(ReadBytes(ini).find("iTftpPortNo=4069\r\n"), std::string::npos) << "written before the exit";
  // A settings menu item too: the main control unit's format.
  EXPECT_TRUE(testing::ChooseMenu(*window_, "menuOLDMCU"));
  EXPECT_NE(ReadBytes(ini).find("iFBSWFORM=0\r\n"), std::string::npos);
  EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
}

// On a full disk, or past the file-size limit.
TEST_F(SettingsRoad, SettingsThatCannotBeWrittenAreTold) {
  for (const testing::NoRoom by : testing::kEveryNoRoom) {
    const fs::path dir = testing::NoRoomFolder(tmp_.path, by);
    testing::FullDisk disk(dir, by);
    SCOPED_TRACE(disk.Name());
    seen.clear();
    ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir, 1, 1, 0));
    ASSERT_NO_FATAL_FAILURE(Start(dir));
    const fs::path ini = dir / "Kiptel2.ini";
    const std::string old = ReadBytes(ini);
    const auto names = disk.Names();
    disk.Fill();

    SetTftpPort("4069");
    ASSERT_EQ(seen.size(), 1) << seen.join("|").toStdString();
    EXPECT_TRUE(seen[0].contains(QStringLiteral("設定をKiptel2.iniに保存できませんでした。"))) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains(QString::fromStdString(disk.Cause()))) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains(QStringLiteral("元のﾌｧｲﾙは次のﾌｧｲﾙに残してあります。\r\n") +
                                 QString::fromStdString(ini.string())))
        << seen[0].toStdString();
    // The exit tries again, and tells again.
    Close();
    ASSERT_EQ(seen.size(), 2) << seen.join("|").toStdString();
    EXPECT_EQ(seen[1], seen[0]);
    disk.Free();
    EXPECT_EQ(ReadBytes(ini), old);
    EXPECT_EQ(disk.Names(), names) << "no temporary file left";
  }
}

// The program folder gone while the program runs (moved away, a drive
// taken out), then a settings dialog closed with OK: the box names the ini
// file and the folder that is not there, not a file that was not found.
TEST_F(SettingsRoad, SettingsOfAProgramFolderThatIsGoneNameThatFolder) {
  const fs::path prog = tmp_.path / "Kiptel";
  fs::create_directory(prog);
  ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(prog, 1, 1, 0));
  ASSERT_NO_FATAL_FAILURE(Start(prog));
  fs::rename(prog, tmp_.path / "away");
  SetTftpPort("4069");
  fs::rename(tmp_.path / "away", prog);
  ASSERT_EQ(seen.size(), 1) << seen.join("|").toStdString();
  EXPECT_EQ(seen[0].toStdString(), "設定をKiptel2.iniに保存できませんでした。\r\n" + (prog / "Kiptel2.ini").string() +
                                       "\r\n" + prog.string() + "\r\nﾌｫﾙﾀﾞが見つかりません。");
  seen.clear();
  Close();
  EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
  EXPECT_NE(ReadBytes(prog / "Kiptel2.ini").find("iTftpPortNo=4069\r\n"), std::string::npos) << "written at the exit";
}

// An ini file that is no file, or no ini file, takes the damaged-file road:
// set aside, said, and the program starts on the defaults.
TEST_F(SettingsRoad, AnIniFileThatIsNoFileIsSetAside) {
  for (testing::Hostile kind : {testing::Hostile::Fifo, testing::Hostile::DevZero, testing::Hostile::Huge}) {
    SCOPED_TRACE(testing::HostileName(kind));
    testing::TempFolder dir("kiptel-hostile-ini");
    const fs::path ini = dir.path / "Kiptel2.ini";
    MakeHostile(ini, kind, "[SLOT_INFO_0]\r\nbEnable=True\r\n");
    seen.clear();
    ASSERT_NO_FATAL_FAILURE(Start(dir.path));
    ASSERT_EQ(seen.size(), 1) << seen.join("|").toStdString();
    EXPECT_TRUE(seen[0].contains(QStringLiteral("Kiptel2.iniを読み込めませんでした。初期値で起動します。")));
    EXPECT_TRUE(seen[0].contains(QString::fromStdString(ini.string() + ".bad"))) << seen[0].toStdString();
    EXPECT_EQ(App().ModelKind, kModelTq5180);
    Close();
    // The exit writes a whole ini file of the defaults in its place.
    EXPECT_TRUE(fs::is_regular_file(ini));
    EXPECT_NE(ReadBytes(ini).find("[SLOT_INFO_14]"), std::string::npos);
  }
}

TEST_F(SettingsRoad, StaleTemporariesOfTheProgramFolderGoAtStart) {
  ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(tmp_.path, 1, 1, 0));
  struct Leftover {
    const char* name;
    bool old;
    bool removed;
    bool held = false;  // a running program writes it (holds its lock)
  };
  const Leftover files[] = {
      {".Kiptel2.ini.kiptel-tmp-Ab12Cd", true, true},   // a save killed before the rename
      {".Kiptel2.ini.kiptel-old-Ab12Cd", true, true},   // kept old copy, the ini in place
      {".Kiptel2.ini.kiptel-tmp-Ij56Kl", false, true},  // a save killed a moment ago
      {".Kiptel2.ini.kiptel-tmp-Ef34Gh", false, false, true},  // being written now
      {".Kiptel2.ini.Ab12Cd", true, false},             // no name of the writer's
      {"Kiptel2.ini.bak", true, false},
  };
  std::vector<UniqueFd> holds;
  for (const Leftover& f : files) {
    WriteBytes(tmp_.path / f.name, "part");
    if (f.held) {
      holds.push_back(UniqueFd::Open((tmp_.path / f.name).c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(holds.back().get(), LOCK_EX), 0);
    }
    if (!f.old) continue;
    timespec times[2]{};
    times[0].tv_sec = times[1].tv_sec = 1000000000;  // 2001
    ASSERT_EQ(::utimensat(AT_FDCWD, (tmp_.path / f.name).c_str(), times, 0), 0);
  }
  ASSERT_NO_FATAL_FAILURE(Start(tmp_.path));
  for (const Leftover& f : files) EXPECT_EQ(fs::exists(tmp_.path / f.name), !f.removed) << f.name;
  EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
}

}  // namespace
}  // namespace kiptel

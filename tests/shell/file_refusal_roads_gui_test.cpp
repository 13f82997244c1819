// Every file the program reads or writes by name, refused the user's way:
// the real main window and its menus (chosen through the user's hands), one
// table of file kinds x hostile files (empty, cut, random, UTF-16, larger
// than its bound, FIFO, link to /dev/zero, folder, link loop, link that
// leads nowhere, no permission where the tests run as a user without root,
// full disk and the file-size limit for the saves). Each refusal names the file and
// its cause in the program's Japanese, with no system text in English, and
// nothing changes: the slot records and their marks, the files on the disk.
//
//   setup file      ﾌｧｲﾙからの読込 / ﾌｧｲﾙへの保存 of the BSC editor (saved as
//                   ".cfg" and as ".cfg5", whose key file is written first:
//                   onto a folder, into a "folder" that is a file, onto a
//                   full disk, each naming the file chosen and its cause)
//   definition file ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ of the BSC editor ("LvuBsc.def")
//   parameter files the NET and UCT files at a parameter-mode start, and
//                   the editor's save into them
//   Kiptel2.ini     at start (set aside as .bad), and a settings write; the
//                   mode of an ini holding a secret when it is written, and
//                   at a start that writes nothing
#include <QAction>
#include <QApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/startup.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_refusal.h"
#include "tests/support/full_disk.h"
#include "tests/support/hostile_files.h"
#include "tests/support/main_window_road.h"
#include "tests/support/param_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Hostile;

constexpr int kSlot = 1;  // BSC
constexpr int kZtcpSlot = 10;  // Zengin TCP/IP with journal transfer (code 81): a key file beside a ".cfg5"

enum class Road { SetupRead, SetupSave, Definition, ParamNet, ParamUct, ParamSave, IniStart, SettingsWrite };

const char* RoadName(Road r) {
  switch (r) {
    case Road::SetupRead: return "SetupFileRead";
    case Road::SetupSave: return "SetupFileSave";
    case Road::Definition: return "DefinitionFile";
    case Road::ParamNet: return "ParamNetFile";
    case Road::ParamUct: return "ParamUctFile";
    case Road::ParamSave: return "ParamFileSave";
    case Road::IniStart: return "IniAtStart";
    case Road::SettingsWrite: return "SettingsWrite";
  }
  return "?";
}

// A hostile file of hostile_files.h, or one of the kinds made here.
enum class Extra { None, NoPermission, FullDisk, FullDiskNoOldFile, FileSizeLimit, ParentIsFile };

struct Row {
  Road road;
  Hostile kind = Hostile::Empty;
  Extra extra = Extra::None;
  bool cfg5 = false;  // a setup file saved as ".cfg5" (else ".cfg")
};

std::string RowName(const Row& r) {
  const char* kind = r.extra == Extra::NoPermission        ? "noperm"
                     : r.extra == Extra::FullDisk          ? "fulldisk"
                     : r.extra == Extra::FullDiskNoOldFile ? "fulldisk_nooldfile"
                     : r.extra == Extra::FileSizeLimit     ? "filesizelimit"
                     : r.extra == Extra::ParentIsFile      ? "parentisfile"
                                                           : HostileName(r.kind);
  return std::string(RoadName(r.road)) + "_" + kind + (r.cfg5 ? "_cfg5" : "");
}

// A row whose save finds no room: a full disk, or the file-size limit.
bool NoRoomRow(const Row& r) { return r.extra == Extra::FullDisk || r.extra == Extra::FileSizeLimit; }
testing::NoRoom NoRoomOf(const Row& r) {
  return r.extra == Extra::FileSizeLimit ? testing::NoRoom::FileSizeLimit : testing::NoRoom::Disk;
}

// The cause a refused setup-file save must give where there was room.
FileCause SaveCause(const Row& r) {
  if (r.extra == Extra::ParentIsFile) return FileCause::NotAFolder;  // the folder on its way is a file
  return FileCause::NotAFile;
}

void PrintTo(const Row& r, std::ostream* os) { *os << RowName(r); }

std::vector<Row> Rows() {
  const Hostile every[] = {Hostile::Empty, Hostile::Cut,    Hostile::Random,   Hostile::Utf16,   Hostile::Huge,
                           Hostile::Fifo,  Hostile::DevZero, Hostile::Folder, Hostile::LinkLoop, Hostile::Dangling};
  std::vector<Row> rows;
  for (Road road : {Road::SetupRead, Road::Definition, Road::ParamNet, Road::ParamUct, Road::IniStart}) {
    for (Hostile h : every) {
      // Half of a four-image UCT file is a whole two-image one, and any
      // 4,096 bytes are four channel images.
      if (road == Road::ParamUct && (h == Hostile::Cut || h == Hostile::Random)) continue;
      rows.push_back({road, h});
    }
    rows.push_back({road, Hostile::Empty, Extra::NoPermission});
  }
  for (Road road : {Road::ParamSave, Road::SettingsWrite}) rows.push_back({road, Hostile::Empty, Extra::FullDisk});
  rows.push_back({Road::ParamSave, Hostile::Empty, Extra::FileSizeLimit});
  rows.push_back({Road::SettingsWrite, Hostile::Empty, Extra::FullDiskNoOldFile});
  // Setup-file saves onto a full disk, past the file-size limit, onto a name
  // that is a folder, and into a "folder" that is a file.
  for (const bool cfg5 : {false, true}) {
    rows.push_back({Road::SetupSave, Hostile::Empty, Extra::FullDisk, cfg5});
    rows.push_back({Road::SetupSave, Hostile::Empty, Extra::FileSizeLimit, cfg5});
    rows.push_back({Road::SetupSave, Hostile::Folder, Extra::None, cfg5});
    rows.push_back({Road::SetupSave, Hostile::Empty, Extra::ParentIsFile, cfg5});
  }
  return rows;
}

// What a file on the disk is: its type, and its bytes when it is a small
// regular file (a link is not followed).
struct DiskFile {
  fs::file_type type = fs::file_type::none;
  std::optional<std::string> bytes;
  bool operator==(const DiskFile&) const = default;
};

DiskFile Look(const fs::path& p) {
  DiskFile f;
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(p, ec);
  f.type = st.type();
  if (f.type == fs::file_type::regular && fs::file_size(p, ec) < (1u << 20)) f.bytes = testing::ReadBytes(p);
  return f;
}

// What no refusal may change in memory: every record and its marks.
struct Memory {
  std::vector<std::vector<std::uint8_t>> records;
  std::array<SlotFlags, 2> flags;
  std::array<std::string, kSetupSlotCount> sources;
  bool operator==(const Memory&) const = default;
};

Memory Take() {
  Memory m;
  const SetupState& st = kiptel::Setup();
  for (const auto& r : st.stdRecords) m.records.emplace_back(r.Bytes().begin(), r.Bytes().end());
  for (const auto& r : st.x25Records) m.records.emplace_back(r.Bytes().begin(), r.Bytes().end());
  m.flags = {st.SlotLoaded, st.SlotModified};
  m.sources = st.SlotSource;
  return m;
}

// The command line of parameter mode on the BSC slot with these files.
StartParams ParamMode(const fs::path& uct, const fs::path& net) { return testing::ParamModeOn(uct, net, kSlot, 0); }

// The slot picker ticks these slots.
class TickingSlots : public SlotPicker {
 public:
  std::vector<int> ticked;
  std::int16_t Show(std::int16_t /*mode*/, std::array<std::int16_t, 15>& selected) override {
    selected.fill(0);
    for (int s : ticked) selected[static_cast<std::size_t>(s)] = -1;
    return App().PickCancelled = 0;
  }
};

class FileRefusalRoads : public testing::MainWindowRoad<Row> {
 protected:
  void SetUp() override {
    testing::MainWindowRoad<Row>::SetUp();
    // Every box answered, the file dialogs with the file of the row.
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      ui::DialogResponse resp;
      if (r.kind == ui::DlgKind::OpenFile || r.kind == ui::DlgKind::SaveFile) {
        resp.text = QString::fromStdString(chosen_.string());
        return resp;
      }
      seen.push_back(r.text);
      titles_.push_back(r.title);
      resp.answer = r.buttons == ui::DlgButtons::YesNo ? ui::DlgAnswer::Yes : ui::DlgAnswer::Ok;
      return resp;
    });
    picker_.ticked = {kSlot};
    Ui().slotPicker = &picker_;
    Ui().dialogs = &dialogs_;
  }
  void TearDown() override {
    if (window_) testing::InLoop([&] {
        kiptel::Setup().SlotModified.fill(0);
        window_->close();
      });
    window_.reset();
    testing::MainWindowRoad<Row>::TearDown();
  }

  // The main window on the program folder; false (with the message seen)
  // when its load refused to go on.
  bool Start(const StartParams& params = {}) {
    const char* stage = std::getenv("KIPTEL_STAGE_DIR");
    EXPECT_NE(stage, nullptr);
    devices_ = std::make_unique<DeviceLibs>(stage ? stage : "/nonexistent");
    window_ = std::make_unique<MainWindow>(params, *devices_);
    testing::HangWatch watch("the start of the main window", 30);
    if (!window_->Load()) {
      window_.reset();
      return false;
    }
    window_->show();
    return true;
  }

  // The BSC editor of the slot, holding the program default, opened and
  // loaded through the menus.
  void OpenEditorWithDefaults() {
    ASSERT_TRUE(testing::ChooseMenu(*window_, "menuSlotCheck_" + QString::number(kSlot)));
    ASSERT_EQ(App().CurSlot, kSlot);
    ASSERT_TRUE(testing::ChooseMenu(*window_, "menuMainSetupEdit"));
    ASSERT_NE(window_->ActiveChild(), nullptr);
    ASSERT_TRUE(testing::ChooseMenu(*window_, "menuDataDefault"));
    ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
  }
  // Slot `slot` shown and loaded with its program default.
  void LoadDefaults(int slot) {
    ASSERT_TRUE(testing::ChooseMenu(*window_, ("menuSlotCheck_" + std::to_string(slot)).c_str()));
    ASSERT_EQ(App().CurSlot, slot);
    picker_.ticked = {slot};
    ASSERT_TRUE(testing::ChooseMenu(*window_, "menuDataDefault"));
    ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)], kFlagSet);
  }

  // The hostile file of the row at `path`, made from the proper `text`.
  void MakeRowFile(const fs::path& path, const Row& row, const std::string& text) {
    if (row.extra == Extra::NoPermission) {
      testing::WriteBytes(path, text);
      ASSERT_EQ(::chmod(path.c_str(), 0), 0);
      return;
    }
    ASSERT_NO_FATAL_FAILURE(MakeHostile(path, row.kind, text));
  }

  // The menu command `menu` on `file` refuses it the user's way: the message
  // names the file and its cause, and nothing in memory or on disk changed.
  void ExpectMenuRefuses(const char* menu, const char* what, const fs::path& file) {
    const Memory before = Take();
    const DiskFile onDisk = Look(file);
    const qsizetype from = seen.size();
    {
      testing::HangWatch watch(what, 30);
      ASSERT_TRUE(testing::ChooseMenu(*window_, menu));
    }
    ExpectRefusal(from, file);
    EXPECT_TRUE(Take() == before) << "something in memory changed";
    EXPECT_TRUE(Look(file) == onDisk);
  }

  // The one refusal among the messages seen since `from`: it names `file`
  // (a link that leads nowhere as such), the file and the cause on lines of
  // their own (and `also`, another file of the set that failed, when given).
  void ExpectRefusal(qsizetype from, const fs::path& file, const fs::path& also = {}) {
    ASSERT_GT(seen.size(), from) << "nothing was said";
    std::string text = seen[from].toStdString();
    if (!also.empty()) {
      const std::size_t at = text.find(also.string());
      ASSERT_NE(at, std::string::npos) << "no " << also << " in: " << text;
      text.erase(at, also.string().size());
    }
    testing::ExpectFileRefusal(text, file);
    EXPECT_FALSE(titles_[from].isEmpty()) << "a box without a title: " << text;
    const QStringList lines = seen[from].split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QString::fromStdString(file.string()))) << "the file not on a line of its own: " << text;
    for (const QString& line : lines) EXPECT_FALSE(line.startsWith(QLatin1Char(' '))) << "an indented line: " << text;
    if (GetParam().kind == Hostile::Dangling && GetParam().extra == Extra::None) {
      EXPECT_NE(text.find("ﾘﾝｸ先のﾌｧｲﾙがありません。"), std::string::npos) << text;
    }
  }

  testing::TempFolder tmp_{"kiptel-file-refusal"};
  TickingSlots picker_;
  ui::CoreDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
  fs::path chosen_;  // what the file dialogs answer
  QStringList titles_;
};

TEST_P(FileRefusalRoads, NamesTheFileAndItsCauseAndChangesNothing) {
  const Row& row = GetParam();
  if (row.extra == Extra::NoPermission && ::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const fs::path dir = tmp_.path;

  switch (row.road) {
    case Road::SetupRead: {
      ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir, 1, kSlot, 0));
      ASSERT_TRUE(Start());
      testing::InLoop([&] {
        ASSERT_NO_FATAL_FAILURE(OpenEditorWithDefaults());
        // A setup file of this program, damaged in the row's way.
        chosen_ = dir / "good.cfg";
        ASSERT_TRUE(testing::ChooseMenu(*window_, "menuDataFileSave"));
        ASSERT_TRUE(fs::is_regular_file(chosen_));
        const std::string text = testing::ReadBytes(chosen_);
        chosen_ = dir / "hostile.cfg";
        ASSERT_NO_FATAL_FAILURE(MakeRowFile(chosen_, row, text));
        const qsizetype from = seen.size();
        ExpectMenuRefuses("menuDataFileRead", "ﾌｧｲﾙからの読込", chosen_);
        EXPECT_EQ(seen.size(), from + 1) << seen.mid(from).join("|").toStdString();
      });
      break;
    }
    case Road::SetupSave: {
      const fs::path saves = dir / "saves";
      fs::create_directory(saves);
      testing::FullDisk disk(saves, NoRoomOf(row));
      ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(
          dir, 1, kSlot, 0, [] { App().ini.SlotTable[kZtcpSlot].itejun = 81; }));
      ASSERT_TRUE(Start());
      InstallPackageServices();
      testing::InLoop([&] {
        ASSERT_NO_FATAL_FAILURE(OpenEditorWithDefaults());
        // The Zengin board at its defaults too: a ".cfg5" save writes its
        // key file before the setup file.
        ASSERT_NO_FATAL_FAILURE(LoadDefaults(kZtcpSlot));
        picker_.ticked = {kSlot, kZtcpSlot};
        const fs::path folder = row.extra == Extra::ParentIsFile ? saves / "afile" : saves;
        chosen_ = folder / (row.cfg5 ? "s.cfg5" : "s.cfg");
        const fs::path keyFile = folder / "s.kyx";
        if (NoRoomRow(row)) {
          testing::WriteBytes(chosen_, "old");
          testing::WriteBytes(keyFile, "old key");
        } else if (row.extra == Extra::ParentIsFile) {
          testing::WriteBytes(folder, "a file, not a folder");
        } else {
          ASSERT_NO_FATAL_FAILURE(MakeHostile(chosen_, row.kind));
        }
        const Memory before = Take();
        const DiskFile onDisk = Look(chosen_);
        const DiskFile keyOnDisk = Look(keyFile);
        const auto names = disk.Names();
        if (NoRoomRow(row)) disk.Fill();
        const qsizetype from = seen.size();
        ASSERT_TRUE(testing::ChooseMenu(*window_, "menuDataFileSave"));
        disk.Free();
        // The file chosen, and with no room the key file that could not be
        // written first.
        const bool keyFailed = row.cfg5 && NoRoomRow(row);
        ExpectRefusal(from, chosen_, keyFailed ? keyFile : fs::path());
        ASSERT_GT(seen.size(), from);
        const std::string cause =
            NoRoomRow(row) ? disk.Cause() : Cp932ToUtf8Lossy(FileCauseText(Failure(SaveCause(row))));
        EXPECT_TRUE(seen[from].contains(QString::fromStdString(cause))) << seen[from].toStdString();
        EXPECT_TRUE(Take() == before) << "something in memory changed";
        EXPECT_TRUE(Look(chosen_) == onDisk);
        EXPECT_TRUE(Look(keyFile) == keyOnDisk);
        EXPECT_EQ(disk.Names(), names) << "a temporary file left";
      });
      break;
    }
    case Road::Definition: {
      ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir, 1, kSlot, 0));
      ASSERT_TRUE(Start());
      testing::InLoop([&] {
        ASSERT_NO_FATAL_FAILURE(OpenEditorWithDefaults());
        const fs::path def = dir / "LvuBsc.def";
        ASSERT_NO_FATAL_FAILURE(MakeRowFile(def, row, testing::ReadBytes(def)));
        // A refusal that changes no slot lists no slot as failed: the marks
        // stay as they were, and the file and its cause are all that is said.
        const SetupState& st = kiptel::Setup();
        const SlotFlags selected = st.SlotSelected;
        const SlotFlags failed = st.SlotFailed;
        const qsizetype from = seen.size();
        ExpectMenuRefuses("menuDataDefault", "ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ", def);
        EXPECT_EQ(seen.size(), from + 1) << seen.mid(from).join("|").toStdString();
        EXPECT_EQ(st.SlotSelected, selected);
        EXPECT_EQ(st.SlotFailed, failed);
      });
      break;
    }
    case Road::ParamNet:
    case Road::ParamUct: {
      ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir, 1, kSlot, 0));
      const fs::path net = dir / "n.net";
      const fs::path uct = dir / "u.uct";
      testing::WriteBytes(net, testing::ParamNetFile());
      testing::WriteBytes(uct, std::string(4096, '\x11'));
      const fs::path bad = row.road == Road::ParamNet ? net : uct;
      ASSERT_NO_FATAL_FAILURE(MakeRowFile(bad, row, testing::ReadBytes(bad)));
      const DiskFile onDisk = Look(bad);
      const Memory before = Take();
      EXPECT_FALSE(Start(ParamMode(uct, net))) << "the program goes on";
      ExpectRefusal(0, bad);
      EXPECT_TRUE(seen[0].startsWith(QStringLiteral("Palwynﾌｧｲﾙの読込に失敗しました。")));
      EXPECT_TRUE(Take() == before) << "something in memory changed";
      EXPECT_TRUE(Look(bad) == onDisk);
      break;
    }
    case Road::ParamSave: {
      testing::FullDisk disk(dir, NoRoomOf(row));
      ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir, 1, kSlot, 0));
      const fs::path net = dir / "n.net";
      const fs::path uct = dir / "u.uct";
      // With the network mask 255.255.255.0, that the save's checks pass.
      std::string netBytes = testing::ParamNetFile();
      for (std::size_t i = 0; i < 3; ++i) netBytes[1561 + i] = static_cast<char>(255);
      testing::WriteBytes(net, netBytes);
      testing::WriteBytes(uct, std::string(4096, '\x11'));
      ASSERT_TRUE(Start(ParamMode(uct, net)));
      testing::InLoop([&] {
        ASSERT_NE(window_->ActiveChild(), nullptr);
        // A first save, that the save's own checks have put right what
        // they put right.
        ASSERT_TRUE(testing::ChooseMenu(*window_, "menuDataFileSave"));
        const Memory before = Take();
        const DiskFile netBefore = Look(net);
        const DiskFile uctBefore = Look(uct);
        const auto names = disk.Names();
        disk.Fill();
        qsizetype from = seen.size();
        ASSERT_TRUE(testing::ChooseMenu(*window_, "menuDataFileSave"));
        disk.Free();
        while (from < seen.size() && !seen[from].startsWith(QStringLiteral("ﾊﾟﾗﾒｰﾀﾌｧｲﾙを保存できませんでした。"))) ++from;
        ASSERT_LT(from, seen.size()) << seen.join("|").toStdString();
        const fs::path named = seen[from].contains(QString::fromStdString(net.string())) ? net : uct;
        ExpectRefusal(from, named);
        EXPECT_TRUE(seen[from].endsWith(QString::fromStdString("\r\n" + disk.Cause()))) << seen[from].toStdString();
        EXPECT_TRUE(Take() == before) << "something in memory changed";
        EXPECT_TRUE(Look(net) == netBefore);
        EXPECT_TRUE(Look(uct) == uctBefore);
        EXPECT_EQ(disk.Names(), names) << "a temporary file left";
      });
      break;
    }
    case Road::IniStart: {
      ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir, 1, kSlot, 0));
      const fs::path ini = dir / "Kiptel2.ini";
      ASSERT_NO_FATAL_FAILURE(MakeRowFile(ini, row, testing::ReadBytes(ini)));
      const DiskFile onDisk = Look(ini);
      ASSERT_TRUE(Start());
      // First (the serial port of the defaults may then be refused too).
      ASSERT_GE(seen.size(), 1) << seen.join("|").toStdString();
      ExpectRefusal(0, ini);
      // Set aside whole, and said where.
      const fs::path kept = ini.string() + ".bad";
      EXPECT_TRUE(seen[0].contains(QString::fromStdString(kept.string()))) << seen[0].toStdString();
      EXPECT_TRUE(Look(kept) == onDisk);
      EXPECT_EQ(App().ModelKind, kModelTq5180);
      break;
    }
    case Road::SettingsWrite: {
      testing::FullDisk disk(dir);
      ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir, 1, kSlot, 0));
      ASSERT_TRUE(Start());
      const fs::path ini = dir / "Kiptel2.ini";
      if (row.extra == Extra::FullDiskNoOldFile) fs::remove(ini);
      const DiskFile onDisk = Look(ini);
      const auto names = disk.Names();
      disk.Fill();
      testing::InLoop([&] {
        const qsizetype from = seen.size();
        ASSERT_TRUE(testing::ChooseMenu(*window_, "menuOLDMCU"));
        ExpectRefusal(from, ini);
        EXPECT_EQ(titles_[from], ui::FromCp932(App().AppTitle));
      });
      testing::InLoop([&] {
        window_->close();
      });
      window_.reset();
      disk.Free();
      EXPECT_TRUE(Look(ini) == onDisk);
      EXPECT_EQ(disk.Names(), names) << "a temporary file left";
      break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FileRefusalRoads, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& i) { return RowName(i.param); });

// The settings written the user's way (the MCU format menu) over a
// Kiptel2.ini that others may read: a file that holds a secret becomes
// private (0600), the one whose older access-code digest the program itself
// converts and writes too; a file without one keeps its mode.
class IniSecrets : public FileRefusalRoads {
 protected:
  // A program folder of its own for the next case; `ini` its Kiptel2.ini.
  void NextProgramFolder(fs::path& ini) {
    const fs::path dir = tmp_.path / std::to_string(folders_++);
    fs::create_directory(dir);
    ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir, 1, kSlot, 0));
    ini = dir / "Kiptel2.ini";
  }

 private:
  int folders_ = 0;
};

TEST_P(IniSecrets, AnIniHoldingASecretIsWrittenPrivate) {
  const struct {
    const char* name;
    const char* lines;  // added to the ini file of the program folder
    mode_t mode;        // of the file written
  } cases[] = {
      {"key-file password", "[EXPPARAM]\r\nsKeyFilePassword=7654321\r\n", 0600},
      {"older access-code digest",
       "[EXPPARAM]\r\nsServiceCodeSha256=5e884898da28047151d0e56f8dc6292773603d0d6aabbdd62a11ef721d1542d8\r\n", 0600},
      {"no secret", "[EXPPARAM]\r\niDelayUnZip=10\r\n", 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path ini;
    ASSERT_NO_FATAL_FAILURE(NextProgramFolder(ini));
    testing::WriteBytes(ini, testing::ReadBytes(ini) + c.lines);
    ASSERT_EQ(::chmod(ini.c_str(), 0644), 0);
    ASSERT_TRUE(Start());
    testing::InLoop([&] {
      const qsizetype from = seen.size();
      ASSERT_TRUE(testing::ChooseMenu(*window_, "menuOLDMCU"));
      EXPECT_EQ(seen.size(), from) << seen.mid(from).join("|").toStdString();
    });
    struct stat st {};
    ASSERT_EQ(::stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    const std::string text = testing::ReadBytes(ini);
    EXPECT_NE(text.find("iFBSWFORM=0"), std::string::npos) << "the settings were not written";
    if (std::string(c.lines).find("sServiceCodeSha256") != std::string::npos) {
      EXPECT_NE(text.find("sServiceCode=pbkdf2-sha256$"), std::string::npos) << text;
    }
    testing::InLoop([&] { window_->close(); });
    window_.reset();
  }
}

// A start alone, which writes nothing, on a Kiptel2.ini that the group or
// others may read: a file that holds a secret is private when the main
// window is up (its owner's bits kept), its bytes as they were; one the name
// leads to through a link is the user's own and becomes private too, the
// link left a link; a file without a secret keeps its mode.
TEST_P(IniSecrets, AStartMakesAnIniHoldingASecretPrivate) {
  const struct {
    const char* name;
    const char* lines;  // added to the ini file of the program folder
    mode_t before;
    mode_t after;
    bool link = false;  // Kiptel2.ini a link to the file, in a folder beside
  } cases[] = {
      {"key-file password", "[EXPPARAM]\r\nsKeyFilePassword=7654321\r\n", 0644, 0600},
      {"package password", "[EXPPARAM]\r\nsPackagePassword=0123456789abcdef0123456789abcdef\r\n", 0640, 0600},
      {"older access-code digest",
       "[EXPPARAM]\r\nsServiceCodeSha256=5e884898da28047151d0e56f8dc6292773603d0d6aabbdd62a11ef721d1542d8\r\n", 0604,
       0600},
      {"read-only for its owner", "[EXPPARAM]\r\nsKeyFilePassword=7654321\r\n", 0444, 0400},
      {"through a link", "[EXPPARAM]\r\nsKeyFilePassword=7654321\r\n", 0644, 0600, true},
      {"no secret", "[EXPPARAM]\r\niDelayUnZip=10\r\n", 0644, 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path ini;
    ASSERT_NO_FATAL_FAILURE(NextProgramFolder(ini));
    fs::path file = ini;
    if (c.link) {
      fs::create_directory(ini.parent_path() / "own");
      file = ini.parent_path() / "own" / "Kiptel2.ini";
      fs::rename(ini, file);
      fs::create_symlink(fs::path("own") / "Kiptel2.ini", ini);
    }
    const std::string text = testing::ReadBytes(file) + c.lines;
    testing::WriteBytes(file, text);
    ASSERT_EQ(::chmod(file.c_str(), c.before), 0);
    ASSERT_TRUE(Start());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after);
    EXPECT_EQ(testing::ReadBytes(file), text) << "the file was written";
    EXPECT_EQ(fs::symlink_status(ini).type(), c.link ? fs::file_type::symlink : fs::file_type::regular);
    testing::InLoop([&] { window_->close(); });
    window_.reset();
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, IniSecrets, ::testing::Values(Row{Road::SettingsWrite}),
                         [](const ::testing::TestParamInfo<Row>& i) { return RowName(i.param); });

}  // namespace
}  // namespace kiptel

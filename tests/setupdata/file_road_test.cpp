// Setup files the user's way: Kiptel2's main window on the demo device (a
// setup in every slot), every slot read through the data menu into the BSC
// editor, one slot edited there; then
//   - ﾌｧｲﾙからの読込 of files that are no setup file (empty, random bytes, a
//     setup file saved as UTF-16, a FIFO, a link to /dev/zero, 50 MB, and a
//     setup file without a section for the chosen slot): each is told with
//     its name and its cause, and nothing in memory changes;
//   - ﾌｧｲﾙへの保存: the setup file and the files beside it are private, and a
//     replaced file keeps its mode only when that is private already; the
//     temporary files a killed save left in that folder are gone.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/editorframe.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hostile_files.h"
#include "tests/support/program_road.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;
using testing::Hostile;
using testing::ReadBytes;
using testing::Road;
using testing::WriteBytes;
using ui::DialogScript;
using ui::DlgAnswer;
using ui::DlgKind;

constexpr int kEditedSlot = 1;  // BSC on the demo device

std::map<int, int> DemoCodes() {
  std::map<int, int> codes;
  for (const devsim::DemoSlot& s : devsim::kDemoSlots) codes[s.slot] = s.protocol;
  return codes;
}

std::vector<int> DemoSlots() {
  std::vector<int> v;
  for (const devsim::DemoSlot& s : devsim::kDemoSlots) v.push_back(s.slot);
  return v;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// What a read must leave alone: every record, the slot state, the edited
// box and the menu items of the editor.
struct Snapshot {
  std::vector<std::vector<std::uint8_t>> records;
  std::array<SlotFlags, 4> flags;
  std::array<std::string, kSetupSlotCount> sources;
  QString address;
  bool save = false;
  bool write = false;
  bool operator==(const Snapshot&) const = default;
};

class FileRoad : public testing::ProgramRoad {
 protected:
  FileRoad() : ProgramRoad({"fileroad", DemoCodes(), true, true}) { devsim::load_demo(sim); }

  // Every slot from the device through the data menu, into the BSC editor.
  void ReadAll() {
    SelectSlot(kEditedSlot);
    Trigger("menuMainSetupEdit");
    editor_ = dynamic_cast<QWidget*>(W().ActiveChild());
    ASSERT_NE(editor_, nullptr);
    picker_.ExpectOk(DemoSlots());
    DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    Trigger("menuDataKobRead");
    ASSERT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_TRUE(script.seen().back().text.contains(QStringLiteral("正常終了")));
    for (int s : DemoSlots()) ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)], kFlagSet) << s;
  }
  // The last octet of the edited slot's own address typed into the
  // editor's network sheet.
  void EditAddress() {
    QLineEdit* box = Address();
    ASSERT_NE(box, nullptr);
    box->clear();
    QTest::keyClicks(box, QStringLiteral("77"));
    ASSERT_EQ(kiptel::Setup().SlotModified[kEditedSlot], kFlagSet);
  }
  QLineEdit* Address() const { return editor_->findChild<QLineEdit*>(QStringLiteral("txtJikAdress_3")); }

  Snapshot Take() {
    Snapshot s;
    const SetupState& st = kiptel::Setup();
    for (const auto& r : st.stdRecords) s.records.emplace_back(r.Bytes().begin(), r.Bytes().end());
    for (const auto& r : st.x25Records) s.records.emplace_back(r.Bytes().begin(), r.Bytes().end());
    s.flags = {st.SlotLoaded, st.SlotModified, st.SlotFailed, st.McuSlotTableChanged};
    s.sources = st.SlotSource;
    s.address = Address()->text();
    s.save = W().Action("menuDataFileSave")->isEnabled();
    s.write = W().Action("menuDataKobWrite")->isEnabled();
    return s;
  }

  // ﾌｧｲﾙからの読込 of `file` for the chosen slots; the messages shown.
  std::vector<QString> ReadFile(const fs::path& file, const std::vector<int>& chosen) {
    picker_.ExpectOk(chosen);
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});
    {
      testing::HangWatch watch("ﾌｧｲﾙからの読込 of " + file.string(), 30);
      Trigger("menuDataFileRead");
    }
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done());
    std::vector<QString> texts;
    for (const auto& r : script.seen())
      if (r.kind == DlgKind::Message) texts.push_back(r.text);
    return texts;
  }

  // ﾌｧｲﾙへの保存 of every demo slot into `file`.
  void SaveFile(const fs::path& file) {
    picker_.ExpectOk(DemoSlots());
    DialogScript script;
    script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});  // the result list
    Trigger("menuDataFileSave");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done());
    ASSERT_TRUE(fs::exists(file));
  }

  QWidget* editor_ = nullptr;
};

TEST_P(FileRoad, AFileThatIsNoSetupFileChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  // A real setup file of this program, to be damaged in the ways below.
  const fs::path good = dir_.path / "good.cfg";
  ASSERT_NO_FATAL_FAILURE(SaveFile(good));
  const std::string text = ReadBytes(good);
  ASSERT_NO_FATAL_FAILURE(EditAddress());
  const Snapshot before = Take();

  struct Case {
    const char* name;
    Hostile kind;
    const char* cause;  // in the message
  };
  const Case cases[] = {
      {"empty", Hostile::Empty, "ﾌｧｲﾙが空です"},
      {"random", Hostile::Random, "ｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報がありません"},
      {"utf16", Hostile::Utf16, "UTF-16で書かれています"},
      {"fifo", Hostile::Fifo, "通常のﾌｧｲﾙではありません"},
      {"devzero", Hostile::DevZero, "通常のﾌｧｲﾙではありません"},
      {"huge", Hostile::Huge, "ﾌｧｲﾙが大きすぎます"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_.path / (std::string(c.name) + ".cfg");
    MakeHostile(file, c.kind, text);
    const std::vector<QString> texts = ReadFile(file, DemoSlots());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains(QString::fromStdString(file.string()))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QString::fromUtf8(c.cause))) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains(QStringLiteral("ｴﾗｰ終了")));
    EXPECT_TRUE(Take() == before) << "something in memory changed";
  }

  // A setup file, but with no section for the slot chosen.
  const fs::path other = dir_.path / "other.cfg";
  std::string onlySlot0 = text.substr(0, text.find("[BEGIN_SETUP_1]"));
  WriteBytes(other, onlySlot0);
  const std::vector<QString> texts = ReadFile(other, {kEditedSlot});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].contains(QStringLiteral("選択したｽﾛｯﾄのｾｯﾄｱｯﾌﾟ情報がありません"))) << texts[0].toStdString();
  EXPECT_TRUE(Take() == before);
  EXPECT_EQ(Address()->text(), QStringLiteral("77"));
}

TEST_P(FileRoad, ASavedSetupFileAndItsSideFilesArePrivate) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const mode_t mask = ::umask(022);
  const fs::path folder = dir_.path / "saves";
  fs::create_directory(folder);
  // A save killed in an earlier run left its temporary file and an old copy
  // of the file it was replacing.
  const fs::path stale = folder / ".s.cfg5.kiptel-tmp-k1LL3d";
  const fs::path staleOld = folder / ".s.cfg5.kiptel-old-k1LL3d";
  const fs::path mine = folder / ".s.cfg5.keep";
  for (const fs::path& p : {stale, staleOld, mine}) {
    WriteBytes(p, "part");
    timespec times[2]{};
    times[0].tv_sec = times[1].tv_sec = 1000000000;  // 2001
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  }
  const fs::path file = folder / "s.cfg5";
  WriteBytes(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);  // as an earlier version left it

  ASSERT_NO_FATAL_FAILURE(SaveFile(file));
  std::vector<fs::path> written;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().front() != '.') written.push_back(e.path());
  EXPECT_GT(written.size(), 1u) << "the Zengin slots' files beside the setup file";
  for (const fs::path& p : written) EXPECT_EQ(ModeOf(p), 0600u) << p;
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(staleOld));  // its target is in place
  EXPECT_TRUE(fs::exists(mine));

  // A file the user made private in his own way keeps that mode.
  ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
  ASSERT_NO_FATAL_FAILURE(SaveFile(file));
  EXPECT_EQ(ModeOf(file), 0400u);
  ::umask(mask);
}

INSTANTIATE_TEST_SUITE_P(Lan, FileRoad, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

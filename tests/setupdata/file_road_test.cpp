// Setup files the user's way: Kiptel2's main window on the demo device (a
// setup in every slot), every slot read through the data menu into the BSC
// editor, one slot edited there; then
//   - ﾌｧｲﾙからの読込 of files that are no setup file (empty, random bytes, a
//     setup file saved as UTF-16, a FIFO, a link to /dev/zero, 50 MB, and a
//     setup file without a section for the chosen slot): each is told with
//     its name and its cause, before the slots are asked for where the file
//     itself is at fault, and nothing in memory changes, the failed marks
//     the program's own slot picker clears included;
//   - ﾌｧｲﾙからの読込 with an edit not yet saved asks first; a file cut short
//     replaces only the slots before the cut, and every other slot keeps
//     its record (X.25 layouts too) and the mark of its edit (both links);
//   - ﾌｧｲﾙへの保存: the setup file and the files beside it are private, and a
//     replaced file keeps its mode only when that is private already; the
//     temporary files a killed save left in that folder are gone.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/editorframe.h"
#include "app/zgpkg/record.h"
#include "platform/aescrypt.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hostile_files.h"
#include "tests/support/mismatch_watch.h"
#include "tests/support/picker_driver.h"
#include "tests/support/named_child.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"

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

// The texts of the messages `script` showed, once it played to its end
// without a fault.
std::vector<QString> Played(const DialogScript& script) {
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  EXPECT_TRUE(script.done());
  std::vector<QString> texts;
  for (const auto& r : script.seen())
    if (r.kind == DlgKind::Message) texts.push_back(r.text);
  return texts;
}

class FileRoad : public testing::ProgramRoad {
 protected:
  // realPicker: the slot picker is the program's own window, answered by
  // pickerWindow_ (the fake otherwise).
  explicit FileRoad(bool realPicker = false)
      : ProgramRoad({"fileroad", devsim::demo_codes(), !realPicker, true, realPicker}), realPicker_(realPicker) {
    devsim::load_demo(sim);
  }

  // The menu item chosen through the main window's menus, as a user does.
  void Trigger(const char* name) { ASSERT_TRUE(testing::ChooseMenu(W(), name)) << name; }
  // The slot shown, chosen in the slot menu; the active editor then.
  void SelectSlot(int slot) {
    ASSERT_NO_FATAL_FAILURE(Trigger(("menuSlotCheck_" + std::to_string(slot)).c_str()));
    ASSERT_EQ(App().CurSlot, slot);
  }
  QWidget* Editor() { return dynamic_cast<QWidget*>(W().ActiveChild()); }

  // The next slot picker answers OK with these slots.
  void Pick(const std::vector<int>& ticked) {
    if (realPicker_) {
      pickerWindow_.Next(ticked);
    } else {
      picker_.ExpectOk(ticked);
    }
  }

  // Every slot from the device through the data menu, into the BSC editor.
  void ReadAll() {
    SelectSlot(kEditedSlot);
    Trigger("menuMainSetupEdit");
    editor_ = dynamic_cast<QWidget*>(W().ActiveChild());
    ASSERT_NE(editor_, nullptr);
    ASSERT_NO_FATAL_FAILURE(ReadFromDevice(devsim::demo_slots()));
  }
  // KOBからの読込 of the `chosen` slots through the data menu of the editor
  // on screen.
  void ReadFromDevice(const std::vector<int>& chosen) {
    Pick(chosen);
    DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    Trigger("menuDataKobRead");
    ASSERT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_TRUE(script.seen().back().text.contains(QStringLiteral("正常終了")));
    for (int s : chosen) ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)], kFlagSet) << s;
  }
  // The last octet of the edited slot's own address typed into the
  // editor's network sheet.
  void EditAddress() {
    ASSERT_NO_FATAL_FAILURE(TypeAddress(QStringLiteral("77")));
    ASSERT_EQ(kiptel::Setup().SlotModified[kEditedSlot], kFlagSet);
  }
  // `octet` typed over the last octet of the own address of the slot on
  // screen, as a user does: its sheet chosen, the box clicked, its text
  // selected and typed over.
  void TypeAddress(const QString& octet) {
    QWidget* ed = Editor();
    ASSERT_NE(ed, nullptr);
    QLineEdit* box = AddressBox();
    ASSERT_NE(box, nullptr);
    for (QTabWidget* tabs : ed->findChildren<QTabWidget*>())
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(box) && tabs->currentIndex() != i) {
          ASSERT_TRUE(testing::ChooseTab(tabs, i));
        }
    ASSERT_TRUE(testing::ClickInto(box));
    ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(testing::Type(octet));
  }
  QLineEdit* Address() const { return editor_->findChild<QLineEdit*>(QStringLiteral("txtJikAdress_3")); }
  // The box of the last octet of the own address in the editor on screen
  // (the network sheet of every layout).
  QLineEdit* AddressBox() {
    QWidget* ed = Editor();
    if (ed == nullptr) return nullptr;
    for (QLineEdit* e : ed->findChildren<QLineEdit*>())
      if (e->objectName().startsWith(QStringLiteral("txtJikAdress")) && e->objectName().endsWith(QStringLiteral("_3")))
        return e;
    return nullptr;
  }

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

  // ﾌｧｲﾙからの読込 of `file` for the chosen slots; the messages shown. A
  // file that is no setup file is refused before the slots are asked for
  // (picker false).
  // `messages` boxes are answered.
  std::vector<QString> ReadFile(const fs::path& file, const std::vector<int>& chosen, bool picker = true,
                                int messages = 1) {
    if (picker) Pick(chosen);
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    for (int m = 0; m < messages; ++m) script.ExpectMessage({}, {});
    {
      testing::HangWatch watch("ﾌｧｲﾙからの読込 of " + file.string(), 30);
      Trigger("menuDataFileRead");
    }
    return Played(script);
  }

  // ﾌｧｲﾙへの保存 of every demo slot into `file`; under a name other than
  // "*.cfg5" it goes on without the journal keys the name cannot hold.
  void SaveFile(const fs::path& file) {
    Pick(devsim::demo_slots());
    DialogScript script;
    script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    if (file.extension() != ".cfg5") script.ExpectMessage({}, {}, DlgAnswer::Yes);
    script.ExpectMessage({}, {});  // the result list
    Trigger("menuDataFileSave");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.done());
    ASSERT_TRUE(fs::exists(file));
  }

  QWidget* editor_ = nullptr;
  const bool realPicker_;
  testing::PickerDriver pickerWindow_;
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
    const std::vector<QString> texts = ReadFile(file, devsim::demo_slots(), false);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains(QString::fromStdString(file.string()))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QString::fromUtf8(c.cause))) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains(QStringLiteral("ｴﾗｰ終了")));
    EXPECT_TRUE(Take() == before) << "something in memory changed";
  }

  // A setup file, but with no section for the slot chosen: the slots after
  // slot 0 as a save leaves the slots it does not write.
  const fs::path other = dir_.path / "other.cfg";
  std::string onlySlot0 = text.substr(0, text.find("[BEGIN_SETUP_1]"));
  for (int n = 1; n < kSetupSlotCount; ++n) onlySlot0 += "\r\n";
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

// The reads of a setup file that the user's edits, and the file's own
// damage, meet: over both links, as the slots come from the device.
class FileReadRoad : public FileRoad {
 protected:
  explicit FileReadRoad(bool realPicker = false) : FileRoad(realPicker) {}

  // ﾌｧｲﾙからの読込 of `file` for every demo slot, answering the question
  // about unsaved edits with `answer`; the messages shown (the question
  // first, then, on OK, the result list).
  // `more` further messages come before the result list.
  std::vector<QString> ReadAnswering(const fs::path& file, DlgAnswer answer, int more = 0) {
    Pick(devsim::demo_slots());
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage(kUnsaved, {}, answer);
    for (int m = 0; answer == DlgAnswer::Ok && m < more; ++m) script.ExpectMessage({}, {});
    if (answer == DlgAnswer::Ok) script.ExpectMessage({}, {});  // the result list
    Trigger("menuDataFileRead");
    return Played(script);
  }
  static std::vector<std::uint8_t> Bytes(const SetupSlotRecord& r) { return {r.Bytes().begin(), r.Bytes().end()}; }
  static int NonZero(const std::vector<std::uint8_t>& b) {
    return static_cast<int>(std::count_if(b.begin(), b.end(), [](std::uint8_t v) { return v != 0; }));
  }

  const QString kUnsaved = QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。読み込んでもよろしいですか?");
  // 終了 asks first (Cancel keeps the program running): true when it asked.
  bool ExitAsks() {
    DialogScript script;
    script.ExpectMessage(kUnsavedExit, {}, DlgAnswer::Cancel);
    Trigger("menuMainQuit");
    EXPECT_TRUE(W().isVisible());
    return script.done() && script.failures().isEmpty();
  }
  // The last octet of the slot's own address in its record (IP octets are 32-bit).
  static int Octet(int slot) { return kiptel::Setup().Record(slot).CommonBlock()[12]; }
  // The text of slot `slot`'s section in a setup file (empty when none).
  static std::string Section(const std::string& text, int slot) {
    const std::string header = "[BEGIN_SETUP_" + std::to_string(slot) + "]";
    const std::size_t at = text.find(header);
    if (at == std::string::npos) return {};
    return text.substr(at, text.find("[BEGIN_SETUP_", at + header.size()) - at);
  }

  const QString kUnsavedExit = QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?");
};

// With an edit not yet saved, a read asks first, as the program's end does:
// Cancel leaves every record, mark and box as it was; OK reads the file,
// which replaces the edit and its mark. Without unsaved edits it asks nothing.
TEST_P(FileReadRoad, AReadAsksBeforeItGivesUpUnsavedEdits) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const fs::path good = dir_.path / "good.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(good));
  const QString address = Address()->text();
  ASSERT_NO_FATAL_FAILURE(EditAddress());
  const Snapshot before = Take();
  const SlotFlags selected = kiptel::Setup().SlotSelected;

  std::vector<QString> texts = ReadAnswering(good, DlgAnswer::Cancel);
  EXPECT_EQ(texts.size(), 1u);
  EXPECT_TRUE(Take() == before) << "Cancel changed something";
  EXPECT_EQ(kiptel::Setup().SlotSelected, selected);
  EXPECT_EQ(Address()->text(), QStringLiteral("77"));

  texts = ReadAnswering(good, DlgAnswer::Ok);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[1].contains(QStringLiteral("正常終了"))) << texts[1].toStdString();
  EXPECT_EQ(Address()->text(), address);
  EXPECT_FALSE(SetupState::AnySet(kiptel::Setup().SlotModified));

  texts = ReadFile(good, devsim::demo_slots());
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].contains(QStringLiteral("正常終了"))) << texts[0].toStdString();
}

// A setup file is read, and its sections parsed, off the window's thread:
// a timer due when the file is chosen fires while the file is read, before
// the slots are asked for, and one due when the slots are confirmed fires
// while the sections are parsed, before the question about the edit not
// yet saved and before any record changes. The read then ends as ever.
TEST_P(FileReadRoad, TheFileIsReadAndParsedWhileTheWindowLives) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const fs::path good = dir_.path / "good.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(good));
  const QString address = Address()->text();
  ASSERT_NO_FATAL_FAILURE(EditAddress());
  const int edited = Octet(kEditedSlot);

  std::vector<std::string> order;
  std::vector<QString> texts;
  ui::Dialogs::SetAnswerer([&](const ui::DialogRequest& r) {
    if (r.kind == DlgKind::OpenFile) {
      order.push_back("file chosen");
      QTimer::singleShot(0, [&order] { order.push_back("timer after the file"); });
      return ui::DialogResponse{DlgAnswer::Ok, QString::fromStdString(good.string())};
    }
    texts.push_back(r.text);
    order.push_back(r.text == kUnsaved ? "question" : "message");
    return ui::DialogResponse{DlgAnswer::Ok, {}};
  });
  // The slots confirmed, as the program's picker returns them.
  struct Confirming : SlotPicker {
    std::vector<std::string>* order = nullptr;
    int edited = 0;
    std::int16_t Show(std::int16_t, std::array<std::int16_t, 15>& selected) override {
      order->push_back("slots confirmed");
      selected.fill(0);
      for (int s : devsim::demo_slots()) selected[static_cast<std::size_t>(s)] = -1;
      QTimer::singleShot(0, [o = order, e = edited] {
        o->push_back(Octet(kEditedSlot) == e ? "timer after the slots, record as it was"
                                             : "timer after the slots, record replaced");
      });
      return App().PickCancelled = 0;
    }
  } picker;
  picker.order = &order;
  picker.edited = edited;
  Ui().slotPicker = &picker;
  Trigger("menuDataFileRead");
  Ui().slotPicker = &picker_;
  ui::Dialogs::SetAnswerer(nullptr);
  EXPECT_EQ(order, (std::vector<std::string>{"file chosen", "timer after the file", "slots confirmed",
                                             "timer after the slots, record as it was", "question", "message"}));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[1].contains(QStringLiteral("正常終了"))) << texts[1].toStdString();
  EXPECT_EQ(Address()->text(), address);
  EXPECT_FALSE(SetupState::AnySet(kiptel::Setup().SlotModified));
}

// A file cut short, read with every slot chosen while the editor shows a
// slot after the cut (a standard one, the four-channel X.25 one, and slot
// 8, which holds an edit not yet saved); the file ends inside slot 3's
// section, before slot 5's header line, or inside that line: the slots
// before the cut come from the file; the first slot the file does not hold
// and every slot after it keep their record, loaded mark, source and the
// mark of the edit; the user is told the file, that it ends early and which
// slots it did not hold; 終了 still asks, and a save then holds every slot,
// the edit of slot 8 with it.
TEST_P(FileReadRoad, AReadCutShortReplacesNothingAfterTheCut) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const fs::path good = dir_.path / "good.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(good));
  const std::string text = ReadBytes(good);
  constexpr int kEdited = 8, kX25Four = 6;
  auto header = [&text](int slot) {
    const std::size_t at = text.find("[BEGIN_SETUP_" + std::to_string(slot) + "]");
    EXPECT_NE(at, std::string::npos) << slot;
    return at == std::string::npos ? text.size() : at;
  };
  struct Cut {
    const char* what;
    std::size_t length;  // of the file kept
    int cut;             // the first slot the file does not hold
    std::vector<int> shown;
  };
  const Cut cuts[] = {
      {"inside the first channel block of slot 3", header(3) + 2000, 3, {4, kX25Four, kEdited}},
      {"before slot 5's header line", header(5), 5, {kX25Four, kEdited}},
      {"inside slot 5's header line", header(5) + std::strlen("[BEGIN_SET"), 5, {kX25Four, kEdited}},
  };
  const SetupState& st = kiptel::Setup();

  for (const Cut& c : cuts) {
    for (const int shown : c.shown) {
      SCOPED_TRACE(std::string(c.what) + ", the editor shows slot " + std::to_string(shown));
      const int kCut = c.cut;
      const fs::path cut = dir_.path / "cut.cfg5";
      WriteBytes(cut, text.substr(0, c.length));
      ASSERT_NO_FATAL_FAILURE(SelectSlot(kEdited));
      ASSERT_NO_FATAL_FAILURE(TypeAddress(QStringLiteral("77")));
      ASSERT_EQ(st.SlotModified[kEdited], kFlagSet);
      ASSERT_NO_FATAL_FAILURE(SelectSlot(shown));
      std::vector<std::vector<std::uint8_t>> records;
      for (int n = 0; n < kSetupSlotCount; ++n) records.push_back(Bytes(st.Record(n)));
      ASSERT_GT(NonZero(records[kX25Four]), 50);
      const SlotFlags loaded = st.SlotLoaded, modified = st.SlotModified;
      const std::array<std::string, kSetupSlotCount> sources = st.SlotSource;

      const std::vector<QString> texts = ReadAnswering(cut, DlgAnswer::Ok, 1);
      ASSERT_EQ(texts.size(), 3u);
      // The file, the cause and the slots it did not hold, by name.
      const QString& told = texts[1];
      EXPECT_TRUE(told.contains(QString::fromStdString(cut.string()))) << told.toStdString();
      EXPECT_TRUE(told.contains(QStringLiteral("ﾌｧｲﾙが途中で切れています。"))) << told.toStdString();
      for (const int n : devsim::demo_slots()) {
        const QString name =
            n == 0 ? QStringLiteral("MCU") : QStringLiteral("ｽﾛｯﾄ") + QString::number(n, 16).toUpper();
        EXPECT_EQ(told.contains(name), n >= kCut) << name.toStdString() << " in " << told.toStdString();
    }
    EXPECT_TRUE(texts[2].contains(QStringLiteral("ｴﾗｰ終了"))) << texts[2].toStdString();

    for (int n = 0; n < kSetupSlotCount; ++n) {
      SCOPED_TRACE(n);
      const auto i = static_cast<std::size_t>(n);
      if (n < kCut) {
        EXPECT_EQ(st.SlotLoaded[i], kFlagSet);
        EXPECT_EQ(st.SlotSource[i], cut.string());
        EXPECT_EQ(st.SlotModified[i], kFlagClear);
        continue;
      }
      EXPECT_EQ(Bytes(st.Record(n)), records[i]) << "a record the read did not replace";
      EXPECT_EQ(st.SlotLoaded[i], loaded[i]);
      EXPECT_EQ(st.SlotSource[i], sources[i]);
      EXPECT_EQ(st.SlotModified[i], modified[i]);
    }
    EXPECT_EQ(Octet(kEdited), 77) << "the edit is still in memory";
    // The slot on screen shows its own address.
    QLineEdit* box = AddressBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString::number(Octet(shown)));
    EXPECT_TRUE(ExitAsks()) << "終了 asks nothing";

    // A save holds every slot again, with the edit.
    const fs::path again = dir_.path / "again.cfg5";
    ASSERT_NO_FATAL_FAILURE(SaveFile(again));
    const std::string saved = ReadBytes(again);
    for (int n : devsim::demo_slots()) EXPECT_FALSE(Section(saved, n).empty()) << n;
    EXPECT_NE(Section(saved, kEdited).find("IP=172,16,1,77\r\n"), std::string::npos);
    EXPECT_FALSE(SetupState::AnySet(st.SlotModified));
    }
  }
}

// A whole file without a section for the slot on screen (a BSC board, a
// Zengin TCP/IP board): that slot is no longer loaded (the file does not
// hold it), but showing it clears nothing: its record and its package stay
// as they were, and its boxes are empty.
TEST_P(FileReadRoad, ShowingASlotTheFileDidNotHoldKeepsItsRecord) {
  for (const int shown : {4, 9}) {
    SCOPED_TRACE(shown);
    // The device's setups, saved.
    ASSERT_NO_FATAL_FAILURE(ReadAll());
    const fs::path good = dir_.path / "good.cfg5";
    ASSERT_NO_FATAL_FAILURE(SaveFile(good));
    std::string without = ReadBytes(good);
    const std::string section = Section(without, shown);
    ASSERT_FALSE(section.empty());
    without.erase(without.find(section), section.size());
    const fs::path file = dir_.path / ("without" + std::to_string(shown) + ".cfg5");
    WriteBytes(file, without);
    ASSERT_NO_FATAL_FAILURE(SelectSlot(shown));
    const std::vector<std::uint8_t> record = Bytes(kiptel::Setup().Record(shown));
    ASSERT_GT(NonZero(record), 50);
    const ZtcpExtRecord& ext = ZgPkg().ztcp[static_cast<std::size_t>(shown)];
    const auto inOpt = ext.InOpt;
    const auto auths = ext.InAuthCount, remotes = ext.OutRemoteCount;
    if (shown == 9) {
      ASSERT_GT(auths + remotes, 0) << "the demo board's package";
    }

    ASSERT_EQ(ReadFile(file, devsim::demo_slots()).size(), 1u);
    EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(shown)], kFlagClear);
    EXPECT_EQ(Bytes(kiptel::Setup().Record(shown)), record) << "the redisplay cleared the record";
    QLineEdit* box = AddressBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().isEmpty()) << box->text().toStdString();
    // Every sheet chosen, another slot and back: still nothing cleared.
    QWidget* ed = Editor();
    for (QTabWidget* tabs : ed->findChildren<QTabWidget*>())
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isVisible() && tabs->isTabEnabled(i)) {
          ASSERT_TRUE(testing::ChooseTab(tabs, i));
        }
    ASSERT_NO_FATAL_FAILURE(SelectSlot(kEditedSlot));
    ASSERT_NO_FATAL_FAILURE(SelectSlot(shown));
    EXPECT_EQ(Bytes(kiptel::Setup().Record(shown)), record);
    EXPECT_TRUE(ext.InOpt == inOpt);
    EXPECT_EQ(ext.InAuthCount, auths);
    EXPECT_EQ(ext.OutRemoteCount, remotes);
  }
}

// A save of some slots (only the MCU chosen) writes those and clears only
// their marks: the edit of slot 2 keeps its mark, 終了 asks, and a save of
// every slot then holds it.
TEST_P(FileReadRoad, ASaveOfSomeSlotsClearsOnlyTheirMarks) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  constexpr int kMarked = 2;
  ASSERT_NO_FATAL_FAILURE(SelectSlot(kMarked));
  ASSERT_NO_FATAL_FAILURE(TypeAddress(QStringLiteral("77")));
  const SetupState& st = kiptel::Setup();
  ASSERT_EQ(st.SlotModified[kMarked], kFlagSet);
  const std::string source = st.SlotSource[kMarked];

  const fs::path mcu = dir_.path / "mcu.cfg5";
  Pick({0});
  DialogScript script;
  script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(mcu.string())});
  script.ExpectMessage({}, {});  // the result list
  Trigger("menuDataFileSave");
  const std::vector<QString> texts = Played(script);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].contains(QStringLiteral("正常終了"))) << texts[0].toStdString();
  EXPECT_FALSE(texts[0].contains(QStringLiteral("ｽﾛｯﾄ2"))) << texts[0].toStdString();
  const std::string text = ReadBytes(mcu);
  EXPECT_FALSE(Section(text, 0).empty());
  EXPECT_TRUE(Section(text, kMarked).empty()) << "a slot not chosen was saved";
  EXPECT_EQ(st.SlotModified[kMarked], kFlagSet);
  EXPECT_EQ(st.SlotSource[kMarked], source);
  EXPECT_EQ(st.SlotSource[0], mcu.string());
  EXPECT_TRUE(ExitAsks()) << "終了 asks nothing";

  const fs::path all = dir_.path / "all.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(all));
  EXPECT_NE(Section(ReadBytes(all), kMarked).find("IP=172,16,1,77\r\n"), std::string::npos);
  EXPECT_FALSE(SetupState::AnySet(st.SlotModified));
}

// A save under a name that keeps no files beside it (no extension, ".cfg")
// says first which slots' journal keys and logins the name cannot hold; No
// writes nothing, Yes saves without them. Under ".cfg5" they are saved and
// come back with the file.
TEST_P(FileReadRoad, ANameWithoutCfg5AsksBeforeItLeavesKeysOut) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  constexpr int kJournal = 10;  // the demo's Zengin TCP/IP board with journal transfer
  const JournalKeyEntry keys = ZgPkg().journal[kJournal];
  ASSERT_FALSE(keys.key.empty());
  ASSERT_FALSE(keys.id1.empty());
  const SetupState& st = kiptel::Setup();

  for (const char* name : {"plain", "plain.cfg"}) {
    SCOPED_TRACE(name);
    const fs::path file = dir_.path / name;
    for (const DlgAnswer answer : {DlgAnswer::No, DlgAnswer::Yes}) {
      const SlotFlags modified = st.SlotModified;
      Pick(devsim::demo_slots());
      DialogScript script;
      script.Expect(DlgKind::SaveFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
      script.ExpectMessage({}, {}, answer);
      if (answer == DlgAnswer::Yes) script.ExpectMessage({}, {});  // the result list
      Trigger("menuDataFileSave");
      const std::vector<QString> texts = Played(script);
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(script.seen()[1].buttons, ui::DlgButtons::YesNo);
      const QString& asked = texts[0];
      EXPECT_TRUE(asked.contains(QString::fromStdString(file.string()))) << asked.toStdString();
      EXPECT_TRUE(asked.contains(QStringLiteral("ｽﾛｯﾄA  ｼﾞｬｰﾅﾙの暗号鍵とﾛｸﾞｲﾝ情報"))) << asked.toStdString();
      EXPECT_TRUE(asked.contains(QStringLiteral("拡張子を.cfg5にして保存して下さい。"))) << asked.toStdString();
      EXPECT_FALSE(asked.contains(QStringLiteral("ｽﾛｯﾄ9"))) << "no keys there: " << asked.toStdString();
      if (answer == DlgAnswer::No) {
        EXPECT_FALSE(fs::exists(file)) << "No wrote the file";
        EXPECT_EQ(st.SlotModified, modified);
      } else {
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_TRUE(texts[1].contains(QStringLiteral("正常終了"))) << texts[1].toStdString();
        EXPECT_TRUE(fs::exists(file));
      }
    }
  }

  // Under ".cfg5" nothing is asked, and the keys come back with the file.
  const fs::path kept = dir_.path / "kept.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(kept));
  EXPECT_TRUE(fs::exists(dir_.path / "kept.kyx"));
  ZgPkg().journal[kJournal] = {};
  ASSERT_EQ(ReadFile(kept, devsim::demo_slots()).size(), 1u);
  EXPECT_TRUE(ZgPkg().journal[kJournal] == keys);
}

// A public key beside a ".cfg5" file (site-id_rsa09.pub, the copy a save
// made of the key slot 9's package brought from the board) belongs to the
// records read from the file. In a fresh program ﾌｧｲﾙからの読込 of
// site.cfg5, then ﾌｧｲﾙへの保存 over it: the key stands beside it byte for
// byte; a save under another name copies it beside that file too. A read
// of a file that holds no key for the slot leaves none for the next save.
TEST_P(FileReadRoad, ASaveOverAReadFileKeepsThePublicKeyBesideIt) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const fs::path site = dir_.path / "site.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(site));
  const fs::path bare = dir_.path / "bare.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(bare));
  const std::string key = "ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAABAQC7 kob@board9\n";
  WriteBytes(dir_.path / "site-id_rsa09.pub", key);

  ASSERT_NO_FATAL_FAILURE(Start());
  SelectSlot(kEditedSlot);
  Trigger("menuMainSetupEdit");
  editor_ = Editor();
  ASSERT_NE(editor_, nullptr);
  const std::vector<QString> read = ReadFile(site, devsim::demo_slots());
  ASSERT_EQ(read.size(), 1u);
  ASSERT_TRUE(read[0].contains(QStringLiteral("正常終了"))) << read[0].toStdString();
  ASSERT_NO_FATAL_FAILURE(SaveFile(site));
  EXPECT_EQ(ReadBytes(dir_.path / "site-id_rsa09.pub"), key) << "the public key of the records read went";
  ASSERT_NO_FATAL_FAILURE(SaveFile(dir_.path / "other.cfg5"));
  EXPECT_EQ(ReadBytes(dir_.path / "other-id_rsa09.pub"), key) << "the public key did not go with the records";

  ASSERT_EQ(ReadFile(bare, devsim::demo_slots()).size(), 1u);
  ASSERT_NO_FATAL_FAILURE(SaveFile(dir_.path / "third.cfg5"));
  EXPECT_FALSE(fs::exists(dir_.path / "third-id_rsa09.pub")) << "a key of other records beside the file";
}

// A key file beside a ".cfg5" file that ﾌｧｲﾙからの読込 cannot take (damaged,
// or sealed under another password) still holds the journal keys of the
// records read from that file. In a fresh program the read says it took no
// keys; ﾌｧｲﾙへの保存 over the file then leaves the key file byte for byte,
// also after a save under another name (which writes memory's settings
// there), a device read of a slot without a journal and a second read of
// the file. Once a code-81 slot's settings change (the user's key on the
// journal sheet, a device read of that slot) or a read takes another key
// file, the save writes memory's, and the file reads back with them.
TEST_P(FileReadRoad, ASaveOverAReadFileKeepsTheKeyFileTheReadCouldNotTake) {
  constexpr int kJournal = 10;  // the demo's Zengin TCP/IP board with journal transfer
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const JournalKeyEntry board = ZgPkg().journal[kJournal];
  ASSERT_FALSE(board.key.empty());
  const fs::path site = dir_.path / "site.cfg5";
  const fs::path kyx = dir_.path / "site.kyx";
  ASSERT_NO_FATAL_FAILURE(SaveFile(site));
  std::string damaged = ReadBytes(kyx);
  ASSERT_GT(damaged.size(), 200u);
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5A);
  const std::string plain = "KEYCFGVERSION=500\r\n[KEY_SETUP_10]\r\njaxkey=keyofsite QWERTYUIOPASDFGHJKLZXC\r\n";
  std::vector<std::uint8_t> sealed;
  ASSERT_EQ(AesCryptEncrypt({plain.begin(), plain.end()}, "12345678", sealed), AesCryptStatus::Ok);
  const std::string otherPassword(sealed.begin(), sealed.end());

  // The read of the file with a key file it cannot take: two boxes.
  auto readSite = [&] {
    const std::vector<QString> texts = ReadFile(site, devsim::demo_slots(), true, 2);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("暗号鍵ﾌｧｲﾙを読み込めませんでした。"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QString::fromStdString(kyx.string()))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("正常終了"))) << texts[1].toStdString();
  };
  for (const std::string* unreadable : std::array<const std::string*, 2>{&damaged, &otherPassword}) {
    WriteBytes(kyx, *unreadable);
    ASSERT_NO_FATAL_FAILURE(Start());
    SelectSlot(kEditedSlot);
    Trigger("menuMainSetupEdit");
    editor_ = Editor();
    ASSERT_NE(editor_, nullptr);
    ASSERT_NO_FATAL_FAILURE(readSite());
    ASSERT_NO_FATAL_FAILURE(SaveFile(site));
    EXPECT_TRUE(ReadBytes(kyx) == *unreadable) << "the keys of the records read went with the save";
  }
  const std::string& unreadable = otherPassword;
  ASSERT_NO_FATAL_FAILURE(SaveFile(dir_.path / "other.cfg5"));
  EXPECT_TRUE(fs::exists(dir_.path / "other.kyx"));
  ASSERT_NO_FATAL_FAILURE(SaveFile(site));
  EXPECT_TRUE(ReadBytes(kyx) == unreadable) << "after a save under another name";
  ASSERT_NO_FATAL_FAILURE(ReadFromDevice({kEditedSlot}));
  ASSERT_NO_FATAL_FAILURE(SaveFile(site));
  EXPECT_TRUE(ReadBytes(kyx) == unreadable) << "after a device read of a slot without a journal";
  ASSERT_NO_FATAL_FAILURE(readSite());
  ASSERT_NO_FATAL_FAILURE(SaveFile(site));
  EXPECT_TRUE(ReadBytes(kyx) == unreadable) << "after a second read of the file";

  // The user sets the journal's key: the save writes it.
  SelectSlot(kJournal);
  QWidget* e = Editor();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(testing::TypeInto(testing::Child<QLineEdit>(e, "txtJnl_14"), "typedkey9"));
  ASSERT_TRUE(testing::TypeInto(testing::Child<QLineEdit>(e, "txtJnl_15"), "typedkey9"));
  {
    DialogScript script;
    script.ExpectMessage(QStringLiteral("暗号鍵を更新しました。"), {});
    ASSERT_TRUE(testing::Click(testing::Child<QPushButton>(e, "cmdCipherKey")));
    ASSERT_TRUE(script.done());
  }
  ASSERT_NO_FATAL_FAILURE(SaveFile(site));
  EXPECT_FALSE(ReadBytes(kyx) == unreadable);
  ZgPkg().journal[kJournal] = {};
  ASSERT_EQ(ReadFile(site, devsim::demo_slots()).size(), 1u);
  EXPECT_EQ(ZgPkg().journal[kJournal].key, "typedkey9");

  // A device read of the journal's slot brings the board's settings.
  WriteBytes(kyx, unreadable);
  ASSERT_NO_FATAL_FAILURE(readSite());
  ASSERT_NO_FATAL_FAILURE(ReadFromDevice({kJournal}));
  ASSERT_NO_FATAL_FAILURE(SaveFile(site));
  ZgPkg().journal[kJournal] = {};
  ASSERT_EQ(ReadFile(site, devsim::demo_slots()).size(), 1u);
  EXPECT_TRUE(ZgPkg().journal[kJournal] == board);

  // A read that takes another file's key file: its keys are memory's.
  WriteBytes(kyx, unreadable);
  ASSERT_NO_FATAL_FAILURE(readSite());
  ASSERT_EQ(ReadFile(dir_.path / "other.cfg5", devsim::demo_slots()).size(), 1u);
  ASSERT_NO_FATAL_FAILURE(SaveFile(site));
  EXPECT_FALSE(ReadBytes(kyx) == unreadable);
}

// The program's own slot picker, which clears the failed marks of the last
// operation as it opens: a read looks at the file before it shows the
// picker, and a read refused or cancelled gives those marks back.
class PickerFileRoad : public FileReadRoad {
 protected:
  PickerFileRoad() : FileReadRoad(true) {
    // Any picker nobody asked for is counted and cancelled.
    watch_.setInterval(5);
    QObject::connect(&watch_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal->objectName() != "frmSlotSetup" || !pickerWindow_.done() || modal == seen_) return;
      seen_ = modal;
      ++unasked_;
      testing::Click(modal, "cmdCancel");
    });
    watch_.start();
  }
  QTimer watch_;
  QPointer<QWidget> seen_;
  int unasked_ = 0;
};

TEST_P(PickerFileRoad, AReadRefusedOrCancelledKeepsTheFailedMarks) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const fs::path good = dir_.path / "good.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(good));
  const std::string text = ReadBytes(good);
  // A read of a file cut inside slot 5 leaves that slot failed.
  const fs::path cut = dir_.path / "cut.cfg5";
  WriteBytes(cut, text.substr(0, text.find("[BEGIN_SETUP_5]") + 2000));
  ASSERT_EQ(ReadFile(cut, devsim::demo_slots(), true, 2).size(), 2u);  // the cut, the result list
  const SlotFlags failed = kiptel::Setup().SlotFailed;
  ASSERT_EQ(failed[5], kFlagSet);
  const Snapshot before = Take();

  // Files that are no setup file: told before any slot is asked for.
  for (const Hostile kind : {Hostile::Empty, Hostile::Random}) {
    SCOPED_TRACE(testing::HostileName(kind));
    const fs::path file = dir_.path / (std::string(testing::HostileName(kind)) + ".cfg5");
    MakeHostile(file, kind, text);
    DialogScript script;
    script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(file.string())});
    script.ExpectMessage({}, {});
    Trigger("menuDataFileRead");
    EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_TRUE(script.done());
    EXPECT_TRUE(script.seen().back().text.contains(QString::fromStdString(file.string())));
    EXPECT_EQ(unasked_, 0) << "the slot picker came before the file was looked at";
    EXPECT_TRUE(Take() == before) << "the refusal changed something";
    EXPECT_EQ(kiptel::Setup().SlotFailed, failed);
  }

  // A good file, the picker cancelled.
  DialogScript script;
  script.Expect(DlgKind::OpenFile, {}, {}, {DlgAnswer::Ok, QString::fromStdString(good.string())});
  Trigger("menuDataFileRead");
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  EXPECT_EQ(unasked_, 1);
  EXPECT_TRUE(Take() == before);
  EXPECT_EQ(kiptel::Setup().SlotFailed, failed);
}

// A file a save wrote, with one line the reader does not know put in by an
// editor outside the program: "filever=2" after the LA line of slot 1's
// section, as an item of its DEST(CH2) line, or right after its PROTCOLKIND
// line; "FOO=1" just before PARAMETER_CH2 of slot 9 (Zengin TCP/IP); a line
// of NULs just before PARAMETER_CH2 of slot C (Zengin TLS). Slot 1's own
// address typed over first, not saved. ﾌｧｲﾙからの読込 of it with every slot
// ticked in the slot picker: no message but the result list, no protocol
// mismatch; every slot is listed 正常終了 and holds exactly what was saved
// for it (the X.25 board of slot 5, the custom board's text of slot B,
// slot 1's own address back), none takes another's section; a save after
// it writes every slot's section as the first save did (the Zengin
// packages with them).
TEST_P(PickerFileRoad, EachSlotReadsOnlyItsOwnSection) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const fs::path good = dir_.path / "good.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(good));
  const std::string text = ReadBytes(good);
  const SetupState& st = kiptel::Setup();
  std::map<int, std::vector<std::uint8_t>> saved;
  for (const int n : devsim::demo_slots()) saved[n] = Bytes(st.Record(n));
  constexpr int kCustom = 11;
  const std::vector<std::string> customText = ZgPkg().cusText[kCustom];
  ASSERT_FALSE(customText.empty()) << "the demo's custom board has its text";
  // Where the line of slot `slot`'s section that starts with `key` starts,
  // and where it ends.
  auto lineStart = [&](int slot, const std::string& key) {
    const std::size_t section = text.find("[BEGIN_SETUP_" + std::to_string(slot) + "]");
    const std::size_t at = text.find("\r\n" + key, section);
    EXPECT_LT(at, text.find("[BEGIN_SETUP_" + std::to_string(slot + 1) + "]")) << slot << " " << key;
    return at + 2;
  };
  auto lineEnd = [&](int slot, const std::string& key) { return text.find("\r\n", lineStart(slot, key)); };
  struct Edit {
    const char* what;
    std::size_t at;
    std::string added;
  };
  const Edit edits[] = {
      {"a line after LA", lineEnd(1, "LA=") + 2, "filever=2\r\n"},
      {"an item of the DEST(CH2) line", lineEnd(1, "DEST(CH2)="), ",filever=2"},
      {"a filever=2 line right after PROTCOLKIND", lineEnd(1, "PROTCOLKIND=") + 2, "filever=2\r\n"},
      {"a FOO=1 line of slot 9 just before PARAMETER_CH2", lineStart(9, "PARAMETER_CH2="), "FOO=1\r\n"},
      {"a line of NULs of slot C just before PARAMETER_CH2", lineStart(12, "PARAMETER_CH2="),
       std::string(64, '\0') + "\r\n"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.what);
    const fs::path edited = dir_.path / "edited.cfg5";
    WriteBytes(edited, std::string(text).insert(e.at, e.added));
    ASSERT_NO_FATAL_FAILURE(SelectSlot(kEditedSlot));
    ASSERT_NO_FATAL_FAILURE(EditAddress());

    testing::MismatchWatch mismatch;
    const std::vector<QString> texts = ReadAnswering(edited, DlgAnswer::Ok);
    EXPECT_EQ(mismatch.shown, 0);
    ASSERT_EQ(texts.size(), 2u);
    const QString& list = texts[1];
    EXPECT_FALSE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
    for (const int n : devsim::demo_slots()) {
      SCOPED_TRACE(n);
      const auto i = static_cast<std::size_t>(n);
      const QString name = n == 0 ? QStringLiteral("MCU") : QStringLiteral("ｽﾛｯﾄ") + QString::number(n, 16).toUpper();
      EXPECT_TRUE(list.contains(name)) << list.toStdString();
      EXPECT_EQ(st.SlotLoaded[i], kFlagSet);
      EXPECT_EQ(st.SlotSource[i], edited.string());
      EXPECT_TRUE(Bytes(st.Record(n)) == saved[n]) << "not what was saved for the slot";
    }
    EXPECT_EQ(ZgPkg().cusText[kCustom], customText);
    EXPECT_EQ(Address()->text(), QString::number(Octet(kEditedSlot)));

    const fs::path again = dir_.path / "again.cfg5";
    ASSERT_NO_FATAL_FAILURE(SaveFile(again));
    const std::string resaved = ReadBytes(again);
    for (const int n : devsim::demo_slots()) EXPECT_EQ(Section(resaved, n), Section(text, n)) << n;
  }
}

// A file a save wrote, with a second header line of slot A (Zengin TCP/IP
// with journal transfer) put into slot A's own section, before its
// TCP_DOUITSU_TANI line. ﾌｧｲﾙからの読込 of it with every slot ticked: the
// box of the slots left as they were names slot A once, with why; no
// protocol mismatch window follows (the part after the second header reads
// as BSC where a protocol is looked for, but the slot is refused), and the
// result list shows slot A under ｴﾗｰ終了 and every other slot read. Slot A
// keeps its record, loaded from the device as before; a save then writes its
// section as the first save did.
TEST_P(PickerFileRoad, ASlotWithItsHeaderTwiceIsRefusedOnce) {
  ASSERT_NO_FATAL_FAILURE(ReadAll());
  const fs::path good = dir_.path / "good.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(good));
  const std::string text = ReadBytes(good);
  constexpr int kTwice = 10;
  const SetupState& st = kiptel::Setup();
  const std::vector<std::uint8_t> record = Bytes(st.Record(kTwice));
  const std::string source = st.SlotSource[kTwice];
  std::string twice = text;
  twice.insert(twice.find("\r\nTCP_DOUITSU_TANI=", twice.find("[BEGIN_SETUP_10]")) + 2, "[BEGIN_SETUP_10]\r\n");
  const fs::path file = dir_.path / "twice.cfg5";
  WriteBytes(file, twice);

  testing::MismatchWatch mismatch;
  const std::vector<QString> texts = ReadFile(file, devsim::demo_slots(), true, 2);
  EXPECT_EQ(mismatch.shown, 0) << "a protocol mismatch window";
  ASSERT_EQ(texts.size(), 2u);
  const QString& told = texts[0];
  const QString why = QStringLiteral("ｽﾛｯﾄA: ﾌｧｲﾙの形式が正しくありません([BEGIN_SETUP_10]が2つ以上あります)。");
  EXPECT_EQ(told.count(why), 1) << told.toStdString();
  EXPECT_EQ(told.count(QStringLiteral("ﾌｧｲﾙの形式が正しくありません")), 1) << "a slot besides A: " << told.toStdString();
  const QString& list = texts[1];
  EXPECT_TRUE(list.contains(QStringLiteral("ｴﾗｰ終了"))) << list.toStdString();
  for (const int n : devsim::demo_slots()) {
    SCOPED_TRACE(n);
    const auto i = static_cast<std::size_t>(n);
    EXPECT_EQ(st.SlotFailed[i], n == kTwice ? kFlagSet : kFlagClear);
    EXPECT_EQ(st.SlotLoaded[i], kFlagSet);
    EXPECT_EQ(st.SlotSource[i], n == kTwice ? source : file.string());
  }
  EXPECT_TRUE(Bytes(st.Record(kTwice)) == record);

  const fs::path again = dir_.path / "again.cfg5";
  ASSERT_NO_FATAL_FAILURE(SaveFile(again));
  EXPECT_TRUE(Section(ReadBytes(again), kTwice) == Section(text, kTwice)) << "slot A's section is not as saved";
}

INSTANTIATE_TEST_SUITE_P(Lan, PickerFileRoad, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Roads, FileReadRoad, ::testing::Values(Road{"lan", true}, Road{"serial", false}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

INSTANTIATE_TEST_SUITE_P(Lan, FileRoad, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

// A damaged definition file the user's way: the BSC editor on the real main
// window holds the program default of its slot; then "LvuBsc.def" is
// replaced by an empty, a cut, a random, a UTF-16, a 50 MB file, a FIFO or a
// link to /dev/zero. ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ and the line-kind choice (which reloads the
// channel from the file) each refuse it with a message that names the file
// and its cause, and nothing changes: no all-zero image, no 正常終了.
#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/editorframe.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hostile_files.h"
#include "tests/support/main_window_road.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::Hostile;

constexpr int kSlot = 1;

struct Case {
  const char* name;
  Hostile kind;
  const char* cause;  // in the message (UTF-8)
  bool cut = false;   // the first half of the shipped file instead
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"Empty", Hostile::Empty, "ﾌｧｲﾙが空です"},
    {"Cut", Hostile::Empty, "ﾌｧｲﾙが途中で切れています。値が足りません(1536個。3072個必要です)", true},
    {"Random", Hostile::Random, "ﾃｷｽﾄﾌｧｲﾙではありません"},
    {"Utf16", Hostile::Utf16, "UTF-16で書かれています"},
    {"Huge", Hostile::Huge, "ﾌｧｲﾙが大きすぎます"},
    {"Fifo", Hostile::Fifo, "通常のﾌｧｲﾙではありません"},
    {"DevZero", Hostile::DevZero, "通常のﾌｧｲﾙではありません"},
};

class DamagedDefinitionFile : public testing::MainWindowRoad<Case> {
 protected:
  std::vector<std::uint8_t> Record() const {
    const auto b = kiptel::Setup().Record(kSlot).Bytes();
    return {b.begin(), b.end()};
  }
  // The messages seen since `from`.
  QStringList Since(qsizetype from) const { return seen.mid(from); }

  testing::TempFolder tmp{"kiptel-damaged-defs"};
  testing::TickingPicker picker;
  ui::CoreDialogs dialogs;
};

TEST_P(DamagedDefinitionFile, IsRefusedWithItsNameAndCause) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(tmp.path, 1, kSlot, 0));
  picker.slot = kSlot;
  Ui().slotPicker = &picker;
  Ui().dialogs = &dialogs;
  auto w = LoadMainWindow();
  ASSERT_NE(w, nullptr);
  w->show();
  const std::filesystem::path def = tmp.path / "LvuBsc.def";
  const QString defName = QString::fromStdString(def.string());

  testing::InLoop([&] {
    App().CurSlot = kSlot;
    ASSERT_TRUE(testing::ChooseMenu(*w, "menuMainSetupEdit"));
    auto* ed = dynamic_cast<QWidget*>(w->ActiveChild());
    ASSERT_NE(ed, nullptr);
    // The slot holds the program default of the good file.
    ASSERT_TRUE(testing::ChooseMenu(*w, "menuDataDefault"));
    ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
    ASSERT_EQ(kiptel::Setup().SlotFailed[kSlot], kFlagClear);
    const std::vector<std::uint8_t> before = Record();

    const std::string shipped = testing::ReadBytes(def);
    if (c.cut) {
      testing::WriteBytes(def, shipped.substr(0, shipped.size() / 2));
    } else {
      ASSERT_NO_FATAL_FAILURE(MakeHostile(def, c.kind, shipped));
    }
    testing::HangWatch watch(std::string("the program default on a ") + c.name + " file", 30);

    // ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ: the file and its cause; no slot changed, so no result
    // list, and the slot is not marked failed.
    qsizetype from = seen.size();
    ASSERT_TRUE(testing::ChooseMenu(*w, "menuDataDefault"));
    QStringList shown = Since(from);
    ASSERT_EQ(shown.size(), 1) << shown.join("|").toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("ﾃﾞﾌｫﾙﾄﾌｧｲﾙを読み込めませんでした"))) << shown[0].toStdString();
    // The cause on a line of its own, not indented.
    EXPECT_TRUE(shown[0].contains(defName + QStringLiteral("\r\n"))) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains(defName + QStringLiteral("\r\n "))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.cause))) << shown[0].toStdString();
    EXPECT_EQ(Record(), before) << "the slot changed";
    EXPECT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
    EXPECT_EQ(kiptel::Setup().SlotFailed[kSlot], kFlagClear);

    // Another line kind of channel 1 reloads the channel from the same file.
    auto* channel = ed->findChild<QComboBox*>(QStringLiteral("cboCom1Ch"));
    auto* kind = ed->findChild<QComboBox*>(QStringLiteral("cboCom1Data_0"));
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(kind, nullptr);
    ASSERT_TRUE(testing::ShowTabOf(channel) && testing::ChooseItem(channel, 0));
    const int shownKind = kind->currentIndex();
    from = seen.size();
    EXPECT_TRUE(testing::TryItem(kind, shownKind == 0 ? 1 : 0));
    shown = Since(from);
    ASSERT_EQ(shown.size(), 1) << shown.join("|").toStdString();
    EXPECT_TRUE(shown[0].contains(defName)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QString::fromUtf8(c.cause))) << shown[0].toStdString();
    EXPECT_EQ(Record(), before) << "the channel changed";
    EXPECT_EQ(kind->currentIndex(), shownKind) << "the choice shows the stored line kind again";
  });
  testing::InLoop([&] {
    kiptel::Setup().SlotModified.fill(0);
    EXPECT_TRUE(w->close());
  });
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedDefinitionFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel

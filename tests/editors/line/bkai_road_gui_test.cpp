// The "B改半二重" editor on the real main window, opened through its menu
// with the slot's program defaults ("C_CAFIS.def": CAFIS(CAPS), priority
// station, timer t1 02h in byte 122 of the channel image): a timer typed on
// 通信(2), then the speed or the station type chosen again on 通信(1) as it
// is shown, puts the kind's timer default back. CH1's image lies at record
// offset 6716. A connection kind chosen while its definition file is not in
// the program folder is refused in one box that names the file, and the
// channel keeps its values.
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/services/appstate.h"
#include "tests/support/tab_of.h"
#include "tests/support/editor_road.h"
#include "tests/support/named_child.h"

namespace kiptel {
namespace {

using testing::Child;

constexpr std::size_t kT1 = 6716 + 122;

class BkaiChoiceRoad : public testing::EditorRoad<const char*> {};

TEST_P(BkaiChoiceRoad, ChoosingTheShownItemAgainRestoresTheTimerDefaults) {
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 6));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->objectName(), "frmSetupInfoBkaihan");
    ASSERT_EQ(Bytes()[kT1], 0x02);
    QTabWidget* tabs = Tabs(ed, "stabSetup");
    EXPECT_TRUE(testing::ChooseTab(tabs, 4));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboCom2Ch"), 0));
    auto* t1 = Child<QLineEdit>(ed, "txtCom2Data_0");
    EXPECT_TRUE(testing::TypeInto(t1, "10"));
    ASSERT_EQ(Bytes()[kT1], 0x14);  // 10 seconds in 0.5-second units
    EXPECT_TRUE(testing::ChooseTab(tabs, 3));
    auto* list = Child<QComboBox>(ed, GetParam());
    ASSERT_GE(list->currentIndex(), 0);
    EXPECT_TRUE(testing::ChooseItem(list, list->currentIndex()));  // the item shown, chosen again
    EXPECT_EQ(Bytes()[kT1], 0x02);
    EXPECT_EQ(Modified(), kFlagSet);
  });
}

INSTANTIATE_TEST_SUITE_P(Lists, BkaiChoiceRoad, ::testing::Values("cboCom1Data_1", "cboCom1Data_2"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param) == "cboCom1Data_1" ? "speed" : "station_type";
                         });

class BkaiKindRoad : public testing::EditorRoad<int> {};

// 通信(1), CH2: each connection kind but the default one chosen while its
// definition file is gone from the program folder. The box says the
// default file is missing and names it; CH2's image stays as it was.
TEST_P(BkaiKindRoad, AKindWithoutItsDefinitionFileNamesTheFile) {
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 6));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    const AppPaths& paths = App().paths;
    const std::pair<int, std::filesystem::path> kinds[] = {
        {1, paths.BCafisDef}, {2, paths.BAnserDef}, {3, paths.BSocsacsDef}, {4, paths.BAtmDef}};
    for (const auto& [kind, file] : kinds) ASSERT_TRUE(std::filesystem::remove(file)) << file;
    QTabWidget* tabs = Tabs(ed, "stabSetup");
    EXPECT_TRUE(testing::ChooseTab(tabs, 3));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboCom1Ch"), 1));
    const auto bytes = Bytes();
    const std::vector<std::uint8_t> before(bytes.begin(), bytes.end());
    for (const auto& [kind, file] : kinds) {
      SCOPED_TRACE(file.filename().string());
      seen.clear();
      // (chosen as a user chooses it; the list goes back to the kind stored)
      EXPECT_TRUE(testing::hands_detail::PickItem(Child<QComboBox>(ed, "cboCom1Data_0"), kind));
      ASSERT_EQ(seen.size(), 1) << seen.join('|').toStdString();
      EXPECT_EQ(seen[0].toStdString(), "ﾃﾞﾌｫﾙﾄﾌｧｲﾙが存在しません。\r\n" + file.string());
      const auto after = Bytes();
      EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin(), before.end())) << "the slot changed";
      EXPECT_EQ(Child<QComboBox>(ed, "cboCom1Data_0")->currentIndex(), 0) << "the stored kind shows again";
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Program, BkaiKindRoad, ::testing::Values(0),
                         [](const ::testing::TestParamInfo<int>&) { return std::string("defaults"); });

}  // namespace
}  // namespace kiptel

// The mouse wheel over every setup editor at 800 x 600, where sheets scroll:
// each editor opened through the menu on the real main window with its
// slot's program defaults, each of its tabs chosen in turn, the wheel turned
// over every list and box of the sheet that does not have the focus
// (testing::WheelWalk). Nothing the slot stores changes, the slot is not
// marked modified, no message comes up, and the sheet scrolls under the
// wheel where it can.
#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/qt/mainwindow.h"
#include "tests/sheets/every_editor.h"
#include "tests/support/editor_road.h"
#include "tests/support/layout_wheel.h"
#include "tests/support/tab_of.h"

namespace kiptel {
namespace {

using testing::kEverySetupEditor;
using WheelEditor = testing::SetupEditor;

class EditorWheel : public testing::EditorRoad<WheelEditor> {};

TEST_P(EditorWheel, TheWheelOverAListThatHasNoFocusChangesNothing) {
  const WheelEditor& e = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(e.model, e.slot, e.code));
  W().resize(800, 600);
  QApplication::processEvents();
  Run([&] {
    QWidget* ed = OpenEditor(e.code != 82);
    ASSERT_NE(ed, nullptr);
    auto* tabs = testing::ShownTabs(ed);
    ASSERT_NE(tabs, nullptr);
    const std::vector<std::uint8_t> before(Bytes().begin(), Bytes().end());
    const std::int16_t modified = Modified();
    for (int i = 0; i < tabs->count(); ++i) {
      SCOPED_TRACE(std::to_string(i) + " " + tabs->tabText(i).toStdString());
      if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      if (tabs->tabBar()->isVisible()) {
        ASSERT_TRUE(testing::ChooseTab(tabs, i));
      }
      for (int k = 0; k < 3; ++k) QApplication::processEvents();
      const QStringList faults = testing::WheelWalk(ed);
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      EXPECT_TRUE(seen.isEmpty()) << seen.join("\n").toStdString();
      seen.clear();
    }
    const std::vector<std::uint8_t> after(Bytes().begin(), Bytes().end());
    std::string changed;
    for (std::size_t b = 0; b < before.size() && b < after.size() && changed.size() < 400; ++b)
      if (before[b] != after[b])
        changed += " " + std::to_string(b) + ":" + std::to_string(before[b]) + "->" + std::to_string(after[b]);
    EXPECT_TRUE(changed.empty()) << "stored bytes changed:" << changed;
    EXPECT_EQ(Modified(), modified);
  });
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorWheel, ::testing::ValuesIn(kEverySetupEditor),
                         [](const ::testing::TestParamInfo<WheelEditor>& tpi) { return std::string(tpi.param.label); });

}  // namespace
}  // namespace kiptel

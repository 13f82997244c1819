// Every box that shows a cell of its sheet's grid shows that cell's whole
// value, also for the stored extremes: each editor whose edit boxes mirror
// the chosen channel's grid column (X.25, four-channel X.25, MU, LAPB,
// "B改半二重", SDLC, Zengin TCP/IP), opened through the menu on the real
// main window, each of its tabs clicked and its channel lists on CH1, then
// every byte of its channel images at one extreme value and the slot shown
// again. A box whose length limit cut the value the display set ("127." for
// a response timer the grid shows as "127.5") fails.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell/qt/mainwindow.h"
#include "tests/support/editor_road.h"
#include "tests/support/layout_check.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::EditorRoad;

struct Editor {
  const char* label;
  std::int32_t code;
};
constexpr Editor kEditors[] = {{"X25", 4}, {"X25_4CH", 5}, {"MU", 1},   {"LAPB", 2},
                               {"Bkaihan", 6}, {"SDLC", 7}, {"Ztcp", 8}};
constexpr std::uint8_t kFills[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
// Where the channel images start in a record.
constexpr std::size_t kImages = 6716;

struct Case {
  Editor editor;
  std::uint8_t fill;
};
std::string NameOf(const Case& c) {
  char fill[8];
  std::snprintf(fill, sizeof fill, "%02X", c.fill);
  return std::string(c.editor.label) + "_" + fill;
}
void PrintTo(const Case& c, std::ostream* os) { *os << NameOf(c); }

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Editor& e : kEditors)
    for (std::uint8_t f : kFills) cases.push_back({e, f});
  return cases;
}

class BoxCells : public EditorRoad<Case> {};

TEST_P(BoxCells, EveryBoxShowsItsCellWhole) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, c.editor.code));
  W().resize(1024, 768);
  QApplication::processEvents();
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    auto* tabs = ed->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    int checked = 0;
    for (int i = 0; i < tabs->count(); ++i) {
      const QString caption = tabs->tabText(i);
      SCOPED_TRACE(std::to_string(i) + " " + caption.toStdString());
      // The tab reached and its channel chosen with the program defaults
      // (the extremes may not pass the checks of leaving a tab or choosing
      // a channel).
      ASSERT_TRUE(testing::ChooseMenu(W(), "menuDataDefault"));
      if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      ASSERT_TRUE(testing::ChooseTab(tabs, i));
      QWidget* sheet = tabs->currentWidget();
      std::vector<QComboBox*> choosers;
      for (QComboBox* chooser : sheet->findChildren<QComboBox*>()) {
        if (!chooser->isVisible() || !chooser->isEnabled() || chooser->count() == 0 ||
            chooser->itemText(0) != QStringLiteral("CH1"))
          continue;
        if (chooser->currentIndex() != 0) {
          ASSERT_TRUE(testing::ChooseItem(chooser, 0));
        }
        choosers.push_back(chooser);
      }
      if (choosers.empty()) continue;
      // The extremes stored (as a device or a file may hand them over), the
      // slot shown again.
      auto bytes = Bytes();
      std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(kImages), bytes.end(), c.fill);
      W().RunSlotSwitch(Slot());
      QApplication::processEvents();
      // (a tab that these bytes disable is left: X.25's packet-level tabs
      // follow the PLP mode)
      if (tabs->currentIndex() != i) continue;
      const QStringList faults = testing::BoxesShortOfCells(sheet);
      EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
      for (const QLineEdit* box : sheet->findChildren<QLineEdit*>())
        if (box->isVisible() && box->property("kiptelCellChooser").value<QObject*>() != nullptr) ++checked;
    }
    // The editor marks the boxes that show its grid cells.
    EXPECT_GT(checked, 0);
  });
}

INSTANTIATE_TEST_SUITE_P(Editors, BoxCells, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& tpi) { return NameOf(tpi.param); });

}  // namespace
}  // namespace kiptel

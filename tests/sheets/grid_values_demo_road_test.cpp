// The X.25 editors' summary grids on the demo unit read from the device
// simulator through the real main window: the longest address a user types
// into a box of the VC sheet (通信(2)) of the X.25 editor (slot 5) and of
// the four-channel editor (slot 6), channel CH1, shows whole in its grid
// cell once the box is left with Tab: the CH1 column is at least as wide as
// the cell's text, as the grid draws it.
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/layout_check.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::Road;

constexpr int kSlotX25 = 5;
constexpr int kSlotX25FourChannels = 6;

class GridValuesDemo : public testing::ProgramRoad {
 protected:
  GridValuesDemo() : ProgramRoad({"gridvalues", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  // The definition files installed beside the program.
  void WriteProgramFiles() override {
    for (const auto& e : std::filesystem::directory_iterator(KIPTEL_STAGE))
      if (e.path().extension() == ".def") std::filesystem::copy_file(e.path(), dir_.path / e.path().filename());
  }

  // The X.25 slots of the unit from the device.
  void ReadX25() {
    ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({kSlotX25, kSlotX25FourChannels}));
    for (int s : {kSlotX25, kSlotX25FourChannels})
      ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(s)], kFlagSet) << s;
  }
  // The setup editor of `slot`, through the slot menu and the setup menu.
  QWidget* EditorOf(int slot) {
    SelectSlot(slot);
    if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
    QApplication::processEvents();
    return ActiveChild();
  }
};

// A box of the VC sheet, the value typed into it and the grid row that
// shows it.
struct Typed {
  const char* editor;
  int slot;
  const char* box;
  const char* text;
  int row;
};

const Typed kTyped[] = {
    {"X.25 自局DTEｱﾄﾞﾚｽ", kSlotX25, "txtX25ComData1_0", "123456789012345", 1},
    {"X.25_4CH 自局DTEｱﾄﾞﾚｽ", kSlotX25FourChannels, "txtX25ComData1_0", "123456789012345", 1},
    {"X.25_4CH 自ｻﾌﾞｱﾄﾞﾚｽ", kSlotX25FourChannels, "txtX25ComData1_2", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN", 2},
};

TEST_P(GridValuesDemo, TheLongestAddressShowsWholeInItsCell) {
  W().resize(1024, 768);
  QApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(ReadX25());
  for (const Typed& t : kTyped) {
    SCOPED_TRACE(t.editor);
    QWidget* ed = EditorOf(t.slot);
    ASSERT_NE(ed, nullptr);
    auto* box = ed->findChild<QLineEdit*>(t.box);
    auto* channel = ed->findChild<QComboBox*>("cboX25Ch2");
    auto* grid = ed->findChild<QTableWidget*>("grdComDataX25B");
    auto* common = ed->findChild<QComboBox*>("cboX25Ch");
    ASSERT_TRUE(box != nullptr && channel != nullptr && grid != nullptr && common != nullptr);
    // (CH1 chosen on the common sheet: the packet-level sheets follow its
    // PLP mode)
    ASSERT_TRUE(testing::ShowTabOf(common));
    if (common->currentIndex() != 0) {
      ASSERT_TRUE(testing::ChooseItem(common, 0));
    }
    ASSERT_TRUE(testing::ShowTabOf(channel));
    if (channel->currentIndex() != 0) {
      ASSERT_TRUE(testing::ChooseItem(channel, 0));
    }
    const QString text = QString::fromUtf8(t.text);
    ASSERT_TRUE(testing::TypeInto(box, text));
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    for (int k = 0; k < 3; ++k) QApplication::processEvents();
    EXPECT_EQ(box->text(), text);
    const QTableWidgetItem* cell = grid->item(t.row, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(), text);
    // The text and the margins a cell draws round it.
    const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
    const int need = QFontMetrics(grid->font()).horizontalAdvance(text) + margin;
    EXPECT_GE(grid->columnWidth(1), need) << "the CH1 column cuts \"" << t.text << "\"";
    const QStringList cut = testing::NarrowColumns(grid);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, GridValuesDemo, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel

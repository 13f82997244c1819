// The X.25 editors' window rules on the real main window, each editor opened
// through its menu with the slot's program defaults: the consistency
// highlight at activation, choices that store into every copy on the
// four-channel board, the packet-level tabs following a channel chosen on a
// VC sheet, the grid cells of channels a window does not edit, and slot 0's
// destination boxes on the four-channel board. Record bytes are read at
// their offsets: channel image c at 6716 + 4096 c, the CommonBlock at 4 with
// destination entry e at 32 + 20 e.
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "app/services/appstate.h"
#include "tests/support/tab_of.h"
#include "tests/support/editor_road.h"
#include "tests/support/named_child.h"

namespace kiptel {
namespace {

using testing::Child;

constexpr std::size_t kCh0 = 6716;  // channel image 0 of the X.25 record
constexpr std::size_t kChSize = 4096;
constexpr std::uint8_t kVc = 0xC3;
constexpr std::uint8_t kPvc = 0x95;

class X25Road : public testing::EditorRoad<int> {
 protected:
  void Put(std::size_t offset, std::uint8_t v) { Bytes()[offset] = v; }
  std::uint8_t At(std::size_t offset) { return Bytes()[offset]; }
};

// Data whose M-bit copies disagree (bytes 553 to 556 of CH1), shown again
// when the user opens the editor: the activation marks the lists yellow.
TEST_F(X25Road, ActivationShowsTheConsistencyHighlight) {
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 4));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    EXPECT_FALSE(Child<QComboBox>(ed, "cboMBitBrock")->property("marked").toBool());
    Put(kCh0 + 553, 0x01);
    for (std::size_t o = 554; o <= 556; ++o) Put(kCh0 + o, 0x00);
    EXPECT_TRUE(testing::Click(Child<QPushButton>(ed, "cmdClose")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Editor(), nullptr) << "the editor closes";
    ed = OpenEditor(false);
    ASSERT_NE(ed, nullptr);
    for (const char* c : {"cboMBitBrock", "cboMBitBrock2", "cboM_Brock", "cboM_Header"})
      EXPECT_TRUE(Child<QComboBox>(ed, c)->property("marked").toBool()) << c;
    EXPECT_FALSE(Child<QComboBox>(ed, "cboThroughPut")->property("marked").toBool());
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
  });
}

// ---- the four-channel board's lists that always store -----------------------------

struct ChoiceCase {
  const char* name;
  int tab;
  const char* control;
  std::uint8_t plpMode;  // CH1's PLP mode: the tab must be open
  std::vector<std::pair<std::size_t, std::uint8_t>> before;  // CH1 bytes
  int choose;  // list item chosen
  std::vector<std::pair<std::size_t, std::uint8_t>> after;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class FourChannelChoiceRoad : public testing::EditorRoad<ChoiceCase> {};

TEST_P(FourChannelChoiceRoad, ChoiceStoresIntoEveryCopy) {
  const ChoiceCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 5));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    auto rec = Bytes();
    for (std::size_t o = 549; o <= 552; ++o) rec[kCh0 + o] = c.plpMode;
    for (auto [off, v] : c.before) rec[kCh0 + off] = v;
    QTabWidget* tabs = Tabs(ed, "stabSetupX25");
    EXPECT_TRUE(testing::ChooseTab(tabs, 3));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboX25Ch"), 0));
    EXPECT_TRUE(testing::ChooseTab(tabs, c.tab));
    ASSERT_EQ(tabs->currentIndex(), c.tab);
    auto* list = Child<QComboBox>(ed, c.control);
    Modified() = kFlagClear;
    const std::vector<std::uint8_t> before(Bytes().begin(), Bytes().end());
    if (list->currentIndex() == c.choose) {
      EXPECT_TRUE(testing::ChooseItem(list, c.choose));  // the item shown, chosen again
    } else {
      EXPECT_TRUE(testing::ChooseItem(list, c.choose));
    }
    rec = Bytes();
    for (auto [off, v] : c.after) EXPECT_EQ(rec[kCh0 + off], v) << "byte " << off;
    // A choice that stored other bytes marks the slot; one that stored the
    // same leaves the mark as it was.
    const bool changed = !std::equal(before.begin(), before.end(), rec.begin(), rec.end());
    EXPECT_EQ(Modified(), changed ? kFlagSet : kFlagClear);
  });
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FourChannelChoiceRoad,
    ::testing::Values(
        // 754 bit 4 set: "続行" shown and chosen again.
        ChoiceCase{"rnr_again", 3, "cboRNRTimeOut", kVc, {{754, 0x10}}, 1, {{754, 0x10}}},
        // 557 low nibble 0A: "RQ" shown; chosen again it is stored as 0F.
        ChoiceCase{"sequence_error_again", 5, "cboSCPacket", kVc, {{557, 0x0A}}, 1, {{557, 0x0F}}},
        // 553 bit 0 set, its copies clear: "無" chosen again repairs 554..556.
        ChoiceCase{"m_bit_blocking_again", 6, "cboM_Brock", kPvc, {{553, 0x01}, {554, 0}, {555, 0}, {556, 0}}, 1,
                   {{553, 0x01}, {554, 0x01}, {555, 0x01}, {556, 0x01}}},
        // 553 bit 1 set, its copies clear: "有" chosen again.
        ChoiceCase{"m_bit_header_again", 6, "cboM_Header", kPvc, {{553, 0x02}, {554, 0}, {555, 0}, {556, 0}}, 0,
                   {{553, 0x02}, {554, 0x02}, {555, 0x02}, {556, 0x02}}},
        // Byte 2 bit 2 set with 690 neither 00 nor FF: no item shown;
        // "SENSE" stores FF.
        ChoiceCase{"rr_timing_unlisted", 6, "cboRR_2", kPvc, {{2, 0x04}, {690, 0x05}}, 1, {{2, 0x04}, {690, 0xFF}}}),
    [](const ::testing::TestParamInfo<ChoiceCase>& i) { return std::string(i.param.name); });

// ---- the packet-level tabs follow the channel chosen on a VC sheet ----------------

class FourChannelTabsRoad : public testing::EditorRoad<int> {};

TEST_P(FourChannelTabsRoad, ChannelOfTheOtherModeTakesTheWindowToTheCommonSheet) {
  const int from = GetParam();  // 通信(2) or 通信(3)
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 5));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    for (std::size_t o = 549; o <= 552; ++o) {
      Bytes()[kCh0 + o] = kVc;
      Bytes()[kCh0 + kChSize + o] = kPvc;  // CH2 runs PVC
    }
    QTabWidget* tabs = Tabs(ed, "stabSetupX25");
    EXPECT_TRUE(testing::ChooseTab(tabs, 3));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboX25Ch"), 0));
    EXPECT_TRUE(testing::ChooseTab(tabs, from));
    ASSERT_EQ(tabs->currentIndex(), from);
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, from == 4 ? "cboX25Ch2" : "cboX25Ch3"), 1));
    EXPECT_EQ(tabs->currentIndex(), 3);
    EXPECT_EQ(Child<QComboBox>(ed, "cboX25Ch")->currentIndex(), 1);
    EXPECT_EQ(Child<QTableWidget>(ed, "grdComDataX25")->item(10, 2)->text(), "PVC");
    for (int t : {4, 5}) EXPECT_FALSE(tabs->isTabEnabled(t)) << t;
    for (int t : {6, 7}) EXPECT_TRUE(tabs->isTabEnabled(t)) << t;
    EXPECT_EQ(ed->windowTitle(), QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報(X25_4CH 共通)"));
    // The channel goes on to the PVC sheets.
    EXPECT_TRUE(testing::ChooseTab(tabs, 6));
    EXPECT_EQ(tabs->currentIndex(), 6);
    EXPECT_EQ(Child<QComboBox>(ed, "cboX25Ch4")->currentIndex(), 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Sheets, FourChannelTabsRoad, ::testing::Values(4, 5),
                         [](const ::testing::TestParamInfo<int>& i) { return "from_tab" + std::to_string(i.param); });

// ---- grid cells of the channels a window does not edit ------------------------------

struct GridCase {
  const char* name;
  std::int32_t code;
  std::int16_t model;
  int firstUnused;  // grid column of the first channel not edited (5: none)
};
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

class X25GridRoad : public testing::EditorRoad<GridCase> {};

TEST_P(X25GridRoad, CellsOfChannelsNotEditedAreEmptyWithoutFocusFrame) {
  const GridCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(c.model, 13, c.code));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    QTabWidget* tabs = Tabs(ed, "stabSetupX25");
    for (auto [tab, name] : {std::pair{3, "grdComDataX25"}, std::pair{5, "grdComDataX25C"}}) {
      // (a packet-level tab the PLP mode leaves disabled is not reached)
      if (!tabs->isTabEnabled(tab)) continue;
      EXPECT_TRUE(testing::ChooseTab(tabs, tab));
      auto* grid = Child<QTableWidget>(ed, name);
      for (int col = 1; col <= 4; ++col) {
        SCOPED_TRACE(std::string(name) + " column " + std::to_string(col));
        const QString before = grid->item(2, col)->text();
        grid->setCurrentCell(2, col);
        if (col >= c.firstUnused) {
          EXPECT_EQ(grid->selectionMode(), QAbstractItemView::NoSelection);
          EXPECT_EQ(grid->item(2, col)->text(), "");
        } else {
          EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection);
          EXPECT_EQ(grid->item(2, col)->text(), before);
          EXPECT_FALSE(before.isEmpty());
        }
      }
    }
    EXPECT_EQ(Modified(), kFlagClear) << "the cells show; the record stays";
  });
}

INSTANTIATE_TEST_SUITE_P(Windows, X25GridRoad,
                         ::testing::Values(GridCase{"x25", 4, 2, 2}, GridCase{"x25_model3", 4, 3, 2},
                                           GridCase{"four_channel", 5, 2, 5}, GridCase{"four_channel_model3", 5, 3, 3}),
                         [](const ::testing::TestParamInfo<GridCase>& i) { return std::string(i.param.name); });

// ---- slot 0 as the four-channel board ---------------------------------------------

TEST_F(X25Road, Slot0FourChannelShowsNoDestinationsOfCh2ToCh4) {
  ASSERT_NO_FATAL_FAILURE(Start(1, 0, 5));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->objectName(), "frmSetupInfoX25_4CH");
    // Destination entries 0, 1, 16, 32, 48: first octets 10, 11, 20, 30, 40.
    for (auto [e, v] : {std::pair{0, 10}, {1, 11}, {16, 20}, {32, 30}, {48, 40}})
      Bytes()[32 + 20 * static_cast<std::size_t>(e)] = static_cast<std::uint8_t>(v);
    EXPECT_TRUE(testing::ChooseTab(Tabs(ed, "stabSetupX25"), 1));
    EXPECT_EQ(Child<QLineEdit>(ed, "txtAteCh1X25_0")->text(), "10");
    for (const char* box : {"txtAteCh2X25_0", "txtAteCh3X25_0", "txtAteCh4X25_0"}) {
      EXPECT_EQ(Child<QLineEdit>(ed, box)->text(), "") << box;
      EXPECT_FALSE(Child<QLineEdit>(ed, box)->isEnabled()) << box;
    }
  });
}

}  // namespace
}  // namespace kiptel

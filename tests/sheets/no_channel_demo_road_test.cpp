// A channel sheet offers what stores into a channel only once a channel is
// chosen: every editor of the demo unit with channel sheets, its slot read
// from the unit through the data menu, shows each channel sheet with the
// focus on its channel list ("編集対象 CH") and no channel chosen, every
// list, box, check box, option and button of the channel's inputs grey, the
// channel list and what acts for the whole slot offered. CH1 chosen in the
// list as a user chooses it, the inputs are offered, Tab goes from the
// list into them, and a choice in one of them stores: the grid shows it in
// CH1's column.
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/setupdata/slot_state.h"
#include "tests/sheets/offer_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

struct Cell {
  const char* grid;
  int row;
  int column;  // CH1's
};

struct NoChannelCase {
  const char* label;
  int slot;                                // the demo unit's slot of the editor
  std::vector<const char*> channelLists;   // each channel sheet's channel list, the first sheet first
  std::vector<const char*> slotWide;       // what on those sheets acts for the whole slot (with all it holds)
  std::vector<const char*> offeredAlone;   // of it, what is offered without a channel
  std::vector<const char*> sample;         // inputs of the channel sheets offered once CH1 is chosen
  const char* choice;                      // a list of the first sheet whose choice stores
  Cell shows;                              // where the grid shows it
  bool lan = true;
};

void PrintTo(const NoChannelCase& c, std::ostream* os) { *os << c.label; }

const NoChannelCase kCases[] = {
    {"BSC", 1, {"cboCom1Ch", "cboCom1_2Ch", "cboCom2Ch", "cboModemCh"}, {"setLXU", "fraTACH"}, {"optLVU", "optLTU"},
     {"cboCom1Data_0", "cboCom1Data_4", "cboCom1_2Data_3", "txtCom1_2Data_2", "cboCom1_2Data_12", "txtCom1_2Data_7",
      "txtCom2Data_0", "cboCom2Data_0"},
     "cboCom1Data_4", {"grdCom1", 4, 0}},
    {"MU", 2, {"cboChMu", "cboChMu2", "cboChMu3"}, {}, {},
     {"cboComDataMu_0", "cboComDataMu_8", "cboComDataMu2_1", "txtComDataMu3_0"}, "cboComDataMu_8",
     {"grdComDataMu", 9, 1}},
    {"LAPB", 3, {"cboLapbCh", "cboLapbCh2"}, {}, {}, {"cboComDataLapb_0", "txtComDataLapb_0", "cboComDataLapb_1"},
     "cboComDataLapb_1", {"grdComDataLapb", 5, 1}},
    {"X25", 5, {"cboX25Ch", "cboX25Ch2", "cboX25Ch3", "cboX25Ch4", "cboX25Ch5"},
     {"chkINSX25", "cmdINSX25", "cmdLCGNX25"}, {"chkINSX25", "cmdLCGNX25"},
     {"cboComDataX25", "txtX25ComData_0", "cboRNRTimeOut"}, "cboRNRTimeOut", {"grdComDataX25", 4, 1}},
    {"X25_4CH", 6, {"cboX25Ch", "cboX25Ch2", "cboX25Ch3", "cboX25Ch4", "cboX25Ch5"}, {"chkINSX25", "cmdINSX25"},
     {"chkINSX25"}, {"cboComDataX25", "txtX25ComData_0", "cboRNRTimeOut", "cmdLCGNX25"}, "cboRNRTimeOut",
     {"grdComDataX25", 4, 1}},
    {"Bkaihan", 7, {"cboCom1Ch", "cboCom2Ch", "cboCom3Ch"}, {}, {}, {"cboCom1Data_0", "cboCom1Data_2"},
     "cboCom1Data_2", {"grdCom1", 3, 1}},
    {"SDLC", 8, {"cboCom1Ch", "cboCom2Ch", "cboCom3Ch"}, {}, {}, {"cboCom1Data_0", "txtCom1Data_0", "cboCom1Data_5"},
     "cboCom1Data_5", {"grdCom1", 6, 1}},
    {"Ztcp", 9, {"cboCh2", "cboCh3"}, {"SubType", "Frame2"}, {"OptType_0", "txtCom3Data_0", "cmdDone3"},
     {"cboCom2Data_0", "cboCom2Data_1", "txtCom2DataOther_0", "cboCom3Data_0", "txtWariateAdress_0"}, "cboCom2Data_1",
     {"grdComDataZtcp", 2, 1}},
};

class NoChannelRoad : public testing::OfferRoad<NoChannelCase> {
 protected:
  NoChannelRoad() : OfferRoad("nochannel_road") {}

  template <typename T = QWidget>
  T* Named(QWidget* e, const char* name) {
    return e->findChild<T*>(QString::fromLatin1(name));
  }
  // Whether `w` is or lies in one of the controls or frames named in `names`.
  static bool In(const QWidget* w, const std::vector<const char*>& names) {
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget())
      if (std::any_of(names.begin(), names.end(), [p](const char* n) { return p->objectName() == n; })) return true;
    return false;
  }
  // Whether `w` is a grid or a part of one (its corner button): a grid shows
  // every channel, to look at.
  static bool OfGrid(const QWidget* w) {
    for (const QWidget* p = w; p != nullptr; p = p->parentWidget())
      if (qobject_cast<const QAbstractItemView*>(p) != nullptr) return true;
    return false;
  }
};

TEST_P(NoChannelRoad, AChannelSheetOffersItsInputsOnceAChannelIsChosen) {
  const NoChannelCase& c = GetParam();
  QWidget* e = OpenEditorOf(c.slot);
  ASSERT_NE(e, nullptr);
  BringData(c.slot, "menuDataKobRead");
  ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(c.slot)], kFlagSet);

  // Each channel sheet its tab offers, chosen in the tab bar: the focus on
  // its channel list, which has no channel chosen and is offered; every
  // other input of the sheet grey but what acts for the whole slot.
  int walked = 0;
  for (const char* name : c.channelLists) {
    auto* list = Named<QComboBox>(e, name);
    ASSERT_NE(list, nullptr) << name;
    auto* tabs = testing::ShownTabs(e);
    ASSERT_NE(tabs, nullptr);
    QWidget* sheet = nullptr;
    for (int i = 0; i < tabs->count() && sheet == nullptr; ++i)
      if (tabs->widget(i)->isAncestorOf(list)) sheet = tabs->widget(i);
    ASSERT_NE(sheet, nullptr) << name;
    if (!tabs->isTabEnabled(tabs->indexOf(sheet))) continue;  // (a sheet the slot's line or PLP mode leaves out)
    SCOPED_TRACE(name);
    ASSERT_TRUE(testing::ShowTabOf(list));
    ++walked;
    EXPECT_EQ(QApplication::focusWidget(), list)
        << "the focus is on " << testing::hands_detail::Named(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_TRUE(list->isEnabled()) << "the channel list is grey";
    int grey = 0;
    for (QWidget* w : sheet->findChildren<QWidget*>()) {
      if (w == list || !testing::TakesInput(w) || OfGrid(w)) continue;
      if (!w->isVisible() || In(w, c.slotWide)) continue;
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString() << " (" << w->metaObject()->className()
                                   << ") offered without a channel";
      ++grey;
    }
    EXPECT_GT(grey, 0) << "the sheet has no channel's inputs";
    for (const char* alone : c.offeredAlone) {
      QWidget* w = Named(e, alone);
      if (w == nullptr || !sheet->isAncestorOf(w)) continue;
      EXPECT_TRUE(w->isEnabled()) << alone << " grey without a channel";
    }
  }
  EXPECT_GE(walked, 1);

  // CH1 chosen on the first sheet with the keys, the focus on its list as
  // the sheet is entered: its inputs offered, Tab goes from the list into
  // them.
  auto* first = Named<QComboBox>(e, c.channelLists.front());
  ASSERT_TRUE(testing::ShowTabOf(first));
  ASSERT_EQ(testing::ReadyKeyTarget(), first);
  ASSERT_TRUE(testing::PressKey(Qt::Key_Down));
  ASSERT_EQ(first->currentIndex(), 0);
  ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
  const QWidget* next = testing::ReadyKeyTarget();
  EXPECT_TRUE(next != nullptr && next != first && first->parentWidget()->isAncestorOf(next))
      << "Tab from the channel list went to " << testing::hands_detail::Named(next).toStdString();

  // A choice in a list of the channel stores: the grid shows it for CH1.
  auto* choice = Named<QComboBox>(e, c.choice);
  auto* grid = Named<QTableWidget>(e, c.shows.grid);
  ASSERT_TRUE(choice != nullptr && grid != nullptr);
  const int item = choice->currentIndex() == 0 ? 1 : 0;
  ASSERT_TRUE(testing::ChooseItem(choice, item));
  EXPECT_EQ(choice->currentIndex(), item);
  const QTableWidgetItem* cell = grid->item(c.shows.row, c.shows.column);
  EXPECT_EQ(cell != nullptr ? cell->text().trimmed().toStdString() : std::string("(no cell)"),
            choice->itemText(item).trimmed().toStdString());

  // The other sheets carry CH1: their inputs are offered too.
  ExpectOffered(e, c.sample, "once CH1 is chosen");
  kiptel::Setup().SlotModified.fill(0);
}

INSTANTIATE_TEST_SUITE_P(Demo, NoChannelRoad, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NoChannelCase>& i) { return std::string(i.param.label); });

}  // namespace
}  // namespace kiptel

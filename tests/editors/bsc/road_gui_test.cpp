// The BSC editor on the real main window, opened through its menu with the
// slot's program defaults: the channel copy stays off on every sheet where
// the sheets only show (read mode, protocol code 3), a protocol chosen on
// slot 0's communication (1) sheet reloads CH1 from the BSC definition file,
// ticking the line type INS direct moves nothing the user works in out of
// view, and an adapter pattern that leaves out the channel being edited
// leaves no channel chosen, with nothing shown or typed in its inputs; after
// a return to communication (1) its lists show the chosen channel's values.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/services/appstate.h"
#include "app/shell/windowopen.h"
#include "tests/support/tab_of.h"
#include "tests/support/editor_road.h"
#include "tests/support/named_child.h"

namespace kiptel {
namespace {

using testing::Child;

struct CopyCase {
  const char* name;
  std::int32_t code;
  bool readMode;
  bool copyOffered;  // on the channel sheets
};
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class BscCopyRoad : public testing::EditorRoad<CopyCase> {};

TEST_P(BscCopyRoad, ChannelCopyFollowsTheSheetRulesOnEveryTab) {
  const CopyCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, c.code));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    if (c.readMode) {
      // Read mode as the option parameters' question leaves it; the slot
      // settings' refresh shows the slot again.
      Shell().ReadOnlyMode = kFlagSet;
      W().RunSlotSwitch(Slot());
      ed = Editor();
      ASSERT_NE(ed, nullptr);
    }
    QTabWidget* tabs = Tabs(ed, "stabSetup");
    auto* copy = Child<QPushButton>(ed, "cmdChCopy");
    // Without a chosen channel there is nothing to copy: the button waits
    // for the choice, on every channel sheet.
    for (int tab : {3, 4, 5}) {
      EXPECT_TRUE(testing::ChooseTab(tabs, tab));
      EXPECT_FALSE(copy->isEnabled()) << "tab " << tab;
    }
    EXPECT_TRUE(testing::ChooseTab(tabs, 3));
    auto* channel = Child<QComboBox>(ed, "cboCom1Ch");
    if (channel->isEnabled()) {
      EXPECT_TRUE(testing::ChooseItem(channel, 1));
    }
    // Communication (1) shows the line type last: entering it must not
    // offer the copy where setForm keeps it off. The chosen channel carries
    // to the next sheet.
    for (int tab : {3, 4, 5, 3, 0, 3}) {
      EXPECT_TRUE(testing::ChooseTab(tabs, tab));
      ASSERT_EQ(tabs->currentIndex(), tab);
      EXPECT_EQ(copy->isEnabled(), c.copyOffered && tab != 0) << "tab " << tab;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Modes, BscCopyRoad,
                         ::testing::Values(CopyCase{"normal", 0, false, true}, CopyCase{"read_mode", 0, true, false},
                                           CopyCase{"code3", 3, false, false}),
                         [](const ::testing::TestParamInfo<CopyCase>& i) { return std::string(i.param.name); });

// CH1 of the BSC definition file "LvuBsc.def" (columns 全銀, JCA, BSC):
// byte 14 is 01 in all three, byte 109 is 00, 02 and 01, byte 190 is 10, 1C
// and 1C; byte 5 of a loaded channel is its number.
class BscSlot0Road : public testing::EditorRoad<int> {};

TEST_F(BscSlot0Road, ProtocolChoiceOnSlot0LoadsTheBscTable) {
  ASSERT_NO_FATAL_FAILURE(Start(1, 0, 0));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->objectName(), "frmSetupInfo");
    EXPECT_TRUE(testing::ChooseTab(Tabs(ed, "stabSetup"), 3));
    EXPECT_TRUE(testing::ChooseItem(Child<QComboBox>(ed, "cboCom1Ch"), 0));
    auto* protocol = Child<QComboBox>(ed, "cboCom1Data_0");
    // JCA, then BSC: each choice reloads CH1 (record offset 6716).
    for (int p : {1, 2}) {
      EXPECT_TRUE(testing::ChooseItem(protocol, p));
      const auto rec = Bytes();
      EXPECT_EQ(rec[6716 + 5], 1) << p;
      EXPECT_EQ(rec[6716 + 14], 0x01) << p;
      EXPECT_EQ(rec[6716 + 109], p == 1 ? 0x02 : 0x01) << p;
      EXPECT_EQ(rec[6716 + 190], 0x1C) << p;
    }
    EXPECT_EQ(protocol->currentText(), "BSC");
    EXPECT_EQ(Modified(), kFlagSet);
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
  });
}

// Whether the sheet holding `w` shows all of it without a scroll: its
// whole rectangle lies in the view of the scroll area around it.
bool InView(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
    const auto* area = qobject_cast<const QScrollArea*>(p);
    if (area == nullptr || area->widget() == nullptr || !area->widget()->isAncestorOf(w)) continue;
    const QRect shown(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
    return area->viewport()->rect().contains(shown);
  }
  return true;
}

std::string Where(const QWidget* w) {
  const QPoint at = w->mapTo(w->window(), QPoint(0, 0));
  return w->objectName().toStdString() + " at (" + std::to_string(at.x()) + "," + std::to_string(at.y()) + ") " +
         std::to_string(w->width()) + "x" + std::to_string(w->height());
}

// The layouts and the sheets' arrangement after a change.
void Settle() {
  for (int k = 0; k < 3; ++k) QApplication::processEvents();
}

struct Size {
  int width;
  int height;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class BscInsDirectRoad : public testing::EditorRoad<Size> {};

// Communication (1) on the main window of a size, INS直収 ticked: the option
// ticked and the data-edit frame beside the grid stay in view where they
// were. On the large window every edit frame of the communication sheets
// then shows whole, without a scroll.
TEST_P(BscInsDirectRoad, TickingInsDirectKeepsTheEditFramesInView) {
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 0));
  W().resize(GetParam().width, GetParam().height);
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    QTabWidget* tabs = Tabs(ed, "stabSetup");
    EXPECT_TRUE(testing::ChooseTab(tabs, 3));
    Settle();
    auto* ins = Child<QRadioButton>(ed, "optLTU");
    auto* frame = Child<QWidget>(ed, "fraCom1Data");
    ASSERT_TRUE(ins != nullptr && frame != nullptr);
    // (on either size the sheet opens with the frame beside the grid)
    ASSERT_TRUE(InView(frame)) << Where(frame);
    EXPECT_TRUE(testing::Click(ins));
    Settle();
    ASSERT_TRUE(ins->isChecked());
    EXPECT_TRUE(InView(ins)) << Where(ins);
    EXPECT_TRUE(InView(frame)) << Where(frame);
    if (GetParam().width < 1024) return;
    for (int tab : {3, 4, 5}) {
      EXPECT_TRUE(testing::ChooseTab(tabs, tab));
      Settle();
      for (const char* name : {"fraCom1Data", "fraCom1_2Data", "fraCom1_2_2Data", "fraCom2Data"}) {
        auto* f = Child<QWidget>(ed, name);
        if (f != nullptr && f->isVisible()) {
          EXPECT_TRUE(InView(f)) << "tab " << tab << ": " << Where(f);
        }
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Sizes, BscInsDirectRoad, ::testing::Values(Size{800, 600}, Size{1024, 768}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
                         });

class BscAdapterPatternRoad : public testing::EditorRoad<int> {};

// INS直収 ticked and CH2 chosen on communication (1), then the adapter
// pattern "CH1" chosen, which leaves CH2 out: no channel is chosen on the
// channel sheets, the lists of communication (1) show no value and are grey,
// and so is a box of communication (1-2), which now has no channel either.
TEST_P(BscAdapterPatternRoad, APatternWithoutTheChosenChannelLeavesNothingToEdit) {
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 0));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    QTabWidget* tabs = Tabs(ed, "stabSetup");
    ASSERT_TRUE(testing::ChooseTab(tabs, 3));
    ASSERT_TRUE(testing::Click(Child<QRadioButton>(ed, "optLTU")));
    auto* channel = Child<QComboBox>(ed, "cboCom1Ch");
    auto* tach = Child<QComboBox>(ed, "cboTACH");
    ASSERT_TRUE(channel != nullptr && tach != nullptr);
    std::vector<QComboBox*> lists;
    for (int i = 0; i < 13; ++i) lists.push_back(Child<QComboBox>(ed, QString("cboCom1Data_%1").arg(i).toLatin1().constData()));
    ASSERT_TRUE(testing::ChooseItem(channel, 1));
    int shown = 0;
    for (QComboBox* l : lists) shown += l->currentIndex() >= 0 ? 1 : 0;
    ASSERT_GT(shown, 0) << "CH2's values show";

    ASSERT_FALSE(tach->itemText(0).contains("CH2")) << tach->itemText(0).toStdString();
    ASSERT_TRUE(testing::ChooseItem(tach, 0));
    EXPECT_EQ(channel->currentIndex(), -1);
    for (QComboBox* l : lists) {
      EXPECT_EQ(l->currentIndex(), -1) << l->objectName().toStdString() << " shows " << l->currentText().toStdString();
      EXPECT_FALSE(l->isEnabled()) << l->objectName().toStdString() << " offered without a channel";
    }

    ASSERT_TRUE(testing::ChooseTab(tabs, 4));
    EXPECT_EQ(Child<QComboBox>(ed, "cboCom1_2Ch")->currentIndex(), -1);
    auto* box = Child<QLineEdit>(ed, "txtCom1_2Data_0");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "");
    EXPECT_FALSE(box->isEnabled()) << "offered without a channel";
  });
}

INSTANTIATE_TEST_SUITE_P(Model2, BscAdapterPatternRoad, ::testing::Values(0));

struct LineTypeCase {
  const char* name;
  const char* option;  // the line type's option button
  int pattern;         // the adapter pattern chosen (INS直収), -1 none
  const char* speed;   // CH1's speed then shown, null: not looked at
};
void PrintTo(const LineTypeCase& c, std::ostream* os) { *os << c.name; }

class BscListsOnReturnRoad : public testing::EditorRoad<LineTypeCase> {};

// Communication (1) under a line type (INS直収 with the adapter pattern
// "CH1  CH3", whose speed is 48k), CH1 chosen; the user goes to another
// sheet and back: CH1 is still the channel edited, and every list of the
// sheet, the speed list too, shows CH1's stored value as the grid does
// (where the list holds it).
TEST_P(BscListsOnReturnRoad, EveryListShowsTheChannelsValueAfterAReturn) {
  const LineTypeCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 0));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    QTabWidget* tabs = Tabs(ed, "stabSetup");
    ASSERT_TRUE(testing::ChooseTab(tabs, 3));
    ASSERT_TRUE(testing::Click(Child<QRadioButton>(ed, c.option)));
    if (c.pattern >= 0) {
      auto* tach = Child<QComboBox>(ed, "cboTACH");
      ASSERT_EQ(tach->itemText(c.pattern), "CH1  CH3");
      ASSERT_TRUE(testing::ChooseItem(tach, c.pattern));
    }
    auto* channel = Child<QComboBox>(ed, "cboCom1Ch");
    auto* grid = Child<QTableWidget>(ed, "grdCom1");
    ASSERT_TRUE(channel != nullptr && grid != nullptr);
    ASSERT_TRUE(testing::ChooseItem(channel, 0));
    auto* speed = Child<QComboBox>(ed, "cboCom1Data_2");
    if (c.speed != nullptr) {
      ASSERT_EQ(speed->currentText().toStdString(), c.speed);
    }
    for (int away : {4, 5, 0}) {
      SCOPED_TRACE(away);
      ASSERT_TRUE(testing::ChooseTab(tabs, away));
      ASSERT_TRUE(testing::ChooseTab(tabs, 3));
      ASSERT_EQ(channel->currentText(), "CH1");
      for (int i = 0; i < 13; ++i) {
        auto* list = Child<QComboBox>(ed, QString("cboCom1Data_%1").arg(i).toLatin1().constData());
        const QTableWidgetItem* cell = grid->item(i, 0);
        ASSERT_TRUE(list != nullptr && cell != nullptr);
        // (a value the list lacks, such as a speed of another line type,
        // shows in the grid alone)
        EXPECT_EQ(list->currentIndex(), list->findText(cell->text(), Qt::MatchExactly))
            << list->objectName().toStdString() << " shows \"" << list->currentText().toStdString() << "\", the grid \""
            << cell->text().toStdString() << "\"";
      }
      if (c.speed != nullptr) {
        EXPECT_EQ(speed->currentText().toStdString(), c.speed);
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(LineTypes, BscListsOnReturnRoad,
                         ::testing::Values(LineTypeCase{"v25bis", "optLVU", -1, nullptr},
                                           LineTypeCase{"ins_direct", "optLTU", 1, "48k"},
                                           LineTypeCase{"x21_call", "optLXU", -1, nullptr},
                                           LineTypeCase{"modem_direct", "optMODEM", -1, nullptr}),
                         [](const ::testing::TestParamInfo<LineTypeCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

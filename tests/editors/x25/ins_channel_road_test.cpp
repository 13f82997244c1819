// The four-channel board's chosen channel and the INS direct connection
// with a user's hands: slot 6 of the demo unit read from the device
// simulator through the data menu, CH2 chosen on 通信(1), INS直収 ticked and
// the line pattern "(03) HSD * INS-C *" chosen in INS直収設定, which leaves
// CH2 without a line. Once the dialog is closed no channel is chosen in
// 編集対象 CH, and the sheet's inputs show nothing and are grey, to take
// nothing the user would type. The PLP details "詳細設定 ..."
// are those of the chosen channel: grey while none is chosen, before the
// first choice and after the INS dialog took it away, offered once one is.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/real_boxes.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::ChooseItem;
using testing::ChooseMenu;
using testing::ChooseTab;
using testing::Click;

constexpr int kSlot = 6;     // the demo unit's four-channel X.25 board
constexpr int kTabCom1 = 3;  // "通信(1)"
constexpr int kBoxes = 6;    // txtX25ComData_0 .. _5
constexpr std::size_t kOwnAddr = 82;

QWidget* ActiveEditor(MainWindow& w) {
  QMdiSubWindow* sub = w.Mdi()->activeSubWindow();
  return sub != nullptr ? sub->widget() : nullptr;
}

class DemoFourChannelIns : public testing::ProgramRoad {
 protected:
  DemoFourChannelIns() : ProgramRoad({"x25ins4", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }

  // The slot's editor through the slot and setup menus, the slot read from
  // the device through the data menu, its 通信(1) shown.
  void ReadCom1(QWidget*& ed) {
    ASSERT_EQ(devsim::demo_codes().at(kSlot), 5);
    ASSERT_TRUE(ChooseMenu(W(), "menuSlotCheck_6"));
    if (ActiveEditor(W()) == nullptr) {
      ASSERT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
    }
    ed = ActiveEditor(W());
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->objectName(), "frmSetupInfoX25_4CH");
    {
      testing::RealBoxes boxes(&W());  // the result list
      picker_.ExpectOk({kSlot});
      ASSERT_TRUE(ChooseMenu(W(), "menuDataKobRead"));
    }
    ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
    ASSERT_TRUE(ChooseTab(ed->findChild<QTabWidget*>("stabSetupX25"), kTabCom1));
  }

  // INS直収 ticked (with the notices it brings), then in INS直収設定 the
  // pattern "(03) HSD * INS-C *" chosen and stored with 閉じる: CH2 and CH4
  // are left without a line.
  void InsLeavesCh2WithoutLine(QWidget* ed) {
    auto* ins = ed->findChild<QCheckBox*>("chkINSX25");
    auto* channels = ed->findChild<QComboBox*>("cboX25Ch");
    ASSERT_TRUE(ins != nullptr && channels != nullptr);
    ASSERT_FALSE(ins->isChecked());
    const int chosen = channels->currentIndex();
    {
      testing::RealBoxes notices(&W());
      ASSERT_TRUE(Click(ins));
    }
    ASSERT_TRUE(ins->isChecked());
    ASSERT_EQ(channels->currentIndex(), chosen);
    QString opened;
    bool closed = false;
    testing::RealBoxes notices(&W());
    bool clicked = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          opened = dlg->objectName();
          auto* pattern = dlg->findChild<QComboBox*>("cboINSX25Patern");
          EXPECT_TRUE(pattern != nullptr && ChooseItem(pattern, 2));
          EXPECT_TRUE(pattern == nullptr || pattern->currentText().startsWith("(03)"));
          EXPECT_TRUE(Click(dlg, "cmdINSX25End"));
          closed = !dlg->isVisible();
          if (!closed) static_cast<QDialog*>(dlg)->reject();
        },
        [&] { clicked = Click(ed, "cmdINSX25"); });
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(notices.texts.isEmpty()) << notices.texts.join(" | ").toStdString();
    ASSERT_EQ(opened, "frmINSX25");
    ASSERT_TRUE(closed) << "閉じる left the dialog open";
  }
};

TEST_P(DemoFourChannelIns, AChannelThePatternLeavesOutIsNoLongerEdited) {
  QWidget* ed = nullptr;
  ASSERT_NO_FATAL_FAILURE(ReadCom1(ed));
  auto* channels = ed->findChild<QComboBox*>("cboX25Ch");
  auto* speed = ed->findChild<QComboBox*>("cboComDataX25");
  std::vector<QLineEdit*> boxes;
  for (int i = 0; i < kBoxes; ++i) boxes.push_back(ed->findChild<QLineEdit*>(QString("txtX25ComData_%1").arg(i)));
  ASSERT_TRUE(channels != nullptr && speed != nullptr);
  ASSERT_TRUE(std::none_of(boxes.begin(), boxes.end(), [](QLineEdit* b) { return b == nullptr; }));
  QLineEdit* own = boxes[0];  // 自己ｱﾄﾞﾚｽ

  // CH2 chosen (INS direct off: every channel may be chosen); its values show.
  ASSERT_TRUE(ChooseItem(channels, 1));
  EXPECT_FALSE(own->text().isEmpty());
  ASSERT_NO_FATAL_FAILURE(InsLeavesCh2WithoutLine(ed));

  // No channel is chosen, and no input shows a value or takes one.
  EXPECT_EQ(channels->currentIndex(), -1);
  EXPECT_TRUE(channels->isEnabled());
  EXPECT_EQ(speed->currentIndex(), -1) << speed->currentText().toStdString();
  EXPECT_FALSE(speed->isEnabled());
  for (QLineEdit* b : boxes) {
    EXPECT_EQ(b->text().toStdString(), "") << b->objectName().toStdString();
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  }

  // CH1, which keeps its line, is chosen again and edited as before.
  ASSERT_TRUE(ChooseItem(channels, 0));
  EXPECT_FALSE(own->text().isEmpty());
  ASSERT_TRUE(testing::ClickInto(own));
  ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
  ASSERT_TRUE(testing::Type("77"));
  ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
  EXPECT_EQ(own->text().toStdString(), "77");
  EXPECT_EQ(kiptel::Setup().x25Records[kSlot].ChImage(0)[kOwnAddr], 77);
}

TEST_P(DemoFourChannelIns, ThePlpDetailsWaitForAChannel) {
  QWidget* ed = nullptr;
  ASSERT_NO_FATAL_FAILURE(ReadCom1(ed));
  auto* channels = ed->findChild<QComboBox*>("cboX25Ch");
  auto* details = ed->findChild<QPushButton*>("cmdLCGNX25");
  ASSERT_TRUE(channels != nullptr && details != nullptr);
  ASSERT_TRUE(details->isVisible());

  // No channel chosen yet: no details to offer.
  ASSERT_EQ(channels->currentIndex(), -1);
  EXPECT_FALSE(details->isEnabled());
  // CH2 chosen: offered.
  ASSERT_TRUE(ChooseItem(channels, 1));
  EXPECT_TRUE(details->isEnabled());
  // The INS dialog takes CH2 away: grey again.
  ASSERT_NO_FATAL_FAILURE(InsLeavesCh2WithoutLine(ed));
  ASSERT_EQ(channels->currentIndex(), -1);
  EXPECT_FALSE(details->isEnabled());

  // CH1 chosen: offered, and a click opens CH1's details.
  ASSERT_TRUE(ChooseItem(channels, 0));
  ASSERT_TRUE(details->isEnabled());
  QString opened, frame;
  bool clicked = false;
  testing::RealBoxes notices(&W());
  testing::WithModal(
      [&](QWidget* plp) {
        opened = plp->objectName();
        if (auto* f = plp->findChild<QGroupBox*>("fraComDatalapb")) frame = f->title();
        EXPECT_TRUE(Click(plp, "cmdCancelX25"));
      },
      [&] { clicked = Click(details); });
  ASSERT_TRUE(clicked);
  EXPECT_EQ(opened, "frmSetupInfoX25Sub_4CH");
  EXPECT_TRUE(frame.endsWith("CH1")) << frame.toStdString();
  EXPECT_TRUE(notices.texts.isEmpty()) << notices.texts.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lan, DemoFourChannelIns, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

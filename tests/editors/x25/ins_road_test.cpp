// The INS direct-connection box of the X.25 board with a user's hands: slot
// 5 of the demo unit, its CH1 on an HSD line of the INS direct connection at
// 56K in PVC mode, read from the device simulator through the data menu and
// saved; the box cleared and ticked again on the common sheet, each click
// with the notice it brings. Each click changes stored bytes (clearing: the
// slot's INS flag and the speed 56K, which becomes 48K; ticking: CH1 becomes
// an INS-C line at its highest speed) and marks the slot modified, so that
// the following ﾌｧｲﾙからの読込 asks before it replaces them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/real_boxes.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::ChooseMenu;
using testing::ChooseTab;
using testing::Click;

constexpr int kSlot = 5;     // the demo unit's X.25 board
constexpr int kTabCom1 = 3;  // "通信(1)": the common link-level sheet
constexpr std::uint16_t kImage = 0xF000;  // CH1's image in segment 3000h
constexpr std::size_t kSpeed = 15, kInsFlag = 370, kLineAttr = 385, kPlpMode = 549;

QWidget* ActiveEditor(MainWindow& w) {
  QMdiSubWindow* sub = w.Mdi()->activeSubWindow();
  return sub != nullptr ? sub->widget() : nullptr;
}

std::uint8_t Ch1(std::size_t offset) { return kiptel::Setup().x25Records[kSlot].ChImage(0)[offset]; }

class DemoInsBox : public testing::ProgramRoad {
 protected:
  DemoInsBox() : ProgramRoad({"x25ins", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }

  // ﾌｧｲﾙへの保存 of the slot into `file_`: the slot's mark goes.
  void Save() {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::SaveFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file_)});
    script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk({kSlot});
    ASSERT_TRUE(ChooseMenu(W(), "menuDataFileSave"));
    ASSERT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_EQ(kiptel::Setup().SlotModified[kSlot], kFlagClear);
  }
  // Clicks the box, answering the notice that the click shows (it begins
  // with `notice`, UTF-8).
  void ClickBox(QCheckBox* box, const char* notice) {
    ui::DialogScript script;
    script.ExpectMessage({}, {});
    ASSERT_TRUE(Click(box));
    ASSERT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    EXPECT_TRUE(script.seen().back().text.startsWith(QString::fromUtf8(notice)))
        << script.seen().back().text.toStdString();
  }

  // The device's CH1 on an HSD line of the INS direct connection at 56K (in
  // PVC mode when `pvc`); the slot's editor opened through the menus.
  QWidget* InsEditor(bool pvc) {
    const std::uint8_t on[] = {1}, hsd[] = {'8'}, speed56k[] = {35}, pvcMode[] = {0x95};
    sim.memory(kSlot).write(0x3000, kImage + kInsFlag, on);
    sim.memory(kSlot).write(0x3000, kImage + kLineAttr, hsd);
    sim.memory(kSlot).write(0x3000, kImage + kSpeed, speed56k);
    if (pvc) sim.memory(kSlot).write(0x3000, kImage + kPlpMode, pvcMode);
    EXPECT_TRUE(ChooseMenu(W(), "menuSlotCheck_5"));
    if (ActiveEditor(W()) == nullptr) {
      EXPECT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
    }
    return ActiveEditor(W());
  }

  std::string file_ = (dir_.path / "x25.cfg5").string();
};

TEST_P(DemoInsBox, EachClickThatChangesBytesMarksTheSlot) {
  ASSERT_EQ(devsim::demo_codes().at(kSlot), 4);
  QWidget* ed = InsEditor(true);
  ASSERT_NE(ed, nullptr);
  ASSERT_EQ(ed->objectName(), "frmSetupInfoX25");
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk({kSlot});
    ASSERT_TRUE(ChooseMenu(W(), "menuDataKobRead"));
    ASSERT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
  ASSERT_EQ(Ch1(kLineAttr), '8');
  ASSERT_NO_FATAL_FAILURE(Save());

  ASSERT_TRUE(ChooseTab(ed->findChild<QTabWidget*>("stabSetupX25"), kTabCom1));
  auto* box = ed->findChild<QCheckBox*>("chkINSX25");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isChecked());

  // Cleared: the INS flag goes and 56K, which only the INS line offers, becomes 48K.
  ASSERT_NO_FATAL_FAILURE(ClickBox(box, "適用範囲外の速度が選択されています。"));
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(Ch1(kInsFlag), 0);
  EXPECT_EQ(Ch1(kSpeed), 12);
  EXPECT_EQ(Ch1(kLineAttr), '8');
  EXPECT_EQ(kiptel::Setup().SlotModified[kSlot], kFlagSet);
  ASSERT_NO_FATAL_FAILURE(Save());

  // Ticked: CH1 becomes an INS-C line at 64K, which runs no PVC.
  ASSERT_NO_FATAL_FAILURE(ClickBox(box, "PVCが設定されたINS-Cﾁｬﾈﾙがあります。PLP詳細画面でPLPﾓｰﾄﾞを変更して下さい。"));
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(Ch1(kInsFlag), 1);
  EXPECT_EQ(Ch1(kLineAttr), '5');
  EXPECT_EQ(Ch1(kSpeed), 13);
  EXPECT_EQ(kiptel::Setup().SlotModified[kSlot], kFlagSet);

  // ﾌｧｲﾙからの読込 asks first; Cancel keeps the edits.
  {
    ui::DialogScript script;
    script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(file_)});
    script.ExpectMessage(QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報が保存されていません。読み込んでもよろしいですか?"), {},
                         ui::DlgAnswer::Cancel);
    picker_.ExpectOk({kSlot});
    ASSERT_TRUE(ChooseMenu(W(), "menuDataFileRead"));
    EXPECT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  EXPECT_EQ(Ch1(kLineAttr), '5');
  EXPECT_EQ(Ch1(kInsFlag), 1);
  EXPECT_EQ(kiptel::Setup().SlotModified[kSlot], kFlagSet);
}

// The INS details of CH1 (通信(1), "詳細") reached with Tab, then a read of
// the shown slot after the device's CH1 has left the INS direct connection:
// the button is off once the result box is closed with Enter, and the focus
// goes to the control the sheet gives it, its channel list, not the sheet's
// grid.
TEST_P(DemoInsBox, AReadThatTakesTheFocusedControlAwayLeavesTheFocusOnTheChannelList) {
  QWidget* ed = InsEditor(false);
  ASSERT_NE(ed, nullptr);
  // The read through the data menu; the texts of its boxes, the result list
  // last.
  const auto read = [&] {
    testing::RealBoxes boxes(&W());
    picker_.ExpectOk({kSlot});
    EXPECT_TRUE(ChooseMenu(W(), "menuDataKobRead"));
    return boxes.texts;
  };
  ASSERT_EQ(read().join(" | ").toStdString(), "正常終了\r  ｽﾛｯﾄ5");
  ASSERT_TRUE(ChooseTab(ed->findChild<QTabWidget*>("stabSetupX25"), kTabCom1));
  auto* details = ed->findChild<QPushButton*>("cmdINSX25");
  auto* channels = ed->findChild<QComboBox*>("cboX25Ch");
  ASSERT_TRUE(details != nullptr && channels != nullptr);
  ASSERT_TRUE(details->isEnabled());
  for (int i = 0; i < 50 && QApplication::focusWidget() != details; ++i) ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
  ASSERT_EQ(QApplication::focusWidget(), details);

  const std::uint8_t off[] = {0};
  sim.memory(kSlot).write(0x3000, kImage + kInsFlag, off);
  const QStringList texts = read();
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_EQ(texts.back().toStdString(), "正常終了\r  ｽﾛｯﾄ5") << texts.join(" | ").toStdString();
  EXPECT_FALSE(details->isEnabled());
  testing::hands_detail::WaitFor([] { return QApplication::focusWidget() != nullptr; });
  QWidget* focus = QApplication::focusWidget();
  EXPECT_EQ(focus, channels) << "the focus is on " << (focus != nullptr ? focus->objectName().toStdString() : "nothing");
}

INSTANTIATE_TEST_SUITE_P(Lan, DemoInsBox, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

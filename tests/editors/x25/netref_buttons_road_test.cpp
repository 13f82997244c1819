// The four-channel board's network (1) sheet with a user's hands: slot 6 of
// the demo unit read from the device simulator through the data menu, at
// the main window sizes 1024 x 768 and 800 x 600, and a TQ-5130's slot on
// its program defaults. Each channel's "詳細..." button is shown beside its
// destination row, uncovered, and opens the network reference of that
// channel.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "tests/devsim/devsim.h"
#include "tests/support/editor_road.h"
#include "tests/support/program_road.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::ChooseMenu;
using testing::ChooseTab;
using testing::Click;

constexpr int kTabNet1 = 1;

// The editor shown in the main window's work area, null when none.
QWidget* ActiveEditor(MainWindow& w) {
  QMdiSubWindow* sub = w.Mdi()->activeSubWindow();
  return sub != nullptr ? sub->widget() : nullptr;
}

// Whether `b` sits beside the destination row of channel `ch` (0-based):
// level with the row's label and right of its four address boxes.
void ExpectBesideRow(QWidget* ed, QAbstractButton* b, int ch) {
  const QString n = QString::number(ch + 1);
  auto* label = ed->findChild<QLabel*>("lblAteCh" + n + "X25");
  auto* last = ed->findChild<QLineEdit*>("txtAteCh" + n + "X25_3");
  ASSERT_TRUE(label != nullptr && last != nullptr);
  const QRect button(b->mapTo(ed, QPoint(0, 0)), b->size());
  const QRect row(label->mapTo(ed, QPoint(0, 0)), label->size());
  const QRect box(last->mapTo(ed, QPoint(0, 0)), last->size());
  EXPECT_TRUE(button.top() <= row.center().y() && row.center().y() <= button.bottom())
      << b->objectName().toStdString() << " at y " << button.top() << ".." << button.bottom() << ", CH" << ch + 1
      << "'s row at y " << row.center().y();
  EXPECT_GE(button.left(), box.right()) << b->objectName().toStdString() << " left of CH" << ch + 1 << "'s boxes";
}

// Clicks channel `ch`'s button: the modal network reference of that
// channel opens, and is closed with its button.
void OpenReference(QWidget* ed, int ch) {
  SCOPED_TRACE("CH" + std::to_string(ch + 1));
  auto* b = ed->findChild<QAbstractButton*>(QString("Command1_%1").arg(ch));
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isVisible());
  EXPECT_EQ(b->text(), QString::fromUtf8("詳細..."));
  ExpectBesideRow(ed, b, ch);
  QString shown;
  bool clicked = false;
  testing::WithModal(
      [&](QWidget* dlg) {
        shown = dlg->objectName();
        if (auto* frame = dlg->findChild<QGroupBox*>("KoyuSetFrameX25")) shown += " " + frame->title();
        if (!Click(dlg, "cmdCloseX25Sub")) static_cast<QDialog*>(dlg)->reject();
      },
      [&] { clicked = Click(b); });
  ASSERT_TRUE(clicked);
  EXPECT_EQ(shown, "frmSetupInfoX25Net CH" + QString::number(ch + 1));
}

// ---- the demo unit ----------------------------------------------------------------

struct Size {
  const char* name;
  int width, height;
};

class DemoNetRefButtons : public testing::ProgramRoad {
 protected:
  DemoNetRefButtons() : ProgramRoad({"x25netref", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
};

TEST_P(DemoNetRefButtons, EachChannelsDetailButtonOpensItsReference) {
  constexpr int kSlot = 6;  // the demo unit's four-channel X.25 board
  ASSERT_EQ(devsim::demo_codes().at(kSlot), 5);
  bool first = true;
  for (const Size s : {Size{"1024x768", 1024, 768}, Size{"800x600", 800, 600}}) {
    SCOPED_TRACE(s.name);
    // Each size on the program started afresh.
    if (!first) {
      ASSERT_NO_FATAL_FAILURE(Start());
    }
    first = false;
    W().resize(s.width, s.height);
    QApplication::processEvents();
    ASSERT_TRUE(ChooseMenu(W(), "menuSlotCheck_6"));
    if (ActiveEditor(W()) == nullptr) {
      ASSERT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
    }
    QWidget* ed = ActiveEditor(W());
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->objectName(), "frmSetupInfoX25_4CH");
    picker_.ExpectOk({kSlot});
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    ASSERT_TRUE(ChooseMenu(W(), "menuDataKobRead"));
    ASSERT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
    ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
    ASSERT_TRUE(ChooseTab(ed->findChild<QTabWidget*>("stabSetupX25"), kTabNet1));
    for (int ch = 0; ch < 4; ++ch) OpenReference(ed, ch);
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, DemoNetRefButtons, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& p) { return std::string(p.param.name); });

// ---- the TQ-5130: CH1 and CH2 -----------------------------------------------------

class TwoChannelNetRefButtons : public testing::EditorRoad<int> {};

TEST_P(TwoChannelNetRefButtons, OnlyCh1AndCh2HaveTheirButtons) {
  ASSERT_NO_FATAL_FAILURE(Start(3, 13, 5));
  Run([&] {
    EXPECT_TRUE(kiptel::testing::ChooseSlot(W(), Slot()));
    ASSERT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
    QWidget* ed = Editor();
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->objectName(), "frmSetupInfoX25_4CH");
    ASSERT_TRUE(ChooseMenu(W(), "menuDataDefault"));
    ASSERT_TRUE(ChooseTab(Tabs(ed, "stabSetupX25"), kTabNet1));
    for (int ch = 0; ch < 2; ++ch) OpenReference(ed, ch);
    for (int ch = 2; ch < 4; ++ch)
      EXPECT_FALSE(ed->findChild<QAbstractButton*>(QString("Command1_%1").arg(ch))->isVisible()) << "CH" << ch + 1;
  });
}

INSTANTIATE_TEST_SUITE_P(Tq5130, TwoChannelNetRefButtons, ::testing::Values(0));

}  // namespace
}  // namespace kiptel

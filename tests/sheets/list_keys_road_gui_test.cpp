// The keys that close an open list, in a dialog with a default button: the
// SNMP trap dialog of a setup editor, on the real main window with a
// user's hands. Enter in an open list chooses its item and Esc drops the
// choice, and the dialog stays; Enter on the dialog presses its OK.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "app/services/appstate.h"
#include "tests/support/editor_road.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::ChooseItem;
using testing::ChooseMenu;
using testing::ChooseTab;
using testing::Click;
using testing::ClickInto;
using testing::PressKey;

class ListKeys : public testing::EditorRoad<int> {};

TEST_P(ListKeys, TheKeyThatClosesAListStaysInTheList) {
  // A BSC slot of the TQ-5160, whose editors show the SNMP sheet.
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 0));
  Run([&] {
    EXPECT_TRUE(kiptel::testing::ChooseSlot(W(), Slot()));
    ASSERT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
    QWidget* ed = Editor();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ChooseMenu(W(), "menuDataDefault"));
    QTabWidget* tabs = Tabs(ed, "stabSetup");
    int snmp = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == QStringLiteral("SNMP")) snmp = i;
    ASSERT_TRUE(ChooseTab(tabs, snmp));
    ASSERT_TRUE(ChooseItem(ed->findChild<QComboBox*>("cboSnmp"), 0));  // "有効"
    seen.clear();

    QPointer<QDialog> dialog;
    bool closedByEnter = false;
    testing::WithModal(
        [&](QWidget* modal) {
          dialog = qobject_cast<QDialog*>(modal);
          ASSERT_NE(dialog, nullptr);
          ASSERT_EQ(dialog->objectName(), "frmSnmpTrap");
          auto* number = dialog->findChild<QComboBox*>("cboSnmpNo_1");
          auto* use = dialog->findChild<QComboBox*>("cboSnmpEnb_1");
          ASSERT_TRUE(number != nullptr && use != nullptr);
          // Enter in the open list of 設定No.: 設定2 chosen, the dialog open.
          EXPECT_TRUE(ChooseItem(number, 1));
          ASSERT_TRUE(dialog->isVisible()) << "Enter in the list pressed OK";
          // Esc in the open list of the entry's switch: the list closes
          // without a choice, the dialog stays.
          const int shown = use->currentIndex();
          ASSERT_TRUE(ClickInto(use));
          ASSERT_TRUE(use->view()->isVisible());
          PressKey(Qt::Key_Down);
          PressKey(Qt::Key_Escape);
          EXPECT_FALSE(use->view()->isVisible());
          EXPECT_EQ(use->currentIndex(), shown);
          ASSERT_TRUE(dialog->isVisible()) << "Esc in the list closed the dialog";
          // Enter on the dialog (the closed list has the focus) presses OK.
          PressKey(Qt::Key_Return);
          closedByEnter = !dialog->isVisible();
        },
        [&] { Click(ed, "cmdSnmp_5"); });
    if (dialog != nullptr && dialog->isVisible()) dialog->reject();
    EXPECT_TRUE(closedByEnter);
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
  });
}

INSTANTIATE_TEST_SUITE_P(Snmp, ListKeys, ::testing::Values(0));

}  // namespace
}  // namespace kiptel

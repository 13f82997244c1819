// The keyboard alone through the demo unit read from the device simulator
// into the real main window: a choice that redisplays a sheet leaves the
// focus in the list the user chose in; the arrow keys in a group of option
// buttons choose the option they move to; Tab through the destination
// dialog follows its rows to its buttons and leaves its grid; the channel
// copy button can be pressed only when it has a channel to copy.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::PressKey;
using testing::Road;

QString NameOf(const QWidget* w) { return w == nullptr ? QStringLiteral("(nothing)") : w->objectName(); }

// Tab pressed until `target` has the focus; false when it never comes
// (within a round of every control of the window and some more).
bool TabTo(QWidget* target) {
  // (a window just opened gets the focus once it is active)
  testing::hands_detail::WaitFor([target] {
    return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == target->window();
  });
  for (int i = 0; i < 200; ++i) {
    if (QApplication::focusWidget() == target) return true;
    if (!PressKey(Qt::Key_Tab)) return false;
  }
  return QApplication::focusWidget() == target;
}

// Esc pressed in the modal window `dlg` once the focus is in it; a window
// that Esc leaves open fails the test and is closed, so that the test ends.
void EscapeFrom(QWidget* dlg) {
  testing::hands_detail::WaitFor([dlg] { return QApplication::activeWindow() == dlg; });
  const QWidget* focus = QApplication::focusWidget();
  // (with no control of the window focused, the key goes to the window)
  if (focus != nullptr && focus->window() == dlg) EXPECT_TRUE(PressKey(Qt::Key_Escape));
  else if (QApplication::activeWindow() == dlg) QTest::keyClick(dlg, Qt::Key_Escape);
  if (dlg->isVisible()) {
    ADD_FAILURE() << "Esc leaves " << dlg->windowTitle().toStdString() << " open";
    dlg->close();
  }
}

class KeyboardRoad : public testing::ProgramRoad {
 protected:
  KeyboardRoad() : ProgramRoad({"keyboard", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  // The definition files installed beside the program (a connection kind
  // loads its own).
  void WriteProgramFiles() override {
    for (const auto& e : std::filesystem::directory_iterator(KIPTEL_STAGE))
      if (e.path().extension() == ".def") std::filesystem::copy_file(e.path(), dir_.path / e.path().filename());
  }

  QWidget* Editor() { return ActiveChild(); }
  // Every slot of the unit from the device, then the editor of `slot`.
  void ReadAllAndEdit(int slot) {
    ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
    SelectSlot(slot);
    if (Editor() == nullptr) Trigger("menuMainSetupEdit");
    QApplication::processEvents();
    ASSERT_NE(Editor(), nullptr);
  }
  template <typename T>
  T* Named(const char* name) {
    auto* w = Editor()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
};

using KeyboardDemo = KeyboardRoad;

// "B改半二重" (slot 7), 通信(1): CH2 chosen, then a connection kind chosen
// with the keyboard on the closed list and in the open list. The sheet shows
// the kind's defaults, and the focus stays in the kind's list: the next key
// chooses on.
TEST_P(KeyboardDemo, AChosenKindKeepsTheFocusInItsList) {
  ASSERT_NO_FATAL_FAILURE(ReadAllAndEdit(7));
  QTabWidget* tabs = testing::ShownTabs(Editor());
  ASSERT_NE(tabs, nullptr);
  auto* channel = Named<QComboBox>("cboCom1Ch");
  auto* kind = Named<QComboBox>("cboCom1Data_0");
  ASSERT_TRUE(channel != nullptr && kind != nullptr);
  ASSERT_TRUE(testing::ChooseTab(tabs, 3));
  // The sheet puts the focus on its channel list; Down twice is CH2.
  ASSERT_EQ(QApplication::focusWidget(), channel);
  ASSERT_TRUE(PressKey(Qt::Key_Down));
  ASSERT_TRUE(PressKey(Qt::Key_Down));
  ASSERT_EQ(channel->currentIndex(), 1);
  ASSERT_TRUE(TabTo(kind)) << "Tab ends on " << NameOf(QApplication::focusWidget()).toStdString();
  // Down on the closed list, then the open list: Down and Enter.
  const struct {
    const char* how;
    std::vector<int> keys;
  } ways[] = {{"closed list", {Qt::Key_Down}}, {"open list", {Qt::Key_F4, Qt::Key_Down, Qt::Key_Return}}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    const int before = kind->currentIndex();
    ASSERT_LT(before + 1, kind->count() - 1) << "no next kind to choose";
    for (int key : way.keys) ASSERT_TRUE(PressKey(key));
    EXPECT_EQ(kind->currentIndex(), before + 1);
    EXPECT_EQ(QApplication::focusWidget(), kind)
        << "the focus is on " << NameOf(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(channel->currentIndex(), 1);
  }
}

// ｵﾌﾟｼｮﾝ → 機種選択, with each model in force: from OK, Down, Up, Up reach
// the models; the model the focus stands on is the chosen one, and the
// arrow keys choose as they move; Enter keeps the model chosen for the next
// start.
TEST_P(KeyboardDemo, TheArrowKeysChooseTheModel) {
  const std::int16_t inForce = App().ModelKind;
  for (std::int16_t model : {1, 2, 3}) {
    SCOPED_TRACE("model in force " + std::to_string(model));
    App().ModelKind = model;
    int focused = -1;
    const auto drive = [&](QWidget* dlg) {
      auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("cmdOk"));
      ASSERT_NE(ok, nullptr);
      ASSERT_TRUE(TabTo(ok));
      for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up}) ASSERT_TRUE(PressKey(key));
      const auto shown = [&] {
        auto* option = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        EXPECT_NE(option, nullptr) << "the focus is on " << NameOf(QApplication::focusWidget()).toStdString();
        if (option == nullptr) return -1;
        EXPECT_TRUE(option->isChecked()) << option->text().toStdString() << " has the focus, not the choice";
        return option->objectName().back().digitValue();
      };
      focused = shown();
      // Down to the next model (Up from the last): the choice follows.
      ASSERT_TRUE(PressKey(focused == 2 ? Qt::Key_Up : Qt::Key_Down));
      focused = shown();
      ASSERT_TRUE(PressKey(Qt::Key_Return));
    };
    testing::WithModal(
        [&](QWidget* dlg) {
          drive(dlg);
          if (auto* d = qobject_cast<QDialog*>(dlg); d != nullptr && d->isVisible()) {
            ADD_FAILURE() << "the model dialog is still open";
            d->reject();
          }
        },
        [&] { Trigger("menuOptionChange"); });
    ASSERT_GE(focused, 0);
    EXPECT_EQ(App().NextModelKind, focused + 1);
  }
  App().ModelKind = inForce;
}

// The destination dialog of the standard layout (the BSC slot 1's network
// (1) sheet, "詳細..."): individual destinations chosen with the keyboard;
// Tab from the PA box goes to "確定", then to the grid, and from the grid to
// the dialog's buttons.
TEST_P(KeyboardDemo, TabThroughTheDestinationsFollowsTheRows) {
  ASSERT_NO_FATAL_FAILURE(ReadAllAndEdit(1));
  QTabWidget* tabs = testing::ShownTabs(Editor());
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(testing::ChooseTab(tabs, 1));
  auto* detail = Named<QPushButton>("Command1_0");
  ASSERT_NE(detail, nullptr);
  ASSERT_TRUE(TabTo(detail));
  bool opened = false;
  testing::WithModal(
      [&](QWidget* dlg) {
        opened = true;
        // (an assertion that fails leaves the dialog to Esc all the same)
        [&] {
          auto* same = dlg->findChild<QRadioButton*>(QStringLiteral("DouituOption1"));
          auto* individual = dlg->findChild<QRadioButton*>(QStringLiteral("KobetuOption1"));
          auto* pa = dlg->findChild<QLineEdit*>(QStringLiteral("IPAdressX25_9"));
          auto* confirm = dlg->findChild<QPushButton*>(QStringLiteral("cmdKakutei"));
          auto* grid = dlg->findChild<QTableWidget*>(QStringLiteral("NetGrid1"));
          auto* close = dlg->findChild<QPushButton*>(QStringLiteral("cmdCloseX25Sub"));
          ASSERT_TRUE(same && individual && pa && confirm && grid && close);
          if (!individual->isChecked()) {
            ASSERT_TRUE(TabTo(same));
            ASSERT_TRUE(PressKey(Qt::Key_Down));
            ASSERT_TRUE(individual->isChecked());
          }
          ASSERT_TRUE(TabTo(pa));
          ASSERT_TRUE(PressKey(Qt::Key_Tab));
          EXPECT_EQ(QApplication::focusWidget(), confirm)
              << "Tab from the PA box goes to " << NameOf(QApplication::focusWidget()).toStdString();
          ASSERT_TRUE(TabTo(grid));
          ASSERT_TRUE(PressKey(Qt::Key_Tab));
          EXPECT_EQ(QApplication::focusWidget(), close)
              << "Tab from the grid goes to " << NameOf(QApplication::focusWidget()).toStdString();
        }();
        EscapeFrom(dlg);
      },
      [&] { ASSERT_TRUE(PressKey(Qt::Key_Space)); });
  EXPECT_TRUE(opened);
}

// The four-channel X.25 editor (slot 6) after a slot change: its channel
// sheet shows no channel in "編集対象 CH", and "ﾁｬﾈﾙｺﾋﾟｰ" cannot be pressed
// then; with a channel chosen it can, and it opens the copy.
TEST_P(KeyboardDemo, TheChannelCopyWaitsForAChannel) {
  ASSERT_NO_FATAL_FAILURE(ReadAllAndEdit(6));
  QTabWidget* tabs = testing::ShownTabs(Editor());
  ASSERT_NE(tabs, nullptr);
  auto* channel = Named<QComboBox>("cboX25Ch");
  auto* copy = Named<QPushButton>("cmdChCopy");
  ASSERT_TRUE(channel != nullptr && copy != nullptr);
  ASSERT_TRUE(testing::ChooseTab(tabs, 3));
  ASSERT_EQ(channel->currentIndex(), -1);
  if (TabTo(copy)) {
    // Pressed, it must do something a user sees.
    bool opened = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          opened = true;
          EscapeFrom(dlg);
        },
        [&] { ASSERT_TRUE(PressKey(Qt::Key_Space)); });
    EXPECT_TRUE(opened) << "ﾁｬﾈﾙｺﾋﾟｰ is pressed without a channel and nothing happens";
  }
  ASSERT_TRUE(TabTo(channel));
  ASSERT_TRUE(PressKey(Qt::Key_Down));
  ASSERT_EQ(channel->currentIndex(), 0);
  ASSERT_TRUE(TabTo(copy)) << "ﾁｬﾈﾙｺﾋﾟｰ is not reached with CH1 chosen";
  bool opened = false;
  testing::WithModal(
      [&](QWidget* dlg) {
        opened = true;
        EXPECT_EQ(dlg->windowTitle(), copy->text());
        EscapeFrom(dlg);
      },
      [&] { ASSERT_TRUE(PressKey(Qt::Key_Space)); });
  EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(Lan, KeyboardDemo, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

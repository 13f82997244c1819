// The keyboard alone through the demo unit read from the device simulator
// into the real main window: a choice that redisplays a sheet leaves the
// focus in the list the user chose in; the arrow keys in a group of option
// buttons choose the option they move to; Tab through the destination
// dialog follows its rows to its buttons and leaves its grid; the channel
// copy button can be pressed only when it has a channel to copy, and a
// channel copy leaves the slot copy to be pressed; Space on a cipher suite's
// row switches it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTabBar>
#include <QTimer>
#include <QPointer>
#include <QSet>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/printing/printer.h"
#include "app/shell/qt/slotpicker.h"
#include "app/setupdata/slot_state.h"
#include "app/zgpkg/record.h"
#include "tests/devsim/devsim.h"
#include "tests/support/file_bytes.h"
#include "tests/support/param_files.h"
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
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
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
  // The editor of `slot` (opened through the menu when none is), and its
  // tab set; null when either is missing.
  QTabWidget* EditorTabsOn(int slot) {
    SelectSlot(slot);
    if (Editor() == nullptr) Trigger("menuMainSetupEdit");
    return Editor() != nullptr ? testing::ShownTabs(Editor()) : nullptr;
  }
  template <typename T>
  T* Named(const char* name) {
    auto* w = Editor()->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
};

using KeyboardDemo = KeyboardRoad;

// Every message box answered OK while it lives, its text kept in `said`.
struct AnsweredOk {
  QStringList said;
  AnsweredOk() {
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      said << r.text;
      return ui::DialogResponse{ui::DlgAnswer::Ok, {}};
    });
  }
  ~AnsweredOk() { ui::Dialogs::SetAnswerer(nullptr); }
};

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

// A box half out of sight on a sheet that scrolls, at 800 x 600: a click on
// its half in sight gives it the focus and brings it whole into view, as Tab
// brings a box it reaches; on the BSC editor's 通信(3) (ﾀｲﾏｰ0 below the
// grid, once a channel is chosen) and on another editor's network (1) sheet.
TEST_P(KeyboardDemo, AClickedBoxHalfOutOfSightComesIntoView) {
  const struct {
    int slot;
    const char* sheet;
    const char* channel;  // the channel list the sheet's boxes wait for
    const char* box;
  } cases[] = {{1, "通信(3)", "cboCom2Ch", "txtCom2Data_0"}, {2, "ﾈｯﾄﾜｰｸ(1)", nullptr, "txtNetMasukuMu_3"}};
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  W().resize(800, 600);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    QTabWidget* tabs = EditorTabsOn(c.slot);
    ASSERT_NE(tabs, nullptr);
    int sheet = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == QString::fromUtf8(c.sheet)) sheet = i;
    ASSERT_TRUE(sheet >= 0 && testing::ChooseTab(tabs, sheet));
    if (c.channel != nullptr) {
      ASSERT_TRUE(testing::ChooseItem(Named<QComboBox>(c.channel), 0));
    }
    auto* box = Named<QLineEdit>(c.box);
    ASSERT_NE(box, nullptr);
    // The sheet scrolled (its scroll bar dragged) until half the box shows
    // at the bottom of the sheet.
    auto* area = qobject_cast<QScrollArea*>(tabs->currentWidget());
    ASSERT_NE(area, nullptr);
    QApplication::processEvents();
    const int top = box->mapTo(area->widget(), QPoint(0, 0)).y();
    area->verticalScrollBar()->setValue(top + box->height() / 2 - area->viewport()->height());
    QApplication::processEvents();
    const QRect before = testing::hands_detail::ShownPart(box, box->rect());
    ASSERT_TRUE(!before.isEmpty() && before != box->rect()) << "the box is not half in sight: " << before.height()
                                                            << " of " << box->height();
    ASSERT_TRUE(testing::ClickIntoShown(box));
    EXPECT_EQ(QApplication::focusWidget(), box) << NameOf(QApplication::focusWidget()).toStdString();
    const QRect after = testing::hands_detail::ShownPart(box, box->rect());
    EXPECT_EQ(after, box->rect()) << "the clicked box is not whole in sight: " << after.height() << " of "
                                  << box->height();
  }
}

// Parameter mode on the BSC board with a NET file whose network mask is 0:
// leaving ﾈｯﾄﾜｰｸ（1） for another sheet, and 保存, are refused with
// "ﾈｯﾄﾏｽｸが不正です。"; after OK the focus is on the mask's first box, in
// sight at the bottom of the sheet on an 800 x 600 main window.
TEST_P(KeyboardDemo, AfterTheMaskIsRefusedTheFocusIsOnTheMask) {
  const std::filesystem::path net = dir_.path / "n.net";
  const std::filesystem::path uct = dir_.path / "u.uct";
  testing::WriteBytes(net, testing::ParamNetFile());
  testing::WriteBytes(uct, std::string(4096, '\x11'));
  AnsweredOk answers;
  QStringList& messages = answers.said;
  ASSERT_NO_FATAL_FAILURE(Start(testing::ParamModeOn(uct, net, 1, 0)));
  W().resize(800, 600);
  ASSERT_NE(Editor(), nullptr) << messages.join('|').toStdString();
  QTabWidget* tabs = testing::ShownTabs(Editor());
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(testing::ChooseTab(tabs, 1));
  auto* mask = Named<QLineEdit>("txtNetMasuku_0");
  ASSERT_NE(mask, nullptr);
  const std::function<void()> refused[] = {[&] { EXPECT_TRUE(testing::ClickTab(tabs, 2)); },
                                           [&] { Trigger("menuDataFileSave"); }};
  for (const auto& refuse : refused) {
    SCOPED_TRACE(&refuse == &refused[0] ? "leaving the sheet" : "保存");
    // (the focus on the destinations' 詳細... first, the mask out of sight)
    ASSERT_TRUE(TabTo(Named<QPushButton>("Command1_0")));
    messages.clear();
    refuse();
    EXPECT_EQ(messages, QStringList{QStringLiteral("ﾈｯﾄﾏｽｸが不正です。")});
    EXPECT_EQ(tabs->currentIndex(), 1);
    QWidget* focus = testing::ReadyKeyTarget();
    EXPECT_EQ(focus, mask) << NameOf(focus).toStdString();
    const QRect shown = testing::hands_detail::ShownPart(mask, mask->rect());
    EXPECT_EQ(shown, mask->rect()) << "the mask is not whole in sight: " << shown.height() << " of " << mask->height();
  }
}

// The X.25 board (slot 5), whose network sheets are left without their
// checks: the mask typed as 255.255.255.255 on ﾈｯﾄﾜｰｸ(1), then ﾈｯﾄ情報
// shown. ﾃﾞｰﾀ → ﾌｧｲﾙへの保存, 閉じる and another slot chosen in the slot
// menu are each refused with "ﾈｯﾄﾏｽｸが不正です。"; after OK the editor shows
// ﾈｯﾄﾜｰｸ(1) with the focus on the mask's first box, whole in sight on an
// 800 x 600 main window, and the slot and the window are as they were.
TEST_P(KeyboardDemo, ARefusalFromAnotherSheetShowsTheRefusedMaskWithTheFocus) {
  ASSERT_NO_FATAL_FAILURE(ReadAllAndEdit(5));
  W().resize(800, 600);
  QWidget* editor = Editor();
  QTabWidget* tabs = testing::ShownTabs(editor);
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(testing::ChooseTabCaptioned(tabs, "ﾈｯﾄﾜｰｸ(1)"));
  const int net1 = tabs->currentIndex();
  for (int k = 0; k < 4; ++k) {
    const std::string box = "txtNetMasukuX25_" + std::to_string(k);
    ASSERT_TRUE(testing::TypeInto(Named<QLineEdit>(box.c_str()), "255")) << box;
  }
  auto* mask = Named<QLineEdit>("txtNetMasukuX25_0");
  ASSERT_NE(mask, nullptr);
  AnsweredOk answers;
  QStringList& messages = answers.said;
  const struct {
    const char* how;
    std::function<void()> refuse;
  } ways[] = {{"ﾌｧｲﾙへの保存", [&] { Trigger("menuDataFileSave"); }},
              {"閉じる", [&] { EXPECT_TRUE(testing::Click(editor, "cmdClose")); }},
              {"slot 1 chosen", [&] { Trigger("menuSlotCheck_1"); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    ASSERT_TRUE(testing::ChooseTabCaptioned(tabs, "ﾈｯﾄ情報"));
    messages.clear();
    way.refuse();
    EXPECT_EQ(messages, QStringList{QStringLiteral("ﾈｯﾄﾏｽｸが不正です。")});
    ASSERT_EQ(Editor(), editor);
    EXPECT_EQ(App().CurSlot, 5);
    EXPECT_EQ(tabs->currentIndex(), net1);
    QWidget* focus = testing::ReadyKeyTarget();
    EXPECT_EQ(focus, mask) << NameOf(focus).toStdString();
    const QRect shown = testing::hands_detail::ShownPart(mask, mask->rect());
    EXPECT_EQ(shown, mask->rect()) << "the mask is not whole in sight: " << shown.height() << " of " << mask->height();
  }
}

// ｵﾌﾟｼｮﾝ → 機種選択, with each model in force: from OK, Down, Up, Up reach
// the models; the model the focus stands on is the chosen one, and the
// arrow keys choose as they move; Enter on a model presses nothing (the
// dialog names no default button), Enter on OK keeps the model chosen for
// the next start.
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
      EXPECT_TRUE(dlg->isVisible()) << "Enter on a model closed the dialog";
      EXPECT_EQ(shown(), focused);
      ASSERT_TRUE(TabTo(ok));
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

// ｵﾌﾟｼｮﾝ → 機種選択 with each model in force: the dialog opens with the
// focus on the model chosen, so that Space changes nothing, and Enter on OK
// keeps it for the next start.
TEST_P(KeyboardDemo, TheModelDialogOpensOnTheChosenModel) {
  const std::int16_t inForce = App().ModelKind;
  for (std::int16_t model : {1, 2, 3}) {
    SCOPED_TRACE("model in force " + std::to_string(model));
    App().ModelKind = model;
    const QString chosen = QStringLiteral("optTqSelect_%1").arg(model == 1 ? 0 : model == 3 ? 2 : 1);
    testing::WithModal(
        [&](QWidget* dlg) {
          [&] {
            ASSERT_TRUE(testing::hands_detail::WaitFor([dlg] {
              return QApplication::focusWidget() != nullptr && QApplication::focusWidget()->window() == dlg;
            }));
            // (a focus that is moved on is moved once the events have run)
            QApplication::processEvents();
            EXPECT_EQ(NameOf(QApplication::focusWidget()).toStdString(), chosen.toStdString());
            ASSERT_TRUE(PressKey(Qt::Key_Space));
            auto* option = dlg->findChild<QRadioButton*>(chosen);
            ASSERT_NE(option, nullptr);
            EXPECT_TRUE(option->isChecked()) << "Space changed the model";
            auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("cmdOk"));
            ASSERT_NE(ok, nullptr);
            ASSERT_TRUE(TabTo(ok));
            ASSERT_TRUE(PressKey(Qt::Key_Return));
          }();
          if (dlg->isVisible()) {
            ADD_FAILURE() << "Enter leaves the model dialog open";
            static_cast<QDialog*>(dlg)->reject();
          }
        },
        [&] { Trigger("menuOptionChange"); });
    EXPECT_EQ(App().NextModelKind, model);
  }
  App().ModelKind = inForce;
}

// In every dialog Enter presses the button that has the focus, and
// elsewhere only the dialog's default button, nothing where it names none:
// the clock dialog's 読込 and 設定 (each reached with Tab), ﾒﾝﾃﾅﾝｽ情報の印刷's
// 印刷実行 (reached with Tab; from a ticked check box nothing is printed and
// the dialog stays), the slot picker from a ticked check box (it stays).
TEST_P(KeyboardDemo, EnterPressesTheFocusedButtonElseOnlyTheDialogsDefault) {
  // Reached with Tab, then Enter; false when Tab never reaches it.
  const auto enterOn = [](QWidget* target) {
    if (!TabTo(target)) return false;
    return PressKey(Qt::Key_Return);
  };
  SCOPED_TRACE("ﾘｱﾙﾀｲﾏ設定");
  testing::WithModal(
      [&](QWidget* dlg) {
        [&] {
          auto* read = dlg->findChild<QPushButton*>(QStringLiteral("cmdRead"));
          auto* set = dlg->findChild<QPushButton*>(QStringLiteral("cmdSet"));
          auto* date = dlg->findChild<QLabel*>(QStringLiteral("lblKobDate"));
          ASSERT_TRUE(read != nullptr && set != nullptr && date != nullptr);
          ASSERT_TRUE(date->text().isEmpty());
          ASSERT_TRUE(enterOn(read));
          EXPECT_FALSE(date->text().isEmpty()) << "Enter on 読込 read no clock";
          picker_.ExpectCancel();
          ASSERT_TRUE(enterOn(set));
          EXPECT_EQ(picker_.pending(), 0u) << "Enter on 設定 asked for no slots";
        }();
        EscapeFrom(dlg);
      },
      [&] { Trigger("menuMainSetupTimer"); });

  // The maintenance information of slot 1, then its printout.
  SelectSlot(1);
  Trigger("menuMainMaintMaint");
  {
    ui::DialogScript script;
    script.ExpectMessage({}, {});  // the result list
    picker_.ExpectOk({1});
    Trigger("menuDataKobRead");
    ASSERT_TRUE(script.done() && script.failures().isEmpty()) << script.failures().join('\n').toStdString();
  }
  const std::filesystem::path pdf = dir_.path / "maint.pdf";
  setenv(ui::kPrintPdfEnv, pdf.c_str(), 1);
  struct Unset {
    ~Unset() { unsetenv(ui::kPrintPdfEnv); }
  } unset;
  const struct {
    const char* how;
    bool onBox;
  } prints[] = {{"Enter on 印刷実行", false}, {"Enter on a ticked check box", true}};
  for (const auto& way : prints) {
    SCOPED_TRACE(way.how);
    std::filesystem::remove(pdf);
    bool printing = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          [&] {
            ASSERT_EQ(dlg->objectName(), QStringLiteral("frmMaintPrint"));
            auto* version = dlg->findChild<QCheckBox*>(QStringLiteral("chkVersionInfo"));
            auto* print = dlg->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            ASSERT_TRUE(version != nullptr && print != nullptr);
            ASSERT_TRUE(TabTo(version));
            ASSERT_TRUE(PressKey(Qt::Key_Space));
            ASSERT_TRUE(version->isChecked());
            printing = way.onBox ? PressKey(Qt::Key_Return) : enterOn(print);
          }();
          if (way.onBox) {
            EXPECT_TRUE(dlg->isVisible()) << "Enter on a check box closed the print dialog";
            if (dlg->isVisible()) EscapeFrom(dlg);
          } else if (dlg->isVisible()) {
            ADD_FAILURE() << "Enter leaves the print dialog open";
            EscapeFrom(dlg);
          }
        },
        [&] { Trigger("menuPrintExec"); });
    EXPECT_TRUE(printing);
    if (!way.onBox) {
      EXPECT_TRUE(std::filesystem::exists(pdf)) << "nothing printed";
    }
  }

  // ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定: the real picker, nothing from a ticked check box.
  SCOPED_TRACE("ｽﾛｯﾄの設定");
  QtSlotPicker realPicker;
  SlotPicker* before = Ui().slotPicker;
  Ui().slotPicker = &realPicker;
  bool accepted = false;
  testing::WithModal(
      [&](QWidget* dlg) {
        [&] {
          auto* box = dlg->findChild<QCheckBox*>(QStringLiteral("chkSlot_1"));
          ASSERT_NE(box, nullptr);
          ASSERT_TRUE(TabTo(box));
          if (!box->isChecked()) {
            ASSERT_TRUE(PressKey(Qt::Key_Space));
          }
          ASSERT_TRUE(PressKey(Qt::Key_Return));
          accepted = !dlg->isVisible() && static_cast<QDialog*>(dlg)->result() == QDialog::Accepted;
        }();
        EXPECT_TRUE(dlg->isVisible()) << "Enter on a check box closed the slot picker";
        if (dlg->isVisible()) EscapeFrom(dlg);
      },
      [&] { Trigger("menuOptionSlot"); });
  Ui().slotPicker = before;
  EXPECT_FALSE(accepted);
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

// The editor families of the demo unit, one slot each.
constexpr struct Family {
  const char* name;
  int slot;
} kFamilies[] = {{"MCU", 0}, {"BSC", 1},  {"MU", 2},    {"LAPB", 3},    {"X25", 5},
                 {"X25 4CH", 6}, {"B改半二重", 7}, {"Zengin TCP/IP", 9}, {"custom", 11}, {"Zengin TLS", 12}};

// The sheet `step` places on from `from` that a user can choose (round the
// ends).
int SheetAfter(const QTabWidget* tabs, int from, int step) {
  const int n = tabs->count();
  for (int i = 1; i < n; ++i) {
    const int at = ((from + step * i) % n + n) % n;
    if (tabs->isTabVisible(at) && tabs->isTabEnabled(at)) return at;
  }
  return from;
}

// The first control of `root` that Tab stops at.
QWidget* FirstStop(QWidget* root) {
  for (QWidget* w = root->nextInFocusChain(); w != root; w = w->nextInFocusChain())
    if (root->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() &&
        w->isEnabled() && w->focusProxy() == nullptr)
      return w;
  return nullptr;
}

// Space pressed on the focused button `b`; every modal window it opens is
// closed once the focus is in it (ClosingEveryModal).
void PressAndClose(QAbstractButton* b) {
  EXPECT_EQ(QApplication::focusWidget(), b);
  testing::ClosingEveryModal([] { PressKey(Qt::Key_Space); });
}

// Every family's editor on its slot of the demo unit, with the keyboard
// alone: the arrow keys on the tab bar go through the sheets and back with
// the focus staying on the bar and no stored byte changed; Ctrl+Tab and
// Ctrl+PageDown (on a list too, which keeps its choice) show each sheet in
// turn, Ctrl+Shift+Tab and Ctrl+PageUp the one before; on each sheet every
// button opens what it opens (messages answered with their default button,
// as Enter answers them; windows closed with Esc), and after it the focus
// is back on that button, or on the sheet's first control when the button
// is gone or disabled.
TEST_P(KeyboardDemo, TheKeysGoThroughTheSheetsAndTheFocusComesBackAfterEachDialog) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  QStringList messages;
  ui::Dialogs::SetAnswerer([&messages](const ui::DialogRequest& r) {
    messages << r.text;
    return ui::DialogResponse{r.defaultAnswer, {}};
  });
  struct Unanswer {
    ~Unanswer() { ui::Dialogs::SetAnswerer(nullptr); }
  } unanswer;
  for (const Family& family : kFamilies) {
    SCOPED_TRACE(family.name);
    QTabWidget* tabs = EditorTabsOn(family.slot);
    ASSERT_NE(tabs, nullptr);
    QTabBar* bar = tabs->tabBar();
    const auto stored = [&] {
      const auto bytes = std::as_const(kiptel::Setup()).Record(family.slot).Bytes();
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    const auto shownFocus = [&](QWidget* expected, const QString& after) {
      QWidget* focus = QApplication::focusWidget();
      EXPECT_EQ(focus, expected) << "after " << after.toStdString() << " the focus is on "
                                 << NameOf(focus).toStdString() << ", not " << NameOf(expected).toStdString();
      if (focus == nullptr) return;
      EXPECT_TRUE(focus->isVisible() && Editor()->isAncestorOf(focus))
          << "after " << after.toStdString() << " the focus is on " << NameOf(focus).toStdString();
    };

    // The arrow keys on the tab bar: round the sheets and back.
    if (bar->isVisible()) {
      const std::vector<std::uint8_t> before = stored();
      const std::int16_t modified = kiptel::Setup().SlotModified[static_cast<std::size_t>(family.slot)];
      ASSERT_TRUE(TabTo(bar)) << "Tab ends on " << NameOf(QApplication::focusWidget()).toStdString();
      const int first = tabs->currentIndex();
      std::vector<int> path{first};
      for (int i = 0; i + 1 < tabs->count() && SheetAfter(tabs, path.back(), 1) > path.back(); ++i)
        path.push_back(SheetAfter(tabs, path.back(), 1));
      for (std::size_t i = 1; i < path.size(); ++i) {
        ASSERT_TRUE(PressKey(Qt::Key_Right));
        EXPECT_EQ(tabs->currentIndex(), path[i]) << "messages: " << messages.join(" | ").toStdString();
        ASSERT_EQ(QApplication::focusWidget(), bar)
            << "Right to " << tabs->tabText(path[i]).toStdString() << " puts the focus on "
            << NameOf(QApplication::focusWidget()).toStdString();
      }
      for (std::size_t i = path.size() - 1; i > 0; --i) {
        ASSERT_TRUE(PressKey(Qt::Key_Left));
        EXPECT_EQ(tabs->currentIndex(), path[i - 1]);
        ASSERT_EQ(QApplication::focusWidget(), bar);
      }
      EXPECT_TRUE(stored() == before) << "the arrow keys on the tab bar changed a stored byte";
      EXPECT_EQ(kiptel::Setup().SlotModified[static_cast<std::size_t>(family.slot)], modified);
      // Tab goes into the sheet.
      ASSERT_TRUE(PressKey(Qt::Key_Tab));
      EXPECT_TRUE(tabs->currentWidget()->isAncestorOf(QApplication::focusWidget()))
          << "Tab from the tab bar goes to " << NameOf(QApplication::focusWidget()).toStdString();
    }

    // Each sheet in turn with Ctrl+Tab, or Ctrl+PageDown where a list has
    // the focus; on each, its buttons and the window's.
    QSet<QString> windowButtonsPressed;
    const int sheets = bar->isVisible() ? tabs->count() : 1;
    for (int visit = 0; visit < sheets; ++visit) {
      const int sheet = tabs->currentIndex();
      SCOPED_TRACE(tabs->tabText(sheet).toStdString());
      QList<QAbstractButton*> buttons;
      QWidget* page = tabs->currentWidget();
      for (QWidget* w = page->nextInFocusChain(); w != page; w = w->nextInFocusChain())
        if (auto* b = qobject_cast<QPushButton*>(w); b != nullptr && page->isAncestorOf(b)) buttons << b;
      for (const char* own : {"cmdUser", "cmdSlotCopy", "cmdChCopy"})
        if (auto* b = Editor()->findChild<QPushButton*>(own); b != nullptr && !windowButtonsPressed.contains(own) &&
                                                              b->isVisible() && b->isEnabled()) {
          windowButtonsPressed.insert(own);
          buttons << b;
        }
      for (QAbstractButton* b : buttons) {
        if (!b->isVisible() || !b->isEnabled() || tabs->currentIndex() != sheet) continue;
        const QString what = QStringLiteral("%1 \"%2\"").arg(b->objectName(), b->text());
        if (!TabTo(b)) {
          ADD_FAILURE() << "Tab does not reach " << what.toStdString();
          continue;
        }
        PressAndClose(b);
        QWidget* expected = b->isVisible() && b->isEnabled() ? b : FirstStop(tabs->currentWidget());
        testing::hands_detail::WaitFor([expected] { return QApplication::focusWidget() == expected; });
        shownFocus(expected, what);
      }
      if (sheets == 1) break;
      // The next sheet: from a list with Ctrl+PageDown, else Ctrl+Tab.
      const int next = SheetAfter(tabs, sheet, 1);
      QWidget* from = QApplication::focusWidget();
      auto* list = qobject_cast<QComboBox*>(from);
      const int choice = list != nullptr ? list->currentIndex() : -1;
      ASSERT_TRUE(PressKey(list != nullptr || visit % 2 == 1 ? Qt::Key_PageDown : Qt::Key_Tab, Qt::ControlModifier));
      ASSERT_EQ(tabs->currentIndex(), next) << "Ctrl+Tab or Ctrl+PageDown on " << NameOf(from).toStdString();
      if (list != nullptr) {
        EXPECT_EQ(list->currentIndex(), choice) << NameOf(list).toStdString() << " moved on";
      }
      QWidget* focus = QApplication::focusWidget();
      EXPECT_TRUE(focus != nullptr && focus->isVisible() && focus != bar && Editor()->isAncestorOf(focus))
          << "a sheet shown by Ctrl+Tab leaves the focus on " << NameOf(focus).toStdString();
    }
    // Back one sheet with each of the keys that go back.
    if (sheets > 1) {
      for (auto key : {Qt::Key_Tab, Qt::Key_PageUp}) {
        const int back = SheetAfter(tabs, tabs->currentIndex(), -1);
        ASSERT_TRUE(PressKey(key, key == Qt::Key_Tab ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier));
        EXPECT_EQ(tabs->currentIndex(), back);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, KeyboardDemo, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

// The copy buttons and the cipher suites, the user's way: on the TLS board
// (slot C) a cipher suite is switched with Space on its row of "暗号ｽｲｰﾄ", as
// a click switches it; on the four-channel X.25 board (slot 6) a channel copy
// carried out leaves "ｽﾛｯﾄｺﾋﾟｰ" to be pressed.
using CopyKeysDemo = KeyboardRoad;

TEST_P(CopyKeysDemo, SpaceOnACipherSuiteRowSwitchesIt) {
  constexpr int kSlotC = 12;
  ASSERT_NO_FATAL_FAILURE(ReadAllAndEdit(kSlotC));
  QTabWidget* tabs = testing::ShownTabs(Editor());
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(testing::ChooseTabCaptioned(tabs, "暗号ｽｲｰﾄ"));
  auto* grid = Named<QTableWidget>("grdCiphersuite");
  ASSERT_NE(grid, nullptr);
  const auto& suites = ZgPkg().ztls[kSlotC].ServerCertBlocks[0].Suites;
  ASSERT_FALSE(suites[1].SuiteName.empty()) << "the demo unit offers two suites";
  const std::int16_t first = suites[0].Selected;
  const std::int16_t second = suites[1].Selected;
  kiptel::Setup().SlotModified[kSlotC] = kFlagClear;
  ASSERT_TRUE(TabTo(grid));
  // Down to the second suite's row (row 0 holds the headings).
  while (grid->currentRow() < 2) ASSERT_TRUE(PressKey(Qt::Key_Down));
  ASSERT_EQ(grid->currentRow(), 2);
  ASSERT_TRUE(PressKey(Qt::Key_Space));
  EXPECT_EQ(suites[1].Selected, second != 0 ? 0 : -1) << "Space leaves the suite as it was";
  EXPECT_EQ(suites[0].Selected, first);
  EXPECT_EQ(grid->item(2, 1)->text(), second != 0 ? QString() : QString::fromUtf8("レ"));
  EXPECT_EQ(kiptel::Setup().SlotModified[kSlotC], kFlagSet);
  // The focus stays on the row: Space again switches it back.
  EXPECT_EQ(QApplication::focusWidget(), grid);
  EXPECT_EQ(grid->currentRow(), 2);
  ASSERT_TRUE(PressKey(Qt::Key_Space));
  EXPECT_EQ(suites[1].Selected, second);
  EXPECT_EQ(grid->item(2, 1)->text(), second != 0 ? QString::fromUtf8("レ") : QString());
}

TEST_P(CopyKeysDemo, TheSlotCopyStaysAfterAChannelCopy) {
  ASSERT_NO_FATAL_FAILURE(ReadAllAndEdit(6));
  QTabWidget* tabs = testing::ShownTabs(Editor());
  ASSERT_NE(tabs, nullptr);
  auto* channel = Named<QComboBox>("cboX25Ch");
  auto* chCopy = Named<QPushButton>("cmdChCopy");
  auto* slotCopy = Named<QPushButton>("cmdSlotCopy");
  ASSERT_TRUE(channel != nullptr && chCopy != nullptr && slotCopy != nullptr);
  ASSERT_TRUE(testing::ChooseTab(tabs, 3));
  ASSERT_TRUE(testing::ChooseItem(channel, 0));
  EXPECT_TRUE(slotCopy->isEnabled());
  bool copied = false;
  testing::WithModal(
      [&](QWidget* dlg) {
        auto* dest = dlg->findChild<QComboBox*>(QStringLiteral("cboCopy_1"));
        ASSERT_NE(dest, nullptr);
        ASSERT_GT(dest->count(), 0);
        EXPECT_TRUE(testing::ChooseItem(dest, dest->count() - 1));
        copied = testing::Click(dlg, "cmdOk");
      },
      [&] { ASSERT_TRUE(testing::Click(chCopy)); });
  ASSERT_TRUE(copied);
  QApplication::processEvents();
  EXPECT_EQ(App().PickCancelled, 0) << "the channel copy was carried out";
  EXPECT_TRUE(slotCopy->isEnabled()) << "ｽﾛｯﾄｺﾋﾟｰ is grey after the channel copy";
  EXPECT_TRUE(chCopy->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Lan, CopyKeysDemo, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

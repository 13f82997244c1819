// frmSlotSetup driven by object name, with scripted dialogs.
#include "app/shell/qt/slotpicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/keys/keyrules.h"
#include "app/setupdata/slot_state.h"

namespace kiptel {
namespace {

// Drives the slot dialog as a user would: boxes and buttons are found by object name and clicked
// or typed at, then the dialog's result, the caller's flag array and the shared App() state are
// read back. Env comes first in each test, since the dialog works on global state that must be
// reset and set up for one model. Being declared before the dialog, it is also destroyed after it.
// A DialogScript stands ready for the messages a click may raise, and ExpectNoFailures reports
// what did not match.
struct Env {
  ui::CoreDialogs dialogs;
  explicit Env(std::int16_t model) {
    // The reset comes first, or it would wipe the slot table, model and range set below.
    ResetAppState();
    InitSlotEnableTable(model, App().ini);
    App().ModelKind = NormalizeModel(model);
    App().SlotRange = ModelSlotRange(model);
    App().AppTitle = kAppTitleMain;
    Ui().dialogs = &dialogs;
  }
  // Ui() holds a pointer to the member dialogs, so it is emptied here, before that member is
  // destroyed.
  ~Env() {
    Ui() = {};
    ResetAppState();
  }
};

QCheckBox* Box(QWidget& d, int slot) {
  auto* b = d.findChild<QCheckBox*>(QStringLiteral("chkSlot_%1").arg(slot));
  // EXPECT_, not ASSERT_, because ASSERT_ cannot be used in a function that returns a value; the
  // slot number is printed to tell which name was not found.
  EXPECT_NE(b, nullptr) << slot;
  return b;
}

QPushButton* Btn(QWidget& d, const char* name) {
  auto* b = d.findChild<QPushButton*>(QLatin1String(name));
  EXPECT_NE(b, nullptr) << name;
  return b;
}

// With a script that expects nothing, this checks that no message came up at all.
void ExpectNoFailures(const ui::DialogScript& script) {
  for (const auto& f : script.failures()) ADD_FAILURE() << f.toStdString();
  EXPECT_TRUE(script.done());
}

TEST(SlotPickerTest, ChooseModeRefusesAnEmptyChoice) {
  Env env(kModelTq5180);
  PickFlags sel;
  // Flags are -1 for set and 0 for clear. Both arrays start dirty, so that the zeros checked below
  // prove the constructor's clearing.
  sel.fill(-1);
  kiptel::Setup().SlotFailed[3] = -1;
  SlotPickerDialog dlg(kPickModeChoose, sel);
  EXPECT_EQ(dlg.windowTitle(), "ｽﾛｯﾄの設定");
  EXPECT_EQ(sel, PickFlags{});  // cleared by the load
  EXPECT_EQ(kiptel::Setup().SlotFailed, SlotFlags{});
  // Cancelled is the state from the load on; only an accepted OK turns it to 0, so closing the
  // dialog in another way counts as a cancel.
  EXPECT_EQ(App().PickCancelled, 1);
  EXPECT_EQ(CurrentSlotPickMode(), kPickModeChoose);
  // Captions are not the index: slot 10 shows as A, and slot 13 as 2.
  EXPECT_EQ(Box(dlg, 10)->text(), "ｽﾛｯﾄ A");
  EXPECT_EQ(Box(dlg, 13)->text(), "ｽﾛｯﾄ 2");
  EXPECT_FALSE(Box(dlg, 13)->isEnabled());
  EXPECT_FALSE(Btn(dlg, "cmdProtLanSt")->isEnabled());

  ui::DialogScript script;
  // Queued before the click, because the message is raised while click() is still running.
  script.ExpectMessage("ｽﾛｯﾄが選択されていません。", "ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ");
  Btn(dlg, "cmdOk")->click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(App().PickCancelled, 1);
  Box(dlg, 4)->click();
  EXPECT_EQ(Box(dlg, 4)->checkState(), Qt::Checked);
  Btn(dlg, "cmdOk")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  PickFlags want{};
  want[4] = -1;
  EXPECT_EQ(sel, want);
  EXPECT_EQ(App().PickCancelled, 0);
  EXPECT_EQ(CurrentSlotPickMode(), 0);
  ExpectNoFailures(script);
}

// The keyboard alone, under the program's key rules: Enter presses the
// button that has the focus (全選択, then OK); the picker has no default
// button, so that Enter on a check box presses nothing (no message, the
// picker stays open with the boxes as they were); Esc presses ｷｬﾝｾﾙ.
TEST(SlotPickerTest, EnterPressesTheFocusedButtonAndNothingElse) {
  Env env(kModelTq5180);
  ui::InstallKeyRules();
  PickFlags sel{};
  SlotPickerDialog dlg(kPickModeChoose, sel);
  dlg.show();
  ui::DialogScript script;
  Box(dlg, 1)->setFocus();
  QTest::keyClick(Box(dlg, 1), Qt::Key_Return);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(Box(dlg, 1)->checkState(), Qt::Unchecked);
  ExpectNoFailures(script);
  Btn(dlg, "cmdAll")->setFocus();
  QTest::keyClick(Btn(dlg, "cmdAll"), Qt::Key_Return);
  EXPECT_EQ(Box(dlg, 1)->checkState(), Qt::Checked);
  EXPECT_TRUE(dlg.isVisible());
  Box(dlg, 2)->setFocus();
  // The keypad's Enter is a key code of its own, so it is tried apart from Return.
  QTest::keyClick(Box(dlg, 2), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(Btn(dlg, "cmdOk")->isDefault());
  EXPECT_FALSE(Btn(dlg, "cmdCancel")->isDefault());
  Btn(dlg, "cmdOk")->setFocus();
  QTest::keyClick(Btn(dlg, "cmdOk"), Qt::Key_Return);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  // Box 1 was ticked by cmdAll alone; the Return typed on it earlier left it unticked.
  EXPECT_EQ(sel[1], -1);
  EXPECT_EQ(App().PickCancelled, 0);
  ExpectNoFailures(script);

  PickFlags again{};
  SlotPickerDialog esc(kPickModeChoose, again);
  esc.show();
  Box(esc, 1)->setFocus();
  QTest::keyClick(Box(esc, 1), Qt::Key_Escape);
  EXPECT_FALSE(esc.isVisible());
  EXPECT_EQ(esc.result(), QDialog::Rejected);
  EXPECT_NE(App().PickCancelled, 0);
}

TEST(SlotPickerTest, ConfirmModeShowsThePresetGreyed) {
  Env env(kModelTq5180);
  PickFlags sel{};
  sel[5] = -1;
  SlotPickerDialog dlg(kPickModeConfirm, sel);
  for (int s = 0; s < kAppSlots; ++s) {
    EXPECT_FALSE(Box(dlg, s)->isEnabled()) << s;
    // The preset slot shows as partially checked, not as checked, and the others stay empty.
    EXPECT_EQ(Box(dlg, s)->checkState(), s == 5 ? Qt::PartiallyChecked : Qt::Unchecked) << s;
  }
  for (const char* b : {"cmdAll", "cmdReset", "cmdDefault", "cmdProtLanSt"}) EXPECT_FALSE(Btn(dlg, b)->isEnabled()) << b;
  // OK still works with the boxes greyed, and hands the preset back unchanged.
  Btn(dlg, "cmdOk")->click();
  EXPECT_EQ(sel, [] {
    PickFlags f{};
    f[5] = -1;
    return f;
  }());
  EXPECT_EQ(App().PickCancelled, 0);
}

TEST(SlotPickerTest, SettingsOn5130AsksAboutSlot13) {
  Env env(kModelTq5130);
  PickFlags sel{};
  SlotPickerDialog dlg(kPickModeSettings, sel);
  EXPECT_TRUE(Btn(dlg, "cmdProtLanSt")->isEnabled());
  EXPECT_EQ(Box(dlg, 13)->checkState(), Qt::Checked);  // ticked whatever its mark
  // The box starts ticked, so this click unticks it, which is what makes OK ask.
  Box(dlg, 13)->click();
  ui::DialogScript script;
  // Answers are used in order: the first OK gets No and the picker stays open, still counted as
  // cancelled; the second gets Yes and closes it.
  script.ExpectMessage("ｽﾛｯﾄが選択されていませんがよろしいですか？", "ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ", ui::DlgAnswer::No);
  script.ExpectMessage("ｽﾛｯﾄが選択されていませんがよろしいですか？", "ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ", ui::DlgAnswer::Yes);
  Btn(dlg, "cmdOk")->click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(App().PickCancelled, 1);
  Btn(dlg, "cmdOk")->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(App().ini.SlotTable[13].iCom, 0);
  ExpectNoFailures(script);
}

TEST(SlotPickerTest, ProtocolButtonShowsTheInstalledDialog) {
  Env env(kModelTq5180);
  int shown = 0;
  // The function holds a reference to the local shown, so it is taken out again at the end of the
  // test; left installed, it would refer to a dead variable.
  SetProtLanDialog([&shown](QWidget* parent) {
    EXPECT_EQ(parent->objectName(), "frmSlotSetup");
    ++shown;
  });
  PickFlags sel{};
  SlotPickerDialog dlg(kPickModeSettings, sel);
  Btn(dlg, "cmdProtLanSt")->click();
  EXPECT_EQ(shown, 1);
  SetProtLanDialog(nullptr);
}

// The service shows the dialog modally; Cancel leaves the caller's preset.
TEST(SlotPickerTest, ServiceCancel) {
  Env env(kModelTq5180);
  QtSlotPicker picker;
  std::array<std::int16_t, 15> sel{};
  sel[2] = -1;
  // Show blocks until the dialog closes, so the click is queued beforehand and runs from the
  // dialog's own event loop.
  QTimer::singleShot(0, [] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    EXPECT_EQ(modal->objectName(), "frmSlotSetup");
    EXPECT_EQ(CurrentSlotPickMode(), kPickModeAll);
    Btn(*modal, "cmdCancel")->click();
  });
  // 1 reports the cancel.
  EXPECT_EQ(picker.Show(kPickModeAll, sel), 1);
  EXPECT_EQ(sel[2], -1);
  EXPECT_EQ(CurrentSlotPickMode(), 0);
}

}  // namespace
}  // namespace kiptel

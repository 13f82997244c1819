// The device commands on the real main window, headless: the menu items
// reach their commands, the mode dialog, and the TAU-FROM gating.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QGroupBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>

#include "app/deviceops/devicectl.h"
#include "app/deviceops/progimage.h"
#include "app/deviceops/qt/devicectl_diag.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/deviceops/devops_fixture.h"

namespace kiptel::testing {
namespace {

// The base class is built first, so the state is reset and the fakes stand before the main window
// is constructed. The device calls the tests check are those recorded by the fake.
class DevOpsGuiTest : public DevOpsTest {
 protected:
  // Triggers the menu item, enabled first: the wiring is under test here,
  // not the menu state.
  void Trigger(const char* name) {
    QAction* a = w.Action(QString::fromLatin1(name));
    // On a missing item this returns from Trigger only; the calling test goes on.
    ASSERT_NE(a, nullptr) << name;
    // Qt ignores trigger() on a disabled action.
    a->setEnabled(true);
    a->trigger();
  }
  ui::DialogScript script;
  DeviceLibs devices{"/nonexistent"};
  // Declared after devices, which its constructor takes.
  MainWindow w{StartParams{}, devices};
};

// The mode is the option's index plus one: optMode_0, external, gives 1 and optMode_1, internal,
// gives 2. Internal is preset.
TEST(DiagModeDialogTest, ControlsAndChoice) {
  struct {
    const char* click;  // option clicked before OK; null: Cancel
    bool accepted;
    std::int16_t mode;
  } cases[] = {{"optMode_1", true, 2}, {"optMode_0", true, 1}, {nullptr, false, 0}};
  for (const auto& k : cases) {
    // A new dialog for each row, so that a click in one row cannot hide a wrong preset in the
    // next.
    DiagModeDialog dlg;
    EXPECT_EQ(dlg.objectName(), "frmDiag");
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("自己診断ﾓｰﾄﾞ"));
    ASSERT_NE(dlg.findChild<QGroupBox*>("frmMode"), nullptr);
    auto* internal = dlg.findChild<QRadioButton*>("optMode_1");
    auto* external = dlg.findChild<QRadioButton*>("optMode_0");
    ASSERT_TRUE(internal && external);
    EXPECT_TRUE(internal->isChecked());
    EXPECT_EQ(internal->text(), QString::fromUtf8("内部"));
    EXPECT_EQ(external->text(), QString::fromUtf8("外部"));
    dlg.show();
    if (k.click) {
      dlg.findChild<QRadioButton*>(k.click)->click();
      dlg.findChild<QPushButton*>("cmdOK")->click();
    } else {
      dlg.findChild<QPushButton*>("cmdCancel")->click();
    }
    EXPECT_EQ(dlg.result() == QDialog::Accepted, k.accepted);
    if (k.accepted) {
      EXPECT_EQ(dlg.Mode(), k.mode);
    }
  }
  DiagModeDialog closed;
  closed.show();
  closed.close();  // the close box: cancelled
  EXPECT_EQ(closed.result(), QDialog::Rejected);
}

// Trigger returns only once the command has ended, result list included, so the checks can follow
// at once; the window must be enabled by then.
TEST_F(DevOpsGuiTest, ResetFromTheMenuResetsTheMcu) {
  SetModel(kModelTq5180);
  ui.slotPicker.ExpectOk({0});
  script.ExpectMessage({}, {});  // the result list
  Trigger("menuMainCeReset");
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"KobReset"}));
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("; ").toStdString();
  EXPECT_TRUE(w.isEnabled());
}

TEST_F(DevOpsGuiTest, DiagnosisRunsThroughTheModeDialog) {
  SetModel(kModelTq5160);
  ui.slotPicker.ExpectOk({14});
  script.ExpectMessage({}, {});  // the result list
  // The mode dialog holds up Trigger until it is closed, so the clicks have to be queued
  // beforehand; the timer fires in the dialog's own event loop.
  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() != "frmDiag" || !top->isVisible()) continue;
      // The preset is internal, mode 2, so the argument 1 below shows that this click was taken
      // over.
      top->findChild<QRadioButton*>("optMode_0")->click();
      top->findChild<QPushButton*>("cmdOK")->click();
    }
  });
  Trigger("menuMainCeDiag");
  ASSERT_EQ(dev.calls().size(), 1u);
  EXPECT_EQ(dev.calls()[0].name, "ExecDiag");
  EXPECT_EQ(dev.calls()[0].slot, 14);
  EXPECT_EQ(dev.calls()[0].args, (std::vector<std::int32_t>{1}));
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("; ").toStdString();
}

TEST_F(DevOpsGuiTest, SerialOnlyItemsRefuseTheLan) {
  App().ConnIsLan = -1;
  for (const char* item : {"menuMainCeStrage", "menuMainCeDiag", "menuMainCeTbl"}) Trigger(item);
  // The text is expected three times, one box for each item.
  EXPECT_EQ(Messages(), (std::vector<std::string>(3, kLanNotSupported)));
  EXPECT_TRUE(dev.calls().empty());
}

// The file dialog names only the .pgm; the block list is the .nfg of the same base name beside it.
TEST_F(DevOpsGuiTest, ProgramWriteChoosesTheImageThenWrites) {
  const std::string base = (tmp.path / "p").string();
  { std::ofstream(base + ".nfg", std::ios::binary) << "P\r\n8000\r\n"; }
  { std::ofstream(base + ".pgm", std::ios::binary) << std::string(kProgramBlockSize, '\x5A'); }
  ui.slotPicker.ExpectOk({0});
  script.Expect(ui::DlgKind::OpenFile, {}, {}, {ui::DlgAnswer::Ok, QString::fromStdString(base + ".pgm")});
  script.ExpectMessage({}, {});  // the result list
  Trigger("menuMaintProg");
  // One block is listed but SetProgram comes twice, as the write adds a block of its own;
  // FRomClear has to come before both.
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"StartCom", "ExtAreaCheck", "FRomClear", "SetProgram",
                                                   "SetProgram", "EndCom"}));
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("; ").toStdString();
}

TEST_F(DevOpsGuiTest, TauFromActsOnlyFromTheBscEditor) {
  // No child window open: nothing at all, over the LAN as well.
  App().ConnIsLan = -1;
  // With ConnIsLan set, it cannot be the serial line that keeps these items quiet; the lack of an
  // open editor does.
  for (const char* item : {"menuMainMaintTAUFROMCh1", "menuMainMaintTAUFROMCh3", "menuMainCeTAUFROMCh1",
                           "menuMainCeTAUFROMCh3"})
    Trigger(item);
  EXPECT_TRUE(dev.calls().empty());
  EXPECT_TRUE(ui.dialogs.calls().empty());
  EXPECT_TRUE(w.isEnabled());
}

}  // namespace
}  // namespace kiptel::testing

// The settings dialogs and their menu items, driven by object name.
#include "app/shell/windowopen.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include "app/deviceops/modelopts.h"
#include "app/deviceops/qt/connection_dlg.h"
#include "app/deviceops/qt/model_dlg.h"
#include "app/deviceops/qt/servicemode_dlg.h"
#include "app/deviceops/qt/slotproto_dlg.h"
#include "app/deviceops/slotproto.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/keys/keyrules.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/deviceops/settings_fixture.h"

namespace kiptel::testing {
namespace {

// Looks the child up by both object name and type T, so a control of another class under that name
// counts as missing. A miss fails the test with the name in the message, but EXPECT_NE does not
// stop it: the caller gets null.
template <typename T>
T* Find(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(QString::fromUtf8(name));
  EXPECT_NE(c, nullptr) << name;
  return c;
}

using SettingsDialogs = SettingsTest;

// The option buttons count from 0 while their texts count from 1: optCom_0 reads " COM 1", so the
// stored iComPort 1 ticks the second button, and choosing optCom_3 stores 3.
TEST_F(SettingsDialogs, ComPortDialog) {
  App().ConnIsLan = 0;
  App().ini.iComPort = 1;
  ComSetupDialog d;
  EXPECT_EQ(d.windowTitle(), "COMﾎﾟｰﾄの設定");
  EXPECT_TRUE(Find<QRadioButton>(d, "optCom_1")->isChecked());
  EXPECT_EQ(Find<QRadioButton>(d, "optCom_0")->text(), " COM 1");
  EXPECT_EQ(Find<QPushButton>(d, "cmdCancel")->text(), "ｷｬﾝｾﾙ");
  Find<QRadioButton>(d, "optCom_3")->setChecked(true);
  QTest::mouseClick(Find<QPushButton>(d, "cmdOk"), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // The whole list is compared, so a device call that is added, dropped or moved fails here: the
  // port is closed before it is opened again, and InitCom comes after SaveCom.
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"RestoreCom", "CloseCom", "OpenCom", "SaveCom", "InitCom"}));
  EXPECT_EQ(App().ini.iComPort, 3);
  EXPECT_TRUE(ui.dialogs.messages().empty());
}

TEST_F(SettingsDialogs, TftpDialog) {
  App().ini.iTftpPortNo = 0;
  {
    TftpSetupDialog d;
    EXPECT_EQ(d.windowTitle(), "TFTPﾎﾟｰﾄの設定");
    QLineEdit* box = Find<QLineEdit>(d, "OptTxt");
    QPushButton* cancel = Find<QPushButton>(d, "cmdCancel");
    EXPECT_EQ(box->text(), "1");  // the stored 0 as the box takes it
    // Five characters are just enough for 65535, yet still let 70000 be typed, which is why the
    // range has to be checked apart from the length.
    EXPECT_EQ(ui::TypingLimit(box), 5);
    d.show();
    d.activateWindow();
    // Focus events reach a widget only in the active window, and the box corrects its text when it
    // loses the focus. Without this wait the checks below could run before any correction can
    // happen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    // Clearing the box to type another port puts nothing in front of it.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    QTest::keyClicks(box, "69");
    EXPECT_EQ(box->text(), "69");
    // What lies outside 1..65535 is brought in when the box is left; a
    // letter is not taken.
    struct Typed {
      const char* in;
      const char* asTyped;
      const char* shown;
    };
    // Each row is the keys, the text while the focus is still in the box, and the text after it
    // has left. 70000 stands as typed and only then becomes 65535, whereas the letters of 12ab are
    // refused key by key, so 12 is there from the start.
    const Typed typed[] = {{"0", "0", "1"}, {"70000", "70000", "65535"}, {"12ab", "12", "12"}, {"", "", "1"}};
    for (const auto& [in, asTyped, shown] : typed) {
      box->setFocus();
      box->selectAll();  // typing replaces the whole text
      // An empty string sends no keys and would leave the selected old text in place, so that row
      // deletes the selection with Backspace instead.
      if (*in)
        QTest::keyClicks(box, in);
      else
        QTest::keyClick(box, Qt::Key_Backspace);
      EXPECT_EQ(box->text(), asTyped);
      // Moving the focus to another control is what triggers the correction; the button is not
      // pressed by it.
      cancel->setFocus();
      EXPECT_EQ(box->text(), shown) << in;
    }
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The box had shown corrected values, but leaving by ｷｬﾝｾﾙ stores none of them, not even the 1
    // that stood in for the stored 0.
    EXPECT_EQ(App().ini.iTftpPortNo, 0);
  }
  // OK takes the value brought into the range.
  TftpSetupDialog d;
  QLineEdit* box = Find<QLineEdit>(d, "OptTxt");
  box->selectAll();
  QTest::keyClicks(box, "99999");
  // This second dialog is never shown, and the box still holds 99999 right before the click, so
  // the correction here comes with OK and not from a visible change of focus.
  EXPECT_EQ(box->text(), "99999");
  QTest::mouseClick(Find<QPushButton>(d, "cmdOk"), Qt::LeftButton);
  EXPECT_EQ(App().ini.iTftpPortNo, 65535);
}

TEST_F(SettingsDialogs, ProtocolAndLanDialog) {
  UseModel(kModelTq5180);
  ResetShellState();
  // Slot 3 counts as holding loaded data, which is what makes OK ask before it changes that slot's
  // protocol.
  kiptel::Setup().SlotLoaded[3] = -1;
  int tcpMenus = 0;
  ProLanHooks hooks;
  hooks.setTcpMenuState = [&] { ++tcpMenus; };
  ProLanSetupDialog d(hooks);
  EXPECT_EQ(d.windowTitle(), "ﾌﾟﾛﾄｺﾙ / LAN設定");
  EXPECT_EQ(Find<QLabel>(d, "Label16")->text(), "無手順");
  EXPECT_EQ(Find<QLabel>(d, "Label3_10")->text(), "Ａ");
  // PCombo_n belongs to slot n + 1, as slot 0 (the MCU) has no protocol list.
  EXPECT_FALSE(Find<QComboBox>(d, "PCombo_12")->isEnabled());  // slot 13 not in this model
  EXPECT_TRUE(Find<QLineEdit>(d, "Text1_4")->isEnabled());     // the MCU's port
  QComboBox* combo = Find<QComboBox>(d, "PCombo_2");           // slot 3
  ASSERT_EQ(combo->count(), 11);
  EXPECT_EQ(combo->itemText(10), "全銀TLS");
  combo->setCurrentIndex(4);
  // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the test emits
  // it by hand for the dialog to take the choice.
  emit combo->activated(4);
  // Each slot has five boxes, four address parts and the port, so the port of slot s is Text1_(5s
  // + 4): 3 * 5 + 4 = 19, and 4 for the MCU.
  Find<QLineEdit>(d, "Text1_19")->setText("0");  // slot 3's port

  ui.dialogs.ExpectMessage(kAnswerNo);
  QTest::mouseClick(Find<QPushButton>(d, "cmdOk"), Qt::LeftButton);
  // The answer No puts the list back to the stored protocol and keeps the dialog open. The port
  // typed as 0 is neither corrected nor lost, since the correction comes only with an accepted OK.
  EXPECT_EQ(combo->currentIndex(), 0);  // "BSC系" again
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_EQ(Find<QLineEdit>(d, "Text1_19")->text(), "0");

  combo->setCurrentIndex(4);
  emit combo->activated(4);
  ui.dialogs.ExpectMessage(kAnswerYes);
  QTest::mouseClick(Find<QPushButton>(d, "cmdOk"), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(App().ini.SlotTable[3].itejun, 4);
  // The stored code and the run-time protocol number differ for this entry: code 4 becomes
  // protocol 3.
  EXPECT_EQ(App().SlotProtocol[3], 3);
  EXPECT_EQ(App().ini.SlotLanAddr[3].port, 1);
  EXPECT_EQ(Find<QLineEdit>(d, "Text1_19")->text(), "1");
  // The count covers both presses of OK, so the refused one and the accepted one together call the
  // hook once.
  EXPECT_EQ(tcpMenus, 1);
  ResetShellState();
}

TEST_F(SettingsDialogs, CustomPortOnTq5160) {
  UseModel(kModelTq5160);
  ProLanSetupDialog d;
  QComboBox* combo = Find<QComboBox>(d, "PCombo_12");  // slot 13
  ASSERT_EQ(combo->count(), 12);
  // Position 10 means another protocol here than on slot 3 of the other model: slot 13 has one
  // more entry, and its position 10 fixes the port to 999 and locks the box (13 * 5 + 4 = 69).
  combo->setCurrentIndex(10);
  emit combo->activated(10);
  QLineEdit* port = Find<QLineEdit>(d, "Text1_69");
  EXPECT_EQ(port->text(), "999");
  EXPECT_FALSE(port->isEnabled());
  EXPECT_FALSE(Find<QLineEdit>(d, "Text1_0")->isEnabled());  // the MCU row
}

TEST_F(SettingsDialogs, ModelDialog) {
  App().ModelKind = kModelTq5130;
  TqChangeDialog d;
  EXPECT_EQ(d.windowTitle(), "機種選択");
  EXPECT_TRUE(Find<QRadioButton>(d, "optTqSelect_2")->isChecked());
  Find<QRadioButton>(d, "optTqSelect_0")->setChecked(true);
  QTest::mouseClick(Find<QPushButton>(d, "cmdOk"), Qt::LeftButton);
  // OK only notes the chosen model for later; the model in force stays, so the running state does
  // not change under the open windows.
  EXPECT_EQ(App().NextModelKind, kModelTq5180);
  EXPECT_EQ(App().ModelKind, kModelTq5130);
}

TEST_F(SettingsDialogs, ServiceModeDialog) {
  ui::InstallKeyRules();
  {
    NuvkoCeDialog d;
    d.show();
    EXPECT_EQ(d.windowTitle(), "NUVKO.CE起動");
    QLineEdit* box = Find<QLineEdit>(d, "txtPassword");
    EXPECT_EQ(ui::TypingLimit(box), 11);
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    QTest::keyClicks(box, "/tmavrl.ce");
    // Enter in the box presses nothing (it would throw the typed code away
    // were it ｷｬﾝｾﾙ); Esc presses ｷｬﾝｾﾙ.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(box->text(), "/tmavrl.ce");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(App().ServiceMode, 0);
  }
  NuvkoCeDialog d;
  QLineEdit* box = Find<QLineEdit>(d, "txtPassword");
  QTest::keyClicks(box, "/tmavrl.c");
  QTest::mouseClick(Find<QPushButton>(d, "cmdOk"), Qt::LeftButton);
  EXPECT_NE(d.result(), QDialog::Accepted);  // stays open, nothing said
  EXPECT_EQ(box->text(), "/tmavrl.c");
  // Nine characters are in the box already, so these two fill it to its limit of 11. The capital
  // letter and the trailing blank do not matter, because the comparison ignores case and blanks.
  QTest::keyClicks(box, "E ");
  QTest::mouseClick(Find<QPushButton>(d, "cmdOk"), Qt::LeftButton);
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(App().ServiceMode, -1);
  EXPECT_EQ(ui.mainWindow.Menu("menuMainCe", MenuProp::Visible), true);
}

// The menu items on the real main window.
TEST_F(SettingsDialogs, MenuWiring) {
  DeviceLibs devices{"/nonexistent"};
  MainWindow w{StartParams{}, devices};
  // Code that goes through Ui() must reach the real window, or the menu changes would land in the
  // fake and the actions below would never show them.
  Ui().mainWindow = &w;
  App().ConnIsLan = 0;
  App().CurSlot = 1;
  auto act = [&](const char* name) {
    QAction* a = w.Action(QString::fromUtf8(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  };

  ui.dialogs.ExpectMessage(kAnswerOk);
  act("menuJointSet_0")->trigger();
  EXPECT_TRUE(act("menuJointSet_0")->isChecked());
  EXPECT_FALSE(act("menuJointSet_1")->isChecked());
  EXPECT_EQ(App().ini.bLanCon, -1);
  act("menuJointSet_1")->trigger();  // the kind in force: nothing said
  EXPECT_TRUE(act("menuJointSet_1")->isChecked());

  act("menuOLDMCU")->trigger();
  EXPECT_FALSE(act("menuNEWMCU")->isChecked());
  EXPECT_TRUE(act("menuOLDMCU")->isChecked());
  EXPECT_EQ(App().NewMcuFormat, 0);
  // A checkable QAction flips its own mark when triggered, so choosing the entry in force a second
  // time would untick it if nothing held the mark.
  act("menuOLDMCU")->trigger();  // again: stays ticked
  EXPECT_TRUE(act("menuOLDMCU")->isChecked());

  act("menuZtismenttSet_1")->trigger();
  EXPECT_EQ(App().MaintInfoKind, 0);
  EXPECT_TRUE(act("menuZtismenttSet_1")->isChecked());

  // "暗号化しない(&N)" without a password: no question, the marks stay reset.
  act("menuOptionAuSel_0")->trigger();
  EXPECT_TRUE(act("menuOptionAuSel_0")->isChecked());
  EXPECT_FALSE(act("menuOptionCon")->isEnabled());

  // "暗号化する(&Y)" with the password dialog cancelled: nothing changes.
  QTimer::singleShot(0, [] {
    // This runs inside the modal loop of the trigger below, which does not return until the dialog
    // closes. It therefore has to be queued before the trigger.
    if (QWidget* m = QApplication::activeModalWidget())
      if (auto* c = m->findChild<QPushButton*>("cmdCAN")) c->click();
  });
  act("menuOptionAuSel_1")->trigger();
  EXPECT_FALSE(act("menuOptionAuSel_1")->isChecked());
  EXPECT_TRUE(act("menuOptionAuSel_0")->isChecked());
  // Index 1 is the current slot set at the top of the test.
  EXPECT_EQ(App().ZgCryptState[1].Mode, 0);

  // The service mode through its dialog.
  QTimer::singleShot(0, [] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m) return;
    if (auto* box = m->findChild<QLineEdit*>("txtPassword")) box->setText("/tmavrl.ce");
    // Only a matching code lets OK close this dialog; with a wrong one it would stay open and the
    // trigger would not come back.
    if (auto* ok = m->findChild<QPushButton*>("cmdOk")) ok->click();
  });
  act("menuOptionCe")->trigger();
  EXPECT_EQ(App().ServiceMode, -1);
  EXPECT_FALSE(act("menuOptionCe")->isEnabled());
  EXPECT_TRUE(act("menuMainCe")->isVisible());
  // The window w dies at the end of this test, before the fixture does, so the pointer must go
  // back to the fake first. The checks above are EXPECTs, which do not return early and skip this
  // line.
  Ui().mainWindow = &ui.mainWindow;
}

}  // namespace
}  // namespace kiptel::testing

// The clock, loopback, security and journal windows driven by object name,
// headless, over a scripted device and scripted dialogs.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QClipboard>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/deviceops/clockdlg.h"
#include "app/deviceops/journal.h"
#include "app/deviceops/loopback.h"
#include "app/deviceops/qt/clock_dlg.h"
#include "app/deviceops/qt/journal_dlg.h"
#include "app/deviceops/qt/loopback_dlg.h"
#include "app/deviceops/qt/security_dlg.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

using testing::FakeDevice;
using testing::FakeUi;

// Searches the whole tree below root, not only its direct children. The check is EXPECT because
// ASSERT returns without a value and this function must return one. A missing name is therefore
// recorded as a failure and null still comes back, so a caller that dereferences the result relies
// on the name existing.
template <typename T>
T* Find(QObject* root, const char* name) {
  T* w = root->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// click() on a disabled button does nothing, so the enabled check turns a silent no-op into a
// named failure. The ASSERTs leave only this helper; the calling test runs on after them.
void Click(QObject* root, const char* name) {
  auto* b = Find<QAbstractButton>(root, name);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->isEnabled()) << name;
  b->click();
}

// Each test gets a new main window, fake device and scripts, while the application state and the
// time, key and loopback hooks are global. SetUp and TearDown must put those back, or one test's
// values would reach the next.
class DeviceDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    kiptel::Setup().SlotSelected.fill(0);
    // Slot 3 is what the clock window's slot label shows, and the journal test fills table entry 3
    // to match.
    App().CurSlot = 3;
    Ui().mainWindow = &w;  // status panels and the window order go to the real window
    w.show();
  }
  void TearDown() override {
    // The child windows go before the main window does.
    for (QMdiSubWindow* sub : w.Mdi()->subWindowList()) delete sub;
    // The tests install these sources through global accessors, so a fixed clock left here would
    // still be in force in the next test.
    ClockNowSource() = nullptr;
    JournalCipherKeySource() = nullptr;
    Loopback() = LoopbackState{};
    ResetAppState();
  }

  // Declared before the window because the window's constructor takes it; members are destroyed in
  // reverse, so it also outlives the window.
  DeviceLibs devices{"/nonexistent"};
  MainWindow w{StartParams{}, devices};
  FakeUi ui;
  FakeDevice dev;
  ui::DialogScript script;
};

TEST_F(DeviceDialogs, ClockShowsPcTimeReadsAndSets) {
  // Month, day, hour, minute and second are all single digits, so the label checks also cover
  // padding with zeros.
  ClockNowSource() = [] { return std::time_t{1704416705}; };  // 2024-01-05 01:05:05 UTC
  ClockDialog dlg(w);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("ﾘｱﾙﾀｲﾏ設定"));
  EXPECT_EQ(Find<QLabel>(&dlg, "lblNowDate")->text(), QStringLiteral("24年01月05日"));
  EXPECT_EQ(Find<QLabel>(&dlg, "lblNowTime")->text(), QStringLiteral("01時05分05秒"));
  EXPECT_EQ(Find<QLabel>(&dlg, "lblSlot")->text(), QStringLiteral("ｽﾛｯﾄ3"));
  auto* timer = Find<QTimer>(&dlg, "tmTimer");
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 500);

  // The reply order is hour, minute, second, year, month, day: 23, 59, 1 becomes 23時59分01秒 and 99,
  // 12, 31 becomes 99年12月31日.
  dev.Fill("GetKobTime", {23, 59, 1, 99, 12, 31});
  Click(&dlg, "cmdRead");
  EXPECT_EQ(Find<QLabel>(&dlg, "lblKobDate")->text(), QStringLiteral("99年12月31日"));
  EXPECT_EQ(Find<QLabel>(&dlg, "lblKobTime")->text(), QStringLiteral("23時59分01秒"));

  // Cancelling the slot picker must leave the clock ticking and send nothing, so the call list
  // still holds just the earlier read.
  ui.slotPicker.ExpectCancel();
  Click(&dlg, "cmdSet");
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"GetKobTime"}));

  // Two slots are picked, so two SetKobTime calls must follow the one read.
  ui.slotPicker.ExpectOk({1, 3});
  script.ExpectMessage("", "");  // the result list
  Click(&dlg, "cmdSet");
  ASSERT_EQ(dev.Names(), (std::vector<std::string>{"GetKobTime", "SetKobTime", "SetKobTime"}));
  // Same field order as the read: 01:05:05 gives 1, 5, 5 and 2024-01-05 gives 24, 1, 5, with the
  // year as two digits.
  EXPECT_EQ(dev.calls()[1].args, (std::vector<std::int32_t>{1, 5, 5, 24, 1, 5}));
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("; ").toStdString();
  EXPECT_TRUE(dlg.isEnabled());
  EXPECT_TRUE(timer->isActive());
}

// Scripted device whose continuous exchanges call back into the test.
class SteppingDevice : public FakeDevice {
 public:
  std::function<void(int)> onExchange;
  // The base class records and answers the exchange first, then the callback gets a count starting
  // at 1. The callback runs while the dialog is still inside its exchange loop, so whatever it
  // does to the dialog re-enters it.
  std::int32_t ExecLoopback2() override {
    const std::int32_t r = FakeDevice::ExecLoopback2();
    if (onExchange) onExchange(++exchanges_);
    return r;
  }

 private:
  int exchanges_ = 0;
};

TEST_F(DeviceDialogs, LoopbackSingleAndContinuous) {
  LoopbackDialog dlg(w);
  dlg.show();
  EXPECT_TRUE(Find<QRadioButton>(&dlg, "optCommand_0")->isChecked());
  EXPECT_EQ(ui::TypingLimit(Find<QLineEdit>(&dlg, "txtIpAddr_0")), 3);
  Find<QLineEdit>(&dlg, "txtIpAddr_0")->setText("10");
  dev.Fill("ExecLoopback", {0xAA, 0xBB, 0xCC, 0x01, 0x02, 0x03});
  Click(&dlg, "cmdOk");
  // Index 1 is the second recorded call. The 10 typed in the first box is its first argument, and
  // the three boxes left alone arrive as 0.
  EXPECT_EQ(dev.calls().at(1).args, (std::vector<std::int32_t>{10, 0, 0, 0}));
  EXPECT_EQ(Find<QLabel>(&dlg, "lblCounter")->text(), "1");
  EXPECT_EQ(Find<QLabel>(&dlg, "lblMac")->text(), "AA BB CC 01 02 03");

  SteppingDevice stepping;  // installed over `dev` for the continuous test
  bool closeRefused = false;
  stepping.onExchange = [&](int n) {
    if (n == 2) {
      EXPECT_FALSE(Find<QAbstractButton>(&dlg, "cmdCancel")->isEnabled());
      // An accepted reject() would hide the dialog, so still being visible afterwards is the
      // evidence that closing was refused.
      dlg.reject();  // Esc while running
      closeRefused = dlg.isVisible();
    }
    // Choosing another command and pressing OK from within the fourth exchange ends the run, so no
    // fifth one is counted.
    if (n == 4) {
      Find<QRadioButton>(&dlg, "optCommand_2")->setChecked(true);
      Find<QAbstractButton>(&dlg, "cmdOk")->click();
    }
  };
  Find<QRadioButton>(&dlg, "optCommand_1")->setChecked(true);
  // Returns only when the run has ended, so the checks below need no waiting.
  Click(&dlg, "cmdOk");
  EXPECT_TRUE(closeRefused);
  // The count starts afresh for the run: 4, not 5 with the earlier single exchange added.
  EXPECT_EQ(Find<QLabel>(&dlg, "lblCounter")->text(), "4");
  EXPECT_EQ(stepping.Names().back(), "EndCom");
  EXPECT_TRUE(Find<QAbstractButton>(&dlg, "cmdCancel")->isEnabled());
  Click(&dlg, "cmdCancel");
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(DeviceDialogs, SecurityWindowMasksAndLogs) {
  // Selects the LAN route, which is why the calls expected below are StartLan, LSendReq and
  // EndLan.
  App().ConnIsLan = -1;
  w.Action("menuMainSecurity")->trigger();
  auto* win = w.findChild<SecurityWindow*>("frmSecurity");
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(App().WindowRegistry.IsWindowOpen(12));
  for (int k = 0; k < 4; ++k) {
    auto* box = w.findChild<QLineEdit*>(QStringLiteral("txtPass_%1").arg(k));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(ui::TypingLimit(box), 15);
  }
  for (int b = 0; b < 8; ++b) {
    auto* c = w.findChild<QCheckBox*>(QStringLiteral("chkLockBit_%1").arg(b));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isChecked());
    // Only bits 0 and 1 can be changed by the user; bits 2 to 7 stay checked and disabled.
    EXPECT_EQ(c->isEnabled(), b < 2) << b;
  }
  auto* tabs = Find<QTabWidget>(win, "stabSecurity");
  tabs->setCurrentIndex(1);
  // All eight boxes start checked, which is FF; clearing bit 0 leaves FE, expected both at offset
  // 17 of the request and in the log.
  Find<QCheckBox>(win, "chkLockBit_0")->setChecked(false);  // lock byte FE
  Find<QLineEdit>(win, "txtPass_2")->setText("s3cret");
  ui.slotPicker.ExpectOk({3});
  Click(win, "cmdSet_1");
  ASSERT_EQ(dev.Names(), (std::vector<std::string>{"StartLan", "LSendReq", "EndLan"}));
  EXPECT_EQ(dev.calls()[1].data.at(17), 0xFE);
  const QString log = Find<QPlainTextEdit>(win, "txtLog_1")->toPlainText();
  // Eight asterisks stand for a six-character password, so the log does not give away its length
  // either.
  EXPECT_TRUE(log.contains(QStringLiteral("Password: ********"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("LockMode: FE")));
  EXPECT_FALSE(log.contains(QStringLiteral("s3cret")));
  // Ctrl+A and Ctrl+C in the log: the whole log and a closing CR LF.
  auto* logBox = Find<QPlainTextEdit>(win, "txtLog_1");
  QTest::keyClick(logBox, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(logBox, Qt::Key_C, Qt::ControlModifier);
  const QString copied = QApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith(QStringLiteral(">>> ｺﾏﾝﾄﾞﾛｯｸ"))) << copied.toStdString();
  EXPECT_TRUE(copied.endsWith(QStringLiteral("R.C.: 0 (正常)\r\n"))) << copied.toStdString();
  // The password that worked is offered on the release tab.
  tabs->setCurrentIndex(2);
  EXPECT_EQ(Find<QLineEdit>(win, "txtPass_3")->text(), "s3cret");
  Click(win, "cmdClear_2");
  EXPECT_EQ(Find<QLineEdit>(win, "txtPass_3")->text(), "");
  // Becoming the active child again starts on the first tab.
  EXPECT_FALSE(win->Activated());
  EXPECT_EQ(tabs->currentIndex(), 0);

  // The journal window replaces it.
  OpenJournalWindow(w);
  EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(12));
  EXPECT_TRUE(App().WindowRegistry.IsWindowOpen(14));
}

TEST_F(DeviceDialogs, MenuItemsOpenTheModalDialogs) {
  for (const char* item : {"menuMainSetupTimer", "menuMainMaintLoop"}) {
    QString seen;
    // Runs inside the dialog's own event loop: note it and close it.
    QTimer::singleShot(0, &w, [&seen] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        seen = modal->objectName();
        static_cast<QDialog*>(modal)->reject();
      }
    });
    QAction* a = w.Action(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr);
    // An action that is explicitly disabled ignores trigger(), and no dialog would open.
    a->setEnabled(true);
    a->trigger();
    EXPECT_EQ(seen, QString::fromLatin1(std::string(item) == "menuMainSetupTimer" ? "frmTimerSetup" : "frmLoopback"));
  }
}

TEST_F(DeviceDialogs, SecurityWindowGoesWhenAnotherChildBecomesActive) {
  OpenSecurityWindow(w);
  ASSERT_TRUE(App().WindowRegistry.IsWindowOpen(12));
  OpenSecurityWindow(w);  // already open: brought forward, not doubled
  EXPECT_EQ(w.Mdi()->subWindowList().size(), 1);
  w.AddChild(new QWidget, 5);
  // Ordinary posted events go first, since they may be what queues a deletion. Deferred deletes
  // then have to be asked for by type, because no event loop is running here to carry them out.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(12));
  EXPECT_TRUE(App().WindowRegistry.IsWindowOpen(5));
}

TEST_F(DeviceDialogs, JournalWindowChecksNamesAndRequestsTransfer) {
  App().ini.SlotTable[3].itejun = 81;
  OpenJournalWindow(w);
  QWidget* win = w.findChild<QWidget*>("frmJournalOperation");
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(win->windowTitle(), QStringLiteral("ﾒﾝﾃﾅﾝｽ情報"));
  // The file dialog is answered through script, while message boxes are answered through
  // ui.dialogs. A path that does not exist is still accepted into the field; it is reported only
  // when the next button uses it.
  script.Expect(ui::DlgKind::OpenFile, "", "", {ui::DlgAnswer::Ok, QStringLiteral("/no/such/journal.bin")});
  Click(win, "cmdJnlOpe_0");
  EXPECT_EQ(Find<QLineEdit>(win, "txtJnlOpe_0")->text(), "/no/such/journal.bin");
  // The answer must be queued before the click, as the message box is raised and answered during
  // it.
  ui.dialogs.ExpectMessage(kAnswerOk);
  Click(win, "cmdJnlOpe_2");
  // "暗号ｼﾞｬｰﾅﾙﾌｧｲﾙが見つかりません。"
  EXPECT_EQ(ui.dialogs.messages().at(0).text,
            "\x88\xC3\x8D\x86\xBC\xDE\xAC\xB0\xC5\xD9\xCC\xA7\xB2\xD9\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC"
            "\x82\xB9\x82\xF1\x81\x42");
  ui.dialogs.ExpectMessage(kAnswerOk);
  Click(win, "cmdJnlOpe_3");
  // One call in all: the attempt with the missing file never reached the device.
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"CReqJournalTransmit"}));
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("; ").toStdString();
  Click(win, "cmdClose");
  // Carries out the window's deferred deletion, after which its registry entry must be gone.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(14));
}

}  // namespace
}  // namespace kiptel

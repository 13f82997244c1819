// The user information, copy, mismatch, notice and SNMP windows driven by
// object name, headless, with scripted message boxes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/snmp.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/keys/keyrules.h"
#include "app/services/qt/boxes/sheetwidgets.h"
#include "app/sheets/qt/mismatch_dlg.h"
#include "app/sheets/qt/slotcopy_dlg.h"
#include "app/sheets/qt/snmp_sheet.h"
#include "app/sheets/qt/sntp_sheet.h"
#include "app/sheets/sntp.h"
#include "app/sheets/qt/userinfo_dlg.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

// A missing child is reported by name, but the null pointer is still returned. Callers that
// dereference the result at once depend on the object name being right.
template <typename T>
T* Find(QObject* root, const QString& name) {
  T* w = root->findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name.toStdString();
  return w;
}

// ASSERT_NE leaves only this helper, so after a missing button the calling test carries on with
// its next line.
void Click(QObject* root, const QString& name) {
  auto* b = Find<QAbstractButton>(root, name);
  ASSERT_NE(b, nullptr);
  b->click();
}

class SharedDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    kiptel::Setup().Reset();
    // These three stores are reset one by one because they live outside both the application state
    // and the setup records.
    ProgramUserInfo() = {};
    ComNotice() = {};
    ProgramSnmpTabState() = {};
  }
  void TearDown() override {
    // A scripted answer that was never asked for fails the test here, so a dialog that should have
    // opened and did not is noticed.
    EXPECT_EQ(ui.dialogs.pending(), 0u);
    kiptel::Setup().Reset();
    ResetAppState();
  }
  testing::FakeUi ui;
};

TEST_F(SharedDialogs, UserInfoOkStoresCancelKeeps) {
  ui::InstallKeyRules();  // (the program's key rules, which the main window installs)
  ProgramUserInfo().iraiNo = "R1";
  {
    UserInfoDialog dlg;
    dlg.show();
    auto* box = Find<QLineEdit>(&dlg, "txtIraiNo");
    EXPECT_EQ(box->text(), "R1");
    box->setText("changed");
    QTest::keyClick(&dlg, Qt::Key_Escape);  // does nothing
    EXPECT_TRUE(dlg.isVisible());
    Click(&dlg, "cmdCancel");
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
  }
  // The text typed before the cancel never reached the store.
  EXPECT_EQ(ProgramUserInfo().iraiNo, "R1");
  {
    UserInfoDialog dlg;
    dlg.show();
    EXPECT_EQ(ui::TypingLimit(Find<QLineEdit>(&dlg, "txtDate_0")), 4);
    EXPECT_EQ(ui::TypingLimit(Find<QLineEdit>(&dlg, "txtDate_1")), 2);
    // The ASCII comma typed here is read back below as a full-width one.
    Find<QLineEdit>(&dlg, "txtFax_1")->setText(QStringLiteral("03,1234"));
    Find<QLineEdit>(&dlg, "txtDate_0")->setText(QStringLiteral("ab"));
    Click(&dlg, "cmdOk");
  }
  // The second dialog was filled from the store and OK wrote its boxes back, so R1 surviving shows
  // that it did not pick up the cancelled text.
  EXPECT_EQ(ProgramUserInfo().iraiNo, "R1");
  EXPECT_EQ(ProgramUserInfo().date[0], "ab");
  EXPECT_EQ(ui::FromCp932(ProgramUserInfo().party[1].fax), QStringLiteral("03，1234"));
}

TEST_F(SharedDialogs, MismatchListAndNotice) {
  cfgfile::ProtocolScanResult scan;
  // Entry 14 is the only one filled. It has to come out in the first row, under slot label 3 for
  // this model, with the second string in the file protocol column; the next row stays blank.
  scan.table[14] = {true, "BSC", "SDLC"};
  ProtocolMismatchDialog list(scan, kModelTq5160);
  EXPECT_EQ(Find<QLabel>(&list, "lblSlotNo_0")->text(), "3");
  EXPECT_EQ(Find<QLabel>(&list, "lblFileProtcol_0")->text(), "SDLC");
  EXPECT_EQ(Find<QLabel>(&list, "lblSlotNo_1")->text(), "");

  // The ticked pass comes last on purpose: it leaves ComNoticeOff at -1, which the check after the
  // loop relies on.
  for (bool tick : {false, true}) {
    ComNoticeDialog notice;
    notice.show();
    Find<QCheckBox>(&notice, "chkNext")->setChecked(tick);
    Click(&notice, "cmdOk");
    EXPECT_EQ(ComNotice().ComNoticeOff, tick ? -1 : 0);
  }
  EXPECT_FALSE(ShowComNoticeIfWanted(nullptr, true));  // silenced: no dialog
}

TEST_F(SharedDialogs, SlotCopyRefusesItselfThenCopies) {
  App().CurSlot = 1;
  App().AppTitle = "T";
  // A marker byte in slot 1. Seeing it at the same offset of slot 10 later proves that the record
  // was copied.
  kiptel::Setup().Record(1).ExtArea()[300] = 0x5A;
  CopyDialog dlg(true, -1);
  dlg.show();
  auto* dest = Find<QComboBox>(&dlg, "cboCopy_1");
  EXPECT_EQ(dest->count(), 13);
  EXPECT_FALSE(Find<QComboBox>(&dlg, "cboCopy_0")->isVisible());

  // The answer must be queued before the click, because the message box is answered while click()
  // is still running.
  ui.dialogs.ExpectMessage(kAnswerOk);
  dest->setCurrentIndex(1);  // the current slot
  Click(&dlg, "cmdOk");
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, GetErrMsg(20006));
  EXPECT_TRUE(dlg.isVisible());
  // A refused copy leaves the dialog open and the pick still counted as cancelled; only the
  // accepted copy below turns this to 0.
  EXPECT_EQ(App().PickCancelled, 1);

  // In this list the index matches the slot number, so index 10 is slot 10, which the status text
  // writes as A.
  dest->setCurrentIndex(10);
  Click(&dlg, "cmdOk");
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(App().PickCancelled, 0);
  EXPECT_EQ(kiptel::Setup().Record(10).ExtArea()[300], 0x5A);
  EXPECT_EQ(ui::FromCp932(ui.mainWindow.Status(2)), QStringLiteral("ｽﾛｯﾄ1→A OK"));
  EXPECT_EQ(ui.mainWindow.enabled, std::optional<bool>(true));
}

TEST_F(SharedDialogs, ChannelCopyListOnTq5130) {
  App().ModelKind = kModelTq5130;
  CopyDialog dlg(false, -1);
  dlg.show();
  EXPECT_EQ(Find<QComboBox>(&dlg, "cboCopy_1")->count(), 2);
  EXPECT_EQ(Find<QLabel>(&dlg, "lblCopy_1")->text(), QStringLiteral("ｺﾋﾟｰ先 ﾁｬﾈﾙ"));
  Find<QComboBox>(&dlg, "cboCopy_1")->setCurrentIndex(1);
  ui.dialogs.ExpectMessage(kAnswerOk);  // no current channel
  Click(&dlg, "cmdOk");
  EXPECT_EQ(ui.dialogs.messages().at(0).text, GetErrMsg(20005));
}

class SnmpWindows : public SharedDialogs {
 protected:
  void SetUp() override {
    // The base set-up resets the whole setup store and application state, so it has to run before
    // a slot is chosen and marked as loaded.
    SharedDialogs::SetUp();
    App().CurSlot = 2;
    kiptel::Setup().SlotLoaded[2] = kFlagSet;
    // The span is a view of slot 2's record, not a copy. Bytes a test writes here are what the
    // sheet reads, and what the sheet stores is seen through the same span.
    ext = kiptel::Setup().Record(2).ExtArea();
  }
  std::span<std::uint8_t> ext;
};

TEST_F(SnmpWindows, SheetShowsNormalisesAndStores) {
  // Odd non-zero values are used on purpose: showing the sheet must rewrite 7, 1 and 3 to 255 in
  // the record, not just display them as on.
  ext[kSnmpOffSwitch] = 7;
  ext[kSnmpOffPowerOnTrap] = 1;
  ext[kSnmpOffManagers] = 3;  // entry 1 enabled
  ext[kSnmpOffManagers + 1] = 10;
  SnmpSheet sheet;
  sheet.show();
  sheet.DispSnmpSheet();
  EXPECT_EQ(Find<QComboBox>(&sheet, "cboSnmp")->currentText(), QStringLiteral("有効"));
  EXPECT_EQ(Find<QComboBox>(&sheet, "cboPowerOnTrap")->currentText(), QStringLiteral("通知しない"));
  EXPECT_EQ(Find<QLineEdit>(&sheet, "txtSnmpIp_0")->text(), "10");
  EXPECT_EQ(Find<QLineEdit>(&sheet, "txtSnmpIp_1")->text(), "0");
  EXPECT_FALSE(Find<QComboBox>(&sheet, "cboSnmpNo_1")->isVisible());
  EXPECT_EQ(ext[kSnmpOffSwitch], 255);
  EXPECT_EQ(ext[kSnmpOffPowerOnTrap], 255);
  EXPECT_EQ(ext[kSnmpOffManagers], 255);

  auto* box = Find<QLineEdit>(&sheet, "txtSnmpIp_1");
  box->setFocus();
  box->selectAll();
  // 300 does not fit an address byte and is stored as 255. The offset is 2 because the entry
  // starts with its enable byte, so the first address box is at 1 and the second at 2.
  QTest::keyClicks(box, "300");
  EXPECT_EQ(ext[kSnmpOffManagers + 2], 255);
  EXPECT_EQ(kiptel::Setup().SlotModified[2], kFlagSet);

  // SNMP off: the manager controls are disabled and the byte is 0.
  auto* use = Find<QComboBox>(&sheet, "cboSnmp");
  use->setCurrentIndex(1);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
  // sends the signal itself.
  emit use->activated(1);
  EXPECT_EQ(ext[kSnmpOffSwitch], 0);
  EXPECT_FALSE(Find<QLineEdit>(&sheet, "txtSnmpIp_0")->isEnabled());
}

// The trap frame of the sheet shows its power-on choice, its detail button
// and its note; the trap entry controls kept hidden there leave no empty
// frame (a bar) behind, with SNMP on or off.
TEST_F(SnmpWindows, TrapFrameShowsNoEmptyFrame) {
  ext[kSnmpOffSwitch] = 255;
  SnmpSheet sheet;
  sheet.show();
  // Index 0 is SNMP on and index 1 is off, as in the sheet test above.
  for (int use : {0, 1}) {
    SCOPED_TRACE(use);
    auto* choice = Find<QComboBox>(&sheet, "cboSnmp");
    choice->setCurrentIndex(use);
    emit choice->activated(use);
    sheet.DispSnmpSheet();
    auto* trap = Find<QGroupBox>(&sheet, "fraSnmp_2");
    for (const QWidget* w : trap->findChildren<QWidget*>()) {
      // QLabel derives from QFrame, so labels pass this filter too. They are let through by the
      // label test below, since a label has no need of children.
      if (!w->isVisible() || (qobject_cast<const QGroupBox*>(w) == nullptr && qobject_cast<const QFrame*>(w) == nullptr))
        continue;
      bool holds = false;
      // One visible descendant at any depth is enough for the frame to count as filled.
      for (const QWidget* c : w->findChildren<QWidget*>()) holds = holds || c->isVisible();
      EXPECT_TRUE(holds || qobject_cast<const QLabel*>(w) != nullptr)
          << w->metaObject()->className() << " " << w->objectName().toStdString() << " shows empty";
    }
    for (const char* shown : {"cboPowerOnTrap", "cmdSnmp_5", "lblNote_1"})
      EXPECT_TRUE(trap->findChild<QWidget*>(QString::fromLatin1(shown))->isVisible()) << shown;
  }
}

TEST_F(SnmpWindows, TextButtonsStoreCutTexts) {
  ext[kSnmpOffSwitch] = 255;
  SnmpSheet sheet;
  sheet.show();
  sheet.DispSnmpSheet();
  // 200 double-byte characters: 127 of them are kept (254 bytes).
  std::string wide;
  // Each round adds one two-byte CP932 character, 400 bytes in all. The cut falls at 254 bytes, as
  // a 255th would split a character in half.
  for (int i = 0; i < 200; ++i) wide += "\x82\xA0";
  ui.dialogs.ExpectInput(wide);
  Click(&sheet, "cmdSnmp_1");
  // The byte at the start of the contact field holds the text length in bytes.
  EXPECT_EQ(ext[kSnmpOffContact], 254);
  EXPECT_EQ(ui::ToCp932(Find<QPlainTextEdit>(&sheet, "txtSnmp_1")->toPlainText()).size(), 254u);
  ASSERT_EQ(ui.dialogs.calls().size(), 1u);
  EXPECT_EQ(ui::FromCp932(ui.dialogs.calls()[0].input.title), QStringLiteral("連絡先入力"));
  EXPECT_EQ(kiptel::Setup().SlotModified[2], kFlagClear);

  // Cancel stores the previous text without its blanks.
  Find<QPlainTextEdit>(&sheet, "txtSnmp_0")->setPlainText(QStringLiteral("  dom  "));
  ui.dialogs.ExpectInput(std::nullopt);
  Click(&sheet, "cmdSnmp_0");
  // The seven characters with blanks shrink to the three of "dom", and both the stored length and
  // the box follow.
  EXPECT_EQ(ext[kSnmpOffDomain], 3);
  EXPECT_EQ(Find<QPlainTextEdit>(&sheet, "txtSnmp_0")->toPlainText(), "dom");
}

TEST_F(SnmpWindows, SheetCheckPicksTheFaultyEntry) {
  ext[kSnmpOffSwitch] = 255;
  // Entries lie kSnmpManagerSize bytes apart, so this is the enable byte of the second one.
  ext[kSnmpOffManagers + kSnmpManagerSize] = 255;  // entry 2 enabled, no address
  SnmpSheet sheet;
  sheet.show();
  sheet.DispSnmpSheet();
  EXPECT_EQ(sheet.Check(2), kResultSnmpManagerIncomplete);
  // The check also moves the entry selector to the entry at fault: entry 2 is index 1.
  EXPECT_EQ(Find<QComboBox>(&sheet, "cboSnmpNo_0")->currentIndex(), 1);
}

TEST_F(SnmpWindows, TrapDialogShowsDefaultPortAndRefusesIncompleteEntry) {
  ext[kSnmpOffTraps] = 255;  // trap entry 1 enabled, no address, port 0
  App().AppTitle = "T";
  SnmpTrapDialog dlg;
  dlg.show();
  EXPECT_EQ(Find<QLineEdit>(&dlg, "txtSnmpIp_8")->text(), "162");
  // The default is not only shown: port 0 is replaced by 162, the standard SNMP trap port, in the
  // record as well.
  EXPECT_EQ(GetLE16(ext, kSnmpOffTraps + kSnmpTrapPort), 162);
  ui.dialogs.ExpectMessage(kAnswerOk);
  Click(&dlg, "cmdOk");
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(ui.dialogs.messages().at(0).text, GetErrMsg(kResultSnmpTrapIncomplete));
  auto* enable = Find<QComboBox>(&dlg, "cboSnmpEnb_1");
  enable->setCurrentIndex(1);
  emit enable->activated(1);
  // With the entry disabled its missing address no longer matters, so the next OK closes the
  // dialog.
  EXPECT_EQ(ext[kSnmpOffTraps], 0);
  Click(&dlg, "cmdOk");
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(SnmpWindows, SntpSheetShowsLimitsAndTidiesDays) {
  ext[kSntpOffSwitch] = 255;
  ext[kSntpOffServer] = 10;
  ext[kSntpOffServer + 3] = 1;
  ext[kSntpOffSamples] = 0;
  ext[kSntpOffWait] = 61;
  // The hour is kept as two decimal digits in hex form: 0x25 reads as hour 25, is shown as 23 and
  // is written back as 0x23.
  ext[kSntpOffHour] = 0x25;
  const std::uint8_t days[5] = {0x15, 0, 0x03, 0x15, 0x01};
  for (int k = 0; k < 5; ++k) ext[kSntpOffDays + static_cast<std::size_t>(k)] = days[k];
  SntpSheet sheet;
  sheet.show();
  sheet.DispSntpSheet();
  EXPECT_EQ(Find<QLineEdit>(&sheet, "txtSntpIp_4")->text(), "123");
  EXPECT_EQ(GetLE16(ext, kSntpOffPort), 123);
  EXPECT_EQ(Find<QComboBox>(&sheet, "cboSntpNum_0")->currentText(), "1");
  // Unlike the wait time, which is cut from 61 to 60 in the record too, a sample count of 0 is
  // shown as 1 while the record keeps its 0.
  EXPECT_EQ(ext[kSntpOffSamples], 0);
  EXPECT_EQ(Find<QComboBox>(&sheet, "cboSntpNum_1")->currentText(), "60");
  EXPECT_EQ(ext[kSntpOffWait], 60);
  EXPECT_EQ(Find<QComboBox>(&sheet, "cboSntpTime_0")->currentText(), "23");
  EXPECT_EQ(ext[kSntpOffHour], 0x23);
  EXPECT_FALSE(Find<QWidget>(&sheet, "cmdDebug")->isVisible());

  EXPECT_EQ(sheet.Check(2), 0);
  // The days end up in ascending order with the second 0x15 dropped. Zero means an unused place,
  // shown as "--", and such places move to the end.
  const std::uint8_t sorted[5] = {0x01, 0x03, 0x15, 0, 0};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(ext[kSntpOffDays + static_cast<std::size_t>(k)], sorted[k]) << k;
  EXPECT_EQ(Find<QComboBox>(&sheet, "cboSntpDay_3")->currentText(), "--");

  auto* port = Find<QLineEdit>(&sheet, "txtSntpIp_4");
  port->setFocus();
  port->selectAll();
  // 40000 is stored as 32767, the largest signed 16-bit value.
  QTest::keyClicks(port, "40000");
  EXPECT_EQ(GetLE16(ext, kSntpOffPort), 32767);
  EXPECT_EQ(kiptel::Setup().SlotModified[2], kFlagSet);
}

TEST_F(SnmpWindows, SntpOffDisablesInputs) {
  // Here 1 counts as off and is rewritten to 0, whereas the SNMP switch above turned 7 into 255.
  ext[kSntpOffSwitch] = 1;
  SntpSheet sheet;
  sheet.show();
  sheet.DispSntpSheet();
  EXPECT_EQ(Find<QComboBox>(&sheet, "cboSntp")->currentText(), QStringLiteral("無効"));
  EXPECT_EQ(ext[kSntpOffSwitch], 0);
  EXPECT_FALSE(Find<QLineEdit>(&sheet, "txtSntpIp_0")->isEnabled());
  EXPECT_FALSE(Find<QComboBox>(&sheet, "cboSntpDay_4")->isEnabled());
}

}  // namespace
}  // namespace kiptel

// The package password dialogs driven by object name, offscreen, with every
// message box scripted.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/zgpkg/pass.h"
#include "app/zgpkg/qt/passdlg.h"
#include "app/zgpkg/record.h"

namespace kiptel {
namespace {

using ui::DialogScript;

// Drives the password dialog with typed keys, inserted text and button clicks, then compares the
// boxes, the dialog result and the stored passwords. The dialog takes its text from the slot's
// entry in App().ZgCryptState and OK writes it back there, so the fixture resets the application
// and package state before and after each test. Message boxes are answered by a script, which must
// be set up before the click that raises them.
class ZgPassDialogGui : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAppState();
    ZgPkgReset();
  }
  void TearDown() override {
    ResetAppState();
    ZgPkgReset();
  }
  static QLineEdit* Box(QDialog& d, int i) {
    return d.findChild<QLineEdit*>(QString::fromStdString(ControlName("PassText", i)));
  }
  static void Click(QDialog& d, const char* name) { d.findChild<QAbstractButton*>(name)->click(); }
};

TEST_F(ZgPassDialogGui, TypingFiltersAndMasks) {
  ZgPassDialog d(ZgPassKind::Auth, 2);
  d.show();
  QLineEdit* box = Box(d, 0);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->echoMode(), QLineEdit::Password);
  // Six keys, of which the blank and the quote are dropped: four characters stay and the cursor
  // ends behind them.
  QTest::keyClicks(box, "ab c\"d");
  EXPECT_EQ(box->text(), "abcd");
  EXPECT_EQ(box->cursorPosition(), 4);
  box->clear();
  box->insert("pa ss wo rd");  // a paste
  EXPECT_EQ(box->text(), "password");
  box->clear();
  QTest::keyClicks(box, "1234567890123456");
  EXPECT_EQ(box->text().size(), kZgPassMax);
  EXPECT_EQ(d.windowTitle(), ui::FromCp932(PassDialogTexts(ZgPassKind::Auth).caption));
  EXPECT_EQ(d.findChild<QGroupBox*>("PassFrame")->title(), ui::FromCp932(PassDialogTexts(ZgPassKind::Auth).frame));
}

TEST_F(ZgPassDialogGui, OkChecksLengthThenRepeatThenStores) {
  App().CurSlot = 4;
  ZgPassDialog d(ZgPassKind::Access, 4);
  d.show();
  const QString title = ui::FromCp932(App().AppTitle);
  DialogScript script;
  // The boxes must come in this order: seven characters against eight fail on length, 12345679
  // against 12345678 fails on the repeat, and the third OK raises no box.
  script.ExpectMessage(ui::FromCp932(kZgPassLengthMsg), title).ExpectMessage(ui::FromCp932(kZgPassMismatchMsg), title);
  Box(d, 0)->setText("1234567");
  Box(d, 1)->setText("12345678");
  Click(d, "cmdOK");
  EXPECT_TRUE(d.isVisible());
  Box(d, 0)->setText("12345679");
  Click(d, "cmdOK");
  EXPECT_TRUE(d.isVisible());
  Box(d, 0)->setText("12345678");
  Click(d, "cmdOK");
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join("; ").toStdString();
  EXPECT_EQ(App().ZgCryptState[4].AccessPw, "12345678");
  EXPECT_EQ(App().ZgCryptState[4].AuthPw, "");
}

TEST_F(ZgPassDialogGui, ExistingPasswordShowsAndCancelKeepsIt) {
  // Stored before the dialog is built, since both boxes start with the slot's password.
  App().ZgCryptState[1].AuthPw = "oldpass99";
  {
    ZgPassDialog d(ZgPassKind::Auth, 1);
    d.show();
    EXPECT_EQ(Box(d, 0)->text(), "oldpass99");
    EXPECT_EQ(Box(d, 1)->text(), "oldpass99");
    Box(d, 0)->setText("newpass99");
    Click(d, "cmdCAN");
    EXPECT_EQ(d.result(), QDialog::Rejected);
  }
  EXPECT_EQ(App().ZgCryptState[1].AuthPw, "oldpass99");
  ZgPassDialog again(ZgPassKind::Auth, 1);
  again.show();
  // Nothing was retyped: the two prefilled boxes agree, so OK passes the checks and the password
  // stays the same.
  Click(again, "cmdOK");
  EXPECT_EQ(again.result(), QDialog::Accepted);
  EXPECT_EQ(App().ZgCryptState[1].AuthPw, "oldpass99");
}

}  // namespace
}  // namespace kiptel

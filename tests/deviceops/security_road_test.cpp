// The security window as a user meets it: the menu item on the real main
// window, the window's tabs, boxes and buttons pressed with a user's hands,
// the real LAN library and the device simulator's security answers. Each
// answer shows in the window's log as its result line: 0 正常, 50 no
// password registered, 51 wrong password, 52 password setting while
// locked; the state tab shows the lock bits the device holds, its read
// leaving the focus in the log. Over the serial line the menu item is off:
// the request goes over the LAN only.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/program_road.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::ChooseMenu;
using testing::ChooseTab;
using testing::Click;
using testing::ClickInto;
using testing::PressKey;
using testing::Road;
using Bytes = std::vector<std::uint8_t>;

constexpr int kSlot = 3;

class SecurityRoad : public testing::ProgramRoad {
 protected:
  SecurityRoad() : ProgramRoad({"security_road", {}}) {}

  QWidget* Win() { return W().findChild<QWidget*>("frmSecurity"); }
  QTabWidget* Tabs() { return Win()->findChild<QTabWidget*>("stabSecurity"); }
  // The security window of the slot, opened through the menus.
  void Open() {
    ASSERT_TRUE(ChooseMenu(W(), QString("menuSlotCheck_%1").arg(kSlot)));
    ASSERT_TRUE(ChooseMenu(W(), "menuMainSecurity"));
    ASSERT_NE(Win(), nullptr);
    ASSERT_TRUE(Win()->isVisible());
  }
  // Password box `box` holds `text`, typed over what it held.
  void Enter(int box, const QString& text) {
    auto* e = Win()->findChild<QLineEdit*>(QString("txtPass_%1").arg(box));
    ASSERT_TRUE(ClickInto(e));
    PressKey(Qt::Key_A, Qt::ControlModifier);
    PressKey(Qt::Key_Delete);
    testing::Type(text);
    ASSERT_EQ(e->text(), text);
  }
  // The request of tab `tab` (設定 or 読込), the slot confirmed: the log's
  // lines that it added.
  QStringList Request(int tab) {
    EXPECT_TRUE(ChooseTab(Tabs(), tab));
    auto* log = Win()->findChild<QPlainTextEdit*>(QString("txtLog_%1").arg(tab));
    const qsizetype before = log->toPlainText().isEmpty() ? 0 : log->toPlainText().split('\n').size();
    picker_.ExpectOk({kSlot});
    EXPECT_TRUE(Click(Win(), QString("cmdSet_%1").arg(tab)));
    return log->toPlainText().split('\n').mid(before);
  }
  // The lock bits the state tab shows.
  int ShownLockBits() {
    int bits = 0;
    for (int i = 0; i < 8; ++i)
      if (Win()->findChild<QCheckBox*>(QString("chkLockBit_%1").arg(8 + i))->isChecked()) bits |= 1 << i;
    return bits;
  }
  std::map<std::string, Bytes>& Unit() { return sim.memory(kSlot).values; }
};

const QString kOk = QStringLiteral("R.C.: 0 (正常)");
const QString kNoPassword = QStringLiteral("R.C.: 50 (パスワード未登録)");
const QString kWrongPassword = QStringLiteral("R.C.: 51 (パスワード不正)");
const QString kLocked = QStringLiteral("R.C.: 52 (ロック中パスワード設定)");

TEST_P(SecurityRoad, EachAnswerShowsInTheLog) {
  if (!lan_) {
    // The serial line: the item is there and off, nothing is sent.
    QAction* item = W().Action(QStringLiteral("menuMainSecurity"));
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isVisible());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(sim.log().empty());
    return;
  }
  ASSERT_NO_FATAL_FAILURE(Open());

  // A lock before any password was registered: 50.
  ASSERT_TRUE(ChooseTab(Tabs(), 1));
  ASSERT_NO_FATAL_FAILURE(Enter(2, "abc123"));
  EXPECT_TRUE(Request(1).contains(kNoPassword));
  EXPECT_EQ(Unit()["security:lock"], Bytes{0});

  // The first password (no old one).
  ASSERT_TRUE(ChooseTab(Tabs(), 0));
  ASSERT_NO_FATAL_FAILURE(Enter(1, "abc123"));
  EXPECT_TRUE(Request(0).contains(kOk));
  EXPECT_EQ(Unit()["security:password"], (Bytes{'a', 'b', 'c', '1', '2', '3'}));

  // A lock with another password: 51; with the password: the reset
  // request stays open (bit 1 cleared, the reserved bits set: FD).
  ASSERT_TRUE(ChooseTab(Tabs(), 1));
  ASSERT_NO_FATAL_FAILURE(Enter(2, "wrong1"));
  EXPECT_TRUE(Request(1).contains(kWrongPassword));
  EXPECT_EQ(Unit()["security:lock"], Bytes{0});
  auto* reset = Win()->findChild<QCheckBox*>("chkLockBit_1");
  ASSERT_TRUE(ClickInto(reset));
  PressKey(Qt::Key_Space);
  ASSERT_FALSE(reset->isChecked());
  ASSERT_NO_FATAL_FAILURE(Enter(2, "abc123"));
  const QStringList locked = Request(1);
  EXPECT_TRUE(locked.contains(kOk)) << locked.join('|').toStdString();
  EXPECT_TRUE(locked.contains(QStringLiteral("LockMode: FD")));
  EXPECT_EQ(Unit()["security:lock"], Bytes{0xFD});

  // A new password while locked: 52, the password stays.
  ASSERT_TRUE(ChooseTab(Tabs(), 0));
  ASSERT_NO_FATAL_FAILURE(Enter(0, "abc123"));
  ASSERT_NO_FATAL_FAILURE(Enter(1, "xyz789"));
  EXPECT_TRUE(Request(0).contains(kLocked));
  EXPECT_EQ(Unit()["security:password"], (Bytes{'a', 'b', 'c', '1', '2', '3'}));

  // The state as the device holds it.
  const QStringList state = Request(3);
  EXPECT_TRUE(state.contains(kOk)) << state.join('|').toStdString();
  EXPECT_TRUE(state.contains(QStringLiteral("LockMode: FD")));
  EXPECT_EQ(ShownLockBits(), 0xFD);

  // The release, and the state again.
  ASSERT_TRUE(ChooseTab(Tabs(), 2));
  ASSERT_NO_FATAL_FAILURE(Enter(3, "abc123"));
  EXPECT_TRUE(Request(2).contains(kOk));
  EXPECT_EQ(Unit()["security:lock"], Bytes{0});
  EXPECT_TRUE(Request(3).contains(QStringLiteral("LockMode: 00")));

  // The device told to answer 50, 51 or 52 to whatever comes: the state
  // read shows the refusal and no lock bits.
  for (const auto& [answer, line] : {std::pair{50, kNoPassword}, std::pair{51, kWrongPassword}, std::pair{52, kLocked}}) {
    SCOPED_TRACE(answer);
    Unit()["security:lock"] = {0x03};
    Unit()["security:answer"] = {static_cast<std::uint8_t>(answer)};
    const QStringList refused = Request(3);
    EXPECT_TRUE(refused.contains(line)) << refused.join('|').toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("LockMode: 00")));
    EXPECT_EQ(ShownLockBits(), 0);
  }
  Unit().erase("security:answer");
  EXPECT_TRUE(Request(3).contains(QStringLiteral("LockMode: 03")));
  EXPECT_EQ(ShownLockBits(), 0x03);
}

// A character the request (CP932) cannot carry, typed or pasted into a
// password box, is not taken: each box keeps what it showed, and the device
// receives the password as the box shows it.
TEST_P(SecurityRoad, PasswordBoxesTakeOnlyWhatTheRequestCarries) {
  if (!lan_) GTEST_SKIP() << "the window works over the LAN only";
  ASSERT_NO_FATAL_FAILURE(Open());
  // Characters CP932 lacks: an emoji, a character outside the JIS sets,
  // the euro sign, a Latin letter with an accent.
  const char* const lacking[] = {"😀", "𠮷", "€", "é"};
  const int tabOfBox[4] = {0, 0, 1, 2};
  for (int box = 0; box < 4; ++box) {
    ASSERT_TRUE(ChooseTab(Tabs(), tabOfBox[box]));
    auto* e = Win()->findChild<QLineEdit*>(QString("txtPass_%1").arg(box));
    for (const char* c : lacking) {
      SCOPED_TRACE(std::to_string(box) + " " + c);
      const QString ch = QString::fromUtf8(c);
      ASSERT_NO_FATAL_FAILURE(Enter(box, "pw"));
      EXPECT_TRUE(testing::Type(ch + "1"));
      EXPECT_TRUE(testing::Paste(ch + "x" + ch, testing::PasteWay::CtrlV));
      EXPECT_TRUE(testing::Paste("y" + ch, testing::PasteWay::ShiftInsert));
      EXPECT_EQ(e->text(), "pw1xy");
    }
  }

  // The first password, typed and pasted with lacking characters: the
  // device keeps the one the box shows, and a lock with it is taken.
  ASSERT_TRUE(ChooseTab(Tabs(), 0));
  ASSERT_NO_FATAL_FAILURE(Enter(0, ""));
  ASSERT_NO_FATAL_FAILURE(Enter(1, "new"));
  EXPECT_TRUE(testing::Type(QString::fromUtf8("😀pw")));
  EXPECT_TRUE(testing::Paste(QString::fromUtf8("€12"), testing::PasteWay::CtrlV));
  ASSERT_EQ(Win()->findChild<QLineEdit*>("txtPass_1")->text(), "newpw12");
  EXPECT_TRUE(Request(0).contains(kOk));
  EXPECT_EQ(Unit()["security:password"], (Bytes{'n', 'e', 'w', 'p', 'w', '1', '2'}));
  ASSERT_TRUE(ChooseTab(Tabs(), 1));
  ASSERT_NO_FATAL_FAILURE(Enter(2, "newpw"));
  EXPECT_TRUE(testing::Paste(QString::fromUtf8("1𠮷2"), testing::PasteWay::CtrlV));
  const QStringList locked = Request(1);
  EXPECT_TRUE(locked.contains(kOk)) << locked.join('|').toStdString();
}

// The window opens with the focus on the box the user fills first, the old
// password, and Tab takes the controls as the screen shows them: both
// passwords, the log, the tab's buttons below them, 閉じる, then the tab bar
// and round to the old password.
TEST_P(SecurityRoad, OpensOnTheFirstPasswordAndTabGoesDownTheWindow) {
  if (!lan_) GTEST_SKIP() << "the window works over the LAN only";
  ASSERT_NO_FATAL_FAILURE(Open());
  const auto focus = [] {
    QWidget* f = testing::ReadyKeyTarget();
    return f != nullptr ? f->objectName() : QStringLiteral("(nothing)");
  };
  ASSERT_EQ(focus(), "txtPass_0");
  const QStringList want = {"txtPass_1", "txtLog_0", "cmdSet_0", "cmdClear_0", "cmdClose", "qt_tabwidget_tabbar",
                            "txtPass_0"};
  QStringList reached;
  for (qsizetype i = 0; i < want.size(); ++i) {
    ASSERT_TRUE(PressKey(Qt::Key_Tab));
    reached << focus();
  }
  EXPECT_EQ(reached, want) << reached.join(" > ").toStdString();
}

// The lock state read (読込 on ｺﾏﾝﾄﾞﾛｯｸ状態参照), done, refused by the unit or
// given up in the slot picker, leaves the focus in the log that shows it,
// not on 読込, and the next Enter keeps the window and the log as they are.
TEST_P(SecurityRoad, TheStateReadLeavesTheFocusInItsLog) {
  if (!lan_) GTEST_SKIP() << "the window works over the LAN only";
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_TRUE(ChooseTab(Tabs(), 3));
  auto* log = Win()->findChild<QPlainTextEdit*>("txtLog_3");
  const struct {
    const char* name;
    int answer;  // the unit's answer to whatever comes (0: its own)
    bool givenUp;
    QString said;  // a line the read adds to the log ("": none)
  } cases[] = {
      {"read", 0, false, kOk},
      {"refused by the unit", 51, false, kWrongPassword},
      {"given up in the picker", 0, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.answer != 0) Unit()["security:answer"] = {static_cast<std::uint8_t>(c.answer)};
    const QString before = log->toPlainText();
    if (c.givenUp) {
      picker_.ExpectCancel();
    } else {
      picker_.ExpectOk({kSlot});
    }
    ASSERT_TRUE(Click(Win(), "cmdSet_3"));
    Unit().erase("security:answer");
    const QStringList added = log->toPlainText().mid(before.size()).split('\n');
    EXPECT_TRUE(c.said.isEmpty() ? log->toPlainText() == before : added.contains(c.said))
        << added.join('|').toStdString();
    QWidget* focus = testing::ReadyKeyTarget();
    ASSERT_NE(focus, nullptr) << testing::NoKeyTarget().toStdString();
    // (Enter on 読込 would read again, its picker unanswered)
    ASSERT_EQ(focus, log) << "the focus is on " << testing::hands_detail::Named(focus).toStdString();
    const QString shown = log->toPlainText();
    ASSERT_TRUE(PressKey(Qt::Key_Return));
    ASSERT_TRUE(Win() != nullptr && Win()->isVisible()) << "Enter closed the window";
    EXPECT_EQ(log->toPlainText(), shown);
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, SecurityRoad, ::testing::Values(Road{"lan", true}, Road{"serial", false}),
                         [](const ::testing::TestParamInfo<Road>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

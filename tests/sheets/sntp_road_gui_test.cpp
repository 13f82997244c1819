// The SNTP sheet's display corrections on the real main window with a
// user's hands: a slot whose stored SNTP values lie outside the sheet's
// ranges, shown in its editor, holds the values the sheet shows, and the
// slot is marked modified as after any other correction of a display. The
// Zengin editors' variant keeps a port of 0 and a count or wait of 0.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/sntp.h"
#include "tests/support/editor_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using testing::ChooseMenu;
using testing::ChooseTab;
using testing::Click;

struct Case {
  const char* name;
  std::int32_t code;  // the slot's protocol
  const char* tabs;
  // What the sheet shows and the record then holds.
  const char* port;
  std::uint16_t storedPort;
  const char* count;  // "" no choice
  std::uint8_t storedCount;
  const char* wait;
  std::uint8_t storedWait;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SntpCorrections : public testing::EditorRoad<Case> {
 protected:
  QWidget* OpenTheEditor() {
    EXPECT_TRUE(kiptel::testing::ChooseSlot(W(), Slot()));
    EXPECT_TRUE(ChooseMenu(W(), "menuMainSetupEdit"));
    QApplication::processEvents();
    return Editor();
  }
};

TEST_P(SntpCorrections, TheShownValuesAreStoredAndTheSlotMarked) {
  const Case& c = GetParam();
  // The TQ-5160 shows the SNTP sheet.
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, c.code));
  Run([&] {
    QWidget* ed = OpenTheEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(ChooseMenu(W(), "menuDataDefault"));
    ASSERT_TRUE(Click(ed, "cmdClose"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Editor(), nullptr) << "the editor closes";

    // Stored meanwhile (as a device or a file may hold them): SNTP use 1,
    // server 10.0.0.1 with port 0, hour 0x25, minute 0x61, a day 0x45,
    // sampling count 200 and response wait 61 (the second case: 0 and 0).
    auto ext = kiptel::Setup().Record(Slot()).ExtArea();
    ext[kSntpOffSwitch] = 1;
    ext[kSntpOffServer] = 10;
    ext[kSntpOffServer + 3] = 1;
    ext[kSntpOffPort] = ext[kSntpOffPort + 1] = 0;
    ext[kSntpOffHour] = 0x25;
    ext[kSntpOffMinute] = 0x61;
    ext[kSntpOffDays] = 0x45;
    ext[kSntpOffSamples] = c.storedCount == 0 ? 0 : 200;
    ext[kSntpOffWait] = c.storedWait == 0 ? 0 : 61;
    Modified() = kFlagClear;

    ed = OpenTheEditor();
    ASSERT_NE(ed, nullptr);
    QTabWidget* tabs = Tabs(ed, c.tabs);
    int sntp = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == QStringLiteral("SNTP")) sntp = i;
    ASSERT_TRUE(ChooseTab(tabs, sntp));
    const auto list = [&](const char* name) { return ed->findChild<QComboBox*>(name)->currentText(); };
    EXPECT_EQ(list("cboSntp"), QStringLiteral("無効"));
    EXPECT_EQ(ed->findChild<QLineEdit*>("txtSntpIp_4")->text(), QString::fromLatin1(c.port));
    EXPECT_EQ(list("cboSntpNum_0"), QString::fromLatin1(c.count));
    EXPECT_EQ(list("cboSntpNum_1"), QString::fromLatin1(c.wait));
    EXPECT_EQ(list("cboSntpTime_0"), "23");
    EXPECT_EQ(list("cboSntpTime_1"), "59");
    EXPECT_EQ(list("cboSntpDay_0"), "31");

    EXPECT_EQ(ext[kSntpOffSwitch], 0);
    EXPECT_EQ(GetLE16(ext, kSntpOffPort), c.storedPort);
    EXPECT_EQ(ext[kSntpOffHour], 0x23);
    EXPECT_EQ(ext[kSntpOffMinute], 0x59);
    EXPECT_EQ(ext[kSntpOffDays], 0x31);
    EXPECT_EQ(ext[kSntpOffSamples], c.storedCount);
    EXPECT_EQ(ext[kSntpOffWait], c.storedWait);
    EXPECT_EQ(Modified(), kFlagSet) << "the corrections do not mark the slot";
  });
}

// SNTP 有効 chosen and the server's address typed, then a click behind the
// first character of its first and of its second box and a digit typed:
// the digit replaces the box's whole text, as a box of the sheet selects
// its whole text however it gets the focus (where before the click took
// back the selection the focus had made, and the digit went in beside the
// text). Tab on into the third box selects its text.
TEST_P(SntpCorrections, AClickIntoAnAddressBoxSelectsItsWholeText) {
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, GetParam().code));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    auto* use = ed->findChild<QComboBox*>(QStringLiteral("cboSntp"));
    ASSERT_TRUE(kiptel::testing::ShowTabOf(use));
    ASSERT_TRUE(kiptel::testing::ChooseItem(use, 0));
    QLineEdit* boxes[3] = {};
    for (int i = 0; i < 3; ++i) {
      boxes[i] = ed->findChild<QLineEdit*>(QStringLiteral("txtSntpIp_%1").arg(i));
      ASSERT_NE(boxes[i], nullptr);
      ASSERT_TRUE(kiptel::testing::TypeInto(boxes[i], QString::number(10 * (i + 1))));
    }
    for (QLineEdit* box : {boxes[0], boxes[1]}) {
      SCOPED_TRACE(box->objectName().toStdString());
      ASSERT_TRUE(kiptel::testing::ClickIntoText(box, 1));
      ASSERT_TRUE(kiptel::testing::Type(QStringLiteral("4")));
      EXPECT_EQ(box->text(), QStringLiteral("4"));
    }
    ASSERT_TRUE(kiptel::testing::PressKey(Qt::Key_Tab));
    EXPECT_TRUE(boxes[2]->hasFocus());
    EXPECT_EQ(boxes[2]->selectedText(), QStringLiteral("30"));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Editors, SntpCorrections,
    ::testing::Values(Case{"BSC", 0, "stabSetup", "123", 123, "10", 10, "60", 60},
                      Case{"BSC_unset_count", 0, "stabSetup", "123", 123, "1", 0, "30", 0},
                      Case{"X25_4CH", 5, "stabSetupX25", "123", 123, "10", 10, "60", 60},
                      Case{"Ztcp", 8, "stabSetup", "0", 0, "10", 10, "60", 60},
                      Case{"Ztcp_unset_count", 8, "stabSetup", "0", 0, "", 0, "", 0}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kiptel

// Where a click into a box of a setup editor leaves the caret, on the demo
// unit read from the device simulator through the real main window: each
// box does as its own rule says as it gets the focus.
//   - the boxes that select nothing of their own (the X.25 editor's 通信
//     sheets, the MU editor's communication sheets and the GARP resend
//     timer of its MCU sheet, the Zengin TCP/IP editor's ﾃﾞｰﾀ編集 timers and
//     通信(2), the LAPB editor's 通信 sheets) keep the caret where the click
//     put it: a digit typed after a click behind the first character goes
//     in there, and a click of the middle button (under X:
//     scripts/screenshots.sh runs this program under Xvfb) pastes there and
//     leaves nothing selected;
//   - the boxes that select their whole text as they get the focus (the
//     network sheets, the MCU sheet's monitoring boxes, the Zengin TCP/IP
//     editor's addresses, the 通信 sheets of the "B改半二重" and SDLC
//     editors, the SNMP sheet's addresses) do so on a click too: the digit
//     typed replaces the text;
//   - Tab into any of them selects the whole text, as in every box.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/setupdata/record.h"
#include "app/setupdata/slot_state.h"
#include "tests/devsim/devsim.h"
#include "tests/support/program_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

constexpr int kSlotX25 = 5;

class FocusSelectDemo : public testing::ProgramRoad {
 protected:
  FocusSelectDemo() : ProgramRoad({"focusselect", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  // The definition files installed beside the program.
  void WriteProgramFiles() override { kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path); }
  // The setup editor of `slot`, through the slot menu and the setup menu.
  QWidget* EditorOf(int slot) {
    SelectSlot(slot);
    if (ActiveChild() == nullptr) Trigger("menuMainSetupEdit");
    QApplication::processEvents();
    return ActiveChild();
  }
  // The box `name` of the editor of `slot` shown on its sheet, with CH1
  // chosen in the sheet's channel list `channel` where it has one.
  QLineEdit* BoxOf(int slot, const char* name, const char* channel) {
    QWidget* editor = EditorOf(slot);
    auto* box = editor != nullptr ? editor->findChild<QLineEdit*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(box, nullptr) << name;
    if (box == nullptr || !testing::ShowTabOf(box)) return nullptr;
    if (channel != nullptr) {
      auto* list = editor->findChild<QComboBox*>(QString::fromLatin1(channel));
      if (!testing::ChooseItem(list, 0)) return nullptr;
    }
    return box;
  }
};

// What `typed` put at `place` of `text` gives.
QString Inserted(const QString& text, int place, const QString& typed) {
  return text.left(place) + typed + text.mid(place);
}

// The own and the partner address of 通信(1) of the X.25 slot, CH1: a
// click behind the first character of the text and a digit typed put the
// digit there, in the box, in CH1's cell and in the record at once, with
// no message (where before the click selected the whole text and the digit
// replaced it: "3" clicked behind and 4 typed stored 4). Under X a click of
// the middle button pastes there and selects nothing. Tab from the first
// into the second selects the second's whole text.
TEST_P(FocusSelectDemo, AClickIntoAnX25AddressLeavesTheCaretWhereItClicked) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice({kSlotX25}));
  ui::DialogScript script;  // no message is expected
  QLineEdit* own = BoxOf(kSlotX25, "txtX25ComData_0", "cboX25Ch");
  ASSERT_NE(own, nullptr);
  auto* partner = ActiveChild()->findChild<QLineEdit*>(QStringLiteral("txtX25ComData_1"));
  auto* grid = ActiveChild()->findChild<QTableWidget*>(QStringLiteral("grdComDataX25"));
  ASSERT_TRUE(partner != nullptr && grid != nullptr);
  const auto stored = [](std::size_t offset) {
    return static_cast<int>(std::as_const(kiptel::Setup()).Record(kSlotX25).ChImage(0)[offset]);
  };
  const auto cell = [grid](const QLineEdit* box) {
    const QTableWidgetItem* item = grid->item(box->property("kiptelCellRow").toInt(), 1);
    return item != nullptr ? item->text() : QStringLiteral("(no cell)");
  };

  struct Address {
    QLineEdit* box;
    std::size_t offset;  // in CH1's image
  };
  for (const Address& a : {Address{own, 82}, Address{partner, 84}}) {
    SCOPED_TRACE(a.box->objectName().toStdString());
    const QString was = a.box->text();
    ASSERT_EQ(was.size(), 1) << "the demo unit's address, of one digit";
    ASSERT_TRUE(testing::ClickIntoText(a.box, 1));
    ASSERT_TRUE(testing::Type(QStringLiteral("4")));
    const QString now = Inserted(was, 1, QStringLiteral("4"));
    EXPECT_EQ(a.box->text(), now);
    EXPECT_EQ(cell(a.box), now);
    EXPECT_EQ(stored(a.offset), now.toInt());
  }

  // Tab, from the own address into the partner's, selects its whole text,
  // as Tab does in every box.
  ASSERT_TRUE(testing::ClickIntoText(own, 0));
  ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
  EXPECT_TRUE(partner->hasFocus());
  EXPECT_EQ(partner->selectedText(), partner->text());

  if (QGuiApplication::clipboard()->supportsSelection()) {
    SCOPED_TRACE("the middle button");
    ASSERT_TRUE(testing::ClickIntoText(own, 0));
    ASSERT_TRUE(testing::TypeInto(partner, "2"));
    ASSERT_TRUE(testing::ClickIntoText(own, 0));
    QGuiApplication::clipboard()->setText(QStringLiteral("5"), QClipboard::Selection);
    ASSERT_TRUE(testing::ClickIntoText(partner, 1, Qt::MiddleButton));
    EXPECT_TRUE(partner->hasFocus());
    EXPECT_EQ(partner->text(), QStringLiteral("25"));
    EXPECT_FALSE(partner->hasSelectedText()) << partner->selectedText().toStdString();
    EXPECT_EQ(cell(partner), QStringLiteral("25"));
    EXPECT_EQ(stored(84), 25);
  }
  EXPECT_TRUE(script.failures().isEmpty()) << script.failures().join('\n').toStdString();
}

// A box of a setup editor and whether it selects its whole text as it gets
// the focus.
struct FocusCase {
  const char* what;
  int slot;
  const char* box;
  const char* channel;  // the sheet's channel list, CH1 chosen; null: none
  bool selects;
  // The lists whose first item ("有効") puts the box in use, in turn.
  std::array<const char*, 2> use{};
};

constexpr int kSlotLapb = 3;
constexpr int kSlotBkai = 7;
constexpr int kSlotSdlc = 8;

const FocusCase kFocusCases[] = {
    {"X.25 通信(1) 自己ｱﾄﾞﾚｽ", kSlotX25, "txtX25ComData_0", "cboX25Ch", false},
    {"X.25 ﾈｯﾄﾜｰｸ(1) 自局IPｱﾄﾞﾚｽ", kSlotX25, "txtJikAdressX25_0", nullptr, true},
    {"X.25 ﾈｯﾄﾜｰｸ(2) TCPﾘﾄﾗｲ回数", kSlotX25, "txtTcpRetrySu", nullptr, true},
    {"MU 通信(3) the first timer", 2, "txtComDataMu3_0", "cboChMu3", false},
    {"MU MCU監視 the first monitoring box", 0, "txtMcuDataMu_0", nullptr, true},
    {"MU MCU監視 GARP 再送タイマ", 0, "txtMCUGarp", nullptr, false},
    {"Zengin TCP/IP 通信(1) 代表IPｱﾄﾞﾚｽ", 9, "txtDaiAdress_0", nullptr, true},
    {"Zengin TCP/IP 通信(1) ﾃﾞｰﾀ編集 the first timer", 9, "txtCom1Data_0", nullptr, false},
    {"LAPB 通信(1) 自己ｱﾄﾞﾚｽ", kSlotLapb, "txtComDataLapb_0", "cboLapbCh", false},
    {"LAPB 通信(2) the first timer", kSlotLapb, "txtLapbComData2_0", "cboLapbCh2", false},
    {"B改半二重 通信(1) 受信可能ﾌﾞﾛｯｸ長", kSlotBkai, "txtCom1Data_0", "cboCom1Ch", true},
    {"B改半二重 通信(2) t1", kSlotBkai, "txtCom2Data_0", "cboCom2Ch", true},
    {"B改半二重 通信(3) n1", kSlotBkai, "txtCom3Data_0", "cboCom3Ch", true},
    {"SDLC 通信(1) ﾌﾚｰﾑ間ﾀｲﾑﾌｨﾙ時間", kSlotSdlc, "txtCom1Data_0", "cboCom1Ch", true},
    {"SDLC 通信(2) ｾﾝｽﾀｲﾏｰ", kSlotSdlc, "txtCom2Data_0", "cboCom2Ch", true},
    {"SDLC 通信(3) 連続ﾀｲﾑｱｳﾄ回数", kSlotSdlc, "txtCom3Data_0", "cboCom3Ch", true},
    // (last: the manager's community stays unset, which the sheet's check
    // refuses on leaving it)
    {"LAPB SNMP the manager's address", kSlotLapb, "txtSnmpIp_0", nullptr, true, {"cboSnmp", "cboSnmpEnb_0"}},
};

// Each box clicked behind its first character and a digit typed: a box that
// selects on focus takes the digit for its whole text, any other puts it
// where the click left the caret (where before every one of them selected).
TEST_P(FocusSelectDemo, AClickSelectsTheTextOnlyInABoxThatSelectsOnFocus) {
  ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
  for (const FocusCase& c : kFocusCases) {
    SCOPED_TRACE(c.what);
    QLineEdit* box = BoxOf(c.slot, c.box, c.channel);
    ASSERT_NE(box, nullptr);
    for (const char* list : c.use) {
      if (list != nullptr) {
        ASSERT_TRUE(testing::ChooseItem(ActiveChild()->findChild<QComboBox*>(QString::fromLatin1(list)), 0)) << list;
      }
    }
    ASSERT_TRUE(box->isEnabled());
    // (a box the unit left empty gets a text of the user's first)
    if (box->text().isEmpty()) {
      ASSERT_TRUE(testing::TypeInto(box, "12"));
    }
    const QString was = box->text();
    ASSERT_FALSE(was.isEmpty());
    // (the sheet's first box has the focus as the sheet shows: it is left
    // first, so that the click brings the focus)
    if (box->hasFocus()) {
      ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    }
    ASSERT_FALSE(box->hasFocus());
    ASSERT_TRUE(testing::ClickIntoText(box, 1));
    ASSERT_TRUE(testing::Type(QStringLiteral("4")));
    EXPECT_EQ(box->text(), c.selects ? QStringLiteral("4") : Inserted(was, 1, QStringLiteral("4")));
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, FocusSelectDemo, ::testing::Values(testing::Road{"lan", true}),
                         [](const ::testing::TestParamInfo<testing::Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

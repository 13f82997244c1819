// The MU editor on the real main window, in a running event loop: opened
// through the setup menu, slots filled with ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ through the data
// menu, and the user's typing into the controls by object name. The record
// bytes are read at the offsets of the sheets' tables: channel image byte k
// of channel ch lies at record offset 6716 + 1024 x ch + k, the network
// fields at 4 + their common-block offset.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/editors/mu/frame.h"
#include "app/editors/mu/qt/editor.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/support/tab_of.h"
#include "tests/support/main_window_road.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"

namespace kiptel {
namespace {

using kiptel::testing::InLoop;
using setup::MuEditorWindow;
using namespace mu;


// Record offset of byte k of channel ch's image.
constexpr std::size_t ChByte(int ch, std::size_t k) { return 6716 + 1024 * static_cast<std::size_t>(ch) + k; }

std::uint8_t RecordByte(int slot, std::size_t off) { return kiptel::Setup().Record(slot).Bytes()[off]; }

template <typename W>
W* Named(QWidget* root, const char* name) {
  W* w = root->findChild<W*>(QLatin1String(name));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// The user replaces a box's text by typing.
void Type(QLineEdit* box, const char* text) {
  // (a disabled box is out of a user's reach: nothing is typed; the caller
  // checks that it is disabled)
  if (!box->isEnabled()) return;
  EXPECT_TRUE(testing::TypeInto(box, QString::fromUtf8(text)));
}

// The user leaves a box (the sheet shows what was stored).
void Leave(QWidget* box) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(box, &out);
}

struct Params {
  std::int16_t model;
  int lineSlot;  // an MU slot of the model
};

void PrintTo(const Params& p, std::ostream* os) { *os << "model " << p.model << ", slot " << p.lineSlot; }

class MuWindowRoad : public kiptel::testing::MainWindowRoad<Params> {
 protected:
  // The program on a folder of the model whose MU slot (and slot 0, the
  // main control unit of model 1) hold protocol code 1; `adjust` changes the
  // ini before it is written.
  void Start(const std::function<void()>& adjust = {}) {
    lineSlot = GetParam().lineSlot;
    ASSERT_NO_FATAL_FAILURE(kiptel::testing::MakeProgramFolder(tmp.path, GetParam().model, lineSlot, 1, adjust));
    Ui().slotPicker = &picker;
    Ui().dialogs = &dialogs;
    const char* stage = std::getenv("KIPTEL_STAGE_DIR");
    ASSERT_NE(stage, nullptr);
    devices = std::make_unique<DeviceLibs>(stage);
    w = std::make_unique<MainWindow>(StartParams{}, *devices);
    ASSERT_TRUE(w->Load());
    w->resize(800, 600);
    w->show();
  }
  void TearDown() override {
    if (w) {
      InLoop([&] {
        kiptel::Setup().SlotModified.fill(0);
        Shell().OptionParamChanged.fill(0);
        EXPECT_TRUE(w->close());
      });
    }
    w.reset();
    MainWindowRoad::TearDown();
  }
  void Menu(const char* name) { kiptel::testing::TriggerMenu(*w, name); }
  MuEditorWindow* Editor() { return dynamic_cast<MuEditorWindow*>(w->ActiveChild()); }
  // Opens the editor on `slot` and fills the slot with the program default.
  MuEditorWindow* OpenWithDefaults(int slot) {
    EXPECT_TRUE(kiptel::testing::ChooseSlot(*w, slot));
    Menu("menuMainSetupEdit");
    MuEditorWindow* e = Editor();
    EXPECT_NE(e, nullptr);
    picker.slot = slot;
    Menu("menuDataDefault");
    EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)], kFlagSet);
    return e;
  }
  // Tab `tab`, channel `ch` chosen on the communication sheet it shows.
  static void ChooseChannel(MuEditorWindow* e, int tab, int ch) {
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), tab));
    ASSERT_EQ(e->Tabs()->currentIndex(), tab);
    static const char* const kCombo[] = {"cboChMu", "cboChMu2", "cboChMu3"};
    EXPECT_TRUE(testing::ChooseItem(Named<QComboBox>(e, kCombo[tab - kTabCom1]), ch));
  }
  // Message format, data bits and parity of channel `ch` on 通信(1).
  static void CharacterFormat(MuEditorWindow* e, int ch, int format, int dataBits, int parity) {
    ChooseChannel(e, kTabCom1, ch);
    EXPECT_TRUE(testing::ChooseItem(Named<QComboBox>(e, "cboComDataMu_0"), format));
    EXPECT_TRUE(testing::ChooseItem(Named<QComboBox>(e, "cboComDataMu_2"), dataBits));  // "7", "8"
    EXPECT_TRUE(testing::ChooseItem(Named<QComboBox>(e, "cboComDataMu_3"), parity));    // "なし", "奇数", "偶数"
  }
  QString Format(MuEditorWindow* e, int ch) {
    return Named<QTableWidget>(e, "grdComDataMu")->item(1, ch + 1)->text();
  }

  int lineSlot = 1;
  kiptel::testing::TempFolder tmp{"kiptel-mu-window"};
  kiptel::testing::TickingPicker picker;
  ui::CoreDialogs dialogs;
  std::unique_ptr<DeviceLibs> devices;
  std::unique_ptr<MainWindow> w;
};

class MuWindowRoadModel1 : public MuWindowRoad {};

// 7 data bits with parity: the message length typed on 通信(2) leaves "無 ｽﾙｰ"
// as it was, and an ETX typed after an STX keeps its parity bit and the
// format "無 STX/ETX"; the unused delimiter bytes stay 00.
TEST_P(MuWindowRoadModel1, ParityKeepsTheFormatTheUserChose) {
  ASSERT_NO_FATAL_FAILURE(Start());
  InLoop([&] {
    MuEditorWindow* e = OpenWithDefaults(lineSlot);
    ASSERT_NE(e, nullptr);
    CharacterFormat(e, 0, 0, 0, 1);  // CH1: 無 ｽﾙｰ, 7 bits, odd
    CharacterFormat(e, 1, 2, 0, 1);  // CH2: 無 STX/ETX, 7 bits, odd
    CharacterFormat(e, 2, 0, 0, 2);  // CH3: 無 ｽﾙｰ, 7 bits, even
    EXPECT_EQ(Format(e, 0), QString::fromUtf8("無 ｽﾙｰ"));
    EXPECT_EQ(Format(e, 1), QString::fromUtf8("無 STX/ETX"));

    ChooseChannel(e, kTabCom2, 0);
    auto* length = Named<QLineEdit>(e, "txtComDataMu2_7");
    Type(length, "100");
    Leave(length);
    ChooseChannel(e, kTabCom2, 2);
    Type(length, "512");
    Leave(length);
    ChooseChannel(e, kTabCom2, 1);
    auto* stx = Named<QLineEdit>(e, "txtComDataMu2_0");
    auto* etx = Named<QLineEdit>(e, "txtComDataMu2_1");
    Type(stx, "02");
    Leave(stx);
    Type(etx, "03");
    Leave(etx);

    for (int ch : {0, 1, 2}) {
      EXPECT_EQ(RecordByte(lineSlot, ChByte(ch, 232)) & 0x0F, 0) << "delimiter count, CH" << ch + 1;
      for (std::size_t k = 233; k <= 236; ++k) EXPECT_EQ(RecordByte(lineSlot, ChByte(ch, k)), 0) << "CH" << ch + 1 << " byte " << k;
    }
    EXPECT_EQ(RecordByte(lineSlot, ChByte(0, 23)), 100);
    EXPECT_EQ(RecordByte(lineSlot, ChByte(0, 24)), 0);
    EXPECT_EQ(RecordByte(lineSlot, ChByte(2, 23)), 0x00);
    EXPECT_EQ(RecordByte(lineSlot, ChByte(2, 24)), 0x02);
    EXPECT_EQ(RecordByte(lineSlot, ChByte(1, 145)), 0x02);  // one bit set: odd already
    EXPECT_EQ(RecordByte(lineSlot, ChByte(1, 146)), 0x83);  // the parity bit
    EXPECT_EQ(Named<QTableWidget>(e, "grdComDataMu2")->item(1, 2)->text(), "02.83");

    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom1));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabCom1);
    EXPECT_EQ(Format(e, 0), QString::fromUtf8("無 ｽﾙｰ"));
    EXPECT_EQ(Format(e, 1), QString::fromUtf8("無 STX/ETX"));
    EXPECT_EQ(Format(e, 2), QString::fromUtf8("無 ｽﾙｰ"));
  });
}

// 通信(3): the seconds are cut to the row's unit, not rounded.
TEST_P(MuWindowRoadModel1, TimersAreCutToTheirUnit) {
  ASSERT_NO_FATAL_FAILURE(Start());
  InLoop([&] {
    MuEditorWindow* e = OpenWithDefaults(lineSlot);
    ASSERT_NE(e, nullptr);
    CharacterFormat(e, 0, 0, 1, 0);  // CH1: 無 ｽﾙｰ (ATM 0 and the input delay open)
    CharacterFormat(e, 1, 3, 1, 0);  // CH2: 有 STX/ETX (ATM 1 open)
    ChooseChannel(e, kTabCom3, 0);
    struct Case {
      int ch;
      const char* box;
      const char* typed;
      std::size_t byte;
      std::uint8_t stored;
      const char* shown;
    };
    const Case cases[] = {
        {0, "txtComDataMu3_1", "0.15", 241, 0xC1, "0.1"},  // ATM 0, tenths
        {0, "txtComDataMu3_5", "0.15", 225, 0x01, "0.1"},  // input delay, tenths
        {1, "txtComDataMu3_2", "0.99", 242, 1, "0.5"},     // ATM 1, half seconds
        {1, "txtComDataMu3_3", "1.49", 243, 2, "1"},       // ATM 2, half seconds
    };
    for (const Case& c : cases) {
      EXPECT_TRUE(testing::ChooseItem(Named<QComboBox>(e, "cboChMu3"), c.ch));
      auto* box = Named<QLineEdit>(e, c.box);
      ASSERT_TRUE(box->isEnabled()) << c.box;
      Type(box, c.typed);
      EXPECT_EQ(RecordByte(lineSlot, ChByte(c.ch, c.byte)), c.stored) << c.box << " " << c.typed;
      Leave(box);
      EXPECT_EQ(box->text(), QString::fromUtf8(c.shown)) << c.box << " " << c.typed;
    }
    EXPECT_EQ(kiptel::Setup().SlotModified[lineSlot], kFlagSet);
  });
}

// Read mode locks every sheet that edits: typing into ﾈｯﾄﾜｰｸ(1), choosing
// on ﾈｯﾄﾜｰｸ(2), on the communication sheets, on 監視機能 and on ｽﾛｯﾄ設定
// stores nothing. Outside read mode the same controls take the user's input.
TEST_P(MuWindowRoadModel1, ReadModeLocksEverySheetThatEdits) {
  ASSERT_NO_FATAL_FAILURE(Start());
  InLoop([&] {
    MuEditorWindow* e = OpenWithDefaults(lineSlot);
    ASSERT_NE(e, nullptr);
    picker.slot = 0;
    Menu("menuDataDefault");
    ASSERT_EQ(kiptel::Setup().SlotLoaded[0], kFlagSet);
    const auto line = kiptel::Setup().Record(lineSlot).Bytes();
    const auto mcu = kiptel::Setup().Record(0).Bytes();
    const std::vector<std::uint8_t> lineBefore(line.begin(), line.end());
    const std::vector<std::uint8_t> mcuBefore(mcu.begin(), mcu.end());
    const auto table = kiptel::Setup().McuSlotImage;

    // Read mode as the option parameters' question leaves it (its Cancel);
    // the slot menu shows the slots again.
    Shell().ReadOnlyMode = kFlagSet;

    // Slot 0: 監視機能 and ｽﾛｯﾄ設定.
    Menu("menuSlotCheck_0");
    ASSERT_EQ(Editor(), e);
    ASSERT_EQ(App().CurSlot, 0);
    EXPECT_EQ(e->Tabs()->currentIndex(), kTabSlot);
    EXPECT_FALSE(Named<QWidget>(e, "fraSlotDataMu")->isEnabled());
    auto* row = Named<QComboBox>(e, "cboMuSlot");
    EXPECT_FALSE(row->isEnabled());
    // Out of a user's reach: the row list and the boxes of the frame.
    EXPECT_FALSE(Named<QLineEdit>(e, "txtSlotDataMu_0")->isEnabled());
    EXPECT_FALSE(e->SlotTable().Pending());
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabMcu));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabMcu);
    for (const char* box : {"txtMcuDataMu_0", "txtMcuDataMu_3", "txtMcuDataMu_15", "txtMCUGarp"}) {
      auto* b = Named<QLineEdit>(e, box);
      EXPECT_FALSE(b->isEnabled()) << box;
      Type(b, "9");
    }
    for (const char* list : {"cboMcuDataMu", "cboMcuDataMu2", "cboMCUGarp_0"})
      EXPECT_FALSE(Named<QComboBox>(e, list)->isEnabled()) << list;
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabNet1));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabNet1);
    Type(Named<QLineEdit>(e, "txtJikAdressMu_0"), "99");
    EXPECT_TRUE(std::equal(mcu.begin(), mcu.end(), mcuBefore.begin())) << "slot 0's record";
    EXPECT_EQ(kiptel::Setup().McuSlotImage, table);

    // The line slot: ﾈｯﾄﾜｰｸ(1) (own address at record offset 4), ﾈｯﾄﾜｰｸ(2)
    // and the communication sheets.
    Menu("menuSlotCheck_1");
    ASSERT_EQ(Editor(), e);
    ASSERT_EQ(App().CurSlot, lineSlot);
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabNet1));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabNet1);
    for (const char* box : {"txtJikAdressMu_0", "txtKansisoutiMu_0", "txtNetMasukuMu_0", "txtJikPortMu"}) {
      auto* b = Named<QLineEdit>(e, box);
      EXPECT_FALSE(b->isEnabled()) << box;
      Type(b, "99");
    }
    EXPECT_FALSE(Named<QAbstractButton>(e, "Command1_0")->isEnabled());
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabNet2));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabNet2);
    for (QLineEdit* b : e->Tabs()->currentWidget()->findChildren<QLineEdit*>()) {
      EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
      Type(b, "9");
    }
    for (QComboBox* c : e->Tabs()->currentWidget()->findChildren<QComboBox*>())
      EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    for (const char* frame : {"fraComDataMu", "fraComDataMu2", "fraComDataMu3"})
      EXPECT_FALSE(Named<QWidget>(e, frame)->isEnabled()) << frame;
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabCom2));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabCom2);
    Type(Named<QLineEdit>(e, "txtComDataMu2_7"), "77");
    EXPECT_TRUE(std::equal(line.begin(), line.end(), lineBefore.begin())) << "the line slot's record";

    // Outside read mode the sheets edit again: byte 513 (interval) of slot 0.
    Shell().ReadOnlyMode = kFlagClear;
    Menu("menuSlotCheck_0");
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabMcu));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabMcu);
    Type(Named<QLineEdit>(e, "txtMcuDataMu_0"), "20");
    EXPECT_EQ(RecordByte(0, ChByte(0, 513)), 20);
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabNet1));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabNet1);
    Type(Named<QLineEdit>(e, "txtJikAdressMu_0"), "99");
    EXPECT_EQ(RecordByte(0, 4), 99);
  });
}

// ﾈｯﾄﾜｰｸ(1): a stored port outside 0 to 65535 shows as its nearest bound
// (the record keeps it); 0 shows "999".
TEST_P(MuWindowRoadModel1, PortsShowWithinTheirRange) {
  ASSERT_NO_FATAL_FAILURE(Start());
  InLoop([&] {
    MuEditorWindow* e = OpenWithDefaults(lineSlot);
    ASSERT_NE(e, nullptr);
    struct Case {
      std::int32_t own, remote;
      const char *ownShown, *remoteShown;
    };
    for (const Case& c : {Case{-5, 70000, "0", "65535"}, Case{0, 65535, "999", "65535"}, Case{1, 32767, "1", "32767"}}) {
      auto cb = kiptel::Setup().Record(lineSlot).CommonBlock();
      PutLE32(cb, kCbMyPort, static_cast<std::uint32_t>(c.own));
      PutLE32(cb, kCbRemotePort, static_cast<std::uint32_t>(c.remote));
      EXPECT_TRUE(testing::ClickTab(e->Tabs(), kTabOverview));
      EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabNet1));
      ASSERT_EQ(e->Tabs()->currentIndex(), kTabNet1);
      EXPECT_EQ(Named<QLineEdit>(e, "txtJikPortMu")->text(), c.ownShown) << c.own;
      EXPECT_EQ(Named<QLineEdit>(e, "txtAitePortMu")->text(), c.remoteShown) << c.remote;
      EXPECT_EQ(static_cast<std::int32_t>(GetLE32(kiptel::Setup().Record(lineSlot).Bytes(), 4 + 20)), c.own);
      EXPECT_EQ(static_cast<std::int32_t>(GetLE32(kiptel::Setup().Record(lineSlot).Bytes(), 4 + 24)), c.remote);
    }
  });
}

// Slot 0 filled with ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ: on ｽﾛｯﾄ設定 two boards of one group that
// the table refuses are not committed by "設定": the message says why, the
// record keeps its table and the edits stay pending until "ｷｬﾝｾﾙ".
TEST_P(MuWindowRoadModel1, SlotTableGroupsAreCheckedOnTheProgramDefault) {
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Row {
    int board;  // "未装着", "LVU", "LXU", "LTU", "LMU", "HCU", "HMU", "HTU"
    int attr;   // "予備", "本番"
  };
  struct Case {
    const char* name;
    Row slot1, slot2;  // both in group 1
    const char* message;
  };
  const Case cases[] = {
      {"two LVU spares", {1, 0}, {1, 0}, "同一ｸﾞﾙｰﾌﾟ内の予備基板は、1枚しか設定できません。"},
      {"LVU and LXU", {1, 1}, {2, 1}, "同一ｸﾞﾙｰﾌﾟ内で基板IDが一致していません。"},
      {"HCU and HMU", {5, 1}, {6, 1}, "同一ｸﾞﾙｰﾌﾟ内で基板IDが一致していません。"},
  };
  InLoop([&] {
    MuEditorWindow* e = OpenWithDefaults(0);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(kiptel::Setup().SlotSource[0], kSlotSourceDefaults);
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabSlot));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabSlot);
    kiptel::Setup().SlotModified[0] = kFlagClear;
    const auto image = kiptel::Setup().stdRecords[0].ChImage(0);
    const std::vector<std::uint8_t> before(image.begin(), image.end());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      int s = 1;
      for (const Row& r : {c.slot1, c.slot2}) {
        EXPECT_TRUE(testing::ChooseItem(Named<QComboBox>(e, "cboMuSlot"), s - 1));
        EXPECT_TRUE(testing::ChooseItem(Named<QComboBox>(e, "cboSlotDataMu_0"), r.board));
        EXPECT_TRUE(testing::ChooseItem(Named<QComboBox>(e, "cboSlotDataMu_1"), r.attr));
        EXPECT_TRUE(testing::ChooseItem(Named<QComboBox>(e, "cboSlotDataMu_2"), 0));  // group 1
        ++s;
      }
      ASSERT_TRUE(e->SlotTable().Pending());
      seen.clear();
      EXPECT_TRUE(testing::Click(Named<QPushButton>(e, "cmdSetMu")));
      ASSERT_EQ(seen.size(), 2) << seen.join("|").toStdString();
      EXPECT_EQ(seen[0], QString::fromUtf8("入力値を有効にします。よろしいですか?"));
      EXPECT_EQ(seen[1], QString::fromUtf8(c.message));
      EXPECT_TRUE(e->SlotTable().Pending()) << "the edits stay to be put right";
      EXPECT_TRUE(std::equal(image.begin(), image.end(), before.begin())) << "slot 0's table was committed";
      EXPECT_EQ(kiptel::Setup().SlotModified[0], kFlagClear);
      EXPECT_EQ(Named<QTableWidget>(e, "grdSlotMu")->item(2, 4)->text(), "1");
      EXPECT_TRUE(testing::Click(Named<QPushButton>(e, "cmdCancelMu")));
      EXPECT_FALSE(e->SlotTable().Pending());
    }
  });
}

// Slots 0 and 2 filled with ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ; on the MCU's ｽﾛｯﾄ設定 ｽﾛｯﾄ2 becomes
// an LVU with own address 10.9.8.7, and "設定" writes that address and the
// mask 255.0.0.0 into slot 2's record: slot 2 is marked too. A program
// default of the MCU alone then clears only the MCU's mark, and the exit
// still asks before the address is lost.
TEST_P(MuWindowRoadModel1, SlotTableMarksEverySlotItChanges) {
  constexpr int kOther = 2;
  ASSERT_NO_FATAL_FAILURE(Start([] { App().ini.SlotTable[kOther].itejun = 1; }));
  using kiptel::testing::ChooseItem;
  using kiptel::testing::ChooseMenu;
  using kiptel::testing::ChooseTab;
  using kiptel::testing::Click;
  using kiptel::testing::ClickInto;
  using kiptel::testing::PressKey;
  InLoop([&] {
    EXPECT_TRUE(kiptel::testing::ChooseSlot(*w, 0));
    ASSERT_TRUE(ChooseMenu(*w, "menuMainSetupEdit"));
    MuEditorWindow* e = Editor();
    ASSERT_NE(e, nullptr);
    for (int slot : {0, kOther}) {
      picker.slot = slot;
      ASSERT_TRUE(ChooseMenu(*w, "menuDataDefault"));
      ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)], kFlagSet) << slot;
    }
    SetupState& st = kiptel::Setup();
    ASSERT_EQ(App().CurSlot, 0);
    ASSERT_EQ(st.SlotModified[kOther], kFlagClear);
    const auto otherBefore = std::vector<std::uint8_t>(st.Record(kOther).Bytes().begin(), st.Record(kOther).Bytes().end());
    ASSERT_TRUE(ChooseTab(e->Tabs(), kTabSlot));
    ASSERT_TRUE(ChooseItem(Named<QComboBox>(e, "cboMuSlot"), kOther - 1));
    ASSERT_TRUE(ChooseItem(Named<QComboBox>(e, "cboSlotDataMu_0"), 1));  // LVU
    const char* const octets[] = {"10", "9", "8", "7"};
    for (int k = 0; k < 4; ++k) {
      ASSERT_TRUE(ClickInto(Named<QLineEdit>(e, ("txtSlotDataMu_" + std::to_string(k)).c_str())));
      ASSERT_TRUE(PressKey(Qt::Key_A, Qt::ControlModifier));
      ASSERT_TRUE(kiptel::testing::Type(QString::fromLatin1(octets[k])));
    }
    seen.clear();
    ASSERT_TRUE(Click(e, "cmdSetMu"));
    ASSERT_EQ(seen.size(), 1) << seen.join("|").toStdString();
    EXPECT_EQ(seen[0], QString::fromUtf8("入力値を有効にします。よろしいですか?"));
    ASSERT_FALSE(e->SlotTable().Pending());
    const auto cb = st.Record(kOther).CommonBlock();
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(GetLE32(cb, kCbIp + 4 * static_cast<std::size_t>(k)), static_cast<std::uint32_t>(std::atoi(octets[k])));
      EXPECT_EQ(GetLE32(cb, kCbMskAdr + 4 * static_cast<std::size_t>(k)), k == 0 ? 255u : 0u);
    }
    ASSERT_FALSE(std::equal(otherBefore.begin(), otherBefore.end(), st.Record(kOther).Bytes().begin()));
    EXPECT_EQ(st.SlotModified[0], kFlagSet);
    EXPECT_EQ(st.SlotModified[kOther], kFlagSet) << "slot 2's record changed";
    // A slot without data keeps no mark: nothing of it is saved.
    for (int s = 3; s <= kTableSlots; ++s) EXPECT_EQ(st.SlotModified[static_cast<std::size_t>(s)], kFlagClear) << s;

    picker.slot = 0;
    ASSERT_TRUE(ChooseMenu(*w, "menuDataDefault"));
    EXPECT_EQ(st.SlotModified[0], kFlagClear);
    EXPECT_EQ(st.SlotModified[kOther], kFlagSet);
    EXPECT_EQ(GetLE32(st.Record(kOther).CommonBlock(), kCbIp), 10u);

    // The close box: the exit asks, and Cancel keeps the program running.
    seen.clear();
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      seen.push_back(r.text);
      ui::DialogResponse resp;
      resp.answer = ui::DlgAnswer::Cancel;
      return resp;
    });
    EXPECT_FALSE(w->close());
    ui::Dialogs::SetAnswerer(kiptel::testing::AnswerYesOrOk(seen));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0], QString::fromUtf8("ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?"));
  });
}

// ｽﾛｯﾄ設定 with a user's hands: the Enter that closes an open list only
// chooses its item (no question, the pending edits stay); Enter on the
// sheet presses ｷｬﾝｾﾙ, which asks and throws the edits away.
TEST_P(MuWindowRoadModel1, EnterInAnOpenListOnlyChoosesTheItem) {
  using kiptel::testing::ChooseItem;
  using kiptel::testing::ChooseMenu;
  using kiptel::testing::ChooseTab;
  using kiptel::testing::ClickInto;
  using kiptel::testing::PressKey;
  ASSERT_NO_FATAL_FAILURE(Start());
  InLoop([&] {
    EXPECT_TRUE(kiptel::testing::ChooseSlot(*w, 0));
    ASSERT_TRUE(ChooseMenu(*w, "menuMainSetupEdit"));
    MuEditorWindow* e = Editor();
    ASSERT_NE(e, nullptr);
    picker.slot = 0;
    ASSERT_TRUE(ChooseMenu(*w, "menuDataDefault"));
    ASSERT_TRUE(ChooseTab(e->Tabs(), kTabSlot));
    auto* grid = Named<QTableWidget>(e, "grdSlotMu");
    seen.clear();
    // Slot 3 an LVU of group "5": edits that wait for 設定.
    ASSERT_TRUE(ChooseItem(Named<QComboBox>(e, "cboMuSlot"), 2));
    ASSERT_TRUE(ChooseItem(Named<QComboBox>(e, "cboSlotDataMu_0"), 1));
    ASSERT_TRUE(ChooseItem(Named<QComboBox>(e, "cboSlotDataMu_2"), 4));
    EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
    ASSERT_TRUE(e->SlotTable().Pending());
    ASSERT_EQ(grid->item(3, 4)->text(), "5");

    // Each list of the row opened with a click, moved in with the arrows,
    // Enter to the open list.
    for (const char* name : {"cboSlotDataMu_0", "cboSlotDataMu_1", "cboMuSlot"}) {
      SCOPED_TRACE(name);
      auto* list = Named<QComboBox>(e, name);
      const int shown = list->currentIndex();
      ASSERT_TRUE(ClickInto(list));
      ASSERT_TRUE(list->view()->isVisible()) << "the list opens";
      PressKey(Qt::Key_Down);
      PressKey(Qt::Key_Up);
      PressKey(Qt::Key_Return);
      EXPECT_FALSE(list->view()->isVisible());
      EXPECT_EQ(list->currentIndex(), shown);
      EXPECT_TRUE(seen.isEmpty()) << "asked: " << seen.join("|").toStdString();
      EXPECT_TRUE(e->SlotTable().Pending()) << "the edits were thrown away";
      EXPECT_EQ(grid->item(3, 4)->text(), "5");
    }

    // Enter on the sheet (the closed list has the focus) presses neither
    // ｷｬﾝｾﾙ nor 設定: the edits stay.
    ASSERT_EQ(QApplication::focusWidget(), Named<QComboBox>(e, "cboMuSlot"));
    PressKey(Qt::Key_Return);
    EXPECT_TRUE(seen.isEmpty()) << "asked: " << seen.join("|").toStdString();
    EXPECT_TRUE(e->SlotTable().Pending());
    EXPECT_EQ(grid->item(3, 4)->text(), "5");
  });
}

std::string ModelName(const ::testing::TestParamInfo<Params>& info) { return "model" + std::to_string(info.param.model); }

INSTANTIATE_TEST_SUITE_P(Roads, MuWindowRoadModel1, ::testing::Values(Params{1, 1}), ModelName);

class MuWindowRoadModel3 : public MuWindowRoad {};

// The model with two channels: a cell of CH3 or CH4 made current on a
// communication grid shows no mark and no text; any other cell the mark
// again. The headings stay.
TEST_P(MuWindowRoadModel3, ChannelsTheDeviceLacksShowNoMark) {
  ASSERT_NO_FATAL_FAILURE(Start());
  InLoop([&] {
    MuEditorWindow* e = OpenWithDefaults(lineSlot);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(Named<QComboBox>(e, "cboChMu")->count(), 2);
    EXPECT_TRUE(testing::ChooseTab(e->Tabs(), kTabNet1));
    ASSERT_EQ(e->Tabs()->currentIndex(), kTabNet1);
    for (const char* box : {"txtAteCh3Mu_0", "txtAteCh4Mu_3"}) {
      EXPECT_FALSE(Named<QLineEdit>(e, box)->isEnabled()) << box;
      EXPECT_TRUE(Named<QLineEdit>(e, box)->text().isEmpty()) << box;
    }
    EXPECT_FALSE(Named<QWidget>(e, "lblAteCh3Mu")->isEnabled());
    const struct {
      int tab;
      const char* grid;
    } sheets[] = {{kTabCom1, "grdComDataMu"}, {kTabCom2, "grdComDataMu2"}, {kTabCom3, "grdComDataMu3"}};
    for (const auto& s : sheets) {
      EXPECT_TRUE(testing::ChooseTab(e->Tabs(), s.tab));
      ASSERT_EQ(e->Tabs()->currentIndex(), s.tab);
      auto* grid = Named<QTableWidget>(e, s.grid);
      const QString ch3 = grid->item(0, 3)->text();
      EXPECT_TRUE(ch3.contains("CH3")) << s.grid;
      EXPECT_FALSE(grid->item(2, 2)->text().isEmpty()) << s.grid;  // CH2 is shown
      const QModelIndex cell = grid->model()->index(2, 3);
      EXPECT_TRUE(testing::ClickCell(grid, cell));
      EXPECT_EQ(grid->currentColumn(), 3) << s.grid;
      EXPECT_EQ(grid->selectionMode(), QAbstractItemView::NoSelection) << s.grid;
      EXPECT_TRUE(grid->item(2, 3)->text().isEmpty()) << s.grid;
      grid->setCurrentCell(2, 4);
      EXPECT_EQ(grid->selectionMode(), QAbstractItemView::NoSelection) << s.grid;
      grid->setCurrentCell(2, 2);
      EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection) << s.grid;
      grid->setCurrentCell(0, 3);  // the heading row holds no channel's cell
      EXPECT_EQ(grid->item(0, 3)->text(), ch3) << s.grid;
      EXPECT_EQ(grid->selectionMode(), QAbstractItemView::SingleSelection) << s.grid;
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Roads, MuWindowRoadModel3, ::testing::Values(Params{3, 13}), ModelName);

}  // namespace
}  // namespace kiptel

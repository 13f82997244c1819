// Every data box of every sheet of every setup editor, changed as a user
// changes it on the real main window: a change of a stored byte marks the
// slot modified, whether it was typed or chosen, and choosing the item a list
// already shows changes no byte and leaves the mark as it was. Each sheet is
// walked on the slot's program defaults (the data menu puts them back before
// the next sheet), with the slot's mark cleared before every box as a save
// clears it. And the road of the fault that showed it: an SDLC secondary
// address typed on 通信(1) makes 終了 ask about the unsaved setup. The
// gateway dialog of ﾈｯﾄﾜｰｸ(1) marks the slot only for a byte it changed, and
// its ｷｬﾝｾﾙ gives back the mark the slot had when it opened.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/setupdata/slot_state.h"
#include "app/shell/qt/startup.h"
#include "app/zgpkg/record.h"
#include "tests/support/tab_of.h"
#include "tests/support/editor_road.h"
#include "tests/support/named_child.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::Child;

struct Family {
  const char* label;
  std::int32_t code;  // protocol code of the slot
  int slot;
  std::int16_t model;
  const char* window;  // the editor that opens
  const char* tabs;    // its tab control
};

// Model TQ-5160 offers every sheet (SNMP and SNTP included), on its first
// slot (13, "ｽﾛｯﾄ2"); the main control unit is slot 0 of model TQ-5180.
constexpr Family kFamilies[] = {
    {"BSC", 0, 13, 2, "frmSetupInfo", "stabSetup"},
    {"MU", 1, 13, 2, "frmSetupInfoMu", "stabSetupMu"},
    {"MCU", 1, 0, 1, "frmSetupInfoMu", "stabSetupMu"},
    {"LAPB", 2, 13, 2, "frmSetupInfoLapb", "stabSetupLapb"},
    {"BSC3", 3, 13, 2, "frmSetupInfo", "stabSetup"},
    {"X25", 4, 13, 2, "frmSetupInfoX25", "stabSetupX25"},
    {"X25_4CH", 5, 13, 2, "frmSetupInfoX25_4CH", "stabSetupX25"},
    {"Bkaihan", 6, 13, 2, "frmSetupInfoBkaihan", "stabSetup"},
    {"SDLC", 7, 13, 2, "frmSetupInfoSDLC", "stabSetupSDLC"},
    {"Ztcp", 8, 13, 2, "frmSetupInfoZtcp", "stabSetup"},
    {"ZtcpJournal", 81, 13, 2, "frmSetupInfoZtcp", "stabSetup"},
    {"Custom", 82, 13, 2, "frmSetupInfoCus", "SSTab1"},
    {"Ztls", 83, 13, 2, "frmSetupInfoZtls", "stabSetup"},
};

std::string NameOf(const ::testing::TestParamInfo<Family>& info) { return info.param.label; }
void PrintTo(const Family& f, std::ostream* os) { *os << f.label; }

// Lists whose shown item stands for a byte not yet set (the SNTP sampling
// count and response wait show their defaults for a stored 0): choosing that
// item stores it, a change like any other.
bool ShowsUnsetByte(const std::string& name) { return name == "cboSntpNum_0" || name == "cboSntpNum_1"; }

// A data box: what a user types in or chooses (not the text box inside a
// list or a number box, which belongs to its owner).
bool IsDataBox(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w))
    return !e->isReadOnly() && qobject_cast<QComboBox*>(w->parentWidget()) == nullptr &&
           qobject_cast<QAbstractSpinBox*>(w->parentWidget()) == nullptr;
  return qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QCheckBox*>(w) != nullptr ||
         qobject_cast<QRadioButton*>(w) != nullptr || qobject_cast<QAbstractSpinBox*>(w) != nullptr ||
         qobject_cast<QPlainTextEdit*>(w) != nullptr || qobject_cast<QTextEdit*>(w) != nullptr;
}

class EditMarks : public testing::EditorRoad<Family> {
 protected:
  void SetUp() override {
    testing::EditorRoad<Family>::SetUp();
    InstallPackageServices();
    ZgPkgReset();
    // A window of its own that a box might open is closed and named: the
    // walk then goes on, and the test fails.
    watchdog_ = new QTimer;
    watchdog_->setInterval(20);
    QObject::connect(watchdog_, &QTimer::timeout, [this] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialogsOpened.push_back(d->objectName().toStdString());
        d->reject();
      }
    });
    watchdog_->start();
  }
  void TearDown() override {
    delete watchdog_;
    testing::EditorRoad<Family>::TearDown();
    ZgPkgReset();
  }

  std::vector<std::uint8_t> Snapshot() {
    const auto b = Bytes();
    return {b.begin(), b.end()};
  }

  // Runs `act` on a box with the slot's mark cleared; a changed byte must
  // have marked the slot. `rechoice`: the act chooses what the box shows, so
  // no byte may change and the mark stays clear.
  void Check(QWidget* box, const char* what, bool rechoice, const std::function<void()>& act) {
    Modified() = kFlagClear;
    const std::vector<std::uint8_t> before = Snapshot();
    const std::string name = box->objectName().toStdString();
    act();
    const std::vector<std::uint8_t> after = Snapshot();
    const bool changed = before != after;
    std::size_t first = 0;
    while (changed && first < before.size() && first < after.size() && before[first] == after[first]) ++first;
    if (rechoice && changed && ShowsUnsetByte(name)) {
      EXPECT_EQ(Modified(), kFlagSet) << sheet_ << " " << name << " " << what << ": byte " << first
                                      << " set, the slot is not marked";
    } else if (rechoice) {
      EXPECT_FALSE(changed) << sheet_ << " " << name << " " << what << ": byte " << first << " changed";
      EXPECT_EQ(Modified(), kFlagClear) << sheet_ << " " << name << " " << what << " marks the slot";
    } else if (changed) {
      EXPECT_EQ(Modified(), kFlagSet) << sheet_ << " " << name << " " << what << ": byte " << first
                                      << " changed, the slot is not marked";
    }
    ++boxCount;
  }

  void Choose(QComboBox* c, int index) {
    EXPECT_TRUE(testing::ChooseItem(c, index));
  }

  // Typing over a text box as a user does, then leaving it for the next.
  void Type(QWidget* box, const QString& text) {
    EXPECT_TRUE(testing::TypeInto(box, text));
    if (box->hasFocus()) {
      EXPECT_TRUE(testing::PressKey(Qt::Key_Tab));
    }
  }

  bool Usable(const QPointer<QWidget>& w) const { return w && w->isVisible() && w->isEnabled(); }

  // Changes every data box of the sheet on `page` the user can reach.
  void WalkSheet(QWidget* page) {
    std::vector<QPointer<QWidget>> boxes;
    if (IsDataBox(page)) boxes.emplace_back(page);  // a sheet that is one text box
    for (QWidget* w : page->findChildren<QWidget*>())
      if (IsDataBox(w)) boxes.emplace_back(w);
    // The lists that show nothing first (the channel choices): the other
    // boxes of a channel sheet take input once a channel is chosen.
    for (const auto& w : boxes) {
      auto* c = qobject_cast<QComboBox*>(w.data());
      if (!Usable(w) || c == nullptr || c->currentIndex() >= 0 || c->count() == 0) continue;
      Check(c, "first choice", false, [&] { Choose(c, 0); });
    }
    for (const auto& w : boxes) {
      if (!Usable(w)) continue;
      if (auto* c = qobject_cast<QComboBox*>(w.data())) {
        if (c->currentIndex() >= 0) Check(c, "shown item chosen again", true, [&] { Choose(c, c->currentIndex()); });
        if (Usable(w) && c->count() > 1)
          // (a choice the sheet's check refuses puts the list back: no change)
          Check(c, "another item chosen", false, [&] { EXPECT_TRUE(testing::TryItem(c, (c->currentIndex() + 1) % c->count())); });
      } else if (auto* e = qobject_cast<QLineEdit*>(w.data())) {
        const QString text = e->text() == "12" ? QStringLiteral("3") : QStringLiteral("12");
        Check(e, "typed", false, [&] { Type(e, text); });
      } else if (auto* o = qobject_cast<QRadioButton*>(w.data())) {
        const bool shown = o->isChecked();
        Check(o, shown ? "chosen option chosen again" : "option chosen", shown, [&] { EXPECT_TRUE(testing::Click(o)); });
      } else if (auto* b = qobject_cast<QCheckBox*>(w.data())) {
        Check(b, "ticked", false, [&] { EXPECT_TRUE(testing::Click(b)); });
      } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w.data())) {
        Check(s, "stepped", false, [&] {
          EXPECT_TRUE(testing::ClickInto(s) && testing::PressKey(Qt::Key_Up));
          if (s->hasFocus()) {
            EXPECT_TRUE(testing::PressKey(Qt::Key_Tab));
          }
        });
      } else {
        Check(w, "typed", false, [&] {
          EXPECT_TRUE(testing::ClickInto(w) && testing::Type(QStringLiteral("A")));
        });
      }
    }
  }

  std::string sheet_;
  int boxCount = 0;
  std::vector<std::string> dialogsOpened;

 private:
  QTimer* watchdog_ = nullptr;
};

TEST_P(EditMarks, EveryStoredByteAUserChangesMarksTheSlot) {
  const Family& f = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(f.model, f.slot, f.code));
  Run([&] {
    W().activateWindow();
    QWidget* ed = OpenEditor(f.code != 82);
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->objectName().toStdString(), f.window);
    QTabWidget* tabs = Tabs(ed, f.tabs);
    ASSERT_NE(tabs, nullptr);
    int sheets = 0;
    for (int tab = 0; tab < tabs->count(); ++tab) {
      if (!tabs->isTabEnabled(tab) || !tabs->isTabVisible(tab)) continue;
      // Each sheet starts from the slot's data afresh.
      LoadSlot(f.code);
      seen.clear();
      EXPECT_TRUE(testing::ChooseTab(tabs, tab));
      sheet_ = tabs->tabText(tab).toStdString();
      ASSERT_EQ(tabs->currentIndex(), tab) << "the sheet " << sheet_ << " is refused: "
                                            << seen.join("|").toStdString();
      WalkSheet(tabs->widget(tab));
      ++sheets;
    }
    EXPECT_GT(sheets, 0);
    EXPECT_GT(boxCount, 0);
    EXPECT_TRUE(dialogsOpened.empty()) << dialogsOpened.front();
  });
}

INSTANTIATE_TEST_SUITE_P(Editors, EditMarks, ::testing::ValuesIn(kFamilies), NameOf);

// The fault's own road: SDLC slot, 通信(1), CH1, "C1" typed as the secondary
// address (byte 82 of CH1's image, record offset 6716 + 82); 終了 then asks
// about the unsaved setup.
class SdlcExitRoad : public testing::EditorRoad<int> {};

TEST_P(SdlcExitRoad, ATypedSecondaryAddressIsAskedAboutAtExit) {
  ASSERT_NO_FATAL_FAILURE(Start(2, 13, 7));
  Run([&] {
    QWidget* ed = OpenEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_EQ(ed->objectName(), "frmSetupInfoSDLC");
    Modified() = kFlagClear;  // as saved
    EXPECT_TRUE(testing::ChooseTab(Tabs(ed, "stabSetupSDLC"), 3));
    auto* ch = Child<QComboBox>(ed, "cboCom1Ch");
    EXPECT_TRUE(testing::ChooseItem(ch, 0));
    auto* address = Child<QLineEdit>(ed, "txtCom1Data_1");
    ASSERT_TRUE(address->isEnabled());
    EXPECT_TRUE(testing::TypeInto(address, "C1"));
    EXPECT_EQ(Bytes()[6716 + 82], 0xC1);
    EXPECT_EQ(Modified(), kFlagSet);
    seen.clear();
    Menu("menuMainQuit");
    ASSERT_FALSE(seen.isEmpty()) << "終了 asks nothing";
    EXPECT_EQ(seen.front(), QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?"));
  });
}

INSTANTIATE_TEST_SUITE_P(Once, SdlcExitRoad, ::testing::Values(1));

// The BSC editor's ﾈｯﾄﾜｰｸ(1), its gateway dialog opened with "詳細..." (the
// table's button): 確定 of an entry with the values it holds changes no byte
// and leaves the slot unmarked; 確定 of new values marks it, and ｷｬﾝｾﾙ puts
// the bytes back and the mark with them, also when the slot was marked by
// an edit before the dialog opened.
class GatewayMarksRoad : public testing::EditorRoad<int> {
 protected:
  // Entry 05's twelve boxes typed and 確定 pressed, in the open dialog.
  static void TypeEntry(QWidget* dlg, const std::vector<const char*>& octets) {
    ASSERT_TRUE(testing::ChooseItem(Child<QComboBox>(dlg, "cboNo"), 4));
    for (int b = 0; b < 12; ++b) {
      ASSERT_TRUE(testing::ClickInto(Child<QLineEdit>(dlg, ("IPAddress_" + std::to_string(b)).c_str())));
      ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
      ASSERT_TRUE(testing::Type(QString::fromLatin1(octets[static_cast<std::size_t>(b)])));
    }
    ASSERT_TRUE(testing::Click(dlg, "cmdKakutei"));
  }
  std::vector<std::uint8_t> Snapshot() {
    const auto b = Bytes();
    return {b.begin(), b.end()};
  }
};

TEST_P(GatewayMarksRoad, ConfirmMarksOnlyAChangeAndCancelGivesTheMarkBack) {
  ASSERT_NO_FATAL_FAILURE(Start(1, 1, 0));  // TQ-5180, BSC in slot 1
  Run([&] {
    ASSERT_TRUE(testing::ChooseMenu(W(), "menuSlotCheck_1"));
    ASSERT_TRUE(testing::ChooseMenu(W(), "menuMainSetupEdit"));
    ASSERT_EQ(App().CurSlot, 1);
    QWidget* ed = Editor();
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(testing::ChooseMenu(W(), "menuDataDefault"));
    ASSERT_EQ(kiptel::Setup().SlotLoaded[1], kFlagSet);
    ASSERT_EQ(Modified(), kFlagClear);
    QTabWidget* tabs = Tabs(ed, "stabSetup");
    int net1 = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (net1 < 0 && tabs->tabText(i).startsWith(QString::fromUtf8("ﾈｯﾄﾜｰｸ"))) net1 = i;
    ASSERT_GE(net1, 0);
    ASSERT_TRUE(testing::ChooseTab(tabs, net1));
    QWidget* page = tabs->widget(net1);
    const std::vector<std::uint8_t> shown = Snapshot();
    const auto openDialog = [&](const std::function<void(QWidget*)>& inside) {
      testing::WithModal(
          [&](QWidget* dlg) {
            ASSERT_EQ(dlg->objectName(), "frmSetupGateWayInfo");
            inside(dlg);
          },
          [&] { ASSERT_TRUE(testing::Click(page, "Command1_4")); });
    };

    // The entry's own values confirmed: no byte changes, no mark.
    openDialog([&](QWidget* dlg) {
      ASSERT_TRUE(testing::ChooseItem(Child<QComboBox>(dlg, "cboNo"), 4));
      EXPECT_EQ(Child<QLineEdit>(dlg, "IPAddress_0")->text(), "000");
      ASSERT_TRUE(testing::Click(dlg, "cmdKakutei"));
      EXPECT_EQ(Modified(), kFlagClear) << "確定 of the values the entry holds";
      ASSERT_TRUE(testing::Click(dlg, "cmdCloseX25Sub"));
    });
    EXPECT_EQ(Snapshot(), shown);
    EXPECT_EQ(Modified(), kFlagClear);

    // New values confirmed, then ｷｬﾝｾﾙ.
    const std::vector<const char*> entry = {"10", "0", "0", "1", "192", "168", "5", "0", "255", "255", "255", "0"};
    openDialog([&](QWidget* dlg) {
      ASSERT_NO_FATAL_FAILURE(TypeEntry(dlg, entry));
      EXPECT_EQ(GetLE32(kiptel::Setup().Record(1).CommonBlock(), kCbDestNetAdr + 4 * kRouteSize), 192u);
      EXPECT_EQ(Modified(), kFlagSet);
      ASSERT_TRUE(testing::Click(dlg, "cmdCancelX25Koyu"));
    });
    EXPECT_EQ(Snapshot(), shown);
    EXPECT_EQ(Modified(), kFlagClear) << "ｷｬﾝｾﾙ put every byte back";

    // A slot marked by an edit before the dialog keeps its mark.
    QLineEdit* own = Child<QLineEdit>(page, "txtJikAdress_3");
    ASSERT_TRUE(testing::ClickInto(own));
    ASSERT_TRUE(testing::PressKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(testing::Type(QStringLiteral("77")));
    ASSERT_EQ(Modified(), kFlagSet);
    const std::vector<std::uint8_t> edited = Snapshot();
    openDialog([&](QWidget* dlg) {
      ASSERT_NO_FATAL_FAILURE(TypeEntry(dlg, entry));
      ASSERT_TRUE(testing::Click(dlg, "cmdCancelX25Koyu"));
    });
    EXPECT_EQ(Snapshot(), edited);
    EXPECT_EQ(Modified(), kFlagSet);
  });
}

INSTANTIATE_TEST_SUITE_P(Once, GatewayMarksRoad, ::testing::Values(1));

}  // namespace
}  // namespace kiptel

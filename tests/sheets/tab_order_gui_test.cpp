// Tab goes as the screen shows, on the demo unit read from the device
// simulator through the real main window: on every sheet of every slot's
// editor (each editor chosen through the slot menu, each of its tabs
// clicked, its channel lists on CH1 as a user chooses a channel to edit),
// in every dialog the menus and the editors open and in every window of the
// menus (each tab of the security window), Tab is pressed from the control
// that has the focus round to it again, and the controls it reaches are held
// to their places (testing::TabOrderFaults): rows from top to bottom, in a
// row from left to right, the controls of a frame or a sheet together, the
// editor's tab bar first and its own buttons last. A failure names the
// window, the sheet and the first two controls out of order.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/shell/qt/slotpicker.h"
#include "tests/devsim/devsim.h"
#include "tests/support/layout_check.h"
#include "tests/support/program_road.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

using testing::Road;

void ExpectNone(const QStringList& faults) { EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString(); }

// The name of a window in a failure: its object name and title.
QString WindowName(const QWidget* w) { return w->objectName() + " \"" + w->windowTitle() + "\""; }

class TabOrderRoad : public testing::ProgramRoad {
 protected:
  TabOrderRoad() : ProgramRoad({"taborder", devsim::demo_codes(), true, true, true}) { devsim::load_demo(sim); }
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }
  // The unit read from the device; then messages answered with their
  // default button, and the SNMP texts' input dialog shown while
  // `showInput`.
  void ReadUnit() {
    ASSERT_NO_FATAL_FAILURE(ReadSetupFromDevice(devsim::demo_slots()));
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      ui::DialogResponse resp{r.defaultAnswer, {}};
      if (r.kind == ui::DlgKind::Input) resp.show = showInput;
      return resp;
    });
  }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);
    testing::ProgramRoad::TearDown();
  }

  QWidget* Editor() { return ActiveChild(); }
  // The editor of `slot`, chosen through the slot menu (opened through the
  // setup menu when no editor is open).
  QWidget* EditorOf(int slot) {
    SelectSlot(slot);
    if (Editor() == nullptr || Editor()->findChild<QPushButton*>(QStringLiteral("cmdUser")) == nullptr)
      Trigger("menuMainSetupEdit");
    QApplication::processEvents();
    return Editor();
  }
  std::function<void()> EditorButton(const char* name) {
    return [this, name] { EXPECT_TRUE(testing::ClickOnItsTab(Editor(), name)) << name; };
  }
  std::function<void()> MenuItem(const char* name) {
    return [this, name] { Trigger(name); };
  }
  static void CloseModal(QWidget* modal) {
    for (const char* text : {"ｷｬﾝｾﾙ", "キャンセル", "閉じる", "OK"})
      for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->window() == modal && b->text() == QString::fromUtf8(text)) {
          EXPECT_TRUE(testing::Click(b));
          return;
        }
    EXPECT_TRUE(testing::PressKey(Qt::Key_Escape));
  }
  // The modal dialog `open` shows, named `name`: its order checked, then
  // `inside` (a dialog it opens in turn), then closed.
  void Dialog(const std::string& name, const std::function<void()>& open,
              const std::function<void(QWidget*)>& inside = {}) {
    SCOPED_TRACE(name);
    bool opened = false;
    testing::WithModal(
        [&](QWidget* dlg) {
          opened = true;
          ExpectNone(testing::AsSeen(dlg));
          ExpectNone(testing::TabOrderFaults(dlg, QString::fromStdString(name) + " " + WindowName(dlg)));
          if (inside) inside(dlg);
          if (dlg->isVisible()) CloseModal(dlg);
        },
        open);
    EXPECT_TRUE(opened) << name << " does not open";
  }
  // Every sheet of the window `win` (every tab of its tab set, or the one
  // window), its channel lists on CH1.
  void EverySheet(QWidget* win, const QString& where) {
    QTabWidget* tabs = testing::ShownTabs(win);
    if (tabs == nullptr) {
      ExpectNone(testing::TabOrderFaults(win, where));
      return;
    }
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i) || !tabs->isTabEnabled(i)) continue;
      if (tabs->tabBar()->isVisible()) {
        ASSERT_TRUE(testing::ChooseTab(tabs, i)) << tabs->tabText(i).toStdString();
      }
      for (int k = 0; k < 3; ++k) QApplication::processEvents();
      QWidget* sheet = tabs->currentWidget();
      for (QComboBox* c : sheet->findChildren<QComboBox*>())
        if (c->isVisible() && c->isEnabled() && c->currentIndex() < 0 && c->count() > 0 &&
            c->itemText(0) == QStringLiteral("CH1")) {
          EXPECT_TRUE(testing::ChooseItem(c, 0)) << c->objectName().toStdString();
        }
      ExpectNone(testing::TabOrderFaults(win, where + " / " + tabs->tabText(i)));
    }
  }

  bool showInput = false;
};

using TabOrder = TabOrderRoad;

TEST_P(TabOrder, FollowsTheScreenOnEverySheetOfEveryEditor) {
  ASSERT_NO_FATAL_FAILURE(ReadUnit());
  for (const devsim::DemoSlot& d : devsim::kDemoSlots) {
    SCOPED_TRACE("slot " + std::to_string(d.slot) + " code " + std::to_string(d.protocol));
    QWidget* ed = EditorOf(d.slot);
    ASSERT_NE(ed, nullptr);
    EverySheet(ed, QString("slot %1 %2").arg(d.slot).arg(WindowName(ed)));
  }
}

// The Zengin TLS editor's remote information (通信(3)): from the number box
// Tab goes down its rows (the address between the phone number and the
// port, as the screen shows it) and along its buttons as they stand, Import
// left of Export; what a user types after Tab from the phone box goes into
// the address.
TEST_P(TabOrder, RemoteSheetOfTheTlsEditorGoesDownItsRows) {
  ASSERT_NO_FATAL_FAILURE(ReadUnit());
  QWidget* ed = EditorOf(12);
  ASSERT_NE(ed, nullptr);
  QTabWidget* tabs = testing::ShownTabs(ed);
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(testing::ChooseTabCaptioned(tabs, QString::fromUtf8("通信(3)")));
  auto* number = ed->findChild<QLineEdit*>(QStringLiteral("txtCom4Data_0"));
  ASSERT_NE(number, nullptr);
  ASSERT_TRUE(testing::ClickInto(number));
  QStringList reached;
  for (int i = 0; i < 11; ++i) {
    ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
    QWidget* at = QApplication::focusWidget();
    ASSERT_NE(at, nullptr);
    reached << at->objectName();
  }
  EXPECT_EQ(reached.join(QLatin1Char(' ')).toStdString(),
            "txtCom4Data_1 txtKobetuCh1_4 txtKobetuCh1_5 txtKobetuCh1_6 txtKobetuCh1_7 txtCom4Data_2 cboClientCERT "
            "CmdNinsyouClear cmdDone4 cmdImpExt1_3 cmdImpExt1_2");
  // The phone box, then Tab and the first octet typed.
  auto* phone = ed->findChild<QLineEdit*>(QStringLiteral("txtCom4Data_1"));
  auto* octet = ed->findChild<QLineEdit*>(QStringLiteral("txtKobetuCh1_4"));
  auto* port = ed->findChild<QLineEdit*>(QStringLiteral("txtCom4Data_2"));
  ASSERT_TRUE(phone != nullptr && octet != nullptr && port != nullptr);
  const QString portBefore = port->text();
  ASSERT_TRUE(testing::ClickInto(phone));
  ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
  ASSERT_TRUE(testing::Type(QStringLiteral("192")));
  EXPECT_EQ(octet->text().toStdString(), "192");
  EXPECT_EQ(port->text().toStdString(), portBefore.toStdString());
}

// Where a sheet sets the rows of its item list out in columns (BSC 通信(2),
// "B改半二重" 通信(1)), Tab goes in the order of the rows, as the input-order
// notice asks them entered: from the channel list down the first column,
// then down the next, past the rows that are not to be entered now (their
// boxes disabled).
TEST_P(TabOrder, AListSetOutInColumnsTabsDownEachColumnThenTheNext) {
  ASSERT_NO_FATAL_FAILURE(ReadUnit());
  const struct {
    int slot;
    const char* tab;
    const char* channel;
    std::vector<const char*> rows;  // the control of each row, in the rows' order
  } sheets[] = {
      {1, "通信(2)", "cboCom1_2Ch",
       {"cboCom1_2Data_0", "cboCom1_2Data_1", "txtCom1_2Data_0", "txtCom1_2Data_1", "cboCom1_2Data_2",
        "txtCom1_2Data_2", "cboCom1_2Data_3", "cboCom1_2Data_4", "cboCom1_2Data_5", "cboCom1_2Data_6",
        "cboCom1_2Data_7", "cboCom1_2Data_8", "cboCom1_2Data_9", "cboCom1_2Data_10", "txtCom1_2Data_3",
        "txtCom1_2Data_4", "cboCom1_2Data_11", "cboCom1_2Data_12", "txtCom1_2Data_5", "txtCom1_2Data_6",
        "cboCom1_2Data_13", "txtCom1_2Data_7"}},
      {7, "通信(1)", "cboCom1Ch",
       {"cboCom1Data_0", "cboCom1Data_1", "cboCom1Data_2", "cboCom1Data_3", "cboCom1Data_4", "cboCom1Data_5",
        "cboCom1Data_6", "cboCom1Data_7", "cboCom1Data_8", "cboCom1Data_9", "txtCom1Data_2", "txtCom1Data_0",
        "cboCom1Data_10", "cboCom1Data_11", "cboCom1Data_12", "txtCom1Data_1"}},
  };
  for (const auto& s : sheets) {
    SCOPED_TRACE(std::string("slot ") + std::to_string(s.slot) + " " + s.tab);
    QWidget* ed = EditorOf(s.slot);
    ASSERT_NE(ed, nullptr);
    ASSERT_TRUE(testing::ChooseTabCaptioned(testing::ShownTabs(ed), s.tab));
    // (the sheet gives the focus to its channel list: CH1 chosen with the
    // arrow key)
    auto* channel = ed->findChild<QComboBox*>(QLatin1String(s.channel));
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), channel);
    ASSERT_TRUE(testing::PressKey(Qt::Key_Down));
    ASSERT_EQ(channel->currentIndex(), 0);
    QStringList expected;
    QList<int> lefts;  // where each row's control stands
    for (const char* name : s.rows) {
      auto* w = ed->findChild<QWidget*>(QLatin1String(name));
      ASSERT_NE(w, nullptr) << name;
      if (!w->isVisible() || !w->isEnabled()) continue;
      expected << w->objectName();
      lefts << w->mapTo(ed, QPoint(0, 0)).x();
    }
    // (the rows to be entered stand in more than one column)
    ASSERT_NE(*std::min_element(lefts.begin(), lefts.end()), *std::max_element(lefts.begin(), lefts.end()));
    QStringList reached;
    for (qsizetype i = 0; i < expected.size(); ++i) {
      ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
      QWidget* at = QApplication::focusWidget();
      ASSERT_NE(at, nullptr);
      reached << at->objectName();
    }
    EXPECT_EQ(reached.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
  }
}

// The slot picker, as ｵﾌﾟｼｮﾝ → ｽﾛｯﾄの設定 opens it, sets its slots out in
// columns of five (MCU, ｽﾛｯﾄ 1 … ｽﾛｯﾄ 4, then ｽﾛｯﾄ 5 …): Tab from the first
// slot it offers goes down each column, then down the next, past the slots
// it does not offer.
TEST_P(TabOrder, TheSlotPickerTabsDownEachColumnOfSlots) {
  ASSERT_NO_FATAL_FAILURE(ReadUnit());
  QtSlotPicker realPicker;
  Ui().slotPicker = &realPicker;
  bool opened = false;
  testing::WithModal(
      [&](QWidget* pick) {
        opened = true;
        // (the picker closed whatever the walk found)
        const auto walk = [&] {
          QStringList expected;
          QList<int> lefts;  // where each offered slot stands
          for (int s = 0; s < 15; ++s) {
            auto* box = pick->findChild<QCheckBox*>(QStringLiteral("chkSlot_%1").arg(s));
            ASSERT_NE(box, nullptr) << s;
            if (!box->isVisible() || !box->isEnabled()) continue;
            expected << box->objectName();
            lefts << box->mapTo(pick, QPoint(0, 0)).x();
          }
          // (the slots offered stand in more than one column)
          ASSERT_GE(expected.size(), 2);
          ASSERT_NE(*std::min_element(lefts.begin(), lefts.end()), *std::max_element(lefts.begin(), lefts.end()));
          testing::hands_detail::WaitFor([pick] { return QApplication::activeWindow() == pick; });
          auto* first = pick->findChild<QWidget*>(expected.front());
          for (int i = 0; i < 40 && QApplication::focusWidget() != first; ++i) ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
          ASSERT_EQ(QApplication::focusWidget(), first);
          QStringList reached{expected.front()};
          for (qsizetype i = 1; i < expected.size(); ++i) {
            ASSERT_TRUE(testing::PressKey(Qt::Key_Tab));
            QWidget* at = QApplication::focusWidget();
            ASSERT_NE(at, nullptr);
            reached << at->objectName();
          }
          EXPECT_EQ(reached.join(QLatin1Char(' ')).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
        };
        walk();
        if (pick->isVisible()) CloseModal(pick);
      },
      [&] { Trigger("menuOptionSlot"); });
  Ui().slotPicker = &picker_;
  EXPECT_TRUE(opened) << "ｽﾛｯﾄの設定 does not open the slot picker";
}

TEST_P(TabOrder, FollowsTheScreenInEveryDialogAndWindow) {
  ASSERT_NO_FATAL_FAILURE(ReadUnit());
  // The dialogs of the menus.
  QtSlotPicker realPicker;
  for (const char* menu : {"menuMainSetupTimer", "menuOptionTftpPort_1", "menuOptionChange", "menuHelpVer",
                           "menuOptionCe", "menuOptionCommPort"})
    Dialog(menu, MenuItem(menu));
  Ui().slotPicker = &realPicker;
  Dialog("menuOptionSlot", MenuItem("menuOptionSlot"),
         [&](QWidget* pick) { Dialog("cmdProtLanSt", [&] { EXPECT_TRUE(testing::Click(pick, "cmdProtLanSt")); }); });
  Ui().slotPicker = &picker_;

  // The standard editor's dialogs, SNMP in use.
  ASSERT_NE(EditorOf(1), nullptr);
  if (auto* snmp = Editor()->findChild<QComboBox*>(QStringLiteral("cboSnmp"))) {
    EXPECT_TRUE(testing::ShowTabOf(snmp) && testing::ChooseItem(snmp, snmp->findText(QStringLiteral("有効"))));
  }
  showInput = true;
  for (const char* button : {"cmdUser", "cmdSlotCopy", "Command1_4", "Command1_0", "cmdSnmp_5", "cmdSnmp_0"})
    Dialog(button, EditorButton(button));
  showInput = false;
  // The input-order notice of the communication sheets.
  {
    ComNotice().ComNoticeOff = 0;
    QTabWidget* tabs = testing::ShownTabs(Editor());
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(testing::ChooseTab(tabs, 0));
    int comTab = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (comTab < 0 && tabs->tabText(i).startsWith(QString::fromUtf8("通信"))) comTab = i;
    ASSERT_GE(comTab, 0);
    Dialog("input-order notice", [&] { EXPECT_TRUE(testing::ChooseTab(tabs, comTab)); });
    ComNotice().ComNoticeOff = -1;
  }

  // The Zengin slot's package passwords.
  ASSERT_NE(EditorOf(10), nullptr);
  // (the encryption's password set: the access control is offered then)
  Dialog("menuOptionAuSel_1", MenuItem("menuOptionAuSel_1"), [](QWidget* dlg) {
    for (const char* box : {"PassText_0", "PassText_1"}) {
      EXPECT_TRUE(testing::TypeInto(dlg->findChild<QLineEdit*>(QLatin1String(box)), "authpw99"));
    }
    EXPECT_TRUE(testing::Click(dlg, "cmdOK"));
  });
  Dialog("menuOptionConSel_1", MenuItem("menuOptionConSel_1"));

  // The windows of the menus, each sheet of them.
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  const struct {
    int slot;
    const char* menu;
  } windows[] = {{10, "menuMaintJournalOperation"}, {-1, "menuMainSecurity"}, {-1, "menuMainMaintMaint"},
                 {-1, "menuMainCeMemory"},           {-1, "menuMainCeStatus"}, {-1, "menuMainCeComm"},
                 {-1, "menuMainCeNacAct"}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.menu);
    if (w.slot >= 0 && App().CurSlot != w.slot) SelectSlot(w.slot);
    testing::ClosingEveryModal([&] { Trigger(w.menu); });
    QWidget* child = ActiveChild();
    ASSERT_NE(child, nullptr) << w.menu << " opens no window";
    EverySheet(child, QString::fromLatin1(w.menu) + " " + WindowName(child));
  }

  // The X.25 slots' dialogs (INS last: with INS on and no LCN the slot is
  // not left).
  ASSERT_NE(EditorOf(6), nullptr);
  {
    // (the four-channel board's detail belongs to the channel chosen beside it)
    auto* channel = Editor()->findChild<QComboBox*>(QStringLiteral("cboX25Ch"));
    ASSERT_NE(channel, nullptr);
    if (channel->currentIndex() < 0) {
      EXPECT_TRUE(testing::ShowTabOf(channel) && testing::ChooseItem(channel, 0));
    }
    Dialog("cmdLCGNX25 (four channels)", EditorButton("cmdLCGNX25"));
  }
  ASSERT_NE(EditorOf(5), nullptr);
  Dialog("cmdLCGNX25", EditorButton("cmdLCGNX25"), [&](QWidget* plp) {
    auto* lcn = plp->findChild<QLineEdit*>(QStringLiteral("txtLCN"));
    ASSERT_NE(lcn, nullptr);
    if (lcn->text().isEmpty() || lcn->text() == QStringLiteral("0")) {
      EXPECT_TRUE(testing::ClickInto(lcn) && testing::Type(QStringLiteral("8")));
    }
    Dialog("cmdSyousaiX25", [&] { EXPECT_TRUE(testing::Click(plp, "cmdSyousaiX25")); });
  });
  Dialog("Command1_0", EditorButton("Command1_0"));
  if (auto* ins = Editor()->findChild<QCheckBox*>(QStringLiteral("chkINSX25")); ins != nullptr && !ins->isChecked()) {
    EXPECT_TRUE(testing::ShowTabOf(ins) && testing::Click(ins));
  }
  Dialog("cmdINSX25", EditorButton("cmdINSX25"));
}

INSTANTIATE_TEST_SUITE_P(Lan, TabOrder, ::testing::Values(Road{"lan", true}),
                         [](const ::testing::TestParamInfo<Road>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kiptel

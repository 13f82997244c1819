// The setup editors and the option-parameter window on the real main window,
// in a running event loop: opened through the menus, in normal, read and
// parameter mode on the three models, and closed as a user closes them (close
// box, window menu, the main window). Every question is answered inside the
// loop through the dialogs' test hook.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/devicelib.h"
#include "app/services/qt/coredialogs.h"
#include "app/services/qt/dialogs.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/mismatch.h"
#include "app/sheets/sntp.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/windowopen.h"
#include "tests/support/main_window_road.h"
#include "tests/support/param_files.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

enum class Mode { Normal, Read, Param };

struct Editor {
  const char* name;      // window (object) name
  std::int32_t code;     // protocol code of the slot
  int kind;
  const char* tabs;      // tab control
  const char* frame;     // a data-edit frame
  const char* combo;     // the channel combo of the first communication sheet
  int tabCount;
  int channels = 4;      // channels the editor edits (the X.25 board: CH1)
  const char* netSuffix = "";  // name suffix of the network (1) controls
  bool readLocksNet = false;   // read mode locks the network sheets too
};

constexpr Editor kEditors[] = {
    {"frmSetupInfo", 0, 0, "stabSetup", "fraCom1Data", "cboCom1Ch", 9},
    {"frmSetupInfoLapb", 2, 6, "stabSetupLapb", "fraComDatalapb", "cboLapbCh", 7},
    {"frmSetupInfoBkaihan", 6, 10, "stabSetup", "fraCom1Data", "cboCom1Ch", 8},
    {"frmSetupInfoSDLC", 7, 11, "stabSetupSDLC", "fraCom1Data", "cboCom1Ch", 8},
    {"frmSetupInfoX25", 4, 8, "stabSetupX25", "fraComDataX25", "cboX25Ch", 10, 1, "X25", true},
    {"frmSetupInfoX25_4CH", 5, 9, "stabSetupX25", "fraComDataX25", "cboX25Ch", 10, 4, "X25", true},
};

struct Case {
  const Editor* editor;
  Mode mode;
  std::int16_t model;
  std::int32_t sntpSnmp;  // parameter mode
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  const Case& c = info.param;
  static const char* const kModes[] = {"normal", "read", "param"};
  return std::string(c.editor->name + 3) + "_" + kModes[static_cast<int>(c.mode)] + "_model" +
         std::to_string(c.model) + (c.mode == Mode::Param ? "_sntpsnmp" + std::to_string(c.sntpSnmp) : "");
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Editor& e : kEditors)
    for (Mode m : {Mode::Normal, Mode::Read, Mode::Param})
      for (std::int16_t model : {std::int16_t{1}, std::int16_t{2}, std::int16_t{3}})
        cases.push_back({&e, m, model, model == 2 ? 1 : 0});
  return cases;
}

// A click on the close box of a child window's title bar.
void ClickCloseBox(QMdiSubWindow* sub) {
  QStyleOptionTitleBar opt;
  opt.initFrom(sub);
  opt.titleBarFlags = sub->windowFlags();
  opt.titleBarState = sub->windowState();
  opt.subControls = QStyle::SC_All;
  const int border = 4;
  const int height = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub);
  opt.rect = QRect(border, border, sub->width() - 2 * border, height - border);
  const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub);
  // The title bar takes the control under the pointer from its last move.
  QTest::mouseMove(sub, box.center());
  QTest::mouseClick(sub, Qt::LeftButton, Qt::NoModifier, box.center());
}

// "Close" of a child window's window menu.
void WindowMenuClose(QMdiSubWindow* sub) {
  QAction* close = nullptr;
  for (QAction* a : sub->systemMenu()->actions())
    if (a->shortcut() == QKeySequence(QKeySequence::Close) || a->text().contains("Close")) close = a;
  ASSERT_NE(close, nullptr);
  close->trigger();
}

// A click on the editor's own "閉じる" button.
void ClickCloseButton(QMdiSubWindow* sub) {
  auto* button = sub->widget()->findChild<QPushButton*>("cmdClose");
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

std::array<std::uint8_t, 5> SntpDays(int slot) {
  std::array<std::uint8_t, 5> d{};
  const auto ext = kiptel::Setup().Record(slot).ExtArea();
  std::copy_n(ext.begin() + kSntpOffDays, d.size(), d.begin());
  return d;
}
constexpr std::array<std::uint8_t, 5> kPickedSntpDays = {0x15, 0, 0x03, 0x15, 0x01};
constexpr std::array<std::uint8_t, 5> kSortedSntpDays = {0x01, 0x03, 0x15, 0, 0};

// SNTP days as a user picks them, out of order and one twice (15, --, 3,
// 15, 1), with SNTP switched on; the editor's checks store them in order.
void PickSntpDays(QWidget* ed, const char* tabsName) {
  auto* tabs = ed->findChild<QTabWidget*>(tabsName);
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(tabs->count() - 1);
  ASSERT_EQ(tabs->currentIndex(), tabs->count() - 1) << "on the SNTP sheet";
  auto pick = [ed](const QString& name, int index) {
    auto* combo = ed->findChild<QComboBox*>(name);
    ASSERT_NE(combo, nullptr) << name.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  };
  pick("cboSntp", 0);
  const int days[] = {15, 0, 3, 15, 1};
  for (int k = 0; k < 5; ++k) pick(QString("cboSntpDay_%1").arg(k), days[k]);
  EXPECT_EQ(SntpDays(App().CurSlot), kPickedSntpDays);
}

// The ways a user closes a child window.
struct CloseWay {
  const char* name;
  void (*close)(QMdiSubWindow*);
};
constexpr CloseWay kCloseWays[] = {
    {"close box", ClickCloseBox},
    {"window menu", WindowMenuClose},
    {"the editor's own button", ClickCloseButton},
};

class EditorRoads : public kiptel::testing::MainWindowRoad<Case> {
 protected:
  // The program folder: ini for the model with the slot's protocol, the
  // definition files, and the parameter files.
  void MakeFolder(const Case& c) {
    ASSERT_NO_FATAL_FAILURE(kiptel::testing::MakeProgramFolder(tmp.path, c.model, slot, c.editor->code));
    std::ofstream(tmp.path / "u.uct", std::ios::binary) << std::string(c.model == 3 && c.editor->code != 4 ? 2048 : 4096, '\0');
    std::ofstream(tmp.path / "n.net", std::ios::binary) << kiptel::testing::ParamNetFile();
  }

  StartParams Params(const Case& c) const {
    StartParams p;
    if (c.mode != Mode::Param) return p;
    p.CmdLineMode = -1;
    p.UctFile = (tmp.path / "u.uct").string();
    p.NetFile = (tmp.path / "n.net").string();
    p.SntpSnmpMode = c.sntpSnmp;
    p.Slot = slot;
    p.Protocol = c.editor->code;
    return p;
  }

  QWidget* EditorOf(MainWindow& w) const {
    for (QMdiSubWindow* sub : w.Mdi()->subWindowList())
      if (sub->widget() && sub->widget()->objectName() == GetParam().editor->name) return sub->widget();
    return nullptr;
  }
  QMdiSubWindow* Sub(MainWindow& w, const char* name) const {
    for (QMdiSubWindow* sub : w.Mdi()->subWindowList())
      if (sub->widget() && sub->widget()->objectName() == name) return sub;
    return nullptr;
  }
  std::size_t Errors() const {
    std::size_t n = 0;
    for (const QString& t : seen) n += t.contains(QStringLiteral("不正")) ? 1 : 0;
    return n;
  }

  kiptel::testing::TempFolder tmp{"kiptel-roads"};
  int slot = 1;
  QStringList ownAddress;  // as the slot's data had it
  kiptel::testing::TickingPicker picker;
  ui::CoreDialogs dialogs;
};

TEST_P(EditorRoads, OpenShowAndCloseAsAUser) {
  const Case& c = GetParam();
  const Editor& e = *c.editor;
  slot = c.model == 1 ? 1 : 13;
  picker.slot = slot;
  ASSERT_NO_FATAL_FAILURE(MakeFolder(c));
  Ui().slotPicker = &picker;
  Ui().dialogs = &dialogs;
  const char* stage = std::getenv("KIPTEL_STAGE_DIR");
  ASSERT_NE(stage, nullptr);
  DeviceLibs devices(stage);
  auto w = std::make_unique<MainWindow>(Params(c), devices);
  ASSERT_TRUE(w->Load());
  w->resize(800, 600);
  w->show();
  const bool param = c.mode == Mode::Param;

  kiptel::testing::InLoop([&] {
    if (!param) {
      App().CurSlot = static_cast<std::int16_t>(slot);
      w->Action("menuMainSetupEdit")->trigger();
    }
    QWidget* ed = EditorOf(*w);
    ASSERT_NE(ed, nullptr) << "the editor opens";
    QMdiSubWindow* sub = Sub(*w, e.name);
    EXPECT_TRUE(App().WindowRegistry.IsWindowActive(e.kind));
    // The window fits the child area of an 800x600 main window.
    EXPECT_LE(sub->height(), w->Mdi()->viewport()->height());
    EXPECT_LE(sub->width(), w->Mdi()->viewport()->width());
    EXPECT_EQ(w->Action("menuPrint")->isEnabled(), param) << "print only for a slot with data";
    auto* tabs = ed->findChild<QTabWidget*>(e.tabs);
    ASSERT_NE(tabs, nullptr);
    if (!param) {
      // Data for the slot: the program defaults, through the data menu.
      w->Action("menuDataDefault")->trigger();
      EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)], kFlagSet);
      EXPECT_TRUE(w->Action("menuPrint")->isEnabled());
      // After that long operation the options of the Zengin slots stay off.
      for (const char* item : {"menuOptionAu", "menuOptionCon", "menuZtisMentSelect"})
        EXPECT_FALSE(w->Action(item)->isEnabled()) << item;
      if (c.mode == Mode::Normal && c.model == 2) {
        // The editor's checks store the SNTP days in order: leaving the
        // sheet, and the whole check of the slot (as a slot switch asks it).
        PickSntpDays(ed, e.tabs);
        tabs->setCurrentIndex(0);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(SntpDays(slot), kSortedSntpDays);
        PickSntpDays(ed, e.tabs);
        std::int16_t current = static_cast<std::int16_t>(slot);
        EXPECT_EQ(dynamic_cast<ChildWindowInterface*>(ed)->QuerySlotChange(current), 0);
        EXPECT_EQ(SntpDays(slot), kSortedSntpDays);
        tabs->setCurrentIndex(0);
        ASSERT_EQ(tabs->currentIndex(), 0);
        // The input-order notice on entering a communication sheet, answered
        // in the loop; ticked, it does not come again.
        ComNotice().ComNoticeOff = 0;
        int shown = 0;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
          auto* notice = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          if (notice == nullptr || notice->objectName() != "frmWarningCom") return;
          ++shown;
          notice->findChild<QCheckBox*>("chkNext")->setChecked(true);
          notice->findChild<QPushButton*>("cmdOk")->click();
        });
        answer.start();
        tabs->setCurrentIndex(3);
        EXPECT_EQ(shown, 1);
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(3);
        EXPECT_EQ(shown, 1);
        tabs->setCurrentIndex(0);
      }
      if (c.mode == Mode::Read) {
        // Read mode as the option parameters' question leaves it; the slot
        // settings' refresh shows the slot again.
        Shell().ReadOnlyMode = kFlagSet;
        w->RunSlotSwitch(slot);
      }
      // An own address the check refuses.
      tabs->setCurrentIndex(1);
      for (int k = 0; k < 4; ++k) {
        auto* box = ed->findChild<QLineEdit*>(QString("txtJikAdress%1_%2").arg(e.netSuffix).arg(k));
        ownAddress << box->text();
        if (c.mode == Mode::Read && e.readLocksNet) {
          // No typing here: the slot's unsaved data brings the address.
          EXPECT_FALSE(box->isEnabled());
          PutLE32(kiptel::Setup().Record(slot).CommonBlock(), kCbIp + 4 * static_cast<std::size_t>(k), 255);
          kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
          continue;
        }
        box->clear();
        QTest::keyClicks(box, "255");
      }
      EXPECT_EQ(kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)], kFlagSet);
    }

    EXPECT_EQ(tabs->count(), e.tabCount);
    const bool snmp = !param || c.sntpSnmp == 1;
    EXPECT_EQ(tabs->isTabEnabled(tabs->count() - 2), snmp);
    EXPECT_EQ(tabs->isTabEnabled(tabs->count() - 1), snmp && c.model != 1);
    EXPECT_EQ(ed->findChild<QWidget*>(e.frame)->isEnabled(), c.mode != Mode::Read);
    EXPECT_EQ(ed->findChild<QComboBox*>(e.combo)->count(), std::min(e.channels, c.model == 3 ? 2 : 4));
    EXPECT_EQ(ed->findChild<QPushButton*>("cmdSlotCopy")->isEnabled(), !param && c.mode != Mode::Read && c.model != 3);
    EXPECT_EQ(ed->findChild<QPushButton*>("cmdClose")->isEnabled(), !param);
    EXPECT_EQ(ed->findChild<QLabel*>("lblMacAddr")->text(), param ? "-- -- -- -- -- --" : "00 00 00 00 00 00");

    // The user's closes: the close box, the window menu and "閉じる". The
    // failing data (or parameter mode) keeps the editor open.
    const std::size_t before = Errors();
    for (const CloseWay& way : kCloseWays) {
      way.close(sub);
      ASSERT_NE(EditorOf(*w), nullptr) << way.name;
    }
    EXPECT_EQ(Errors() - before, param ? 0u : std::size(kCloseWays))
        << "the close check speaks in normal and read mode only" << seen.join("|").toStdString();
    if (!param) {
      // The address put back, each way closes the editor: the sub-window
      // goes, the data and print menus are off, and the menu opens it again.
      ASSERT_EQ(ownAddress.size(), 4);
      for (int k = 0; k < 4; ++k) {
        auto* box = ed->findChild<QLineEdit*>(QString("txtJikAdress%1_%2").arg(e.netSuffix).arg(k));
        if (!box->isEnabled()) {
          PutLE32(kiptel::Setup().Record(slot).CommonBlock(), kCbIp + 4 * static_cast<std::size_t>(k),
                  ownAddress[k].toUInt());
          continue;
        }
        box->clear();
        QTest::keyClicks(box, ownAddress[k]);
      }
      for (const CloseWay& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        seen.clear();
        way.close(Sub(*w, e.name));
        // The loop deletes the closed window before the user's next command.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.isEmpty()) << seen.join("|").toStdString();
        EXPECT_EQ(Sub(*w, e.name), nullptr);
        EXPECT_TRUE(w->Mdi()->subWindowList().isEmpty());
        EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(e.kind));
        EXPECT_FALSE(w->Action("menuData")->isEnabled());
        EXPECT_FALSE(w->Action("menuPrint")->isEnabled());
        w->Action("menuMainSetupEdit")->trigger();
        ASSERT_NE(EditorOf(*w), nullptr) << "the setup editor command opens it again";
        EXPECT_TRUE(w->Action("menuData")->isEnabled());
        EXPECT_TRUE(w->Action("menuPrint")->isEnabled());
      }
      ed = EditorOf(*w);
    }

    // The option-parameter window replaces the editor of a modified slot.
    EXPECT_EQ(kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)], kFlagSet);
    seen.clear();
    EXPECT_TRUE(w->Action("menuMainCeComm")->isEnabled());
    w->Action("menuMainCeComm")->trigger();
    EXPECT_TRUE(seen.contains(ui::FromCp932(kMsgSwitchToOptionParam)));
    EXPECT_EQ(EditorOf(*w), nullptr);
    QMdiSubWindow* opt = Sub(*w, "frmOptionPara");
    ASSERT_NE(opt, nullptr);
    EXPECT_LE(opt->height(), w->Mdi()->viewport()->height());
    ClickCloseBox(opt);
    EXPECT_EQ(Sub(*w, "frmOptionPara") != nullptr, param) << "parameter mode refuses its close box";
    if (param) {
      WindowMenuClose(opt);
      EXPECT_NE(Sub(*w, "frmOptionPara"), nullptr);
    }
    if (!param) {
      w->Action("menuMainSetupEdit")->trigger();
      ASSERT_NE(EditorOf(*w), nullptr);
    }

    // Ending the program: its question answered, the children close without
    // their checks and the program ends.
    seen.clear();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen.value(0).contains(param ? QStringLiteral("終了してもよろしいですか?")
                                             : QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。")));
    EXPECT_TRUE(w->Mdi()->subWindowList().isEmpty());
  });
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorRoads, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace kiptel

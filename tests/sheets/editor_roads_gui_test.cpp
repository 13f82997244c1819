// The setup editors and the option-parameter window on the real main window,
// in a running event loop: every editor family opened through the menus, in
// normal, read and parameter mode on the three models, and closed as a user
// closes them (close box, window menu, the main window); the dialogs the
// editors and the main menu open, on a main window of 800 x 600. Every
// question is answered inside the loop through the dialogs' test hook.
#include <QAbstractButton>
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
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
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/devicelib.h"
#include "app/services/qt/dialogs/coredialogs.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/print.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"
#include "app/sheets/mismatch.h"
#include "app/sheets/sntp.h"
#include "app/sheets/userinfo.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/startup.h"
#include "app/shell/windowopen.h"
#include "app/zgpkg/record.h"
#include "app/zgpkg/temp.h"
#include "platform/cp932.h"
#include "tests/support/tab_of.h"
#include "tests/support/with_modal.h"
#include "tests/support/main_window_road.h"
#include "tests/support/param_files.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

namespace fs = std::filesystem;

enum class Mode { Normal, Read, Param };

struct Editor {
  const char* label;     // name in the test cases
  const char* name;      // window (object) name
  std::int32_t code;     // protocol code of the slot
  int kind;
  const char* tabs;      // tab control
  const char* frame;     // a data-edit frame read mode locks (nullptr: none)
  const char* combo;     // the channel combo of the first channel sheet (nullptr: none)
  int tabCount;
  int snmpTab;           // the SNMP sheet, the SNTP sheet beside it (-1: not shown)
  int noticeTab;         // a communication sheet that brings the input-order notice (-1: none)
  const char* caption;   // heading of the data-source label, as the editor's own sheets write it
  int channels = 4;      // channels the editor edits (the X.25 board: CH1)
  const char* netSuffix = "";  // name suffix of the network (1) controls
  bool readLocksNet = false;   // read mode locks the network sheets too
  bool mcu = false;            // the main control unit: slot 0, model TQ-5180 only
};

constexpr const char kCaption[] = "読込元：";
constexpr const char kCaptionSpaced[] = "読込元 ：";

constexpr Editor kEditors[] = {
    {"BSC", "frmSetupInfo", 0, 0, "stabSetup", "fraCom1Data", "cboCom1Ch", 9, 7, 3, kCaption},
    {"LAPB", "frmSetupInfoLapb", 2, 6, "stabSetupLapb", "fraComDatalapb", "cboLapbCh", 7, 5, 3, kCaptionSpaced},
    {"Bkaihan", "frmSetupInfoBkaihan", 6, 10, "stabSetup", "fraCom1Data", "cboCom1Ch", 8, 6, 3, kCaption},
    {"SDLC", "frmSetupInfoSDLC", 7, 11, "stabSetupSDLC", "fraCom1Data", "cboCom1Ch", 8, 6, 3, kCaption},
    {"X25", "frmSetupInfoX25", 4, 8, "stabSetupX25", "fraComDataX25", "cboX25Ch", 10, 8, 3, kCaptionSpaced, 1, "X25",
     true},
    {"X25_4CH", "frmSetupInfoX25_4CH", 5, 9, "stabSetupX25", "fraComDataX25", "cboX25Ch", 10, 8, 3, kCaptionSpaced, 4,
     "X25", true},
    {"MU", "frmSetupInfoMu", 1, 7, "stabSetupMu", "fraComDataMu", "cboChMu", 10, 8, 3, kCaptionSpaced, 4, "Mu", true},
    {"MCU", "frmSetupInfoMu", 1, 7, "stabSetupMu", "fraSlotDataMu", "cboChMu", 10, 8, -1, kCaptionSpaced, 4, "Mu", true,
     true},
    {"Ztcp", "frmSetupInfoZtcp", 8, 13, "stabSetup", "fraSetup_3", "cboCh2", 10, 7, 3, kCaptionSpaced, 4, "", true},
    {"ZtcpJournal", "frmSetupInfoZtcp", 81, 13, "stabSetup", "fraSetup_3", "cboCh2", 10, 7, 3, kCaptionSpaced, 4, "",
     true},
    {"Custom", "frmSetupInfoCus", 82, 15, "SSTab1", nullptr, nullptr, 1, -1, -1, kCaptionSpaced},
    {"Ztls", "frmSetupInfoZtls", 83, 16, "stabSetup", "fraSetup_3", nullptr, 9, 6, 3, kCaptionSpaced, 4, "", true},
};
const Editor& kBsc = kEditors[0];

bool Zengin(std::int32_t code) { return code == 8 || code == 81 || code == 82 || code == 83; }

struct Case {
  const Editor* editor;  // the protocol of the slot in the ini file
  Mode mode;
  std::int16_t model;
  std::int32_t sntpSnmp;   // parameter mode
  bool paramDefaults;      // parameter mode with the default-mode item "Y"
};

// The editor that serves the slot: TQ-5130 offers no Zengin protocol, its
// slot 13 runs BSC whatever the ini file says.
const Editor& Shown(const Case& c) { return c.model == 3 && Zengin(c.editor->code) ? kBsc : *c.editor; }

std::string NameOf(const Case& c) {
  static const char* const kModes[] = {"normal", "read", "param"};
  return std::string(c.editor->label) + "_" + kModes[static_cast<int>(c.mode)] + "_model" + std::to_string(c.model) +
         (c.mode == Mode::Param ? "_sntpsnmp" + std::to_string(c.sntpSnmp) : "") + (c.paramDefaults ? "_defaults" : "");
}
std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return NameOf(info.param); }
void PrintTo(const Case& c, std::ostream* os) { *os << NameOf(c); }

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Editor& e : kEditors)
    for (Mode m : {Mode::Normal, Mode::Read, Mode::Param})
      for (std::int16_t model : {std::int16_t{1}, std::int16_t{2}, std::int16_t{3}}) {
        if (e.mcu && model != 1) continue;
        // Palwyn names no custom protocol, and the command-line check refuses
        // a Zengin one on TQ-5130 (the model runs none).
        if (m == Mode::Param && (e.code == 82 || (model == 3 && Zengin(e.code)))) continue;
        cases.push_back({&e, m, model, model == 2 ? 1 : 0, m == Mode::Param && model == 1});
      }
  return cases;
}

// A click on the close box of a child window's title bar.
void ClickCloseBox(QMdiSubWindow* sub) { EXPECT_TRUE(testing::ClickTitleBarButton(sub, QStyle::SC_TitleBarCloseButton)); }

// "Close" of a child window's window menu.
void WindowMenuClose(QMdiSubWindow* sub) {
  QAction* close = nullptr;
  for (QAction* a : sub->systemMenu()->actions())
    if (a->shortcut() == QKeySequence(QKeySequence::Close) || a->text().contains("Close")) close = a;
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(testing::ChooseFromWindowMenu(sub, close));
}

// A click on the editor's own "閉じる" button.
void ClickCloseButton(QMdiSubWindow* sub) {
  auto* button = sub->widget()->findChild<QPushButton*>("cmdClose");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(testing::Click(button));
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
void PickSntpDays(QWidget* ed, const Editor& e) {
  auto* tabs = ed->findChild<QTabWidget*>(e.tabs);
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(testing::ChooseTab(tabs, e.snmpTab + 1));
  ASSERT_EQ(tabs->currentIndex(), e.snmpTab + 1) << "on the SNTP sheet";
  auto pick = [ed](const QString& name, int index) {
    auto* combo = ed->findChild<QComboBox*>(name);
    ASSERT_NE(combo, nullptr) << name.toStdString();
    EXPECT_TRUE(testing::ChooseItem(combo, index));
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

// The printed read-source line of the editor's printout: the lines its print
// command makes.
std::vector<std::string> PrintedLines(QWidget* ed) {
  RecordingPrintSink sink(1, 32000);
  SetPrintSink(&sink);
  dynamic_cast<ChildWindowInterface*>(ed)->PrintProc();
  SetPrintSink(nullptr);
  std::vector<std::string> lines;
  for (const auto& entry : sink.entries()) lines.push_back(Cp932ToUtf8Lossy(entry.text));
  return lines;
}

// The program folder of a road: ini for the model with the slot's protocol,
// the definition files, the package services; a main window of 800 x 600
// whose modal dialogs and child windows the tests look at.
template <typename Param>
class RoadBase : public kiptel::testing::MainWindowRoad<Param> {
 protected:
  void MakeFolder(std::int16_t model, std::int32_t code) {
    ASSERT_NO_FATAL_FAILURE(kiptel::testing::MakeProgramFolder(tmp.path, model, slot, code));
    InstallPackageServices();
    ZgPkgReset();
  }
  void TearDown() override {
    ZgPkgReset();
    kiptel::testing::MainWindowRoad<Param>::TearDown();
  }
  std::unique_ptr<MainWindow> Start(const StartParams& params) {
    picker.slot = slot;
    Ui().slotPicker = &picker;
    Ui().dialogs = &dialogs;
    const char* stage = std::getenv("KIPTEL_STAGE_DIR");
    EXPECT_NE(stage, nullptr);
    devices = std::make_unique<DeviceLibs>(stage ? stage : "/nonexistent");
    auto w = std::make_unique<MainWindow>(params, *devices);
    if (!w->Load()) return nullptr;
    w->resize(800, 600);
    w->show();
    return w;
  }

  // The slot's setup editor from the main menu, holding the program
  // default (null when none opened).
  QWidget* EditorWithDefaults(MainWindow& w) {
    EXPECT_TRUE(kiptel::testing::ChooseSlot(w, slot));
    EXPECT_TRUE(kiptel::testing::ChooseMenu(w, "menuMainSetupEdit"));
    QMdiSubWindow* sub = w.Mdi()->activeSubWindow();
    if (sub == nullptr) return nullptr;
    EXPECT_TRUE(kiptel::testing::ChooseMenu(w, "menuDataDefault"));
    EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)], kFlagSet);
    return sub->widget();
  }

  static QMdiSubWindow* Sub(MainWindow& w, const char* name) {
    for (QMdiSubWindow* sub : w.Mdi()->subWindowList())
      if (sub->widget() && sub->widget()->objectName() == name) return sub;
    return nullptr;
  }
  static QWidget* Window(MainWindow& w, const char* name) {
    QMdiSubWindow* sub = Sub(w, name);
    return sub ? sub->widget() : nullptr;
  }

  kiptel::testing::TempFolder tmp{"kiptel-roads"};
  int slot = 1;
  kiptel::testing::TickingPicker picker;
  ui::CoreDialogs dialogs;
  std::unique_ptr<DeviceLibs> devices;
};

class EditorRoads : public RoadBase<Case> {
 protected:
  // The parameter files: UCT and NET, and for the Zengin boards the EXP
  // file (and KEY file) as the program's own package writers make them.
  void MakeParamFiles(const Case& c) {
    const std::int32_t code = c.editor->code;
    std::ofstream(tmp.path / "u.uct", std::ios::binary)
        << std::string((c.model == 3 && code != 4) || slot == 0 ? 2048 : 4096, '\0');
    std::ofstream(tmp.path / "n.net", std::ios::binary) << kiptel::testing::ParamNetFile();
    if (c.mode != Mode::Param || c.paramDefaults) return;
    const auto s = static_cast<std::int16_t>(slot);
    if (code == 8 || code == 81) {
      Ui().ztcp->DefaultExpansionZTCP(s);
      Ui().ztcp->WriteExpParam(expected, s, true);
      std::ofstream(tmp.path / "p.exp", std::ios::binary) << expected;
      std::ofstream(tmp.path / "p.key", std::ios::binary) << Ui().ztcp->JtsText(s);
    } else if (code == 83) {
      ASSERT_TRUE(PrepareTempFolder(App().paths.TempDir));
      Ui().ztls->InitExpParamTlsSlot(s);
      Ui().ztls->WriteExpParam(expected, s, true, false);
      std::vector<std::uint8_t> archive;
      ASSERT_EQ(Ui().ztls->MakePackageArchive(s, archive), 0);
      std::ofstream(tmp.path / "p.exp", std::ios::binary)
          .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    }
    ZgPkgReset();
  }
  // What the slot's package holds now, as the EXP file's writer puts it.
  std::string PackageText(std::int32_t code) const {
    std::string out;
    const auto s = static_cast<std::int16_t>(slot);
    if (code == 8 || code == 81) Ui().ztcp->WriteExpParam(out, s, true);
    if (code == 83) Ui().ztls->WriteExpParam(out, s, true, false);
    return out;
  }

  StartParams Params(const Case& c) const {
    StartParams p;
    if (c.mode != Mode::Param) return p;
    p.CmdLineMode = -1;
    p.DefaultMode = c.paramDefaults ? -1 : 0;
    p.UctFile = (tmp.path / "u.uct").string();
    p.NetFile = (tmp.path / "n.net").string();
    p.SntpSnmpMode = c.sntpSnmp;
    p.Slot = slot;
    p.Protocol = c.editor->code;
    if (Zengin(p.Protocol)) p.ExpFile = (tmp.path / "p.exp").string();
    if (p.Protocol == 81) p.KeyFile = (tmp.path / "p.key").string();
    return p;
  }

  std::size_t Errors() const {
    std::size_t n = 0;
    for (const QString& t : seen) n += t.contains(QStringLiteral("不正")) ? 1 : 0;
    return n;
  }

  QStringList ownAddress;  // as the slot's data had it
  std::string expected;    // the package text of the EXP file
};

TEST_P(EditorRoads, OpenShowAndCloseAsAUser) {
  const Case& c = GetParam();
  const Editor& e = Shown(c);
  const bool custom = e.code == 82;
  const bool param = c.mode == Mode::Param;
  slot = e.mcu ? 0 : (c.model == 1 ? 1 : 13);
  ASSERT_NO_FATAL_FAILURE(MakeFolder(c.model, c.editor->code));
  ASSERT_NO_FATAL_FAILURE(MakeParamFiles(c));
  auto w = Start(Params(c));
  ASSERT_NE(w, nullptr) << seen.join("|").toStdString();
  EXPECT_EQ(App().ini.SlotTable[static_cast<std::size_t>(slot)].itejun, e.code);

  kiptel::testing::InLoop([&] {
    if (!param) {
      EXPECT_TRUE(kiptel::testing::ChooseSlot(*w, slot));
      EXPECT_TRUE(testing::ChooseMenu(*w, "menuMainSetupEdit"));
    }
    QWidget* ed = Window(*w, e.name);
    ASSERT_NE(ed, nullptr) << "the editor opens";
    QMdiSubWindow* sub = Sub(*w, e.name);
    EXPECT_TRUE(App().WindowRegistry.IsWindowActive(e.kind));
    // The window fits the child area of an 800x600 main window.
    EXPECT_LE(sub->height(), w->Mdi()->viewport()->height());
    EXPECT_LE(sub->width(), w->Mdi()->viewport()->width());
    EXPECT_EQ(w->Action("menuPrint")->isEnabled(), param) << "print only for a slot with data";
    auto* tabs = ed->findChild<QTabWidget*>(e.tabs);
    ASSERT_NE(tabs, nullptr);
    auto* source = ed->findChild<QLabel*>(e.code == 2 ? "lblYomikomi" : "lblRead");
    ASSERT_NE(source, nullptr);
    // The data source under the editor's own heading, on the window and in
    // its printout.
    EXPECT_EQ(ed->findChild<QLabel*>("lblYomimoto")->text(), QString::fromUtf8(e.caption));
    if (param) {
      EXPECT_EQ(source->text(), "Palwyn") << "from the files or from the program defaults";
      const auto lines = PrintedLines(ed);
      EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(e.caption) + "Palwyn"), lines.end());
      if (!c.paramDefaults && Zengin(e.code)) {
        EXPECT_EQ(PackageText(e.code), expected) << "the EXP file's package";
      }
    }
    if (!param) {
      // Data for the slot: the program defaults, through the data menu. A
      // custom slot has none: its data comes as a device read leaves it, and
      // it gets a line of its text.
      std::string from = "ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ";
      if (custom) {
        EXPECT_FALSE(w->Action("menuDataDefault")->isEnabled());
        auto& st = kiptel::Setup();
        st.Record(slot).SetProtocolCode(82);
        st.SlotLoaded[static_cast<std::size_t>(slot)] = kFlagSet;
        st.SlotSource[static_cast<std::size_t>(slot)] = "KOB";
        from = "KOB";
        w->RunSlotSwitch(slot);
        auto* text = ed->findChild<QPlainTextEdit*>("cusText");
        ASSERT_NE(text, nullptr);
        EXPECT_TRUE(testing::ClickInto(text) && testing::PressKey(Qt::Key_End, Qt::ControlModifier) &&
                    testing::Type(QStringLiteral("PORT=5000")));
      } else {
        EXPECT_TRUE(testing::ChooseMenu(*w, "menuDataDefault"));
      }
      EXPECT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)], kFlagSet);
      EXPECT_TRUE(w->Action("menuPrint")->isEnabled());
      EXPECT_EQ(source->text(), QString::fromUtf8(from));
      const auto lines = PrintedLines(ed);
      EXPECT_NE(std::find(lines.begin(), lines.end(), e.caption + from), lines.end());
      // After that long operation the options menu is as the slot's
      // protocol has it: the package encryption for a Zengin TCP/IP or TLS
      // slot (its access control only once encryption is on), the
      // maintenance choice while the model has a Zengin slot.
      EXPECT_EQ(w->Action("menuOptionAu")->isEnabled(), Zengin(e.code) && !custom);
      EXPECT_FALSE(w->Action("menuOptionCon")->isEnabled());
      EXPECT_EQ(w->Action("menuZtisMentSelect")->isEnabled(), Zengin(e.code));
      // (the Zengin editors offer only the time server of the SNTP sheet:
      // its day lists are disabled)
      if (c.mode == Mode::Normal && c.model == 2 && e.snmpTab >= 0 && !Zengin(e.code)) {
        // The editor's checks store the SNTP days in order: leaving the
        // sheet, and the whole check of the slot (as a slot switch asks it).
        PickSntpDays(ed, e);
        EXPECT_TRUE(testing::ChooseTab(tabs, 0));
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(SntpDays(slot), kSortedSntpDays);
        PickSntpDays(ed, e);
        std::int16_t current = static_cast<std::int16_t>(slot);
        EXPECT_EQ(dynamic_cast<ChildWindowInterface*>(ed)->QuerySlotChange(current), 0);
        EXPECT_EQ(SntpDays(slot), kSortedSntpDays);
        EXPECT_TRUE(testing::ChooseTab(tabs, 0));
        ASSERT_EQ(tabs->currentIndex(), 0);
      }
      if (c.mode == Mode::Normal && c.model == 2 && e.noticeTab >= 0) {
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
          auto* next = notice->findChild<QCheckBox*>("chkNext");
          if (!next->isChecked()) {
            EXPECT_TRUE(testing::Click(next));
          }
          EXPECT_TRUE(testing::Click(notice->findChild<QPushButton*>("cmdOk")));
        });
        answer.start();
        EXPECT_TRUE(testing::ChooseTab(tabs, e.noticeTab));
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(testing::ChooseTab(tabs, 0));
        EXPECT_TRUE(testing::ChooseTab(tabs, e.noticeTab));
        EXPECT_EQ(shown, 1);
        EXPECT_TRUE(testing::ChooseTab(tabs, 0));
      }
      if (c.mode == Mode::Read) {
        // Read mode as the option parameters' question leaves it; the slot
        // settings' refresh shows the slot again.
        Shell().ReadOnlyMode = kFlagSet;
        w->RunSlotSwitch(slot);
      }
      // An own address the check refuses (the custom editor checks none).
      if (!custom) {
        EXPECT_TRUE(testing::ChooseTab(tabs, 1));
        for (int k = 0; k < 4; ++k) {
          auto* box = ed->findChild<QLineEdit*>(QString("txtJikAdress%1_%2").arg(e.netSuffix).arg(k));
          ASSERT_NE(box, nullptr);
          ownAddress << box->text();
          if (c.mode == Mode::Read && e.readLocksNet) {
            // No typing here: the slot's unsaved data brings the address.
            EXPECT_FALSE(box->isEnabled());
            PutLE32(kiptel::Setup().Record(slot).CommonBlock(), kCbIp + 4 * static_cast<std::size_t>(k), 255);
            kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)] = kFlagSet;
            continue;
          }
          EXPECT_TRUE(testing::TypeInto(box, "255"));
        }
      }
      EXPECT_EQ(kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)], kFlagSet);
    }

    EXPECT_EQ(tabs->count(), e.tabCount);
    const bool snmp = !param || c.sntpSnmp == 1;
    if (e.snmpTab >= 0) {
      EXPECT_EQ(tabs->isTabEnabled(e.snmpTab), snmp);
      EXPECT_EQ(tabs->isTabEnabled(e.snmpTab + 1), snmp && c.model != 1);
    }
    if (e.frame) {
      EXPECT_EQ(ed->findChild<QWidget*>(e.frame)->isEnabled(), c.mode != Mode::Read) << e.frame;
    }
    if (e.combo) {
      EXPECT_EQ(ed->findChild<QComboBox*>(e.combo)->count(), std::min(e.channels, c.model == 3 ? 2 : 4));
    }
    EXPECT_EQ(ed->findChild<QPushButton*>("cmdSlotCopy")->isEnabled(), !param && c.mode != Mode::Read && c.model != 3);
    EXPECT_EQ(ed->findChild<QPushButton*>("cmdClose")->isEnabled(), !param);
    EXPECT_EQ(ed->findChild<QLabel*>("lblMacAddr")->text(), param ? "-- -- -- -- -- --" : "00 00 00 00 00 00");

    // The user's closes: the close box, the window menu and "閉じる". The
    // failing data (or parameter mode) keeps the editor open.
    if (param || !custom) {
      const std::size_t before = Errors();
      for (const CloseWay& way : kCloseWays) {
        // (in parameter mode the editor's own button is disabled: a user
        // cannot press it)
        if (param && way.close == ClickCloseButton) continue;
        way.close(sub);
        ASSERT_NE(Window(*w, e.name), nullptr) << way.name;
      }
      EXPECT_EQ(Errors() - before, param ? 0u : std::size(kCloseWays))
          << "the close check speaks in normal and read mode only" << seen.join("|").toStdString();
    }
    if (!param) {
      // The address put back, each way closes the editor: the sub-window
      // goes, the data and print menus are off, and the menu opens it again.
      ASSERT_EQ(ownAddress.size(), custom ? 0 : 4);
      for (int k = 0; k < ownAddress.size(); ++k) {
        auto* box = ed->findChild<QLineEdit*>(QString("txtJikAdress%1_%2").arg(e.netSuffix).arg(k));
        if (!box->isEnabled()) {
          PutLE32(kiptel::Setup().Record(slot).CommonBlock(), kCbIp + 4 * static_cast<std::size_t>(k),
                  ownAddress[k].toUInt());
          continue;
        }
        EXPECT_TRUE(testing::TypeInto(box, ownAddress[k]));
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
        EXPECT_TRUE(testing::ChooseMenu(*w, "menuMainSetupEdit"));
        ASSERT_NE(Window(*w, e.name), nullptr) << "the setup editor command opens it again";
        EXPECT_TRUE(w->Action("menuData")->isEnabled());
        EXPECT_TRUE(w->Action("menuPrint")->isEnabled());
      }
      ed = Window(*w, e.name);
    }

    // The option-parameter window replaces the editor of a modified slot (a
    // custom slot has no option parameters).
    EXPECT_EQ(kiptel::Setup().SlotModified[static_cast<std::size_t>(slot)], kFlagSet);
    EXPECT_EQ(w->Action("menuMainCeComm")->isEnabled(), !custom);
    if (!custom) {
      seen.clear();
      EXPECT_TRUE(testing::ChooseMenu(*w, "menuMainCeComm"));
      EXPECT_TRUE(seen.contains(ui::FromCp932(kMsgSwitchToOptionParam)));
      EXPECT_EQ(Window(*w, e.name), nullptr);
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
        EXPECT_TRUE(testing::ChooseMenu(*w, "menuMainSetupEdit"));
        ASSERT_NE(Window(*w, e.name), nullptr);
      }
    }

    // Ending the program: its question answered (and, for a TLS slot, the
    // question before deleting its certificate folder, which the start
    // prepared in every mode), the children close without their checks and
    // the program ends.
    seen.clear();
    EXPECT_TRUE(w->close());
    const bool certificates = e.code == 83;
    ASSERT_EQ(seen.size(), certificates ? 2u : 1u) << seen.join("|").toStdString();
    EXPECT_TRUE(seen.value(0).contains(param ? QStringLiteral("終了してもよろしいですか?")
                                             : QStringLiteral("ｾｯﾄｱｯﾌﾟ情報が保存されていません。")));
    if (certificates) {
      EXPECT_EQ(seen.value(1), QStringLiteral("証明書を削除します。よろしいですか？"));
    }
    EXPECT_TRUE(w->Mdi()->subWindowList().isEmpty());
  });
}

INSTANTIATE_TEST_SUITE_P(Editors, EditorRoads, ::testing::ValuesIn(AllCases()), CaseName);

// ---- the dialogs on an 800 x 600 main window ------------------------------------

using Check = std::function<void(QWidget*)>;

// Runs `inside` on the modal dialog that `open` brings up, inside its loop
// (waited for: a click turns the event loop before the dialog shows).
void WithModal(const Check& inside, const std::function<void()>& open) {
  bool ran = false;
  testing::WithModal(
      [&](QWidget* modal) {
        ran = true;
        inside(modal);
      },
      open);
  EXPECT_TRUE(ran) << "a modal dialog";
}

void Click(QWidget* w, const char* name) {
  auto* b = w->findChild<QAbstractButton*>(name);
  ASSERT_NE(b, nullptr) << name;
  ASSERT_TRUE(b->isEnabled()) << name;
  EXPECT_TRUE(testing::Click(b));
}

void ShowTab(QWidget* ed, const char* tabs, int tab) {
  auto* t = ed->findChild<QTabWidget*>(tabs);
  ASSERT_NE(t, nullptr) << tabs;
  EXPECT_TRUE(testing::ChooseTab(t, tab));
  ASSERT_EQ(t->currentIndex(), tab);
}

// How a user reaches the window from the editor of the slot's protocol, with
// the program defaults in the slot; `check` sees each window on the way.
struct DialogRoad {
  const char* label;
  std::int32_t code;                 // the slot's protocol
  std::vector<const char*> windows;  // what opens on the way, in order
  void (*open)(MainWindow& w, QWidget* editor, const Check& check);
};

const DialogRoad kDialogRoads[] = {
    {"destination", 0, {"frmSetupInfoX25Koyu"},
     [](MainWindow&, QWidget* ed, const Check& check) {
       ShowTab(ed, "stabSetup", 1);
       WithModal([&](QWidget* dlg) { check(dlg); Click(dlg, "cmdCloseX25Sub"); }, [&] { Click(ed, "Command1_0"); });
     }},
    {"destination_four_channel", 5, {"frmSetupInfoX25Sub_4CH", "frmSetupInfoX25Koyu"},
     [](MainWindow&, QWidget* ed, const Check& check) {
       ShowTab(ed, "stabSetupX25", 3);
       EXPECT_TRUE(testing::ChooseItem(ed->findChild<QComboBox*>("cboX25Ch"), 0));
       WithModal(
           [&](QWidget* plp) {
             check(plp);
             WithModal([&](QWidget* dest) { check(dest); Click(dest, "cmdCloseX25Sub"); },
                       [&] { Click(plp, "cmdSyousaiX25"); });
             Click(plp, "cmdCloseX25Sub");
           },
           [&] { Click(ed, "cmdLCGNX25"); });
     }},
    {"ins", 4, {"frmINSX25"},
     [](MainWindow&, QWidget* ed, const Check& check) {
       ShowTab(ed, "stabSetupX25", 3);
       EXPECT_TRUE(testing::ChooseItem(ed->findChild<QComboBox*>("cboX25Ch"), 0));
       Click(ed, "chkINSX25");
       WithModal([&](QWidget* dlg) { check(dlg); Click(dlg, "cmdINSX25End"); }, [&] { Click(ed, "cmdINSX25"); });
     }},
    {"gateways", 0, {"frmSetupGateWayInfo"},
     [](MainWindow&, QWidget* ed, const Check& check) {
       ShowTab(ed, "stabSetup", 1);
       WithModal([&](QWidget* dlg) { check(dlg); Click(dlg, "cmdCloseX25Sub"); }, [&] { Click(ed, "Command1_4"); });
     }},
    {"user_information", 0, {"frmUserInfo"},
     [](MainWindow&, QWidget* ed, const Check& check) {
       WithModal([&](QWidget* dlg) { check(dlg); Click(dlg, "cmdCancel"); }, [&] { Click(ed, "cmdUser"); });
     }},
    {"security", 0, {"frmSecurity"},
     [](MainWindow& w, QWidget*, const Check& check) {
       EXPECT_TRUE(testing::ChooseMenu(w, "menuMainSecurity"));
       QWidget* win = w.findChild<QWidget*>("frmSecurity");
       ASSERT_NE(win, nullptr);
       check(win);
     }},
};

void PrintTo(const DialogRoad& r, std::ostream* os) { *os << r.label; }

class DialogsFit : public RoadBase<DialogRoad> {};

TEST_P(DialogsFit, InsideAnEightHundredBySixHundredMainWindow) {
  const DialogRoad& road = GetParam();
  ASSERT_NO_FATAL_FAILURE(MakeFolder(kModelTq5180, road.code));
  auto w = Start(StartParams{});
  ASSERT_NE(w, nullptr);
  kiptel::testing::InLoop([&] {
    QWidget* editor = EditorWithDefaults(*w);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(slot)], kFlagSet);
    QStringList shown;
    road.open(*w, editor, [&](QWidget* win) {
      shown << win->objectName();
      SCOPED_TRACE(win->objectName().toStdString());
      if (auto* child = qobject_cast<QMdiSubWindow*>(win->parentWidget())) {
        // A child window: inside the child area.
        EXPECT_TRUE(w->Mdi()->viewport()->rect().contains(child->geometry())) << child->width() << "x" << child->height();
        return;
      }
      const QRect main = w->frameGeometry();
      const QRect box = win->frameGeometry();
      EXPECT_LE(box.width(), main.width());
      EXPECT_LE(box.height(), main.height());
      EXPECT_TRUE(main.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    });
    QStringList expected;
    for (const char* name : road.windows) expected << name;
    EXPECT_EQ(shown, expected);
  });
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogsFit, ::testing::ValuesIn(kDialogRoads),
                         [](const ::testing::TestParamInfo<DialogRoad>& i) { return std::string(i.param.label); });

// Characters CP932 lacks: an emoji, a character outside the JIS sets, the
// euro sign, a Latin letter with an accent.
const char* const kLackingCp932[] = {"😀", "𠮷", "€", "é"};

// The user information from the editor's "ﾕｰｻﾞｰ情報" button: a character the
// record (CP932) cannot hold, typed or pasted into a box, is not taken, and
// OK stores what the boxes show, byte for byte.
class UserInfoBoxes : public RoadBase<int> {};

TEST_P(UserInfoBoxes, TakeOnlyWhatTheRecordHolds) {
  ASSERT_NO_FATAL_FAILURE(MakeFolder(kModelTq5180, GetParam()));
  auto w = Start(StartParams{});
  ASSERT_NE(w, nullptr);
  ProgramUserInfo() = UserInfoRecord{};
  kiptel::testing::InLoop([&] {
    QWidget* editor = EditorWithDefaults(*w);
    ASSERT_NE(editor, nullptr);
    std::vector<QString> shown;
    WithModal(
        [&](QWidget* dlg) {
          // Each box: half of it typed, half pasted, a lacking character
          // in each half.
          for (QLineEdit* box : dlg->findChildren<QLineEdit*>()) {
            if (!box->isVisible() || !box->isEnabled()) continue;
            SCOPED_TRACE(box->objectName().toStdString());
            const std::size_t n = shown.size() % std::size(kLackingCp932);
            const QString lacking = QString::fromUtf8(kLackingCp932[n]);
            ASSERT_TRUE(testing::ClickInto(box));
            EXPECT_TRUE(testing::Type(QStringLiteral("1") + lacking));
            EXPECT_TRUE(testing::Paste(lacking + QStringLiteral("2"), n % 2 ? testing::PasteWay::CtrlV
                                                                            : testing::PasteWay::Menu));
            EXPECT_EQ(box->text(), QStringLiteral("12"));
            shown.push_back(box->text());
          }
          Click(dlg, "cmdOk");
        },
        [&] { Click(editor, "cmdUser"); });
    const std::vector<std::string> stored = UserInfoTexts(ProgramUserInfo());
    ASSERT_EQ(stored.size(), shown.size());
    for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], "12") << i;
  });
}

INSTANTIATE_TEST_SUITE_P(Bsc, UserInfoBoxes, ::testing::Values(0));

}  // namespace
}  // namespace kiptel

// The main window's menu tree and the menu-state table on the real actions.
#include "app/setupdata/cfgfile/state.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/services/devicelib.h"
#include "app/setupdata/slot_state.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/services/qt/longop/frame.h"
#include "app/shell/qt/mainwindow.h"
#include "app/shell/qt/paramload.h"
#include "platform/cp932.h"
#include "tests/support/param_files.h"
#include "tests/support/temp_folder.h"

namespace kiptel {
namespace {

// Drives the real main window inside the test process and checks what a user would see: action
// text and state, title, status panels, whether a close goes through, and the files left on disk.
// Menu rules are computed as a list of settings, applied to the window's actions and read back
// from them. A recording child window shows which commands arrive and in what order. App(),
// Setup() and Ui() are shared by the whole process, so tests that depend on them reset them first
// and clean up afterwards. In the fixture the device libraries are declared before the window,
// because the window is constructed with them and must be destroyed first.
struct Window {
  DeviceLibs devices{"/nonexistent"};
  MainWindow w{StartParams{}, devices};
  // Finds an action by object name anywhere below the window. A miss is recorded as a non-fatal
  // failure and null is returned, so the table loops test the pointer before they use it and carry
  // on with the next row.
  QAction* A(const char* name) {
    QAction* a = w.findChild<QAction*>(QString::fromUtf8(name));
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
};

// No menu rules have been applied here, so this test sees the window exactly as its constructor
// leaves it.
TEST(MainWindowTest, NamedControls) {
  Window win;
  EXPECT_EQ(win.w.objectName(), "frmUtilMain");
  EXPECT_NE(win.w.findChild<QTimer*>("tmBusy"), nullptr);
  for (const char* panel : {"sbarUtilMain_1", "sbarUtilMain_2", "sbarUtilMain_3"})
    EXPECT_NE(win.w.findChild<QLabel*>(panel), nullptr) << panel;
  // Menus and commands are both looked up as QAction, so a submenu's object name has to sit on its
  // menu action. Names are matched letter for letter, including spellings such as menuManiSetup.
  // The captions keep their & because text() returns it, which makes the shortcut letter part of
  // the comparison.
  const std::pair<const char*, const char*> items[] = {
      {"menuMain", "ﾒｲﾝﾒﾆｭｰ(&M)"},
      {"menuManiSetup", "ｾｯﾄｱｯﾌﾟ(&S)"},
      {"menuMainSetupEdit", "ｾｯﾄｱｯﾌﾟ情報の編集(&S)"},
      {"menuMainSetupTimer", "ﾘｱﾙﾀｲﾏ設定(&T)"},
      {"menuMainCeComm", "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの編集(&O)"},
      {"menuMainMaint", "ﾒﾝﾃﾅﾝｽ(&M)"},
      {"menuMainMaintMaint", "ﾒﾝﾃﾅﾝｽ情報(&M)"},
      {"menuMainMaintLoop", "ﾙｰﾌﾟﾊﾞｯｸ起動(&L)"},
      {"menuMaintProg", "ﾌﾟﾛｸﾞﾗﾑ書込(&W)"},
      {"menuMainMaintTAUFROM", "TAU-FROMﾛｰﾄﾞ(&L)"},
      {"menuMainMaintTAUFROMCh1", "CH1"},
      {"menuMainMaintTAUFROMCh3", "CH3"},
      {"menuMainCeReset", "KOBﾘｾｯﾄ(&R)"},
      {"menuMaintJournalOperation", "ｼﾞｬｰﾅﾙﾌｧｲﾙ操作"},
      {"menuMainSecurity", "ｾｷｭﾘﾃｨ(&E)"},
      {"menuMainCe", "NUVKO.CE(&C)"},
      {"menuMainCeProgram", "ﾌﾟﾛｸﾞﾗﾑ(&P)"},
      {"menuMainCeProgramWrite", "KOBへの書込(&W)"},
      {"menuMainCeProgramRead", "KOBからの読込(&R)"},
      {"menuMainCeBoot2", "BOOT2(&B)"},
      {"menuMainCeBoot2Write", "KOBへの書込(&W)"},
      {"menuMainCeBoot2Read", "KOBからの読込(&R)"},
      {"menuMainCeParam", "通信ﾊﾟﾗﾒｰﾀ(&E)"},
      {"menuMainCeParamWrite", "KOBへの書込(&W)"},
      {"menuMainCeMemory", "ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ(&M)"},
      {"menuMainCeStrage", "ｽﾄﾚｰｼﾞﾀﾞﾝﾌﾟ(&D)"},
      {"menuMainCeConvert", "ﾌﾟﾛｸﾞﾗﾑｺﾝﾊﾞｰｼﾞｮﾝ(&C)"},
      {"menuMainCeNacAct", "NAC/ACTﾃｰﾌﾞﾙ参照(&N)"},
      {"menuMainCeDiag", "自己診断起動(&I)"},
      {"menuMainCeTbl", "ﾃｰﾌﾞﾙｴﾘｱ初期化(&T)"},
      {"menuMainCeStatus", "状態要求(&S)"},
      {"menuMainCeTAUFROM", "TAU-FROMﾛｰﾄﾞ(&L)"},
      {"menuMainCeTAUFROMCh1", "CH1"},
      {"menuMainCeTAUFROMCh3", "CH3"},
      {"menuMainQuit", "終了(&Q)"},
      {"menuData", "ﾃﾞｰﾀ(&D)"},
      {"menuDataKobRead", "KOBからの読込(&U)"},
      {"menuDataKobWrite", "KOBへの書込(&W)"},
      {"menuDataFileRead", "ﾌｧｲﾙからの読込(&R)"},
      {"menuDataFileSave", "ﾌｧｲﾙへの保存(&S)"},
      {"menuDataDefault", "ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ(&D)"},
      {"menuSlot", "表示(&V)"},
      {"menuSlotCheck_0", "MCU(&M)"},
      {"menuSlotCheck_9", "ｽﾛｯﾄ9(&9)"},
      {"menuSlotCheck_12", "ｽﾛｯﾄC(&C)"},
      {"menuSlotCheck_13", "ｽﾛｯﾄ2(&D)"},
      {"menuSlotCheck_14", "ｽﾛｯﾄ3(&E)"},
      {"menuPrint", "印刷(&P)"},
      {"menuPrintExec", "印刷実行(&P)"},
      {"menuOption", "ｵﾌﾟｼｮﾝ(&O)"},
      {"menuJointSelect", "接続先選択(&J)"},
      {"menuJointSet_0", "LAN接続(&L)"},
      {"menuJointSet_1", "COM接続(&C)"},
      {"menuOptionComm", "通信設定(&C)"},
      {"menuOptionCommPort", "COMﾎﾟｰﾄの設定(&C)"},
      {"menuOptionTftpPort_1", "TFTP通信ﾎﾟｰﾄの設定(&T)"},
      {"menuOptionSlot", "ｽﾛｯﾄの設定(&S)"},
      {"menuOptionChange", "機種選択(&H)"},
      {"menuMCUChange", "MCU選択(&M)"},
      {"menuNEWMCU", "現ﾌｫｰﾏｯﾄ(&N)"},
      {"menuOLDMCU", "旧ﾌｫｰﾏｯﾄ(&O)"},
      {"menuZtisMentSelect", "ﾒﾝﾃﾅﾝｽ情報選択(&Z)"},
      {"menuZtismenttSet_0", "ﾒﾝﾃ情報(&M)"},
      {"menuZtismenttSet_1", "ﾒﾝﾃ情報+設定情報(&A)"},
      {"menuOptionAu", "認証情報暗号化(&A)"},
      {"menuOptionAuSel_0", "暗号化しない(&N)"},
      {"menuOptionAuSel_1", "暗号化する(&Y)"},
      {"menuOptionCon", "認証情報ｱｸｾｽ制御(&B)"},
      {"menuOptionConSel_0", "ｱｸｾｽ制御しない(&N)"},
      {"menuOptionConSel_1", "ｱｸｾｽ制御する(&Y)"},
      {"menuOptionCe", "NUVKO.CE(&E)"},
      {"menuHelp", "ﾍﾙﾌﾟ(&H)"},
      {"menuHelpHelp", "ﾜﾝﾎﾟｲﾝﾄ(&H)"},
      {"menuHelpVer", "ﾊﾞｰｼﾞｮﾝ(&V)"},
  };
  for (const auto& [name, caption] : items) {
    QAction* a = win.A(name);
    // A() has already reported a missing action, so the row is simply skipped.
    if (a) {
      EXPECT_EQ(a->text(), QString::fromUtf8(caption)) << name;
    }
  }
  // Design state.
  EXPECT_FALSE(win.A("menuMainMaintTAUFROM")->isEnabled());
  EXPECT_FALSE(win.A("menuMainCeTAUFROM")->isEnabled());
  // The "custom 82 keeps the marks" case in the menu-state test relies on these two starting
  // marks.
  EXPECT_TRUE(win.A("menuOptionAuSel_0")->isChecked());
  EXPECT_TRUE(win.A("menuOptionConSel_0")->isChecked());
}

// One property of one action after the settings are applied. Only the listed properties are
// compared, so a case says nothing about the rest of the menu.
struct Expect {
  const char* item;
  MenuProp prop;
  bool value;
};

struct MenuCase {
  const char* name;
  MenuInputs in;
  std::vector<Expect> expect;
  const char* panel;  // nullptr: not checked
};

// Builds the inputs for one model with its slots enabled and cur selected. The protocol is stored
// for cur alone; the other slots keep the default of MenuInputs. Callers set further fields, such
// as cryptMode or serviceMode, on the returned copy.
MenuInputs Model(int model, int cur, std::int32_t protocol = 0, bool lan = false) {
  MenuInputs in;
  in.modelKind = model;
  in.curSlot = cur;
  in.connIsLan = lan;
  // Model 1 owns slots 0 to 12, model 2 slots 13 and 14, and any other value slot 13 alone.
  // Model(2, 13) therefore enables 13 and 14, which is why the model 2 case expects
  // menuSlotCheck_14 enabled and menuSlotCheck_0 disabled.
  const int first = model == 1 ? 0 : 13, last = model == 1 ? 12 : (model == 2 ? 14 : 13);
  for (int s = first; s <= last; ++s) in.slotEnabled[s] = true;
  in.slotProtocol[cur] = protocol;
  return in;
}

// On an 800x600 screen the window leaves room for its frame, so that the
// status bar stays in sight; on a larger one it keeps its 800x600.
TEST(MainWindowTest, ShowsWholeOnASmallScreen) {
  // The first room is exactly the window's normal size and forces it to shrink; the second has
  // space to spare.
  for (const QRect room : {QRect(0, 0, 800, 600), QRect(0, 0, 1024, 768)}) {
    Window win;
    win.w.ShowWithin(room);
    // The sizes are read only once the window is really on screen, when its layout has been
    // carried out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win.w));
    EXPECT_LE(win.w.width() + MainWindow::kScreenFrameWidth, room.width()) << room.width();
    EXPECT_LE(win.w.height() + MainWindow::kScreenFrameHeight, room.height()) << room.width();
    // In the 800x600 room the window must be 784x552, which leaves 16 pixels of width and 48 of
    // height for the frame. In the 1024x768 room it keeps 800x600.
    EXPECT_EQ(win.w.size(), room.width() > 800 ? QSize(800, 600) : QSize(784, 552));
    QLabel* panel = win.w.findChild<QLabel*>("sbarUtilMain_3");
    ASSERT_NE(panel, nullptr);
    // Maps the panel's bottom edge into window coordinates. A value above the window height would
    // mean that the status bar is cut off.
    EXPECT_LE(panel->mapTo(&win.w, QPoint(0, panel->height())).y(), win.w.height());
  }
}

// Checks the rules and their application together: the settings are computed from plain inputs,
// applied to real actions, and read back from those actions.
TEST(MainWindowTest, MenuStateTableOnActions) {
  using P = MenuProp;
  MenuInputs m1s3 = Model(1, 3);
  // The address of the current slot appears in the panel text, here as 192.168.1.3. Cases that set
  // no address expect 0.0.0.0.
  m1s3.slotLanAddr[3] = {192, 168, 1, 3};
  // With mode 2 both pairs of marks move to their second entry, encryption as well as access
  // control.
  MenuInputs z81 = Model(1, 2, 81, true);
  z81.cryptMode = 2;
  // With mode 1 only the encryption mark moves. Access control can be chosen but stays on its
  // first entry.
  MenuInputs z8m1 = Model(1, 2, 8, true);
  z8m1.cryptMode = 1;
  // Same mode 2 as z81, but under protocol 82 the marks must not follow it.
  MenuInputs crypt82 = Model(1, 4, 82, true);
  crypt82.cryptMode = 2;
  // The connection in use stays serial while the stored choice is LAN. The two are separate
  // inputs: the status request follows the stored choice, whereas the connection marks still show
  // COM.
  MenuInputs lanNext = Model(1, 0);
  lanNext.iniLanCon = true;
  MenuInputs service = Model(1, 0);
  service.serviceMode = true;
  const std::vector<MenuCase> cases = {
      {"model 1 slot 3", m1s3,
       {{"menuMainCeReset", P::Enabled, false}, {"menuMCUChange", P::Visible, true},
        {"menuSlotCheck_3", P::Checked, true}, {"menuSlotCheck_0", P::Checked, false},
        {"menuSlotCheck_12", P::Enabled, true}, {"menuSlotCheck_13", P::Enabled, false},
        {"menuSlot", P::Enabled, true}, {"menuData", P::Enabled, false}, {"menuPrint", P::Enabled, false},
        {"menuJointSet_1", P::Checked, true}, {"menuJointSet_0", P::Checked, false},
        {"menuMainCe", P::Visible, false}, {"menuOptionCe", P::Enabled, true},
        {"menuMainCeProgramRead", P::Visible, false}, {"menuMainCeBoot2Read", P::Visible, false}},
       "ｽﾛｯﾄ3 [192.168.1.3]"},
      {"model 1 slot 0", Model(1, 0, 1), {{"menuMainCeReset", P::Enabled, true}}, "MCU [0.0.0.0]"},
      {"model 2", Model(2, 13),
       {{"menuMainCeReset", P::Enabled, true}, {"menuMCUChange", P::Visible, false},
        {"menuSlotCheck_0", P::Enabled, false}, {"menuSlotCheck_14", P::Enabled, true}},
       "ｽﾛｯﾄ2 [0.0.0.0]"},
      {"model 3", Model(3, 13),
       {{"menuSlot", P::Enabled, false}, {"menuSlot", P::Visible, false}, {"menuSlotCheck_13", P::Enabled, true},
        {"menuSlotCheck_14", P::Enabled, false}, {"menuSlotCheck_1", P::Enabled, false},
        {"menuMainMaintTAUFROMCh3", P::Enabled, false}, {"menuMainCeTAUFROMCh3", P::Enabled, false},
        {"menuMCUChange", P::Visible, false}},
       nullptr},
      {"custom 82 on LAN", Model(1, 4, 82, true),
       {{"menuMaintProg", P::Enabled, true}, {"menuMainCeProgram", P::Enabled, true},
        {"menuMainCeBoot2", P::Enabled, false}, {"menuMainCeComm", P::Enabled, false},
        {"menuMainCeParam", P::Enabled, false}, {"menuMainCeStrage", P::Enabled, false},
        {"menuDataDefault", P::Enabled, false}, {"menuMainCeMemory", P::Enabled, true},
        {"menuOptionAu", P::Enabled, false}, {"menuOptionCon", P::Enabled, false},
        {"menuMaintJournalOperation", P::Enabled, false}, {"menuJointSet_0", P::Checked, true}},
       nullptr},
      {"custom 82 serial", Model(1, 4, 82, false),
       {{"menuMaintProg", P::Enabled, false}, {"menuMainCeProgram", P::Enabled, false},
        {"menuMainCeBoot2", P::Enabled, false}, {"menuMainCeMemory", P::Enabled, true},
        {"menuJointSet_1", P::Checked, true}}, nullptr},
      // 82 leaves the encryption marks as they were (the design state here).
      {"custom 82 keeps the marks", crypt82,
       {{"menuOptionAuSel_0", P::Checked, true}, {"menuOptionAuSel_1", P::Checked, false},
        {"menuOptionConSel_0", P::Checked, true}}, nullptr},
      {"model 3 reset", Model(3, 13, 4), {{"menuMainCeReset", P::Enabled, true}}, "ｽﾛｯﾄ2 [0.0.0.0]"},
      {"zengin 81 mode 2", z81,
       {{"menuMaintJournalOperation", P::Enabled, true}, {"menuOptionAu", P::Enabled, true},
        {"menuOptionAuSel_0", P::Checked, false}, {"menuOptionAuSel_1", P::Checked, true},
        {"menuOptionCon", P::Enabled, true}, {"menuOptionConSel_0", P::Checked, false},
        {"menuOptionConSel_1", P::Checked, true}},
       nullptr},
      {"zengin 8 mode 1", z8m1,
       {{"menuOptionAuSel_1", P::Checked, true}, {"menuOptionCon", P::Enabled, true},
        {"menuOptionConSel_0", P::Checked, true}, {"menuOptionConSel_1", P::Checked, false},
        {"menuMaintJournalOperation", P::Enabled, false}},
       nullptr},
      {"zengin 8 mode 0", Model(1, 2, 83, true),
       {{"menuOptionAuSel_0", P::Checked, true}, {"menuOptionCon", P::Enabled, false},
        {"menuOptionConSel_0", P::Checked, true}},
       nullptr},
      {"zengin 8 serial", Model(1, 2, 8, false),
       {{"menuMaintProg", P::Enabled, false}, {"menuMainCeProgram", P::Enabled, false},
        {"menuMainCeBoot2", P::Enabled, false}},
       nullptr},
      {"bsc serial", Model(1, 2, 0, false),
       {{"menuMaintProg", P::Enabled, true}, {"menuMainCeBoot2", P::Enabled, true},
        {"menuOptionAu", P::Enabled, false}, {"menuMainCeStatus", P::Enabled, false}},
       nullptr},
      {"LAN stored for the next start", lanNext,
       {{"menuMainCeStatus", P::Enabled, true}, {"menuJointSet_1", P::Checked, true},
        {"menuJointSet_0", P::Checked, false}},
       nullptr},
      {"service mode", service, {{"menuMainCe", P::Visible, true}, {"menuOptionCe", P::Enabled, false}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window win;  // a fresh window: the rules must not depend on an earlier state
    // The result carries the action settings and the panel text side by side. Only the settings
    // are applied to the window; the text is checked on the result itself.
    MenuStateResult r = ComputeMainWindowMenuBar(c.in);
    win.w.ApplyMenuSettings(r.settings);
    for (const auto& e : c.expect) {
      QAction* a = win.A(e.item);
      if (!a) continue;
      // A QAction reports its own visible flag, so these checks work although the window is not
      // shown. The last branch stands for Checked.
      bool actual = e.prop == MenuProp::Enabled ? a->isEnabled()
                    : e.prop == MenuProp::Visible ? a->isVisible()
                                                  : a->isChecked();
      EXPECT_EQ(actual, e.value) << e.item << " prop " << static_cast<int>(e.prop);
    }
    if (c.panel) {
      // The panel text is held as CP932 bytes, so the UTF-8 expectation is converted before the
      // comparison.
      EXPECT_EQ(r.slotPanelText, Utf8ToCp932Lossy(c.panel));
    }
  }
}

// Both parameter modes hide the same entries and keep the same ones; saving to a file is the
// single difference tested between them.
TEST(MainWindowTest, ParamModeMenus) {
  for (bool viewOnly : {true, false}) {
    SCOPED_TRACE(viewOnly);
    Window win;
    win.w.ApplyMenuSettings(ComputeParamModeMenus(viewOnly));
    for (const char* hidden : {"menuMainSetupTimer", "menuMainSecurity", "menuMainMaint", "menuMainCe",
                               "menuDataKobRead", "menuDataKobWrite", "menuDataFileRead", "menuSlot", "menuOption",
                               "menuHelpHelp"})
      EXPECT_FALSE(win.A(hidden)->isVisible()) << hidden;
    for (const char* kept : {"menuMainSetupEdit", "menuMainCeComm", "menuMainQuit", "menuDataDefault",
                             "menuPrintExec", "menuHelpVer"})
      EXPECT_TRUE(win.A(kept)->isVisible()) << kept;
    // Saving is offered only when the parameters may be edited, so it disappears for view only.
    EXPECT_EQ(win.A("menuDataFileSave")->isVisible(), !viewOnly);
  }
}

TEST(MainWindowTest, CloseRefusedWhileWaiting) {
  Window win;
  win.w.show();
  // The argument means "ready", not "waiting": false starts the wait and locks the menu bar and
  // the child area, true ends it.
  win.w.Frame().SetWaitState(false);
  EXPECT_FALSE(win.w.menuBar()->isEnabled());
  EXPECT_FALSE(win.w.Mdi()->isEnabled());
  // close() returns false when the window rejects the close event, and the window then stays
  // visible.
  EXPECT_FALSE(win.w.close());
  EXPECT_TRUE(win.w.isVisible());
  win.w.Frame().SetWaitState(true);
  EXPECT_TRUE(win.w.menuBar()->isEnabled());
  EXPECT_TRUE(win.w.Mdi()->isEnabled());
}

// A child window that records the commands the main window sends it.
class RecordingChild : public QWidget, public ChildWindowInterface {
 public:
  // The log belongs to the test and is held by reference, so the test can read the calls while the
  // child is still open.
  explicit RecordingChild(int kind, std::vector<std::string>& calls) : kind_(kind), calls_(calls) {}
  int Kind() const override { return kind_; }
  // Offers all six data and print commands, so that the test can expect the data and print menus
  // to open up once this child is active.
  ChildCommands Commands() const override {
    return kCmdKobRead | kCmdKobWrite | kCmdFileRead | kCmdFileSave | kCmdDefault | kCmdPrint;
  }
  void DataKobRead() override { calls_.push_back("DataKobRead"); }
  void DataKobWrite() override { calls_.push_back("DataKobWrite"); }
  void DataFileRead() override { calls_.push_back("DataFileRead"); }
  void DataFileSave() override { calls_.push_back("DataFileSave"); }
  std::int32_t DataDefault() override {
    calls_.push_back("DataDefault");
    return 0;
  }
  void PrintProc() override { calls_.push_back("PrintProc"); }
  // A non-zero result refuses the slot change. The slot is passed by reference, but this child
  // only records it and leaves it unchanged.
  std::int32_t QuerySlotChange(std::int16_t& slot) override {
    calls_.push_back("QuerySlotChange " + std::to_string(slot));
    return refuse ? 1 : 0;
  }
  void SlotChange(std::int16_t& oldSlot) override { calls_.push_back("SlotChange " + std::to_string(oldSlot)); }
  // Set by the test between triggers to choose the answer to the next query.
  bool refuse = false;

 private:
  int kind_;
  std::vector<std::string>& calls_;
};

// Follows one child through its life: menus closed without it, commands delivered, a slot change
// refused and then accepted, and menus closed again after it unloads.
TEST(MainWindowTest, CommandsReachTheActiveChild) {
  ResetAppState();
  // Flags in this state use -1 for true. Slots 0 to 12 are enabled so that the later switch to
  // slot 5 has a usable target.
  for (int s = 0; s <= 12; ++s) App().ini.SlotTable[s].bEnable = -1;
  Window win;
  win.w.show();
  win.w.SetMenuBar();
  // With no child open there is nothing to receive a data command, so the menu is off. This is the
  // baseline for the checks after AddChild.
  EXPECT_FALSE(win.A("menuData")->isEnabled());
  std::vector<std::string> calls;
  auto* child = new RecordingChild(static_cast<int>(ChildKind::MaintInfo), calls);
  // The child is registered under number 1, which the registry checks and the QuerySlotChange,
  // SetCaption and Unload calls below use to address it.
  QMdiSubWindow* sub = win.w.AddChild(child, static_cast<int>(ChildKind::MaintInfo));
  EXPECT_TRUE(App().WindowRegistry.IsWindowOpen(1));
  EXPECT_EQ(App().WindowRegistry.FindActiveWindow(), 1);
  EXPECT_TRUE(win.A("menuData")->isEnabled());
  EXPECT_TRUE(win.A("menuPrint")->isEnabled());
  // The device reads and writes (slot picker) and printing (printer check)
  // are tested with the shell's commands.
  for (const char* item : {"menuDataFileRead", "menuDataFileSave", "menuDataDefault"}) win.A(item)->trigger();
  child->refuse = true;
  win.A("menuMainMaintTAUFROM")->setEnabled(true);  // as an editor enables it
  win.A("menuMainCeTAUFROM")->setEnabled(true);
  // trigger() runs the handler before it returns, so the outcome can be checked on the next line.
  win.A("menuSlotCheck_5")->trigger();
  EXPECT_EQ(App().CurSlot, 0);
  // A refused switch leaves the menus as the child set them: the TAU-FROM
  // loads stay offered for the slot that stays.
  EXPECT_TRUE(win.A("menuMainMaintTAUFROM")->isEnabled());
  EXPECT_TRUE(win.A("menuMainCeTAUFROM")->isEnabled());
  // Triggering a checkable action changes its own mark, so a refusal has to put the mark back on
  // slot 0 as well as keep CurSlot.
  EXPECT_TRUE(win.A("menuSlotCheck_0")->isChecked());
  EXPECT_FALSE(win.A("menuSlotCheck_5")->isChecked());
  child->refuse = false;
  win.A("menuSlotCheck_5")->trigger();
  EXPECT_EQ(App().CurSlot, 5);
  // The switch takes them away (the BSC editor offers them again for its slot).
  EXPECT_FALSE(win.A("menuMainMaintTAUFROM")->isEnabled());
  EXPECT_FALSE(win.A("menuMainCeTAUFROM")->isEnabled());
  EXPECT_TRUE(win.w.menuBar()->isEnabled());  // the switch's wait state has ended
  EXPECT_EQ(win.w.Panel(2)->text(), "");
  // The refused attempt leaves a query alone, the accepted one a query followed by the change.
  // Both carry 0, the slot being left, and not 5, the slot chosen.
  EXPECT_EQ(calls, (std::vector<std::string>{"DataFileRead", "DataFileSave", "DataDefault", "QuerySlotChange 0",
                                             "QuerySlotChange 0", "SlotChange 0"}));
  EXPECT_TRUE(win.A("menuData")->isEnabled());
  // A direct call hands its slot to the child and returns the child's answer, 0 here because
  // refuse is off again.
  EXPECT_EQ(win.w.QuerySlotChange(1, 4), 0);
  EXPECT_EQ(calls.back(), "QuerySlotChange 4");
  // The caption goes in as CP932 bytes and has to come out as Unicode in the title of the child's
  // frame.
  win.w.SetCaption(1, "\xD2\xDD\xC3");  // "ﾒﾝﾃ"
  EXPECT_EQ(sub->windowTitle(), "ﾒﾝﾃ");
  win.w.Unload(1);  // the window unloads
  EXPECT_TRUE(App().WindowRegistry.NoChildWindowOpen());
  // -1 means that no window is active.
  EXPECT_EQ(App().WindowRegistry.FindActiveWindow(), -1);
  EXPECT_FALSE(win.A("menuData")->isEnabled());
  EXPECT_FALSE(win.A("menuPrint")->isEnabled());
  ResetAppState();
}

// The load: the window is in place before the ini file is read (the format
// marks it sets survive), the Zengin definition hook is installed, and the
// titles change to the main window's.
TEST(MainWindowTest, LoadKeepsTheIniMenuMarks) {
  namespace fs = std::filesystem;
  const kiptel::testing::TempFolder tmp("kiptel-load");
  const fs::path& root = tmp.path;
  // The two rows differ in both settings, so each check on a menu mark or title has to come out
  // differently in the two passes.
  struct C {
    std::int16_t format;  // NewMcuFormat written to the ini file
    bool lan;
  } cases[] = {{0, false}, {-1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    ResetAppState();
    App().paths = BuildAppPaths(root);
    InitSlotEnableTable(kModelTq5180, App().ini);
    App().ini.bLanCon = c.lan ? -1 : 0;
    App().NewMcuFormat = c.format;
    ASSERT_TRUE(WriteIniFile());
    // Clears the memory after the ini file is written, so the values checked after Load() must
    // have come from the file. The paths are lost too and are set again before loading.
    ResetAppState();
    App().paths = BuildAppPaths(root);
    EXPECT_STREQ(App().AppTitle.c_str(), kAppTitleStart);
    Window win;
    // The script has to exist before Load() runs, because the message it answers appears during
    // that call.
    ui::DialogScript script;
    script.ExpectMessage("", "ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ");  // the device library is missing
    ASSERT_TRUE(win.w.Load());
    // Passes on what the script noticed, such as a message that did not match, as failures of this
    // test.
    for (const auto& f : script.failures()) ADD_FAILURE() << f.toStdString();
    // The stored format decides which of the two marks is set: -1 selects the new format, 0 the
    // old one.
    EXPECT_EQ(win.A("menuNEWMCU")->isChecked(), c.format == -1);
    EXPECT_EQ(win.A("menuOLDMCU")->isChecked(), c.format != -1);
    EXPECT_TRUE(static_cast<bool>(App().readZtcpDefExtra));
    EXPECT_EQ(App().AppTitle, kAppTitleMain);
    EXPECT_EQ(win.w.windowTitle(), c.lan ? "TQ-5180 ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ  (LAN接続)" : "TQ-5180 ﾒﾝﾃﾅﾝｽﾕｰﾃｨﾘﾃｨ  (COM接続)");
    // Loopback belongs to the serial connection and security to LAN, so the two entries are
    // enabled in opposite cases.
    EXPECT_EQ(win.A("menuMainMaintLoop")->isEnabled(), !c.lan);
    EXPECT_EQ(win.A("menuMainSecurity")->isEnabled(), c.lan);
    EXPECT_FALSE(win.A("menuMainCeConvert")->isEnabled());
    EXPECT_EQ(win.w.Panel(1)->text(), "MCU [0.0.0.0]");
    for (const char* dir : {"Data", "Pgm", "Boot", "Temp"}) EXPECT_TRUE(fs::is_directory(root / dir)) << dir;
  }
  ResetAppState();
  // Ui() also lives for the whole process; it is emptied so that nothing set during the load
  // reaches later tests.
  Ui() = {};
}

// Parameter mode: the slot named on the command line is loaded from the
// Palwyn files (or the program defaults and the NET file).
TEST(MainWindowTest, ParamModeLoadsTheSlot) {
  namespace fs = std::filesystem;
  const kiptel::testing::TempFolder tmp("kiptel-param");
  const fs::path& root = tmp.path;
  // Definition files for the program defaults.
  const char* src = std::getenv("KIPTEL_SOURCE_DIR");
  // Stops here without the variable, since the path below could not be built from a null pointer.
  ASSERT_NE(src, nullptr);
  // The definition files go into the temporary root because the paths are built from that folder
  // in each pass.
  for (const auto& e : fs::directory_iterator(fs::path(src) / "data" / "stage"))
    if (e.path().extension() == ".def") fs::copy_file(e.path(), root / e.path().filename());
  std::ofstream(root / "u.uct", std::ios::binary) << std::string(4096, '\x11');
  std::ofstream(root / "n.net", std::ios::binary) << kiptel::testing::ParamNetFile();
  constexpr std::size_t kMask = 6664;
  // 0 loads the slot from the given files, -1 fills it with the program defaults. The same
  // parameters are passed both times, so only this flag separates the passes.
  for (std::int16_t defaultMode : {std::int16_t{0}, std::int16_t{-1}}) {
    SCOPED_TRACE(defaultMode);
    ResetAppState();
    auto& st = kiptel::Setup();
    // st is a reference, so this replaces the contents of the shared state. The checks after the
    // load therefore see what LoadParamSlot wrote.
    st = SetupState(&App().SlotLayoutX25);
    App().paths = BuildAppPaths(root);
    App().CmdLineMode = -1;
    App().CurSlot = 3;
    InitSlotEnableTable(kModelTq5180, App().ini);
    std::array<std::uint8_t, 16> mask;
    // A non-zero pattern is planted first; otherwise bytes that were zero from the start would
    // look as if the load had cleared them.
    mask.fill(0xEE);
    auto common = cfgfile::ViewOf(st.Record(3)).Common();
    std::copy(mask.begin(), mask.end(), common.begin() + kMask);
    StartParams p;
    p.CmdLineMode = -1;
    p.DefaultMode = defaultMode;
    p.UctFile = (root / "u.uct").string();
    p.NetFile = (root / "n.net").string();
    p.Slot = 3;
    p.Protocol = 0;
    ASSERT_TRUE(LoadParamSlot(p));
    EXPECT_EQ(st.SlotSelected[3], -1);
    EXPECT_EQ(st.SlotLoaded[3], -1);
    // Freshly loaded parameters count as modified, although nobody has edited them yet.
    EXPECT_EQ(st.SlotModified[3], -1);
    // The neighbouring slot stays unselected, which shows that the load is confined to the slot
    // named in the parameters.
    EXPECT_EQ(st.SlotSelected[4], 0);
    // The view is taken again after the load, so the check does not depend on one made before the
    // record was filled.
    common = cfgfile::ViewOf(st.Record(3)).Common();
    // Covers 16 bytes, offsets 6664 to 6679, the same range that was filled with 0xEE.
    const bool maskCleared =
        std::all_of(common.begin() + kMask, common.begin() + kMask + 16, [](std::uint8_t b) { return b == 0; });
    // The data came from Palwyn, also when the program defaults filled it.
    EXPECT_EQ(st.SlotSource[3], kSlotSourceParamMode);
    if (defaultMode) {
      EXPECT_TRUE(maskCleared);  // MSK_ADR zeroed after the defaults
    } else {
      // Without the defaults, the protocol of the record has to agree with the one passed in the
      // start parameters.
      EXPECT_EQ(cfgfile::ViewOf(st.Record(3)).ProtocolCode(), 0);
    }
  }
  kiptel::Setup() = SetupState(&App().SlotLayoutX25);
  ResetAppState();
}

TEST(MainWindowTest, ClosingQuestions) {
  namespace fs = std::filesystem;
  // The three flags use -1 for true. Parameter mode asks even when nothing is modified, while view
  // only stays silent although its row has a modified slot, so it takes precedence over both
  // questions.
  struct C {
    const char* name;
    std::int16_t cmdLine, viewOnly, modified;
    const char* question;  // nullptr: none
    ui::DlgAnswer answer;
    bool closes;
  } cases[] = {
      {"param mode asks", -1, 0, 0, "終了してもよろしいですか?", ui::DlgAnswer::Cancel, false},
      {"param mode ok", -1, 0, 0, "終了してもよろしいですか?", ui::DlgAnswer::Ok, true},
      {"view only asks nothing", -1, -1, -1, nullptr, ui::DlgAnswer::Ok, true},
      {"unsaved data asks", 0, 0, -1, "ｾｯﾄｱｯﾌﾟ情報が保存されていません。終了してもよろしいですか?",
       ui::DlgAnswer::Cancel, false},
      {"nothing unsaved", 0, 0, 0, nullptr, ui::DlgAnswer::Ok, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case matters because the last check asks whether the ini file exists;
    // a file left by an earlier case would spoil the answer.
    const kiptel::testing::TempFolder tmp("kiptel-close");
    const fs::path& root = tmp.path;
    ResetAppState();
    App().paths = BuildAppPaths(root);
    kiptel::Setup().SlotModified.fill(0);
    // One modified slot is enough to raise the question about unsaved data.
    kiptel::Setup().SlotModified[2] = c.modified;
    StartParams params;
    params.CmdLineMode = c.cmdLine;
    params.ViewOnly = c.viewOnly;
    // The window is built by hand because the fixture passes default start parameters. The
    // libraries still come first so that they outlive it.
    DeviceLibs devices{"/nonexistent"};
    MainWindow w(params, devices);
    w.show();
    ui::DialogScript script;
    // Registers the question only where one is expected. done() below then confirms that the
    // expected question was really shown.
    if (c.question) script.ExpectMessage(QString::fromUtf8(c.question), "", c.answer);
    EXPECT_EQ(w.close(), c.closes);
    for (const auto& f : script.failures()) ADD_FAILURE() << f.toStdString();
    // Cancel leaves the window open and no ini file behind, while a close that goes through writes
    // one, so both checks follow the same flag.
    EXPECT_TRUE(script.done());
    // The run's settings are written when the window goes.
    EXPECT_EQ(fs::exists(App().paths.IniPath), c.closes);
    // Clears the mark so that the unsaved state does not carry over into later tests.
    kiptel::Setup().SlotModified.fill(0);
  }
  ResetAppState();
}

}  // namespace
}  // namespace kiptel

// The main menus follow the program's state, whatever came before it: a
// window taken through a run of states (models, service mode, connection,
// slots of other protocols, long operations) shows every item as visible and
// as enabled as a fresh window does in the same state. The service menu, once
// the access code is given, opens every item under it over both links; a
// window that closes behind the active child leaves that child's menus.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/deviceops/servicemode.h"
#include "app/services/accesscode.h"
#include "app/services/appstate.h"
#include "app/services/devicelib.h"
#include "app/services/qt/longop/frame.h"
#include "app/shell/menutree.h"
#include "app/services/qt/dialogs/dialogs.h"
#include "app/shell/qt/mainwindow.h"
#include "tests/devsim/devsim.h"
#include "tests/support/layout_check.h"
#include "tests/support/menu_snapshot.h"
#include "tests/support/main_window_road.h"
#include "tests/support/program_road.h"
#include "tests/support/service_road.h"
#include "tests/support/tab_of.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_hands.h"
#include "tests/support/with_modal.h"

namespace kiptel {
namespace {

// One state of the program as the menus read it.
struct MenuWalkState {
  const char* name;
  std::int16_t model;
  bool lan;
  bool service;
  int slot;            // the current slot
  std::int32_t code;   // its protocol
  int cryptMode = 0;   // its authentication-information encryption
};

// The program state of `st`: the model's slots enabled, the current slot's
// protocol, the connection of the run and the one stored for the next.
void SetProgramState(const MenuWalkState& st) {
  AppState& app = App();
  app.ModelKind = app.NextModelKind = st.model;
  app.SlotRange = ModelSlotRange(st.model);
  InitSlotEnableTable(st.model, app.ini);
  for (auto& slot : app.ini.SlotTable) slot.itejun = 0;
  app.ini.SlotTable[static_cast<std::size_t>(st.slot)].itejun = st.code;
  app.SlotProtocol[static_cast<std::size_t>(st.slot)] = st.code;
  app.ConnIsLan = st.lan ? -1 : 0;
  app.ini.bLanCon = st.lan ? -1 : 0;
  app.ServiceMode = st.service ? -1 : 0;
  for (auto& z : app.ZgCryptState) z = ZgCryptStateEntry{};
  app.ZgCryptState[static_cast<std::size_t>(st.slot)].Mode = static_cast<std::int16_t>(st.cryptMode);
  app.CurSlot = static_cast<std::int16_t>(st.slot);
}

class MenuStateWalk : public testing::MainWindowRoad<int> {};

TEST_F(MenuStateWalk, EveryStateAsOnAFreshWindow) {
  const MenuWalkState states[] = {
      {"model 1 LAN, BSC slot 1", 1, true, false, 1, 0},
      {"model 3 LAN", 3, true, false, 13, 0},
      {"model 1 LAN, service mode", 1, true, true, 0, 1},
      {"model 2 serial, service mode", 2, false, true, 14, 4},
      {"model 1 serial, Zengin slot 2", 1, false, false, 2, 8},
      {"model 3 serial, service mode", 3, false, true, 13, 0},
      {"model 1 LAN, custom slot 4, service mode", 1, true, true, 4, 82},
      {"model 2 LAN, journal slot 13", 2, true, false, 13, 81, 2},
      {"model 1 serial, BSC slot 3, service mode", 1, false, true, 3, 0},
      {"model 1 LAN, TLS slot 5", 1, true, false, 5, 83, 1},
      {"model 3 LAN, service mode", 3, true, true, 13, 0},
      {"model 1 LAN, BSC slot 1 again", 1, true, false, 1, 0},
  };

  // The reference: for each state a fresh window on which the program sets
  // its menus once.
  std::map<std::string, testing::ControlSnapshot> fresh;
  for (const MenuWalkState& st : states) {
    ResetAppState();
    SetProgramState(st);
    DeviceLibs libs("/nonexistent");
    MainWindow w(StartParams{}, libs);
    w.SetMenuBar();
    w.SetTcpMenuState();
    fresh[st.name] = testing::MenuSnapshot(w);
  }

  // One window loaded as at start, then taken through the states in turn
  // the program's ways: the menus of a closed child, the slot menu's switch,
  // the service-mode dialog, a long operation in between.
  testing::TempFolder dir("kiptel-menu-walk");
  ASSERT_NO_FATAL_FAILURE(testing::MakeProgramFolder(dir.path, 1, 1, 0));
  std::unique_ptr<MainWindow> w = LoadMainWindow();
  ASSERT_NE(w, nullptr);
  w->show();
  // The access code under few iterations, so that the walk runs fast.
  App().ini.ServiceCode = MakeAccessCodeHash(AccessCodeSha256("/tmavrl.ce"), 1000);
  // The states in turn, then back again in the other order: each comes
  // after other states than on the way there.
  std::vector<const MenuWalkState*> walk;
  for (const MenuWalkState& st : states) walk.push_back(&st);
  for (auto it = std::rbegin(states) + 1; it != std::rend(states); ++it) walk.push_back(&*it);
  for (const MenuWalkState* at : walk) {
    const MenuWalkState& st = *at;
    SCOPED_TRACE(st.name);
    SetProgramState(st);
    w->Frame().SetWaitState(false);
    w->Frame().SetWaitState(true);
    w->SetMenuBar();
    w->SetTcpMenuState();
    w->RunSlotSwitch(st.slot);
    if (st.service) {
      // The service-mode dialog's OK with the access code.
      ServiceModeDialogLoad();
      ASSERT_TRUE(ServiceModeDialogOk("/tmavrl.ce"));
    } else {
      ApplyServiceMenuVisibility();
    }
    const testing::ControlSnapshot now = testing::MenuSnapshot(*w);
    const testing::ControlSnapshot& want = fresh[st.name];
    for (const auto& [item, state] : want) {
      const auto it = now.find(item);
      ASSERT_NE(it, now.end()) << item;
      EXPECT_EQ(it->second.shown, state.shown) << item << " shown";
      EXPECT_EQ(it->second.enabled, state.enabled) << item << " enabled";
    }
  }
}

// What a fresh window shows follows the rules themselves, not only the
// earlier state: the service menu and the slot menu are there to be opened.
TEST_F(MenuStateWalk, FreshWindowOffersWhatTheRulesOffer) {
  struct Want {
    const char* item;
    bool shown;
    bool enabled;
  };
  const struct {
    MenuWalkState st;
    std::vector<Want> want;
  } cases[] = {
      {{"model 1 LAN service", 1, true, true, 0, 0},
       {{"menuMainCe", true, true}, {"menuOptionCe", true, false}, {"menuSlot", true, true},
        {"menuMCUChange", true, true}, {"menuMainMaintTAUFROMCh3", true, true}, {"menuMainSecurity", true, true},
        {"menuMainMaintLoop", true, false}, {"menuMainCeConvert", true, false}}},
      {{"model 3 serial", 3, false, false, 13, 0},
       {{"menuMainCe", false, false}, {"menuOptionCe", true, true}, {"menuSlot", false, false},
        {"menuMCUChange", false, false}, {"menuMainMaintTAUFROMCh3", true, false}, {"menuMainSecurity", true, false},
        {"menuMainMaintLoop", true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.st.name);
    ResetAppState();
    SetProgramState(c.st);
    DeviceLibs libs("/nonexistent");
    MainWindow w(StartParams{}, libs);
    w.SetMenuBar();
    for (const Want& x : c.want) {
      const QAction* a = w.Action(QLatin1String(x.item));
      ASSERT_NE(a, nullptr) << x.item;
      EXPECT_EQ(a->isVisible(), x.shown) << x.item;
      EXPECT_EQ(a->isEnabled(), x.enabled) << x.item;
    }
  }
}

// The program on the device simulator with the real slot picker; every
// message box and file dialog answered by `answer` and kept in `asked`.
class MenuRoad : public testing::ProgramRoad {
 protected:
  explicit MenuRoad(const char* folder) : ProgramRoad({folder, {}, false, true}) {}
  explicit MenuRoad(testing::ProgramRoadOptions options) : ProgramRoad(std::move(options)) {}
  void SetUp() override {
    ProgramRoad::SetUp();
    ui::Dialogs::SetAnswerer([this](const ui::DialogRequest& r) {
      asked.push_back(r);
      return answer(r);
    });
  }
  void TearDown() override {
    ui::Dialogs::SetAnswerer(nullptr);
    ProgramRoad::TearDown();
  }
  // The definition files as installed, for the program defaults.
  void WriteProgramFiles() override {
    kiptel::testing::InstallDefinitionFiles(KIPTEL_STAGE, dir_.path);
  }

  // The events a closed window leaves run (its deletion included, which
  // the registry follows).
  static void Settle() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }

  // The active child window, which must be `name`.
  QWidget* ActiveChildNamed(const char* name) {
    QMdiSubWindow* sub = W().Mdi()->activeSubWindow();
    EXPECT_NE(sub, nullptr) << name;
    if (sub == nullptr) return nullptr;
    EXPECT_EQ(sub->widget()->objectName().toStdString(), name);
    return sub->widget();
  }

  // A user who declines: a question No, an OK/Cancel Cancel, a file dialog
  // Cancel, a notice OK.
  static ui::DialogResponse Decline(const ui::DialogRequest& r) {
    ui::DialogResponse resp;
    if (r.kind != ui::DlgKind::Message)
      resp.answer = ui::DlgAnswer::Cancel;
    else if (r.buttons == ui::DlgButtons::YesNo || r.buttons == ui::DlgButtons::YesNoCancel)
      resp.answer = ui::DlgAnswer::No;
    else if (r.buttons == ui::DlgButtons::Ok)
      resp.answer = ui::DlgAnswer::Ok;
    else
      resp.answer = ui::DlgAnswer::Cancel;
    return resp;
  }
  // What a dialog is answered.
  std::function<ui::DialogResponse(const ui::DialogRequest&)> answer = Decline;
  std::vector<ui::DialogRequest> asked;
};

class ServiceMenuRoad : public MenuRoad {
 protected:
  ServiceMenuRoad() : MenuRoad("service_menu_road") {}

  // `item` opens the modal window `name`, which is closed with its button `close`.
  void OpensModal(const char* item, const char* name, const char* close) {
    SCOPED_TRACE(item);
    QString seen;
    testing::WithModal(
        [&](QWidget* dlg) {
          seen = dlg->objectName();
          EXPECT_EQ(testing::Overlaps(dlg), QStringList());
          EXPECT_TRUE(testing::Click(dlg, close));
        },
        [&] { EXPECT_TRUE(testing::ChooseMenu(W(), item)); });
    EXPECT_EQ(seen.toStdString(), name);
  }
  // `item` opens the child window `name`, which is closed with its button `close`.
  void OpensChild(const char* item, const char* name, const char* close) {
    SCOPED_TRACE(item);
    ASSERT_TRUE(testing::ChooseMenu(W(), item));
    QWidget* child = ActiveChildNamed(name);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(testing::Overlaps(child), QStringList());
    EXPECT_TRUE(testing::Click(child, close));
    Settle();
    EXPECT_TRUE(App().WindowRegistry.NoChildWindowOpen()) << name;
  }
  // `item` asks first through a message box or a file dialog of `kind`
  // (its text beginning with `text`), which is answered as a user cancels.
  void Asks(const char* item, ui::DlgKind kind, const char* text = "") {
    SCOPED_TRACE(item);
    const std::size_t from = asked.size();
    ASSERT_TRUE(testing::ChooseMenu(W(), item));
    ASSERT_GT(asked.size(), from) << "nothing was asked";
    EXPECT_EQ(asked[from].kind, kind);
    if (*text != '\0') {
      EXPECT_TRUE(asked[from].text.startsWith(QString::fromUtf8(text))) << asked[from].text.toStdString();
    }
  }
  // Each of `items` is shown but disabled.
  void Disabled(std::initializer_list<const char*> items) {
    for (const char* item : items) {
      const QAction* a = W().Action(QLatin1String(item));
      ASSERT_NE(a, nullptr) << item;
      EXPECT_TRUE(a->isVisible() && !a->isEnabled()) << item;
    }
  }
};

// "NUVKO.CE(&C)" appears once the access code is given, enabled, and every
// item under it opens its window or dialog and closes again; over the serial
// line the items that work only over the LAN (status request, TAU-FROM) stay
// disabled, as does the conversion everywhere.
TEST_P(ServiceMenuRoad, EveryServiceItemOpensOnceTheAccessCodeIsGiven) {
  const bool lan = GetParam().lan;
  constexpr int kSlot = 3;  // a BSC board
  ASSERT_TRUE(testing::ChooseMenu(W(), "menuSlotCheck_3"));
  ASSERT_EQ(App().CurSlot, kSlot);
  EXPECT_FALSE(W().Action("menuMainCe")->isVisible());
  ASSERT_TRUE(testing::EnterServiceMode(W()));
  ASSERT_EQ(App().ServiceMode, -1);
  QAction* ce = W().Action("menuMainCe");
  ASSERT_TRUE(ce->isVisible());
  ASSERT_TRUE(ce->isEnabled());
  EXPECT_FALSE(W().Action("menuOptionCe")->isEnabled());

  Asks("menuMainCeProgramWrite", ui::DlgKind::OpenFile);
  Asks("menuMainCeBoot2Write", ui::DlgKind::OpenFile);
  OpensChild("menuMainCeMemory", "frmDumpPatch", "cmdClose");
  OpensChild("menuMainCeNacAct", "frmNacActTbl", "btnClose");
  Disabled({"menuMainCeConvert"});
  if (lan) {
    Asks("menuMainCeStrage", ui::DlgKind::Message, "LAN接続では未サポートです");
    Asks("menuMainCeDiag", ui::DlgKind::Message, "LAN接続では未サポートです");
    Asks("menuMainCeTbl", ui::DlgKind::Message, "LAN接続では未サポートです");
    OpensChild("menuMainCeStatus", "frmStatusRequest", "cmdClose");
  } else {
    Asks("menuMainCeStrage", ui::DlgKind::SaveFile);
    OpensModal("menuMainCeDiag", "frmDiag", "cmdCancel");
    OpensModal("menuMainCeTbl", "frmSlotSetup", "cmdCancel");
    Disabled({"menuMainCeStatus"});
  }

  // The items of the setup editor's slot: its parameter write and, for an
  // ISDN direct line over the LAN, the TAU-FROM load.
  ASSERT_TRUE(testing::ChooseMenu(W(), "menuMainSetupEdit"));
  QWidget* ed = ActiveChildNamed("frmSetupInfo");
  ASSERT_NE(ed, nullptr);
  answer = [](const ui::DialogRequest&) { return ui::DialogResponse{ui::DlgAnswer::Ok, {}}; };
  testing::WithModal(
      [](QWidget* picker) {
        auto* box = picker->findChild<QCheckBox*>(QStringLiteral("chkSlot_3"));
        if (box != nullptr && box->checkState() != Qt::Checked) {
          EXPECT_TRUE(testing::Click(box));
        }
        EXPECT_TRUE(testing::Click(picker, "cmdOk"));
      },
      [&] { EXPECT_TRUE(testing::ChooseMenu(W(), "menuDataDefault")); });
  ASSERT_EQ(kiptel::Setup().SlotLoaded[kSlot], kFlagSet);
  answer = Decline;
  OpensModal("menuMainCeParamWrite", "frmSlotSetup", "cmdCancel");
  auto* tabs = ed->findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(testing::ChooseTabCaptioned(tabs, "通信"));
  ASSERT_TRUE(testing::Click(ed, "optLTU"));  // "INS直収"
  if (lan) {
    Asks("menuMainCeTAUFROMCh1", ui::DlgKind::Message, "INS直収機のみ有効です。");
    Asks("menuMainCeTAUFROMCh3", ui::DlgKind::Message, "INS直収機のみ有効です。");
  } else {
    Disabled({"menuMainCeTAUFROM"});
  }
}

INSTANTIATE_TEST_SUITE_P(Roads, ServiceMenuRoad,
                         ::testing::Values(testing::Road{"lan", true}, testing::Road{"serial", false}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

class ChildMenuRoad : public MenuRoad {
 protected:
  ChildMenuRoad() : MenuRoad("child_menu_road") {}
  // The data and print menus and their items: shown, enabled.
  std::map<std::string, std::pair<bool, bool>> DataAndPrint() {
    std::map<std::string, std::pair<bool, bool>> s;
    for (const char* item : {"menuData", "menuDataKobRead", "menuDataKobWrite", "menuDataFileRead",
                             "menuDataFileSave", "menuDataDefault", "menuPrint", "menuPrintExec"}) {
      const QAction* a = W().Action(QLatin1String(item));
      s[item] = {a->isVisible(), a->isEnabled()};
    }
    return s;
  }
};

// The security window leaves when another child window comes up: the new
// window's menus hold, as they are when it opens with no security window.
TEST_P(ChildMenuRoad, SecurityWindowLeavesTheNextWindowsMenus) {
  const struct {
    const char* item;
    const char* window;
    const char* close;
  } windows[] = {
      {"menuMainSetupEdit", "frmSetupInfo", "cmdClose"},
      {"menuMainCeComm", "frmOptionPara", "btnClose"},
      {"menuMainMaintMaint", "frmMaintInfo", "cmdClose"},
  };
  ASSERT_TRUE(testing::ChooseMenu(W(), "menuSlotCheck_3"));  // a BSC board
  for (const auto& x : windows) {
    SCOPED_TRACE(x.item);
    // Alone.
    ASSERT_TRUE(testing::ChooseMenu(W(), x.item));
    ASSERT_NE(ActiveChildNamed(x.window), nullptr);
    const auto alone = DataAndPrint();
    EXPECT_TRUE(alone.at("menuData").second);
    ASSERT_TRUE(testing::Click(ActiveChildNamed(x.window), x.close));
    Settle();
    ASSERT_TRUE(App().WindowRegistry.NoChildWindowOpen());
    // After the security window.
    ASSERT_TRUE(testing::ChooseMenu(W(), "menuMainSecurity"));
    ASSERT_NE(ActiveChildNamed("frmSecurity"), nullptr);
    ASSERT_TRUE(testing::ChooseMenu(W(), x.item));
    Settle();
    ASSERT_NE(ActiveChildNamed(x.window), nullptr);
    EXPECT_FALSE(App().WindowRegistry.IsWindowOpen(static_cast<int>(ChildKind::Security)));
    EXPECT_EQ(DataAndPrint(), alone);
    ASSERT_TRUE(testing::Click(ActiveChildNamed(x.window), x.close));
    Settle();
    ASSERT_TRUE(App().WindowRegistry.NoChildWindowOpen());
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, ChildMenuRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

// The setup editors on the demo unit, each slot read from the device.
class RefusalMenuRoad : public MenuRoad {
 protected:
  RefusalMenuRoad() : MenuRoad(testing::ProgramRoadOptions{"refusal_menu_road", devsim::demo_codes(), true, true}) {
    devsim::load_demo(sim);
  }
};

// After every refusal the menus and the editor's buttons stand as the editor
// and its slot say, never as the refused command left them: each editor,
// its slot read from the device and an own address the check refuses typed
// in, refuses a change to a slot of another protocol (a custom board's,
// whose program default and service items are off, and a journal board's or
// a TCP/IP board's), 閉じる, the save and the device write where it asks
// before them, and the slot copy; the menus stay as on a fresh opening of
// the editor for its slot, the buttons as they stood.
TEST_P(RefusalMenuRoad, EveryEditorKeepsItsMenusAfterEachRefusal) {
  const struct {
    int slot;
    const char* suffix;  // of the network (1) controls
    bool asksBeforeSave, asksBeforeWrite;
  } editors[] = {
      {0, "Mu", true, true},  {1, "", true, true},   {2, "Mu", true, true},  {3, "", true, true},
      {5, "X25", true, true}, {6, "X25", true, true}, {7, "", true, false},  {8, "", false, false},
      {9, "", true, true},    {10, "", true, true},  {12, "", true, true},
  };
  answer = [](const ui::DialogRequest&) { return ui::DialogResponse{ui::DlgAnswer::Ok, {}}; };
  for (const auto& ed : editors) {
    SCOPED_TRACE(::testing::Message() << "slot " << ed.slot);
    ASSERT_NO_FATAL_FAILURE(Start());
    SelectSlot(ed.slot);
    Trigger("menuMainSetupEdit");
    ASSERT_NE(ActiveChild(), nullptr);
    picker_.ExpectOk({ed.slot});
    Trigger("menuDataKobRead");
    ASSERT_EQ(kiptel::Setup().SlotLoaded[static_cast<std::size_t>(ed.slot)], kFlagSet);
    // A fresh opening of the editor on the slot read.
    ASSERT_TRUE(testing::Click(ActiveChild(), "cmdClose"));
    Settle();
    ASSERT_TRUE(App().WindowRegistry.NoChildWindowOpen());
    Trigger("menuMainSetupEdit");
    QWidget* e = ActiveChild();
    ASSERT_NE(e, nullptr);
    const testing::ControlSnapshot menus = testing::MenuSnapshot(W());
    ASSERT_TRUE(menus.at("menuDataDefault").enabled);

    // (the network (1) sheet, second of every editor)
    ASSERT_TRUE(testing::ChooseTab(testing::ShownTabs(e), 1));
    for (int k = 0; k < 4; ++k)
      ASSERT_TRUE(testing::TypeInto(e->findChild<QLineEdit*>(QString("txtJikAdress%1_%2").arg(ed.suffix).arg(k)), "255"));
    const testing::ControlSnapshot buttons = testing::ButtonSnapshot(e);

    const int other = ed.slot == 10 ? 9 : 10;
    std::vector<std::pair<std::string, std::function<bool()>>> ways = {
        {"表示 → ｽﾛｯﾄB", [this] { return testing::ChooseMenu(W(), "menuSlotCheck_11"); }},
        {"表示 → another board", [this, other] { return testing::ChooseMenu(W(), MenuArrayName("menuSlotCheck", other).c_str()); }},
        {"閉じる", [e] { return testing::Click(e, "cmdClose"); }},
        {"ｽﾛｯﾄｺﾋﾟｰ", [e] { return testing::Click(e, "cmdSlotCopy"); }},
    };
    if (ed.asksBeforeSave) ways.push_back({"ﾌｧｲﾙへの保存", [this] { return testing::ChooseMenu(W(), "menuDataFileSave"); }});
    if (ed.asksBeforeWrite) ways.push_back({"KOBへの書込", [this] { return testing::ChooseMenu(W(), "menuDataKobWrite"); }});
    for (const auto& [way, refused] : ways) {
      SCOPED_TRACE(way);
      const std::size_t from = asked.size();
      const QStringList opened = testing::ClosingEveryModal([&refused] { EXPECT_TRUE(refused()); });
      Settle();
      EXPECT_EQ(asked.size() - from, 1u) << "one refusal";
      EXPECT_TRUE(opened.isEmpty()) << opened.join(QStringLiteral(", ")).toStdString();
      ASSERT_EQ(App().CurSlot, ed.slot);
      ASSERT_EQ(ActiveChild(), e);
      EXPECT_EQ(testing::SnapshotDifferences(testing::MenuSnapshot(W()), menus), "");
      EXPECT_EQ(testing::SnapshotDifferences(testing::ButtonSnapshot(e), buttons), "");
    }
    kiptel::Setup().SlotModified.fill(0);
  }
}

INSTANTIATE_TEST_SUITE_P(Lan, RefusalMenuRoad, ::testing::Values(testing::Road{"lan", true}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

}  // namespace
}  // namespace kiptel

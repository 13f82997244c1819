// Child-window procedures over a recording host: the slot switch, the setup
// editor command and the maintenance and inspection windows.
#include "app/shell/windowopen.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/services/appstate.h"
#include "app/services/childwin.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

// Child windows as the registry sees them, with a log of every call.
class FakeHost : public ChildHost {
 public:
  // Holds the registry, slot, menu-state and maximise calls in order. Enabling single menu items
  // and the wait state go to `menus`, `waitOff` and `waitOn` instead, so the expected logs never
  // mention them.
  std::vector<std::string> log;
  // A kind without an entry answers 0, which lets the switch go on; the tests put 1 here to
  // refuse.
  std::map<int, std::int32_t> refuseSlot;  // kind -> QuerySlotChange answer
  std::set<int> keepOpen;                  // kinds whose close check keeps them
  // Makes both `CanOpen` and `Open` fail for the kind, so a command may find out before or after
  // it has closed other windows.
  std::set<int> missing;                   // kinds without a window in this build
  std::map<std::string, bool> menus;
  int waitOff = 0, waitOn = 0;
  // Gets one entry for each `Unload` call, also for one that then keeps the window open, so its
  // length matches the number of "unload" lines.
  std::vector<Flag16> suppressAtUnload;
  std::set<int> maximised;                 // kinds shown maximised

  // Leaves no log line, so a test can set up its windows and still compare the log with the
  // command's own calls.
  void OpenAs(int kind, bool active) {
    App().WindowRegistry.SetOpen(kind, true);
    if (active) Activate(kind);
  }
  // Clears the active mark of all kinds first, so that at most one is active however many windows
  // a row opens.
  void Activate(int kind) {
    for (int k = 0; k < kChildKinds; ++k) App().WindowRegistry.SetActive(k, false);
    App().WindowRegistry.SetActive(kind, true);
  }

  // Logs the slot it is handed and leaves the reference unchanged. In the switch from slot 1 to 2
  // the expected line is "query 0 1": the editor is asked about the slot being left.
  std::int32_t QuerySlotChange(int kind, std::int16_t& slot) override {
    log.push_back("query " + std::to_string(kind) + " " + std::to_string(slot));
    auto it = refuseSlot.find(kind);
    return it == refuseSlot.end() ? 0 : it->second;
  }
  // The number logged is the old slot. The rows expect "slotchange 0 1" after "menu 2", so the
  // window is told once `CurSlot` has already moved.
  void SlotChange(int kind, std::int16_t& oldSlot) override {
    log.push_back("slotchange " + std::to_string(kind) + " " + std::to_string(oldSlot));
  }
  // Logs the attempt and the suppress flag before deciding, so a refused close is visible too. A
  // refusal leaves the registry and the maximised set as they were.
  bool Unload(int kind) override {
    log.push_back("unload " + std::to_string(kind));
    suppressAtUnload.push_back(Shell().SuppressCloseCheck);
    if (keepOpen.count(kind)) return false;
    App().WindowRegistry.SetOpen(kind, false);
    // A closed window no longer counts as maximised. A command that wants to pass the shape on has
    // to read it before the unload; asking afterwards gives false.
    maximised.erase(kind);
    return true;
  }
  void BringToFront(int kind) override {
    log.push_back("front " + std::to_string(kind));
    Activate(kind);
  }
  // A missing kind returns before the log line, so a failed open shows up as the absence of "open
  // N". A window that opens becomes the active one and is not maximised until `Maximise` is
  // called.
  bool Open(int kind) override {
    if (missing.count(kind)) return false;
    log.push_back("open " + std::to_string(kind));
    OpenAs(kind, true);
    return true;
  }
  bool CanOpen(int kind) override { return !missing.count(kind); }
  bool Maximised(int kind) override { return maximised.count(kind) != 0; }
  void Maximise(int kind) override {
    log.push_back("maximise " + std::to_string(kind));
    maximised.insert(kind);
  }
  // Logs `CurSlot` as it stands at the call, which lets a row tell a menu update made before the
  // slot moved ("menu 1") from one made after ("menu 2").
  void SetMainMenuState() override { log.push_back("menu " + std::to_string(App().CurSlot)); }
  // Keeps the last value given for each item. An item nobody touched has no key, so an empty map
  // means that no item was set.
  void SetMenuEnabled(const char* item, bool enabled) override { menus[item] = enabled; }
  void SetWaitState(bool enabled) override { (enabled ? waitOn : waitOff)++; }
  void ProgressPreparing() override {}
  void ProgressEnd() override {}
  void UpdateChAddrFlags(int slot) override { log.push_back("chaddr " + std::to_string(slot)); }
};

using Log = std::vector<std::string>;

// App, shell and setup state are reached through global accessors, so each case builds its own
// fixture to start from the same state and not from what the previous row left.
struct Fixture {
  testing::FakeUi ui;
  FakeHost host;
  // The resets come first because the later lines write into the state they clear: the slot table
  // in `App().ini` and the title that the message box check compares.
  Fixture() {
    ResetAppState();
    ResetShellState();
    kiptel::Setup().ClearAll(kiptel::Setup().SlotModified);
    InitSlotEnableTable(kModelTq5180, App().ini);
    App().AppTitle = kAppTitleMain;
  }
  ~Fixture() {
    ResetAppState();
    ResetShellState();
  }
  // Sets the protocol code of a slot, the value from which the commands choose an editor kind.
  void Code(int slot, std::int16_t code) { App().ini.SlotTable[slot].itejun = code; }
};

// Each row switches from slot 1 to slot 2. An equal editor kind is not enough to keep a window:
// codes 0 and 3 both map to kind 0, and 8 and 81 both to kind 13, yet these switches expect the
// editor to be closed and opened again.
TEST(SlotSwitchTest, Table) {
  struct Case {
    const char* name;
    std::vector<int> open;  // open kinds
    int active;             // -1 none
    std::int16_t oldCode, newCode;
    // With this set, the old code counts as 8 although slot 1 holds 81. So 81 to 81, which keeps
    // the window in the row before, becomes 8 to 81 and replaces it.
    bool pending;           // KindChangePending with KindBeforeChange[1] = 8
    std::set<int> refuse, keepOpen, missing;
    SlotSwitchResult result;
    // Stays 1 in the refused rows and is 2 in the others, including the one whose new editor has
    // no window: there the old editor is already gone, so the switch stands.
    int curSlot;
    Log log;
  } cases[] = {
      {"no child", {}, -1, 0, 3, false, {}, {}, {}, SlotSwitchResult::NoChild, 2, {"menu 2"}},
      {"BSC kept for code 0", {0}, 0, 0, 0, false, {}, {}, {}, SlotSwitchResult::Kept, 2,
       {"query 0 1", "menu 2", "chaddr 2", "slotchange 0 1"}},
      {"BSC of code 0 replaced for code 3", {0}, 0, 0, 3, false, {}, {}, {}, SlotSwitchResult::Replaced, 2,
       {"query 0 1", "unload 0", "menu 1", "open 0"}},
      {"BSC of code 3 replaced for code 0", {0}, 0, 3, 0, false, {}, {}, {}, SlotSwitchResult::Replaced, 2,
       {"query 0 1", "unload 0", "menu 1", "open 0"}},
      {"BSC replaced by MU", {0}, 0, 0, 1, false, {}, {}, {}, SlotSwitchResult::Replaced, 2,
       {"query 0 1", "unload 0", "menu 1", "open 7"}},
      {"TCP/IP of code 8 replaced for 81", {13}, 13, 8, 81, false, {}, {}, {}, SlotSwitchResult::Replaced, 2,
       {"query 13 1", "unload 13", "menu 1", "open 13"}},
      {"TCP/IP kept for 81 after 81", {13}, 13, 81, 81, false, {}, {}, {}, SlotSwitchResult::Kept, 2,
       {"query 13 1", "menu 2", "chaddr 2", "slotchange 13 1"}},
      {"TCP/IP compares with the code before the protocol change", {13}, 13, 81, 81, true, {}, {}, {},
       SlotSwitchResult::Replaced, 2, {"query 13 1", "unload 13", "menu 1", "open 13"}},
      {"journal kept for 81", {14}, 14, 81, 81, false, {}, {}, {}, SlotSwitchResult::Kept, 2,
       {"query 14 1", "menu 2", "chaddr 2", "slotchange 14 1"}},
      {"journal closed for 0", {14}, 14, 81, 0, false, {}, {}, {}, SlotSwitchResult::Closed, 2,
       {"query 14 1", "unload 14", "menu 2"}},
      {"option window closed for 82", {3}, 3, 0, 82, false, {}, {}, {}, SlotSwitchResult::Closed, 2,
       {"query 3 1", "unload 3", "menu 2"}},
      {"option window kept for 83", {3}, 3, 0, 83, false, {}, {}, {}, SlotSwitchResult::Kept, 2,
       {"query 3 1", "menu 2", "chaddr 2", "slotchange 3 1"}},
      {"maintenance window kept for any code", {1}, 1, 0, 82, false, {}, {}, {}, SlotSwitchResult::Kept, 2,
       {"query 1 1", "menu 2", "chaddr 2", "slotchange 1 1"}},
      {"refused by the editor", {0}, 0, 0, 3, false, {0}, {}, {}, SlotSwitchResult::Refused, 1, {"query 0 1"}},
      {"editor that keeps itself open", {0}, 0, 0, 1, false, {}, {0}, {}, SlotSwitchResult::Refused, 1,
       {"query 0 1", "unload 0"}},
      {"new editor without a window", {0}, 0, 0, 1, false, {}, {}, {7}, SlotSwitchResult::Replaced, 2,
       {"query 0 1", "unload 0", "menu 1", "menu 2"}},
      {"child open, none active", {1}, -1, 0, 3, false, {}, {}, {}, SlotSwitchResult::Kept, 2,
       {"menu 2", "chaddr 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    App().CurSlot = 1;
    f.Code(1, c.oldCode);
    f.Code(2, c.newCode);
    if (c.pending) {
      Shell().KindBeforeChange[1] = 8;
      Shell().KindChangePending = kFlagSet;
    }
    // An `active` of -1 equals no kind, so the windows open with none of them active.
    for (int k : c.open) f.host.OpenAs(k, k == c.active);
    for (int k : c.refuse) f.host.refuseSlot[k] = 1;
    f.host.keepOpen = c.keepOpen;
    f.host.missing = c.missing;
    EXPECT_EQ(SwitchSlot(f.host, 2), c.result);
    EXPECT_EQ(App().CurSlot, c.curSlot);
    EXPECT_EQ(f.host.log, c.log);
    // Compares the counts alone: each switching off of the wait state needs its switching on, also
    // on the refused paths.
    EXPECT_EQ(f.host.waitOff, f.host.waitOn);
    EXPECT_EQ(Shell().KindChangePending, kFlagClear);  // used once by the TCP/IP editor's switch
  }
}

// A switch the active child refuses (its checks, or a window that keeps
// itself open) sets no menu item: every one stands as the child set it for
// the slot that stays. A switch that happens takes the TAU-FROM load back
// (the BSC editor offers it again for its new slot); every other item
// comes from the main menu state of the slot then current.
TEST(SlotSwitchTest, ARefusedSwitchSetsNoMenuItem) {
  struct Case {
    const char* name;
    int active;
    std::int16_t code;
    // The two ways to refuse: `refused` makes the query answer 1, so no unload is tried;
    // `keepOpen` lets the query pass and fails the unload.
    bool refused, keepOpen;
  } cases[] = {
      {"editor refuses, custom slot next", 0, 82, true, false},
      {"editor refuses, journal slot next", 0, 81, true, false},
      {"editor keeps itself open", 0, 1, false, true},
      {"journal window keeps itself open", 14, 0, false, true},
      {"editor kept for code 0", 0, 0, false, false},
      {"editor replaced for code 82", 0, 82, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    App().CurSlot = 1;
    // The journal window goes with code 81, so slot 1 gets that code when kind 14 is active; an
    // editor row starts from code 0.
    f.Code(1, c.active == 14 ? 81 : 0);
    f.Code(2, c.code);
    f.host.OpenAs(c.active, true);
    if (c.refused) f.host.refuseSlot[c.active] = 1;
    if (c.keepOpen) f.host.keepOpen = {c.active};
    SwitchSlot(f.host, 2);
    if (c.refused || c.keepOpen) {
      EXPECT_EQ(App().CurSlot, 1);
      EXPECT_TRUE(f.host.menus.empty());
      // `rfind` with position 0 gives 0 just when the line begins with "menu", so this rules out a
      // main menu update for any slot.
      for (const std::string& line : f.host.log) EXPECT_NE(line.rfind("menu", 0), 0u) << line;
    } else {
      EXPECT_EQ(App().CurSlot, 2);
      // Compares the whole map, so a further item set one by one would fail the test as well as a
      // missing one. The main menu state leaves no trace here, since the host only logs it.
      EXPECT_EQ(f.host.menus, (std::map<std::string, bool>{{"menuMainCeTAUFROM", false}, {"menuMainMaintTAUFROM", false}}));
    }
  }
}

// No child is open, and a switch that went through would still log a "menu" line, as the "no
// child" row shows. The empty log therefore proves that the range check comes before any work.
TEST(SlotSwitchTest, SlotOutOfRangeChangesNothing) {
  Fixture f;
  App().CurSlot = 1;
  EXPECT_EQ(SwitchSlot(f.host, 15), SlotSwitchResult::Refused);
  EXPECT_EQ(SwitchSlot(f.host, -1), SlotSwitchResult::Refused);
  EXPECT_EQ(App().CurSlot, 1);
  EXPECT_TRUE(f.host.log.empty());
}

TEST(WindowOpenTest, EditorTable) {
  // Codes 0 and 3 share kind 0, and 8 and 81 share kind 13. The last two pairs show the fallback:
  // a code without an editor of its own, such as 9 or -1, gives kind 0.
  const std::pair<std::int32_t, int> table[] = {{0, 0},  {1, 7},   {2, 6},   {3, 0},   {4, 8},  {5, 9},  {6, 10},
                                                {7, 11}, {8, 13},  {81, 13}, {82, 15}, {83, 16}, {9, 0}, {-1, 0}};
  for (auto [code, kind] : table) EXPECT_EQ(EditorKindForCode(code), kind) << code;
}

// An editor that is already open wins over the slot's code: in the first row kind 6 comes to the
// front although code 3 maps to kind 0. The question comes up when the option window is open but
// not active and some option flag is set.
TEST(WindowOpenTest, SetupEditorCommand) {
  struct Case {
    const char* name;
    std::vector<int> open;
    int active;
    std::int16_t code;       // of the current slot
    bool optionChanged;      // some OptionParamChanged flag
    std::int16_t answer;     // 0: no question expected
    Flag16 readOnlyBefore;
    Log log;
    // The mode changes only when an editor is opened: Cancel sets it, and OK or no question clears
    // it. Bringing an editor to the front, or finding no window for the code, leaves it as it was.
    Flag16 readOnly;
  } cases[] = {
      {"open editor only comes to the front", {6, 1}, 1, 3, true, 0, kFlagSet, {"unload 1", "front 6"}, kFlagSet},
      {"option window active: closed without a question", {3}, 3, 0, true, 0, kFlagSet, {"unload 3", "open 0"},
       kFlagClear},
      {"maintenance window active, no editor", {1}, 1, 1, false, 0, kFlagClear, {"unload 1", "open 7"}, kFlagClear},
      {"status window closed by the close step", {5}, -1, 81, false, 0, kFlagClear, {"unload 5", "open 13"},
       kFlagClear},
      {"option window left open: Cancel gives read mode", {2, 3}, 2, 83, true, kAnswerCancel, kFlagClear,
       {"unload 2", "unload 3", "open 16"}, kFlagSet},
      {"option window left open: OK gives normal mode", {2, 3}, 2, 82, true, kAnswerOk, kFlagSet,
       {"unload 2", "unload 3", "open 15"}, kFlagClear},
      {"option window left open without changes", {2, 3}, 2, 9, false, 0, kFlagSet, {"unload 2", "unload 3", "open 0"},
       kFlagClear},
      {"security dialog stays", {12}, 12, 2, false, 0, kFlagClear, {"open 6"}, kFlagClear},
      {"no window for the code: nothing happens", {1, 3}, 1, 7, true, 0, kFlagSet, {}, kFlagSet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    App().CurSlot = 4;
    f.Code(4, c.code);
    for (int k : c.open) f.host.OpenAs(k, k == c.active);
    // Applies to all rows, but only code 7 maps to kind 11. That row expects an empty log, so the
    // command must find the window missing before it closes anything.
    f.host.missing = {11};  // the SDLC editor (code 7)
    // One flag at index 9 is enough while the current slot is 4.
    if (c.optionChanged) Shell().OptionParamChanged[9] = kFlagSet;
    Shell().ReadOnlyMode = c.readOnlyBefore;
    // A row without an answer queues none, and the message count below then has to be 0.
    if (c.answer != 0) f.ui.dialogs.ExpectMessage(c.answer);
    OpenSetupEditor(f.host);
    EXPECT_EQ(f.host.log, c.log);
    EXPECT_EQ(Shell().ReadOnlyMode, c.readOnly);
    auto msgs = f.ui.dialogs.messages();
    ASSERT_EQ(msgs.size(), c.answer != 0 ? 1u : 0u);
    if (!msgs.empty()) {
      EXPECT_EQ(msgs[0].text, kMsgOptionParamReadMode);
      EXPECT_EQ(msgs[0].buttons, MsgButtons::OkCancel);
      EXPECT_EQ(msgs[0].defaultButton, 1);
      EXPECT_EQ(msgs[0].title, kAppTitleMain);
    }
  }
}

// At most one window is closed to make room: with kinds 1 and 5 open, 1 goes and 5 stays. An
// editor is asked first and can stop the command; the maintenance window is closed without a
// query.
TEST(WindowOpenTest, InspectionWindows) {
  struct Case {
    const char* name;
    int kind;
    std::vector<int> open;
    int active;
    bool refuse;
    Log log;
  } cases[] = {
      {"already open: front only", 2, {0, 2}, 0, false, {"front 2"}},
      {"editor refuses", 4, {0}, 0, true, {"query 0 4"}},
      {"editor allows and closes", 5, {0}, 0, false, {"query 0 4", "unload 0", "open 5"}},
      {"one window closed", 2, {1, 5}, 5, false, {"unload 1", "open 2"}},
      {"security dialog stays", 4, {12}, 12, false, {"open 4"}},
      {"no window of that kind: nothing happens", 5, {0, 1}, 0, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    App().CurSlot = 4;
    for (int k : c.open) f.host.OpenAs(k, k == c.active);
    if (c.refuse) f.host.refuseSlot[c.active] = 1;
    // An empty expected log doubles as the sign that the kind has no window. A new row that
    // expects no calls for another reason would get this setting too.
    if (c.log.empty()) f.host.missing = {c.kind};
    OpenInspectionWindow(f.host, c.kind);
    EXPECT_EQ(f.host.log, c.log);
  }
}

// Unlike the inspection windows, this command closes the active editor without a slot query; what
// stops it is a failed unload.
TEST(WindowOpenTest, MaintenanceWindow) {
  struct Case {
    const char* name;
    std::vector<int> open;
    int active;
    std::set<int> keepOpen;
    Log log;
  } cases[] = {
      {"active editor closed, open window to the front", {0, 1}, 0, {}, {"unload 0", "front 1"}},
      {"journal closed, window opened", {14}, 14, {}, {"unload 14", "open 1"}},
      {"editor failing its close check stops the command", {7}, 7, {7}, {"unload 7"}},
      {"journal window kept open stops the command", {14}, 14, {14}, {"unload 14"}},
      {"nothing open", {}, -1, {}, {"open 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    App().CurSlot = 4;
    for (int k : c.open) f.host.OpenAs(k, k == c.active);
    f.host.keepOpen = c.keepOpen;
    // The query would refuse as well, but the expected logs hold no "query" line, so a command
    // that began to ask would fail these rows.
    if (!c.keepOpen.empty()) f.host.refuseSlot[*c.keepOpen.begin()] = 1;
    OpenMaintInfo(f.host);
    EXPECT_EQ(f.host.log, c.log);
  }
}

// The question needs both a modified slot and an open editor: the row with the maintenance window
// has the first without the second and expects none. Cancel leaves everything open. After OK the
// editor is closed even though its check answers 1.
TEST(WindowOpenTest, OptionParameterWindow) {
  struct Case {
    const char* name;
    std::vector<int> open;
    int active;
    bool modified;
    std::int16_t answer;  // 0: no question
    bool refuse;          // the editor's check fails
    Log log;
    // Set only in the row answered with OK, where the user has already agreed to leave the editor;
    // the plain closes run with the flag clear.
    std::vector<Flag16> suppress;  // SuppressCloseCheck at each unload
  } cases[] = {
      {"already open", {3, 0}, 0, true, 0, false, {"front 3"}, {}},
      {"modified, Cancel", {0}, 0, true, kAnswerCancel, false, {}, {}},
      {"modified, OK, check fails", {0}, 0, true, kAnswerOk, true, {"query 0 4", "unload 0", "open 3"}, {kFlagSet}},
      {"unmodified editor", {8}, -1, false, 0, false, {"query 8 4", "unload 8", "open 3"}, {kFlagClear}},
      {"maintenance window closed", {1}, 1, true, 0, false, {"unload 1", "open 3"}, {kFlagClear}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    App().CurSlot = 4;
    for (int k : c.open) f.host.OpenAs(k, k == c.active);
    // Slot 6 is not the current slot 4, so a change in another slot is enough for the question.
    if (c.modified) kiptel::Setup().SlotModified[6] = kFlagSet;
    if (c.refuse) f.host.refuseSlot[c.active] = 1;
    if (c.answer != 0) f.ui.dialogs.ExpectMessage(c.answer);
    OpenOptionParam(f.host);
    EXPECT_EQ(f.host.log, c.log);
    EXPECT_EQ(f.host.suppressAtUnload, c.suppress);
    // The suppression must not outlast the command, or later closes would run with it still set.
    EXPECT_EQ(Shell().SuppressCloseCheck, kFlagClear);
    auto msgs = f.ui.dialogs.messages();
    ASSERT_EQ(msgs.size(), c.answer != 0 ? 1u : 0u);
    if (!msgs.empty()) {
      EXPECT_EQ(msgs[0].text, kMsgSwitchToOptionParam);
    }
    // The fixture clears these flags when it is built but not when it is destroyed, so without
    // this line slot 6 would stay marked after the last row.
    kiptel::Setup().ClearAll(kiptel::Setup().SlotModified);
  }
}

// A window a command opens in place of the active one shows as that one
// did: maximised when it was, whichever command opens it; a window opened
// beside a maximised one that is not the active one, or in place of one
// shown normally, shows normally.
TEST(WindowOpenTest, AWindowOpenedInPlaceOfTheActiveOneTakesItsShape) {
  struct Case {
    const char* name;
    std::function<void(ChildHost&)> command;
    std::vector<int> open;
    int active;
    // Set for the active window in most rows. The row with kinds 1 and 12 maximises 1 while 12 is
    // active, and so expects no "maximise" line even though 1 is the window that closes.
    std::set<int> maximised;
    std::int16_t from;     // the current slot (1: BSC; 2: code `code`)
    std::int16_t code;     // slot 2's protocol
    Log log;
  } cases[] = {
      {"slot switch: a maximised editor replaced", [](ChildHost& h) { SwitchSlot(h, 2); }, {0}, 0, {0}, 1, 1,
       {"query 0 1", "unload 0", "menu 1", "open 7", "maximise 7"}},
      {"slot switch: an editor shown normally replaced", [](ChildHost& h) { SwitchSlot(h, 2); }, {0}, 0, {}, 1, 1,
       {"query 0 1", "unload 0", "menu 1", "open 7"}},
      {"setup menu over the maximised security window", [](ChildHost& h) { OpenSetupEditor(h); }, {12}, 12, {12}, 2, 2,
       {"open 6", "maximise 6"}},
      {"setup menu over a maximised maintenance window", [](ChildHost& h) { OpenSetupEditor(h); }, {1}, 1, {1}, 2, 2,
       {"unload 1", "open 6", "maximise 6"}},
      {"setup menu beside a maximised window that is not the active one", [](ChildHost& h) { OpenSetupEditor(h); },
       {1, 12}, 12, {1}, 2, 2, {"unload 1", "open 6"}},
      {"maintenance menu over a maximised editor", [](ChildHost& h) { OpenMaintInfo(h); }, {7}, 7, {7}, 2, 1,
       {"unload 7", "open 1", "maximise 1"}},
      {"inspection menu over a maximised editor", [](ChildHost& h) { OpenInspectionWindow(h, 5); }, {7}, 7, {7}, 2, 1,
       {"query 7 2", "unload 7", "open 5", "maximise 5"}},
      {"option parameters over a maximised editor", [](ChildHost& h) { OpenOptionParam(h); }, {7}, 7, {7}, 2, 1,
       {"query 7 2", "unload 7", "open 3", "maximise 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.Code(1, 0);
    // With `from` 1 this is the code of the slot switched to; with `from` 2 it is the current
    // slot's own. Code 1 leads to kind 7 and code 2 to kind 6.
    f.Code(2, c.code);
    App().CurSlot = c.from;
    for (int k : c.open) f.host.OpenAs(k, k == c.active);
    // Written directly and not through `Maximise`, so the log holds no "maximise" line from the
    // setup.
    f.host.maximised = c.maximised;
    c.command(f.host);
    EXPECT_EQ(f.host.log, c.log);
  }
}

// The constants hold CP932 bytes while the literals here are UTF-8, so they are converted before
// comparing. The half-width katakana must survive as half-width.
TEST(WindowOpenTest, Texts) {
  EXPECT_EQ(Cp932ToUtf8(kMsgPreparing), "準備中です");
  EXPECT_EQ(Cp932ToUtf8(kMsgOptionParamReadMode),
            "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀが設定されています。｢ｷｬﾝｾﾙ｣を選択すると読み込みﾓｰﾄﾞで動作します。");
  EXPECT_EQ(Cp932ToUtf8(kMsgSwitchToOptionParam), "ｾｯﾄｱｯﾌﾟ画面で編集中です。ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ画面に切り替えますか?");
}

}  // namespace
}  // namespace kiptel

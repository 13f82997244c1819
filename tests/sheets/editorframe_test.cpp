#include "app/sheets/editorframe.h"

#include "app/services/appstate.h"
#include "app/setupdata/netcheck.h"
#include "app/setupdata/record.h"
#include "app/shell/windowopen.h"
#include "tests/sheets/map_form.h"
#include "tests/support/fake_ui.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

using test::MapForm;

class CountingHooks : public DefaultsHooks {
 public:
  void SetWaitState(Flag16 on) override { waits.push_back(on); }
  std::vector<Flag16> waits;
};

class TestEditor : public EditorFrame {
 public:
  using EditorFrame::EditorFrame;
  void DispSlot() override {
    ++displays;
    if (correction) correction();
    SetMenuBar(true);
  }
  std::int32_t CheckOwnSheets(std::int16_t) override { return ownCode; }
  int displays = 0;
  std::int32_t ownCode = 0;
  std::function<void()> correction;  // what the display writes
};

class EditorFrameTest : public ::testing::Test {
 protected:
  EditorFrameTest() : setup(&layout) {
    for (int i = 0; i < 9; ++i) form.AddListItem("stabSetup", "tab");
    ResetShellState();
  }
  TestEditor Make() {
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    env.mainWindow = &ui.mainWindow;
    return TestEditor(EditorFrame::Layout{}, form, env);
  }

  testing::FakeUi ui;
  SlotLayoutArray layout{};
  SetupState setup;
  AppState app;
  MapForm form;
  CountingHooks hooks;
};

TEST_F(EditorFrameTest, SlotWithoutDataIsNeverRefused) {
  auto e = Make();
  e.ownCode = 20003;
  std::int16_t slot = 3;
  EXPECT_EQ(e.QuerySlotChange(slot), 0);
  EXPECT_TRUE(ui.dialogs.calls().empty());
}

TEST_F(EditorFrameTest, SlotChangeShowsFirstTabOrLastOnSlotZero) {
  auto e = Make();
  struct Case {
    std::int16_t oldSlot, curSlot;
    int tabBefore, tabAfter;
  };
  const Case cases[] = {{1, 0, 3, 8}, {0, 2, 3, 0}, {2, 2, 3, 3}};
  for (const auto& c : cases) {
    app.CurSlot = c.curSlot;
    form.SetListIndex("stabSetup", c.tabBefore);
    std::int16_t old = c.oldSlot;
    e.SlotChange(old);
    EXPECT_EQ(form.At("stabSetup").listIndex, c.tabAfter);
    EXPECT_EQ(e.DispFlag(), 0);
  }
  EXPECT_EQ(e.displays, 3);
  EXPECT_EQ(hooks.waits, (std::vector<Flag16>{0, -1, 0, -1, 0, -1}));
}

TEST_F(EditorFrameTest, MenuBarFollowsLoadedSlots) {
  auto e = Make();
  app.CurSlot = 1;
  e.SetMenuBar(true);
  EXPECT_EQ(ui.mainWindow.Menu("menuDataKobWrite", MenuProp::Enabled), false);
  EXPECT_EQ(ui.mainWindow.Menu("menuDataFileSave", MenuProp::Enabled), false);
  EXPECT_EQ(ui.mainWindow.Menu("menuPrint", MenuProp::Enabled), false);
  EXPECT_EQ(ui.mainWindow.Menu("menuDataKobRead", MenuProp::Enabled), true);
  setup.SlotLoaded[4] = kFlagSet;
  e.SetMenuBar(true);
  EXPECT_EQ(ui.mainWindow.Menu("menuDataKobWrite", MenuProp::Enabled), true);
  EXPECT_EQ(ui.mainWindow.Menu("menuMainCeParamWrite", MenuProp::Enabled), true);
  EXPECT_EQ(ui.mainWindow.Menu("menuPrint", MenuProp::Enabled), false);
  setup.SlotLoaded[1] = kFlagSet;
  e.SetMenuBar(true);
  EXPECT_EQ(ui.mainWindow.Menu("menuPrint", MenuProp::Enabled), true);
}

TEST_F(EditorFrameTest, CloseCheck) {
  auto e = Make();
  app.CmdLineMode = -1;
  EXPECT_FALSE(e.QueryClose(CloseMode::CloseBox));
  EXPECT_TRUE(e.QueryClose(CloseMode::Code));
  EXPECT_TRUE(e.QueryClose(CloseMode::Shutdown));
  EXPECT_TRUE(ui.dialogs.calls().empty());
}

TEST_F(EditorFrameTest, DeviceCommandsWithoutDeviceChangeNoRecord) {
  auto e = Make();
  // No slot selected: the passes move nothing and show no question.
  e.DataKobWrite();
  e.DataKobWrite2();
  for (int s = 0; s < kSetupSlotCount; ++s) EXPECT_EQ(setup.SlotLoaded[s], 0);
}

TEST_F(EditorFrameTest, FileCommandsGoThroughTheInstalledOperations) {
  struct Files : SetupFileOps {
    bool ReadSetupFile() override { log += "read;"; return readResult; }
    void WriteSetupFile() override { log += "write;"; }
    void WriteParamOutputFiles() override { log += "param;"; }
    std::string log;
    bool readResult = false;
  } files;
  FrameEnv env(app, setup, &ui.dialogs, hooks);
  env.files = &files;
  int updates = 0;
  env.updateChAddrFlags = [&](int) { ++updates; };
  TestEditor e(EditorFrame::Layout{}, form, env);
  e.DataFileRead();  // cancelled: no redisplay
  EXPECT_EQ(e.displays, 0);
  files.readResult = true;
  e.DataFileRead();
  EXPECT_EQ(e.displays, 1);
  EXPECT_EQ(updates, 1);
  e.DataFileSave();
  app.CmdLineMode = -1;
  e.DataFileSave();
  EXPECT_EQ(files.log, "read;read;write;param;");
  EXPECT_EQ(e.displays, 3);
}

}  // namespace
}  // namespace kiptel

namespace kiptel {
namespace {

TEST_F(EditorFrameTest, LeavingATabRunsThatSheetsCheckOnly) {
  struct Own : TestEditor {
    using TestEditor::TestEditor;
    std::int32_t CheckOwnTab(int tab, std::int16_t) override { return tab == 4 ? 777 : 0; }
  };
  FrameEnv env(app, setup, &ui.dialogs, hooks);
  Own e(EditorFrame::Layout{}, form, env);
  setup.SlotLoaded[1] = kFlagSet;
  const SetupCtx c{app, setup, nullptr};
  const std::int32_t netCode = CheckNetAddrSetup(c, 1);
  ASSERT_NE(netCode, 0);  // an all-zero record has no valid own address
  EXPECT_EQ(e.CheckTab(0, 1), 0);
  EXPECT_EQ(e.CheckTab(1, 1), netCode);
  EXPECT_EQ(e.CheckTab(4, 1), 777);
  EXPECT_EQ(e.CheckTab(5, 1), 0);
  EXPECT_EQ(e.CheckTab(1, 2), 0);  // no data: nothing refused
}

}  // namespace
}  // namespace kiptel

namespace kiptel {
namespace {

// The rules an editor configures through its layout.
TEST_F(EditorFrameTest, WindowRulesFollowTheLayout) {
  struct Case {
    const char* what;
    bool readMode;
    std::int32_t code;        // protocol code of slot 1
    bool code3ReadOnly;
    bool locked;              // sheets only shown
    bool tabChecked;          // leaving the network (1) tab checks it
  } cases[] = {
      {"normal", false, 0, true, false, true},
      {"read mode", true, 0, false, true, false},
      {"code 3, BSC family", false, 3, true, true, true},
      {"code 3, LAPB", false, 3, false, false, true},
  };
  setup.SlotLoaded[1] = kFlagSet;
  app.CurSlot = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shell().ReadOnlyMode = c.readMode ? kFlagSet : kFlagClear;
    app.ini.SlotTable[1].itejun = c.code;
    EditorFrame::Layout l;
    l.code3ReadOnly = c.code3ReadOnly;
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    TestEditor e(l, form, env);
    EXPECT_EQ(e.EditLocked(), c.locked);
    EXPECT_EQ(e.CheckTab(1, 1) != 0, c.tabChecked);  // an all-zero record fails network (1)
  }
  ResetShellState();
}

TEST_F(EditorFrameTest, StartTabAndOfferedSheets) {
  EditorFrame::Layout lapb;
  lapb.firstShowLastTabOnSlot0 = true;
  lapb.slotChangeLastTabOnSlot0 = false;
  FrameEnv env(app, setup, &ui.dialogs, hooks);
  TestEditor bsc(EditorFrame::Layout{}, form, env);
  TestEditor lapbEditor(lapb, form, env);
  app.CurSlot = 0;
  EXPECT_EQ(bsc.StartTab(9, false), 0);
  EXPECT_EQ(bsc.StartTab(9, true), 8);
  EXPECT_EQ(lapbEditor.StartTab(7, false), 6);
  EXPECT_EQ(lapbEditor.StartTab(7, true), 0);
  app.CurSlot = 2;
  EXPECT_EQ(lapbEditor.StartTab(7, false), 0);
  struct Case {
    std::int16_t model, cmdLine;
    std::int32_t sntpSnmp;
    bool snmp, sntp;
  } cases[] = {{2, 0, 0, true, true}, {1, 0, 0, true, false}, {2, -1, 0, false, false}, {2, -1, 1, true, true}};
  for (const auto& c : cases) {
    app.ModelKind = c.model;
    app.CmdLineMode = c.cmdLine;
    app.SntpSnmpMode = c.sntpSnmp;
    EXPECT_EQ(bsc.SnmpSntpOffered(), c.snmp);
    EXPECT_EQ(bsc.SntpOffered(), c.sntp);
  }
}

// A display shows a slot without data as the zero record and leaves its
// record as it was (showing changes no data), and a display that corrects
// bytes of a loaded slot marks it modified; opening changes no flag.
TEST_F(EditorFrameTest, DisplayShowsEmptySlotsZeroedAndMarksCorrections) {
  setup.SlotModified[4] = kFlagSet;  // unsaved edits of another slot
  app.CurSlot = 2;
  setup.Record(2).ChImage(0)[7] = 9;
  setup.SlotSource[2] = "KOB";
  auto e = Make();
  int shown = -1;
  e.correction = [this, &shown] {
    shown = setup.Record(app.CurSlot).ChImage(0)[7];
    setup.Record(app.CurSlot).ChImage(0)[8] = 1;
  };
  e.DispForm();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(setup.Record(2).ChImage(0)[7], 9);
  EXPECT_EQ(setup.Record(2).ChImage(0)[8], 0);  // the display's correction of the zero record
  EXPECT_TRUE(setup.SlotSource[2].empty());
  EXPECT_EQ(setup.SlotModified[2], 0);  // no data: nothing to save
  app.CurSlot = 1;
  setup.SlotLoaded[1] = kFlagSet;
  e.correction = [this] { setup.Record(1).ChImage(0)[8] = 0; };  // writes what is there
  e.DispForm();
  EXPECT_EQ(setup.SlotModified[1], 0);
  e.correction = [this] { setup.Record(1).ChImage(0)[8] = 3; };
  e.DispForm();
  EXPECT_EQ(setup.SlotModified[1], kFlagSet);
  EXPECT_EQ(setup.SlotModified[4], kFlagSet);
}

// The note after a user's edit: a changed byte of the loaded current slot
// marks it, an edit that changed none leaves the mark as it was, and what a
// data command put in the record before its display is no edit.
TEST_F(EditorFrameTest, EditNoteMarksChangedBytesOnly) {
  struct Case {
    const char* what;
    bool loaded;
    bool filling;                 // the window fills its controls
    bool dataCommand;             // the change comes before a display, as a read leaves it
    std::uint8_t written;         // into channel byte 82 (the record holds 0x10)
    std::int16_t expected;
  } cases[] = {
      {"a typed value", true, false, false, 0xC1, kFlagSet},
      {"the shown item chosen again", true, false, false, 0x10, kFlagClear},
      {"while the window fills its controls", true, true, false, 0xC1, kFlagClear},
      {"a slot without data", false, false, false, 0xC1, kFlagClear},
      {"a device read, then the display", true, false, true, 0xC1, kFlagClear},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    app.CurSlot = 1;
    setup.SlotLoaded[1] = c.loaded ? kFlagSet : kFlagClear;
    setup.SlotModified[1] = kFlagClear;
    auto e = Make();
    setup.Record(1).ChImage(0)[82] = 0x10;
    e.DispForm();  // the bytes shown count as seen
    setup.Record(1).ChImage(0)[82] = c.written;
    if (c.dataCommand) e.DispForm();
    std::int16_t& flag = e.DispFlag();
    if (c.filling) flag = -1;
    e.NoteEdit();
    flag = 0;
    EXPECT_EQ(setup.SlotModified[1], c.expected);
  }
}

}  // namespace
}  // namespace kiptel

namespace kiptel {
namespace {

// A refusal of the whole-slot check or of a tab's check leads to the sheet
// of the check that refused and its control; the message comes first, then
// the window is pointed there (a save, a slot change, a close alike).
TEST_F(EditorFrameTest, ARefusalLeadsToTheSheetAndControlOfItsCheck) {
  struct Pointing : TestEditor {
    using TestEditor::TestEditor;
    std::int32_t CheckOwnTab(int tab, std::int16_t) override { return tab == 5 ? ownCode : 0; }
    void PointAtFault(const FaultPlace& place) override { pointed.push_back(place); }
    std::vector<FaultPlace> pointed;
  };
  ui.dialogs.AnswerAllMessages(kAnswerOk);
  setup.SlotLoaded[1] = kFlagSet;
  // A net mask of all ones.
  auto cb = setup.stdRecords[1].CommonBlock();
  PutLE32(cb, kCbLa, 1);
  for (std::size_t k = 0; k < 4; ++k) PutLE32(cb, kCbMskAdr + 4 * k, 255);
  const SetupCtx c{app, setup, nullptr};
  ASSERT_EQ(CheckNetAddrSetup(c, 1), kErrNetMask);
  const struct {
    const char* what;
    bool netCheck;
    std::string suffix;
    std::int32_t own;  // the code of the editor's own check on tab 5
    std::optional<FaultPlace> place;
  } cases[] = {
      {"the mask", true, "", 0, FaultPlace{1, "txtNetMasuku_0"}},
      {"the mask, suffixed names", true, "X25", 0, FaultPlace{1, "txtNetMasukuX25_0"}},
      {"the editor's check of tab 5", false, "", 777, FaultPlace{5, ""}},
      {"nothing refused", false, "", 0, std::nullopt},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    EditorFrame::Layout l;
    l.netAddrCheck = k.netCheck;
    l.netSuffix = k.suffix;
    l.tcpRangeCheck = false;
    FrameEnv env(app, setup, &ui.dialogs, hooks);
    Pointing e(l, form, env);
    e.ownCode = k.own;
    app.CurSlot = 1;
    std::int16_t slot = 1;
    const std::int32_t code = e.QuerySlotChange(slot);
    EXPECT_EQ(code != 0, k.place.has_value());
    EXPECT_EQ(e.Fault(), k.place);
    EXPECT_EQ(e.QueryClose(CloseMode::Code), !k.place.has_value());
    const std::vector<FaultPlace> want = k.place ? std::vector<FaultPlace>{*k.place, *k.place} : std::vector<FaultPlace>{};
    EXPECT_EQ(e.pointed, want);
    // Leaving the sheet of the check: that sheet.
    const int tab = k.place ? k.place->tab : 5;
    EXPECT_EQ(e.CheckTab(tab, 1) != 0, k.place.has_value());
    EXPECT_EQ(e.Fault(), k.place);
  }
  // A code of the editor's own check that none of its tabs' checks gives
  // leads nowhere.
  struct Elsewhere : TestEditor {
    using TestEditor::TestEditor;
    void PointAtFault(const FaultPlace&) override { ++pointed; }
    int pointed = 0;
  };
  EditorFrame::Layout l;
  l.netAddrCheck = false;
  l.tcpRangeCheck = false;
  FrameEnv env(app, setup, &ui.dialogs, hooks);
  Elsewhere e(l, form, env);
  e.ownCode = 888;
  EXPECT_EQ(e.CheckSetupData(1), 888);
  EXPECT_EQ(e.Fault(), std::nullopt);
  EXPECT_FALSE(e.QueryClose(CloseMode::Code));
  EXPECT_EQ(e.pointed, 0);
}

}  // namespace
}  // namespace kiptel

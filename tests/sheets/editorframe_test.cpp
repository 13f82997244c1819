#include "app/sheets/editorframe.h"

#include "app/services/appstate.h"
#include "app/setupdata/netcheck.h"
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
  void DispForm() override {
    ++displays;
    SetMenuBar(true);
  }
  std::int32_t CheckOwnSheets(std::int16_t) override { return ownCode; }
  int displays = 0;
  std::int32_t ownCode = 0;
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

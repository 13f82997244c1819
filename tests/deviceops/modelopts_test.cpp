#include "app/deviceops/modelopts.h"

#include "platform/cp932.h"
#include "tests/deviceops/settings_fixture.h"
#include "tests/support/temp_folder.h"

namespace kiptel::testing {
namespace {

using ModelOpts = SettingsTest;

TEST_F(ModelOpts, ModelDialog) {
  const std::pair<std::int16_t, int> initial[] = {{1, 0}, {2, 1}, {3, 2}, {0, 1}, {7, 1}};
  for (const auto& [model, option] : initial) EXPECT_EQ(TqChangeInitialOption(model), option) << model;
  App().ModelKind = 1;
  App().NextModelKind = 1;
  TqChangeOk(2);
  EXPECT_EQ(App().NextModelKind, 3);
  EXPECT_EQ(App().ModelKind, 1);  // in force until the next start
  EXPECT_EQ(TqChangeInitialOption(App().ModelKind), 0);
  TqChangeOk(5);
  EXPECT_EQ(App().NextModelKind, 3);
}

TEST_F(ModelOpts, ModelChangeReachesTheIniAtExit) {
  const kiptel::testing::TempFolder tmp("settings-model");
  const std::filesystem::path& dir = tmp.path;
  App().paths = BuildAppPaths(dir);
  UseModel(kModelTq5180);
  App().NextModelKind = kModelTq5130;
  ASSERT_TRUE(SaveAppStateAtExit());
  ResetAppState();
  App().paths = BuildAppPaths(dir);
  ReadIniFile();
  EXPECT_EQ(NormalizeModel(App().ini.iTq5170), kModelTq5130);
  for (int s = 0; s < kAppSlots; ++s)
    EXPECT_EQ(App().ini.SlotTable[static_cast<std::size_t>(s)].bEnable != 0, s == 13) << s;
}

TEST_F(ModelOpts, McuFormatAndMaintKind) {
  ChooseMcuFormat(false);
  EXPECT_EQ(App().NewMcuFormat, 0);
  EXPECT_EQ(ui.mainWindow.Menu("menuNEWMCU", MenuProp::Checked), false);
  EXPECT_EQ(ui.mainWindow.Menu("menuOLDMCU", MenuProp::Checked), true);
  ChooseMcuFormat(true);
  EXPECT_EQ(App().NewMcuFormat, -1);
  EXPECT_EQ(ui.mainWindow.Menu("menuNEWMCU", MenuProp::Checked), true);
  ChooseMaintInfoKind(1);
  EXPECT_EQ(App().MaintInfoKind, 0);
  EXPECT_EQ(ui.mainWindow.Menu("menuZtismenttSet_1", MenuProp::Checked), true);
  EXPECT_EQ(ui.mainWindow.Menu("menuZtismenttSet_0", MenuProp::Checked), false);
  ChooseMaintInfoKind(0);
  EXPECT_EQ(App().MaintInfoKind, -1);
}

// The encryption commands of the current slot.
TEST_F(ModelOpts, EncryptionStateMachine) {
  enum Cmd { AuOn, AuOff, ConOn, ConOff };
  struct Case {
    const char* name;
    Cmd cmd;
    std::uint8_t mode, state;
    const char* auth;
    const char* access;
    const char* typed;       // the password dialog stores this (nullptr: cancelled / not shown)
    std::int16_t answer;     // question answer, 0 none expected
    const char* refusal;     // refusal message, nullptr none
    std::uint8_t modeAfter;
    const char* authAfter;
    const char* accessAfter;
    int auMark;              // ticked item of menuOptionAuSel, -1 untouched
    int conMark;             // ticked item of menuOptionConSel, -1 untouched
    int conEnabled;          // menuOptionCon enabled: 1, 0, -1 untouched
  } cases[] = {
      {"encrypt typed", AuOn, 0, 0, "", "", "abcdefgh", 0, nullptr, 1, "abcdefgh", "", 1, -1, 1},
      {"encrypt cancelled, none", AuOn, 0, 0, "", "", nullptr, 0, nullptr, 0, "", "", -1, -1, -1},
      {"encrypt cancelled, had one", AuOn, 0, 0, "oldpass1", "", nullptr, 0, nullptr, 1, "oldpass1", "", 1, -1, 1},
      {"encrypt keeps mode 2", AuOn, 2, 0, "", "", "abcdefgh", 0, nullptr, 2, "abcdefgh", "", 1, -1, 1},
      {"plain asks, yes", AuOff, 2, 3, "authpass", "conpass1", nullptr, kAnswerYes, nullptr, 0, "", "", 0, 0, 0},
      {"plain asks, no", AuOff, 1, 0, "authpass", "", nullptr, kAnswerNo, nullptr, 1, "authpass", "", -1, -1, -1},
      {"plain, no password", AuOff, 1, 0, "", "conpass1", nullptr, 0, nullptr, 0, "", "", 0, 0, 0},
      {"plain refused", AuOff, 1, 4, "authpass", "", nullptr, 0, "削除", 1, "authpass", "", -1, -1, -1},
      {"plain mode 0 state 5", AuOff, 0, 5, "", "", nullptr, 0, nullptr, 0, "", "", 0, 0, 0},
      {"control typed", ConOn, 1, 0, "authpass", "", "conpass1", 0, nullptr, 2, "authpass", "conpass1", -1, 1, -1},
      {"control cancelled", ConOn, 1, 0, "authpass", "", nullptr, 0, nullptr, 1, "authpass", "", -1, -1, -1},
      {"control refused", ConOn, 2, 5, "authpass", "conpass1", nullptr, 0, "設定", 2, "authpass", "conpass1", -1, -1, -1},
      {"control mode 1 state 4", ConOn, 1, 4, "authpass", "", "conpass1", 0, nullptr, 2, "authpass", "conpass1", -1, 1, -1},
      {"no control asks, yes", ConOff, 2, 0, "authpass", "conpass1", nullptr, kAnswerYes, nullptr, 1, "authpass", "", -1, 0, -1},
      {"no control refused", ConOff, 2, 4, "authpass", "conpass1", nullptr, 0, "削除", 2, "authpass", "conpass1", -1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeUi local;
    App().CurSlot = 5;
    ZgCryptStateEntry& z = App().ZgCryptState[5];
    z = ZgCryptStateEntry{};
    z.Mode = c.mode;
    z.State = c.state;
    z.AuthPw = c.auth;
    z.AccessPw = c.access;
    if (c.answer) local.dialogs.ExpectMessage(c.answer);
    if (c.refusal) local.dialogs.ExpectMessage(kAnswerOk);
    int shown = 0;
    auto dialog = [&](bool access) {
      ++shown;
      if (c.typed) (access ? z.AccessPw : z.AuthPw) = c.typed;
    };
    switch (c.cmd) {
      case AuOn: ChooseAuthEncryption(1, [&] { dialog(false); }); break;
      case AuOff: ChooseAuthEncryption(0, [&] { dialog(false); }); break;
      case ConOn: ChooseAccessControl(1, [&] { dialog(true); }); break;
      case ConOff: ChooseAccessControl(0, [&] { dialog(true); }); break;
    }
    EXPECT_EQ(shown, (c.cmd == AuOn || c.cmd == ConOn) && !c.refusal ? 1 : 0);
    EXPECT_EQ(z.Mode, c.modeAfter);
    EXPECT_EQ(z.AuthPw, c.authAfter);
    EXPECT_EQ(z.AccessPw, c.accessAfter);
    const auto mark = [&](const char* array, int ticked) {
      if (ticked < 0) {
        EXPECT_FALSE(local.mainWindow.Menu(ControlName(array, 0), MenuProp::Checked).has_value()) << array;
        return;
      }
      EXPECT_EQ(local.mainWindow.Menu(ControlName(array, 0), MenuProp::Checked), ticked == 0) << array;
      EXPECT_EQ(local.mainWindow.Menu(ControlName(array, 1), MenuProp::Checked), ticked == 1) << array;
    };
    mark("menuOptionAuSel", c.auMark);
    mark("menuOptionConSel", c.conMark);
    if (c.conEnabled < 0)
      EXPECT_FALSE(local.mainWindow.Menu("menuOptionCon", MenuProp::Enabled).has_value());
    else
      EXPECT_EQ(local.mainWindow.Menu("menuOptionCon", MenuProp::Enabled), c.conEnabled == 1);
    const auto msgs = local.dialogs.messages();
    ASSERT_EQ(msgs.size(), (c.answer ? 1u : 0u) + (c.refusal ? 1u : 0u));
    if (c.refusal) {
      EXPECT_NE(Cp932ToUtf8Lossy(msgs[0].text).find(c.refusal), std::string::npos);
      EXPECT_EQ(msgs[0].title, App().AppTitle);
    }
    if (c.answer) {
      EXPECT_EQ(msgs[0].text, Utf8ToCp932Lossy("ﾊﾟｽﾜｰﾄﾞを削除してよろしいですか？"));
      EXPECT_EQ(msgs[0].buttons, MsgButtons::YesNo);
    }
  }
}

}  // namespace
}  // namespace kiptel::testing

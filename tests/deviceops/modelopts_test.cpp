/*
 * Checks the option menus and the model dialog by calling their handlers and comparing application
 * state, menu marks and messages. The handlers change the shared App() state, and the model chosen
 * in the dialog is kept apart from the one in force until it goes through the ini file at exit.
 * The encryption cases run from a table: each row sets up the current slot's entry, issues one
 * command with a scripted password dialog, and then compares both the entry and the menu built
 * from it.
 */
#include "app/deviceops/modelopts.h"

#include "platform/cp932.h"
#include "tests/deviceops/settings_fixture.h"
#include "tests/support/temp_folder.h"

namespace kiptel::testing {
namespace {

using ModelOpts = SettingsTest;

TEST_F(ModelOpts, ModelDialog) {
  // Models 1 to 3 map to options 0 to 2. Values outside that range, here 0 and 7, fall back to
  // option 1.
  const std::pair<std::int16_t, int> initial[] = {{1, 0}, {2, 1}, {3, 2}, {0, 1}, {7, 1}};
  for (const auto& [model, option] : initial) EXPECT_EQ(TqChangeInitialOption(model), option) << model;
  App().ModelKind = 1;
  App().NextModelKind = 1;
  TqChangeOk(2);
  EXPECT_EQ(App().NextModelKind, 3);
  EXPECT_EQ(App().ModelKind, 1);  // in force until the next start
  EXPECT_EQ(TqChangeInitialOption(App().ModelKind), 0);
  // Option 5 matches no model, so the earlier choice stays. Valid options are stored plus one:
  // option 2 became model 3 above.
  TqChangeOk(5);
  EXPECT_EQ(App().NextModelKind, 3);
}

TEST_F(ModelOpts, ModelChangeReachesTheIniAtExit) {
  const kiptel::testing::TempFolder tmp("settings-model");
  const std::filesystem::path& dir = tmp.path;
  App().paths = BuildAppPaths(dir);
  UseModel(kModelTq5180);
  // The two model values differ on purpose: the value read back must be the next model, not the
  // one in force.
  App().NextModelKind = kModelTq5130;
  ASSERT_TRUE(SaveAppStateAtExit());
  // The state is wiped between saving and reading, so what is checked below can come only from the
  // ini file. The paths have to be set again before ReadIniFile.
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
  // The stored value runs opposite to the menu index: item 1 stores 0 and item 0 stores -1.
  EXPECT_EQ(App().MaintInfoKind, 0);
  EXPECT_EQ(ui.mainWindow.Menu("menuZtismenttSet_1", MenuProp::Checked), true);
  EXPECT_EQ(ui.mainWindow.Menu("menuZtismenttSet_0", MenuProp::Checked), false);
  ChooseMaintInfoKind(0);
  EXPECT_EQ(App().MaintInfoKind, -1);
}

// The encryption commands of the current slot; after each the menu shows the
// state the slot's entry has then, whatever the command did.
TEST_F(ModelOpts, EncryptionStateMachine) {
  enum Cmd { AuOn, AuOff, ConOn, ConOff };
  // In the rows mode 0 is plain, 1 encrypted and 2 encrypted with access control. After the
  // encryption dialog the mode follows from whether a password exists, not from whether the dialog
  // was confirmed: cancelling with "oldpass1" stored still gives mode 1, cancelling with none
  // gives 0. Going back to plain clears both passwords and asks first only if there is an
  // encryption password. State 4 refuses both removals, but not setting access control from mode
  // 1.
  struct Case {
    const char* name;
    Cmd cmd;
    std::uint8_t mode, state;
    const char* auth;
    const char* access;
    const char* typed;       // the password dialog stores this (nullptr: cancelled / not shown)
    bool dialog;             // the password dialog shows
    std::int16_t answer;     // question answer, 0 none expected
    const char* refusal;     // refusal message, nullptr none
    std::uint8_t modeAfter;
    const char* authAfter;
    const char* accessAfter;
  } cases[] = {
      {"encrypt typed", AuOn, 0, 0, "", "", "abcdefgh", true, 0, nullptr, 1, "abcdefgh", ""},
      {"encrypt cancelled, none", AuOn, 0, 0, "", "", nullptr, true, 0, nullptr, 0, "", ""},
      {"encrypt cancelled, had one", AuOn, 0, 0, "oldpass1", "", nullptr, true, 0, nullptr, 1, "oldpass1", ""},
      {"encrypt keeps mode 2", AuOn, 2, 0, "", "", "abcdefgh", true, 0, nullptr, 2, "abcdefgh", ""},
      {"plain asks, yes", AuOff, 2, 3, "authpass", "conpass1", nullptr, false, kAnswerYes, nullptr, 0, "", ""},
      {"plain asks, no", AuOff, 1, 0, "authpass", "", nullptr, false, kAnswerNo, nullptr, 1, "authpass", ""},
      {"plain, no password", AuOff, 1, 0, "", "conpass1", nullptr, false, 0, nullptr, 0, "", ""},
      {"plain refused", AuOff, 1, 4, "authpass", "", nullptr, false, 0, "削除", 1, "authpass", ""},
      {"plain mode 0 state 5", AuOff, 0, 5, "", "", nullptr, false, 0, nullptr, 0, "", ""},
      {"control typed", ConOn, 1, 0, "authpass", "", "conpass1", true, 0, nullptr, 2, "authpass", "conpass1"},
      {"control cancelled", ConOn, 1, 0, "authpass", "", nullptr, true, 0, nullptr, 1, "authpass", ""},
      {"control refused", ConOn, 2, 5, "authpass", "conpass1", nullptr, false, 0, "設定", 2, "authpass", "conpass1"},
      {"control mode 1 state 4", ConOn, 1, 4, "authpass", "", "conpass1", true, 0, nullptr, 2, "authpass", "conpass1"},
      {"control without encryption", ConOn, 0, 0, "", "", "conpass1", false, 0, nullptr, 0, "", ""},
      {"control, encryption without password", ConOn, 1, 0, "", "", "conpass1", false, 0, nullptr, 1, "", ""},
      {"no control asks, yes", ConOff, 2, 0, "authpass", "conpass1", nullptr, false, kAnswerYes, nullptr, 1, "authpass",
       ""},
      {"no control refused", ConOff, 2, 4, "authpass", "conpass1", nullptr, false, 0, "削除", 2, "authpass", "conpass1"},
      {"no control without encryption", ConOff, 0, 0, "", "", nullptr, false, 0, nullptr, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake per row keeps messages and menu marks of earlier rows out of the checks, so
    // msgs[0] belongs to this row.
    FakeUi local;
    App().CurSlot = 5;
    App().ini.SlotTable[5].itejun = 8;
    // A reference, so the dialog below writes into the live entry and the later checks read what
    // the command left there.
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
      // Without a typed text the entry is left as it was, which is how a cancelled dialog looks to
      // the command.
      if (c.typed) (access ? z.AccessPw : z.AuthPw) = c.typed;
    };
    switch (c.cmd) {
      case AuOn: ChooseAuthEncryption(1, [&] { dialog(false); }); break;
      case AuOff: ChooseAuthEncryption(0, [&] { dialog(false); }); break;
      case ConOn: ChooseAccessControl(1, [&] { dialog(true); }); break;
      case ConOff: ChooseAccessControl(0, [&] { dialog(true); }); break;
    }
    EXPECT_EQ(shown, c.dialog ? 1 : 0);
    EXPECT_EQ(z.Mode, c.modeAfter);
    EXPECT_EQ(z.AuthPw, c.authAfter);
    EXPECT_EQ(z.AccessPw, c.accessAfter);
    const auto menu = [&](const std::string& item, MenuProp prop) { return local.mainWindow.Menu(item, prop); };
    const bool encrypted = c.modeAfter != 0;
    EXPECT_EQ(menu("menuOptionAuSel_0", MenuProp::Checked), !encrypted);
    EXPECT_EQ(menu("menuOptionAuSel_1", MenuProp::Checked), encrypted);
    EXPECT_EQ(menu("menuOptionConSel_0", MenuProp::Checked), c.modeAfter != 2);
    EXPECT_EQ(menu("menuOptionConSel_1", MenuProp::Checked), c.modeAfter == 2);
    // Access control can be chosen only while encryption is on, so its menu and both items are
    // enabled by the same condition.
    for (const char* item : {"menuOptionCon", "menuOptionConSel_0", "menuOptionConSel_1"})
      EXPECT_EQ(menu(item, MenuProp::Enabled), encrypted) << item;
    const auto msgs = local.dialogs.messages();
    // No row expects both a question and a refusal, so there is at most one message. The assertion
    // also guards the msgs[0] accesses below.
    ASSERT_EQ(msgs.size(), (c.answer ? 1u : 0u) + (c.refusal ? 1u : 0u));
    if (c.refusal) {
      // Message texts are CP932 while the literals here are UTF-8, so one side has to be converted
      // before comparing.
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

/*
 * Checks how connection settings are stored and applied: the choice between LAN and serial, the
 * switch of the COM port, and the text of the TFTP port box. The first two set the shared App()
 * state, run the function, then compare the stored setting with the calls on the fake device and
 * the messages on the fake UI. Choosing a kind only stores it and makes no device call, while
 * choosing a port closes and reopens the connection at once. The TFTP check is a plain mapping
 * from typed to shown text.
 */
#include "app/deviceops/connsettings.h"
#include "app/services/errmsg.h"

#include "platform/cp932.h"

#include "tests/deviceops/settings_fixture.h"

namespace kiptel::testing {
namespace {

using ConnSettings = SettingsTest;

TEST_F(ConnSettings, ChooseConnectionKind) {
  struct Case {
    std::int16_t inForce;
    int index;
    std::int16_t next;
    bool message;
  } cases[] = {
      {0, 0, -1, true}, {0, 1, 0, false}, {-1, 1, 0, true}, {-1, 0, -1, false},
  };
  // Index 0 stores -1 for LAN and index 1 stores 0 for serial. The message is due only when the
  // stored kind differs from the one in force.
  for (const Case& c : cases) {
    // A new fake per case keeps messages and menu checks from an earlier case out of the counts.
    FakeUi local;
    App().ConnIsLan = c.inForce;
    // 5 is neither of the two stored values, so the check below proves that the setting was
    // written.
    App().ini.bLanCon = 5;
    if (c.message) local.dialogs.ExpectMessage(kAnswerOk);
    ChooseConnectionKind(c.index);
    EXPECT_EQ(App().ini.bLanCon, c.next);
    EXPECT_EQ(App().ConnIsLan, c.inForce);  // the running kind stays
    EXPECT_EQ(local.mainWindow.Menu("menuJointSet_0", MenuProp::Checked), c.index == 0);
    EXPECT_EQ(local.mainWindow.Menu("menuJointSet_1", MenuProp::Checked), c.index == 1);
    ASSERT_EQ(local.dialogs.messages().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(local.dialogs.messages()[0].text, NextStartConnectionMessage());
      EXPECT_EQ(local.dialogs.messages()[0].buttons, MsgButtons::Ok);
    }
  }
  EXPECT_TRUE(dev.calls().empty());
  EXPECT_EQ(NextStartConnectionMessage().find('?'), std::string::npos);
}

// A stored port outside 0 to 3 means nothing is open, so the closing calls are left out:
// RestoreCom and CloseCom on serial, CleanupWinsock on LAN.
TEST_F(ConnSettings, ComPortSwitch) {
  struct Case {
    std::int16_t connIsLan;
    std::int32_t stored;
    int chosen;
    std::vector<std::string> calls;
    std::int32_t storedAfter;
  } cases[] = {
      {0, 1, 3, {"RestoreCom", "CloseCom", "OpenCom", "SaveCom", "InitCom"}, 3},
      {-1, 0, 2, {"CleanupWinsock", "StartupWinsock", "SetWSTOut"}, 2},
      {0, 7, 0, {"OpenCom", "SaveCom", "InitCom"}, 0},   // no valid stored port: nothing to close
      {-1, -1, 1, {"StartupWinsock", "SetWSTOut"}, 1},
      {0, 2, -1, {}, 2},                                  // no option selected
  };
  for (const Case& c : cases) {
    dev.Clear();
    App().ConnIsLan = c.connIsLan;
    App().ini.iComPort = c.stored;
    EXPECT_EQ(ComDialogInitialOption(c.stored), c.stored >= 0 && c.stored <= 3 ? c.stored : -1);
    ApplyComPort(c.chosen);
    EXPECT_EQ(dev.Names(), c.calls) << c.stored << "->" << c.chosen;
    EXPECT_EQ(App().ini.iComPort, c.storedAfter);
    for (const DeviceCall& call : dev.calls()) {
      std::vector<std::int32_t> want;
      // The old port is closed and the chosen one opened, so the two groups of calls carry
      // different numbers.
      if (call.name == "RestoreCom" || call.name == "CloseCom") want = {c.stored};
      if (call.name == "OpenCom" || call.name == "SaveCom" || call.name == "InitCom") want = {c.chosen};
      if (call.name == "StartupWinsock") want = {2, 0};
      if (call.name == "SetWSTOut") want = {20, 120};
      EXPECT_EQ(call.args, want) << call.name;
    }
  }
  EXPECT_TRUE(ui.dialogs.messages().empty());

  // A port that cannot be opened is said at once, with the message of its code.
  dev.Clear();
  App().ConnIsLan = 0;
  // The last case left port 2 stored, hence the closing calls here. A failed open does not cut the
  // sequence short: SaveCom and InitCom still run and port 1 is stored.
  dev.Return("OpenCom", 330);
  ui.dialogs.ExpectMessage(kAnswerOk);
  ApplyComPort(1);
  EXPECT_EQ(dev.Names(), (std::vector<std::string>{"RestoreCom", "CloseCom", "OpenCom", "SaveCom", "InitCom"}));
  ASSERT_EQ(ui.dialogs.messages().size(), 1u);
  EXPECT_EQ(ui.dialogs.messages()[0].text, GetErrMsg(330));
  EXPECT_EQ(App().ini.iComPort, 1);
}

TEST(ConnSettingsRules, TftpBox) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "1"},      {"", "1"},         {"12ab", "12"},   {"70000", "65535"}, {"65535", "65535"},
      {"69", "69"},    {"-5", "1"},       {"2.5", "2"},     {"3.5", "4"},       {"1e9", "65535"},
      {"abc", "1"},    {" 80", "80"},     {"1.4", "1"},     {"99999", "65535"}, {"&HFF", "255"},
  };
  // The leading number counts, so "12ab" gives 12, and the result is held within 1 to 65535.
  // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Text with no number gives 1.
  for (const auto& [typed, shown] : cases) EXPECT_EQ(TftpPortText(typed), shown) << typed;
}

}  // namespace
}  // namespace kiptel::testing

// Security window work: input checks, log texts, the requests per tab, the
// password kept for the other tabs and the masked passwords.
#include <gtest/gtest.h>

#include "app/deviceops/securitydlg.h"
#include "app/setupdata/security.h"
#include "tests/support/fake_device.h"
#include "tests/support/fake_ui.h"

namespace kiptel {
namespace {

using testing::FakeDevice;
using testing::FakeUi;

// Expected results are 0 for accepted input, 1 for a bad length and 2 for a new password equal to
// the old one.
struct CheckCase {
  int tab;
  std::string p0, p1;
  int expected;
};

TEST(SecurityCheck, LengthsInBytesAndSamePassword) {
  // Fifteen bytes is the longest password accepted and three the shortest; one more or one less
  // gives 1.
  const std::string fifteen(15, 'a');
  // Eight full-width characters: 16 bytes although the box takes them.
  std::string wide;
  // One full-width character takes two bytes in CP932, so eight of them exceed the limit of 15
  // although they count as eight characters.
  for (int k = 0; k < 8; ++k) wide += "\x82\xA0";
  // On tab 0 an empty old password passes, as needed for a first registration, while "a" or "ab"
  // is too short. Tab 3 takes no password, so empty boxes pass there.
  const CheckCase cases[] = {
      {0, "", "abc", 0},          {0, "ab", "abcd", 1},      {0, "a", "abcd", 1},
      {0, "abc", "ab", 1},        {0, "abc", "abc", 2},      {0, fifteen, fifteen + "b", 1},
      {0, "abc", fifteen, 0},     {1, "", wide, 1},          {1, "", "\x82\xA0\x82\xA2", 0},
      {2, "", "", 1},             {3, "", "", 0},            {1, "", "abc", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckSecurityInput(c.tab, c.p0, c.p1), c.expected) << c.tab << " '" << c.p0 << "' '" << c.p1 << "'";
  }
}

TEST(SecurityTexts, HeadersResultsAndInfo) {
  // Each header is filled with blanks to 24 characters. Together the two checks below fix the
  // exact number of blanks, so the part after the header lines up in the log.
  const std::size_t blanks[] = {9, 12, 8, 4};
  for (int tab = 0; tab < 4; ++tab) {
    const std::string h = SecurityHeader(tab);
    ASSERT_EQ(h.size(), 24u) << tab;
    EXPECT_EQ(h.substr(24 - blanks[tab]), std::string(blanks[tab], ' ')) << tab;
    EXPECT_NE(h[24 - blanks[tab] - 1], ' ') << tab;
  }
  EXPECT_EQ(GetRcStr(0), "0 (\x90\xB3\x8F\xED)");
  EXPECT_EQ(GetRcStr(51), "51 (\x83p\x83X\x83\x8F\x81[\x83h\x95s\x90\xB3)");
  EXPECT_EQ(GetRcStr(335), "335 (\x81\xA6\x83w\x83\x8B\x83v\x8EQ\x8F\xC6)");
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
  t.tm_year = 124;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 3;
  t.tm_sec = 7;
  EXPECT_EQ(GetInfoStr(0, t), "[MCU  ][2024/01/05 09:03:07]");
  // The literal is split before the 3, because the hexadecimal escape would otherwise take that
  // digit in.
  EXPECT_EQ(GetInfoStr(3, t), "[\xBD\xDB\xAF\xC4" "3][2024/01/05 09:03:07]");
  EXPECT_EQ(LockBitHex(0xFD), "FD");
}

TEST(SecurityTexts, ServiceDumpHidesTheTextsAndTheirLengths) {
  std::uint8_t lock = 0;
  const auto req = BuildSecurityRequest(kSecurityPassword, lock, "old1", "new22");
  const std::string dump = HexDumpBytes(req.data(), req.size());
  const std::string reply(54, '0');
  const std::string lines = ServiceDumpLines(dump, reply);
  // The first 64 characters are the 10 of the label and 18 bytes at 3 characters each. These bytes
  // stay readable; the masking starts behind them.
  EXPECT_EQ(lines.substr(0, 64), "SendData: 80 B1 00 30 E6 00 00 00 00 00 00 00 00 00 00 00 01 00 ");
  EXPECT_NE(lines.find("\r\n          ** ** \r\n          ** ** "), std::string::npos);
  EXPECT_EQ(lines.find("04 05"), std::string::npos);  // the lengths 4 and 5
  EXPECT_EQ(lines.find("6F 6C 64"), std::string::npos);  // "old"
  EXPECT_EQ(lines.find("6E 65 77"), std::string::npos);  // "new"
  EXPECT_NE(lines.find("\r\nRecvData: " + reply), std::string::npos);
}

class SecurityRequestFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // App() is shared by the tests of the program, so it is reset both before and after each one.
    ResetAppState();
    App().CurSlot = 2;
    App().ini.SlotLanAddr[2] = LanAddr{{10, 1, 2, 3}, 999};
    now.tm_year = 126;
    now.tm_mday = 1;
  }
  void TearDown() override { ResetAppState(); }
  std::optional<SecuritySession::Outcome> Press(int tab, std::uint8_t lock = 0) {
    return session.Request(App(), setup, tab, boxes, lock, now);
  }
  // Splits the log at each CR LF and also keeps the piece after the last one. An empty log
  // therefore gives one empty line, not none.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> out;
    const std::string& log = session.Log();
    std::size_t from = 0;
    while (true) {
      const std::size_t at = log.find("\r\n", from);
      out.push_back(log.substr(from, at == std::string::npos ? std::string::npos : at - from));
      if (at == std::string::npos) break;
      from = at + 2;
    }
    return out;
  }

  FakeUi ui;
  FakeDevice dev;
  SetupState setup{&App().SlotLayoutX25};
  SecuritySession session;
  // Tab 0 uses the first two boxes, tab 1 the third and tab 2 the fourth. Tab 3 ignores them.
  std::array<std::string, 4> boxes{"oldpw", "newpass", "lockpw", "freepw"};
  std::tm now{};
};

TEST_F(SecurityRequestFixture, CommandLockSendsBitsAndLogsNoPassword) {
  ui.slotPicker.ExpectOk({2});
  auto out = Press(1, 0xFD);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->code, 0);
  EXPECT_EQ(ui.slotPicker.modes(), (std::vector<std::int16_t>{kPickModeCurrentSlot}));
  ASSERT_EQ(dev.Names(), (std::vector<std::string>{"StartLan", "LSendReq", "EndLan"}));
  // The expected bytes come from the same builder the session uses, so this checks that the right
  // password and lock bits are handed over, not the layout of the request.
  const auto expected = BuildSecurityRequest(kSecurityLock, 0xFD, "lockpw", "");
  EXPECT_EQ(dev.calls().at(1).data, std::vector<std::uint8_t>(expected.begin(), expected.end()));
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], SecurityHeader(1) + GetInfoStr(2, now));
  EXPECT_EQ(lines[1], "Password: ********");
  EXPECT_EQ(lines[2], "LockMode: FD");
  EXPECT_EQ(lines[3], "R.C.: " + GetRcStr(0));
  EXPECT_EQ(session.Log().find("lockpw"), std::string::npos);
  EXPECT_EQ(session.LastPassword(), "lockpw");
}

TEST_F(SecurityRequestFixture, PasswordChangeRemembersTheNewPasswordUntilCleared) {
  ui.slotPicker.ExpectOk({2});
  ASSERT_TRUE(Press(0));
  // After a change the device expects the new password, so that is the one kept, not the old one.
  EXPECT_EQ(session.LastPassword(), "newpass");
  const auto lines = LogLines();
  EXPECT_EQ(lines[1], "OldPassw: ********");
  EXPECT_EQ(lines[2], "NewPassw: ********");
  session.ForgetPassword();
  EXPECT_EQ(session.LastPassword(), "");
  // A first registration: no old password, logged as empty.
  boxes[0].clear();
  ui.slotPicker.ExpectOk({2});
  // The device refuses this request. The outcome still carries its code, but the new password has
  // not taken effect and must not be kept.
  dev.Return("LSendReq", 52);
  auto out = Press(0);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->code, 52);
  EXPECT_EQ(session.LastPassword(), "");  // not remembered after a failure
  EXPECT_NE(session.Log().find("\r\nOldPassw: \r\n"), std::string::npos);
}

TEST_F(SecurityRequestFixture, FailedStateQueryClearsTheBits) {
  ui.slotPicker.ExpectOk({2});
  dev.Return("StartLan", 335);
  auto out = Press(3);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->code, 335);
  EXPECT_EQ(out->lockBits, 0);
  const auto lines = LogLines();
  // Tab 3 has no password line, so the result follows the header directly. The lock line is
  // written even though the connection failed, with 00 in place of unknown bits.
  EXPECT_EQ(lines.at(1), "R.C.: " + GetRcStr(335));
  EXPECT_EQ(lines.at(2), "LockMode: 00");
  // A query that worked shows the device's bits (reply byte 17).
  std::vector<std::uint8_t> reply(18, 0);
  reply[17] = 0x03;
  dev.Fill("LSendReq", reply);
  ui.slotPicker.ExpectOk({2});
  out = Press(3);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->lockBits, 0x03);
  EXPECT_EQ(LogLines().back(), "LockMode: 03");
}

TEST_F(SecurityRequestFixture, ServiceModeAddsMaskedDump) {
  App().ServiceMode = -1;
  ui.slotPicker.ExpectOk({2});
  ASSERT_TRUE(Press(2));
  const auto lines = LogLines();
  // Service mode adds the dump lines to the log. Continuation lines are indented by 10 blanks, the
  // width of "SendData: ", and hold 16 bytes each.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[3].substr(0, 10), "SendData: ");
  std::string masked;
  for (int k = 0; k < 16; ++k) masked += "** ";
  EXPECT_EQ(lines[5], std::string(10, ' ') + masked);
  EXPECT_EQ(lines[6], std::string(10, ' ') + masked);
  EXPECT_EQ(lines[7].substr(0, 10), "RecvData: ");
  EXPECT_EQ(session.Log().find("66 72 65 65"), std::string::npos);  // "free"
}

TEST_F(SecurityRequestFixture, RefusedChecksAndCancelledConfirmationSendNothing) {
  // Equal passwords stop tab 0 at the input check.
  boxes[1] = boxes[0];
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_FALSE(Press(0));
  EXPECT_EQ(ui.dialogs.messages().at(0).text, "\x90V\x8B\x8C\xCA\xDF\xBD\xDC\xB0\xC4\xDE\x82\xAA\x93\xAF\x88\xEA\x82\xC5\x82\xB7");
  // Two bytes are below the minimum length, so tab 2 is refused by the input check as well.
  boxes[3] = "ab";
  ui.dialogs.ExpectMessage(kAnswerOk);
  EXPECT_FALSE(Press(2));
  // Tab 3 has no input to check, so it gets as far as the slot picker, where the cancel ends it.
  ui.slotPicker.ExpectCancel();
  EXPECT_FALSE(Press(3));
  EXPECT_TRUE(dev.calls().empty());
  // Nothing is logged before the confirmation, so none of the three attempts leaves even a header.
  EXPECT_EQ(session.Log(), "");
}

}  // namespace
}  // namespace kiptel

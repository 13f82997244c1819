#include "app/editors/zgtcp/com3.h"
#include "app/services/errmsg.h"
#include "app/setupdata/cfgfile/customtext.h"
#include "app/zgpkg/text.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

#include <array>

namespace kiptel::zgtcp {
namespace {

TEST(Com3Sheet, OptionColumnAndChoices) {
  std::array<std::uint8_t, kChImageSize> img{};
  InOptEntry opt = DefaultInOptRecord();
  opt.RemoteIp = {10, 0, 0, 7};
  auto col = Com3Column(opt, img);
  EXPECT_EQ(col[0], "CHAP");
  EXPECT_EQ(col[1], Cp("圧縮あり"));
  EXPECT_EQ(col[3], Cp("使用しない"));
  EXPECT_EQ(col[5], "10.0.0.7");
  EXPECT_EQ(col[6], Cp("使用しない"));  // CCP 0: the reversed list
  StoreCom3Choice(opt, img, 0, 2);
  StoreCom3Choice(opt, img, 6, 1);
  EXPECT_EQ(opt.AuthMethod, 2);
  EXPECT_EQ(img[221], 1);
  col = Com3Column(opt, img);
  EXPECT_EQ(col[0], Cp("自動切替"));
  EXPECT_EQ(col[7], Cp("使用する"));
  // The package text names 2 "BOTH"; an unknown word reads back as CHAP.
  EXPECT_EQ(GetCom3DataString(0, opt.AuthMethod), "BOTH");
  EXPECT_EQ(GetCom3DataIndex(0, "both"), 0);
  opt.MagicNumber = 9;  // beyond the list: empty cell, no choice
  EXPECT_EQ(Com3Column(opt, img)[3], "");
  EXPECT_EQ(Com3ListIndexes(opt, img)[3], -1);
}

TEST(Com3Sheet, AuthenticationListShowsUsedEntriesMasked) {
  ZtcpExtRecord ext;
  ClearZtcpRecord(ext);
  ext.InAuthCount = kInAuthEntries;
  ext.InAuth[1199] = {kInAuthUsed, "u1200", "pw"};
  ext.InAuth[4] = {kInAuthUsed, "u5", "secret"};
  ext.InAuth[7] = {1, "free", "x"};
  auto rows = InAuthRows(ext, false);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(InAuthNumberText(rows[0].number), "0005");
  EXPECT_EQ(rows[0].password, "******");
  EXPECT_EQ(rows[1].number, 1200);
  rows = InAuthRows(ext, true);
  EXPECT_TRUE(rows[0].locked);
  EXPECT_EQ(rows[0].id, "");
}

struct AuthFixture : ::testing::Test {
  ZtcpExtRecord ext;
  InAuthEditor ed;
  void SetUp() override {
    ClearZtcpRecord(ext);
    ext.InAuthCount = kInAuthEntries;
  }
};

TEST_F(AuthFixture, ConfirmMarksAndClearFrees) {
  // A free entry confirmed with empty boxes is in use.
  ASSERT_TRUE(ed.Confirm(ext, "12", "", "", false));
  EXPECT_EQ(ext.InAuth[11].Used, kInAuthUsed);
  EXPECT_FALSE(ed.Confirm(ext, "3001", "a", "b", false));
  EXPECT_TRUE(ed.Confirm(ext, "3000", "a", "b", false));
  EXPECT_EQ(ext.InAuth[2999].Id, "a");
  EXPECT_FALSE(ed.Confirm(ext, "", "a", "b", false));
  EXPECT_FALSE(ed.Confirm(ext, "0", "a", "b", false));
  // Number, clear, confirm: the entry is freed with empty texts.
  ASSERT_TRUE(ed.Clear(ext, "3000"));
  ASSERT_TRUE(ed.Confirm(ext, "3000", "", "", false));
  EXPECT_EQ(ext.InAuth[2999].Used, 0);
  EXPECT_EQ(ext.InAuth[2999].Id, "");
  // Number, clear, a key in the ID box, confirm: the entry stays in use.
  ext.InAuth[4] = {kInAuthUsed, "old", "pw"};
  ASSERT_TRUE(ed.Clear(ext, "5"));
  ed.KeyTaken();
  ASSERT_TRUE(ed.Confirm(ext, "5", "new", "pw2", false));
  EXPECT_EQ(ext.InAuth[4].Used, kInAuthUsed);
  EXPECT_EQ(ext.InAuth[4].Id, "new");
  EXPECT_FALSE(ed.Clear(ext, "x"));
}

// A user ID or password the setup file would take for a section of its
// own is refused, named by its box (a password without its text); nothing
// is stored and a pending clear stays.
TEST_F(AuthFixture, ConfirmRefusesASectionName) {
  const std::string rule = GetErrMsg(cfgfile::kCodeFreeTextSectionName);
  ext.InAuth[4] = {kInAuthUsed, "old", "pw"};
  const ZtcpExtRecord before = ext;
  ed.Clear(ext, "5");
  struct Case {
    std::string id, password;
    int box;
    std::string message;
  } cases[] = {
      {"x[END_SETUP]", "pw", 1, rule + "\r\n" + Cp("認証ﾕｰｻﾞID：") + "x[END_SETUP]"},
      {"[begin_setup_05]", "[END_USER]", 1, rule + "\r\n" + Cp("認証ﾕｰｻﾞID：") + "[begin_setup_05]"},
      {"id", "a [ END_USER ]", 2, rule + "\r\n" + Cp("認証ﾊﾟｽﾜｰﾄﾞ")},
  };
  for (const Case& c : cases) {
    const auto refused = InAuthRefusal(ext, "5", c.id, c.password, false);
    ASSERT_TRUE(refused) << c.id;
    EXPECT_EQ(refused->box, c.box) << c.id;
    EXPECT_EQ(refused->message, c.message) << c.id;
    EXPECT_FALSE(ed.Confirm(ext, "5", c.id, c.password, false)) << c.id;
    EXPECT_EQ(ext.InAuth, before.InAuth) << c.id;
    EXPECT_TRUE(ed.ClearPending()) << c.id;
  }
  // No number to store into, or texts that are not stored (locked): nothing to refuse.
  EXPECT_FALSE(InAuthRefusal(ext, "3001", "[END_USER]", "", false));
  EXPECT_FALSE(InAuthRefusal(ext, "5", "[END_USER]", "", true));
  EXPECT_FALSE(InAuthRefusal(ext, "5", "END_USER", "[BEGIN]", false));
}

TEST_F(AuthFixture, EnterLoadsAndCancelsAPendingClear) {
  ext.InAuth[6] = {0, "kept", "pw"};  // a free entry is loaded too
  ed.Clear(ext, "7");
  auto texts = ed.Enter(ext, "7", false);
  ASSERT_TRUE(texts);
  EXPECT_EQ((*texts)[0], "kept");
  EXPECT_FALSE(ed.ClearPending());
  ed.Clear(ext, "7");
  EXPECT_FALSE(ed.Enter(ext, "9999", false));  // nothing to load, the clear is cancelled all the same
  EXPECT_FALSE(ed.ClearPending());
  ed.Clear(ext, "7");
  EXPECT_FALSE(ed.Enter(ext, "", false));
  EXPECT_TRUE(ed.ClearPending());
}

TEST_F(AuthFixture, LockedEntriesKeepTheirTexts) {
  ext.InAuth[0] = {kInAuthUsed, "id", "pw"};
  EXPECT_FALSE(ed.Enter(ext, "1", true));
  ed.Clear(ext, "1");
  ASSERT_TRUE(ed.Confirm(ext, "1", "", "", true));
  EXPECT_EQ(ext.InAuth[0].Used, 0);  // the used flag stays editable
  EXPECT_EQ(ext.InAuth[0].Id, "id");
  EXPECT_EQ(ext.InAuth[0].Password, "pw");
}

}  // namespace
}  // namespace kiptel::zgtcp

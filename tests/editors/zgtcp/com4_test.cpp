/*
 * Checks the remote-destination sheet: which entries its grid lists, how an entry is loaded into
 * the inputs, and how confirmed inputs are adjusted, refused or stored. Each step depends on a set
 * of rules worked out from byte 160 of image 0, the file version and the access lock. The rules
 * decide whether the user login and the KOB login are shown and stored. Loading and confirming can
 * both change what they are given, so the tests look at the record and the inputs afterwards.
 */
#include "app/editors/zgtcp/com1.h"
#include "app/editors/zgtcp/com4.h"
#include "app/services/errmsg.h"
#include "app/setupdata/cfgfile/customtext.h"
#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel::zgtcp {
namespace {

// Entry number n is held at index n - 1. Entry 7 is filled completely and entry 3 has only an
// address, which is enough to list it.
struct RemoteFixture : ::testing::Test {
  SetupSlotRecord rec;
  ZtcpExtRecord ext;
  void SetUp() override {
    ClearZtcpRecord(ext);
    ext.OutRemoteCount = kOutRemoteEntries;
    ext.OutRemote[6] = {"7", "01234567890123456789", "80", "uid", "abc", {10, 1, 2, 3}, 1, 0, 1, 1, 1, "kob", "kpw"};
    ext.OutRemote[2].Address = {192, 168, 0, 1};
  }
  // Writes the settings into the records before deriving the rules, so a later call changes the
  // file version that earlier steps saw.
  RemoteRules Rules(bool twoWay, int version, bool locked) {
    rec.ChImage(0)[160] = twoWay ? 1 : 0;
    ext.FileVersion = static_cast<std::int16_t>(version);
    return RemoteRulesOf(rec, ext, locked);
  }
};

TEST_F(RemoteFixture, GridRowsAndTheirGreyCells) {
  auto rows = RemoteRows(ext, Rules(true, 3, false));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].cells[0], "0003");
  EXPECT_EQ(rows[1].cells[0], "0007");
  // The cell shows the first 12 of the 20 digits; the entry itself keeps them all, as the load
  // test shows.
  EXPECT_EQ(rows[1].cells[1], "012345678901");
  EXPECT_EQ(rows[1].cells[2], "10.1.2.3");
  EXPECT_EQ(rows[1].cells[4], "PAP");
  // One asterisk is shown for each character, so "abc" gives three.
  EXPECT_EQ(rows[1].cells[6], "***");
  EXPECT_EQ(rows[1].cells[8], Cp("圧縮なし"));
  EXPECT_EQ(rows[1].cells[10], Cp("自己のIPを割当"));
  EXPECT_EQ(rows[1].cells[12], "***");
  struct Case {
    bool twoWay;
    int version;
    bool locked;
    bool userGrey, kobGrey;
  };
  // One-way authentication greys the user login, version 1 greys the KOB login, and the lock greys
  // both whatever the other two say.
  for (const Case& c : {Case{true, 3, false, false, false}, Case{false, 3, false, true, false},
                        Case{true, 1, false, false, true}, Case{true, 3, true, true, true}}) {
    rows = RemoteRows(ext, Rules(c.twoWay, c.version, c.locked));
    EXPECT_EQ(rows[1].grey[5], c.userGrey);
    EXPECT_EQ(rows[1].grey[6], c.userGrey);
    EXPECT_EQ(rows[1].grey[11], c.kobGrey);
    // A grey cell is also blank, so a hidden login does not reach the grid.
    EXPECT_EQ(rows[1].cells[5].empty(), c.userGrey);
  }
}

TEST_F(RemoteFixture, EnterLoadsAndGivesAFreeEntryItsPort) {
  const auto rules = Rules(false, 1, false);
  auto l = LoadRemote(ext, "7", rules);
  ASSERT_TRUE(l);
  EXPECT_EQ(*l->texts[1], "01234567890123456789");
  // An absent text differs from an empty one: it tells the caller to leave the box as it is.
  EXPECT_FALSE(l->texts[3]);  // one-way: the boxes keep their text
  EXPECT_FALSE(l->texts[5]);
  EXPECT_EQ(l->address[0], "10");
  EXPECT_EQ(l->lists, (std::array<int, 5>{1, 0, 1, 1, 1}));
  // Loading a free entry also writes to the record: the port 5020 is stored in entry 20 at once,
  // without a confirm.
  l = LoadRemote(ext, "20", rules);
  EXPECT_EQ(*l->texts[2], "5020");
  EXPECT_EQ(ext.OutRemote[19].Port, "5020");
  // Numbers 0 and 501 lie outside the table and load nothing.
  EXPECT_FALSE(LoadRemote(ext, "0", rules));
  EXPECT_FALSE(LoadRemote(ext, "501", rules));
}

TEST_F(RemoteFixture, ConfirmNormalisesAndStores) {
  auto rules = Rules(true, 1, false);
  RemoteInputs in = ClearedRemoteInputs();
  // The order is number, phone, port, user ID, password, KOB ID and KOB password.
  in.texts = {"7", "0311", "0", "newid", "newpw", "k", "kp"};
  in.address = {"300", "", "1", "2"};
  in.lists = {2, 1, 1, 0, 1};
  // The inputs are corrected in place as well as stored: port 0 becomes 1 and octet 300 becomes
  // 255.
  ASSERT_TRUE(ConfirmRemote(ext, in, rules));
  const OutRemoteEntry& e = ext.OutRemote[6];
  EXPECT_EQ(in.texts[2], "1");
  EXPECT_EQ(e.Port, "1");
  EXPECT_EQ(in.address[0], "255");
  // An empty octet stays empty in its box but is stored as 0.
  EXPECT_EQ(in.address[1], "");
  EXPECT_EQ(e.Address, (Octets{255, 0, 1, 2}));
  EXPECT_EQ(e.AuthId, "newid");
  EXPECT_EQ(e.KobId, "kob");  // version 1: the KOB texts stay
  EXPECT_EQ(e.AuthMethod, 2);
  EXPECT_EQ(e.Number, "7");
  // Confirmed with 0.0.0.0 the entry leaves the grid; its fields stay.
  in.address = {"0", "0", "0", "0"};
  ConfirmRemote(ext, in, rules);
  EXPECT_EQ(RemoteRows(ext, rules).size(), 1u);
  EXPECT_EQ(ext.OutRemote[6].Phone, "0311");
  in.texts[0] = "501";
  EXPECT_FALSE(ConfirmRemote(ext, in, rules));
}

// A text the setup file would take for a section of its own is refused in
// every box "確定" stores, named by its caption (a password without its
// text); the record and the inputs stay as they were. A box that is not
// stored (the user ID with one-way authentication, the KOB login with
// version 1) refuses nothing.
TEST_F(RemoteFixture, ConfirmRefusesASectionName) {
  const std::string rule = GetErrMsg(cfgfile::kCodeFreeTextSectionName) + "\r\n";
  // With two-way authentication, version 3 and no lock, boxes 1 to 6 are all stored, so each of
  // them is able to refuse.
  const auto rules = Rules(true, 3, false);
  const ZtcpExtRecord before = ext;
  struct Case {
    int box;
    std::string message;
  } cases[] = {
      {1, rule + Cp("端末電話番号：[END_USER]")},     {2, rule + Cp("接続先ﾎﾟｰﾄ番号：[END_USER]")},
      {3, rule + Cp("認証ﾕｰｻﾞID：[END_USER]")},       {4, rule + Cp("認証ﾊﾟｽﾜｰﾄﾞ")},
      {5, rule + Cp("KOB ID：[END_USER]")},           {6, rule + Cp("KOB ﾊﾟｽﾜｰﾄﾞ")},
  };
  for (const Case& c : cases) {
    // Fresh inputs for each case leave exactly one offending box, so the box number reported is
    // unambiguous.
    RemoteInputs in = ClearedRemoteInputs();
    in.texts = {"7", "0311", "0", "newid", "newpw", "k", "kp"};
    in.texts[static_cast<std::size_t>(c.box)] = "[END_USER]";
    // Port 0 would be turned into 1 by a successful confirm. Comparing with this copy proves that
    // the refusal comes before any correction.
    const RemoteInputs typed = in;
    const auto refused = RemoteRefusal(ext, in, rules);
    ASSERT_TRUE(refused) << c.box;
    EXPECT_EQ(refused->box, c.box);
    EXPECT_EQ(refused->message, c.message);
    EXPECT_FALSE(ConfirmRemote(ext, in, rules)) << c.box;
    EXPECT_EQ(ext.OutRemote, before.OutRemote) << c.box;
    EXPECT_EQ(in.texts, typed.texts) << c.box;
  }
  RemoteInputs in = ClearedRemoteInputs();
  // The offending texts sit only in the two login ID boxes, which one-way authentication with
  // version 1, or the lock, keeps from being stored.
  in.texts = {"7", "0311", "80", "[BEGIN_SETUP_1]", "", "[BEGIN_USER]", ""};
  EXPECT_FALSE(RemoteRefusal(ext, in, Rules(false, 1, false)));
  EXPECT_FALSE(RemoteRefusal(ext, in, Rules(true, 3, true)));
  // The rules would store both logins here, but number 501 has no entry, so there is nothing to
  // refuse.
  in.texts[0] = "501";
  EXPECT_FALSE(RemoteRefusal(ext, in, Rules(true, 3, false)));
}

TEST(RemoteSheet, PortAndClearedInputs) {
  // An empty port stays empty, and other values are held to 1 to 65535.
  const std::pair<const char*, const char*> ports[] = {{"", ""}, {"0", "1"}, {"65536", "65535"}, {"80", "80"}};
  for (auto [in, out] : ports) EXPECT_EQ(ClampRemotePortText(in), out) << in;
  const RemoteInputs c = ClearedRemoteInputs();
  EXPECT_EQ(c.texts[2], "5020");
  EXPECT_EQ(c.address[3], "0");
  // The cleared inputs do not put every list on its first item: the fourth starts at item 1.
  EXPECT_EQ(c.lists, (std::array<int, 5>{0, 0, 0, 1, 0}));
}

}  // namespace
}  // namespace kiptel::zgtcp

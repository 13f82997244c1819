// Communication (3): the remote table edited one entry at a time, the box
// normalisations and the grid rows.
#include "app/editors/zgtls/remote.h"

#include <gtest/gtest.h>

#include "tests/editors/zgtls/records.h"

namespace kiptel::zgtls {
namespace {

using testing::Defaults;

RemoteInputs Typed(std::string number) {
  RemoteInputs in = ClearedRemoteInputs();
  in.number = std::move(number);
  return in;
}

TEST(TlsRemote, EnterOnAFreshEntryGivesItTheDefaultPort) {
  ZtlsExtRecord r = Defaults();
  RemoteInputs in = Typed("7");
  in.phone = "left over";
  ASSERT_TRUE(EnterRemoteNumber(r, in));
  EXPECT_EQ(r.Remote[6].Port, "5020");
  EXPECT_EQ(in.number, "7");  // the box keeps what was typed
  EXPECT_EQ(in.phone, "");
  EXPECT_EQ(in.port, "5020");
  EXPECT_EQ(in.addr, (std::array<std::string, 4>{"0", "0", "0", "0"}));
  EXPECT_EQ(in.cert, 7);  // the entry's default certificate
  // -1 means the entry is empty: the default port was stored in it, but its address is still
  // 0.0.0.0.
  EXPECT_EQ(IsTlsRemoteEntryEmpty(r, 6), -1);  // still not in use

  // An entry in use keeps its port.
  r.Remote[9].Address = {10, 0, 0, 1};
  in = Typed("10");
  ASSERT_TRUE(EnterRemoteNumber(r, in));
  // The port stays empty because only an entry not yet in use is given 5020.
  EXPECT_EQ(r.Remote[9].Port, "");
}

TEST(TlsRemote, ANumberBoxWithoutAValidNumberDoesNothing) {
  // Covers empty, both sides of the range (0 and 501), non-digits, a sign and a fourth digit.
  for (const char* number : {"", "0", "501", "abc", "1a", "-1", "1000"}) {
    ZtlsExtRecord r = Defaults();
    RemoteInputs in = Typed(number);
    in.phone = "03";
    // A refused call must leave the boxes exactly as they were, the telephone number included.
    const RemoteInputs before = in;
    EXPECT_FALSE(EnterRemoteNumber(r, in)) << number;
    EXPECT_FALSE(ConfirmRemote(r, in)) << number;
    EXPECT_FALSE(ClearRemoteInputs(in)) << number;
    EXPECT_EQ(in, before);
    EXPECT_TRUE(RemoteGridRows(r).empty());
  }
  EXPECT_EQ(RemoteNumber(" 7 "), 7);
  EXPECT_EQ(RemoteNumber("500"), 500);
}

TEST(TlsRemote, ConfirmStoresTheBoxesNormalised) {
  ZtlsExtRecord r = Defaults();
  RemoteInputs in = Typed("7");
  in.phone = "03/1234";
  in.port = "0";
  // 300 is cut to 255 in both box and record, while the empty octet is stored as 0 but its box is
  // left empty.
  in.addr = {"192", "300", "", "5"};
  in.cert = 12;
  ASSERT_TRUE(ConfirmRemote(r, in));
  const TlsRemoteEntry& e = r.Remote[6];
  EXPECT_EQ(e.Phone, "03/1234");
  EXPECT_EQ(e.Port, "1");
  EXPECT_EQ(e.Address, (Octets{192, 255, 0, 5}));
  EXPECT_EQ(e.ClientCert, 12);
  EXPECT_EQ(in.port, "1");
  EXPECT_EQ(in.addr, (std::array<std::string, 4>{"192", "255", "", "5"}));  // an empty box stays empty

  // Confirming 0.0.0.0 takes the entry out of use, whatever else was typed.
  in.addr = {"0", "0", "0", "0"};
  ASSERT_TRUE(ConfirmRemote(r, in));
  EXPECT_TRUE(RemoteGridRows(r).empty());

  // Pasted separators do not reach the record; no certificate item keeps the entry's.
  in = Typed("8");
  // Commas and blanks are dropped from the pasted text, whereas the slash confirmed above is kept.
  in.phone = "03,12 34";
  in.port = "50,20";
  in.addr = {"1", "2", "3", "4"};
  in.cert = -1;
  ASSERT_TRUE(ConfirmRemote(r, in));
  EXPECT_EQ(r.Remote[7].Phone, "031234");
  EXPECT_EQ(r.Remote[7].Port, "5020");
  // With cert at -1 the entry keeps its own default, which for entry 8 is certificate 8.
  EXPECT_EQ(r.Remote[7].ClientCert, 8);

  // An emptied port box confirms the default port, which the package and
  // setup-file readers take back.
  r.Remote[7].Port = "6000";
  in.port.clear();
  ASSERT_TRUE(ConfirmRemote(r, in));
  EXPECT_EQ(r.Remote[7].Port, "5020");
  EXPECT_EQ(in.port, "5020");
}

TEST(TlsRemote, ClearKeepsTheNumberWithoutLeadingZerosAndTheRecord) {
  ZtlsExtRecord r = Defaults();
  r.Remote[4].Address = {1, 1, 1, 1};
  RemoteInputs in = Typed("005");
  in.phone = "99";
  ASSERT_TRUE(ClearRemoteInputs(in));
  RemoteInputs want = ClearedRemoteInputs();
  want.number = "5";
  EXPECT_EQ(in, want);
  // Clearing touches the boxes only; the entry stays in use until the cleared boxes are confirmed.
  EXPECT_EQ(r.Remote[4].Address, (Octets{1, 1, 1, 1}));
}

TEST(TlsRemote, RedisplayShowsTheEntryInUseOrClears) {
  ZtlsExtRecord r = Defaults();
  r.Remote[2].Address = {10, 1, 2, 3};
  r.Remote[2].Phone = "0311";
  r.Remote[2].Port = "6000";
  // Certificate 0 means none and must come back as 0, not as the entry's default of 3.
  r.Remote[2].ClientCert = 0;
  RemoteInputs in = Typed("3");
  RedisplayRemoteInputs(r, in);
  EXPECT_EQ(in.number, "003");
  EXPECT_EQ(in.phone, "0311");
  EXPECT_EQ(in.port, "6000");
  EXPECT_EQ(in.addr, (std::array<std::string, 4>{"10", "1", "2", "3"}));
  EXPECT_EQ(in.cert, 0);
  in = Typed("4");
  in.phone = "x";
  RedisplayRemoteInputs(r, in);
  // Entry 4 is not in use, so even the typed number is cleared, where entry 3 had its number
  // rewritten as 003.
  EXPECT_EQ(in, ClearedRemoteInputs());
}

TEST(TlsRemote, BoxRules) {
  // A port is held to 1 through 65535, but an empty text passes unchanged; confirming is what
  // turns it into the default.
  const std::pair<const char*, const char*> ports[] = {
      {"", ""}, {"0", "1"}, {"00", "1"}, {"65535", "65535"}, {"65536", "65535"}, {"99999", "65535"}, {"5020", "5020"}};
  for (const auto& [text, want] : ports) EXPECT_EQ(ClampRemotePortText(text), want) << text;
  const std::pair<const char*, const char*> octets[] = {{"300", "255"}, {"", "0"}, {"abc", "0"}, {"12", "12"}};
  for (const auto& [text, want] : octets) EXPECT_EQ(OctetBoxText(text), want) << text;
  // The flag decides whether an empty text becomes 0 or stays empty.
  EXPECT_EQ(ClampByteText("", true), "0");
  EXPECT_EQ(ClampByteText("", false), "");
  EXPECT_EQ(ClampByteText("256", false), "255");
  EXPECT_EQ(ClampByteText("-5", false), "-5");

  // The first argument is the box: 0 the entry number, 1 the telephone number, 2 the port. Only
  // the telephone box takes a slash.
  EXPECT_TRUE(AcceptRemoteKey(0, U'7'));
  EXPECT_FALSE(AcceptRemoteKey(0, U'/'));
  EXPECT_TRUE(AcceptRemoteKey(1, U'/'));
  EXPECT_FALSE(AcceptRemoteKey(1, U'-'));
  EXPECT_FALSE(AcceptRemoteKey(2, U'a'));
  EXPECT_TRUE(AcceptRemoteKey(2, U'\b'));
  EXPECT_FALSE(AcceptRemoteKey(1, U'あ'));

  EXPECT_TRUE(AcceptCertKey(U'3'));
  EXPECT_FALSE(AcceptCertKey(U'\b'));
  EXPECT_FALSE(AcceptCertKey(U'x'));
  EXPECT_EQ(CertIndexOfText("12"), 12);
  EXPECT_EQ(CertIndexOfText("0"), 0);
  // A typed number above the list is cut to 500, while CertIndex answers -1 for 501 instead of
  // cutting it.
  EXPECT_EQ(CertIndexOfText("999"), 500);
  EXPECT_EQ(CertIndexOfText(""), 0);
  EXPECT_EQ(CertIndex(501), -1);
  EXPECT_EQ(CertItemText(0), "");
  EXPECT_EQ(CertItemText(12), "012");
}

TEST(TlsRemote, GridListsTheEntriesInUseInOrder) {
  ZtlsExtRecord r = Defaults();
  EXPECT_TRUE(RemoteGridRows(r).empty());
  // Entry 7 is filled before entry 3, so the row order below comes from the table and not from the
  // order of assignment.
  r.Remote[6] = {7, "0123456789012345", {172, 16, 0, 9}, "5020", 0};
  r.Remote[2] = {3, "03", {10, 0, 0, 1}, "", 501};
  const auto rows = RemoteGridRows(r);
  ASSERT_EQ(rows.size(), 2u);
  // The grid shows the record as it stands: an empty port stays empty and certificate 501 is still
  // named, though the list ends at 500.
  EXPECT_EQ(rows[0], (std::array<std::string, 5>{"003", "03", "10.0.0.1", "", "ccert501"}));
  // The 16-digit telephone number is cut to 14 characters, and certificate 0 reads NONE.
  EXPECT_EQ(rows[1], (std::array<std::string, 5>{"007", "01234567890123", "172.16.0.9", "5020", "NONE"}));
}

}  // namespace
}  // namespace kiptel::zgtls

/*
 * Runs whole CSV texts through the import and export of the authentication, remote and TLS remote
 * tables. An import reports success, the number of lines and the first bad line, counted from 1;
 * it either replaces the whole table or leaves it as it was. An export returns the text and sets
 * the count of entries written, and a separate check finds the first entry whose line would not
 * read back. The file version in the record decides how many columns a remote line has, so the
 * tests set it before they import.
 */
#include "app/editors/zgtcp/csv.h"

#include <gtest/gtest.h>

#include <string>

namespace kiptel::zgtcp {
namespace {

CsvImportResult Auth(ZtcpExtRecord& ext, const std::string& text) {
  return ImportAuthCsv(text, ext);
}
// The two-way choice has no default here, because it decides whether the user ID and password
// columns may hold text.
CsvImportResult Remote(ZtcpExtRecord& ext, const std::string& text, bool twoWay) {
  return ImportRemoteCsv(text, ext, twoWay);
}

ZtcpExtRecord Fresh() {
  ZtcpExtRecord ext;
  InitZtcpRecord(ext);
  ClearZtcpRecord(ext);
  return ext;
}

// Eleven columns: number, phone, address, port, method, user ID, three switches, a 0 or 1, and the
// password. The closing comma matters, since it makes the empty eleventh column.
constexpr char kRemoteLine[] = "7,03/1234,10.0.0.1,5020,CHAP,,ON,OFF,OFF,0,";

TEST(ZtcpCsv, LinesOfEachFormat) {
  struct Case {
    int format;  // 1 auth, 2 remote (version 1), 3 remote (version 3), 4 remote two-way
    std::string line;
    bool good;
  };
  // The number is the single character 7, so r.substr(1) is the line without it and a case can put
  // another number in front.
  const std::string r = kRemoteLine;
  // The number is the entry's place counted from 1, up to 3000 for authentication and 500 for
  // remote entries. A remote line needs 11 columns in version 1 and 13 in version 3; either count
  // fails in the other version. Of the address the first four parts are read and must not exceed
  // 255, so "10.0.0.1.junk" passes while "10.0.1" does not.
  const Case cases[] = {
      {1, "1,user,pw", true},
      {1, "3000,user 7,pw", true},
      {1, "0,u,p", false},
      {1, "3001,u,p", false},
      {1, ",u,p", false},
      {1, "5," + std::string(31, 'u') + ",p", false},
      {1, "5,u,p,extra", false},
      {1, "5,u'x,p", false},
      {1, "5,\xB1,p", false},
      {1, "", false},
      {2, r, true},
      {2, " 7" + r.substr(1), true},
      {2, "7abc" + r.substr(1), false},
      {2, r + ",kid,kpw", false},
      {3, r + ",kid,kpw", true},
      {3, r, false},
      {2, "7,,10.0.0.1,5020,CHAP,,ON,OFF,OFF,0,", false},
      {2, "7,03-1234,10.0.0.1,5020,CHAP,,ON,OFF,OFF,0,", false},
      {2, "7,03/1234,10.0.0.1,0,CHAP,,ON,OFF,OFF,0,", false},
      {2, "7,03/1234,10.0.0.1,65536,CHAP,,ON,OFF,OFF,0,", false},
      {2, "7,03/1234,10.0.0.1,,CHAP,,ON,OFF,OFF,0,", false},
      {2, "7,03/1234,10.0.256.1,5020,CHAP,,ON,OFF,OFF,0,", false},
      {2, "7,03/1234,10.0.1,5020,CHAP,,ON,OFF,OFF,0,", false},
      {2, "7,03/1234,10.0.0.1.junk,5020,CHAP,,ON,OFF,OFF,0,", true},
      {2, "7,03/1234,10.0.0.1,5020,chap,,ON,OFF,OFF,0,", false},
      {2, "7,03/1234,10.0.0.1,5020,CHAP,,on,OFF,OFF,0,", false},
      {2, "7,03/1234,10.0.0.1,5020,CHAP,,ON,OFF,OFF,2,", false},
      {2, "7,03/1234,10.0.0.1,5020,CHAP,uid,ON,OFF,OFF,0,", false},  // one-way
      {4, "7,03/1234,10.0.0.1,5020,CHAP,uid,ON,OFF,OFF,0,pw", true},
      {3, r + ",k\"id,kpw", false},
      {2, "501" + r.substr(1), false},
      // A text the setup file would take for a section of its own, in any
      // letter case, blanks aside: no save of the slot could carry it.
      {1, "1,[BEGIN_SETUP_05],pw", false},
      {1, "1,user,[END_USER]", false},
      {1, "1,x[end_setup],pw", false},
      {1, "1,[ BEGIN_USER ],pw", false},
      {1, "1,[BEGIN_SETUP,pw", false},
      {1, "1,BEGIN_SETUP_05,pw", true},
      {1, "1,[BEGIN],[SETUP]", true},
      {4, "7,03/1234,10.0.0.1,5020,CHAP,[END_USER],ON,OFF,OFF,0,pw", false},
      {4, "7,03/1234,10.0.0.1,5020,CHAP,uid,ON,OFF,OFF,0,[BEGIN_SETUP_1]", false},
      {3, r + ",[BEGIN_USER],kpw", false},
      {3, r + ",kid,a[End_Setup]", false},
  };
  for (const Case& c : cases) {
    // A new record for each case, so that neither the version nor an accepted line reaches the
    // next one.
    ZtcpExtRecord ext = Fresh();
    ext.FileVersion = c.format == 3 ? 3 : 1;
    // The authentication lines end in CR LF and the remote ones in LF alone, so both line ends are
    // covered.
    const CsvImportResult res = c.format == 1 ? Auth(ext, c.line + "\r\n") : Remote(ext, c.line + "\n", c.format == 4);
    EXPECT_EQ(res.ok, c.good) << c.line;
    if (!c.good) {
      EXPECT_EQ(res.badLine, 1) << c.line;
    }
  }
}

TEST(ZtcpCsv, ABadLineKeepsTheTable) {
  ZtcpExtRecord ext = Fresh();
  ext.InAuth[41] = {kInAuthUsed, "keep", "me"};
  const ZtcpExtRecord before = ext;
  const CsvImportResult r = Auth(ext, "1,a,b\r\n2,c,d\r\n\r\n4,e,f\r\n");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.badLine, 3);
  EXPECT_EQ(ext.InAuth, before.InAuth);
  EXPECT_EQ(CsvBadLineText(r.badLine), "3行目が不正です。");
  // A second line with an earlier line's number.
  EXPECT_EQ(Auth(ext, "5,a,b\n05,c,d\n").badLine, 2);
  // A good file replaces the whole table.
  const CsvImportResult good = Auth(ext, "2,c,d\n1,a,b\n");
  ASSERT_TRUE(good.ok);
  EXPECT_EQ(good.lines, 2);
  // Entry 42 is not in the file, so replacing the table frees it.
  EXPECT_EQ(ext.InAuth[41].Used, 0);
  // The number picks the place, not the order in the file: "2,c,d" comes first but lands at index
  // 1.
  EXPECT_EQ(ext.InAuth[1].Id, "c");
  // An empty file resets the table.
  ASSERT_TRUE(Auth(ext, "").ok);
  EXPECT_EQ(ext.InAuth[1].Used, 0);
}

TEST(ZtcpCsv, LongLinesAndBytesNoKeyTypes) {
  ZtcpExtRecord ext = Fresh();
  // 1,023 bytes at a time: the rest of a longer line is a line of its own.
  const std::string longLine = "1,a," + std::string(1100, 'p');
  // The first piece holds the 4 bytes "1,a," and 1,019 letters, far too long a password, so the
  // line named is 1.
  EXPECT_EQ(Auth(ext, longLine + "\n").badLine, 1);
  // A NUL would cut the password it stands in; it, a tab, a lone CR and a
  // DEL make the line bad, and the table stays.
  ext.InAuth[9] = {kInAuthUsed, "keep", "me"};
  // The NULs come from the string constructor, because a string made from a plain literal would
  // end at the first of them.
  const std::string cases[] = {"2,kobuser01,pa" + std::string(64, '\0') + "ss0001", "2,kob\tuser,pw", "2,user,p\rw",
                               "2,user,pw\x7F"};
  for (const std::string& line : cases) {
    const CsvImportResult r = Auth(ext, "1,a,b\r\n" + line + "\r\n3,c,d\r\n");
    EXPECT_FALSE(r.ok) << line;
    EXPECT_EQ(r.badLine, 2) << line;
    EXPECT_EQ(ext.InAuth[9].Password, "me") << line;
    EXPECT_EQ(Remote(ext, "7,03/1234,10.0.0.1,5020,CHAP,,ON,OFF,OFF,0," + line.substr(2) + "\n", true).badLine, 1)
        << line;
  }
}

// The export names the first used entry whose line would not read back
// into the same entry; with one-way authentication a remote entry's user ID
// and password, which do not apply, are written empty.
TEST(ZtcpCsv, ExportRefusesAnEntryThatWouldNotReadBack) {
  struct Case {
    const char* name;
    int format;  // 1 auth, 2 remote one-way, 3 remote two-way, 4 remote two-way version 3
    InAuthEntry auth;
    OutRemoteEntry remote;
    bool readsBack;
  };
  // The argument is an index from 0, so this is the entry numbered 7.
  OutRemoteEntry whole = DefaultOutRemoteRecord(6);
  whole.Address = {10, 0, 0, 7};
  whole.Phone = "0317";
  whole.Port = "5020";
  // Copies the whole entry and changes the copy, so each remote case differs from a readable entry
  // in just the field it names.
  const auto with = [&](auto change) {
    OutRemoteEntry e = whole;
    change(e);
    return e;
  };
  // The NUL case gives its length of 5, or the password would end at "pa" and read back well.
  const Case cases[] = {
      {"auth whole", 1, {kInAuthUsed, "user7", "pass7"}, {}, true},
      {"auth comma in the password", 1, {kInAuthUsed, "user7", "pa,ss"}, {}, false},
      {"auth comma in the ID", 1, {kInAuthUsed, "us,er", "pass7"}, {}, false},
      {"auth quote", 1, {kInAuthUsed, "user\"7", "pass7"}, {}, false},
      {"auth NUL", 1, {kInAuthUsed, "user7", std::string("pa\0ss", 5)}, {}, false},
      {"auth 31 characters", 1, {kInAuthUsed, std::string(31, 'u'), "pass7"}, {}, false},
      {"remote whole", 2, {}, whole, true},
      {"remote one-way, stale user ID", 2, {}, with([](OutRemoteEntry& e) { e.AuthId = "old,id"; }), true},
      {"remote two-way, comma in the password", 3, {}, with([](OutRemoteEntry& e) { e.AuthPassword = "p,w"; }), false},
      {"remote two-way, user ID", 3, {}, with([](OutRemoteEntry& e) { e.AuthId = "uid"; }), true},
      {"remote hyphen in the phone", 2, {}, with([](OutRemoteEntry& e) { e.Phone = "03-17"; }), false},
      {"remote no phone", 2, {}, with([](OutRemoteEntry& e) { e.Phone = ""; }), false},
      {"remote no port", 2, {}, with([](OutRemoteEntry& e) { e.Port = ""; }), false},
      {"remote method outside its list", 2, {}, with([](OutRemoteEntry& e) { e.AuthMethod = 7; }), false},
      {"remote KOB password with a comma", 4, {}, with([](OutRemoteEntry& e) { e.KobPassword = "k,p"; }), false},
      {"remote KOB ID", 4, {}, with([](OutRemoteEntry& e) { e.KobId = "kob"; }), true},
      // (from a device package: the import would refuse it)
      {"auth section name", 1, {kInAuthUsed, "[END_USER]", "pass7"}, {}, false},
      {"remote KOB ID section name", 4, {}, with([](OutRemoteEntry& e) { e.KobId = "[BEGIN_SETUP_1]"; }), false},
  };
  for (const Case& c : cases) {
    ZtcpExtRecord ext = Fresh();
    ext.FileVersion = c.format == 4 ? 3 : 1;
    const bool twoWay = c.format >= 3;
    // A readable entry ahead of the tested one: the check has to pass over it and still name the
    // later entry.
    ext.InAuth[1] = {kInAuthUsed, "u2", "p2"};
    ext.InAuth[6] = c.auth;
    ext.OutRemote[1] = with([](OutRemoteEntry& e) { e.Address = {10, 0, 0, 2}; });
    ext.OutRemote[6] = c.remote;
    const int unreadable = c.format == 1 ? UnreadableAuthEntry(ext) : UnreadableRemoteEntry(ext, twoWay);
    // The check answers 0 when every used entry reads back, otherwise the entry's number from 1:
    // index 6 gives 7.
    EXPECT_EQ(unreadable, c.readsBack ? 0 : 7) << c.name;
    if (!c.readsBack) continue;
    // What is written reads back into the same entries.
    int count = 0;
    ZtcpExtRecord back = Fresh();
    // The version must match before the import, since it sets how many columns are expected.
    back.FileVersion = ext.FileVersion;
    if (c.format == 1) {
      ASSERT_TRUE(Auth(back, ExportAuthCsv(ext, count)).ok) << c.name;
      EXPECT_EQ(back.InAuth[6], ext.InAuth[6]) << c.name;
    } else {
      ASSERT_TRUE(Remote(back, ExportRemoteCsv(ext, count, twoWay), twoWay).ok) << c.name;
      OutRemoteEntry expected = ext.OutRemote[6];
      // The one-way export leaves these two columns empty. That is also why the stale "old,id"
      // with its comma does no harm there.
      if (!twoWay) expected.AuthId = expected.AuthPassword = "";
      EXPECT_EQ(back.OutRemote[6], expected) << c.name;
    }
  }
}

TEST(ZtcpCsv, RemoteImportStoresWhatTheSlotAllows) {
  ZtcpExtRecord ext = Fresh();
  // Starts at 0 so that the -1 below can only come from the import.
  ext.OutRemoteFlag = 0;
  ext.FileVersion = 3;
  ext.OutRemote[0].Address = {9, 9, 9, 9};
  // With one-way authentication a line that carries a user ID and password is refused; the next
  // line is the same without them.
  EXPECT_FALSE(Remote(ext, " 7,0311,1.2.3.4,80,PAP,uid,OFF,ON,ON,1,upw,kid,kpw\r\n", false).ok);
  ASSERT_TRUE(Remote(ext, " 7,0311,1.2.3.4,80,PAP,,OFF,ON,ON,1,,kid,kpw\r\n", false).ok);
  const OutRemoteEntry& e = ext.OutRemote[6];
  // The number is kept as written, blank included, although it was read as 7 to find index 6.
  EXPECT_EQ(e.Number, " 7");
  EXPECT_EQ(e.Address, (Octets{1, 2, 3, 4}));
  EXPECT_EQ(e.AuthMethod, 1);
  EXPECT_EQ(e.AddrComp, 1);
  EXPECT_EQ(e.OutIpMode, 1);
  EXPECT_EQ(e.KobId, "kid");
  EXPECT_EQ(ext.OutRemoteFlag, -1);
  EXPECT_EQ(ext.OutRemote[0].Address, (Octets{0, 0, 0, 0}));  // not in the file: the default entry
  EXPECT_EQ(ext.OutRemote[0].Number, "1");
  // An address 0.0.0.0 is stored but stays free.
  ASSERT_TRUE(Remote(ext, "3,0311,0.0.0.0,80,PAP,,OFF,ON,ON,1,,kid,kpw\n", false).ok);
  EXPECT_EQ(ext.OutRemote[2].Phone, "0311");
  int count = 0;
  // Export goes by the address, so the entry just stored is skipped; the earlier entry 7 went when
  // this import replaced the table.
  EXPECT_EQ(ExportRemoteCsv(ext, count), "");
  EXPECT_EQ(count, 0);
}

TEST(ZtcpCsv, ExportsReadBack) {
  ZtcpExtRecord ext = Fresh();
  ext.FileVersion = 3;
  ext.InAuth[0] = {kInAuthUsed, "u1", "p1"};
  ext.InAuth[2999] = {kInAuthUsed, "u3000", ""};
  // In the file the password moves behind the switches. Method 2 is written as NONE, a switch of 1
  // as OFF and 0 as ON, and the last 0 stays a digit.
  ext.OutRemote[499] = {"500", "03/99", "65535", "id", "pw", {10, 0, 0, 1}, 2, 1, 0, 1, 0, "k", "kp"};
  int count = 0;
  const std::string auth = ExportAuthCsv(ext, count);
  EXPECT_EQ(count, 2);
  // An empty password is allowed: the used flag, not the texts, puts an entry in the file.
  EXPECT_EQ(auth, "1,u1,p1\r\n3000,u3000,\r\n");
  const std::string remote = ExportRemoteCsv(ext, count);
  EXPECT_EQ(remote, "500,03/99,10.0.0.1,65535,NONE,id,OFF,ON,OFF,0,pw,k,kp\r\n");
  ZtcpExtRecord back = Fresh();
  back.FileVersion = 3;
  ASSERT_TRUE(Auth(back, auth).ok);
  // Has to be two-way, as the exported line holds a user ID and password that a one-way import
  // would refuse.
  ASSERT_TRUE(Remote(back, remote, true).ok);
  EXPECT_EQ(back.InAuth, ext.InAuth);
  EXPECT_EQ(back.OutRemote[499], ext.OutRemote[499]);
  EXPECT_EQ(CsvExportedText(2), "正常終了\r\n2件のレコードを出力しました。");
}

TEST(ZtcpCsv, TlsRemoteTable) {
  ZtlsExtRecord tls;
  InitExpParamTlsRecord(tls);
  // Takes the record by reference, so the version set at the end of the test applies to the last
  // import.
  const auto import = [&](const std::string& text) {
    return ImportTlsRemoteCsv(text, tls);
  };
  // Both "ccert000" and "NONE" are stored as certificate 0.
  ASSERT_TRUE(import("2,0311,1.2.3.4,443,ccert000\r\n9,0,5.6.7.8,1,NONE\r\n").ok);
  EXPECT_EQ(tls.Remote[1].ClientCert, 0);
  EXPECT_EQ(tls.Remote[1].Number, 2);
  EXPECT_EQ(tls.Remote[0].ClientCert, 1);  // the default entry
  // A certificate number of 501 is too high, "cert001" lacks its first letter, and the last line
  // has four columns instead of five.
  for (const char* bad : {"2,0311,1.2.3.4,443,ccert501\n", "2,0311,1.2.3.4,443,cert001\n", "2,0311,1.2.3.4,443\n"})
    EXPECT_EQ(import(bad).badLine, 1) << bad;
  int count = 0;
  // The table still holds the first import, which shows that the bad lines changed nothing. NONE
  // is not kept as a word: it comes back as ccert000.
  EXPECT_EQ(ExportTlsRemoteCsv(tls, count), "2,0311,1.2.3.4,443,ccert000\r\n9,0,5.6.7.8,1,ccert000\r\n");
  tls.TlsFileVersion = 2;
  // The five-column form accepted above is refused once the file version is 2.
  EXPECT_EQ(import("2,0311,1.2.3.4,443,ccert001\n").badLine, 1);
}

}  // namespace
}  // namespace kiptel::zgtcp

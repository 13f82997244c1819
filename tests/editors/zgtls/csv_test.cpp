// The CSV text of the TLS remote table: export, import with its line rules,
// and the staging that leaves the table alone on a bad line.
#include "app/editors/zgtls/csv.h"

#include "platform/cp932.h"

#include <gtest/gtest.h>

#include "tests/editors/zgtls/records.h"

namespace kiptel::zgtls {
namespace {

using testing::Defaults;

// The table is checked in both directions: the export gives the exact text, the import rebuilds
// the entries in use from it, and a second export must give the same bytes. Every entry sits at
// its number less one, so entry 42 is Remote[41].
TEST(TlsCsv, ExportImportRoundTrip) {
  ZtlsExtRecord r = Defaults();
  r.Remote[0] = {1, "0312345678", {192, 168, 1, 10}, "5020", 1};
  // Certificate 0 is written as ccert000, padded to three digits like the others; entry 500 below
  // takes the highest entry number and the highest certificate number.
  r.Remote[41] = {42, "06/99", {10, 0, 0, 42}, "65535", 0};
  r.Remote[499] = {500, "1", {255, 255, 255, 255}, "1", 500};
  r.Remote[5].Phone = "free entries are not written";
  const CsvText out = ExportTlsRemoteCsv(r);
  EXPECT_EQ(out.lines, 3);
  EXPECT_EQ(out.text,
            "1,0312345678,192.168.1.10,5020,ccert001\r\n"
            "42,06/99,10.0.0.42,65535,ccert000\r\n"
            "500,1,255.255.255.255,1,ccert500\r\n");

  ZtlsExtRecord back = Defaults();
  back.Remote[7].Address = {9, 9, 9, 9};  // not in the file: back to its default
  const CsvImport in = ImportTlsRemoteCsv(back, out.text);
  ASSERT_TRUE(in.ok);
  EXPECT_EQ(in.lines, 3);
  for (int i : {0, 41, 499}) {
    const auto& a = r.Remote[static_cast<std::size_t>(i)];
    const auto& b = back.Remote[static_cast<std::size_t>(i)];
    EXPECT_EQ(b.Number, a.Number);
    EXPECT_EQ(b.Phone, a.Phone);
    EXPECT_EQ(b.Address, a.Address);
    EXPECT_EQ(b.Port, a.Port);
    EXPECT_EQ(b.ClientCert, a.ClientCert);
  }
  EXPECT_EQ(back.Remote[7].Address, (Octets{0, 0, 0, 0}));
  // The reset gives an entry its default, not zeros: entry 8 has certificate 8 again.
  EXPECT_EQ(back.Remote[7].ClientCert, 8);
  EXPECT_EQ(ExportTlsRemoteCsv(back).text, out.text);
}

// Each text but the last opens with a good line for entry 1, so a reader that stored line by line
// would have changed Remote[0] before it met the bad line.
TEST(TlsCsv, BadLinesNameTheirLineAndLeaveTheTable) {
  const std::string good = "1,03,10.0.0.1,5020,ccert001\r\n";
  const std::pair<std::string, int> cases[] = {
      {good + "2,03,10.0.0.2,5020\r\n", 2},                 // four fields
      {good + "2,03,10.0.0.2,5020,ccert001,x\r\n", 2},      // six fields
      {good + good, 2},                                     // number used twice
      {good + "0,03,10.0.0.1,5020,ccert001\r\n", 2},
      {good + "501,03,10.0.0.1,5020,ccert001\r\n", 2},
      {good + ",03,10.0.0.1,5020,ccert001\r\n", 2},
      {good + "2,,10.0.0.1,5020,ccert001\r\n", 2},          // empty phone
      {good + "2,03-12,10.0.0.1,5020,ccert001\r\n", 2},     // hyphen
      {good + "2," + std::string(41, '1') + ",10.0.0.1,5020,ccert001\r\n", 2},
      {good + "2,03,10.0.256.1,5020,ccert001\r\n", 2},
      {good + "2,03,10.0.1,5020,ccert001\r\n", 2},
      {good + "2,03,10.0.x.1,5020,ccert001\r\n", 2},
      {good + "2,03,10.0.0.1,0,ccert001\r\n", 2},
      {good + "2,03,10.0.0.1,65536,ccert001\r\n", 2},
      {good + "2,03,10.0.0.1,,ccert001\r\n", 2},
      {good + "2,03,10.0.0.1,50a,ccert001\r\n", 2},
      {good + "2,03,10.0.0.1,5020,ccert501\r\n", 2},
      {good + "2,03,10.0.0.1,5020,cert001\r\n", 2},
      {good + "2,03,10.0.0.1,5020,ccert\r\n", 2},
      {good + "2,03,10.0.0.1,5020,none\r\n", 2},
      {good + "2,03,10.0.0.1,5020,\"ccert001\"\r\n", 2},
      {good + "2,03,10.0.0.1,5020,ccert001\r\n\r\n", 3},    // an empty line
      {"2,03,10.0.0.1,5020,ccert\xB1\r\n", 1},             // half-width katakana
  };
  for (const auto& [text, line] : cases) {
    ZtlsExtRecord r = Defaults();
    // No text names entry 10. Its address shows that a refused import has not reset the table to
    // its defaults either.
    r.Remote[9].Address = {1, 2, 3, 4};
    const CsvImport in = ImportTlsRemoteCsv(r, text);
    EXPECT_FALSE(in.ok) << text;
    EXPECT_EQ(in.badLine, line) << text;
    EXPECT_EQ(r.Remote[9].Address, (Octets{1, 2, 3, 4})) << text;
    EXPECT_EQ(r.Remote[0].Address, (Octets{0, 0, 0, 0})) << text;
  }
}

// Odd spellings the reader takes: a blank before the number, a fifth part after the address, which
// is dropped, LF alone as the line end, a last line without one, and a certificate number without
// leading zeros. NONE passes in capitals although the bad lines above include it in small letters.
TEST(TlsCsv, AcceptedSurprises) {
  ZtlsExtRecord r = Defaults();
  const CsvImport in = ImportTlsRemoteCsv(r,
                                          " 7,03,1.2.3.4.junk,80,ccert000\n"
                                          "8,0/3,0.0.0.0,1,NONE\n"
                                          "9,03,9.9.9.9,1,ccert12");
  ASSERT_TRUE(in.ok);
  EXPECT_EQ(in.lines, 3);
  EXPECT_EQ(r.Remote[6].Address, (Octets{1, 2, 3, 4}));
  EXPECT_EQ(r.Remote[6].ClientCert, 0);
  EXPECT_EQ(r.Remote[6].Number, 7);
  EXPECT_EQ(IsTlsRemoteEntryEmpty(r, 7), -1);  // stored but free
  EXPECT_EQ(r.Remote[7].Phone, "0/3");
  EXPECT_EQ(r.Remote[8].ClientCert, 12);
}

TEST(TlsCsv, AFileWithoutLinesResetsTheTableAndOtherVersionsRefuseTheFirstLine) {
  ZtlsExtRecord r = Defaults();
  r.Remote[3].Address = {1, 1, 1, 1};
  // An empty text is a successful import of no lines, not an error, and it still replaces the
  // whole table: the address set above is gone.
  CsvImport in = ImportTlsRemoteCsv(r, "");
  EXPECT_TRUE(in.ok);
  EXPECT_EQ(in.lines, 0);
  EXPECT_EQ(IsTlsRemoteEntryEmpty(r, 3), -1);

  r.TlsFileVersion = 2;
  // The empty import cleared this address, so it is set again to show that the refusal leaves the
  // table alone.
  r.Remote[3].Address = {1, 1, 1, 1};
  in = ImportTlsRemoteCsv(r, "1,03,10.0.0.1,5020,ccert001\r\n");
  EXPECT_FALSE(in.ok);
  EXPECT_EQ(in.badLine, 1);
  EXPECT_EQ(r.Remote[3].Address, (Octets{1, 1, 1, 1}));
}

TEST(TlsCsv, LongLinesComeInPiecesAndAByteNoKeyTypesIsBad) {
  ZtlsExtRecord r = Defaults();
  // 1,023 bytes: the rest of the line is a line of its own.
  const std::string first = "1,03,10.0.0.1,5020,ccert001";
  // The first entry is 27 bytes and 996 blanks bring it to 1,023, so the entry for number 2 starts
  // exactly where the second piece does.
  std::string text = first + std::string(1023 - first.size(), ' ') + "2,03,10.0.0.2,5020,ccert002\r\n";
  CsvImport in = ImportTlsRemoteCsv(r, text);
  EXPECT_FALSE(in.ok);  // the first piece ends in blanks after "ccert001"
  EXPECT_EQ(in.badLine, 1);
  // A NUL (what it would cut off is not read), a tab, a DEL: the line is bad.
  for (const char c : {'\0', '\t', '\x7F'}) {
    // The byte is added as a counted string because a NUL inside a literal would end it early. If
    // the NUL merely cut the line short, a well-formed ccert001 would remain, so the refusal must
    // come from the byte itself.
    text = "1,03,10.0.0.1,5020,ccert001\r\n2,03,10.0.0.2,5020,ccert001" + std::string(1, c) + "9\r\n";
    r.Remote[0].Address = {};
    in = ImportTlsRemoteCsv(r, text);
    EXPECT_FALSE(in.ok) << int{c};
    EXPECT_EQ(in.badLine, 2) << int{c};
    EXPECT_EQ(r.Remote[0].Address, (Octets{0, 0, 0, 0})) << int{c};
  }
}

// The export names the first entry in use whose line would not read back as
// it stands; the entries an import gives are all written.
TEST(TlsCsv, ExportRefusesAnEntryThatWouldNotReadBack) {
  // The entry under test always goes to Remote[3] as number 4, and UnreadableEntry gives the
  // number of the entry, with 0 for none.
  struct Case {
    const char* name;
    TlsRemoteEntry entry;
    bool readsBack;
  } cases[] = {
      {"whole", {4, "0312", {10, 0, 0, 4}, "5020", 4}, true},
      {"no telephone number", {4, "", {10, 0, 0, 4}, "5020", 4}, false},
      {"a hyphen", {4, "03-12", {10, 0, 0, 4}, "5020", 4}, false},
      {"a comma", {4, "03,12", {10, 0, 0, 4}, "5020", 4}, false},
      {"a tab", {4, "03\t12", {10, 0, 0, 4}, "5020", 4}, false},
      {"no port", {4, "0312", {10, 0, 0, 4}, "", 4}, false},
      {"port 0", {4, "0312", {10, 0, 0, 4}, "0", 4}, false},
      {"certificate 501", {4, "0312", {10, 0, 0, 4}, "5020", 501}, false},
  };
  for (const Case& c : cases) {
    ZtlsExtRecord r = Defaults();
    // An entry that reads back stands in front, so the search has to go past it to answer 4.
    r.Remote[1] = {2, "0311", {10, 0, 0, 2}, "5020", 2};
    r.Remote[3] = c.entry;
    // Hyphen and missing port would both be refused in an entry in use. The "whole" case gets 0
    // only because free entries are skipped.
    r.Remote[6] = {7, "03-7", {0, 0, 0, 0}, "", 7};  // free: not written, not looked at
    EXPECT_EQ(UnreadableEntry(r), c.readsBack ? 0 : 4) << c.name;
  }
}

// The accepted and refused bytes meet at the edges: A5 passes and A6 does not, AF does not and B0
// does, DD does not and DE does. Control bytes pass here although an import line holding a DEL is
// refused, so this check cannot stand in for the import's own.
TEST(TlsCsv, CsvSafeText) {
  for (std::string_view ok : {"", "abc 12", "\xA1\xA5\xB0\xDE\xDF", "\x7F\x01"}) EXPECT_TRUE(IsCsvText(ok)) << ok;
  for (std::string_view bad : {",", "\"", "'", "\xA6", "\xAF", "\xB1", "\xDD", "\x82\xA0", "\x80", "\xFD"})
    EXPECT_FALSE(IsCsvText(bad)) << bad;
}

// The literals are UTF-8 and the messages CP932, so each expected text is converted before it is
// compared.
TEST(TlsCsv, Messages) {
  EXPECT_EQ(CsvExportedText(3), Utf8ToCp932Lossy("正常終了\r\n3件のレコードを出力しました。"));
  EXPECT_EQ(CsvImportedText(12), Utf8ToCp932Lossy("正常終了\r\n12件のレコードを取得しました。"));
  EXPECT_EQ(CsvBadLineText(3), Utf8ToCp932Lossy("3行目が不正です。"));
  EXPECT_EQ(CsvNoFileText(), Utf8ToCp932Lossy("\r該当ファイルが存在しません。\r"));
}

}  // namespace
}  // namespace kiptel::zgtls

// Communication (2): the CRL entries, the server certificates, the grid rows
// and the key filter of the URL and passphrase boxes.
#include "app/editors/zgtls/certs.h"

#include "platform/cp932.h"

#include <gtest/gtest.h>

#include "tests/editors/zgtls/records.h"

namespace kiptel::zgtls {
namespace {

using testing::Defaults;

TEST(TlsCerts, IntervalIsReadAsANumberAndForcedIntoItsRange) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"", 10}, {"5", 10}, {"10", 10}, {"65535", 65535}, {"65536", 65535}, {"99999", 65535}, {"123abc", 123},
      {"40000", 40000}, {"600.5", 600}};
  for (const auto& [typed, stored] : cases) {
    ZtlsExtRecord r = Defaults();
    ASSERT_TRUE(SetCrlInterval(r, 3, typed));
    EXPECT_EQ(r.Crl[3].Interval, stored) << typed;
    EXPECT_EQ(r.Crl[2].Interval, 10);
  }
}

TEST(TlsCerts, NothingChosenStoresNothing) {
  ZtlsExtRecord r = Defaults();
  const ZtlsExtRecord before = r;
  EXPECT_FALSE(SetCrlUrl(r, -1, "http://x"));
  EXPECT_FALSE(SetCrlInterval(r, 8, "100"));
  EXPECT_FALSE(SetCrlTarget(r, 0, 3));
  EXPECT_FALSE(SetPassphrase(r, -1, "pw"));
  EXPECT_FALSE(SetEraseFlag(r, 2, true));
  EXPECT_FALSE(SetValidServerCert(r, 2));
  EXPECT_EQ(r.Crl[0].Url, before.Crl[0].Url);
  EXPECT_EQ(r.Crl[0].Target, 3);
  EXPECT_EQ(r.ServerCertBlocks[0].Passphrase, "");
}

TEST(TlsCerts, EachServerCertificateKeepsItsOwnSettings) {
  ZtlsExtRecord r = Defaults();
  ASSERT_TRUE(SetPassphrase(r, 0, "first"));
  ASSERT_TRUE(SetPassphrase(r, 1, "second"));
  ASSERT_TRUE(SetEraseFlag(r, 1, true));
  ASSERT_TRUE(SetValidServerCert(r, 1));
  EXPECT_EQ(r.ServerCertBlocks[0].Passphrase, "first");
  EXPECT_EQ(r.ServerCertBlocks[1].Passphrase, "second");
  EXPECT_EQ(r.ServerCertBlocks[0].Erase, 0);
  EXPECT_EQ(r.ServerCertBlocks[1].Erase, 1);
  EXPECT_EQ(r.ServerCert, 1);
  EXPECT_EQ(ScertName(1), "scert001");
  EXPECT_EQ(ScertName(2), "scert002");
}

TEST(TlsCerts, TextsKeepOnlyWhatTheKeyFilterTakes) {
  // Pasted text cannot bring the package text's separators into a value.
  ZtlsExtRecord r = Defaults();
  ASSERT_TRUE(SetCrlUrl(r, 0, "http://a b,c\"d'e/\x82\xA0"));
  EXPECT_EQ(r.Crl[0].Url, "http://abcde/");
  ASSERT_TRUE(SetCrlUrl(r, 1, std::string(600, 'u')));
  EXPECT_EQ(r.Crl[1].Url.size(), kCrlUrlMax);
  ASSERT_TRUE(SetPassphrase(r, 0, std::string(200, 'p')));
  EXPECT_EQ(r.ServerCertBlocks[0].Passphrase.size(), kPassphraseMax);

  for (char32_t key : {U'a', U'~', U'/', U'\b', char32_t{127}}) EXPECT_TRUE(AcceptUrlKey(key)) << int(key);
  for (char32_t key : {U',', U'"', U'\'', U' ', char32_t{128}, U'あ'}) EXPECT_FALSE(AcceptUrlKey(key)) << int(key);
}

TEST(TlsCerts, GridRowsAndInputs) {
  ZtlsExtRecord r = Defaults();
  const std::string url = "http://" + std::string(505, 'x');
  ASSERT_TRUE(SetCrlUrl(r, 0, url));
  ASSERT_TRUE(SetCrlInterval(r, 0, "60"));
  ASSERT_TRUE(SetCrlTarget(r, 0, 1));
  auto row = CrlGridRow(r, 0);
  EXPECT_EQ(row[0], "CRL001");
  EXPECT_EQ(row[1], url.substr(0, 55));
  EXPECT_EQ(row[2], "60");
  EXPECT_EQ(row[3], Utf8ToCp932Lossy("ｸﾗｲｱﾝﾄ"));
  const CrlInputs in = CrlInputsOf(r, 0);
  EXPECT_EQ(in.url, url);  // the box shows it whole
  EXPECT_EQ(in.interval, "60");
  EXPECT_EQ(in.target, 1);

  // An entry without a URL shows empty cells although it keeps its values.
  row = CrlGridRow(r, 7);
  EXPECT_EQ(row[0], "CRL008");
  EXPECT_EQ(row[2], "");
  EXPECT_EQ(row[3], "");
  EXPECT_EQ(r.Crl[7].Interval, 10);

  // A target of neither (from a received package) shows no item.
  r.Crl[2].Url = "u";
  r.Crl[2].Target = 0;
  EXPECT_EQ(CrlGridRow(r, 2)[3], "");
  EXPECT_EQ(CrlInputsOf(r, 2).target, -1);
}

// The URL and passphrase boxes take no text the setup file would take for
// a section of its own: the field keeps the value the box showed, the
// refusal names the box by its caption (the passphrase without its text),
// and a redisplay leaves the refused text in the box while its field is
// unchanged. A value of the record shown as it stands is not the box's to
// refuse.
TEST(TlsCerts, UrlAndPassphraseBoxesTakeNoSectionName) {
  const std::string rule = "ｾｯﾄｱｯﾌﾟﾌｧｲﾙのｾｸｼｮﾝ名([BEGIN_SETUP_n]、[BEGIN_USER]など)を含む文字列は設定できません。\r\n";
  const struct {
    Com2Box box;
    const char* typed;
    const char* refusal;  // nullptr: taken
  } cases[] = {
      {Com2Box::CrlUrl, "http://x/[END_USER]?a=12", "URL：http://x/[END_USER]?a=12"},
      {Com2Box::CrlUrl, "http://x/[begin_setup_05]", "URL：http://x/[begin_setup_05]"},
      {Com2Box::CrlUrl, "http://x/END_USER", nullptr},
      {Com2Box::CrlUrl, "http://x/[END]", nullptr},
      {Com2Box::Passphrase, "p[END_USER]", "ﾊﾟｽﾌﾚｰｽﾞ"},
      {Com2Box::Passphrase, "[BEGIN_SETUP", "ﾊﾟｽﾌﾚｰｽﾞ"},
      {Com2Box::Passphrase, "p[END]", nullptr},
  };
  for (const auto& c : cases) {
    Com2BoxText text(c.box);
    text.Shown(1, "old");
    const auto refusal = text.Refusal(c.typed);
    ASSERT_EQ(refusal.has_value(), c.refusal != nullptr) << c.typed;
    EXPECT_EQ(text.Taken(c.typed), refusal ? "old" : c.typed) << c.typed;
    EXPECT_EQ(text.Keeps(c.typed, 1, "old"), refusal.has_value()) << c.typed;
    if (!refusal) continue;
    EXPECT_EQ(Cp932ToUtf8Lossy(*refusal), rule + c.refusal) << c.typed;
    // Another entry, or the field changed meanwhile: the box shows the record.
    EXPECT_FALSE(text.Keeps(c.typed, 2, "old")) << c.typed;
    EXPECT_FALSE(text.Keeps(c.typed, 1, "new")) << c.typed;
  }
  EXPECT_EQ(Com2BoxCaption(Com2Box::CrlUrl), "URL");
  EXPECT_EQ(Com2BoxCaption(Com2Box::Passphrase), "ﾊﾟｽﾌﾚｰｽﾞ");
  // The record's own value (from the board) shown as it stands.
  Com2BoxText shown(Com2Box::CrlUrl);
  shown.Shown(0, "http://x/[END_USER]");
  EXPECT_FALSE(shown.Refusal("http://x/[END_USER]"));
  EXPECT_EQ(shown.Taken("http://y/[END_USER]"), "http://x/[END_USER]");
  EXPECT_TRUE(shown.Refusal("http://y/[END_USER]"));
}

TEST(TlsCerts, LeftCharsCountsDoubleByteCharactersOnce) {
  const std::string text = Utf8ToCp932Lossy("あいうabc");
  EXPECT_EQ(LeftChars(text, 2), Utf8ToCp932Lossy("あい"));
  EXPECT_EQ(LeftChars(text, 4), Utf8ToCp932Lossy("あいうa"));
  EXPECT_EQ(LeftChars(text, 99), text);
  EXPECT_EQ(LeftChars("\x82", 5), "\x82");  // a lone lead byte stays one character
}

}  // namespace
}  // namespace kiptel::zgtls

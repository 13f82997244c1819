// The cipher-suite sheet: rows up to the first suite without a name, the
// select-all box and a click on a row.
#include "app/editors/zgtls/cipher.h"

#include "platform/cp932.h"

#include <gtest/gtest.h>

namespace kiptel::zgtls {
namespace {

ZtlsExtRecord WithSuites(std::initializer_list<const char*> names, bool selected) {
  ZtlsExtRecord r;
  InitExpParamTlsRecord(r);
  std::size_t i = 0;
  for (const char* n : names) r.ServerCertBlocks[0].Suites[i++] = {n, static_cast<std::int16_t>(selected ? -1 : 0)};
  return r;
}

TEST(TlsCipher, ThreeSelectedSuitesAndAClickOnTheSecond) {
  ZtlsExtRecord r = WithSuites({"AES128-SHA", "AES256-SHA", "DES-CBC3-SHA"}, true);
  const std::string tick = Utf8ToCp932Lossy("レ");
  auto rows = SuiteRows(r);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], (std::array<std::string, 3>{"002", tick, "AES256-SHA"}));
  EXPECT_TRUE(AllSuitesSelected(r));
  EXPECT_FALSE(ToggleSuite(r, 0));  // the heading row
  EXPECT_FALSE(ToggleSuite(r, 4));  // below the list
  ASSERT_TRUE(ToggleSuite(r, 2));
  rows = SuiteRows(r);
  EXPECT_EQ(rows[1][1], "");
  EXPECT_EQ(rows[0][1], tick);
  EXPECT_FALSE(AllSuitesSelected(r));
  // The second block is neither shown nor changed.
  EXPECT_EQ(r.ServerCertBlocks[1].Suites[1].Selected, 0);
}

TEST(TlsCipher, SelectAllReachesEveryEntryNamedOrNot) {
  ZtlsExtRecord r = WithSuites({"A", "B"}, true);
  SelectAllSuites(r, false);
  for (const auto& s : r.ServerCertBlocks[0].Suites) EXPECT_EQ(s.Selected, 0);
  SelectAllSuites(r, true);
  for (const auto& s : r.ServerCertBlocks[0].Suites) EXPECT_EQ(s.Selected, -1);
}

TEST(TlsCipher, AnEmptyListAndAGapEndTheList) {
  ZtlsExtRecord r = WithSuites({}, false);
  SelectAllSuites(r, true);
  EXPECT_TRUE(SuiteRows(r).empty());
  EXPECT_FALSE(AllSuitesSelected(r));  // the first entry has no name

  r = WithSuites({"A", "B", "C", "D", "", "F"}, true);
  EXPECT_EQ(SuiteRows(r).size(), 4u);
  r.ServerCertBlocks[0].Suites[5].Selected = 0;  // beyond the gap: not looked at
  EXPECT_TRUE(AllSuitesSelected(r));
}

}  // namespace
}  // namespace kiptel::zgtls

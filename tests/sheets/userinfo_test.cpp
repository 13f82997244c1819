/*
 * Checks that the user information field table, the record and its list of 19 texts keep one
 * order, and how text is cleaned.
 */
#include "app/sheets/userinfo.h"

#include <gtest/gtest.h>

namespace kiptel {
namespace {

TEST(UserInfo, FieldsFollowTheRecordOrder) {
  const auto& f = UserInfoFields();
  ASSERT_EQ(f.size(), 19u);
  EXPECT_STREQ(f[0].control, "txtIraiNo");
  EXPECT_EQ(f[1].maxLength, 4);
  EXPECT_EQ(f[3].maxLength, 2);
  EXPECT_STREQ(f[5].control, "txtName");
  EXPECT_EQ(f[5].index, 0);
  EXPECT_STREQ(f[18].control, "txtFax");
  EXPECT_EQ(f[18].index, 1);

  // Each text names its own position, "t0" to "t18", so a field stored out of order shows by its
  // value.
  std::vector<std::string> texts;
  for (int i = 0; i < 19; ++i) texts.push_back(std::to_string(i).insert(0, 1, 't'));
  UserInfoRecord r;
  SetUserInfoTexts(r, texts);
  EXPECT_EQ(r.date[2], "t3");
  EXPECT_EQ(r.party[0].name, "t5");
  EXPECT_EQ(r.party[1].fax, "t18");
  EXPECT_EQ(UserInfoTexts(r), texts);
}

TEST(UserInfo, CleanText) {
  // One expected literal is split before "b", since the hex escape \x43 would otherwise take the b
  // as a further digit.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"a,b", "a\x81\x43" "b"},
      {"a\r\nb", "a  b"},
      {"\x83\x40,", "\x83\x40\x81\x43"},  // a double-byte character, then a comma
      {"\x83,", "\x83\x81\x43"},          // a lone lead byte does not hide the comma
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanUserInfoText(c.in), c.out);
}

}  // namespace
}  // namespace kiptel

// Password rules of the package password dialogs.
#include <gtest/gtest.h>

#include "app/zgpkg/pass.h"

namespace kiptel {
namespace {

// Runs the password filter, the pair check and the field selector on fixed inputs; in the two
// tables each row is one input with the result it must give.
TEST(ZgPkgPass, FilterAndCheck) {
  struct Filter {
    const char* in;
    const char* out;
  };
  const Filter filters[] = {
      {"abc def", "abcdef"}, {"a\"b", "ab"}, {"\t!~\x7F", "!~"}, {"\x82\xA0x", "x"}, {"\xB1z", "z"}, {"", ""},
  };
  for (const Filter& f : filters) EXPECT_EQ(FilterPassText(f.in), f.out) << f.in;

  struct Pair {
    const char* a;
    const char* b;
    ZgPassCheck result;
  };
  // The length rule comes before the comparison: 1234567 and 12345678 also differ, yet the answer
  // is Length, whichever side is short.
  const Pair pairs[] = {
      {"1234567", "12345678", ZgPassCheck::Length},
      {"12345678", "1234567", ZgPassCheck::Length},
      {"12345678", "12345679", ZgPassCheck::Mismatch},
      {"12345678", "12345678", ZgPassCheck::Ok},
      {"123456789012345", "123456789012345", ZgPassCheck::Ok},
  };
  for (const Pair& p : pairs) EXPECT_EQ(CheckPassPair(p.a, p.b), p.result) << p.a << " " << p.b;

  ZgCryptStateEntry e;
  PassField(e, ZgPassKind::Access) = "x";
  EXPECT_EQ(e.AccessPw, "x");
  EXPECT_EQ(e.AuthPw, "");
}

}  // namespace
}  // namespace kiptel

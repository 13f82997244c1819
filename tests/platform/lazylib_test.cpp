// Libraries opened at their first use: a table loads whole or not at all,
// and an unavailable one says why.
#include "platform/cryptolib.h"
#include "platform/lazylib.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kiptel {
namespace {

// One function libcrypto has and one that no library has: the table stands
// or falls with its weakest name.
struct TwoFns {
  decltype(&::CRYPTO_memcmp) CRYPTO_memcmp = nullptr;
  void (*absent)() = nullptr;
};

void BindBoth(LazyBinder& binder, TwoFns& table) {
  binder.Bind(table.CRYPTO_memcmp, "CRYPTO_memcmp");
  binder.Bind(table.absent, "kiptel_no_such_function");
}

void BindFirst(LazyBinder& binder, TwoFns& table) { binder.Bind(table.CRYPTO_memcmp, "CRYPTO_memcmp"); }

TEST(LazyLib, UnavailableTableKeepsTheReason) {
  const std::string crypto = CryptoLib().Soname();
  struct Row {
    std::string soname;
    LazyLib<TwoFns>::Binder bind;
    const char* cause;  // part of the loader's own words
  };
  const Row rows[] = {
      {"libkiptel-none.so.7", BindFirst, "libkiptel-none.so.7: cannot open shared object file"},
      {crypto, BindBoth, "kiptel_no_such_function"},
  };
  for (const Row& r : rows) {
    LazyLib<TwoFns> lib(r.soname, r.bind);
    EXPECT_EQ(lib.Get(), nullptr) << r.soname;
    const std::string& reason = lib.Reason();
    EXPECT_EQ(reason.rfind(r.soname + " could not be loaded: ", 0), 0u) << reason;
    EXPECT_NE(reason.find(r.cause), std::string::npos) << reason;
    // Unavailable for good: a second look neither loads nor forgets.
    EXPECT_EQ(lib.Get(), nullptr);
    EXPECT_EQ(lib.Reason(), reason);
  }
}

TEST(LazyLib, CompleteTableWorks) {
  LazyLib<TwoFns> lib(CryptoLib().Soname(), BindFirst);
  // Reason() alone loads the table.
  EXPECT_EQ(lib.Reason(), "");
  const TwoFns* fns = lib.Get();
  ASSERT_NE(fns, nullptr);
  EXPECT_EQ(fns->CRYPTO_memcmp("abc", "abc", 3), 0);
  EXPECT_NE(fns->CRYPTO_memcmp("abc", "abd", 3), 0);
  EXPECT_EQ(lib.Get(), fns);

  ASSERT_NE(CryptoLib().Get(), nullptr) << CryptoLib().Reason();
  EXPECT_EQ(CryptoLib().Reason(), "");
}

}  // namespace
}  // namespace kiptel

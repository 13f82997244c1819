// libcrypto, opened at its first use (see cryptolib.h).
#include "platform/cryptolib.h"

namespace kiptel {

LazyLib<CryptoFns>& CryptoLib() {
  static LazyLib<CryptoFns> lib(KIPTEL_LIBCRYPTO_SONAME, [](LazyBinder& binder, CryptoFns& table) {
    KIPTEL_CRYPTO_FUNCTIONS(KIPTEL_LAZY_BIND)
  });
  return lib;
}

}  // namespace kiptel

// The TLS record the tests start from: the package's defaults.
#pragma once

#include "app/zgpkg/record.h"

namespace kiptel::zgtls::testing {

inline ZtlsExtRecord Defaults() {
  ZtlsExtRecord r;
  InitExpParamTlsRecord(r);
  return r;
}

}  // namespace kiptel::zgtls::testing

// Text-file line reader of libtonmar.so.
#include "devlib/tonmar/tonmar_link.h"
#include "devlib/tonmar/include/tonmar_ansi.h"
#include "devlib/common/ansi_reader.h"

namespace {
// The static is built on the first call and then lives on, so the three exports work on the same
// reader and its current file.
devlib::AnsiReader& reader() {
  static devlib::AnsiReader r;
  return r;
}
}  // namespace

TONMAR_EXPORT int32_t fopenANSI(const char* path) { return reader().open(path); }
TONMAR_EXPORT int32_t fgetsANSI(char* buffer, int32_t size) { return reader().gets(buffer, size); }
TONMAR_EXPORT int32_t fcloseANSI(void) { return reader().close(); }

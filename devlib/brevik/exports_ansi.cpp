// Text-file line reader of libbrevik.so.
#include "devlib/brevik/brevik_link.h"
#include "devlib/brevik/include/brevik_ansi.h"
#include "devlib/common/ansi_reader.h"

namespace {
// Keeps one text-file reader for the whole library, built on first use; the open, read and close
// exports share its state and bypass the link host.
devlib::AnsiReader& reader() {
  static devlib::AnsiReader r;
  return r;
}
}  // namespace

BREVIK_EXPORT int32_t fopenANSI(const char* path) { return reader().open(path); }
BREVIK_EXPORT int32_t fgetsANSI(char* buffer, int32_t size) { return reader().gets(buffer, size); }
BREVIK_EXPORT int32_t fcloseANSI(void) { return reader().close(); }

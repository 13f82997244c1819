// The TLS remote table's CSV import over any bytes: it either takes the
// whole text or leaves the table as it was, and what it takes exports and
// imports again to the same table.
#include "app/editors/zgtls/csv.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kiptel;
  using namespace kiptel::zgtls;
  // The starting record is made once; each import starts from it assigned
  // into a kept record (its table keeps its storage).
  static const ZtlsExtRecord initial = [] {
    ZtlsExtRecord r;
    InitExpParamTlsRecord(r);
    return r;
  }();
  static ZtlsExtRecord r;
  static ZtlsExtRecord again;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  r = initial;
  r.Remote[499].Address = {1, 2, 3, 4};
  const CsvImport in = ImportTlsRemoteCsv(r, text);
  if (!in.ok) {
    if (r.Remote[499].Address != Octets{1, 2, 3, 4} || in.badLine < 1) std::abort();
    return 0;
  }
  const CsvText out = ExportTlsRemoteCsv(r);
  again = initial;
  if (!ImportTlsRemoteCsv(again, out.text).ok) std::abort();
  if (ExportTlsRemoteCsv(again).text != out.text) std::abort();
  return 0;
}

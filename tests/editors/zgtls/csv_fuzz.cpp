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
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ZtlsExtRecord r;
  InitExpParamTlsRecord(r);
  r.Remote[499].Address = {1, 2, 3, 4};
  const CsvImport in = ImportTlsRemoteCsv(r, text);
  if (!in.ok) {
    if (r.Remote[499].Address != Octets{1, 2, 3, 4} || in.badLine < 1) std::abort();
    return 0;
  }
  const CsvText out = ExportTlsRemoteCsv(r);
  ZtlsExtRecord again;
  InitExpParamTlsRecord(again);
  if (!ImportTlsRemoteCsv(again, out.text).ok) std::abort();
  if (ExportTlsRemoteCsv(again).text != out.text) std::abort();
  return 0;
}

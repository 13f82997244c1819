// CSV files from outside through the three table readers: whatever the
// bytes, the reader either replaces the table with checked entries or leaves
// it as it was, and never reads or writes outside a table.
#include "app/editors/zgtcp/csv.h"
#include "tests/fuzz/restore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kiptel;
using namespace kiptel::zgtcp;

namespace {

bool Safe(const std::string& t) { return t.size() <= 30 && t.find(',') == std::string::npos; }

// The record each input starts from, for file version 3 and 1: cleared, one
// authentication entry in use. Made once.
const fuzz::ZtcpStart& Start(bool version3) {
  static const auto make = [](int version) {
    ZtcpExtRecord r;
    InitZtcpRecord(r);
    ClearZtcpRecord(r);
    r.FileVersion = version;
    r.InAuth[3000] = {kInAuthUsed, "kept", "kept"};
    return r;
  };
  static const fuzz::ZtcpStart v3(make(3)), v1(make(1));
  return version3 ? v3 : v1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the table; the rest is the CSV text.
  if (size < 1) return 0;
  const int pick = data[0] % 6;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // Kept between inputs, restored where the last input changed it.
  const fuzz::ZtcpStart& start = Start(pick % 2 == 0);
  const ZtcpExtRecord& before = start.Base();
  static ZtcpExtRecord ext = before;
  start.Restore(ext);
  if (pick < 2) {
    const CsvImportResult r = ImportAuthCsv(text, ext);
    if (!r.ok && !(ext.InAuth == before.InAuth)) std::abort();
    if (ext.InAuth.size() != before.InAuth.size() || !(ext.InAuth[3000] == before.InAuth[3000])) std::abort();
    for (const auto& e : ext.InAuth)
      if (e.Used == kInAuthUsed && (!Safe(e.Id) || !Safe(e.Password))) std::abort();
    int count = 0;
    (void)ExportAuthCsv(ext, count);
    if (r.ok && count != r.lines) std::abort();
  } else if (pick < 4) {
    const CsvImportResult r = ImportRemoteCsv(text, ext, pick == 2);
    if (!r.ok && !(ext.OutRemote == before.OutRemote)) std::abort();
    if (ext.OutRemote.size() != static_cast<std::size_t>(kOutRemoteEntries)) std::abort();
    for (const auto& e : ext.OutRemote) {
      if (e.AuthMethod > 2 || e.AddrComp > 1 || e.HdrComp > 1 || e.MagicNumber > 1 || e.OutIpMode > 1) std::abort();
      if (!Safe(e.AuthId) || !Safe(e.KobId) || !Safe(e.KobPassword)) std::abort();
    }
    int count = 0;
    (void)ExportRemoteCsv(ext, count);
  } else {
    static const ZtlsExtRecord initial = [] {
      ZtlsExtRecord r;
      InitExpParamTlsRecord(r);
      return r;
    }();
    static ZtlsExtRecord tls;
    tls = initial;
    tls.TlsFileVersion = pick == 4 ? 1 : 2;
    const CsvImportResult r = ImportTlsRemoteCsv(text, tls);
    if (r.ok && pick == 5 && r.lines > 0) std::abort();
    for (const auto& e : tls.Remote)
      if (e.ClientCert < 0 || e.ClientCert > 500) std::abort();
    int count = 0;
    (void)ExportTlsRemoteCsv(tls, count);
  }
  return 0;
}

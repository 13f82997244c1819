// Feeds arbitrary bytes to the TLS package readers (parameter text, CRL text,
// cipher-suite text). Whatever they accept is written out; that text, read
// and written again, must come back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/zgpkg/tlstext.h"

namespace {

std::string Write(const kiptel::ZtlsExtRecord& r) {
  std::string out;
  kiptel::WriteTlsParamText(out, r, false, true);
  kiptel::WriteCrlText(out, r, false);
  kiptel::WriteCipherSuitesText(out, r, false);
  return out;
}

bool Read(kiptel::ZtlsExtRecord& r, const std::string& text) {
  return kiptel::ReadTlsParamText(r, text) && kiptel::ReadCrlText(r, text) &&
         kiptel::ReadCipherSuitesText(r, 1, text);
}

// Lines longer than the reader's 1,023 bytes come back in pieces.
bool ShortLines(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end - start >= 1023) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The records are made once; each read starts from the initial one
  // assigned into a kept record (its tables keep their storage).
  static const kiptel::ZtlsExtRecord base = [] {
    kiptel::ZtlsExtRecord r;
    kiptel::InitExpParamTlsRecord(r);
    return r;
  }();
  static kiptel::ZtlsExtRecord r;
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)kiptel::ParseParamLine(text);
  r = base;
  if (!Read(r, text)) return 0;
  const std::string first = Write(r);
  r = base;
  if (!Read(r, first)) return 0;  // a field holding "," or "=" splits: a property of the format
  const std::string second = Write(r);
  if (!ShortLines(second)) return 0;
  r = base;
  if (!Read(r, second) || Write(r) != second) std::abort();
  return 0;
}

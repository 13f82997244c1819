// Feeds arbitrary bytes to both package-text readers and writes the record
// back; the writer's text must read back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/zgpkg/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kiptel::ZtcpExtRecord base = [] {
    kiptel::ZtcpExtRecord r;
    kiptel::InitZtcpRecord(r);
    kiptel::ClearZtcpRecord(r);
    return r;
  }();
  kiptel::ZtcpExtRecord r = base;
  const std::string text(reinterpret_cast<const char*>(data), size);
  kiptel::ReadCom3Data(r, text);
  kiptel::ReadCom4Data(r, text);
  std::string out;
  kiptel::WriteExpParamText(out, r, false);
  kiptel::ZtcpExtRecord back = base;
  kiptel::ReadCom3Data(back, out);
  kiptel::ReadCom4Data(back, out);
  std::string again;
  kiptel::WriteExpParamText(again, back, false);
  if (again != out) std::abort();
  return 0;
}

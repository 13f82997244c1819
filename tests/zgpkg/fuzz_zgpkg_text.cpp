// Feeds arbitrary bytes to both package-text readers and writes the record
// back; the writer's text must read back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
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
  {
    std::istringstream in(text);
    kiptel::ReadCom3Data(r, in);
  }
  {
    std::istringstream in(text);
    kiptel::ReadCom4Data(r, in);
  }
  std::string out;
  kiptel::WriteExpParamText(out, r, false);
  kiptel::ZtcpExtRecord back = base;
  std::istringstream in3(out);
  kiptel::ReadCom3Data(back, in3);
  std::istringstream in4(out);
  kiptel::ReadCom4Data(back, in4);
  std::string again;
  kiptel::WriteExpParamText(again, back, false);
  if (again != out) std::abort();
  return 0;
}

// Feeds arbitrary bytes to both package-text readers and writes the record
// back; the writer's text must read back to the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/zgpkg/text.h"
#include "tests/fuzz/restore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The records are made once; each read starts from the cleared one,
  // restored where the last input changed it.
  static const kiptel::fuzz::ZtcpStart start([] {
    kiptel::ZtcpExtRecord r;
    kiptel::InitZtcpRecord(r);
    kiptel::ClearZtcpRecord(r);
    return r;
  }());
  static kiptel::ZtcpExtRecord r = start.Base();
  static kiptel::ZtcpExtRecord back = start.Base();
  start.Restore(r);
  const std::string text(reinterpret_cast<const char*>(data), size);
  kiptel::ReadCom3Data(r, text);
  kiptel::ReadCom4Data(r, text);
  std::string out;
  kiptel::WriteExpParamText(out, r, false);
  start.Restore(back);
  kiptel::ReadCom3Data(back, out);
  kiptel::ReadCom4Data(back, out);
  std::string again;
  kiptel::WriteExpParamText(again, back, false);
  if (again != out) std::abort();
  return 0;
}

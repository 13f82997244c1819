// Fuzzes the ".dmp" reader and the views that read record bytes.
// Byte 0 chooses the target; the rest is the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/maint/dumppatch.h"
#include "app/maint/print.h"
#include "app/maint/statusreq.h"
#include "app/maint/view.h"

using namespace kiptel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> in(data + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      DumpPage page;
      if (ParseDmpText(std::string_view(reinterpret_cast<const char*>(in.data()), in.size()), page)) {
        DumpPage again;
        if (!ParseDmpText(DmpText(page), again) || again.length != page.length) __builtin_trap();
      }
      break;
    }
    case 1:
      ErrLogCells(in);
      HistoryCells(in);
      StatusValueTexts(in);
      break;
    case 2:
      for (std::int16_t code : {0, 1, 2, 3, 6, 7}) MakePrintTraceRows(2, 0, code, in);
      MakePrintTraceRows(0, 1, 0, in);
      TraceCounterLines(in);
      break;
    case 3: {
      static MaintSlotRecord rec;  // made once, cleared for each input
      rec.Clear();
      const auto n = std::min(in.size(), rec.Bytes().size());
      std::copy_n(in.begin(), n, rec.Bytes().begin());
      BuildErrLogView(rec, true, true);
      BuildHistoryView(rec, true);
      break;
    }
  }
  return 0;
}

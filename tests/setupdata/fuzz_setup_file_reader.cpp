// Fuzz target: the setup-file readers (numbered, positional) and the checks.
//
// The first byte picks the model, which slots use the X.25 layout, and which
// reader runs: the section reader (half the inputs), the model check or the
// protocol scan. Each reader passes over the whole text, so one of them per
// input keeps an input of a real file's size cheap. The records are made
// once and kept between inputs (a reader writes only what a file holds).
#include "app/setupdata/cfgfile/check.h"
#include "app/setupdata/cfgfile/reader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kiptel::cfgfile;
  if (size < 1) return 0;
  const int modelKind = 1 + data[0] % 3;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] >> 6) {
    case 0:
    case 1: {
      static std::vector<std::uint8_t> stdImages[kSlotCount];
      static std::vector<std::uint8_t> x25Images[kSlotCount];
      SetupFileReadContext ctx;
      ctx.modelKind = modelKind;
      for (int n = 0; n < kSlotCount; ++n) {
        const bool x25 = (data[0] >> 2) & 1 ? (n % 3 == 1) : (n == 4);
        std::vector<std::uint8_t>& image = x25 ? x25Images[n] : stdImages[n];
        image.resize(x25 ? kX25RecordSize : kStdRecordSize);
        ctx.records[static_cast<std::size_t>(n)] = RecordView{image, x25};
        ctx.slotProtocol[static_cast<std::size_t>(n)] = (x25 && (data[0] & 0x20)) ? 5 : 3;
        ctx.iniProtocolCode[static_cast<std::size_t>(n)] = (n == 2) ? 82 : 0;
      }
      ReadSetupFileData(text, ctx);
      break;
    }
    case 2:
      CheckCfgFileModel(text, modelKind);
      break;
    default: {
      std::array<bool, kSlotCount> enabled{};
      enabled.fill(true);
      std::array<int, kSlotCount> codes{};
      ScanSetupFileProtocols(text, enabled, codes, {});
      break;
    }
  }
  return 0;
}

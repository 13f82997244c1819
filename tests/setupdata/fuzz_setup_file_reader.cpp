// Fuzz target: the setup-file readers (numbered, positional) and the checks.
#include "app/setupdata/cfgfile/check.h"
#include "app/setupdata/cfgfile/reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kiptel::cfgfile;
  if (size < 1) return 0;
  // The first byte picks the model and which slots use the X.25 layout.
  const int modelKind = 1 + data[0] % 3;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  // Records of both layouts for every slot, kept between runs.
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
  CheckCfgFileModel(text, modelKind);
  std::array<bool, kSlotCount> enabled{};
  enabled.fill(true);
  std::array<int, kSlotCount> codes{};
  ScanSetupFileProtocols(text, enabled, codes);
  return 0;
}

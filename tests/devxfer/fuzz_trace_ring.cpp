// Any F1 reply (and any history image) through the ring linearising. The
// first two input bytes choose the board kind and trace kind.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "devlib/common/history_ring.h"
#include "devlib/common/trace_ring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int board = data[0] % 9;
  const int kind = data[1];
  std::vector<uint8_t> msg(data + 2, data + size);
  uint8_t block[devlib::kTraceBlockSize];
  devlib::trace_linearise(msg.data(), msg.size(), data[0] & 1 ? 0 : 3, board, kind, block);
  if (size >= 2 + devlib::kHistoryImageSize) {
    std::vector<uint8_t> out(devlib::kHistoryEntries * devlib::kHistoryRecordSize);
    devlib::history_linearise(msg.data(), out.data());
  } else {
    std::vector<uint8_t> img(devlib::kHistoryImageSize, 0);
    if (!msg.empty()) std::memcpy(img.data(), msg.data(), msg.size());
    std::vector<uint8_t> out(devlib::kHistoryEntries * devlib::kHistoryRecordSize);
    devlib::history_linearise(img.data(), out.data());
  }
  return 0;
}

// Feeds hostile device bytes to the parsers of the command exports: the
// storage-dump expansion, the network areas and channel destination records,
// the status record, and the builders on a hostile record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "devlib/common/control.h"
#include "devlib/common/memory.h"
#include "devlib/common/nacact.h"
#include "devlib/common/netdata.h"

using namespace devlib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Buffers made once, each of its exact size (a read past one is seen);
  // every input fills or clears what it uses.
  static std::vector<uint8_t> work(kSDumpWorkArea);
  static std::vector<uint8_t> rec(kCommonBlockSize);
  static std::vector<uint8_t> block(kSetupBlockSize);
  static std::vector<uint8_t> area(kSetupAreaSize);
  static std::vector<uint8_t> hostile(kCommonBlockSize);
  static const auto plan = std::make_unique<NetWritePlan>();
  std::fill(work.begin(), work.end(), 0);
  sdump_expand({data, size}, work.data(), work.size());

  // Fill device areas and a record from the input, repeating it as needed.
  auto fill = [&](uint8_t* dst, size_t n, size_t from) {
    for (size_t i = 0; i < n; ++i) dst[i] = size ? data[(from + i) % size] : 0;
  };
  NetImage img;
  fill(reinterpret_cast<uint8_t*>(&img), sizeof img, 0);
  std::fill(rec.begin(), rec.end(), 0);
  net_image_to_record(img, size ? data[0] % 16 : 1, size && (data[0] & 0x80), rec.data());

  std::vector<uint8_t>& image = size > 1 && (data[1] & 1) ? area : block;
  fill(image.data(), image.size(), 7);
  int kind = size > 2 ? data[2] % 7 : 5;
  int channel = size > 3 ? int(data[3] % 6) - 1 : 0;
  dest_records_to_record(image.data(), image.size(), img.nac, img.act, rec.data());
  record_to_dest_records(rec.data(), img.nac, img.act, image.data(), image.size());
  dest_records_to_record_x25a(image.data(), image.size(), channel, kind, img.nac, img.act, rec.data());
  record_to_dest_records_x25a(rec.data(), channel, kind, img.nac, img.act, image.data(), image.size());

  fill(hostile.data(), hostile.size(), 3);
  uint8_t nac[kTableSize], act[kTableSize], list[kListSize], alist[kListSize];
  int32_t n = 0, m = 0;
  make_nac_act(kind & 1, kind & 2, hostile.data(), nac, act);
  make_nac_table(hostile.data(), list, &n);
  make_act_table(kind, channel + 2, hostile.data(), list, alist, &m);
  *plan = NetWritePlan{};
  plan_net_write(hostile.data(), channel, kind & 1, kind & 2, kind & 4, plan.get());

  if (size >= 60) {
    uint8_t status[kStatusRecordSize];
    fill_status_record(data, status);
  }
  return 0;
}

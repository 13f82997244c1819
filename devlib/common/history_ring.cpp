/*
 * Turns the device's raw history image into fixed-size records for the caller: the write position
 * in the header splits the ring, and history_linearise walks both parts backwards, converting each
 * entry with history_record.
 */
#include "devlib/common/history_ring.h"

#include <cstring>

#include "devlib/common/maint_records.h"

namespace devlib {

namespace {

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

size_t history_entries_before(const uint8_t* image) {
  const unsigned p = image[0] | image[1] << 8;
  // Also keeps the unsigned subtraction below from wrapping. A position of 0x3A70 gives 112 / 56 =
  // 2 entries.
  if (p <= kHistoryFirst) return 0;
  const size_t n = (p - kHistoryFirst) / kHistoryEntrySize;
  return n > kHistoryEntries ? kHistoryEntries : n;
}

void history_record(const uint8_t* entry, uint8_t* record) {
  for (int i = 0; i < 6; ++i) put_le32(record + 4 * i, bcd_value(entry[i]));
  put_le32(record + 24, entry[6]);
  put_le32(record + 28, entry[7]);
  for (int i = 0; i < 6; ++i) {
    uint8_t* text = record + 32 + 9 * i;
    std::memcpy(text, entry + 8 + 8 * i, 8);
    text[8] = 0;
  }
}

// With n = 2 the entries come out as 1, 0, 99, 98, ... 2, which makes 100 records for any n.
void history_linearise(const uint8_t* image, uint8_t* out) {
  const size_t n = history_entries_before(image);
  const uint8_t* ring = image + kHistoryHeaderSize;
  size_t k = 0;
  for (size_t i = n; i-- > 0;) history_record(ring + i * kHistoryEntrySize, out + kHistoryRecordSize * k++);
  for (size_t i = kHistoryEntries; i-- > n;)
    history_record(ring + i * kHistoryEntrySize, out + kHistoryRecordSize * k++);
}

}  // namespace devlib

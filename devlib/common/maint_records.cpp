#include "devlib/common/maint_records.h"

#include <algorithm>
#include <cstring>

namespace devlib {

namespace {

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

size_t errorlog_parse(const uint8_t* msg, size_t n, uint8_t* out, size_t length_limit) {
  if (!msg || !out || n < 4) return 0;
  size_t length = static_cast<size_t>(msg[2] << 8 | msg[3]);
  if (length > length_limit) length = n - 4;
  // Data bytes are taken from what belongs to the message and arrived.
  const size_t end = std::min(n, length + 4);
  size_t count = 0;
  // An entry is taken while it starts below L - 12 (at + 16 < L + 4) and its
  // 16 bytes were received.
  for (size_t at = 16; at + 16 < length + 4 && at + 16 <= n && count < kErrorLogMaxEntries;) {
    const uint8_t* d = msg + at;
    uint8_t* r = out + kErrorLogEntrySize * count++;
    std::memset(r, 0, kErrorLogEntrySize);
    for (int i = 0; i < 3; ++i) put_le32(r + 4 * i, bcd_value(d[i]));
    put_le32(r + 12, d[9]);
    put_le32(r + 16, d[10]);
    put_le32(r + 20, static_cast<uint32_t>(d[11] << 8 | d[12]));
    put_le32(r + 24, static_cast<uint32_t>(d[13] << 8 | d[14]));
    put_le32(r + 28, d[15]);
    const size_t data_len = 2u * d[15];
    // Keep what fits the 20-byte field and was received; skip the rest.
    const size_t keep = std::min({data_len, size_t{20}, end - (at + 16)});
    std::memcpy(r + 32, d + 16, keep);
    std::memcpy(r + 52, d + 3, 3);
    std::memcpy(r + 56, d + 6, 3);
    at += 16 + data_len;
  }
  return count;
}

void version_fill(const uint8_t* block, size_t n, int k, uint8_t* info) {
  if (k < 0 || k > 3) return;
  for (int i = 0; i < 4; ++i) {
    uint8_t* text = info + kVersionText * (4 * k + i);
    std::memset(text, 0, kVersionText);
    const size_t from = 8u * i;
    if (from < n) std::memcpy(text, block + from, std::min<size_t>(8, n - from));
  }
}

}  // namespace devlib

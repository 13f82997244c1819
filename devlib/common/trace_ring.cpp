#include "devlib/common/trace_ring.h"

#include <algorithm>
#include <cstring>

namespace devlib {

namespace {

struct RingShape {
  size_t header;     // H
  size_t record;     // R
  size_t p_advance;  // added to the write position
  bool always_full;  // the ring counts as wrapped without looking
};

bool kind_5_to_8(int t) { return t >= 5 && t <= 8; }

RingShape ring_shape(int slot, int k, int t) {
  switch (k) {
    case 0:
    case 6:
      return {8, 8, 8, false};
    case 1:
      if (t == 6 && slot == 0) return {8, 8, 8, false};
      return {32, 16, 16, false};
    case 2:
      return {16, 8, 0, kind_5_to_8(t)};
    case 3:
      return {8, 8, 0, false};
    case 4:
      return {t == 5 ? 16u : 8u, 8, 0, t == 5};
    case 5:
      return {kind_5_to_8(t) ? 16u : 8u, 8, 0, kind_5_to_8(t)};
    default:  // 7
      return {16, 8, 8, kind_5_to_8(t)};
  }
}

void put_le32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Copies up to len bytes from src[from..] (src holding avail bytes) to the
// records field at pos, never beyond either; returns the new position.
size_t append(uint8_t* records, size_t pos, const uint8_t* src, size_t avail, size_t from, size_t len) {
  if (from >= avail || pos >= kTraceRecordsSize) return pos;
  len = std::min({len, avail - from, kTraceRecordsSize - pos});
  std::memcpy(records + pos, src + from, len);
  return pos + len;
}

}  // namespace

int trace_linearise(const uint8_t* msg, size_t n, int slot, int k, int t, uint8_t* out) {
  if (k < 0 || k > kTraceMaxBoardKind) return 363;
  if (!msg || n < 26) return 380;
  const size_t length_field = static_cast<size_t>(msg[2] << 8 | msg[3]);
  if (length_field > kTraceMaxReplyLength) return 380;
  const size_t end = std::min(n, length_field + 4);
  if (end < 26) return 380;
  const uint8_t* area = msg + 24;
  const size_t avail = end - 24;

  uint8_t block[kTraceBlockSize] = {};
  put_le32(block, msg[16]);
  uint8_t* records = block + 4;
  uint8_t* header = block + 4 + kTraceRecordsSize;

  if ((k == 4 && t == 7) || (k == 5 && t >= 0x15 && t <= 0x18)) {
    // These traces are not rings: the area is copied as it is.
    append(records, 0, area, avail, 0, kTraceRecordsSize);
    std::memcpy(header, msg + 16, std::min(kTraceHeaderCopy, end - 16));
    std::memcpy(out, block, sizeof block);
    return 0;
  }

  const RingShape shape = ring_shape(slot, k, t);
  const size_t s = static_cast<size_t>(msg[20] << 8 | msg[21]);
  const size_t e = static_cast<size_t>(msg[22] << 8 | msg[23]);
  size_t p = static_cast<size_t>(area[0] | area[1] << 8) + shape.p_advance;
  // The ring (header and at least one byte) must lie inside what was received.
  if (e < s + shape.header || e - s >= avail) return 380;
  if (e < p || p < s + shape.header) p = s + shape.header;

  const size_t w = p - s;                  // write position inside the area
  const size_t used = p - shape.header - s;  // U: ring bytes before it
  bool wrapped = shape.always_full;
  if (!wrapped) {
    const size_t last = std::min(w + shape.record, e - s + 1);
    for (size_t i = w; i < last; ++i) {
      const uint8_t b = area[i];
      if (i == w ? (b != 0x00 && b != 0xFF) : b != 0) {
        wrapped = true;
        break;
      }
    }
  }

  size_t pos = 0;
  if (wrapped) {
    size_t from = w;
    size_t len = e - p + 1;
    const bool skip = k != 0 && k != 1 && k != 7 && (t == 5 || (t >= 6 && t <= 8 && k != 4));
    if (skip) {
      const size_t cut = std::min(shape.record, len);
      from += cut;
      len -= cut;
    }
    pos = append(records, pos, area, avail, from, len);
  }
  append(records, pos, area, avail, shape.header, used);
  std::memcpy(header, area, std::min(kTraceHeaderCopy, avail));
  std::memcpy(out, block, sizeof block);
  return 0;
}

}  // namespace devlib

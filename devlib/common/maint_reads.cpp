#include "devlib/common/maint_reads.h"

#include <cstring>
#include <vector>

#include "devlib/common/history_ring.h"
#include "devlib/common/maint_records.h"
#include "devlib/common/memory.h"
#include "devlib/common/trace_ring.h"

namespace devlib {

namespace {

// Slot check, buffer check and the reply time-out of a new call.
int32_t start_call(Link& link, int32_t slot, bool buffers_given) {
  if (int32_t rc = check_slot(link.profile(), slot)) return rc;
  if (!buffers_given) return rc::kBadCount;
  return link.set_reply_wait(ReplyWait::kNormal);
}

}  // namespace

int32_t get_error_log(Link& link, int32_t slot, int32_t* count, uint8_t* entries) {
  constexpr int32_t kBase = base::kGetErrorLog;
  if (int32_t rc = start_call(link, slot, count && entries)) return with_base(kBase, rc);
  Reply reply;
  int32_t rc = exchange(link, make_error_log_read(link.profile()), slot, reply);
  // A reply that was received and fails only the length check is taken as
  // it is. A frame refused for its size was not kept (nothing received), and
  // a frame too short for a message header holds no list: both fail.
  if (rc == rc::kBadLength && reply.size >= kHeaderSize) rc = 0;
  if (rc) return with_base(kBase, rc);
  const size_t limit =
      link.profile().kind == LinkKind::kSerial ? kErrorLogLengthLimitSerial : kErrorLogLengthLimitLan;
  *count = static_cast<int32_t>(errorlog_parse(reply.buf.data(), reply.size, entries, limit));
  return 0;
}

int32_t get_trace(Link& link, int32_t slot, int32_t /*channel*/, uint8_t* block, int32_t board_kind,
                  int32_t trace_kind) {
  constexpr int32_t kBase = base::kGetTrace;
  if (int32_t rc = start_call(link, slot, block != nullptr)) return with_base(kBase, rc);
  if (board_kind < 0 || board_kind > kTraceMaxBoardKind) return with_base(kBase, rc::kBadCount);
  Reply reply;
  if (int32_t rc = exchange(link, make_trace_read(link.profile(), static_cast<uint8_t>(trace_kind)), slot, reply))
    return with_base(kBase, rc);
  return with_base(kBase, trace_linearise(reply.buf.data(), reply.size, slot, board_kind, trace_kind, block));
}

int32_t get_history(Link& link, int32_t slot, int32_t* count, uint8_t* records) {
  constexpr int32_t kBase = base::kGetHistory;
  if (int32_t rc = start_call(link, slot, count && records)) return with_base(kBase, rc);
  std::vector<uint8_t> image(kHistoryImageSize);
  if (int32_t rc = read_mem(link, slot, 0, kHistorySegment, kHistoryFirst, kHistoryHeaderSize, image.data()))
    return with_base(kBase, rc);
  constexpr size_t kPiece = 1400;
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = kHistoryHeaderSize + i * kPiece;
    if (int32_t rc = read_mem(link, slot, 0, kHistorySegment, static_cast<uint16_t>(kHistoryFirst + at), kPiece,
                              image.data() + at))
      return with_base(kBase, rc);
  }
  history_linearise(image.data(), records);
  *count = static_cast<int32_t>(kHistoryEntries);
  return 0;
}

int32_t get_ver(Link& link, int32_t slot, uint8_t* info) {
  constexpr int32_t kBase = base::kGetVer;
  if (int32_t rc = start_call(link, slot, info != nullptr)) return with_base(kBase, rc);
  // The serial form reads 33 bytes (0000-0020), the LAN form 32.
  const size_t count = link.profile().kind == LinkKind::kSerial ? 33 : 32;
  // The caller's record changes only when all four blocks were read.
  uint8_t block[33];
  uint8_t texts[kVersionInfoSize];
  for (int k = 0; k < 4; ++k) {
    if (int32_t rc = read_mem(link, slot, 0, kVersionSegments[k], 0, count, block)) return with_base(kBase, rc);
    version_fill(block, count, k, texts);
  }
  std::memcpy(info, texts, sizeof texts);
  return 0;
}

int32_t get_kado_time(Link& link, int32_t slot, uint8_t* out) {
  constexpr int32_t kBase = base::kGetHistory;
  if (int32_t rc = start_call(link, slot, out != nullptr)) return with_base(kBase, rc);
  uint8_t bytes[4];
  if (int32_t rc = read_mem(link, slot, 0, kDataSegment, 0x39B0, 4, bytes)) return with_base(kBase, rc);
  std::memcpy(out, bytes, 4);
  return 0;
}

}  // namespace devlib

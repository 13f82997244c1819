// Memory and program exports and the memory steps shared by the command
// exports.
#include "devlib/common/memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "devlib/common/device_message.h"
#include "devlib/common/result_codes.h"

namespace devlib {

// The wire names an inclusive range, so the last offset is first + count - 1: 2,048 bytes from
// 0x5000 end at 0x57FF. The reply lands in the link's own receive buffer, which the next read_mem
// reuses, so the data is copied out here. The copy comes after both checks, and a failure
// therefore leaves out untouched.
int32_t read_mem(Link& link, int32_t slot, uint8_t module, uint16_t segment, uint16_t first, size_t count,
                 uint8_t* out) {
  DeviceMessage m = make_mem_read(link.profile(), module, segment, first, uint16_t(first + count - 1));
  Reply& reply = link.receive_buffer();
  if (int32_t rc = exchange(link, m, slot, reply, SendWait::kShort)) return rc;
  if (int32_t rc = check_read_count(reply, count)) return rc;
  if (count > 0) std::memcpy(out, reply.data().data(), count);
  return 0;
}

// Success rests on the exchange alone, since nothing in the reply's data is looked at.
int32_t write_mem(Link& link, int32_t slot, uint8_t module, uint16_t segment, uint16_t first,
                  std::span<const uint8_t> data, SendWait wait) {
  DeviceMessage m = make_mem_write(link.profile(), module, kWriteMemory, segment, first, data);
  auto reply = std::make_unique<Reply>();
  return exchange(link, m, slot, *reply, wait);
}

// Each pass consumes at least one input byte or stops, so the loop ends on any input, and o never
// passes cap.
size_t sdump_expand(std::span<const uint8_t> in, uint8_t* out, size_t cap) {
  size_t i = 0, o = 0;
  while (i < in.size() && o < cap) {
    uint8_t b = in[i];
    if (b != 0x1B) {
      out[o++] = b;
      ++i;
      continue;
    }
    if (i + 1 >= in.size()) break;  // escape cut off at the end
    uint8_t c = in[i + 1];
    if (c == 0x1B) {
      out[o++] = 0x1B;
      i += 2;
    } else if (c >= 0x80) {
      // A run needs all four bytes. When the value or the low count byte is missing, nothing of
      // the run is written.
      if (i + 3 >= in.size()) break;
      // 0x1B 0x81 0x02 0x41 gives 1 * 256 + 2 = 258 copies of 0x41. Bits 4 to 6 of c are ignored
      // and the longest run is 4,095. A run of 0 writes nothing but still uses up its four bytes.
      size_t run = size_t(c & 0x0F) * 256 + in[i + 2];
      size_t n = std::min(run, cap - o);
      std::memset(out + o, in[i + 3], n);
      o += n;
      i += 4;
    } else {
      ++i;  // the escape is dropped; c is read as an ordinary byte
    }
  }
  return o;
}

namespace {

// Offsets and counts arrive as 32-bit integers; the wire takes 16 bits.
uint16_t w16(int32_t v) { return uint16_t(uint32_t(v) & 0xFFFF); }

}  // namespace

int32_t set_program(Link& link, int32_t slot, int32_t segment, int32_t offset, int32_t count, const uint8_t* data) {
  const int32_t b = base::kSetProgram;
  // The early returns add the base directly because rc is known to be non-zero there. The last
  // step can also yield 0, so it goes through with_base.
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  if (int32_t rc = check_count(count)) return b + rc;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return b + rc;
  DeviceMessage m = make_mem_write(link.profile(), 0, kWriteProgram, w16(segment), w16(offset),
                                   std::span<const uint8_t>(data, size_t(count)));
  auto reply = std::make_unique<Reply>();
  return with_base(b, exchange(link, m, slot, *reply, SendWait::kShort));
}

int32_t get_program(Link& link, int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out) {
  const int32_t b = base::kGetProgram;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  if (int32_t rc = check_count(count)) return b + rc;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return b + rc;
  // Segment and offset keep their low 16 bits, so 0x15000 is read as 0x5000.
  return with_base(b, read_mem(link, slot, 0, w16(segment), w16(offset), size_t(count), out));
}

int32_t mem_dump(Link& link, int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                 uint8_t* out) {
  const int32_t b = base::kMemDump;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  if (int32_t rc = check_count(count)) return b + rc;
  // The line is opened after the argument checks, so a bad argument causes no traffic.
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  if (int32_t rc = read_mem(link, slot, uint8_t(module), w16(segment), w16(offset), size_t(count), out))
    return b + rc;
  // A failure to close the line is reported even though out already holds the data.
  return with_base(b, line.close());
}

int32_t mem_patch(Link& link, int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                  const uint8_t* data) {
  const int32_t b = base::kMemPatch;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  // The range is tested on the full integer, before the cast to one byte could turn 256 into
  // module 0.
  if (module < 0 || module > 2) return b + rc::kBadModule;
  if (int32_t rc = check_count(count)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  if (int32_t rc = write_mem(link, slot, uint8_t(module), w16(segment), w16(offset),
                             std::span<const uint8_t>(data, size_t(count))))
    return b + rc;
  return with_base(b, line.close());
}

int32_t mem_sdump(Link& link, int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out) {
  const int32_t b = base::kMemSDump;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  if (int32_t rc = check_count(count, kSDumpMaxCount)) return b + rc;
  // The lowered count also limits the copy at the end: a request for 4,096 bytes fills the first
  // 3,596 bytes of out.
  if (count > kSDumpReadLimit) count = kSDumpReadLimit;
  // Without this return, a count of 0 would make the last offset one less than the first.
  if (count == 0) return 0;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return b + rc;
  uint16_t first = w16(offset);
  DeviceMessage m = make_mem_read(link.profile(), 0, w16(segment), first, uint16_t(first + count - 1));
  auto reply = std::make_unique<Reply>();
  // The reply holds compressed data, so its length is not compared with count as read_mem does.
  if (int32_t rc = exchange(link, m, slot, *reply, SendWait::kShort, Match::kSlotAndCode)) return b + rc;
  // The zero fill matters when the expansion is shorter than count, because the rest of out then
  // receives zeros. The 8,192 bytes always cover the copy, as count is at most 3,596 here.
  std::vector<uint8_t> work(kSDumpWorkArea, 0);
  sdump_expand(reply->data(), work.data(), work.size());
  std::memcpy(out, work.data(), size_t(count));
  // The size test must come first, since it makes bytes 18 and 19 part of what was received. The
  // end mark is evaluated after the copy, so out is filled even when kSDumpEnd is returned, and
  // that value carries no base.
  bool end = reply->size >= 20 && reply->buf[18] == 0xB7 && reply->buf[19] == 0xF0;
  return end ? kSDumpEnd : 0;
}

int32_t f_rom_clear(Link& link, int32_t slot, int32_t mode) {
  const int32_t b = base::kFRomClear;
  const LinkProfile& p = link.profile();
  // The mode is checked before the slot, so a call with both wrong reports the mode.
  bool mode_ok = p.flash_clear_guard ? mode == 0 : (mode == 0 || mode == 1);
  if (!mode_ok) return b + rc::kBadClearMode;
  if (int32_t rc = check_slot(p, slot)) return b + rc;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kLong)) return b + rc;
  auto reply = std::make_unique<Reply>();
  return with_base(b, exchange(link, make_flash_clear(p, mode), slot, *reply));
}

int32_t get_error_log_mem_dump(Link& link, uint8_t* out) {
  const int32_t b = base::kMemDump;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return b + rc;
  // The last piece, k = 7, starts at 0x5000 + 0x3800 = 0x8800. Pieces read before a failure stay
  // in out.
  for (size_t k = 0; k < 8; ++k) {
    uint16_t first = uint16_t(0x5000 + 0x800 * k);
    if (int32_t rc = read_mem(link, 0, 0, kDataSegment, first, kMaxTransfer, out + kMaxTransfer * k))
      return b + rc;
  }
  return 0;
}

}  // namespace devlib

// F2 memory read and F9 memory / program write.
#include "devlib/common/bytes.h"
#include "tests/devsim/devsim.h"

namespace {

using devlib::get_be16;

void handle_mem_read(devsim::HandlerContext& c) {
  const auto& m = c.request.message;
  // The three big-endian words read below end at byte 23, so a shorter request must be refused
  // before they are touched.
  if (m.size() < 24) return c.reply.status(0x01), void();
  const uint16_t segment = get_be16(&m[18]);
  const uint16_t first = get_be16(&m[20]);
  const uint16_t last = get_be16(&m[22]);
  if (last < first) return c.reply.status(0x02), void();
  // Both ends are inclusive. Counting in size_t lets 0000..FFFF give 65536, which 16 bits cannot
  // hold.
  c.reply.ack(8).data(c.memory.read(segment, first, size_t{last} - first + 1u));
}

void handle_mem_write(devsim::HandlerContext& c) {
  const auto& m = c.request.message;
  if (m.size() < 24) return c.reply.status(0x01), void();
  const uint16_t segment = get_be16(&m[18]);
  const uint16_t first = get_be16(&m[20]);
  const uint16_t last = get_be16(&m[22]);
  // A reversed range becomes count 0 and is refused below together with a request carrying too few
  // data bytes; surplus bytes are ignored.
  const size_t count = last >= first ? size_t{last} - first + 1u : 0;
  if (count == 0 || m.size() < 24 + count) return c.reply.status(0x02), void();
  auto data = m.subspan(24, count);
  if (m[17] == 0xFF)
    c.memory.write_program(segment, first, data);
  else
    c.memory.write(segment, first, data);
  c.reply.ack(8);
}

}  // namespace

DEVSIM_HANDLER(0xF2, handle_mem_read);
DEVSIM_HANDLER(0xF9, handle_mem_write);

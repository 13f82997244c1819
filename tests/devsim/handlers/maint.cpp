// Maintenance reads of the device:
//   F6  error log: the entries of values["errorlog"] from [16] (none by default)
//   F1  line trace: values["trace:<kind>"] (kind in decimal) holds the reply
//       from [16] on: [16] value, [20..21] ring start, [22..23] ring end, the
//       trace area from [24]. Without it: an empty ring of 64 bytes.
// History, versions and operating time are plain memory reads (F2).
#include <string>

#include "tests/devsim/devsim.h"

namespace {

void handle_error_log(devsim::HandlerContext& c) {
  c.reply.ack(0);
  auto it = c.memory.values.find("errorlog");
  if (it != c.memory.values.end()) c.reply.data(it->second);
}

void handle_trace(devsim::HandlerContext& c) {
  c.reply.ack(0);
  auto it = c.memory.values.find("trace:" + std::to_string(c.request.at(17)));
  if (it != c.memory.values.end()) {
    c.reply.data(it->second);
    return;
  }
  // Value 0, ring 0x1000..0x103F, write position at the ring body.
  std::vector<uint8_t> tail(8 + 64, 0);
  tail[4] = 0x10;
  tail[6] = 0x10;
  tail[7] = 0x3F;
  tail[8] = 0x08;
  tail[9] = 0x10;
  c.reply.data(tail);
}

}  // namespace

DEVSIM_HANDLER(0xF6, handle_error_log);
DEVSIM_HANDLER(0xF1, handle_trace);

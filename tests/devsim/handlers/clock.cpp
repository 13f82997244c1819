// Device side of the clock set (F3, no reply): the twelve digits at [18..29]
// (values 0..9 on the serial line, characters "0".."9" on the LAN) become the
// six BCD bytes YY MM DD hh mm ss at 3000:0005, where the clock read finds
// them.
#include <cstdint>

#include "tests/devsim/devsim.h"

namespace {

void handle_set_clock(devsim::HandlerContext& ctx) {
  uint8_t bcd[6];
  for (size_t i = 0; i < 6; ++i) {
    uint8_t hi = ctx.request.at(18 + 2 * i), lo = ctx.request.at(19 + 2 * i);
    if (ctx.request.transport == devsim::Transport::kLan) {
      hi = uint8_t(hi - '0');
      lo = uint8_t(lo - '0');
    }
    bcd[i] = uint8_t((hi & 0x0F) << 4 | (lo & 0x0F));
  }
  ctx.memory.write(0x3000, 0x0005, bcd);
  // No reply.
}

DEVSIM_HANDLER(0xF3, handle_set_clock);

}  // namespace

// Device side of the network-data write (F0): each sub-command is applied to
// the slot's memory the way the unit stores it, so that a write followed by
// reads of the tables round-trips.
//   03  NAC entries (index, octets 0..2) → 3000:1B50 + 3 x index
//   05  own mask → gateway area + 8
//   06  32 routes of 16 bytes → gateway area + 16
//   11  one ACT entry (k, NAC index, octet 3, PA) → 3000:0C50 + 3 x k
#include <cstdint>

#include "tests/devsim/devsim.h"

namespace {

constexpr uint16_t kSegment = 0x3000;
constexpr uint16_t kNac = 0x1B50;
constexpr uint16_t kAct = 0x0C50;
constexpr uint16_t kGateway = 0x1E50;

void handle_net_data(devsim::HandlerContext& ctx) {
  const auto& msg = ctx.request.message;
  uint8_t sub = ctx.request.at(16);
  size_t count = size_t(ctx.request.at(18)) << 8 | ctx.request.at(19);
  size_t have = msg.size() > 20 ? msg.size() - 20 : 0;  // entry bytes that arrived
  auto entries = msg.size() > 20 ? msg.subspan(20) : std::span<const uint8_t>();
  switch (sub) {
    case 0x03:
      for (size_t i = 0; i < count && 4 * i + 4 <= have; ++i) {
        const uint8_t* e = entries.data() + 4 * i;
        ctx.memory.write(kSegment, uint16_t(kNac + 3 * e[0]), {e + 1, 3});
      }
      break;
    case 0x05:
      if (have >= 4) ctx.memory.write(kSegment, kGateway + 8, entries.first(4));
      break;
    case 0x06:
      for (size_t i = 0; i < count && i < 32 && 16 * i + 16 <= have; ++i)
        ctx.memory.write(kSegment, uint16_t(kGateway + 16 + 16 * i), entries.subspan(16 * i, 16));
      break;
    case 0x11:
      if (have >= 4) ctx.memory.write(kSegment, uint16_t(kAct + 3 * entries[0]), entries.subspan(1, 3));
      break;
    default:
      ctx.reply.ack().status(0x02);  // unknown sub-command
      return;
  }
  ctx.reply.ack();
}

DEVSIM_HANDLER(0xF0, handle_net_data);

}  // namespace

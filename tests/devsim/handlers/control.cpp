// Device side of the control and status requests.
//   E2  self-diagnosis, E3 table initialisation, FB reset: no reply; the
//       request's [16..17] are kept in values["diag"], values["init_tables"],
//       and values["reset"] counts resets
//   E5  extension-area check: answer byte at [16] from values["ext_area"]
//       (default 1; an empty value gives a 16-byte reply without it)
//   F7  loopback: [16..17] echoed
//   FE  flash clear: [16..] echoed; the LAN form must carry the guard bytes
//       (status 0x01 otherwise); values["flash_clear"] keeps [16]
#include <cstdint>

#include "devlib/common/device_constants.h"
#include "tests/devsim/devsim.h"

namespace {

void keep_params(devsim::HandlerContext& ctx, const char* key) {
  ctx.memory.values[key] = {ctx.request.at(16), ctx.request.at(17)};
}

void handle_diag(devsim::HandlerContext& ctx) { keep_params(ctx, "diag"); }
void handle_init_tables(devsim::HandlerContext& ctx) { keep_params(ctx, "init_tables"); }
void handle_reset(devsim::HandlerContext& ctx) {
  auto& v = ctx.memory.values["reset"];
  if (v.empty()) v.push_back(0);
  ++v[0];
}

void handle_ext_area(devsim::HandlerContext& ctx) {
  auto it = ctx.memory.values.find("ext_area");
  if (it != ctx.memory.values.end() && it->second.empty()) {
    ctx.reply.ack(0).finish();  // a reply that ends before the answer byte
    return;
  }
  uint8_t answer = it != ctx.memory.values.end() ? it->second[0] : 0x01;
  ctx.reply.ack(0).byte(answer).finish();
}

void handle_loopback(devsim::HandlerContext& ctx) { ctx.reply.ack(2).finish(); }

void handle_flash_clear(devsim::HandlerContext& ctx) {
  ctx.memory.values["flash_clear"] = {ctx.request.at(16)};
  if (ctx.request.transport == devsim::Transport::kLan) {
    bool guard = true;
    for (size_t i = 0; i < 3; ++i) guard = guard && ctx.request.at(18 + i) == devlib::kFlashClearGuard[i];
    if (!guard) {
      ctx.reply.ack().status(0x01);
      return;
    }
  }
  ctx.reply.ack();
}

DEVSIM_HANDLER(0xE2, handle_diag);
DEVSIM_HANDLER(0xE3, handle_init_tables);
DEVSIM_HANDLER(0xE5, handle_ext_area);
DEVSIM_HANDLER(0xF7, handle_loopback);
DEVSIM_HANDLER(0xFB, handle_reset);
DEVSIM_HANDLER(0xFE, handle_flash_clear);

}  // namespace

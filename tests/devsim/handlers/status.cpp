// E1 status request: the status fields of [16..59], [16] being the slot.
// A test sets them through memory(slot).values["status"] (44 bytes from
// [16]); by default [17 + i] = i + 1.
#include "tests/devsim/devsim.h"

namespace {

void handle_status(devsim::HandlerContext& c) {
  c.reply.ack(0);
  std::vector<uint8_t> fields(44, 0);
  for (size_t i = 1; i < fields.size(); ++i) fields[i] = static_cast<uint8_t>(i);
  auto it = c.memory.values.find("status");
  if (it != c.memory.values.end())
    for (size_t i = 0; i < fields.size() && i < it->second.size(); ++i) fields[i] = it->second[i];
  fields[0] = c.request.at(16);
  c.reply.data(fields);
}

}  // namespace

DEVSIM_HANDLER(0xE1, handle_status);

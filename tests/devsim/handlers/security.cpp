// E6 security request: a slot's password and command lock.
//   [16] command: 1 password setting (text 1 old, text 2 new), 2 command
//        lock (text 1 password, [17] lock bits), 3 lock release (text 1
//        password), 4 lock state query; [18] and [19] the lengths of text 1
//        (from [20]) and text 2 (from [36]).
//   The reply is the 16-byte header with [16] the command and [17] the lock
//   bits the slot holds after the request; a refusal is the header with its
//   status byte: 50 no password registered, 51 wrong password, 52 password
//   setting while locked. Nothing changes on a refusal.
//   State of the slot: values["security:password"] (absent: none registered)
//   and values["security:lock"] (one byte, 0 when absent).
//   Test knob: values["security:answer"] (one byte) answers every E6 request
//   of the slot with that status (50, 51, 52, ...) and changes nothing; 0 or
//   an empty value answers as above.
//   A command other than 1 to 4 is answered with status 0x01.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/devsim/devsim.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kNoPassword = 50;
constexpr uint8_t kWrongPassword = 51;
constexpr uint8_t kLockedPassword = 52;

Bytes text_at(const devsim::Request& r, size_t length_at, size_t field_at) {
  const size_t n = std::min<size_t>(r.at(length_at), 15);
  Bytes t;
  for (size_t i = 0; i < n; ++i) t.push_back(r.at(field_at + i));
  return t;
}

void handle_security(devsim::HandlerContext& c) {
  auto& values = c.memory.values;
  const auto refuse = [&c](uint8_t status) { c.reply.ack(2).status(status); };
  if (auto it = values.find("security:answer"); it != values.end() && !it->second.empty() && it->second[0] != 0) {
    refuse(it->second[0]);
    return;
  }
  Bytes& lock = values["security:lock"];
  if (lock.empty()) lock.push_back(0);
  const auto pw = values.find("security:password");
  const bool registered = pw != values.end();
  const Bytes text1 = text_at(c.request, 18, 20);
  const auto check = [&]() -> uint8_t {
    if (!registered) return kNoPassword;
    return text1 == pw->second ? 0 : kWrongPassword;
  };
  uint8_t status = 0;
  switch (c.request.at(16)) {
    case 1:
      if (lock[0] != 0) status = kLockedPassword;
      else if (registered && text1 != pw->second) status = kWrongPassword;
      else if (!registered && !text1.empty()) status = kNoPassword;
      else values["security:password"] = text_at(c.request, 19, 36);
      break;
    case 2:
      status = check();
      if (status == 0) lock[0] = c.request.at(17);
      break;
    case 3:
      status = check();
      if (status == 0) lock[0] = 0;
      break;
    case 4:
      break;
    default:
      status = 0x01;
  }
  if (status != 0) {
    refuse(status);
    return;
  }
  c.reply.ack(1).byte(lock[0]);
}

}  // namespace

DEVSIM_HANDLER(0xE6, handle_security);

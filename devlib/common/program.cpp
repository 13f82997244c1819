// Program-load message and its own reply handling.
#include "devlib/common/program.h"

#include <cstring>
#include <memory>

namespace devlib {

// Builds the program-load message and carries out its exchange. A 19-byte head, with param in byte
// 9, precedes the caller's block, and finish() must come last because it sets the length. After
// sending, the code waits for an acknowledgement and an answer in either order, and copies three
// result bytes from the answer.
DeviceMessage make_prog_load(const LinkProfile&, const uint8_t* block, uint8_t param) {
  static constexpr size_t kHead = 19;
  const uint8_t head[kHead] = {0xA0, 0xB1, 0x00, 0x00,   // class byte, length set by finish()
                               0x00, 0x01, 0x00, 0x01,   //
                               0x00, param, 0x00, 0x02,  //
                               0x02, 0x00, 0x00, 0x00,   //
                               0x09, 0x00, 0x00};
  DeviceMessage m;
  auto& b = m.bytes();
  b.resize(kHead + kProgLoadBlock);
  std::memcpy(b.data(), head, kHead);
  std::memcpy(b.data() + kHead, block, kProgLoadBlock);
  m.finish();
  return m;
}

int32_t set_prog_load(Link& link, const uint8_t* block, int32_t param, uint8_t* result) {
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return rc;
  DeviceMessage m = make_prog_load(link.profile(), block, uint8_t(param));
  if (link.send(m.view(), 0, SendWait::kNone) != 0) return rc::kWriteFailed;
  auto reply = std::make_unique<Reply>();
  bool acked = false, answered = false;
  while (!(acked && answered)) {
    int32_t rc = link.receive(m.view(), 0, *reply, Match::kAny);
    if (rc == rc::kNotMine) continue;
    if (rc != 0) return rc;
    const Reply& r = *reply;
    // The device answers this message with bytes 0 and 1 swapped.
    if (r.size < 4 || r.buf[0] != 0xB1 || r.buf[1] != 0xA0) continue;
    if (r.length_field() == 12 && r.size >= 16 && r.buf[15] == 0x80) {
      acked = true;
    } else if (r.size >= 20) {
      // Bytes 17 to 19 are copied, which is why the answer needs at least 20.
      std::memcpy(result, &r.buf[17], 3);
      answered = true;
    } else {
      return rc::kBadLength;
    }
  }
  return 0;
}

}  // namespace devlib

// Connection exports of libtonmar.so.
#include <algorithm>
#include <cstring>

#include "devlib/common/lan_frame.h"
#include "devlib/tonmar/include/tonmar_lan.h"
#include "devlib/tonmar/lan_link.h"
#include "devlib/tonmar/tonmar_link.h"

using devlib::Link;
using devlib::base::kPort;
namespace rc = devlib::rc;

// The link is not used here. The call still goes through the host, so that it takes its turn with
// the exports that talk to the device.
TONMAR_EXPORT int32_t StartupWinsock(const int32_t* version) {
  return tonmar::host().call(kPort, [&](Link&) { return tonmar::lan().startup(version); });
}

TONMAR_EXPORT int32_t CleanupWinsock(void) {
  return tonmar::host().call(kPort, [&](Link&) { return tonmar::lan().cleanup(); });
}

// Both arguments are accepted and ignored; set_timeouts takes no values from the caller.
TONMAR_EXPORT int32_t SetWSTOut(int32_t, int32_t) {
  return tonmar::host().call(kPort, [&](Link&) { return tonmar::lan().set_timeouts(); });
}

TONMAR_EXPORT int32_t StartLan(const int32_t* address) {
  return tonmar::host().call(kPort, [&](Link&) { return tonmar::lan().connect(address); });
}

// The argument is ignored, as the library holds a single connection.
TONMAR_EXPORT int32_t EndLan(int32_t) {
  return tonmar::host().call(kPort, [&](Link&) { return tonmar::lan().disconnect(); });
}

TONMAR_EXPORT int32_t LSendReq(int32_t length, const uint8_t* message, int32_t reply_count, uint8_t* reply) {
  return tonmar::host().call(kPort, [&](Link& link) -> int32_t {
    // The message with its pad and sum must fit the send buffer.
    if (!message || length < 5 || length > static_cast<int32_t>(devlib::kReceiveBufferSize) - 4)
      return rc::kWriteFailed;
    // A null reply is allowed only with a count of 0, which means that no answer is awaited. The
    // check comes before the send, so a bad argument causes no traffic.
    if (reply_count < 0 || (reply_count > 0 && !reply)) return rc::kWriteFailed;
    link.set_reply_wait(devlib::ReplyWait::kNormal);
    std::span<const uint8_t> request(message, static_cast<size_t>(length));
    // Whatever code send gives, the caller sees kWriteFailed.
    if (link.send(request, 0, devlib::SendWait::kNone) != 0) return rc::kWriteFailed;
    if (reply_count == 0) return 0;
    devlib::Reply& received = link.receive_buffer();
    int32_t r;
    // Messages that do not belong to this request are dropped and the next one is read. The first
    // other result, success or failure, ends the loop.
    do {
      r = link.receive(request, 0, received);
    } while (r == rc::kNotMine);
    if (r == 0) {
      // With reply_count 100 and 26 bytes received, 26 are copied and the rest of the buffer is
      // left as it was. With reply_count 10, the reply is cut to 10 and the result is still 0.
      const size_t n = std::min(static_cast<size_t>(reply_count), received.size);
      std::memcpy(reply, received.buf.data(), n);
    }
    return r;
  });
}

TONMAR_EXPORT int32_t LGetMyAddr(int32_t* address) {
  return tonmar::host().call(kPort, [&](Link&) {
    // A null address is accepted and still gives 0.
    if (address) {
      const auto a = tonmar::lan().local_address();
      std::memcpy(address, a.data(), 4);
    }
    return 0;
  });
}

TONMAR_EXPORT int32_t LSetFileNum(int32_t number) {
  return tonmar::host().call(kPort, [&](Link&) {
    tonmar::lan().set_file_number(number);
    return 0;
  });
}

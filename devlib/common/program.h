// Board firmware load over the LAN: one 1,027-byte block per program-load
// message, answered by an acknowledgement and a result in either order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devlib/common/device_message.h"
#include "devlib/common/link.h"

namespace devlib {

inline constexpr size_t kProgLoadBlock = 1027;
inline constexpr size_t kProgLoadSize = 1046;

// The 1,046-byte program-load message (class byte 0xA0, length 0x0412).
DeviceMessage make_prog_load(const LinkProfile& p, const uint8_t* block, uint8_t param);

// Sends the block and waits for both replies; copies the result reply's
// [17..19] to result. 0 when both arrived; else the receive step's code
// (a status byte, 302, 300, 340), or 380 when a reply too short to be
// either ends the exchange.
int32_t set_prog_load(Link& link, const uint8_t* block, int32_t param, uint8_t* result);

}  // namespace devlib

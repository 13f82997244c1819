// Control-code parity of an asynchronous channel.
//
// A channel that runs with 7 data bits carries its parity in bit 7 of every
// stored control code (STX, ETX, ACK, NAK, DLE) and receive delimiter. The
// communication sheets run `CheckParity` on the edited channel after every
// accepted edit; it does not mark the slot modified (its callers do).
#pragma once

#include "app/editors/mu/common.h"
#include "app/setupdata/record.h"

namespace kiptel::mu {

// -1 when bits 0 to 6 of the byte hold an odd number of ones, else 0.
Flag16 IsParity(std::uint8_t b);

// In line modes 3 to 6 with 7 data bits (high nibble of byte 102): bit 7 of
// bytes 145, 146, 154 to 157, 142 and of the receive delimiters from 233 (4
// bytes, 8 with 2-byte delimiters) set so that the byte has odd parity (byte
// 102 bits 0-1 = 1) or even parity (3), cleared for no parity (0 or 2).
// The substitute characters are never touched.
void CheckParity(Image img);

}  // namespace kiptel::mu

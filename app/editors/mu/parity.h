// Control-code parity of an asynchronous channel.
//
// A channel that runs with 7 data bits carries its parity in bit 7 of every
// stored control code (STX, ETX, ACK, NAK, DLE) and of every receive
// delimiter in use. The communication sheets run `CheckParity` on the edited
// channel after every accepted edit; it does not mark the slot modified (its
// callers do).
//
// A receive delimiter whose data bits are all zero is filler, not a
// delimiter: 00, or 80h on a channel of 7 data bits (bit 7 being the parity
// bit there). Filler gets no parity bit and the delimiter count never counts
// it, so neither the parity rule nor a recount changes a channel's message
// format by itself.
#pragma once

#include "app/editors/mu/common.h"
#include "app/setupdata/record.h"

namespace kiptel::mu {

// -1 when bits 0 to 6 of the byte hold an odd number of ones, else 0.
Flag16 IsParity(std::uint8_t b);

// Receive delimiter k (0..3): bytes 233 + k with 1-byte delimiters (byte 232
// bit 4 clear), the pair 233 + 2k, 234 + 2k with 2-byte delimiters. True when
// it holds a code, false for filler.
bool DelimiterInUse(ConstImage img, int k);

// In line modes 3 to 6 with 7 data bits (high nibble of byte 102): bit 7 of
// bytes 145, 146, 154 to 157, 142 and of the receive delimiters in use set so
// that the byte has odd parity (byte 102 bits 0-1 = 1) or even parity (3),
// cleared for no parity (0 or 2); filler delimiters keep bit 7 clear. The
// substitute characters are never touched.
void CheckParity(Image img);

}  // namespace kiptel::mu

// The frame that carries a message over TCP (`LanFrame`): the message, one
// 0x00 pad byte when its length is odd, then a 16-bit sum, low byte first.
// The sum adds the bytes from [2] to the end of the message (pad included) as
// little-endian words; carries out of bit 15 are dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devlib/common/device_message.h"

namespace devlib {

// Sum of message bytes from [2] on, as little-endian words (an odd last byte
// pairs with a 0x00 pad).
uint16_t lan_sum(std::span<const uint8_t> message);

// message + pad (odd length) + sum.
std::vector<uint8_t> lan_encode(std::span<const uint8_t> message);

// Reads one frame from a byte stream. The caller asks needed() and feeds at
// most that many bytes, so the decoder never consumes bytes of the next
// frame. A frame too large for the receive buffer is read to its end (the
// stream stays in step) but not stored.
class LanFrameDecoder {
 public:
  // Bytes still to be fed before the frame is whole (0 when done).
  size_t needed() const;
  // Feeds bytes (at most needed()); returns how many were taken.
  size_t feed(std::span<const uint8_t> bytes);
  bool done() const { return needed() == 0; }
  void reset();

  // After done(): the message length L + 4 from the header, whether it fit,
  // and whether the received sum equals the computed one.
  size_t message_size() const { return 4 + length_; }
  bool oversize() const { return oversize_; }
  bool sum_ok() const;
  // The stored message (empty when oversize).
  std::span<const uint8_t> message() const;
  // Bytes of the frame taken so far (for the diagnostics of a short frame).
  size_t taken() const { return taken_; }

 private:
  size_t total() const;  // 4 + L + pad + 2, once the header is in
  // Not cleared: only bytes of the frame being read are ever read back.
  std::array<uint8_t, kReceiveBufferSize> buf_;
  size_t taken_ = 0;
  size_t length_ = 0;
  bool header_ = false;
  bool oversize_ = false;
  uint16_t sum_ = 0;
  uint16_t received_sum_ = 0;
  uint8_t odd_ = 0;  // the low byte of a word in progress
};

// Judges a whole frame against the request and copies its message into out.
// By precedence: status byte; 400 another request's reply; 380 the frame did
// not fit the receive buffer; 302 wrong sum; else 0.
int32_t judge_lan_reply(const LanFrameDecoder& frame, std::span<const uint8_t> request, Match match, Reply& out);

}  // namespace devlib

// The frame that carries a message on the serial line:
//   DLE STX | 0x01 slot message (every 0x10 sent twice) | DLE ETX | check
// check = XOR of the payload bytes (before doubling) XOR 0x03.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devlib/common/device_message.h"

namespace devlib {

inline constexpr uint8_t kDle = 0x10;
inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kFramePrefix = 0x01;

// Check byte of a payload (0x01, slot, message).
uint8_t serial_check(std::span<const uint8_t> payload);

// The whole frame of `message` sent to `slot` (0xFF for the whole device).
std::vector<uint8_t> serial_encode(uint8_t slot, std::span<const uint8_t> message);

// The receive state machine, one byte at a time. Stored bytes are the frame
// from DLE STX to the check byte with doubled DLEs removed; noise before DLE
// STX is dropped. Never stores more than the receive buffer holds.
class SerialFrameDecoder {
 public:
  enum class Step {
    kMore,      // feed the next byte
    kDone,      // frame() holds a whole frame including its check byte
    kOverflow,  // the frame did not fit the receive buffer
  };
  Step push(uint8_t b);
  void reset();
  std::span<const uint8_t> frame() const { return {buf_.data(), n_}; }

 private:
  enum class State { kHunting, kDleSeen, kInFrame, kDleInFrame, kCheck };
  bool store(uint8_t b);
  std::array<uint8_t, kReceiveBufferSize> buf_{};
  size_t n_ = 0;
  State state_ = State::kHunting;
};

// Judges a whole frame (as stored by the decoder) against the request sent
// to request_slot, and copies its message into `out`. By precedence: the
// status byte if not 0; 400 the reply belongs to another request; 380 the ETX
// is not where the length field puts it; 302 wrong check byte; else 0.
int32_t judge_serial_reply(std::span<const uint8_t> frame, std::span<const uint8_t> request, uint8_t request_slot,
                           Match match, Reply& out);

// Device side: splits a whole frame into slot and message and checks it.
struct SerialFrameInfo {
  uint8_t prefix = 0;
  uint8_t slot = 0;
  std::span<const uint8_t> message;
  bool check_ok = false;
  bool length_ok = false;  // ETX sits where the length field says
};
bool parse_serial_frame(std::span<const uint8_t> frame, SerialFrameInfo& info);

}  // namespace devlib

/*
 * Builds serial-line frames and takes them apart again. serial_encode makes the frame to send;
 * received bytes pass one at a time through SerialFrameDecoder, whose finished frame is judged as
 * a reply against its request or split by parse_serial_frame without one. Both directions follow
 * the same check rule: prefix, slot and message count once each, however often a DLE was sent.
 */
#include "devlib/common/serial_frame.h"

#include "devlib/common/result_codes.h"

namespace devlib {

uint8_t serial_check(std::span<const uint8_t> payload) {
  uint8_t x = 0;
  for (uint8_t b : payload) x ^= b;
  return static_cast<uint8_t>(x ^ kEtx);
}

std::vector<uint8_t> serial_encode(uint8_t slot, std::span<const uint8_t> message) {
  std::vector<uint8_t> f;
  // Worst case: every message byte doubled, plus 8 for DLE STX, prefix, a doubled slot 0x10, DLE
  // ETX and check.
  f.reserve(message.size() * 2 + 8);
  f.push_back(kDle);
  f.push_back(kStx);
  uint8_t x = 0;
  auto put = [&](uint8_t b) {
    x ^= b;
    f.push_back(b);
    if (b == kDle) f.push_back(kDle);
  };
  put(kFramePrefix);
  put(slot);
  for (uint8_t b : message) put(b);
  f.push_back(kDle);
  f.push_back(kEtx);
  // The check byte is not doubled even when it is 0x10; the decoder takes exactly one byte in
  // kCheck.
  f.push_back(static_cast<uint8_t>(x ^ kEtx));
  return f;
}

void SerialFrameDecoder::reset() {
  n_ = 0;
  state_ = State::kHunting;
}

bool SerialFrameDecoder::store(uint8_t b) {
  if (n_ >= buf_.size()) return false;
  buf_[n_++] = b;
  return true;
}

SerialFrameDecoder::Step SerialFrameDecoder::push(uint8_t b) {
  switch (state_) {
    case State::kHunting:
    case State::kDleSeen:
      if (b == kDle) {
        // A repeated DLE restarts the frame, so DLE DLE STX still opens one.
        n_ = 0;
        store(b);
        state_ = State::kDleSeen;
      } else if (b == kStx && state_ == State::kDleSeen) {
        store(b);
        state_ = State::kInFrame;
      } else {
        n_ = 0;
        state_ = State::kHunting;
      }
      return Step::kMore;
    case State::kInFrame:
      if (!store(b)) return Step::kOverflow;
      if (b == kDle) state_ = State::kDleInFrame;
      return Step::kMore;
    case State::kDleInFrame:
      if (b == kDle) {
        state_ = State::kInFrame;  // the stored DLE stands for the data byte
        return Step::kMore;
      }
      if (!store(b)) return Step::kOverflow;
      state_ = b == kEtx ? State::kCheck : State::kInFrame;
      return Step::kMore;
    case State::kCheck:
      if (!store(b)) return Step::kOverflow;
      // Only the state changes here: the bytes stay readable through frame() until the next push
      // or reset().
      state_ = State::kHunting;
      return Step::kDone;
  }
  return Step::kMore;
}

int32_t judge_serial_reply(std::span<const uint8_t> frame, std::span<const uint8_t> request, uint8_t request_slot,
                           Match match, Reply& out) {
  out.clear();
  // DLE STX 01 slot ... DLE ETX check: at least 7 bytes.
  if (frame.size() < 7) return rc::kBadLength;
  const size_t etx = frame.size() - 2;
  const size_t msg_begin = 4;
  const size_t msg_end = etx - 1;  // the closing DLE
  if (msg_end < msg_begin) return rc::kBadLength;
  const size_t msg_len = msg_end - msg_begin;
  out.assign(frame.subspan(msg_begin, msg_len), frame[3]);

  if (out.status() != 0) return out.status();
  if (!serial_reply_belongs(request, request_slot, out.view(), out.slot, match)) return rc::kNotMine;
  // A length field of 18 means a 22-byte message and ETX at index 27. The size test comes first
  // because the length field sits in message bytes 2 and 3.
  if (msg_len < 4 || etx != static_cast<size_t>(out.length_field()) + 9) return rc::kBadLength;
  if (serial_check(frame.subspan(2, msg_end - 2)) != frame[etx + 1]) return rc::kBadCheck;
  return 0;
}

bool parse_serial_frame(std::span<const uint8_t> frame, SerialFrameInfo& info) {
  info = {};
  if (frame.size() < 7) return false;
  const size_t etx = frame.size() - 2;
  info.prefix = frame[2];
  info.slot = frame[3];
  // A view into frame, so it is valid only while the caller's bytes are.
  info.message = frame.subspan(4, etx - 1 - 4);
  info.check_ok = serial_check(frame.subspan(2, etx - 1 - 2)) == frame[etx + 1];
  info.length_ok = info.message.size() >= 4 && etx == static_cast<size_t>(get_be16(&info.message[2])) + 9;
  return true;
}

}  // namespace devlib

#include "devlib/common/lan_frame.h"

#include <algorithm>

#include "devlib/common/result_codes.h"

namespace devlib {

uint16_t lan_sum(std::span<const uint8_t> message) {
  uint32_t sum = 0;
  for (size_t i = 2; i < message.size(); i += 2) {
    uint32_t lo = message[i];
    uint32_t hi = i + 1 < message.size() ? message[i + 1] : 0;
    sum += lo | (hi << 8);
  }
  return static_cast<uint16_t>(sum);
}

std::vector<uint8_t> lan_encode(std::span<const uint8_t> message) {
  std::vector<uint8_t> f(message.begin(), message.end());
  if (f.size() % 2) f.push_back(0x00);
  uint16_t s = lan_sum(message);
  f.push_back(static_cast<uint8_t>(s));
  f.push_back(static_cast<uint8_t>(s >> 8));
  return f;
}

void LanFrameDecoder::reset() { *this = LanFrameDecoder(); }

size_t LanFrameDecoder::total() const { return 4 + length_ + (length_ % 2) + 2; }

size_t LanFrameDecoder::needed() const {
  if (!header_) return 4 - taken_;
  return total() - taken_;
}

size_t LanFrameDecoder::feed(std::span<const uint8_t> bytes) {
  size_t used = 0;
  while (used < bytes.size() && needed() > 0) {
    const uint8_t b = bytes[used++];
    const size_t pos = taken_++;
    if (!header_) {
      buf_[pos] = b;
      if (taken_ == 4) {
        header_ = true;
        length_ = get_be16(&buf_[2]);
        oversize_ = 4 + length_ > buf_.size();
        sum_ = get_le16(&buf_[2]);
      }
      continue;
    }
    const size_t body_end = 4 + length_ + (length_ % 2);
    if (pos < body_end) {
      if (pos < 4 + length_ && !oversize_) buf_[pos] = b;
      if ((pos - 4) % 2 == 0) {
        odd_ = b;
      } else {
        sum_ = static_cast<uint16_t>(sum_ + (odd_ | (b << 8)));
      }
    } else if (pos == body_end) {
      received_sum_ = b;
    } else {
      received_sum_ = static_cast<uint16_t>(received_sum_ | (b << 8));
    }
  }
  return used;
}

bool LanFrameDecoder::sum_ok() const { return done() && sum_ == received_sum_; }

std::span<const uint8_t> LanFrameDecoder::message() const {
  if (!done() || oversize_) return {};
  return {buf_.data(), 4 + length_};
}

int32_t judge_lan_reply(const LanFrameDecoder& frame, std::span<const uint8_t> request, Match match, Reply& out) {
  out.clear();
  if (!frame.done()) return rc::kReadFailed;
  if (frame.oversize()) {
    // Judge what can be judged from the header alone; the rest was not kept.
    return rc::kBadLength;
  }
  auto msg = frame.message();
  std::copy(msg.begin(), msg.end(), out.buf.begin());
  out.size = msg.size();
  if (out.status() != 0) return out.status();
  if (!lan_reply_belongs(request, out.view(), match)) return rc::kNotMine;
  if (!frame.sum_ok()) return rc::kBadCheck;
  return 0;
}

}  // namespace devlib

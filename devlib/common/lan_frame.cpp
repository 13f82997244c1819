#include "devlib/common/lan_frame.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "devlib/common/result_codes.h"

namespace devlib {

namespace {

// Sum of the little-endian words of p[0..2 * words), modulo 2^16. A reply's
// body is summed here, so eight bytes go at a time where the host is
// little-endian: two 32-bit lanes of word pairs, which cannot overflow for
// any frame (at most 32,768 words, each below 2^16).
uint16_t sum_words(const uint8_t* p, size_t words) {
  uint32_t sum = 0;
  size_t i = 0;
  const size_t n = 2 * words;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kLanes = 0x0000FFFF0000FFFFull;
    uint64_t lanes = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t x;
      std::memcpy(&x, p + i, 8);
      lanes += (x & kLanes) + ((x >> 16) & kLanes);
    }
    sum = static_cast<uint32_t>(lanes) + static_cast<uint32_t>(lanes >> 32);
  }
  for (; i < n; i += 2) sum += static_cast<uint32_t>(p[i] | (p[i + 1] << 8));
  return static_cast<uint16_t>(sum);
}

}  // namespace

uint16_t lan_sum(std::span<const uint8_t> message) {
  if (message.size() <= 2) return 0;
  const size_t body = message.size() - 2;
  uint16_t sum = sum_words(message.data() + 2, body / 2);
  if (body % 2) sum = static_cast<uint16_t>(sum + message.back());  // with a 0x00 pad as its high byte
  return sum;
}

std::vector<uint8_t> lan_encode(std::span<const uint8_t> message) {
  std::vector<uint8_t> f(message.begin(), message.end());
  if (f.size() % 2) f.push_back(0x00);
  uint16_t s = lan_sum(message);
  f.push_back(static_cast<uint8_t>(s));
  f.push_back(static_cast<uint8_t>(s >> 8));
  return f;
}

void LanFrameDecoder::reset() {
  // Field by field: the buffer's old bytes are never read again (message()
  // spans only bytes of the new frame), so it is not cleared.
  taken_ = 0;
  length_ = 0;
  header_ = false;
  oversize_ = false;
  sum_ = 0;
  received_sum_ = 0;
  odd_ = 0;
}

size_t LanFrameDecoder::total() const { return 4 + length_ + (length_ % 2) + 2; }

size_t LanFrameDecoder::needed() const {
  if (!header_) return 4 - taken_;
  return total() - taken_;
}

size_t LanFrameDecoder::feed(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  // Header: the four bytes that give the length.
  while (!header_ && left > 0) {
    buf_[taken_++] = *p++;
    --left;
    if (taken_ == 4) {
      header_ = true;
      length_ = get_be16(&buf_[2]);
      oversize_ = 4 + length_ > buf_.size();
      sum_ = get_le16(&buf_[2]);
    }
  }
  if (!header_) return bytes.size() - left;
  // Body and pad, in one block: stored (up to the message's end, when it
  // fits) and summed as little-endian words counted from [4].
  const size_t body_end = 4 + length_ + (length_ % 2);
  if (taken_ < body_end && left > 0) {
    const size_t n = std::min(left, body_end - taken_);
    if (!oversize_) {
      const size_t store_end = std::min(taken_ + n, 4 + length_);
      if (store_end > taken_) std::copy(p, p + (store_end - taken_), buf_.begin() + static_cast<ptrdiff_t>(taken_));
    }
    size_t i = 0;
    uint32_t sum = sum_;
    if ((taken_ - 4) % 2 == 1) sum += static_cast<uint32_t>(odd_ | (p[i++] << 8));  // the high byte of a word
    sum += sum_words(p + i, (n - i) / 2);
    i += (n - i) / 2 * 2;
    if (i < n) odd_ = p[i];  // the low byte of a word still open
    sum_ = static_cast<uint16_t>(sum);
    taken_ += n;
    p += n;
    left -= n;
  }
  // The received sum, low byte first.
  while (left > 0 && taken_ < total()) {
    const uint8_t b = *p++;
    --left;
    if (taken_++ == body_end)
      received_sum_ = b;
    else
      received_sum_ = static_cast<uint16_t>(received_sum_ | (b << 8));
  }
  return bytes.size() - left;
}

bool LanFrameDecoder::sum_ok() const { return done() && sum_ == received_sum_; }

std::span<const uint8_t> LanFrameDecoder::message() const {
  if (!done() || oversize_) return {};
  return {buf_.data(), 4 + length_};
}

int32_t judge_lan_reply(const LanFrameDecoder& frame, std::span<const uint8_t> request, Match match, Reply& out) {
  if (!frame.done() || frame.oversize()) {
    // An oversize frame is judged by its header alone; the rest was not kept.
    out.clear();
    return frame.done() ? rc::kBadLength : rc::kReadFailed;
  }
  out.assign(frame.message());
  if (out.status() != 0) return out.status();
  if (!lan_reply_belongs(request, out.view(), match)) return rc::kNotMine;
  if (!frame.sum_ok()) return rc::kBadCheck;
  return 0;
}

}  // namespace devlib

/*
 * Packs and unpacks numbered block messages and does the arithmetic of the key agreement. Building
 * and parsing share one fixed 22-byte header, whose length field counts everything after its first
 * four bytes. For a key, the secret is drawn first, its public value is sent, and the same secret
 * is then combined with the device's answer.
 */
#include "devlib/common/ed_block.h"

#include <algorithm>

#include "devlib/common/device_constants.h"

namespace devlib {

std::vector<uint8_t> ed_make(uint8_t sub, uint16_t total, uint16_t number, uint8_t p1, uint8_t p2,
                             const uint8_t* data, size_t n) {
  if (!data) n = 0;
  n = std::min(n, kEdMaxData);
  std::vector<uint8_t> m(kEdHeaderSize + n, 0);
  // The 18 is the 22-byte header less its first four bytes: 2,048 data bytes give 2066, sent as 08
  // 12.
  const size_t length = n + 18;
  m[0] = 0x80;
  m[1] = 0xB1;
  m[2] = static_cast<uint8_t>(length >> 8);
  m[3] = static_cast<uint8_t>(length);
  m[4] = kEdCode;
  m[8] = p1;
  m[9] = p2;
  m[16] = sub;
  m[18] = static_cast<uint8_t>(total >> 8);
  m[19] = static_cast<uint8_t>(total);
  m[20] = static_cast<uint8_t>(number >> 8);
  m[21] = static_cast<uint8_t>(number);
  if (n) std::copy_n(data, n, m.begin() + kEdHeaderSize);
  return m;
}

bool ed_parse_reply(const uint8_t* msg, size_t n, EdReply& out) {
  out = EdReply{};
  if (!msg || n < kEdHeaderSize) return false;
  const size_t length = static_cast<size_t>(msg[2] << 8 | msg[3]);
  if (length < 18) return false;
  const size_t data_len = length - 18;
  // Received bytes beyond the declared data, such as a pad byte, are accepted and left out of
  // data_len.
  if (data_len > kEdMaxData || kEdHeaderSize + data_len > n) return false;
  out.sub = msg[16];
  out.total = static_cast<uint16_t>(msg[18] << 8 | msg[19]);
  out.number = static_cast<uint16_t>(msg[20] << 8 | msg[21]);
  out.data = msg + kEdHeaderSize;
  out.data_len = data_len;
  return true;
}

uint64_t ed_key_secret(std::random_device& rng) {
  std::uniform_int_distribution<uint32_t> draw(0, kKeyDrawLimit);
  for (;;) {
    const uint64_t r = uint64_t{draw(rng)} * kKeyMultiplier;
    // Draws up to 13458 are rejected (13458 * 743 = 9999294); 13459 gives 10000037, the smallest
    // secret, whose public value is 46.
    if (r > kKeyBound) return r;
  }
}

uint32_t ed_key_public(uint64_t secret) { return static_cast<uint32_t>(secret % kKeyModulus); }

uint32_t ed_key_agreed(uint64_t secret, uint32_t device_answer) {
  return static_cast<uint32_t>((secret * device_answer) % kKeyModulus);
}

}  // namespace devlib

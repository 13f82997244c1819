// ED block messages: the request code that moves files and small values
// between a Zengin board and the PC in numbered blocks of up to 2,048 bytes.
//
// Layout (big-endian): [0..1] 80 B1, [2..3] length = data + 18, [4] ED,
// [8] p1, [9] p2, [12] status (reply), [16] sub-command, [18..19] total number
// of blocks, [20..21] this block's number (from 1), data from [22].
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace devlib {

inline constexpr uint8_t kEdCode = 0xED;
inline constexpr size_t kEdHeaderSize = 22;
inline constexpr size_t kEdMaxData = 2048;

// Sub-commands (decimal on the wire).
inline constexpr uint8_t kEdPackageSend = 4;
inline constexpr uint8_t kEdPackageReceive = 5;
inline constexpr uint8_t kEdKeyAgreement = 7;
inline constexpr uint8_t kEdJournalSend = 8;
inline constexpr uint8_t kEdJournalRequest = 9;
inline constexpr uint8_t kEdJournalReceive = 10;
inline constexpr uint8_t kEdMaintenanceReceive = 11;

// Builds an ED message of 22 + n bytes (no pad byte; the link adds it where
// it pads). n above 2,048 is cut to 2,048.
std::vector<uint8_t> ed_make(uint8_t sub, uint16_t total, uint16_t number, uint8_t p1, uint8_t p2,
                             const uint8_t* data = nullptr, size_t n = 0);

// A decoded ED reply. data points into the caller's bytes.
struct EdReply {
  uint8_t sub = 0;
  uint16_t total = 0;
  uint16_t number = 0;
  const uint8_t* data = nullptr;
  size_t data_len = 0;
};

// Decodes an ED reply of n received bytes. False (malformed) when it is
// shorter than 22 bytes, its length field is below 18, or the data it
// declares (length - 18 bytes, at most 2,048) was not all received.
bool ed_parse_reply(const uint8_t* msg, size_t n, EdReply& out);

// Key agreement. The PC's secret R and the 4 bytes it sends.
uint64_t ed_key_secret(std::random_device& rng);
uint32_t ed_key_public(uint64_t secret);
// The agreed key from the secret and the device's answer B.
uint32_t ed_key_agreed(uint64_t secret, uint32_t device_answer);

}  // namespace devlib

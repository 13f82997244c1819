// Error-log entries and version texts as the maintenance reads deliver them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devlib {

inline constexpr size_t kErrorLogEntrySize = 60;
// The maintenance record keeps this many entries; more are not stored.
inline constexpr size_t kErrorLogMaxEntries = 455;

// Largest length field of an F6 reply that is taken as it is; above it the
// list's end is taken from the bytes received instead.
inline constexpr size_t kErrorLogLengthLimitSerial = 3050;
inline constexpr size_t kErrorLogLengthLimitLan = 2050;

// Parses the entries of an F6 reply (msg, n bytes received from byte 0) into
// out (room for kErrorLogMaxEntries entries of 60 bytes). With L the length
// field (or n - 4 when L is above length_limit), entries start at byte 16 and
// are taken while an entry starts below L - 12 and its 16 bytes were
// received; each entry advances 16 + 2e bytes and keeps at most 20 of its
// data bytes (fewer when the reply ends inside them). Returns the number
// stored.
size_t errorlog_parse(const uint8_t* msg, size_t n, uint8_t* out, size_t length_limit);

// BCD byte to its value: high nibble x 10 + low nibble.
inline uint32_t bcd_value(uint8_t b) { return (b >> 4) * 10u + (b & 15u); }

inline constexpr size_t kVersionInfoSize = 144;
inline constexpr size_t kVersionText = 9;
// Segments of the four version blocks, in the order of the texts.
inline constexpr uint16_t kVersionSegments[4] = {0xF7F0, 0xB7F0, 0xFFF0, 0xBFF0};

// Fills the four texts of version block k (0..3) from the block's bytes
// (at least 32).
void version_fill(const uint8_t* block, size_t n, int k, uint8_t* info);

}  // namespace devlib

// The device's history ring (100 entries of 56 bytes behind a 32-byte header
// at 3000:3A00) turned into HistoryRecords, newest first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devlib {

inline constexpr uint16_t kHistorySegment = 0x3000;
inline constexpr uint16_t kHistoryFirst = 0x3A00;
inline constexpr size_t kHistoryHeaderSize = 32;
inline constexpr size_t kHistoryEntrySize = 56;
inline constexpr size_t kHistoryEntries = 100;
inline constexpr size_t kHistoryImageSize = kHistoryHeaderSize + kHistoryEntries * kHistoryEntrySize;  // 5,632
inline constexpr size_t kHistoryRecordSize = 88;

// Number of ring entries written before the write position in the header,
// bounded to 0..100 whatever the header holds.
size_t history_entries_before(const uint8_t* image);

// Converts one 56-byte device entry into an 88-byte HistoryRecord; bytes 86
// and 87 of the record are left as they are.
void history_record(const uint8_t* entry, uint8_t* record);

// Fills 100 records (100 x 88 bytes at out) from the 5,632-byte image read at
// 3A00: the entries before the write position newest first, then the rest
// from the ring's end.
void history_linearise(const uint8_t* image, uint8_t* out);

}  // namespace devlib

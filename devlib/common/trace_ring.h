// Line-trace rings as the device reports them (F1 reply), turned into the
// linear TraceBlock that the maintenance window stores.
//
// The reply carries, from its byte 24, an image of the trace area: a header of
// H bytes and a ring of records of R bytes. S and E (reply [20..21], [22..23],
// big-endian) are the device addresses of the area's start and of the ring's
// last byte; P (the area's first two bytes, little-endian) is the write
// position. H, R and how P is read depend on the board kind and trace kind.
// Every position is checked against the bytes actually received before use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace devlib {

inline constexpr size_t kTraceBlockSize = 2084;
inline constexpr size_t kTraceRecordsSize = 2048;
inline constexpr size_t kTraceHeaderCopy = 32;
inline constexpr size_t kTraceMaxReplyLength = 2068;  // length field
inline constexpr int kTraceMaxBoardKind = 7;

// Builds the TraceBlock (kTraceBlockSize bytes at out) from one whole reply
// message (msg, n bytes from its byte 0). Returns 0, 363 for a board kind
// outside 0..7, or 380 when the reply is too short or its length field is
// above 2,068, or when S and E do not describe a ring inside the received
// trace area. On failure out is left unchanged.
int trace_linearise(const uint8_t* msg, size_t n, int slot, int board_kind, int trace_kind,
                    uint8_t* out);

}  // namespace devlib

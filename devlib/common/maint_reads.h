// Maintenance reads, written once over the link: error log, line traces,
// history, program versions and operating time of one slot.
//
// None of them raises the serial line: the caller brackets the reads with
// StartCom and EndCom. Every function returns 0 or its base plus a low code or
// the device's status byte; argument errors come before any traffic. A
// failure leaves the caller's buffers as they were.
#pragma once

#include <cstdint>

#include "devlib/common/link.h"

namespace devlib {

// F6: fills up to 455 ErrorLogEntry records (60 bytes each) and their count.
// A received reply that fails only the length check is taken as it is; a
// frame refused for its size is 3380. 3000 + code.
int32_t get_error_log(Link& link, int32_t slot, int32_t* count, uint8_t* entries);
// F1: one trace ring as a 2,084-byte TraceBlock. The channel is not sent.
// 3500 + code; 3863 for a board kind outside 0..7; 3880 for a reply above
// 2,068 bytes or a ring that does not lie inside the reply.
int32_t get_trace(Link& link, int32_t slot, int32_t channel, uint8_t* block, int32_t board_kind,
                  int32_t trace_kind);
// History ring: 100 HistoryRecords (88 bytes each) newest first; count = 100.
// 4000 + code.
int32_t get_history(Link& link, int32_t slot, int32_t* count, uint8_t* records);
// The four version blocks as a 144-byte VersionInfo. 4500 + code.
int32_t get_ver(Link& link, int32_t slot, uint8_t* info);
// Operating time: the 4 bytes at 3000:39B0, unchanged. 4000 + code.
int32_t get_kado_time(Link& link, int32_t slot, uint8_t* out);

}  // namespace devlib

// Control and status exports: reset, self-diagnosis, table initialisation,
// status record, loopback test, protocol class of a slot, extension-area
// check. Each returns 0 or its base plus a low code or status byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devlib/common/link.h"

namespace devlib {

inline constexpr size_t kStatusRecordSize = 72;

int32_t kob_reset(Link& link, int32_t slot);                   // FB, no reply; 7500
int32_t exec_diag(Link& link, int32_t slot, int32_t test);     // E2, no reply; 9000 (slot -1: whole device)
int32_t init_tbl(Link& link, int32_t slot);                    // E3, no reply; 9500
int32_t get_status(Link& link, int32_t slot, uint8_t* record); // E1 into 72 bytes; 10000

// Loopback test to the peer address (4 integers); 6 MAC bytes to the caller.
// The caller holds the line. 12000; 12370 when the peer's network is not in
// the NAC table (no test is sent).
int32_t exec_loopback(Link& link, int32_t slot, const int32_t* peer, uint8_t* mac);
// Reads MAC and NAC table and remembers slot and peer for exec_loopback2.
int32_t set_loopback(Link& link, int32_t slot, const int32_t* peer, uint8_t* mac);
// Repeats the test for what set_loopback remembered; 12370 when the peer's
// network is not in that table or nothing is remembered (no set_loopback
// yet, or its reads failed).
int32_t exec_loopback2(Link& link);

// Protocol class of the first setup block (0..3). 10500.
int32_t get_protocol(Link& link, int32_t slot, int32_t* out);
int32_t protocol_class(const uint8_t* block);

// E5: the answer byte goes into the first byte of *answer (the other bytes
// are kept); the caller holds the line. 5000.
int32_t ext_area_check(Link& link, int32_t slot, int32_t* answer);

// Fills the 72-byte status record from an E1 reply message of at least 60 bytes.
void fill_status_record(const uint8_t* reply, uint8_t* record);

}  // namespace devlib

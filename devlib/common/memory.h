// Memory and program exports, written once over the link, and the memory
// read and write steps that the other command exports use.
//
// Every function returns a result value: 0, or its base plus a low code or
// the device's status byte. Argument errors are returned before any traffic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "devlib/common/link.h"

namespace devlib {

// ---- steps (low codes, no base) --------------------------------------------

// Reads count bytes from module:segment:first into out; the reply must hold
// exactly count bytes (380). wait: kShort for every read.
int32_t read_mem(Link& link, int32_t slot, uint8_t module, uint16_t segment, uint16_t first, size_t count,
                 uint8_t* out);
// Memory write (F9, flag 0x00). kShort: by first offset and count; kLong: by
// first and last offset (the serial line waits 500 ms before it).
int32_t write_mem(Link& link, int32_t slot, uint8_t module, uint16_t segment, uint16_t first,
                  std::span<const uint8_t> data, SendWait wait = SendWait::kShort);

// ---- storage-dump expansion -------------------------------------------------

// Expands the device's storage-dump data into out (at most cap bytes):
// 0x1B 0x1B is one 0x1B; 0x1B c d f with c >= 0x80 is (c & 0x0F) * 256 + d
// copies of f; 0x1B before another byte below 0x80 is dropped; any other
// byte stands for itself. Expansion stops when out is full; an escape cut
// off by the end of the data ends it. Returns the bytes written.
size_t sdump_expand(std::span<const uint8_t> in, uint8_t* out, size_t cap);

inline constexpr int32_t kSDumpMaxCount = 4096;
inline constexpr int32_t kSDumpReadLimit = 3596;
inline constexpr size_t kSDumpWorkArea = 8192;
inline constexpr int32_t kSDumpEnd = -1;

// ---- exports -----------------------------------------------------------------

// Program write (F9 flag 0xFF, module 0); the caller holds the line. 5000.
int32_t set_program(Link& link, int32_t slot, int32_t segment, int32_t offset, int32_t count, const uint8_t* data);
// Memory read into out (module 0); the caller holds the line. 5500.
int32_t get_program(Link& link, int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out);
// Memory read of the caller's module (1 is sent as 2); brackets the line. 6000.
int32_t mem_dump(Link& link, int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                 uint8_t* out);
// Memory write of the caller's module 0..2; brackets the line. 6500.
int32_t mem_patch(Link& link, int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                  const uint8_t* data);
// Storage dump: reads count (at most 3,596 of up to 4,096) bytes' worth of
// compressed data and writes count bytes of its expansion to out. 0; -1 when
// the device has nothing more (0xB7 0xF0 at reply [18..19]); 7000 + code.
int32_t mem_sdump(Link& link, int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out);
// Flash clear (FE); mode 0 or 1 (the LAN accepts 0 only). 500 + code.
int32_t f_rom_clear(Link& link, int32_t slot, int32_t mode);
// Eight reads of 2,048 bytes from 3000:5000..8800 into a 16,384-byte out. 6000.
int32_t get_error_log_mem_dump(Link& link, uint8_t* out);

inline constexpr size_t kErrorLogDumpSize = 16384;

}  // namespace devlib

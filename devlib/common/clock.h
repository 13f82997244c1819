// Clock exports: the slot's real-time clock, kept by the device as six BCD
// bytes YY MM DD hh mm ss at 3000:0005.
#pragma once

#include <array>
#include <cstdint>

#include "devlib/common/link.h"

namespace devlib {

inline constexpr uint16_t kClockOff = 0x0005;

// time: hour, minute, second; date: year (two digits), month, day.
// Reads the clock. 2500 + code.
int32_t get_kob_time(Link& link, int32_t slot, int32_t* time, int32_t* date);
// Sets the clock (F3, no reply). 2000 + code.
int32_t set_kob_time(Link& link, int32_t slot, const int32_t* time, const int32_t* date);

// The twelve digits of F3: each value taken modulo 100, then tens and units.
std::array<uint8_t, 12> clock_digits(const int32_t* time, const int32_t* date);
// One BCD byte as a number (high nibble x 10 + low nibble).
int32_t from_bcd(uint8_t b);

}  // namespace devlib

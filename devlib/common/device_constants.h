// Fixed values of the device protocol that both device-access libraries and
// the device simulator share. Each value lives here and nowhere else.
//
// The values below are chosen here; they must be confirmed against a real
// device before the libraries are used with one.
#pragma once

#include <cstdint>

namespace devlib {

// Guard bytes of the flash-clear request: the device clears its flash only
// when the request carries these three bytes.
inline constexpr uint8_t kFlashClearGuard[3] = {0x5A, 0xA5, 0x3C};

// Journal cipher-key agreement (ED sub-command 7). The PC draws values from
// [0, kKeyDrawLimit], multiplies each by kKeyMultiplier until the product R
// exceeds kKeyBound, sends R modulo kKeyModulus and keeps
// (R * B) modulo kKeyModulus as the key, B being the device's answer.
inline constexpr uint32_t kKeyMultiplier = 743;
inline constexpr uint32_t kKeyBound = 9999991;
inline constexpr uint32_t kKeyModulus = 9999991;
// Largest value of one draw: the range of the generator the device's peer
// software always used. Keeps R * B inside 64 bits.
inline constexpr uint32_t kKeyDrawLimit = 32767;

}  // namespace devlib

// The device's per-slot password and command lock, changed and queried over
// the LAN with one caller-built request.
//
// Principles of operation
//   `SendSecurityRequest` builds the 52-byte request (80 B1, length 00 30,
//   request code E6, eleven zero bytes, kind, lock bits, the two text lengths
//   and two 16-byte text fields), sends it to the slot over its own LAN
//   connection and keeps the first 18 bytes of the reply; byte 17 of the reply
//   holds the device's lock bits. Texts are CP932 bytes, cut to their first 15
//   bytes, so the last byte of each field is always 0. Nothing is shown here:
//   the security dialog turns the result into its own text.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/services/device_api.h"

namespace kiptel {

inline constexpr std::size_t kSecurityRequestSize = 52;
inline constexpr std::size_t kSecurityReplyKept = 18;
inline constexpr std::size_t kSecurityTextMax = 15;

// Request kinds (the security dialog's button index + 1).
inline constexpr std::uint8_t kSecurityPassword = 1;   // text 1 old, text 2 new password
inline constexpr std::uint8_t kSecurityLock = 2;       // text 1 password; lock bits sent
inline constexpr std::uint8_t kSecurityUnlock = 3;     // text 1 password
inline constexpr std::uint8_t kSecurityQuery = 4;      // no texts

// The request bytes; lock bits are sent for kind 2 only.
std::array<std::uint8_t, kSecurityRequestSize> BuildSecurityRequest(std::uint8_t kind, std::uint8_t lockBits,
                                                                    const std::string& text1,
                                                                    const std::string& text2);

// Each byte as two upper-case hexadecimal digits and one blank.
std::string HexDumpBytes(const std::uint8_t* data, std::size_t n);

// Sends one request of `kind` to `slot` (its LAN address from the ini
// settings). Returns StartLan's result when it fails (nothing sent),
// LSendReq's when it fails (the connection closed), otherwise EndLan's; when
// all succeeded `lockBits` becomes reply byte 17. In every case `text1` is
// replaced by the dump of the 52 request bytes and `text2` by the dump of the
// 18 kept reply bytes (zeros where no reply came). `device` null: 399.
std::int32_t SendSecurityRequest(DeviceApi* device, const LanAddr& addr, std::int16_t slot, std::uint8_t kind,
                                 std::uint8_t& lockBits, std::string& text1, std::string& text2);
// The same over Device() and App()'s slot address.
std::int32_t SendSecurityRequest(std::int16_t slot, std::uint8_t kind, std::uint8_t& lockBits, std::string& text1,
                                 std::string& text2);

}  // namespace kiptel

// Security request of one slot; see security.h.
#include "app/setupdata/security.h"

#include <algorithm>
#include <cstdio>

#include "app/services/appstate.h"
#include "app/services/textutil.h"
#include "platform/wipe.h"

namespace kiptel {

namespace {

// Leaves the rest of the field as the caller's zero fill. A 20-byte text with lenAt 18 and fieldAt
// 20 gives length byte 15 and fills bytes 20 to 34; byte 35 stays 0.
void PutText(std::array<std::uint8_t, kSecurityRequestSize>& req, std::size_t lenAt, std::size_t fieldAt,
             const std::string& text) {
  const std::size_t n = std::min(text.size(), kSecurityTextMax);
  req[lenAt] = static_cast<std::uint8_t>(n);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), n, req.begin() + static_cast<std::ptrdiff_t>(fieldAt));
}

}  // namespace

std::array<std::uint8_t, kSecurityRequestSize> BuildSecurityRequest(std::uint8_t kind, std::uint8_t lockBits,
                                                                    const std::string& text1,
                                                                    const std::string& text2) {
  // The zero fill matters: bytes 5 to 15 and the unused ends of both text fields are not written
  // again.
  std::array<std::uint8_t, kSecurityRequestSize> req{};
  req[0] = 0x80;
  req[1] = 0xB1;
  req[2] = 0x00;
  // 0x30 is 48, the 52 bytes less the four up to here, so it has to follow any change of
  // kSecurityRequestSize.
  req[3] = 0x30;  // bytes after the length field
  req[4] = 0xE6;
  req[16] = kind;
  req[17] = kind == kSecurityLock ? lockBits : 0;
  PutText(req, 18, 20, text1);
  PutText(req, 19, 36, text2);
  return req;
}

std::string HexDumpBytes(const std::uint8_t* data, std::size_t n) {
  std::string out;
  out.reserve(n * 3);
  for (std::size_t k = 0; k < n; ++k) {
    AppendHex(out, data[k], 2);
    out += ' ';
  }
  return out;
}

std::int32_t SendSecurityRequest(DeviceApi* device, const LanAddr& addr, std::int16_t slot, std::uint8_t kind,
                                 std::uint8_t& lockBits, std::string& text1, std::string& text2) {
  auto req = BuildSecurityRequest(kind, lockBits, text1, text2);
  std::array<std::uint8_t, kSecurityReplyKept> reply{};
  std::int32_t result = kDeviceApiUnavailable;
  if (device) {
    result = device->StartLan(addr);
    if (result == 0) {
      result = device->LSendReq(req, reply);
      if (result != 0) {
        // EndLan's result is dropped here so that the caller gets the send error.
        device->EndLan(slot);
      } else {
        result = device->EndLan(slot);
        // Byte 17 is the last one kept. It is taken only after a successful close, so a failure
        // leaves the caller's lock bits as they were.
        if (result == 0) lockBits = reply[17];
      }
    }
  }
  // Both strings were inputs to the request, so they can be overwritten only once it is built.
  text1 = HexDumpBytes(req.data(), req.size());
  text2 = HexDumpBytes(reply.data(), reply.size());
  WipeSecret(req.data(), req.size());
  return result;
}

std::int32_t SendSecurityRequest(std::int16_t slot, std::uint8_t kind, std::uint8_t& lockBits, std::string& text1,
                                 std::string& text2) {
  // A slot outside the table gets a default-constructed address instead of a bad index; the
  // request is still attempted with it.
  const LanAddr addr = slot >= 0 && slot < kAppSlots ? App().ini.SlotLanAddr[static_cast<std::size_t>(slot)] : LanAddr{};
  return SendSecurityRequest(Device(), addr, slot, kind, lockBits, text1, text2);
}

}  // namespace kiptel

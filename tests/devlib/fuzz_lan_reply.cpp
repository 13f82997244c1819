// LAN reply decoding: any byte stream cut into frames by the decoder and
// judged against a status request.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "devlib/common/device_message.h"
#include "devlib/common/lan_frame.h"
#include "devlib/common/link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace devlib;
  static const DeviceMessage request = make_status_request(kLanProfile, 3);
  static Reply reply;
  LanFrameDecoder decoder;
  size_t pos = 0;
  // The first byte picks the chunk size, so both whole and split reads run.
  const size_t chunk = size ? (data[0] % 7) + 1 : 1;
  while (pos < size) {
    size_t want = std::min({chunk, decoder.needed(), size - pos});
    pos += decoder.feed({data + pos, want});
    if (decoder.done()) {
      (void)judge_lan_reply(decoder, request.view(), Match::kStandard, reply);
      decoder.reset();
    }
  }
  return 0;
}

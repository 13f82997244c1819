// Serial reply decoding: any byte stream through the receive state machine
// and the verdict, against a memory-read request.
#include <cstddef>
#include <cstdint>

#include "devlib/common/device_message.h"
#include "devlib/common/link.h"
#include "devlib/common/serial_frame.h"

// Pushes the input into one serial decoder byte by byte and judges each completed frame as a reply
// to a fixed read sent to slot 2. An overflow resets the decoder and the rest of the input still
// runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace devlib;
  static const DeviceMessage request = make_mem_read(kSerialProfile, 0, 0x3000, 0x0010, 0x001F);
  static Reply reply;
  SerialFrameDecoder decoder;
  for (size_t i = 0; i < size; ++i) {
    switch (decoder.push(data[i])) {
      case SerialFrameDecoder::Step::kMore:
        break;
      case SerialFrameDecoder::Step::kOverflow:
        decoder.reset();
        break;
      case SerialFrameDecoder::Step::kDone: {
        int32_t rc = judge_serial_reply(decoder.frame(), request.view(), 2, Match::kStandard, reply);
        // Offsets 0x0010 to 0x001F are both included, hence 16 bytes; the count matters only for
        // an accepted reply.
        if (rc == 0) (void)check_read_count(reply, 16);
        SerialFrameInfo info;
        (void)parse_serial_frame(decoder.frame(), info);
        break;
      }
    }
  }
  return 0;
}

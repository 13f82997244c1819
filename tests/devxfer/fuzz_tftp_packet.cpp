// Any datagram through the TFTP packet parser, and the announcement parser.
#include <cstddef>
#include <cstdint>

#include "devlib/common/tftp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  devlib::TftpPacket p;
  if (devlib::tftp_parse(data, size, p) && p.opcode == devlib::kTftpData && p.data_len) {
    volatile uint8_t last = p.data[p.data_len - 1];
    (void)last;
  }
  devlib::TftpAnnouncement a;
  devlib::tftp_parse_announcement(data, size, a);
  return 0;
}

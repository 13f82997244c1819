// Any reply through the ED reply parser and the error-log entry parser.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devlib/common/ed_block.h"
#include "devlib/common/maint_records.h"

// Feeds arbitrary bytes to the ED reply parser and then, under both length limits, to the
// error-log parser, which writes into one reused buffer of the maximum size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  devlib::EdReply r;
  if (devlib::ed_parse_reply(data, size, r) && r.data_len) {
    // The volatile read forces a real access to the last byte the parser vouched for.
    volatile uint8_t last = r.data[r.data_len - 1];
    (void)last;
  }
  static std::vector<uint8_t> entries(devlib::kErrorLogMaxEntries * devlib::kErrorLogEntrySize);
  devlib::errorlog_parse(data, size, entries.data(), devlib::kErrorLogLengthLimitSerial);
  devlib::errorlog_parse(data, size, entries.data(), devlib::kErrorLogLengthLimitLan);
  return 0;
}

/*
 * Builds the request messages as byte vectors and decides whether a received message answers a
 * given request. Each template starts from the 16-byte header made by the constructor, appends its
 * parameters and calls finish() to bring the length field up to date. The link profile settles the
 * differences between the two kinds of device, such as filler, clock digits and flash-clear form.
 * The matching functions compare the reply with the very bytes the templates wrote, so a changed
 * parameter position must be changed in both places.
 */
#include "devlib/common/device_message.h"

#include "devlib/common/device_constants.h"
#include "devlib/common/link.h"

namespace devlib {

DeviceMessage::DeviceMessage(const LinkProfile& profile, uint8_t code) : bytes_(kHeaderSize, 0) {
  bytes_[0] = 0x80;
  bytes_[1] = 0xB1;
  bytes_[4] = code;
  // Byte 5 stays 0 from the vector's initial fill except for these two codes under a profile that
  // asks for 0xFF.
  if (profile.ff_in_clock_and_reset && (code == req::kSetClock || code == req::kReset)) bytes_[5] = 0xFF;
  uint8_t filler = profile.filler;
  if (profile.kind == LinkKind::kSerial && code == req::kExtAreaCheck) filler = 0x00;
  for (size_t i = 6; i < kHeaderSize; ++i) bytes_[i] = filler;
  // Sets the length to 12 at once, so a message without parameters, such as the extended-area
  // check, is complete as constructed.
  finish();
}

DeviceMessage& DeviceMessage::u8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

DeviceMessage& DeviceMessage::be16(uint16_t v) {
  bytes_.push_back(static_cast<uint8_t>(v >> 8));
  bytes_.push_back(static_cast<uint8_t>(v));
  return *this;
}

DeviceMessage& DeviceMessage::append(std::span<const uint8_t> data) {
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  return *this;
}

DeviceMessage& DeviceMessage::finish() {
  // A default-constructed message has no bytes, so the size check keeps the write inside the
  // vector. A 24-byte memory read gets length 20.
  if (bytes_.size() >= 4) put_be16(&bytes_[2], static_cast<uint16_t>(bytes_.size() - 4));
  return *this;
}

namespace {
// Module 1 is sent as 2 (the setup blocks live in module 2).
uint8_t wire_module(uint8_t module) { return module == 1 ? 2 : module; }
}  // namespace

DeviceMessage make_status_request(const LinkProfile& p, int32_t slot) {
  DeviceMessage m(p, req::kStatus);
  m.u8(slot_byte(slot)).u8(0x01);
  // finish() returns a reference to the local message; without std::move the return would copy the
  // byte vector.
  return std::move(m.finish());
}

DeviceMessage make_diag_request(const LinkProfile& p, int32_t slot, uint8_t test) {
  DeviceMessage m(p, req::kDiag);
  m.u8(slot_byte(slot)).u8(test);
  return std::move(m.finish());
}

DeviceMessage make_init_tables_request(const LinkProfile& p, int32_t slot) {
  DeviceMessage m(p, req::kInitTables);
  m.u8(slot_byte(slot)).u8(0x00);
  return std::move(m.finish());
}

DeviceMessage make_ext_area_check(const LinkProfile& p) { return DeviceMessage(p, req::kExtAreaCheck); }

DeviceMessage make_net_data(const LinkProfile& p, uint8_t sub, uint16_t count_or_marker,
                            std::span<const uint8_t> entries) {
  DeviceMessage m(p, req::kNetData);
  // On a serial link the two marks replace filler bytes of the header. Otherwise the class byte
  // changes, and since lan_reply_belongs expects bytes 0 and 1 swapped, the reply must then carry
  // 0xB0 in byte 1.
  if (sub == kNetSubAct) {
    if (p.kind == LinkKind::kSerial) {
      m[8] = 0x01;
      m[9] = 0x01;
    } else {
      m[0] = 0xB0;
    }
  }
  m.u8(sub).u8(0x01).be16(count_or_marker).append(entries);
  return std::move(m.finish());
}

DeviceMessage make_trace_read(const LinkProfile& p, uint8_t kind) {
  DeviceMessage m(p, req::kTrace);
  m.u8(0x02).u8(kind);
  return std::move(m.finish());
}

DeviceMessage make_mem_read(const LinkProfile& p, uint8_t module, uint16_t segment, uint16_t first,
                            uint16_t last) {
  DeviceMessage m(p, req::kMemRead);
  // These eight bytes fill [16..23], which puts segment, first and last at [18..23], where the
  // reply matching looks for them. The last offset is inclusive: six bytes from 0x0005 end at
  // 0x000A.
  m.u8(wire_module(module)).u8(0x00).be16(segment).be16(first).be16(last);
  return std::move(m.finish());
}

DeviceMessage make_set_clock(const LinkProfile& p, std::span<const uint8_t, 12> digits) {
  DeviceMessage m(p, req::kSetClock);
  m.u8(0x00).u8(0x00);
  // As a character, 7 goes out as 0x37, and the modulo keeps the result within "0".."9". In the
  // other form the value is sent unchanged.
  for (uint8_t d : digits) m.u8(p.ascii_clock_digits ? static_cast<uint8_t>('0' + d % 10) : d);
  return std::move(m.finish());
}

DeviceMessage make_error_log_read(const LinkProfile& p) {
  DeviceMessage m(p, req::kErrorLog);
  m.u8(0x05).u8(0x01);
  return std::move(m.finish());
}

DeviceMessage make_loopback(const LinkProfile& p, uint8_t nac_index, uint8_t octet4) {
  DeviceMessage m(p, req::kLoopback);
  m.u8(nac_index).u8(octet4);
  return std::move(m.finish());
}

DeviceMessage make_mem_write(const LinkProfile& p, uint8_t module, uint8_t flag, uint16_t segment,
                             uint16_t first, std::span<const uint8_t> data) {
  // Longer data is cut without an error, so a caller with more must split it. The cut comes before
  // the last offset is worked out, so the address range and the data agree: 2,048 bytes from
  // 0x1000 end at 0x17FF.
  if (data.size() > static_cast<size_t>(kMaxTransfer)) data = data.first(kMaxTransfer);
  DeviceMessage m(p, req::kMemWrite);
  uint16_t last = static_cast<uint16_t>(first + data.size() - 1);
  m.u8(wire_module(module)).u8(flag).be16(segment).be16(first).be16(last).append(data);
  return std::move(m.finish());
}

DeviceMessage make_reset(const LinkProfile& p) {
  DeviceMessage m(p, req::kReset);
  m.u8(0x00).u8(0x00);
  return std::move(m.finish());
}

DeviceMessage make_flash_clear(const LinkProfile& p, int32_t mode) {
  DeviceMessage m(p, req::kFlashClear);
  // With the guard, mode is ignored. Without it, mode 1 sends 0x82 and any other value sends 0x00.
  if (p.flash_clear_guard) {
    m.u8(0x00).u8(0x00).append(kFlashClearGuard).u8(0x00);
  } else {
    m.u8(mode == 1 ? 0x82 : 0x00).u8(0x00);
  }
  return std::move(m.finish());
}

DeviceMessage make_block_header(const LinkProfile& p, uint8_t p8, uint8_t p9) {
  DeviceMessage m(p, req::kBlock);
  m[8] = p8;
  m[9] = p9;
  // The length field still says 12 here; the caller must call finish() after appending.
  return m;
}

namespace {
// Compares bytes from up to but not including to. A message too short for the range counts as
// different, which also keeps the loop within both spans.
bool same(std::span<const uint8_t> a, std::span<const uint8_t> b, size_t from, size_t to) {
  if (a.size() < to || b.size() < to) return false;
  for (size_t i = from; i < to; ++i)
    if (a[i] != b[i]) return false;
  return true;
}
}  // namespace

bool serial_reply_belongs(std::span<const uint8_t> request, uint8_t request_slot, std::span<const uint8_t> reply,
                          uint8_t reply_slot, Match match) {
  // Tested before the sizes, so kAny accepts even an empty reply.
  if (match == Match::kAny) return true;
  if (request.size() < kHeaderSize || reply.size() < 5) return false;
  const uint8_t code = request[4];
  const bool slot_code = reply_slot == request_slot && reply[4] == code;
  if (match == Match::kSlotAndCode) return slot_code;
  switch (code) {
    case req::kStatus:
    case req::kNetData:
    case req::kFlashClear:
      // Byte 16 is the first parameter: a reply about another slot or sub-command is refused
      // although its code fits.
      return slot_code && same(request, reply, 16, 17);
    case req::kExtAreaCheck:
      // The slot is left out of this comparison.
      return reply[4] == code;
    case req::kBlock:
    case req::kTrace:
    case req::kMemWrite:
      return slot_code;
    case req::kMemRead:
      // Compares segment, first and last offset; the module byte at [16] is not compared.
      return slot_code && same(request, reply, 18, 24);
    case req::kErrorLog:
      return true;
    case req::kLoopback:
      return slot_code && same(request, reply, 16, 18);
    default:
      // Codes without a rule, such as reset or set clock, match nothing here; a caller that
      // expects a reply to one must pass another Match value.
      return false;
  }
}

bool lan_reply_belongs(std::span<const uint8_t> request, std::span<const uint8_t> reply, Match match) {
  if (match == Match::kAny) return true;
  if (request.size() < 5 || reply.size() < 5) return false;
  // A request starting 80 B1 is answered by B1 80.
  if (reply[0] != request[1] || reply[1] != request[0] || reply[4] != request[4]) return false;
  if (match == Match::kSlotAndCode) return true;  // a caller that matches its own code
  switch (request[4]) {
    case req::kMemRead:
      // The address the reply echoes: a late reply of an earlier read (one
      // that timed out) is not the data of this one.
      return same(request, reply, 18, 24);
    case req::kStatus:
    case req::kExtAreaCheck:
    case req::kSecurity:
    case req::kBlock:
    case req::kNetData:
    case req::kTrace:
    case req::kSetClock:
    case req::kErrorLog:
    case req::kMemWrite:
    case req::kReset:
    case req::kFlashClear:
      return true;
    default:
      return false;
  }
}

int32_t check_read_count(const Reply& reply, size_t count) {
  // The size must be exact, so a longer reply fails as well: six data bytes need a reply of 30.
  return reply.size == kReplyDataOffset + count ? 0 : rc::kBadLength;
}

}  // namespace devlib

// Slot memory and reply building of the device simulator.
#include <algorithm>

#include "devlib/common/bytes.h"
#include "tests/devsim/devsim.h"

namespace devsim {

// Keeps the simulated device's memory as sparse segments and assembles reply messages. Reads and
// writes of both stores, segments_ and program_, go through one pair of helpers, so they share the
// same clipping and zero-fill rules. A reply starts with a 16-byte header from ack(), data is
// appended behind it, and finish() rewrites the length field after the message has grown.
std::vector<uint8_t> SlotMemory::read_from(const std::map<uint16_t, std::vector<uint8_t>>& store, uint16_t segment,
                                           uint16_t first, size_t count) {
  std::vector<uint8_t> out(count, 0);
  auto it = store.find(segment);
  if (it == store.end()) return out;
  const auto& seg = it->second;
  if (first < seg.size()) {
    // Clips at the segment's end: in a 65536-byte segment, first 0xFFFE with count 4 copies 2
    // bytes and the other 2 stay zero.
    const size_t n = std::min(count, seg.size() - first);
    std::copy_n(seg.begin() + first, n, out.begin());
  }
  return out;
}

void SlotMemory::write_to(std::map<uint16_t, std::vector<uint8_t>>& store, uint16_t segment, uint16_t first,
                          std::span<const uint8_t> data) {
  auto& seg = store[segment];
  // The first write gives a segment all its 65536 zeroed bytes. A write running past the end is
  // cut, not wrapped to offset 0.
  if (seg.empty()) seg.assign(0x10000, 0);
  if (first < seg.size()) std::copy_n(data.begin(), std::min(data.size(), seg.size() - first), seg.begin() + first);
}

uint8_t SlotMemory::get(uint16_t segment, uint16_t offset) const { return read_from(segments_, segment, offset, 1)[0]; }
void SlotMemory::set(uint16_t segment, uint16_t offset, uint8_t v) { write_to(segments_, segment, offset, {&v, 1}); }
std::vector<uint8_t> SlotMemory::read(uint16_t segment, uint16_t first, size_t count) const {
  return read_from(segments_, segment, first, count);
}
void SlotMemory::write(uint16_t segment, uint16_t first, std::span<const uint8_t> data) {
  write_to(segments_, segment, first, data);
}
std::vector<uint8_t> SlotMemory::read_program(uint16_t segment, uint16_t first, size_t count) const {
  return read_from(program_, segment, first, count);
}
void SlotMemory::write_program(uint16_t segment, uint16_t first, std::span<const uint8_t> data) {
  write_to(program_, segment, first, data);
}

ReplyBuilder& ReplyBuilder::ack(size_t echo) {
  msg_.assign(16, 0);
  if (req_.transport == Transport::kLan) {
    msg_[0] = req_.at(1);
    msg_[1] = req_.at(0);
  } else {
    msg_[0] = 0x80;
    msg_[1] = 0xB1;
  }
  msg_[4] = req_.code();
  for (size_t i = 16; i < 16 + echo && i < req_.message.size(); ++i) msg_.push_back(req_.message[i]);
  finish();
  return *this;
}

ReplyBuilder& ReplyBuilder::data(std::span<const uint8_t> bytes) {
  if (msg_.empty()) ack();
  msg_.insert(msg_.end(), bytes.begin(), bytes.end());
  finish();
  return *this;
}

ReplyBuilder& ReplyBuilder::byte(uint8_t b) { return data({&b, 1}); }

ReplyBuilder& ReplyBuilder::status(uint8_t s) {
  if (msg_.empty()) ack();
  // Changes a header byte in place, so the length field needs no update.
  msg_[12] = s;
  return *this;
}

void ReplyBuilder::finish() {
  // The length leaves out the first 4 bytes: a bare 16-byte header stores 12, and 8 data bytes
  // make it 20.
  if (msg_.size() >= 4) devlib::put_be16(&msg_[2], static_cast<uint16_t>(msg_.size() - 4));
}

}  // namespace devsim

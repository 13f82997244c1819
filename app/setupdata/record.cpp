/*
 * Keeps one slot's setup as a flat byte image and gives bounded access to it. The get, put and
 * SubSpan helpers go through CheckRange before touching a byte, and build numbers low byte first
 * whatever the host's byte order. A SetupSlotRecord sizes its buffer from the layout flag and
 * hands out spans into it, so a write through a span changes the record and the span must not
 * outlive that buffer. The buffer's memory comes zeroed from record_memory.
 */
#include "app/setupdata/record.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

namespace kiptel {
namespace {

// Compares len with the room left, because off + len could wrap around. With size 10, offset 8 and
// length 2 pass, while offset 9 and length 2 throw. Length 0 at the very end is allowed.
void CheckRange(std::size_t size, std::size_t off, std::size_t len) {
  if (off > size || len > size - off) {
    throw SetupRangeError("record access out of range: offset " + std::to_string(off) + " length " +
                          std::to_string(len) + " size " + std::to_string(size));
  }
}

}  // namespace

namespace record_memory {

// Below this size calloc serves the image; above it the image has pages of
// its own.
constexpr std::size_t kOwnPages = 8 * 1024;

// Both branches must return zeroed memory, since ZeroedAllocator leaves value-initialised elements
// unwritten. Both record sizes, 13,884 and 26,172 bytes, exceed the limit and get their own
// mapping.
void* Allocate(std::size_t bytes) {
  if (bytes >= kOwnPages) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return p;
  }
  // calloc may return null for zero bytes, which would look like exhausted memory, so at least one
  // byte is requested.
  void* p = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

// `bytes` must be the count given to Allocate, as it alone decides between munmap and free.
void Release(void* p, std::size_t bytes) noexcept {
  if (p == nullptr) return;
  if (bytes >= kOwnPages) {
    munmap(p, bytes);
  } else {
    std::free(p);
  }
}

}  // namespace record_memory

std::uint8_t GetU8(std::span<const std::uint8_t> buf, std::size_t off) {
  CheckRange(buf.size(), off, 1);
  return buf[off];
}

void PutU8(std::span<std::uint8_t> buf, std::size_t off, std::uint8_t v) {
  CheckRange(buf.size(), off, 1);
  buf[off] = v;
}

std::uint16_t GetLE16(std::span<const std::uint8_t> buf, std::size_t off) {
  CheckRange(buf.size(), off, 2);
  return static_cast<std::uint16_t>(buf[off] | (buf[off + 1] << 8));
}

void PutLE16(std::span<std::uint8_t> buf, std::size_t off, std::uint16_t v) {
  CheckRange(buf.size(), off, 2);
  buf[off] = static_cast<std::uint8_t>(v & 0xFF);
  buf[off + 1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint32_t GetLE32(std::span<const std::uint8_t> buf, std::size_t off) {
  CheckRange(buf.size(), off, 4);
  // Each byte is widened to unsigned first; as an int, a top byte of 0x80 or more would be shifted
  // into the sign bit.
  return static_cast<std::uint32_t>(buf[off]) | (static_cast<std::uint32_t>(buf[off + 1]) << 8) |
         (static_cast<std::uint32_t>(buf[off + 2]) << 16) | (static_cast<std::uint32_t>(buf[off + 3]) << 24);
}

void PutLE32(std::span<std::uint8_t> buf, std::size_t off, std::uint32_t v) {
  CheckRange(buf.size(), off, 4);
  for (int i = 0; i < 4; ++i) buf[off + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::span<std::uint8_t> SubSpan(std::span<std::uint8_t> buf, std::size_t off, std::size_t len) {
  CheckRange(buf.size(), off, len);
  return buf.subspan(off, len);
}

std::span<const std::uint8_t> SubSpan(std::span<const std::uint8_t> buf, std::size_t off, std::size_t len) {
  CheckRange(buf.size(), off, len);
  return buf.subspan(off, len);
}

SetupSlotRecord::SetupSlotRecord(bool x25)
    : x25_(x25), bytes_(x25 ? kSetupRecordX25Size : kSetupRecordStdSize) {}

std::int16_t SetupSlotRecord::ProtocolCode() const {
  // The cast restores the sign: stored bytes FF FF read as -1.
  return static_cast<std::int16_t>(GetLE16(bytes_, kRecOffProtocolCode));
}

void SetupSlotRecord::SetProtocolCode(std::int16_t code) {
  PutLE16(bytes_, kRecOffProtocolCode, static_cast<std::uint16_t>(code));
}

std::span<std::uint8_t> SetupSlotRecord::CommonBlock() {
  return std::span<std::uint8_t>(bytes_).subspan(kRecOffCommonBlock, kCommonBlockSize);
}

std::span<const std::uint8_t> SetupSlotRecord::CommonBlock() const {
  return std::span<const std::uint8_t>(bytes_).subspan(kRecOffCommonBlock, kCommonBlockSize);
}

std::span<std::uint8_t> SetupSlotRecord::ChImage(int ch) {
  // subspan does not check its bounds. In the standard layout, channel 4 would start at 6,716 + 4
  // x 1,024 = 10,812, which is the extension area.
  if (ch < 0 || ch >= kSetupChannelCount) throw SetupRangeError("channel out of range: " + std::to_string(ch));
  return std::span<std::uint8_t>(bytes_).subspan(kRecOffChImages + static_cast<std::size_t>(ch) * ChImageSize(),
                                                 ChImageSize());
}

std::span<const std::uint8_t> SetupSlotRecord::ChImage(int ch) const {
  if (ch < 0 || ch >= kSetupChannelCount) throw SetupRangeError("channel out of range: " + std::to_string(ch));
  return std::span<const std::uint8_t>(bytes_).subspan(
      kRecOffChImages + static_cast<std::size_t>(ch) * ChImageSize(), ChImageSize());
}

std::span<std::uint8_t> SetupSlotRecord::ExtArea() {
  // The area starts behind the channel images, so its offset depends on the layout; in both it
  // ends exactly at the record's end.
  return std::span<std::uint8_t>(bytes_).subspan(ExtAreaOffset(), kExtAreaSize);
}

std::span<const std::uint8_t> SetupSlotRecord::ExtArea() const {
  return std::span<const std::uint8_t>(bytes_).subspan(ExtAreaOffset(), kExtAreaSize);
}

// Size and layout stay as they are, and spans already handed out remain valid.
void SetupSlotRecord::Clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }

std::uint8_t ByteToBcd(std::uint8_t value) {
  // The hundreds are lost, so only 0 to 99 survive a round trip through BcdToByte.
  return static_cast<std::uint8_t>((((value / 10) % 10) << 4) | (value % 10));
}

std::uint8_t BcdToByte(std::uint8_t value) {
  // The largest result, from 0xFF, is 165, so the cast loses nothing.
  return static_cast<std::uint8_t>((value >> 4) * 10 + (value & 0x0F));
}

}  // namespace kiptel

// Setup records: the whole setup of one slot as one byte image.
//
// Principles of operation
//   Kiptel2 keeps the setup of every slot 0 to 14 in a program-wide table of
//   records. A record is ONE contiguous byte image, laid out exactly as the
//   device-access libraries and the setup files expect:
//
//     offset  size   field
//     0       2      ProtocolCode, 16-bit signed little-endian
//     2       2      zero (alignment; never used)
//     4       6712   CommonBlock (network data)
//     6716    4 x C  channel images 0..3; C = 1,024 (standard layout) or
//                    4,096 (X.25 layout, protocol codes 4 and 5)
//     ...     3072   ExtArea (mirror of device segment 0x3E40, offsets 0..3071)
//
//   giving 13,884 bytes (standard) and 26,172 bytes (X.25). Fields are read
//   and written through the little/big-endian get/put helpers below at the
//   offsets of this header; there are no packed structs. Every helper is
//   bounds-checked: an offset that leaves the buffer is a caller error and
//   throws `SetupRangeError` without touching memory.
//
//   Flags stored in records and slot state are 16-bit: -1 set, 0 clear
//   (`kFlagSet`, `kFlagClear`).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <utility>
#include <string>
#include <vector>

namespace kiptel {

// ---- sizes and offsets ------------------------------------------------------

inline constexpr int kSetupSlotCount = 15;
inline constexpr int kSetupChannelCount = 4;

inline constexpr std::size_t kRecOffProtocolCode = 0;
inline constexpr std::size_t kRecOffCommonBlock = 4;
inline constexpr std::size_t kCommonBlockSize = 6712;
inline constexpr std::size_t kRecOffChImages = kRecOffCommonBlock + kCommonBlockSize;  // 6716
inline constexpr std::size_t kChImageSize = 1024;      // standard layout
inline constexpr std::size_t kX25ChImageSize = 4096;   // X.25 layout
inline constexpr std::size_t kExtAreaSize = 3072;
inline constexpr std::size_t kRecOffExtAreaStd = kRecOffChImages + kSetupChannelCount * kChImageSize;     // 10812
inline constexpr std::size_t kRecOffExtAreaX25 = kRecOffChImages + kSetupChannelCount * kX25ChImageSize;  // 23100
inline constexpr std::size_t kSetupRecordStdSize = kRecOffExtAreaStd + kExtAreaSize;  // 13884
inline constexpr std::size_t kSetupRecordX25Size = kRecOffExtAreaX25 + kExtAreaSize;  // 26172
static_assert(kSetupRecordStdSize == 13884);
static_assert(kSetupRecordX25Size == 26172);

// Byte 5 of every channel image: the channel's entry in the device's
// destination (ACT) table; the device write sets it before sending.
inline constexpr std::size_t kChOffDestEntry = 5;

// ---- CommonBlock fields (offsets inside the block; little-endian; octet
// fields are 32-bit signed integers holding 0..255) ----

inline constexpr std::size_t kCbIp = 0;             // 4 x 32-bit
inline constexpr std::size_t kCbLa = 16;            // 32-bit
inline constexpr std::size_t kCbMyPort = 20;        // 32-bit
inline constexpr std::size_t kCbRemotePort = 24;    // 32-bit
inline constexpr std::size_t kCbDest = 28;          // 255 x DestEntry
inline constexpr std::size_t kDestEntrySize = 20;   // octets 0..3, PA (5 x 32-bit)
inline constexpr int kDestEntryCount = 255;
inline constexpr std::size_t kCbGwtAdr = 5128;      // 32 routes x 4 x 32-bit
inline constexpr std::size_t kCbDestNetAdr = 5640;  // 32 routes x 4 x 32-bit
inline constexpr std::size_t kCbAteMskAdr = 6152;   // 32 routes x 4 x 32-bit
inline constexpr int kRouteCount = 32;
inline constexpr std::size_t kRouteSize = 16;
inline constexpr std::size_t kCbMskAdr = 6664;      // 4 x 32-bit
inline constexpr std::size_t kCbPalwynIp = 6680;    // 4 x 32-bit
inline constexpr std::size_t kCbMacAdr = 6696;      // 6 bytes
inline constexpr std::size_t kCbTcpDouitsu = 6702;
inline constexpr std::size_t kCbTcpBetsu = 6703;
inline constexpr std::size_t kCbTcpRetrySu = 6704;
inline constexpr std::size_t kCbArpTable = 6705;
inline constexpr std::size_t kCbWindowsFlow = 6706;
inline constexpr std::size_t kCbWindowsSize = 6707;  // 16-bit, low byte first
inline constexpr std::size_t kCbRReqRetry = 6709;
inline constexpr std::size_t kCbArpTableSendNg = 6710;

// ---- extension area ---------------------------------------------------------

// The extension area moves in three blocks, each chosen by one bit of a
// transfer mask for reading and another for writing.
struct ExtBlock {
  std::size_t offset;
  std::size_t length;
  std::uint8_t readBit;
  std::uint8_t writeBit;
};
inline constexpr std::array<ExtBlock, 3> kExtBlocks = {{
    {0, 80, 0x01, 0x10},
    {80, 176, 0x02, 0x20},
    {256, 2816, 0x04, 0x40},
}};
// Masks: the setup editors (read all three blocks, write the second and
// third) and the service-menu parameter write (write all three).
inline constexpr std::uint8_t kExtMaskEditor = 0x67;
inline constexpr std::uint8_t kExtMaskService = 0x77;
// Device address of the area: module 0, segment 0x3E40.
inline constexpr std::int32_t kExtAreaModule = 0;
inline constexpr std::int32_t kExtAreaSegment = 0x3E40;
// Byte of the power-on trap choice: 0 notify, 255 do not notify.
inline constexpr std::size_t kExtOffPowerOnTrap = 2597;

// ---- flags ------------------------------------------------------------------

using Flag16 = std::int16_t;
inline constexpr Flag16 kFlagSet = -1;
inline constexpr Flag16 kFlagClear = 0;
inline constexpr Flag16 ToFlag(bool b) { return b ? kFlagSet : kFlagClear; }

// ---- errors -----------------------------------------------------------------

// A slot, channel or offset outside the record: a programming error of the
// caller. Nothing has been touched when it is thrown.
class SetupRangeError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// ---- byte helpers (bounds-checked; throw SetupRangeError) ---------------------

std::uint8_t GetU8(std::span<const std::uint8_t> buf, std::size_t off);
void PutU8(std::span<std::uint8_t> buf, std::size_t off, std::uint8_t v);
std::uint16_t GetLE16(std::span<const std::uint8_t> buf, std::size_t off);
void PutLE16(std::span<std::uint8_t> buf, std::size_t off, std::uint16_t v);
std::uint32_t GetLE32(std::span<const std::uint8_t> buf, std::size_t off);
void PutLE32(std::span<std::uint8_t> buf, std::size_t off, std::uint32_t v);
// A sub-span [off, off + len) of buf; throws when it leaves buf.
std::span<std::uint8_t> SubSpan(std::span<std::uint8_t> buf, std::size_t off, std::size_t len);
std::span<const std::uint8_t> SubSpan(std::span<const std::uint8_t> buf, std::size_t off, std::size_t len);

// ---- one record -------------------------------------------------------------

// Allocator of the record images. An image is zero when it is made, and the
// program holds thirty of them from the start, most of which no slot ever
// fills: their memory comes straight from the system as untouched zero pages
// (small ones from calloc) and is not written at construction, so a record
// costs no memory until a slot is first filled.
namespace record_memory {
void* Allocate(std::size_t bytes);
void Release(void* p, std::size_t bytes) noexcept;
}  // namespace record_memory

template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(record_memory::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { record_memory::Release(p, n * sizeof(T)); }
  // Value-initialising an element leaves the zero in place.
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
};

class SetupSlotRecord {
 public:
  // A zeroed record of the standard (x25 false) or X.25 layout.
  explicit SetupSlotRecord(bool x25 = false);

  bool IsX25() const { return x25_; }
  std::size_t Size() const { return bytes_.size(); }
  // Bytes per channel image: 1,024 or 4,096.
  std::size_t ChImageSize() const { return x25_ ? kX25ChImageSize : kChImageSize; }
  std::size_t ExtAreaOffset() const { return x25_ ? kRecOffExtAreaX25 : kRecOffExtAreaStd; }

  // The whole image.
  std::span<std::uint8_t> Bytes() { return bytes_; }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  std::int16_t ProtocolCode() const;
  void SetProtocolCode(std::int16_t code);

  // The 6,712-byte network data (the buffer of GetNetData / SetNetData).
  std::span<std::uint8_t> CommonBlock();
  std::span<const std::uint8_t> CommonBlock() const;
  // Channel image 0..3 (the buffer of GetComData / SetComData); throws for
  // another channel.
  std::span<std::uint8_t> ChImage(int ch);
  std::span<const std::uint8_t> ChImage(int ch) const;
  // The 3,072-byte extension area.
  std::span<std::uint8_t> ExtArea();
  std::span<const std::uint8_t> ExtArea() const;

  // All bytes zero (protocol code 0).
  void Clear();

 private:
  bool x25_;
  std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>> bytes_;
};

// ---- packed decimal -----------------------------------------------------------

// High nibble (value div 10) mod 10, low nibble value mod 10: 45 -> 0x45,
// 123 -> 0x23.
std::uint8_t ByteToBcd(std::uint8_t value);
// High nibble x 10 + low nibble, nibbles unchecked: 0x45 -> 45, 0xAF -> 115.
std::uint8_t BcdToByte(std::uint8_t value);

}  // namespace kiptel

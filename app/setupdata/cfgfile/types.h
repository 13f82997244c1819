// Shared types of the setup files (".cfg5" and the older kinds) and of the
// parameter-mode files.
//
// The file code works on the byte images of the setup records: a standard
// record is 13,884 bytes (protocol code, common block, four 1,024-byte channel
// images, extension area), an X.25 record 26,172 bytes (four 4,096-byte channel
// images). Callers hand the images in as spans; the offsets below are the
// record layout. Texts stay CP932 bytes in std::string.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kiptel::cfgfile {

// Record layout.
inline constexpr std::size_t kStdRecordSize = 13884;
inline constexpr std::size_t kX25RecordSize = 26172;
inline constexpr std::size_t kOffProtocolCode = 0;  // 16-bit signed, little-endian
inline constexpr std::size_t kOffCommon = 4;
inline constexpr std::size_t kCommonSize = 6712;
inline constexpr std::size_t kOffChannels = kOffCommon + kCommonSize;  // 6716
inline constexpr std::size_t kStdChSize = 1024;
inline constexpr std::size_t kX25ChSize = 4096;
inline constexpr std::size_t kExtSize = 3072;
inline constexpr int kSlotCount = 15;

// Offsets inside the common block.
inline constexpr std::size_t kCmnIp = 0;
inline constexpr std::size_t kCmnLa = 16;
inline constexpr std::size_t kCmnMyPort = 20;
inline constexpr std::size_t kCmnRemotePort = 24;
inline constexpr std::size_t kCmnDest = 28;  // 255 entries of 5 x 32-bit
inline constexpr std::size_t kDestEntrySize = 20;
inline constexpr int kDestCount = 255;
inline constexpr std::size_t kCmnGwt = 5128;
inline constexpr std::size_t kCmnDestNet = 5640;
inline constexpr std::size_t kCmnAteMsk = 6152;
inline constexpr int kRouteCount = 32;
inline constexpr std::size_t kCmnMsk = 6664;
inline constexpr std::size_t kCmnPalwynIp = 6680;
inline constexpr std::size_t kCmnMac = 6696;
inline constexpr std::size_t kCmnTcpDouitsu = 6702;
inline constexpr std::size_t kCmnTcpBetsu = 6703;
inline constexpr std::size_t kCmnTcpRetrySu = 6704;
inline constexpr std::size_t kCmnArpTable = 6705;
inline constexpr std::size_t kCmnWindowsFlow = 6706;
inline constexpr std::size_t kCmnWindowsSize = 6707;
inline constexpr std::size_t kCmnRReqRetry = 6709;
inline constexpr std::size_t kCmnArpTableSendNg = 6710;

// One record image with its layout.
struct RecordView {
  std::span<std::uint8_t> bytes;  // kStdRecordSize or kX25RecordSize bytes
  bool x25 = false;

  bool Valid() const { return bytes.size() == (x25 ? kX25RecordSize : kStdRecordSize); }
  std::size_t ChannelSize() const { return x25 ? kX25ChSize : kStdChSize; }
  std::span<std::uint8_t> Common() const { return bytes.subspan(kOffCommon, kCommonSize); }
  std::span<std::uint8_t> Channel(int n) const {
    return bytes.subspan(kOffChannels + static_cast<std::size_t>(n) * ChannelSize(), ChannelSize());
  }
  std::span<std::uint8_t> Ext() const { return bytes.subspan(kOffChannels + 4 * ChannelSize(), kExtSize); }
  std::int16_t ProtocolCode() const {
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
  }
  void SetProtocolCode(int code) const {
    bytes[0] = static_cast<std::uint8_t>(code & 0xFF);
    bytes[1] = static_cast<std::uint8_t>((code >> 8) & 0xFF);
  }
  // 32-bit little-endian value at an offset of the common block.
  std::int32_t Cmn32(std::size_t off) const {
    const std::uint8_t* p = bytes.data() + kOffCommon + off;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
  }
  void SetCmn32(std::size_t off, std::int32_t v) const {
    std::uint8_t* p = bytes.data() + kOffCommon + off;
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
  }
  std::uint8_t Cmn8(std::size_t off) const { return bytes[kOffCommon + off]; }
  void SetCmn8(std::size_t off, std::uint8_t v) const { bytes[kOffCommon + off] = v; }
};

// The user information of an order, CP932 texts.
struct UserInfo {
  struct Party {
    std::string name, userCode, syozoku, gohoName, tel, inTel, fax;
  };
  std::string iraiNo;
  std::array<std::string, 3> date;  // year, month, day
  std::string sysName;
  std::array<Party, 2> party;  // 0 the customer, 1 the end user
};

// What became of one slot when a file was read.
enum class SlotOutcome {
  NoSection,  // the file has no section for the slot
  Empty,      // an empty positional section used up the slot number
  Loaded,     // read completely; the record was replaced
  Failed,     // the section is damaged; the record was left as it was
};

}  // namespace kiptel::cfgfile

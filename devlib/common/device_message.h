// The request/reply message that both device libraries carry, its request
// templates, and the rules that tell whether a reply belongs to a request.
//
// Layout (multi-byte fields big-endian):
//   [0] class byte 0x80   [1] 0xB1   [2..3] length = size - 4 (pad not counted)
//   [4] request code      [5] 0x00 (0xFF in Brevik's clock-set and reset)
//   [6..15] filler (0xFF Brevik, 0x00 Tonmar)   [16..] parameters and data
// Reply: same layout; [4] repeats the code, [12] is the status byte (0 =
// accepted), [16..23] echo the parameters, data from [24].
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "devlib/common/bytes.h"

namespace devlib {

struct LinkProfile;

inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kReplyDataOffset = 24;
inline constexpr size_t kStatusOffset = 12;
// Every receive buffer of the libraries holds at most this many bytes.
inline constexpr size_t kReceiveBufferSize = 8192;

// Request codes.
namespace req {
inline constexpr uint8_t kStatus = 0xE1;        // status request
inline constexpr uint8_t kDiag = 0xE2;          // start self-diagnosis (no reply)
inline constexpr uint8_t kInitTables = 0xE3;    // initialise table areas (no reply)
inline constexpr uint8_t kExtAreaCheck = 0xE5;  // extended-area check
inline constexpr uint8_t kSecurity = 0xE6;      // security request, built by the caller
inline constexpr uint8_t kBlock = 0xED;         // block transfer
inline constexpr uint8_t kNetData = 0xF0;       // network-data write
inline constexpr uint8_t kTrace = 0xF1;         // line-trace read
inline constexpr uint8_t kMemRead = 0xF2;       // memory read
inline constexpr uint8_t kSetClock = 0xF3;      // set clock (no reply)
inline constexpr uint8_t kErrorLog = 0xF6;      // error-log read
inline constexpr uint8_t kLoopback = 0xF7;      // loopback test
inline constexpr uint8_t kMemWrite = 0xF9;      // memory or program write
inline constexpr uint8_t kReset = 0xFB;         // reset (no reply)
inline constexpr uint8_t kFlashClear = 0xFE;    // flash-ROM clear
}  // namespace req

// F0 sub-commands.
inline constexpr uint8_t kNetSubNac = 0x03;
inline constexpr uint8_t kNetSubMask = 0x05;
inline constexpr uint8_t kNetSubRoutes = 0x06;
inline constexpr uint8_t kNetSubAct = 0x11;
// F9 flag.
inline constexpr uint8_t kWriteMemory = 0x00;
inline constexpr uint8_t kWriteProgram = 0xFF;
// Memory map.
inline constexpr uint16_t kDataSegment = 0x3000;

// The slot as it goes on the wire: -1 (whole device) is 0xFF.
constexpr uint8_t slot_byte(int32_t slot) { return static_cast<uint8_t>(slot & 0xFF); }

// A request under construction. bytes holds the message without pad byte;
// finish() sets the length field.
class DeviceMessage {
 public:
  DeviceMessage() = default;
  // The 16-byte header of `code` with the profile's filler, [5] and class byte.
  DeviceMessage(const LinkProfile& profile, uint8_t code);

  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::span<const uint8_t> view() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  uint8_t code() const { return bytes_.size() > 4 ? bytes_[4] : 0; }
  uint8_t& operator[](size_t i) { return bytes_[i]; }
  uint8_t operator[](size_t i) const { return bytes_[i]; }

  DeviceMessage& u8(uint8_t v);
  DeviceMessage& be16(uint16_t v);
  DeviceMessage& append(std::span<const uint8_t> data);
  // Sets [2..3] to size - 4. Every template below already calls it; call it
  // again after appending.
  DeviceMessage& finish();

 private:
  std::vector<uint8_t> bytes_;
};

// One received message (without the serial frame or LAN sum), in a buffer of
// the libraries' receive size. `slot` is the slot byte of the serial frame
// prefix (0 on the LAN). The bytes of buf after the message are always zero
// (readers of fixed offsets past a short reply rely on it): write buf only
// through assign() and clear(), which keep it so and touch only the bytes
// that the last message used.
struct Reply {
  std::array<uint8_t, kReceiveBufferSize> buf{};
  size_t size = 0;
  uint8_t slot = 0;

  std::span<const uint8_t> view() const { return {buf.data(), size}; }
  uint8_t code() const { return size > 4 ? buf[4] : 0; }
  uint8_t status() const { return size > kStatusOffset ? buf[kStatusOffset] : 0; }
  uint16_t length_field() const { return size >= 4 ? get_be16(&buf[2]) : 0; }
  // Data bytes from [24] (memory reads), empty when the reply is shorter.
  std::span<const uint8_t> data() const {
    return size > kReplyDataOffset ? std::span<const uint8_t>(buf.data() + kReplyDataOffset, size - kReplyDataOffset)
                                   : std::span<const uint8_t>();
  }
  void clear() {
    std::fill_n(buf.begin(), size, uint8_t{0});
    size = 0;
    slot = 0;
  }
  // The message (at most the buffer's size), and zeros after it.
  void assign(std::span<const uint8_t> message, uint8_t from_slot = 0) {
    const size_t n = std::min(message.size(), buf.size());
    std::copy_n(message.begin(), n, buf.begin());
    if (size > n) std::fill_n(buf.begin() + static_cast<std::ptrdiff_t>(n), size - n, uint8_t{0});
    size = n;
    slot = from_slot;
  }
};

// ---- Request templates (the parameter bytes start at [16]) ----

// E1: [16] slot, [17] 0x01.
DeviceMessage make_status_request(const LinkProfile& p, int32_t slot);
// E2: [16] slot or 0xFF, [17] test number. No reply.
DeviceMessage make_diag_request(const LinkProfile& p, int32_t slot, uint8_t test);
// E3: [16] slot or 0xFF, [17] 0x00. No reply.
DeviceMessage make_init_tables_request(const LinkProfile& p, int32_t slot);
// E5: the bare 16-byte message (Brevik's filler is 0x00 here).
DeviceMessage make_ext_area_check(const LinkProfile& p);
// F0: [16] sub-command, [17] 0x01, [18..19] count or marker, entries from [20].
// Brevik's sub-command 0x11 carries 0x01 0x01 at [8..9]; Tonmar's starts 0xB0.
DeviceMessage make_net_data(const LinkProfile& p, uint8_t sub, uint16_t count_or_marker,
                            std::span<const uint8_t> entries);
// F1: [16] 0x02, [17] trace kind.
DeviceMessage make_trace_read(const LinkProfile& p, uint8_t kind);
// F2: module (1 is sent as 2), [17] 0, segment, first and last offset.
DeviceMessage make_mem_read(const LinkProfile& p, uint8_t module, uint16_t segment, uint16_t first,
                            uint16_t last);
// F3: [16..17] 0, then the twelve digits YYMMDDhhmmss given as values 0..9;
// Tonmar sends them as characters "0".."9".
DeviceMessage make_set_clock(const LinkProfile& p, std::span<const uint8_t, 12> digits);
// F6: [16] 0x05, [17] 0x01.
DeviceMessage make_error_log_read(const LinkProfile& p);
// F7: [16] NAC index of the peer, [17] fourth octet of its address.
DeviceMessage make_loopback(const LinkProfile& p, uint8_t nac_index, uint8_t octet4);
// F9: module (1 sent as 2), flag (memory / program), segment, first and last
// offset (first + count - 1), then the data (at most 2,048 bytes).
DeviceMessage make_mem_write(const LinkProfile& p, uint8_t module, uint8_t flag, uint16_t segment,
                             uint16_t first, std::span<const uint8_t> data);
// FB: [16..17] 0.
DeviceMessage make_reset(const LinkProfile& p);
// FE: Brevik [16] 0x00 or 0x82 (mode 0 / 1), [17] 0; Tonmar [16..17] 0, the
// three guard bytes and 0x00 (22 bytes).
DeviceMessage make_flash_clear(const LinkProfile& p, int32_t mode);
// ED: the 16-byte header with the two parameter bytes at [8] and [9]; the
// caller appends the rest of its 22-byte header and the data.
DeviceMessage make_block_header(const LinkProfile& p, uint8_t p8, uint8_t p9);

// ---- Reply matching ----

// How a reply is matched to its request.
enum class Match {
  kStandard,     // the library's table (below)
  kSlotAndCode,  // serial: slot and code suffice (storage dump); LAN: swapped
                 // bytes 0/1 and the code suffice, whatever the code (a caller
                 // whose request code has no reply rule, e.g. the program load)
  kAny,          // every reply belongs (the caller judges it)
};

// Brevik's table: compares the reply's code, its frame-prefix slot and
// parameter bytes with the request's, by request code.
bool serial_reply_belongs(std::span<const uint8_t> request, uint8_t request_slot, std::span<const uint8_t> reply,
                          uint8_t reply_slot, Match match = Match::kStandard);
// Tonmar: same code (for the codes that have replies) and bytes 0 and 1
// swapped; a memory read's reply also echoes the request's segment, first
// and last offset ([18..23]), except with kSlotAndCode (storage dump).
bool lan_reply_belongs(std::span<const uint8_t> request, std::span<const uint8_t> reply,
                       Match match = Match::kStandard);

// The memory-read reply must hold exactly `count` data bytes: 0 or 380.
int32_t check_read_count(const Reply& reply, size_t count);

}  // namespace devlib

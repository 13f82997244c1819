// The X.25 channel image as the X.25 editors see it: field offsets, the
// groups of bytes that always hold one value, and the LCN table with its
// LCGN codes.
//
// Principles of operation
//   An X.25 slot (protocol code 4, one line; protocol code 5, the
//   four-channel board) keeps its settings in a `SetupSlotRecordX25`: the
//   CommonBlock and four 4,096-byte channel images. The editors read and
//   change the bytes named below in place; every other byte is carried
//   unchanged. A value kept in copies (throughput class, charging, option
//   bits, window and packet-size codes, blocking size, PLP modes) is always
//   written to all copies from the first one.
//
//   The LCN table of a channel is `LcnCount` entries of six bytes; the first
//   byte of entry n (offset 772 + 6n) is the entry's LCGN code. Entries lie
//   in LCGN order and a code 0 ends the table. Every read bounds the count by
//   the table's capacity (248 entries on the one-line board, 16 per channel
//   on the four-channel board), whatever the image's count byte says.
//
//   Works on bare image spans; offsets outside the span read as 0 and are not
//   written. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/setupdata/chimage.h"

namespace kiptel::x25 {

using Image = std::span<std::uint8_t>;
using ConstImage = std::span<const std::uint8_t>;

// Which editor: the X.25 board (protocol code 4, only CH1 edited) or the
// four-channel board (protocol code 5, every channel edited).
enum class Variant : std::uint8_t { Single, Four };

inline constexpr int kChannels = 4;

// ---- channel-image offsets --------------------------------------------------

inline constexpr std::size_t kOffRrForm = 2;          // bit 2: byte 690 decides the RR timing
inline constexpr std::size_t kOffSpeed = 15;
inline constexpr std::size_t kOffPacketSize = 23;     // LE16 packet size + 3, again at 25
inline constexpr std::size_t kOffPacketSize2 = 25;
inline constexpr std::size_t kOffOwnAddr = 82;
inline constexpr std::size_t kOffPartnerAddr = 84;
inline constexpr std::size_t kOffRespTimer = 88;      // 0.5 s units
inline constexpr std::size_t kOffMaxIRetry = 92;      // 255: "A"
inline constexpr std::size_t kOffTimeoutCount = 93;   // 255: "A"
inline constexpr std::size_t kOffAddrConv = 96;       // bit 7: ITU-T T.70
inline constexpr std::size_t kOffCdOffTimer = 101;    // 0: "A"
inline constexpr std::size_t kOffGarp = 359;          // CH1 only
inline constexpr std::size_t kOffInsFlag = 370;
inline constexpr std::size_t kOffTermSpeed = 384;     // bit 1: terminal speed not fixed
inline constexpr std::size_t kOffLineCode = 385;
inline constexpr std::size_t kOffSubAddrLen = 433;    // four-channel board
inline constexpr std::size_t kOffSubAddr = 434;       // 40 bytes
inline constexpr std::size_t kSubAddrMax = 40;
inline constexpr std::size_t kOffTei = 475;           // two characters
inline constexpr std::size_t kOffVcTotal = 512;
inline constexpr std::size_t kOffVcCounts = 513;      // LCGN 0..3
inline constexpr std::size_t kOffWindow = 517;        // x8
inline constexpr std::size_t kOffPacketCode = 525;    // x8, read at 526
inline constexpr std::size_t kOffThroughput = 533;    // x4
inline constexpr std::size_t kOffCharging = 537;      // x4, bit 0
inline constexpr std::size_t kOffBlocking = 541;      // LE16 x4
inline constexpr std::size_t kOffPlpMode = 549;       // x4: LCGN 0..3
inline constexpr std::size_t kOffOptions = 553;       // x4
inline constexpr std::size_t kOffSeqErr = 557;        // low nibble
inline constexpr std::size_t kOffCrTimer = 558;
inline constexpr std::size_t kOffCqTimer = 559;
inline constexpr std::size_t kOffRqTimer = 560;
inline constexpr std::size_t kOffConnTimer = 569;
inline constexpr std::size_t kOffIdleTimer = 570;     // LE16
inline constexpr std::size_t kOffCqRetry = 572;
inline constexpr std::size_t kOffRqRetry = 573;
inline constexpr std::size_t kOffDtRrTimer = 575;
inline constexpr std::size_t kOffRrTiming = 690;      // 0x00 T-COMP, 0xFF SENSE
inline constexpr std::size_t kOffDteLen = 691;
inline constexpr std::size_t kOffDte = 692;           // 8 bytes packed BCD
inline constexpr std::size_t kDteMax = 15;
inline constexpr std::size_t kOffFirstNg = 712;
inline constexpr std::size_t kOffPacketNg = 713;
inline constexpr std::size_t kOffSubAddrClass = 714;  // four-channel board
inline constexpr std::size_t kOffPowerOn = 718;       // x2
inline constexpr std::size_t kOffStTiming = 751;
inline constexpr std::size_t kOffSqRetry = 752;
inline constexpr std::size_t kOffSqTimer = 753;
inline constexpr std::size_t kOffOptions2 = 754;
inline constexpr std::size_t kOffRnrRrTimer = 755;
inline constexpr std::size_t kOffResetTimer = 756;
inline constexpr std::size_t kOffPaLcn = 766;
inline constexpr std::size_t kOffLcnCount = 767;
inline constexpr std::size_t kOffLcnCodes = 772;      // first byte of LCN entry n at 772 + 6n
inline constexpr std::size_t kLcnEntrySize = 6;

inline constexpr std::uint8_t kPlpVc = 0xC3;
inline constexpr std::uint8_t kPlpPvc = 0x95;

// Entries of the LCN table: 248 on the X.25 board, 16 per channel on the
// four-channel board (their destinations are the channel's 16 entries).
inline constexpr int kLcnCapacitySingle = 248;
inline constexpr int kLcnCapacityFour = 16;
int LcnCapacity(Variant v);

// ---- bytes ------------------------------------------------------------------

// Bytes and 16-bit values of an image, leniently (chimage.h).
using chimage::At;
using chimage::Put;
using chimage::Word;
using chimage::PutWord;
// `value` into the `count` bytes from `off`.
void SetCopies(Image img, std::size_t off, int count, std::uint8_t value);

// The PLP mode of a byte: 0 VC (0xC3), 1 PVC (0x95), 2 any other.
int PlpModeIndex(std::uint8_t modeByte);

// ---- LCN table -----------------------------------------------------------------

// The LCGN an entry code counts for: normal mode 0x01/0x41 -> 0, 0x02/0x42
// -> 1, 0x04/0x44 -> 2, 0x08/0x48 -> 3; extended mode 0x01, 0x02, 0x04, 0x08
// -> 0..3 and 0x40..0x4F -> the low four bits. -1 for any other code.
int LcgnOfCode(std::uint8_t code, bool extended);
// The code written for LCGN g: normal mode the bit 1 << g, extended mode g;
// plus 0x40 for a PVC LCGN.
std::uint8_t LcgnCode(int g, bool pvc, bool extended);
// Entries the table holds: byte 767 bounded by the capacity.
int LcnEntries(ConstImage img, int capacity);
std::uint8_t LcnCode(ConstImage img, int entry);
void SetLcnCode(Image img, int entry, std::uint8_t code);

using LcgnCounts = std::array<int, 16>;
// LCN count per LCGN: the entries up to the first code 0; codes of no LCGN
// are passed over.
LcgnCounts CountLcns(ConstImage img, int capacity, bool extended);
// The four-channel print's count: low nibble 1, 2, 4, 8 -> LCGN 0..3.
std::array<int, 4> CountLcnsByNibble(ConstImage img, int capacity);

}  // namespace kiptel::x25

// Interpretation of the trace blocks of the maintenance information.
//
// Principles of operation
//   A line trace is a 2,048-byte data area of fixed-size records (8 bytes,
//   16 for the asynchronous line), oldest first; an X.25 slot adds a packet
//   block (two device rings: packet entries and state entries) and a TRM
//   block. The interpreters below turn ONE record into text; the view
//   builders turn a whole block into grid rows. All of them are pure and
//   never read outside the bytes they are given: a record shorter than its
//   layout counts as padded with zero bytes, a ring position read from the
//   device that does not lead into its ring lists the ring from its start.
//
//   Texts are CP932 bytes. The line, MU, MCU, LAPB and SDLC interpreters
//   separate the lines of a text with a carriage return (kTraceLineBreak);
//   X25Honyaku separates its two lines with ",". An empty text means that
//   the record has no interpretation.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kiptel {

inline constexpr char kTraceLineBreak = '\r';

// ---- record interpreters ------------------------------------------------------

// BSC line record (8 bytes): one line.
std::string BscHonyaku(std::span<const std::uint8_t> record);
// Asynchronous line record (16 bytes): lines separated by CR, may end in one.
std::string MuHonyaku(std::span<const std::uint8_t> record);
// Switch-over monitoring record of slot 0, channel index 1 (8 bytes): three
// or four lines.
std::string McuHonyaku(std::span<const std::uint8_t> record);
// HDLC-family line records (8 bytes).
std::string LapbHonyaku(std::span<const std::uint8_t> record);
std::string SDLCHonyaku(std::span<const std::uint8_t> record);
// X.25 packet entry (8 bytes): two lines separated by ",". extLcgn writes
// the LCGN in decimal, else as one hexadecimal digit.
std::string X25Honyaku(std::span<const std::uint8_t> entry, bool extLcgn);

// ---- interpretation code --------------------------------------------------------

// Numbering of the protocol codes: 0 BSC, 1 asynchronous, 2 LAPB, 3 none,
// 4 X.25, 5 X.25 four-channel, 6 "B改半二重", 7 SDLC.
inline constexpr int kHonyakuOptionCount = 6;
using HonyakuOptions = std::array<bool, kHonyakuOptionCount>;

// The code chosen by the option buttons (first set option of 0..5 gives
// 0, 1, 2, 4, 6, 7; none set gives 3).
std::int16_t HonyakuCodeFromOptions(const HonyakuOptions& options);
// Marks the option that matches the slot's protocol code; codes outside the
// table leave the options as they are.
void PreselectHonyakuOptions(std::int32_t protocolCode, HonyakuOptions& options);

// The text of one line-trace record for the slot, channel index and code.
std::string InterpretLineRecord(int slot, int channel, std::int16_t code, std::span<const std::uint8_t> record);

// ---- trace block regions ------------------------------------------------------

inline constexpr std::size_t kTraceBlockSize = 2084;
inline constexpr std::size_t kTraceDataOffset = 4;
inline constexpr std::size_t kTraceDataSize = 2048;
inline constexpr std::size_t kTraceCounterOffset = 2052;
inline constexpr std::size_t kTraceCounterSize = 32;

// ---- grid rows --------------------------------------------------------------------

// One grid row: column 0 the number (empty on continuation rows), columns
// 1-8 the bytes as two upper-case hexadecimal digits (empty where the row
// shows none), column 9 the interpretation line.
struct TraceRow {
  std::string number;
  std::array<std::string, 8> bytes;
  std::string text;
  bool operator==(const TraceRow&) const = default;
};

// Counter panels above the line-trace grid.
struct TracePanels {
  enum class Show { None, Counters, Bytes };
  // Counters: fraHeader shown; Bytes: fraHeader2 shown; None: both hidden and
  // their labels left as they are.
  Show show = Show::None;
  std::array<std::string, 5> counters;     // lblHeader(0..4), set when Counters
  std::array<std::string, 3> bytes;        // lblHeader2(0..2), set when Bytes
};

struct LineTraceView {
  TracePanels panels;
  std::vector<TraceRow> rows;
};

// The line-trace grid of one block (kTraceBlockSize bytes; a shorter span
// counts as padded with zeros) for the slot, channel index and code.
LineTraceView BuildLineTraceView(int slot, int channel, std::int16_t code, std::span<const std::uint8_t> block);

// The packet grid (129 entries with their interpretation), the state grid
// (96 rows) and the TRM grid (64 rows) of an X.25 channel.
std::vector<TraceRow> BuildPacketRows(std::span<const std::uint8_t> packetBlock, bool extLcgn);
std::vector<TraceRow> BuildStateRows(std::span<const std::uint8_t> packetBlock);
std::vector<TraceRow> BuildTrmRows(std::span<const std::uint8_t> trmBlock);

}  // namespace kiptel

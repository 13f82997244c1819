// The maintenance record of one slot and the maintenance window's per-slot state.
//
// Principles of operation
//   `MaintSlotRecord` is ONE contiguous byte image of 61,412 bytes, laid out
//   as the device libraries write it (all integers little-endian):
//
//     offset  size          field
//     0       2             header (kept from files, never set by a read)
//     2       2             alignment gap
//     4       4             ErrCount
//     8       455 x 60      error log (ErrorLogEntry)
//     27308   12 x 2084     trace blocks; block b = 4 x group + channel,
//                           group 0 line, 1 packet/state, 2 TRM trace
//     52316   4             HistCount
//     52320   4             OpTime (seconds)
//     52324   100 x 88      history (86 data bytes + 2-byte gap)
//     61124   288           versions: 16 texts x 9 two-byte characters
//
//   Accessors are bounds-checked: an index outside its table is a caller
//   error and throws std::out_of_range without touching memory.
//
//   `MaintState` holds the fifteen records and the flags and texts that go
//   with them (flags -1 set, 0 clear). The program-wide "slot holds
//   maintenance information" flags live in AppState::MaintInfoPresent and
//   are passed in where an operation uses them. Beside them, for each
//   slot, the side archives that stood beside the maintenance file its
//   records were read from (`ArchivesBeside`): they belong to those records,
//   and a save over that file leaves them where they are.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kiptel {

inline constexpr int kMaintSlots = 15;
inline constexpr int kMaintChannels = 4;

inline constexpr std::size_t kMaintRecordSize = 61412;
inline constexpr std::size_t kMrOffHeader = 0;
inline constexpr std::size_t kMrOffErrCount = 4;
inline constexpr std::size_t kMrOffErrorLog = 8;
inline constexpr std::size_t kErrorLogEntrySize = 60;
inline constexpr int kErrorLogEntries = 455;
inline constexpr std::size_t kMrOffTraceBlocks = 27308;
inline constexpr std::size_t kMaintTraceBlockSize = 2084;
inline constexpr int kTraceBlocks = 12;
inline constexpr std::size_t kMrOffHistCount = 52316;
inline constexpr std::size_t kMrOffOpTime = 52320;
inline constexpr std::size_t kMrOffHistory = 52324;
inline constexpr std::size_t kHistoryRecordSize = 88;
inline constexpr std::size_t kHistoryDataSize = 86;
inline constexpr int kHistoryRecords = 100;
inline constexpr std::size_t kMrOffVersions = 61124;
inline constexpr int kVersionTexts = 16;
inline constexpr std::size_t kVersionTextChars = 9;
inline constexpr std::size_t kVersionRecordSize = kVersionTexts * kVersionTextChars * 2;  // 288
inline constexpr std::size_t kVersionWireSize = kVersionTexts * kVersionTextChars;        // 144
static_assert(kMrOffErrorLog + kErrorLogEntries * kErrorLogEntrySize == kMrOffTraceBlocks);
static_assert(kMrOffTraceBlocks + kTraceBlocks * kMaintTraceBlockSize == kMrOffHistCount);
static_assert(kMrOffHistory + kHistoryRecords * kHistoryRecordSize == kMrOffVersions);
static_assert(kMrOffVersions + kVersionRecordSize == kMaintRecordSize);

// ErrorLogEntry fields (offsets inside the 60-byte entry).
inline constexpr std::size_t kElHour = 0, kElMinute = 4, kElSecond = 8, kElItem9 = 12, kElResult = 16,
                             kElCode = 20, kElTerminal = 24, kElDetailLen = 28, kElDetail = 32, kElSymbol1 = 52,
                             kElSymbol2 = 56;
inline constexpr int kElDetailWordsMax = 10;

// Result code of an error-log memory image whose write pointer does not
// designate an entry of the ring.
inline constexpr std::int32_t kErrBadErrorLogPointer = 6025;
inline constexpr std::size_t kErrorLogImageSize = 16384;

class MaintSlotRecord {
 public:
  MaintSlotRecord() : bytes_(kMaintRecordSize, 0) {}

  std::span<std::uint8_t> Bytes() { return bytes_; }
  std::span<const std::uint8_t> Bytes() const { return bytes_; }
  void Clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }

  std::int16_t Header() const { return static_cast<std::int16_t>(GetU16(kMrOffHeader)); }
  void SetHeader(std::int16_t v) { PutU16(kMrOffHeader, static_cast<std::uint16_t>(v)); }
  std::int32_t ErrCount() const { return GetI32(kMrOffErrCount); }
  void SetErrCount(std::int32_t v) { PutI32(kMrOffErrCount, v); }
  std::int32_t HistCount() const { return GetI32(kMrOffHistCount); }
  void SetHistCount(std::int32_t v) { PutI32(kMrOffHistCount, v); }
  std::int32_t OpTime() const { return GetI32(kMrOffOpTime); }
  void SetOpTime(std::int32_t v) { PutI32(kMrOffOpTime, v); }

  std::span<std::uint8_t> ErrorEntry(int i);  // 0..454
  std::span<const std::uint8_t> ErrorEntry(int i) const;
  std::span<std::uint8_t> TraceBlock(int b);  // 0..11
  std::span<const std::uint8_t> TraceBlock(int b) const;
  std::span<std::uint8_t> History(int i);     // 0..99, the 88-byte record
  std::span<const std::uint8_t> History(int i) const;
  std::span<std::uint8_t> Versions() { return Slice(kMrOffVersions, kVersionRecordSize); }
  std::span<const std::uint8_t> Versions() const { return Slice(kMrOffVersions, kVersionRecordSize); }

  // The 16 version texts as the libraries and the files exchange them
  // (9 single-byte characters each) and back. The record keeps each
  // character as a 16-bit little-endian value.
  std::array<std::uint8_t, kVersionWireSize> VersionsToWire() const;
  void VersionsFromWire(std::span<const std::uint8_t> wire);
  // Text t (0..3) of module m (0..3: PRG1, PRG2, BOOT1, BOOT2), cut at the
  // first zero character (CP932 bytes).
  std::string VersionText(int module, int text) const;

  std::int32_t GetI32(std::size_t off) const;
  void PutI32(std::size_t off, std::int32_t v);
  std::uint16_t GetU16(std::size_t off) const;
  void PutU16(std::size_t off, std::uint16_t v);

 private:
  std::span<std::uint8_t> Slice(std::size_t off, std::size_t n);
  std::span<const std::uint8_t> Slice(std::size_t off, std::size_t n) const;
  std::vector<std::uint8_t> bytes_;
};

using MaintFlags = std::array<std::int16_t, kMaintSlots>;

struct MaintState {
  std::array<MaintSlotRecord, kMaintSlots> records;
  MaintFlags ErrLogValid{};
  std::array<std::int16_t, kMaintSlots * kMaintChannels> TraceValid{};  // slot s, channel c at s + 15 x c
  MaintFlags OpTimeValid{};
  MaintFlags HistoryValid{};
  MaintFlags VersionValid{};
  std::array<std::string, kMaintSlots> SourceText;  // "KOB", a file's full name, or empty
  std::optional<double> DataDate;                   // days since 30 December 1899, local time
  // The side archives that stood beside the maintenance file the slot's
  // records were read from (none after a read of the slot from the device).
  std::array<std::vector<std::filesystem::path>, kMaintSlots> ArchivesBeside;

  std::int16_t& Trace(int slot, int ch) { return TraceValid.at(static_cast<std::size_t>(slot + kMaintSlots * ch)); }
  std::int16_t Trace(int slot, int ch) const { return TraceValid.at(static_cast<std::size_t>(slot + kMaintSlots * ch)); }
};

inline constexpr char kMaintSourceDevice[] = "KOB";

// Last channel index of the model: 1 when modelKind is 3, else 3.
int MaintLastChannel(std::int16_t modelKind);

// TraceValid of the slot = 0 from channel fromCh to the model's last one.
void ClearChTraceFlags(MaintState& st, int slot, int fromCh, std::int16_t modelKind);
// SourceText = "KOB" when present[slot] is nonzero, else empty.
void SetReadSourceKob(MaintState& st, int slot, const MaintFlags& present);
// Marks the slot failed and clears its error-log, trace, history and version
// flags and its source text; OpTimeValid keeps its value.
void ResetSlotMaint(MaintState& st, int slot, MaintFlags& slotFailed, std::int16_t modelKind);

// Block index of a trace kind for the slot's protocol kind (SlotProtocol),
// or -1 when the kind has no place.
int TraceBlockIndex(std::int32_t slotProtocol, std::uint8_t traceKind);
// Copies a 2,084-byte block to its place; a kind without a place, or a
// block of another size, stores nothing (result false).
bool StoreTraceBlock(MaintSlotRecord& rec, std::int32_t slotProtocol, std::uint8_t traceKind,
                     std::span<const std::uint8_t> block);

// Temporary archive names, relative to the program's working folder.
std::string GetFnMaint(int slot);     // Temp/LogTraceNN.zip
std::string GetFnInt(int slot);       // Temp/InternalInfoNN.zip
std::string GetFnCoreDump(int slot);  // Temp/st_dumpNN.zip

// Parses a 16,384-byte error-log memory image into the record's error log,
// oldest entry first, and sets ErrCount = 455. Returns 0, or
// kErrBadErrorLogPointer (record unchanged) when the image is short or its
// write pointer is not the start of an entry of the ring.
std::int32_t ParseErrorLogImage(std::span<const std::uint8_t> image, MaintSlotRecord& rec);
// One 36-byte device entry into a 60-byte ErrorLogEntry.
void ParseErrorLogEntry(std::span<const std::uint8_t> device36, std::span<std::uint8_t> entry60);

}  // namespace kiptel

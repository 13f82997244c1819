// The maintenance record, its per-slot state and the small operations on them.
#include "app/maint/record.h"

#include <cstdio>
#include <stdexcept>

namespace kiptel {

// Every bounded access below ends here. The second test subtracts instead of adding off + n, so a
// huge n cannot wrap round and pass, and the first test keeps that subtraction from going below
// zero. The span is a view of the record's own bytes, so writing through it changes the record.
std::span<std::uint8_t> MaintSlotRecord::Slice(std::size_t off, std::size_t n) {
  if (off > bytes_.size() || n > bytes_.size() - off) throw std::out_of_range("maintenance record field");
  return std::span<std::uint8_t>(bytes_).subspan(off, n);
}

std::span<const std::uint8_t> MaintSlotRecord::Slice(std::size_t off, std::size_t n) const {
  if (off > bytes_.size() || n > bytes_.size() - off) throw std::out_of_range("maintenance record field");
  return std::span<const std::uint8_t>(bytes_).subspan(off, n);
}

namespace {
// Needed besides the check in Slice: an index just past its table can still give an offset inside
// the record, and the caller would then read or overwrite the neighbouring field.
void CheckIndex(int i, int count) {
  if (i < 0 || i >= count) throw std::out_of_range("maintenance record index");
}
}  // namespace

std::span<std::uint8_t> MaintSlotRecord::ErrorEntry(int i) {
  CheckIndex(i, kErrorLogEntries);
  return Slice(kMrOffErrorLog + static_cast<std::size_t>(i) * kErrorLogEntrySize, kErrorLogEntrySize);
}
std::span<const std::uint8_t> MaintSlotRecord::ErrorEntry(int i) const {
  CheckIndex(i, kErrorLogEntries);
  return Slice(kMrOffErrorLog + static_cast<std::size_t>(i) * kErrorLogEntrySize, kErrorLogEntrySize);
}
std::span<std::uint8_t> MaintSlotRecord::TraceBlock(int b) {
  CheckIndex(b, kTraceBlocks);
  return Slice(kMrOffTraceBlocks + static_cast<std::size_t>(b) * kMaintTraceBlockSize, kMaintTraceBlockSize);
}
std::span<const std::uint8_t> MaintSlotRecord::TraceBlock(int b) const {
  CheckIndex(b, kTraceBlocks);
  return Slice(kMrOffTraceBlocks + static_cast<std::size_t>(b) * kMaintTraceBlockSize, kMaintTraceBlockSize);
}
std::span<std::uint8_t> MaintSlotRecord::History(int i) {
  CheckIndex(i, kHistoryRecords);
  return Slice(kMrOffHistory + static_cast<std::size_t>(i) * kHistoryRecordSize, kHistoryRecordSize);
}
std::span<const std::uint8_t> MaintSlotRecord::History(int i) const {
  CheckIndex(i, kHistoryRecords);
  return Slice(kMrOffHistory + static_cast<std::size_t>(i) * kHistoryRecordSize, kHistoryRecordSize);
}

// Low byte first, put together byte by byte, so neither the host's byte order nor the alignment of
// off matters. Bytes 01 02 00 00 give 513. The widening to unsigned comes before the shifts
// because a byte of 0x80 or more shifted by 24 would not fit a signed int.
std::int32_t MaintSlotRecord::GetI32(std::size_t off) const {
  const auto s = Slice(off, 4);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(s[0]) | static_cast<std::uint32_t>(s[1]) << 8 |
                                   static_cast<std::uint32_t>(s[2]) << 16 | static_cast<std::uint32_t>(s[3]) << 24);
}

void MaintSlotRecord::PutI32(std::size_t off, std::int32_t v) {
  const auto s = Slice(off, 4);
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) s[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::uint16_t MaintSlotRecord::GetU16(std::size_t off) const {
  const auto s = Slice(off, 2);
  return static_cast<std::uint16_t>(s[0] | s[1] << 8);
}

void MaintSlotRecord::PutU16(std::size_t off, std::uint16_t v) {
  const auto s = Slice(off, 2);
  s[0] = static_cast<std::uint8_t>(v);
  s[1] = static_cast<std::uint8_t>(v >> 8);
}

// The record keeps two bytes per character, low byte first, and the wire one. A character above
// 0xFF becomes '?', so the way out and back through VersionsFromWire does not restore it.
std::array<std::uint8_t, kVersionWireSize> MaintSlotRecord::VersionsToWire() const {
  std::array<std::uint8_t, kVersionWireSize> wire{};
  const auto v = Versions();
  for (std::size_t i = 0; i < kVersionWireSize; ++i) {
    const unsigned ch = v[2 * i] | v[2 * i + 1] << 8;
    wire[i] = ch > 0xFF ? '?' : static_cast<std::uint8_t>(ch);
  }
  return wire;
}

// Overwrites the whole versions field: a short wire is filled up with zeros, and bytes beyond
// kVersionWireSize are ignored.
void MaintSlotRecord::VersionsFromWire(std::span<const std::uint8_t> wire) {
  const auto v = Versions();
  for (std::size_t i = 0; i < kVersionWireSize; ++i) {
    v[2 * i] = i < wire.size() ? wire[i] : 0;
    v[2 * i + 1] = 0;
  }
}

// Four modules of 72 bytes, each with four texts of 18 bytes: module 2, text 1 starts at 2 * 72 +
// 18 = 162. The text ends at the first zero character or after kVersionTextChars.
std::string MaintSlotRecord::VersionText(int module, int text) const {
  CheckIndex(module, 4);
  CheckIndex(text, 4);
  const auto v = Versions().subspan(static_cast<std::size_t>(module * 72 + text * 18), 18);
  std::string out;
  for (std::size_t i = 0; i < kVersionTextChars; ++i) {
    const unsigned ch = v[2 * i] | v[2 * i + 1] << 8;
    if (ch == 0) break;
    out += static_cast<char>(ch > 0xFF ? '?' : ch);
  }
  return out;
}

// ---- per-slot state ----

int MaintLastChannel(std::int16_t modelKind) { return modelKind == 3 ? 1 : 3; }

// The last channel is included: model kind 3 clears up to channel 1, the others up to channel 3. A
// negative fromCh starts at channel 0.
void ClearChTraceFlags(MaintState& st, int slot, int fromCh, std::int16_t modelKind) {
  for (int c = std::max(fromCh, 0); c <= MaintLastChannel(modelKind); ++c) st.Trace(slot, c) = 0;
}

// Goes by the presence flag as it stands, so call it after the flags of the items read have been
// set.
void SetReadSourceKob(MaintState& st, int slot, const MaintFlags& present) {
  st.SourceText.at(static_cast<std::size_t>(slot)) = present.at(static_cast<std::size_t>(slot)) ? kMaintSourceDevice : "";
}

// Changes flags and the source text only. The record's bytes stay, so readers must go by the
// flags.
void ResetSlotMaint(MaintState& st, int slot, MaintFlags& slotFailed, std::int16_t modelKind) {
  const auto s = static_cast<std::size_t>(slot);
  slotFailed.at(s) = -1;
  st.ErrLogValid.at(s) = 0;
  ClearChTraceFlags(st, slot, 0, modelKind);
  st.HistoryValid.at(s) = 0;
  st.VersionValid.at(s) = 0;
  st.SourceText.at(s).clear();
}

// Gives the block of the record a trace kind is kept in, or -1 when the protocol has none for it.
// Under protocol 5 three runs of four kinds fill blocks 0-3, 4-7 and 8-11: kind 22 goes to 22 - 21
// + 4 = 5.
int TraceBlockIndex(std::int32_t slotProtocol, std::uint8_t traceKind) {
  if (slotProtocol == 5) {
    if (traceKind >= 5 && traceKind <= 8) return traceKind - 5;
    if (traceKind >= 21 && traceKind <= 24) return traceKind - 21 + 4;
    if (traceKind >= 37 && traceKind <= 40) return traceKind - 37 + 8;
    return -1;
  }
  // Here each kind takes the first block of a group of four, and kind 6 has no block.
  if (slotProtocol == 3) {
    switch (traceKind) {
      case 5: return 0;
      case 7: return 4;
      case 8: return 8;
      default: return -1;
    }
  }
  if (traceKind >= 5 && traceKind <= 8) return traceKind - 5;
  return -1;
}

// False leaves the record untouched. The exact size is required because the copy takes its length
// from the source and would otherwise run into the next block.
bool StoreTraceBlock(MaintSlotRecord& rec, std::int32_t slotProtocol, std::uint8_t traceKind,
                     std::span<const std::uint8_t> block) {
  const int b = TraceBlockIndex(slotProtocol, traceKind);
  if (b < 0 || block.size() != kMaintTraceBlockSize) return false;
  std::copy(block.begin(), block.end(), rec.TraceBlock(b).begin());
  return true;
}

namespace {
// Slot 3 with stem LogTrace gives "Temp/LogTrace03.zip". The path is relative; the device read
// puts its working folder in front, or uses the file name alone in its scratch folder.
std::string ArchiveName(const char* stem, int slot) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "Temp/%s%02d.zip", stem, slot);
  return buf;
}
}  // namespace

std::string GetFnMaint(int slot) { return ArchiveName("LogTrace", slot); }
std::string GetFnInt(int slot) { return ArchiveName("InternalInfo", slot); }
std::string GetFnCoreDump(int slot) { return ArchiveName("st_dump", slot); }

// ---- error-log memory image ----

namespace {
constexpr std::size_t kDeviceEntrySize = 36;
constexpr std::size_t kRingStart = 4;
constexpr unsigned kImageBase = 0x5000;

// Two decimal digits in one byte: 0x59 gives 59.
std::int32_t Bcd(std::uint8_t b) { return (b >> 4) * 10 + (b & 15); }

void Put32(std::span<std::uint8_t> e, std::size_t off, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) e[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(u >> (8 * i));
}
}  // namespace

// Turns one device entry into the record's layout. Clearing the target first keeps the tail of a
// longer, earlier detail from showing behind a shorter one.
void ParseErrorLogEntry(std::span<const std::uint8_t> d, std::span<std::uint8_t> e) {
  if (d.size() < kDeviceEntrySize || e.size() < kErrorLogEntrySize) throw std::out_of_range("error-log entry");
  std::fill(e.begin(), e.begin() + kErrorLogEntrySize, 0);
  Put32(e, kElHour, Bcd(d[0]));
  Put32(e, kElMinute, Bcd(d[1]));
  Put32(e, kElSecond, Bcd(d[2]));
  Put32(e, kElItem9, d[9]);
  Put32(e, kElResult, d[10]);
  // The device sends these pairs high byte first, unlike the record: 0x12, 0x34 is 4660.
  Put32(e, kElCode, d[11] * 256 + d[12]);
  Put32(e, kElTerminal, d[13] * 256 + d[14]);
  // The length byte comes from the device, so it is capped before it sizes the copy. The details
  // start at byte 16 of 36, which leaves room for 10 words; kElDetailWordsMax must not exceed
  // that.
  const int words = std::min<int>(d[15], kElDetailWordsMax);
  Put32(e, kElDetailLen, words);
  std::copy_n(d.begin() + 16, 2 * words, e.begin() + kElDetail);
  std::copy_n(d.begin() + 3, 3, e.begin() + kElSymbol1);
  std::copy_n(d.begin() + 6, 3, e.begin() + kElSymbol2);
}

std::int32_t ParseErrorLogImage(std::span<const std::uint8_t> image, MaintSlotRecord& rec) {
  if (image.size() < kErrorLogImageSize) return kErrBadErrorLogPointer;
  // The image's pointer is low byte first and is a device address. 0x5028 gives offset 40, and (40
  // - 4) / 36 = 1 makes it the second ring entry. An address below the base wraps to a huge
  // offset, which is why the check tests pointer itself first. A refusal leaves rec unchanged.
  const long pointer = image[1] * 256L + image[0];
  std::size_t offset = static_cast<std::size_t>(pointer - static_cast<long>(kImageBase));
  // Only the start of a ring entry is a write position; anything else
  // (below the image, inside the header, inside or past the last entry)
  // is refused like a pointer below the image.
  if (pointer < static_cast<long>(kImageBase) || offset < kRingStart ||
      offset + kDeviceEntrySize > kErrorLogImageSize || (offset - kRingStart) % kDeviceEntrySize != 0)
    return kErrBadErrorLogPointer;
  for (int i = 0; i < kErrorLogEntries; ++i) {
    // Past the last entry the walk returns to the first one, behind the 4-byte header, not to
    // offset 0.
    if (offset >= kErrorLogImageSize) offset = kRingStart;
    ParseErrorLogEntry(image.subspan(offset, kDeviceEntrySize), rec.ErrorEntry(i));
    offset += kDeviceEntrySize;
  }
  // The count is the full ring, whatever the entries hold; blank ones are not told apart here.
  rec.SetErrCount(kErrorLogEntries);
  return 0;
}

}  // namespace kiptel

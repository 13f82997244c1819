// The status window's record, label texts, printout and read loop.
//
// Principles of operation
//   A status record is the 72-byte image the device libraries fill for one
//   slot: seven 32-bit little-endian values (slot number, mode, four IP
//   octets, board id, two board status bytes) and four 9-byte program texts.
//   The record is kept as bytes and read through bounds-checked accessors.
//   The read loop is independent of the device and of the windows: it gets
//   the per-slot read and the continue question as callbacks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "app/services/device_api.h"
#include "platform/cp932.h"

namespace kiptel {

class DeviceApi;
struct LanAddr;
class PrintSink;

inline constexpr int kStatusSlots = 15;
inline constexpr int kStatusValueCount = 10;
// The longest program text of a status (type, name, version, date): 8 bytes.
inline constexpr int kStatusTextBytes = 8;

using StatusRecord = std::array<std::uint8_t, kStatusRecordSize>;

// 状態要求 (window caption)
inline const std::string kStatusCaption = Cp("状態要求");
// 状態 (caption of fraJotai)
inline const std::string kStatusFrameCaption = Cp("状態");
// 状態読込中 (busy window)
inline const std::string kStatusBusyText = Cp("状態読込中");

// Captions of the ten label pairs, in print order: slot number, mode, IP
// address, board id, board status 1 and 2, type, name, version, date.
extern const std::array<std::string, kStatusValueCount> kStatusCaptions;

// The value texts in the order of kStatusCaptions: numbers in upper-case
// hexadecimal (slot number without leading zeros, the others at least two
// digits), the address in dotted decimal, the texts up to their zero byte,
// each byte CP932 reads as no character shown as U+FFFD (UnitText).
std::array<std::string, kStatusValueCount> StatusValueTexts(std::span<const std::uint8_t> record);

// Width to which a caption is padded with blanks in the printout.
inline constexpr std::size_t kStatusCaptionWidth = 12;
// Caption padded to 12 bytes (longer ones unchanged), then the value.
std::string StatusPrintLine(std::string_view caption, std::string_view value);

// Prints the status of one slot; `values` empty when the slot was never read.
// `step` is called once per progress step (11 in all).
void PrintStatus(PrintSink& out, std::string_view slotName, const std::array<std::string, kStatusValueCount>& values,
                 const std::function<void()>& step);

// State of the status window over all slots.
struct StatusState {
  std::array<StatusRecord, kStatusSlots> records{};
  std::array<std::int16_t, kStatusSlots> valid{};  // -1 once read
};

// Reads every selected slot with `readOne` (result 0 on success, else the
// error code; it writes the record). A failed slot is marked in `failed` and
// `askContinue` is asked with the code; false marks every later selected
// slot failed and ends the loop. `step` runs after each slot but not after
// a stop. A failed read leaves the slot's earlier record and flag.
void ReadStatusSlots(StatusState& st, const std::array<std::int16_t, kStatusSlots>& selected,
                     std::array<std::int16_t, kStatusSlots>& failed,
                     const std::function<std::int32_t(int slot, StatusRecord& rec)>& readOne,
                     const std::function<bool(std::int32_t code)>& askContinue, const std::function<void()>& step);

// Reads one slot's status: over LAN StartLan, LGetStatus and EndLan (the
// result that of StartLan when it failed, else that of LGetStatus); over the
// serial link GetStatus.
std::int32_t ReadSlotStatus(DeviceApi& dev, bool lan, const LanAddr& addr, std::int16_t slot, StatusRecord& rec);

}  // namespace kiptel

/*
 * Keeps the setup records of all slots in two parallel tables and gives checked access to their
 * bytes. A layout array owned elsewhere decides, at the moment of each call, which table a slot's
 * data is read from or written to. The extension-area accessors first check the byte range, then
 * let Record check the slot and pick the table, and only then touch data. The length-prefixed text
 * accessors are built on the plain text ones.
 */
#include "app/setupdata/slot_state.h"

#include "platform/cp932.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kiptel {
namespace {

void CheckSlot(int slot) {
  if (slot < 0 || slot >= kSetupSlotCount) throw SetupRangeError("slot out of range: " + std::to_string(slot));
}

// Compares by subtraction because offset + len could wrap around for a huge offset. With the
// 3072-byte area, offset 3070 and length 2 pass, while offset 3071 and length 2 throw.
void CheckExt(std::size_t offset, std::size_t len) {
  if (offset > kExtAreaSize || len > kExtAreaSize - offset) {
    throw SetupRangeError("extension area access out of range: offset " + std::to_string(offset) + " length " +
                          std::to_string(len));
  }
}

// Texts stored in the extension area are at most 255 bytes; a longer one is
// cut at a character boundary.
std::string_view Cut255(const std::string& text) { return Cp932TruncateToWidth(text, 255); }

// The fifteen records of the X.25 layout.
template <std::size_t... I>
std::array<SetupSlotRecord, sizeof...(I)> X25Records(std::index_sequence<I...>) {
  // Each element is built explicitly with true, since a plain array would default-construct its
  // records as stdRecords does. The index only sets how many there are.
  return {((void)I, SetupSlotRecord(true))...};
}

}  // namespace

// The swap is its own inverse, so applying it twice gives the code back.
std::int32_t SlotProtocolForCode(std::int32_t protocolCode) {
  if (protocolCode == 3) return 4;
  if (protocolCode == 4) return 3;
  return protocolCode;
}

// Takes the protocol code, not the swapped kind: code 4 gives layout 1 although its kind is 3, and
// code 3 gives layout 0 although its kind is 4.
std::int32_t LayoutX25ForCode(std::int32_t protocolCode) {
  return (protocolCode == 4 || protocolCode == 5) ? 1 : 0;
}

SetupState::SetupState(const SlotLayoutArray* layoutX25)
    : x25Records(X25Records(std::make_index_sequence<kSetupSlotCount>())), layoutX25_(layoutX25) {
  // Record and IsX25 dereference the pointer without a test and rely on this check.
  if (layoutX25_ == nullptr) throw SetupRangeError("setup state without a layout");
}

// The layout is read anew on each call. Changing a slot's entry therefore switches tables at once,
// without moving data: what was stored under the old layout stays in the other table.
SetupSlotRecord& SetupState::Record(int slot) {
  CheckSlot(slot);
  return (*layoutX25_)[slot] == 1 ? x25Records[slot] : stdRecords[slot];
}

const SetupSlotRecord& SetupState::Record(int slot) const {
  CheckSlot(slot);
  return (*layoutX25_)[slot] == 1 ? x25Records[slot] : stdRecords[slot];
}

bool SetupState::IsX25(int slot) const {
  CheckSlot(slot);
  return (*layoutX25_)[slot] == 1;
}

void SetupState::GetSetupCommonBlock(int slot, std::span<std::uint8_t, kCommonBlockSize> out) const {
  auto src = Record(slot).CommonBlock();
  std::copy(src.begin(), src.end(), out.begin());
}

std::uint8_t SetupState::GetChParamByte(int slot, std::size_t offset) const {
  return GetU8(Record(slot).ChImage(0), offset);
}

// Slot 0 is read from whichever table its layout picks, and only the first kChImageSize bytes are
// taken, which is what McuSlotImage holds.
void SetupState::TakeMcuSlotImage() {
  auto src = Record(0).ChImage(0);
  std::copy_n(src.begin(), kChImageSize, McuSlotImage.begin());
}

Flag16 SetupState::GetExtByte(int slot, std::size_t offset, std::uint8_t& out) const {
  CheckExt(offset, 1);
  out = Record(slot).ExtArea()[offset];
  return kFlagSet;
}

Flag16 SetupState::GetExtWord(int slot, std::size_t offset, std::int16_t& out) const {
  CheckExt(offset, 2);
  // The word is taken as signed: bytes 34 12 give 0x1234, bytes FE FF give -2.
  out = static_cast<std::int16_t>(GetLE16(Record(slot).ExtArea(), offset));
  return kFlagSet;
}

// The flag tells whether an address is set, not whether the read worked; `out` is filled in both
// cases.
Flag16 SetupState::GetExtIpAddr(int slot, std::size_t offset, std::array<std::uint8_t, 4>& out) const {
  CheckExt(offset, 4);
  auto ext = Record(slot).ExtArea();
  bool any = false;
  for (std::size_t i = 0; i < 4; ++i) {
    out[i] = ext[offset + i];
    any = any || out[i] != 0;
  }
  return ToFlag(any);
}

Flag16 SetupState::GetExtString(int slot, std::size_t offset, std::string& text, std::uint8_t n) const {
  CheckExt(offset, n);
  auto ext = Record(slot).ExtArea();
  text.append(reinterpret_cast<const char*>(ext.data() + offset), n);
  return kFlagSet;
}

// The text bytes are range-checked only in the nested call, once the length is known. Length 100
// at offset 3000 needs 100 bytes from 3001 where 71 remain, so it throws with `text` already
// emptied.
Flag16 SetupState::GetExtLenString(int slot, std::size_t offset, std::string& text) const {
  CheckExt(offset, 1);
  text.clear();
  const std::uint8_t len = Record(slot).ExtArea()[offset];
  if (len == 0) return kFlagSet;
  return GetExtString(slot, offset + 1, text, len);
}

Flag16 SetupState::SetExtByte(int slot, std::size_t offset, std::uint8_t value) {
  CheckExt(offset, 1);
  Record(slot).ExtArea()[offset] = value;
  return kFlagSet;
}

Flag16 SetupState::SetExtWord(int slot, std::size_t offset, std::int16_t value) {
  CheckExt(offset, 2);
  PutLE16(Record(slot).ExtArea(), offset, static_cast<std::uint16_t>(value));
  return kFlagSet;
}

Flag16 SetupState::SetExtIpAddr(int slot, std::size_t offset, const std::array<std::uint8_t, 4>& addr) {
  CheckExt(offset, 4);
  std::copy(addr.begin(), addr.end(), Record(slot).ExtArea().begin() + static_cast<std::ptrdiff_t>(offset));
  return kFlagSet;
}

Flag16 SetupState::SetExtString(int slot, std::size_t offset, const std::string& text, std::uint8_t n) {
  CheckExt(offset, n);
  auto field = Record(slot).ExtArea().subspan(offset, n);
  const std::string_view bytes = Cut255(text);
  // This second cut counts bytes, not characters. With n 8, a 5-byte text is followed by three
  // zeros, which also remove the remains of a longer earlier text.
  const std::size_t take = std::min<std::size_t>(n, bytes.size());
  std::copy_n(reinterpret_cast<const std::uint8_t*>(bytes.data()), take, field.begin());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(take), field.end(), 0);
  return kFlagSet;
}

Flag16 SetupState::SetExtLenString(int slot, std::size_t offset, const std::string& text, std::uint8_t n) {
  // Checking the length byte and the field together keeps the length from being stored when the
  // field would not fit.
  CheckExt(offset, 1 + static_cast<std::size_t>(n));
  Record(slot).ExtArea()[offset] = static_cast<std::uint8_t>(Cut255(text).size());
  if (n != 0) return SetExtString(slot, offset + 1, text, n);
  return kFlagSet;
}

void SetupState::SetExtEnableFlag(int slot, int choiceIndex) {
  // Returns before any slot check, so -1 is accepted with any slot.
  if (choiceIndex == -1) return;
  SetExtByte(slot, kExtOffPowerOnTrap, choiceIndex == 0 ? 0 : 255);
}

void SetupState::ClearAll(SlotFlags& flags) { flags.fill(kFlagClear); }

bool SetupState::AnySet(const SlotFlags& flags) {
  return std::any_of(flags.begin(), flags.end(), [](Flag16 f) { return f != kFlagClear; });
}

// Assigning a fresh state also replaces the definition-file tables and rebuilds the X.25 records
// in their own layout. The layout pointer is passed on because the constructor refuses null.
void SetupState::Reset() { *this = SetupState(layoutX25_); }

}  // namespace kiptel

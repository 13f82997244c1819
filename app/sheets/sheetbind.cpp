/*
 * Moves values between form controls and the current slot's record in two directions. On the way
 * out, a field is read as little-endian bytes, widened to 64 bits and turned into text or a list
 * index. On the way in, text is parsed, forced into the item's range and only then written, and
 * the slot is marked modified. The current slot and the fill flag are references shared with the
 * editor, so each call sees their present values. The storing methods do nothing while the flag is
 * set or the slot is not loaded.
 */
#include "app/sheets/sheetbind.h"

#include "app/services/textutil.h"
#include "app/setupdata/netcheck.h"

#include <cmath>
#include <limits>

namespace kiptel {

std::optional<std::int64_t> WholeNumber(std::string_view text) {
  const double v = ValText(text);
  // Minus infinity passes this test on purpose of the order below: it ends as the too-small value,
  // while plus infinity counts as too large.
  if (std::isnan(v) || (v > 0 && std::isinf(v))) return std::nullopt;
  const double r = std::nearbyint(v);  // the default rounding mode: halves to even
  // Tested after rounding, since 2147483647.5 rounds to 2147483648 and no longer fits.
  if (r > static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
  // Too far below for 32 bits: below every range, without leaving 64 bits.
  if (r < static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()) - 1;
  }
  return static_cast<std::int64_t>(r);
}

std::int64_t HexNumber(std::string_view typed) {
  std::int64_t v = 0;
  int digits = 0;
  for (char ch : NarrowNumberText(typed)) {
    int d;
    if (ch >= '0' && ch <= '9') d = ch - '0';
    else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
    else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
    else break;
    // At most eight digits count, so the result never exceeds 4294967295; a ninth digit is
    // dropped, not shifted in.
    if (++digits > 8) break;
    v = v * 16 + d;
  }
  return v;
}

RangeResult ApplyRange(const SheetItem& item, std::optional<std::int64_t> typed) {
  // A missing value becomes the largest 64-bit number, which lies above any 32-bit hi. With lo 0,
  // hi 255 and fallback 10, it gives 255 under Clamp and 10 under Fallback.
  const std::int64_t v = typed.value_or(std::numeric_limits<std::int64_t>::max());
  if (v >= item.lo && v <= item.hi) return {static_cast<std::int32_t>(v), false};
  if (item.rule == RangeRule::Fallback) return {item.fallback, true};
  return {v < item.lo ? item.lo : item.hi, true};
}

std::string DisplayText(const SheetItem& item, std::int64_t stored) {
  // Comes before the codec choice, so a zero text replaces "00" in hexadecimal items too.
  if (stored == 0 && !item.zeroText.empty()) return std::string(item.zeroText);
  if (item.codec == ItemCodec::Hex2) {
    return NumToText(static_cast<std::uint8_t>(stored & 0xFF), 2, true);
  }
  return std::to_string(stored);
}

int DisplayIndex(const SheetItem& /*item*/, std::int64_t stored) {
  if (stored == 0) return 0;
  if (stored == 255) return 1;
  return -1;
}

std::uint8_t ListValue(const SheetItem& /*item*/, int index) { return index == 1 ? 255 : 0; }

std::span<std::uint8_t> FieldBytes(SetupSlotRecord& rec, FieldArea area) {
  return area == FieldArea::Common ? rec.CommonBlock() : rec.ChImage(0);
}
std::span<const std::uint8_t> FieldBytes(const SetupSlotRecord& rec, FieldArea area) {
  return area == FieldArea::Common ? rec.CommonBlock() : rec.ChImage(0);
}

std::int64_t ReadField(const SetupSlotRecord& rec, const FieldRef& f) {
  const auto b = FieldBytes(rec, f.area);
  switch (f.width) {
    case 1: return GetU8(b, f.offset);
    case 2: return GetLE16(b, f.offset);
    // The cast through 32 bits restores the sign: FFFFFFFF reads as -1, whereas the narrower
    // widths read as unsigned.
    default: return static_cast<std::int32_t>(GetLE32(b, f.offset));
  }
}

// Keeps only the low bytes that fit the width: 300 in a one-byte field would store 44, so an
// item's range must fit its field.
void WriteField(SetupSlotRecord& rec, const FieldRef& f, std::int64_t value) {
  const auto b = FieldBytes(rec, f.area);
  switch (f.width) {
    case 1: PutU8(b, f.offset, static_cast<std::uint8_t>(value)); break;
    case 2: PutLE16(b, f.offset, static_cast<std::uint16_t>(value)); break;
    default: PutLE32(b, f.offset, static_cast<std::uint32_t>(value)); break;
  }
}

bool SheetBinder::Loaded() const {
  return curSlot_ >= 0 && curSlot_ < kSetupSlotCount && setup_.SlotLoaded[curSlot_] != 0;
}

void SheetBinder::MarkModified() {
  if (curSlot_ >= 0 && curSlot_ < kSetupSlotCount) setup_.SlotModified[curSlot_] = kFlagSet;
}

void SheetBinder::Fill(const SheetItem& item) {
  const std::string name(item.control);
  if (item.codec == ItemCodec::OnOff) {
    form_.SetListIndex(name, Loaded() ? DisplayIndex(item, ReadField(Record(), item.field)) : -1);
    return;
  }
  form_.SetText(name, Loaded() ? DisplayText(item, ReadField(Record(), item.field)) : std::string());
}

void SheetBinder::Fill(std::span<const SheetItem> items) {
  // Change events raised by filling find Filling() true and store nothing back; the guard restores
  // the earlier flag, so fills can nest.
  DispGuard guard(dispFlag_);
  for (const auto& it : items) Fill(it);
}

std::optional<RangeResult> SheetBinder::Parse(const SheetItem& item) {
  const auto text = form_.Text(std::string(item.control));
  if (!text) return std::nullopt;
  if (item.codec == ItemCodec::Hex2) return ApplyRange(item, HexNumber(*text));
  return ApplyRange(item, WholeNumber(*text));
}

// Checks nothing itself: callers must have tested Loaded() first. The slot is marked even when the
// value equals the stored one.
void SheetBinder::Put(const SheetItem& item, std::int32_t value) {
  WriteField(Record(), item.field, value);
  MarkModified();
}

bool SheetBinder::StoreText(const SheetItem& item) { return StoreText(item, std::string(item.control)); }

bool SheetBinder::StoreText(const SheetItem& item, const std::string& control) {
  if (Filling() || !Loaded()) return false;
  // Only the copy used for parsing gets the other control name; the field and range stay those of
  // the row.
  SheetItem named = item;
  named.control = control;
  const auto r = Parse(named);
  if (!r) return false;
  Put(item, r->value);
  return true;
}

bool SheetBinder::StoreTextChecked(const SheetItem& item, Dialogs* dialogs) {
  if (Filling() || !Loaded()) return false;
  const auto r = Parse(item);
  if (!r) return false;
  Put(item, r->value);
  if (r->corrected && item.warnItem != nullptr) ShowRangeWarning(dialogs, *item.warnItem);
  return true;
}

bool SheetBinder::StoreChoice(const SheetItem& item) {
  if (Filling() || !Loaded()) return false;
  const auto index = form_.ListIndex(std::string(item.control));
  // No selection stores nothing, so a byte other than 0 or 255, shown as no choice, survives until
  // the user picks an item.
  if (!index || *index < 0) return false;
  const std::uint8_t v = ListValue(item, *index);
  WriteField(Record(), item.field, v);
  if (item.mirrorBit >= 0) {
    // The copy goes to the first channel's image whatever area the field is in, and rewriting the
    // byte read keeps its other flags.
    auto ch = Record().ChImage(0);
    std::uint8_t flags = GetU8(ch, kChOffNetFlags);
    SetByteBit(flags, item.mirrorBit, v != 0);
    PutU8(ch, kChOffNetFlags, flags);
  }
  MarkModified();
  return true;
}

// Called after the corrected value is stored, so without dialogs only the message is lost.
void ShowRangeWarning(Dialogs* dialogs, const std::string& item) {
  if (dialogs == nullptr) return;
  MessageRequest req;
  req.text = TcpWarningText(item);
  req.title = "Kiptel2";
  req.buttons = MsgButtons::Ok;
  req.icon = MsgIcon::Critical;
  req.systemModal = true;
  dialogs->Message(req);
}

}  // namespace kiptel

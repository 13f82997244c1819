// Table-driven binding of setup-sheet controls to setup-record fields.
//
// Principles of operation
//   Most controls of a setup sheet show one field of the current slot's
//   record through a small codec: a number as decimal or hexadecimal text, or
//   a list choice as a byte value. A sheet describes such controls as a const
//   table of `SheetItem`; `SheetBinder` interprets the table: it fills the
//   controls from the record (`Fill`), stores an edit back with the item's
//   range rule (`Store`), marks the slot modified, and reads the text a
//   printout shows (`PrintText`). Behaviour that a row cannot say (cascades
//   between controls, units, messages) stays in the sheet's own code.
//
//   The codecs are free functions, tested without any window. Controls are
//   reached through `FormAccess` by object name ("<array>_<index>" for an item
//   of a control array). Texts are CP932. No Qt.
#pragma once

#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kiptel {

// Where a field lives in a slot's record.
enum class FieldArea : std::uint8_t { Common, Ch0 };

struct FieldRef {
  FieldArea area = FieldArea::Common;
  std::size_t offset = 0;  // inside the area
  int width = 1;           // bytes, little-endian: 1, 2 or 4 (4: signed)
};

enum class ItemCodec : std::uint8_t {
  Decimal,  // text box: the value in decimal
  Hex2,     // text box: two upper-case hexadecimal digits
  OnOff,    // list: item 0 <-> 0, item 1 <-> 255, other values no item
};

// What a typed value outside [lo, hi] becomes.
enum class RangeRule : std::uint8_t {
  Clamp,     // the nearer bound
  Fallback,  // `fallback`, whichever side it left on
};

struct SheetItem {
  std::string_view control;  // object name
  FieldRef field;
  ItemCodec codec = ItemCodec::Decimal;
  std::int32_t lo = 0;
  std::int32_t hi = 255;
  RangeRule rule = RangeRule::Clamp;
  std::int32_t fallback = 0;
  std::string_view zeroText;  // shown for a stored 0 (empty: "0")
  const std::string* warnItem = nullptr;  // item name of the range warning (CP932), or none
  int mirrorBit = -1;         // OnOff: bit of channel byte 358 that copies the choice
};

// ---- codecs (no window) ------------------------------------------------------

// The typed text as a whole number: leading decimal number (0 when none),
// rounded half to even; nullopt when it is too large for 32 bits (above
// every range), one below the 32-bit minimum when it is too small.
std::optional<std::int64_t> WholeNumber(std::string_view text);
// The typed text as hexadecimal ("&H" put in front): 0 when no digit.
std::int64_t HexNumber(std::string_view text);

struct RangeResult {
  std::int32_t value = 0;
  bool corrected = false;
};
// Applies the item's range rule to a typed value (nullopt: above the range).
RangeResult ApplyRange(const SheetItem& item, std::optional<std::int64_t> typed);
// The text the item shows for a stored value.
std::string DisplayText(const SheetItem& item, std::int64_t stored);
// The list item the item shows for a stored value (-1 none).
int DisplayIndex(const SheetItem& item, std::int64_t stored);
// The byte stored for list item `index` (OnOff).
std::uint8_t ListValue(const SheetItem& item, int index);

// ---- record fields -------------------------------------------------------------

std::span<std::uint8_t> FieldBytes(SetupSlotRecord& rec, FieldArea area);
std::span<const std::uint8_t> FieldBytes(const SetupSlotRecord& rec, FieldArea area);
std::int64_t ReadField(const SetupSlotRecord& rec, const FieldRef& f);
void WriteField(SetupSlotRecord& rec, const FieldRef& f, std::int64_t value);

// ---- the binder ----------------------------------------------------------------

class SheetBinder {
 public:
  // `dispFlag` is the editor's flag: -1 while it fills controls.
  SheetBinder(FormAccess& form, SetupState& setup, std::int16_t& curSlot, std::int16_t& dispFlag)
      : form_(form), setup_(setup), curSlot_(curSlot), dispFlag_(dispFlag) {}

  FormAccess& Form() { return form_; }
  SetupState& State() { return setup_; }
  int Slot() const { return curSlot_; }
  bool Loaded() const;
  bool Filling() const { return dispFlag_ != 0; }
  std::int16_t& DispFlag() { return dispFlag_; }
  SetupSlotRecord& Record() { return setup_.Record(curSlot_); }
  void MarkModified();

  // Fills the item's control from the record (empty / no choice when the
  // slot is not loaded).
  void Fill(const SheetItem& item);
  void Fill(std::span<const SheetItem> items);
  // Change of a text box: stores the typed value with the range rule, no
  // message. Nothing while filling or when the slot is not loaded. True when
  // something was stored.
  bool StoreText(const SheetItem& item);
  // The same for a control of another name than the row's (suffixed sheets).
  bool StoreText(const SheetItem& item, const std::string& control);
  // Leaving a text box: stores as StoreText and shows the item's warning when
  // the value was corrected; then the caller redisplays.
  bool StoreTextChecked(const SheetItem& item, Dialogs* dialogs);
  // Choice of a list: stores the item's value (and its mirror bit).
  bool StoreChoice(const SheetItem& item);

 private:
  std::optional<RangeResult> Parse(const SheetItem& item);
  void Put(const SheetItem& item, std::int32_t value);

  FormAccess& form_;
  SetupState& setup_;
  std::int16_t& curSlot_;
  std::int16_t& dispFlag_;
};

// Sets DispFlag for the lifetime of the guard.
class DispGuard {
 public:
  explicit DispGuard(std::int16_t& flag) : flag_(flag), old_(flag) { flag_ = -1; }
  ~DispGuard() { flag_ = old_; }
  DispGuard(const DispGuard&) = delete;
  DispGuard& operator=(const DispGuard&) = delete;

 private:
  std::int16_t& flag_;
  std::int16_t old_;
};

// The range warning of a TCP item, as the sheets show it: stop icon, OK,
// system-modal, titled "Kiptel2". Nothing when `dialogs` is null.
void ShowRangeWarning(Dialogs* dialogs, const std::string& item);

// Channel byte 358 of the first channel image: flag copies of the network (2) sheet.
inline constexpr std::size_t kChOffNetFlags = 358;

}  // namespace kiptel

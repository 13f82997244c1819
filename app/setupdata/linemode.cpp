/*
 * Derives a channel's line mode from the raw bytes of its image and keeps the `DestIndividual`
 * flags, which tell whether the destinations within a slot or channel differ. `GetLineMode` gives
 * the mode code that `LineModeText` and `IsModeAllowed` work from. The flags are not refreshed on
 * their own: `UpdateChAddrFlags` has to run after destinations or LCN counts change. It and
 * `DestIndex` must agree on the layout, one flag per slot, or one per slot and channel when
 * `SlotProtocol` is 5, so that value must be set before either is used.
 */
#include "app/setupdata/linemode.h"

#include "app/services/appstate.h"
#include "app/setupdata/chimage.h"

#include <algorithm>
#include <cstring>

namespace kiptel {
namespace {

using chimage::At;

void CheckSlot(int slot) {
  if (slot < 0 || slot >= kSetupSlotCount) throw SetupRangeError("slot out of range: " + std::to_string(slot));
}

bool DestEqual(std::span<const std::uint8_t> cb, int a, int b) {
  const auto ea = SubSpan(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(a), kDestEntrySize);
  const auto eb = SubSpan(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(b), kDestEntrySize);
  return std::equal(ea.begin(), ea.end(), eb.begin());
}

// Index of the first entry in [first, last] that differs from entry `base`;
// -1 when all equal. Indexes are bounded to the destination table.
bool AnyDiffers(std::span<const std::uint8_t> cb, int base, int first, int last) {
  // The answer is only whether a difference exists, not where. When `last` is below `first`
  // nothing is compared and the answer is false, so callers may pass a range built from a count of
  // 0 or 1.
  last = std::min(last, kDestEntryCount - 1);
  for (int i = first; i <= last; ++i) {
    if (!DestEqual(cb, base, i)) return true;
  }
  return false;
}

std::size_t DestIndex(const SetupCtx& c, int slot, int ch) {
  CheckSlot(slot);
  // Protocol 5 keeps one flag per channel, in runs of `kSetupSlotCount`: slot 2, channel 3 is at 2
  // + 3 * `kSetupSlotCount`. A negative channel means channel 0 there; for other protocols the
  // channel is ignored.
  if (c.app.SlotProtocol[slot] == 5) {
    if (ch < 0) ch = 0;
    if (ch >= kSetupChannelCount) throw SetupRangeError("channel out of range: " + std::to_string(ch));
    return static_cast<std::size_t>(slot + kSetupSlotCount * ch);
  }
  return static_cast<std::size_t>(slot);
}

}  // namespace

std::int16_t GetLineMode(std::span<const std::uint8_t> image) {
  const std::uint8_t kind = At(image, 14);
  if (kind == 1) {
    const std::uint8_t set = At(image, 190);
    if (set == 0x10) return kLineModeZenginBsc;
    if (set == 0x1C) {
      // Only the low two bits of byte 109 count, and only when byte 190 is 0x1C; 0 and 3 fall
      // through to the other mode.
      const int sel = At(image, 109) & 0x03;
      if (sel == 2) return kLineModeJca;
      if (sel == 1) return kLineModeBsc;
    }
    return kLineModeOtherMode;
  }
  if (kind == 2) return kLineModeLapb;
  if (kind == 0 && At(image, 106) == 2) {
    const std::uint8_t cbyte = At(image, 230);
    const int d = At(image, 232) & 0x0F;
    const int e = At(image, 225) & 0x03;
    // Two separate bit pairs of byte 230 choose the mode. 0x1B gives `hi` 3 and `lo` 3, the
    // STX/ETX mode with control; 0x03 gives 0 and 3, the plain one. Both also need `d` and `e` to
    // be 0.
    const int hi = (cbyte >> 3) & 0x03;
    const int lo = cbyte & 0x03;
    if (hi == 0 && lo == 0) {
      // A nonzero `d` settles on the delimiter mode whatever `e` is; `e` matters only once `d` is
      // 0.
      if (d != 0) return kLineModeDelimiter;
      return e == 0 ? kLineModeThrough : kLineModeOtherMode;
    }
    if (hi == 0 && lo == 3) return (d == 0 && e == 0) ? kLineModeStxEtx : kLineModeOtherMode;
    if (hi == 3 && lo == 3) return (d == 0 && e == 0) ? kLineModeStxEtxCtl : kLineModeOtherMode;
    return kLineModeOtherMode;
  }
  return kLineModeOtherMode;
}

std::string LineModeText(std::int16_t mode) {
  switch (mode) {
    case kLineModeZenginBsc: return kLineModeZengin;
    case kLineModeJca: return "JCA";
    case kLineModeBsc: return "BSC";
    case kLineModeThrough: return kLineModeAsyncThrough;
    case kLineModeDelimiter: return kLineModeAsyncDelim;
    case kLineModeStxEtx: return kLineModeAsyncStx;
    case kLineModeStxEtxCtl: return kLineModeAsyncStxCtl;
    case kLineModeLapb: return "";
    default: return kLineModeOther;
  }
}

// The mode is taken from the standard record, even if the slot holds an X.25 one. The ranges rest
// on the numeric values of the mode codes, so renumbering those changes what each editor accepts.
// An unknown editor kind accepts every mode.
Flag16 IsModeAllowed(const SetupCtx& c, std::int16_t editorKind, int slot, int ch) {
  CheckSlot(slot);
  const std::int16_t mode = GetLineMode(c.setup.stdRecords[slot].ChImage(ch));
  switch (editorKind) {
    case kEditorBsc: return ToFlag(mode >= 0 && mode <= 2);
    case kEditorMu: return ToFlag(mode >= 3 && mode <= 6);
    case kEditorLapb: return ToFlag(mode == 7);
    default: return kFlagSet;
  }
}

// Reads the ini slot table, not `app.SlotProtocol`, which the flag functions above and below go
// by.
std::int16_t GetSlotProtocol(const AppState& app, int slot) {
  CheckSlot(slot);
  return app.ini.SlotTable[slot].itejun;
}

void SetSlotChValue(const SetupCtx& c, int slot, int ch, std::int32_t value) {
  c.setup.DestIndividual[DestIndex(c, slot, ch)] = value;
}

std::int32_t GetSlotChValue(const SetupCtx& c, int slot, int ch) { return c.setup.DestIndividual[DestIndex(c, slot, ch)]; }

void UpdateChAddrFlags(const SetupCtx& c, int slot) {
  CheckSlot(slot);
  auto& flags = c.setup.DestIndividual;
  const SetupSlotRecord& rec = c.setup.Record(slot);
  const auto cb = rec.CommonBlock();
  if (!rec.IsX25()) {
    // Entry 0 is compared with entry 1 alone on model kind 3, and with entries 1 to 3 on the
    // others.
    const int m = c.app.ModelKind == 3 ? 1 : 3;
    flags[slot] = AnyDiffers(cb, 0, 1, m) ? 1 : 0;
    return;
  }
  if (c.app.SlotProtocol[slot] == 5) {
    const int last = c.app.ModelKind == 3 ? 1 : 3;
    for (int ch = 0; ch <= last; ++ch) {
      // At most 16 LCNs per channel on these boards: a larger count would
      // compare the next channel's entries.
      const int n = std::min<int>(rec.ChImage(ch)[kX25OffLcnCount], 16);
      // Each channel owns 16 consecutive entries. Channel 2 starts at 32, and with 5 LCNs entries
      // 33 to 36 are compared with 32; a count of 0 or 1 compares nothing and clears the flag.
      const int base = 16 * ch;
      flags[slot + kSetupSlotCount * ch] = AnyDiffers(cb, base, base + 1, base + n - 1) ? 1 : 0;
    }
    return;
  }
  // One channel group: at most 248 LCNs on the X.25 board.
  const int limit = c.app.SlotProtocol[slot] == 3 ? 248 : kDestEntryCount;
  const int n = std::min<int>(rec.ChImage(0)[kX25OffLcnCount], limit);
  flags[slot] = AnyDiffers(cb, 0, 1, n - 1) ? 1 : 0;
}

std::int16_t GetChCountCode(std::int32_t slotProtocol, std::int16_t modelKind) {
  // The protocol is tested first, so protocol 3 gives 1 on model kind 3 too.
  if (slotProtocol == 3) return 1;
  return modelKind == 3 ? 2 : 4;
}

std::vector<std::uint8_t> BuildTraceItemList(std::int32_t slotProtocol, int ch) {
  if (slotProtocol == 5) {
    if (ch < 0 || ch > 3) return {0, 0, 0};
    const auto b = static_cast<std::uint8_t>(5 + ch);
    // The three items of a channel lie 16 apart: channel 2 gives 7, 23 and 39. A channel out of
    // range gives zeros, but in a list of the same length as a valid one.
    return {b, static_cast<std::uint8_t>(b + 16), static_cast<std::uint8_t>(b + 32)};
  }
  if (slotProtocol == 3) return {5, 7, 8};
  if (ch < 0 || ch > 3) return {0};
  return {static_cast<std::uint8_t>(5 + ch)};
}

Flag16 IsX25FullMode(const SetupCtx& c, int slot) {
  CheckSlot(slot);
  return ToFlag(c.setup.x25Records[slot].ChImage(0)[kX25OffInsFlag] == 1);
}

// Works on `CurSlot`. Protocol 5 gets the flag in all four channels, any other in channel 0 alone,
// which is the one `IsX25FullMode` reads.
void SetX25ChFlag(const SetupCtx& c, Flag16 on) {
  const int slot = c.app.CurSlot;
  CheckSlot(slot);
  auto& rec = c.setup.x25Records[slot];
  const std::uint8_t v = on == kFlagSet ? 1 : 0;
  const int last = GetSlotProtocol(c.app, slot) == 5 ? 3 : 0;
  for (int ch = 0; ch <= last; ++ch) rec.ChImage(ch)[kX25OffInsFlag] = v;
}

// The values 1, 2, 4 and 8 pass either way. With `extLcgn` all of 0x40 to 0x4F pass as well,
// without it only the four single-bit ones: 0x43 passes only when it is set.
bool IsOptionGroupByte(std::uint8_t group, bool extLcgn) {
  if (group == 1 || group == 2 || group == 4 || group == 8) return true;
  if (extLcgn) return group >= 0x40 && group <= 0x4F;
  return group == 0x41 || group == 0x42 || group == 0x44 || group == 0x48;
}

// Returns a flag, not the count: set when one of the first `k` table entries has 0 in its first
// byte, where `k` is the number of entries whose group byte qualifies. With `k` 0 it is clear. The
// destination flags are refreshed on either result.
Flag16 CountPvcChannels(const SetupCtx& c, int slot) {
  CheckSlot(slot);
  const auto image = c.setup.x25Records[slot].ChImage(0);
  const int n = image[kX25OffLcnCount];
  const bool ext = c.app.ExtLcgn != 0;
  int k = 0;
  for (int j = 0; j < n; ++j) {
    if (IsOptionGroupByte(image[kX25OffLcnTable + kX25LcnEntrySize * j + 4], ext)) ++k;
  }
  UpdateChAddrFlags(c, slot);
  for (int j = 0; j < k; ++j) {
    if (image[kX25OffLcnTable + kX25LcnEntrySize * j] == 0) return kFlagSet;
  }
  return kFlagClear;
}

// Produces no text: it resets X.25 records to their empty state, common block fields, channel
// images and protocol code. The standard records and the `DestIndividual` flags are left alone.
void GetChKindText(const SetupCtx& c, std::uint8_t slot) {
  auto clear = [&](int s) {
    auto& rec = c.setup.x25Records[s];
    auto cb = rec.CommonBlock();
    std::fill_n(cb.begin() + kCbMacAdr, 6, 0);
    PutLE32(cb, kCbRemotePort, 0);
    std::fill_n(cb.begin() + kCbPalwynIp, 16, 0);
    std::fill_n(cb.begin() + kCbDest, kDestEntrySize * kDestEntryCount, 0);
    std::fill_n(cb.begin() + kCbGwtAdr, kRouteSize * kRouteCount, 0);
    std::fill_n(cb.begin() + kCbDestNetAdr, kRouteSize * kRouteCount, 0);
    std::fill_n(cb.begin() + kCbIp, 16, 0);
    std::fill_n(cb.begin() + kCbMskAdr, 16, 0);
    // LA restarts at 1, the one field here whose reset value is not 0.
    PutLE32(cb, kCbLa, 1);
    PutLE32(cb, kCbMyPort, 0);
    for (int ch = 0; ch < kSetupChannelCount; ++ch) {
      auto img = rec.ChImage(ch);
      std::fill(img.begin(), img.end(), 0);
    }
    rec.SetProtocolCode(0);
  };
  // 0 stands for all slots, slot 0 included, so slot 0 cannot be reset by itself through this
  // call.
  if (slot == 0) {
    for (int s = 0; s < kSetupSlotCount; ++s) clear(s);
  } else {
    CheckSlot(slot);
    clear(slot);
  }
}

}  // namespace kiptel

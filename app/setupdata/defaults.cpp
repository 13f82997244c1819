/*
 * Fills setup slots with their program defaults. For each selected slot RunProgramDefaults reads
 * the definition file into the shared tables in c.setup.defs, copies them into the slot's record
 * channel by channel, marks the slot loaded and then sets its addresses. SetExtDefaultAll is a
 * second pass over the same selection: it relies on the cancel flag, the selection and the failed
 * marks the first pass left, so it belongs after it. Dialogs, progress and package expansion go
 * through the hooks object.
 */
#include "app/setupdata/defaults.h"

#include "app/services/appstate.h"
#include "app/services/ui_services.h"

#include <algorithm>
#include <vector>

namespace kiptel {

void DefaultsHooks::DefaultExpansionZTCP(int slot) {
  // Without the service, or with a slot out of range, nothing happens. The range is tested before
  // the number is narrowed to 16 bits.
  if (Ui().ztcp && slot >= 0 && slot < kSetupSlotCount) Ui().ztcp->DefaultExpansionZTCP(static_cast<std::int16_t>(slot));
}

void DefaultsHooks::DefaultExpansionZtls(int slot) {
  if (Ui().ztls && slot >= 0 && slot < kSetupSlotCount) Ui().ztls->DefaultExpansionZtls(static_cast<std::int16_t>(slot));
}

namespace {

void CheckSlot(int slot) {
  if (slot < 0 || slot >= kSetupSlotCount) throw SetupRangeError("slot out of range: " + std::to_string(slot));
}

// Copies only what both sides hold: a short source leaves the rest of the image as it was, and an
// empty one changes nothing.
void CopyImage(std::span<const std::uint8_t> src, std::span<std::uint8_t> dst) {
  std::copy_n(src.begin(), std::min(src.size(), dst.size()), dst.begin());
}

void Zero(std::span<std::uint8_t> cb, std::size_t off, std::size_t len) { std::fill_n(SubSpan(cb, off, len).begin(), len, 0); }

// Own address, LA and ports (interactive mode only).
void SetOwnAddress(const SetupCtx& c, int slot, std::span<std::uint8_t> cb, std::int32_t port) {
  for (std::size_t i = 0; i < 4; ++i) {
    // Each octet takes a 32-bit field of its own, so octet 2 goes to kCbIp + 8. A slot without a
    // valid default address gets 0.0.0.0.
    const std::int32_t octet = c.setup.SlotDefaultIpValid[slot] == kFlagSet ? c.setup.SlotDefaultIp[slot][i] : 0;
    PutLE32(cb, kCbIp + 4 * i, static_cast<std::uint32_t>(octet));
  }
  PutLE32(cb, kCbLa, 1);
  PutLE32(cb, kCbMyPort, static_cast<std::uint32_t>(port));
  PutLE32(cb, kCbRemotePort, static_cast<std::uint32_t>(port));
}

// Routes, mask, monitoring device, MAC and the TCP / ARP bytes.
void ZeroNetworkTail(std::span<std::uint8_t> cb) {
  Zero(cb, kCbGwtAdr, kRouteSize * kRouteCount);
  Zero(cb, kCbDestNetAdr, kRouteSize * kRouteCount);
  Zero(cb, kCbAteMskAdr, kRouteSize * kRouteCount);
  Zero(cb, kCbMskAdr, 16);
  Zero(cb, kCbPalwynIp, 16);
  Zero(cb, kCbMacAdr, 6);
  // One run from the first field through the last, hence the + 1. It relies on these fields lying
  // together in this order; anything placed between them is cleared too.
  Zero(cb, kCbTcpDouitsu, kCbArpTableSendNg - kCbTcpDouitsu + 1);
}

void MarkLoaded(const SetupCtx& c, int slot) {
  c.setup.SlotSource[slot] = kSlotSourceDefaults;
  c.setup.SlotLoaded[slot] = kFlagSet;
  c.setup.SlotModified[slot] = kFlagClear;
  c.setup.McuSlotTableChanged[slot] = kFlagClear;
}

bool Selected(const SetupCtx& c, int s) { return c.setup.SlotSelected[s] != kFlagClear; }

std::int16_t CountSelected(const SetupCtx& c) {
  return static_cast<std::int16_t>(
      std::count_if(c.setup.SlotSelected.begin(), c.setup.SlotSelected.end(), [](Flag16 f) { return f != 0; }));
}

std::int32_t RunProgramDefaults(const SetupCtx& c, DefaultsHooks& hooks, bool allChannels) {
  const bool paramMode = c.app.CmdLineMode != 0;
  const bool quiet = c.setup.QuietDefaults != 0;
  // The picker clears the selection and the failed marks of the last
  // operation: a command that changes no slot gives them back.
  const SlotFlags selectedBefore = c.setup.SlotSelected;
  const SlotFlags failedBefore = c.setup.SlotFailed;
  if (!paramMode) {
    const std::int16_t cancelled = hooks.PickSlots(c.setup.SlotSelected);
    // Kept beyond this call: SetExtDefaultAll returns at once when it is set.
    c.app.PickCancelled = cancelled;
    hooks.BringMainToFront();
    if (cancelled != 0) return 0;
  }
  hooks.SetWaitState(kFlagClear);
  if (!quiet) hooks.ShowBusy(kBusySetupReading);
  hooks.ProgressStart(CountSelected(c), 0, kProgressReading);
  if (paramMode) {
    CheckSlot(c.app.CurSlot);
    c.setup.SlotSelected[c.app.CurSlot] = kFlagSet;
  }
  std::int32_t result = 0;
  std::vector<DefFileFailure> failures;
  bool anyApplied = false;
  for (int s = 0; s < kSetupSlotCount; ++s) {
    if (!Selected(c, s)) continue;
    const int code = c.app.ini.SlotTable[s].itejun;
    if (ReadDefFile(c, s, code) == kFlagSet) {
      anyApplied = true;
      // Slot 0 has channel 0 only. Other slots take channels 0 to 3, but on model 3 only 0 and 1
      // unless allChannels is set.
      const int last = s == 0 ? 0 : (allChannels || c.app.ModelKind != 3 ? 3 : 1);
      for (int ch = 0; ch <= last; ++ch) ApplyDefToSlot(c, code, 0, s, ch);
      // ApplyDefToSlot returns without marking for a code it does not know, such as 82; this sets
      // the code and the loaded marks in every case. It also comes before the address step, which
      // reads the code from the record.
      MarkLoadedFromDefaults(c, s, code);
      if (c.app.SlotLayoutX25[s] == 1) {
        SetDefaultIpAddrX25(c, s);
      } else {
        SetDefaultIpAddr(c, s);
      }
      hooks.DefaultExpansionZTCP(s);
      hooks.DefaultExpansionZtls(s);
    } else {
      // Without its definition file the slot keeps everything it held, its
      // Zengin package included; the file and the reason are said below.
      c.setup.SlotFailed[s] = kFlagSet;
      result = kErrDefFileMissing;
      const DefTables& t = c.setup.defs;
      // Slots with the same definition file fail alike, so each path is listed once.
      const bool known = std::any_of(failures.begin(), failures.end(),
                                     [&t](const DefFileFailure& f) { return f.path == t.lastPath; });
      if (!known) failures.push_back({t.lastPath, t.lastReason});
    }
    hooks.ProgressStep();
  }
  hooks.SetWaitState(kFlagSet);
  hooks.ProgressEnd();
  hooks.HideBusy();
  // Refused files that changed no slot: the files and their causes are
  // said, and the marks stay as they were (no slot is listed as failed).
  const bool unchanged = !anyApplied && !failures.empty();
  if (unchanged) {
    c.setup.SlotSelected = selectedBefore;
    c.setup.SlotFailed = failedBefore;
  }
  if (!quiet) {
    ShowDefFileFailures(c, failures);
    if (!unchanged) hooks.ShowResultAndReset();
  }
  return result;
}

}  // namespace

// Picks the table for the protocol code, copies it into one channel of the slot's record and marks
// the slot loaded. Codes 4 and 5 go to the X.25 record, the others to the standard one.
void ApplyDefToSlot(const SetupCtx& c, int protocolCode, int column, int slot, int ch) {
  CheckSlot(slot);
  const DefTables& t = c.setup.defs;
  SetupSlotRecord* rec = &c.setup.stdRecords[slot];
  std::span<const std::uint8_t> src;
  bool setByte5 = true;
  bool mcu = false;
  switch (protocolCode) {
    case 0: case 3:
      // Brings the column into 0 to 2: -1 gives 0, 1 stays 1 and 5 gives 2.
      src = t.BscDefTable.Column(column < 0 ? 0 : (column > 1 ? 2 : column));
      break;
    case 1: {
      const int col = std::clamp(column, 0, 3);
      // Code 1 has a table of its own for slot 0. That image always goes to channel 0, whatever
      // `ch` says, and its destination byte stays as the table has it.
      if (slot == 0) {
        src = t.McuDefTable.Column(col);
        setByte5 = false;
        mcu = true;
      } else {
        src = t.MuDefTable.Column(col);
      }
      break;
    }
    case 2: src = t.LapbDefTable; break;
    case 4: case 5:
      src = t.X25DefTable;
      rec = &c.setup.x25Records[slot];
      break;
    case 6: src = t.BkaihanDefTable; break;
    case 7: src = t.SdlcDefTable; break;
    case 8: case 81: src = t.ZtcpHtuDefTable; break;
    case 83:
      src = t.ZtlsDefTable;
      setByte5 = false;
      break;
    // An unknown code leaves the record and all the slot's marks untouched.
    default: return;
  }
  auto dst = rec->ChImage(mcu ? 0 : ch);
  CopyImage(src, dst);
  // The destination entry counts from 1, so channel 0 gets 1; this overwrites what the table put
  // there.
  if (setByte5) dst[kChOffDestEntry] = static_cast<std::uint8_t>(ch + 1);
  // Keeps a second copy of slot 0's image, taken after the table is in place.
  if (mcu) std::copy_n(dst.begin(), kChImageSize, c.setup.McuSlotImage.begin());
  rec->SetProtocolCode(static_cast<std::int16_t>(protocolCode));
  MarkLoaded(c, slot);
}

void MarkLoadedFromDefaults(const SetupCtx& c, int slot, int protocolCode) {
  CheckSlot(slot);
  c.setup.Record(slot).SetProtocolCode(static_cast<std::int16_t>(protocolCode));
  MarkLoaded(c, slot);
}

void SetDefaultIpAddr(const SetupCtx& c, int slot) {
  CheckSlot(slot);
  auto& rec = c.setup.stdRecords[slot];
  auto cb = rec.CommonBlock();
  if (c.app.CmdLineMode == 0) {
    // The port depends on the code already in the record, so that has to be set first: codes 8, 81
    // and 83 get 999, the others 0.
    const std::int16_t code = rec.ProtocolCode();
    SetOwnAddress(c, slot, cb, (code == 8 || code == 81 || code == 83) ? 999 : 0);
  }
  for (std::size_t n = 0; n < 4; ++n) Zero(cb, kCbDest + kDestEntrySize * n, 16);  // PA stays
  ZeroNetworkTail(cb);
}

void SetDefaultIpAddrX25(const SetupCtx& c, int slot) {
  CheckSlot(slot);
  auto cb = c.setup.x25Records[slot].CommonBlock();
  if (c.app.CmdLineMode == 0) SetOwnAddress(c, slot, cb, 0);
  // Unlike the standard layout, whole entries are cleared here, the PA included.
  Zero(cb, kCbDest, kDestEntrySize * kDestEntryCount);
  ZeroNetworkTail(cb);
}

std::int32_t SetProgramDefaultAll(const SetupCtx& c, DefaultsHooks& hooks) { return RunProgramDefaults(c, hooks, false); }

std::int32_t SetProgramDefaultAllCh(const SetupCtx& c, DefaultsHooks& hooks) { return RunProgramDefaults(c, hooks, true); }

std::int32_t SetExtDefaultAll(const SetupCtx& c, DefaultsHooks& hooks) {
  const bool quiet = c.setup.QuietDefaults != 0;
  if (c.app.CmdLineMode == 0 && c.app.PickCancelled != 0) return 0;
  hooks.SetWaitState(kFlagClear);
  if (!quiet) hooks.ShowBusy(kBusySetupReading);
  hooks.ProgressStart(CountSelected(c), 0, kProgressReading);
  for (int s = 0; s < kSetupSlotCount; ++s) {
    // A slot whose definition file failed kept its old contents, so its extension area is left
    // alone as well.
    if (!Selected(c, s) || c.setup.SlotFailed[s] != kFlagClear) continue;
    ClearExtBuffer(c);
    StoreExtBuffer(c, s);
    hooks.ProgressStep();
  }
  hooks.SetWaitState(kFlagSet);
  hooks.ProgressEnd();
  hooks.HideBusy();
  return 0;
}

Flag16 ClearExtBuffer(const SetupCtx& c) {
  c.setup.ExtBuffer.fill(0);
  return kFlagSet;
}

void StoreExtBuffer(const SetupCtx& c, int slot) {
  auto ext = c.setup.Record(slot).ExtArea();
  // Copies the whole buffer, so the record's extension area must be at least as long as ExtBuffer.
  std::copy(c.setup.ExtBuffer.begin(), c.setup.ExtBuffer.end(), ext.begin());
}

void SetRecordFlagDefault(const SetupCtx& c, int ch) {
  const int slot = c.app.CurSlot;
  CheckSlot(slot);
  // -1 stands for all four channels; any other value is taken as a single channel index.
  const int first = ch == -1 ? 0 : ch;
  const int last = ch == -1 ? 3 : ch;
  for (int n = first; n <= last; ++n) {
    auto img = c.setup.stdRecords[slot].ChImage(n);
    // Only bit 7 of byte 16 changes. With byte 15 at 6, 0x02 becomes 0x82; with byte 15 at 5, 0x82
    // goes back to 0x02.
    const bool on = (img[16] & 0x06) != 0 && img[15] == 6;
    img[16] = static_cast<std::uint8_t>(on ? (img[16] | 0x80) : (img[16] & 0x7F));
  }
}

}  // namespace kiptel

// Program defaults of slots ("ﾌﾟﾛｸﾞﾗﾑﾃﾞﾌｫﾙﾄ").
//
// Principles of operation
//   `ApplyDefToSlot` copies one default image (defs.h) into one channel image
//   of a slot and marks the slot loaded from the program defaults.
//   `SetProgramDefaultAll` / `SetProgramDefaultAllCh` run that over the slots
//   the user picks (slot picker mode 5; in parameter mode CurSlot), with the
//   network defaults of the common block; `SetExtDefaultAll` zeroes the
//   extension areas of the slots that did not fail.
//
//   What these commands ask of the long-operation frame, the slot picker and
//   the Zengin package editors goes through `DefaultsHooks`; every hook
//   defaults to doing nothing (the picker to "cancelled").
#pragma once

#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <array>
#include <cstdint>
#include <string>

namespace kiptel {

// Busy and progress texts of the default commands (CP932).
inline const std::string kBusySetupReading = Cp("ｾｯﾄｱｯﾌﾟ情報読込中");
inline const std::string kProgressReading = Cp("読込中です");

// Result of a default run with a missing (or damaged) definition file.
inline constexpr std::int32_t kErrDefFileMissing = 20001;
// Slot picker mode of the program defaults.
inline constexpr std::int16_t kPickModeDefaults = 5;

class DefaultsHooks {
 public:
  virtual ~DefaultsHooks() = default;
  // Slot picker mode 5 over `selected`; returns PickCancelled (0 after OK).
  virtual std::int16_t PickSlots(std::array<std::int16_t, kSetupSlotCount>& /*selected*/) { return 1; }
  virtual void BringMainToFront() {}
  virtual void SetWaitState(Flag16 /*on*/) {}
  virtual void ShowBusy(const std::string& /*text*/) {}
  virtual void HideBusy() {}
  virtual void ProgressStart(std::int16_t /*total*/, std::int16_t /*start*/, const std::string& /*text*/) {}
  virtual void ProgressStep() {}
  virtual void ProgressEnd() {}
  // The per-slot result list (and reset of the failure marks).
  virtual void ShowResultAndReset() {}
  // Resets of the slot's Zengin records by their editors (Ui().ztcp,
  // Ui().ztls; nothing while none is installed).
  virtual void DefaultExpansionZTCP(int slot);
  virtual void DefaultExpansionZtls(int slot);
};

// Copies the default image of `protocolCode` (column `column` of a
// multi-column table) into channel image `ch` of `slot`; see the table in
// defaults.cpp. Any code without a table changes nothing.
void ApplyDefToSlot(const SetupCtx& c, int protocolCode, int column, int slot, int ch);

// The slot holds the program default of `protocolCode` now: its record
// carries the code, and the slot is loaded, from the defaults, not modified.
// (A slot is never marked loaded without its protocol code: the setup file
// writes the slot's data by it.)
void MarkLoadedFromDefaults(const SetupCtx& c, int slot, int protocolCode);

// Network defaults of the slot's common block in the standard / X.25 table.
// The own address, LA and ports are set only in interactive mode.
void SetDefaultIpAddr(const SetupCtx& c, int slot);
void SetDefaultIpAddrX25(const SetupCtx& c, int slot);

// 0, or 20001 when a definition file was missing (or damaged) for a slot:
// that slot keeps everything (its Zengin records too) and is failed, and
// (unless QuietDefaults) one message names every such file and its reason
// before the result list.
std::int32_t SetProgramDefaultAll(const SetupCtx& c, DefaultsHooks& hooks);
// The same, with all four channels on every model.
std::int32_t SetProgramDefaultAllCh(const SetupCtx& c, DefaultsHooks& hooks);
// Zeroes the extension area of every selected slot that has not failed;
// returns 0.
std::int32_t SetExtDefaultAll(const SetupCtx& c, DefaultsHooks& hooks);
// Zeroes ExtBuffer; returns -1.
Flag16 ClearExtBuffer(const SetupCtx& c);
// Copies ExtBuffer into the slot's extension area.
void StoreExtBuffer(const SetupCtx& c, int slot);
// BSC channel rule on CurSlot (standard table), channel 0..3 or -1 for all:
// bit 7 of byte 16 set when bits 1-2 of byte 16 are not both clear and byte
// 15 is 6, else cleared.
void SetRecordFlagDefault(const SetupCtx& c, int ch);

}  // namespace kiptel

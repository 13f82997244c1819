// Moving slots' setup between the device and their setup records.
//
// Principles of operation
//   The setup editors' data commands read or write every slot ticked in
//   `SlotSelected`, in ascending order, over the LAN (one connection per slot
//   and step: StartLan ... EndLan) or over the serial line, as `ConnIsLan`
//   says. A setup pass moves the network data (CommonBlock), the channel
//   images and the protocol code, and has the Zengin package editors move the
//   slot's extended-parameter package; an extension pass then moves the
//   3,072-byte extension area in blocks of device memory (segment 0x3E40,
//   requests of at most 2,048 bytes).
//
//   After every failed step the user is asked whether to go on
//   (AskContinueOnCommError / GetAuthErrMsg, errmsg.h). Yes goes on with the
//   next step of the same slot (a failed connection skips the slot, a failed
//   network-data transfer skips the channels, a failed channel ends that
//   slot's channels, a failed extension block goes on with the next block);
//   No marks every later selected slot failed and ends the pass after closing
//   the slot's connection. The per-slot outcome is left in the state arrays
//   (SlotFailed, SlotLoaded, SlotSource, SlotModified) for the result list.
//
//   Nothing read is taken half: a slot's record receives the device's setup
//   only when its network data, every channel image and (Zengin slots) its
//   package arrived, and a failed slot keeps its record, its "loaded" mark
//   and its source as they were. An extension block is stored only when the
//   whole block arrived, and a slot with a failed block stays marked not
//   loaded.
//
//   The busy window, progress, wait state and result list go to the
//   long-operation frame through `DefaultsHooks` (defaults.h); questions go
//   to Ui().dialogs (or the context's dialogs); the packages to the installed
//   package editors (Ui().ztcp, Ui().ztls). No Qt. Single GUI thread.
#pragma once

#include "app/services/device_api.h"
#include "app/services/ui_services.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kiptel {

// Busy and progress texts of the transfer passes (CP932). The setup-reading
// text and "読込中です" are kBusySetupReading and kProgressReading (defaults.h).
inline const std::string kBusyOptionReading = Cp("ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ読込中");
inline const std::string kBusySetupWriting = Cp("ｾｯﾄｱｯﾌﾟ情報書込中");
inline const std::string kBusyOptionWriting = Cp("ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀ書込中");
inline const std::string kProgressWriting = Cp("書込中です");
// "警告": title of the option-parameter warning after a read.
inline const std::string kWarningTitle = Cp("警告");

// Largest block of one memory dump or patch request.
inline constexpr std::size_t kMemChunkMax = 2048;

// What a transfer works on. `device` null: every device call fails with
// kDeviceApiUnavailable. A null package editor makes its package step fail
// the same way.
struct TransferCtx {
  SetupCtx c;
  DeviceApi* device = nullptr;
  DefaultsHooks& hooks;
  ZtcpPackageService* ztcp = nullptr;
  ZtlsPackageService* ztls = nullptr;
};

// The program's context: ProgramSetupCtx(), Device(), Ui().ztcp / Ui().ztls.
TransferCtx ProgramTransferCtx(DefaultsHooks& hooks);

// Channels a slot transfers: 1 for slot 0 and for X.25 boards (SlotProtocol
// 3); otherwise 2 on a model-3 device and 4 on the others.
int TransferChannelCount(const AppState& app, int slot);

// Reads every selected slot (kind 0: the setup editors' busy text, any other
// kind the option-parameter window's). Clears SlotFailed first.
void ReadSetupFromDevice(TransferCtx& t, std::int16_t kind);
// Writes every selected slot that holds data (SlotLoaded); a selected slot
// without data is passed over unmarked. Clears RestartRequest first.
void WriteSetupToDevice(TransferCtx& t, std::int16_t kind);

// Extension passes over the blocks the mask selects (read bits 0x02, 0x04,
// 0x01 / write bits 0x20, 0x40, 0x10, moved in that order) for every
// selected slot that has not failed (writing: that also holds data).
// Custom-protocol slots (code 82) move nothing.
void ReadExtAreaFromDevice(TransferCtx& t, std::uint8_t mask);
void WriteExtAreaToDevice(TransferCtx& t, std::uint8_t mask);

// One block [start, start + length) of the slot's extension area, in chunks
// of at most 2,048 bytes on one connection. -1 to go on (success, or the user
// chose to go on after a failure), 0 when the user chose to stop.
Flag16 DumpExtArea(TransferCtx& t, int slot, std::size_t start, std::size_t length);
Flag16 PatchExtArea(TransferCtx& t, int slot, std::size_t start, std::size_t length);

// Marks every selected slot from `first` to 14 failed (SlotFailed -1). A slot
// marked here was not touched: its record, SlotLoaded and SlotSource stay.
void MarkReadFailedSlots(SetupState& s, int first);
// Marks every selected slot from `first` to 14 that holds data failed.
void MarkWriteFailedSlots(SetupState& s, int first);

// The extension area of `slot` as the debug box shows it: "Slot n" (plus
// " (X25)" for the X.25 layout), CR LF, then 384 lines of an offset and eight
// bytes ("0008:00 01 ... 07 "), each ending CR LF, and a final CR LF. Also
// leaves the area in ExtBuffer.
std::string ExtAreaDebugText(const SetupCtx& c, int slot);
// Puts ExtAreaDebugText of CurSlot into the form's text box "txtDebug".
void DispExtAreaDebug(const SetupCtx& c, FormAccess& form);

// The editors' data commands around the passes: wait state, setup pass,
// `afterSetup` (the editors refresh their DestIndividual entries there),
// extension pass, `redisplay`, wait state, result list.
void RunDeviceRead(TransferCtx& t, std::int16_t kind, std::uint8_t mask, const std::function<void()>& afterSetup,
                   const std::function<void()>& redisplay);
void RunDeviceWrite(TransferCtx& t, std::int16_t kind, std::uint8_t mask);

}  // namespace kiptel

// Device operations of the main window that need no window of their own:
// reset, self-diagnosis, table-area initialisation, the parameter write
// through the active setup editor and the program conversion; and the frame
// that these commands, the program and boot image transfers (progimage.h)
// and the storage dump (storagedump.h) share.
//
// Principles of operation
//   A command confirms or chooses its slots with the slot picker
//   (Ui().slotPicker, into SlotSelected), puts the main window into the wait
//   state with the busy window and a progress, sends its requests through
//   the device interface, restores the windows and ends with the result code's
//   message (ShowErrMsg) or the per-slot result list. Everything the windows
//   do goes through `DevOpHooks`; the program binds them to the main window's
//   long-operation frame, tests record them. Messages go through Ui().dialogs.
//
//   Over the serial line the program-memory, storage-dump and flash-clear
//   requests are framed by StartCom ... EndCom; reset, diagnosis and table
//   initialisation open and drop the line themselves. Over the LAN every
//   slot's exchange is framed by StartLan ... EndLan.
//
//   No Qt; texts are CP932 bytes. Single GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/slot_state.h"
#include "app/setupdata/taufrom.h"
#include "app/shell/slotpick.h"
#include "platform/cp932.h"

namespace kiptel {

// What the device commands ask of the windows beyond the program-default
// hooks. Every hook does nothing by default.
class DevOpHooks : public DefaultsHooks {
 public:
  // Waits `count` ticks of `intervalMs` on the main window's timer, letting
  // events run; the Steps form advances the progress one step per tick.
  virtual void WaitTimerTicks(int /*intervalMs*/, int /*count*/) {}
  virtual void WaitTimerSteps(int /*intervalMs*/, int /*count*/) {}
  // The OK box that lists the slots marked in SlotFailed under `text`; the
  // marks are cleared afterwards.
  virtual void ShowSlotErrorList(const std::string& /*text*/) {}
  // The diagnosis mode dialog: true after OK with `mode` set (1 external,
  // 2 internal); false when it was cancelled or closed.
  virtual bool AskDiagMode(std::int16_t& /*mode*/) { return false; }
  // The active setup editor's parameter write of the selected slots (it
  // shows its own result).
  virtual void DataKobWrite2(int /*kind*/) {}
};

struct DevOpCtx {
  AppState& app;
  SetupState& setup;
  DeviceApi* device = nullptr;  // null: every device call fails (399)
  DevOpHooks& hooks;
};

// App(), Setup() and Device() with the given hooks.
DevOpCtx ProgramDevOpCtx(DevOpHooks& hooks);

// Results of a command that the user cancelled, and of one that ended with
// its own message box (nothing further to show).
inline constexpr std::int32_t kDevOpCancelled = -1;
inline constexpr std::int32_t kDevOpRefused = -2;

// Slot picker mode of the parameter write: the model's slots without the
// custom-protocol ones.
inline constexpr std::int16_t kPickModeParamWrite = kPickModeChooseNoCustom;

// Shows the slot picker in `mode` over SlotSelected; true after OK. Stores
// the answer in PickCancelled and brings the main window to the front.
bool PickDevOpSlots(DevOpCtx& c, std::int16_t mode);
// SlotSelected := CurSlot only, then the confirmation picker (mode 3).
bool ConfirmCurrentSlot(DevOpCtx& c);

// Opens / closes the link of `slot` for a transfer (serial StartCom /
// EndCom, LAN StartLan / EndLan).
std::int32_t OpenLink(DevOpCtx& c, std::int16_t slot);
std::int32_t CloseLink(DevOpCtx& c, std::int16_t slot);

// The "LAN接続では未サポートです" box (OK, the application's default title).
void ShowLanNotSupported();

// ---- device control commands ------------------------------------------------

// Test number of the self-diagnosis last chosen (1 external, 2 internal);
// kept for the run.
std::int16_t& DiagMode();

// Reset: model kind 1 resets the main control unit after a confirmation;
// otherwise the chosen slots, or the whole device when every slot of the
// model is chosen.
void ResetCommand(DevOpCtx& c);
// Self-diagnosis and table-area initialisation (serial line only).
void DiagCommand(DevOpCtx& c);
void InitTblCommand(DevOpCtx& c);
// Marks every selected slot from `from` to 14 as failed (the user stopped).
void MarkRemainingFailed(DevOpCtx& c, int from);
// Parameter write through the active setup editor of `activeKind` (the
// child kind marked active; -1 none).
void ParamWriteCommand(DevOpCtx& c, int activeKind);
// Program conversion: the starter runs `path`; 200019 when there is no such
// file (message shown), else 0.
std::int32_t ConvertCommand(const std::filesystem::path& path, const std::function<bool(const std::string&)>& start);

// The TAU-FROM load of a menu item (`check` -1 maintenance menu, 0 service
// menu; `channel` 0 "CH1", 2 "CH3"): acts only while a child window is open
// and the BSC setup editor (kind 0) is the active one (`activeKind`, -1
// none). The current slot becomes the only chosen slot, then the main window
// is disabled (`setMainEnabled`) for the length of LoadTauFrom.
void TauFromCommand(TauFromCtx& t, int activeKind, Flag16 check, std::int16_t channel,
                    const std::function<void(bool)>& setMainEnabled);

// Texts (CP932).
inline const std::string kLanNotSupported = Cp("LAN接続では未サポートです");
inline const std::string kBusyReset = Cp("ﾘｾｯﾄ中");
inline const std::string kProgressReset = Cp("ﾘｾｯﾄ中です");
inline const std::string kBusyDiag = Cp("自己診断中");
inline const std::string kProgressDiag = Cp("自己診断中です");
inline const std::string kBusyInitTbl = Cp("ﾃｰﾌﾞﾙｴﾘｱ初期化中");
inline const std::string kProgressInitTbl = Cp("初期化中です");

}  // namespace kiptel

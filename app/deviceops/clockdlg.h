// The real-time clock dialog's work: reading the device clock of the current
// slot and setting the clocks of chosen slots to one PC time.
//
// Principles of operation
//   The dialog keeps the program-wide `ClockDate` {year (two digits), month,
//   day} and `ClockTime` {hour, minute, second} as plain numbers; the device
//   libraries convert from and to the device's BCD. A read fills them only
//   when it succeeded, so a failed read leaves the labels as they were.
//
//   A set takes the PC time once, before the slot choice, and sends that same
//   value to every selected slot in ascending order. A failed slot is marked
//   in SlotFailed and the user is asked whether to go on; stopping marks
//   every later selected slot failed. The first panel of the status bar names
//   each slot as it is set, and the current slot again once the set has
//   ended. The long-operation frame (wait state,
//   progress, result list) is reached through `DefaultsHooks`, questions and
//   messages through Ui(). Over the LAN each slot's exchange is framed by
//   StartLan ... EndLan; the serial forms open and close the line themselves.
//
//   Texts are CP932 bytes. No Qt; single GUI thread.
#pragma once

#include "app/services/slotstate_ui.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "app/services/appstate.h"
#include "app/services/device_api.h"
#include "app/setupdata/defaults.h"
#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

namespace kiptel {

inline const std::string kClockReadingText = Cp("ﾀｲﾏ読込中です");
inline const std::string kClockSettingText = Cp("ﾀｲﾏ設定中です");
// Slot picker mode of the clock set (several slots).
inline constexpr std::int16_t kPickModeMultiSlot = 2;

using ClockTriple = std::array<std::int32_t, 3>;

struct ClockData {
  ClockTriple ClockDate{};  // year (0..99), month, day
  ClockTriple ClockTime{};  // hour, minute, second
};

// One moment of the PC clock (full year, 24-hour clock).
struct ClockStamp {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The local time of `t`.
ClockStamp ClockStampOf(std::time_t t);
// The PC clock: std::time unless a test installed its own source.
std::function<std::time_t()>& ClockNowSource();
ClockStamp PcNow();
// The values a set sends for `t`: the year modulo 100.
ClockData ClockDataOf(const ClockStamp& t);

// "24年01月05日" / "09時05分00秒": each number with at least two digits.
std::string ClockDateText(const ClockTriple& date);
std::string ClockTimeText(const ClockTriple& time);
// The PC clock display of `t` ("yy年mm月dd日", "hh時nn分ss秒").
std::string PcDateText(const ClockStamp& t);
std::string PcTimeText(const ClockStamp& t);

// Reads the clock of `slot` (LAN: StartLan, LGetKobTime, EndLan whose result
// is not used; serial: GetKobTime). `out` changes only on success. Returns the
// result code (399 without a device).
std::int32_t ReadKobClock(DeviceApi* device, bool lan, const LanAddr& addr, std::int16_t slot, ClockData& out);
// Sets the clock of `slot` to `value` (LAN: StartLan, LSetKobTime, EndLan;
// serial: SetKobTime). Returns the result code.
std::int32_t SetKobClock(DeviceApi* device, bool lan, const LanAddr& addr, std::int16_t slot, const ClockData& value);

// What a read or set works on.
struct ClockCtx {
  AppState& app;
  SetupState& setup;
  DeviceApi* device = nullptr;
  DefaultsHooks& hooks;
  // Enables or disables the dialog itself during a set (may be empty).
  std::function<void(bool)> enableDialog;
};

// "読込": wait state, progress, the read of app.CurSlot, the message of a
// failed read. Returns the result code; `data` holds the device clock on 0.
std::int32_t RunClockRead(ClockCtx& c, ClockData& data);

// "設定" after the PC time `t` was taken: slot picker (mode 2), then every
// selected slot is set to `t`, then the result list. Returns false when the
// picker was cancelled (nothing set, no result list). `data` holds the
// values sent.
bool RunClockSet(ClockCtx& c, const ClockStamp& t, ClockData& data);

// Marks every selected slot from `first` to 14 failed.
void MarkSetFailedSlots(SetupState& s, int first);

}  // namespace kiptel

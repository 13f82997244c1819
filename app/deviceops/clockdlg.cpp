// Real-time clock dialog work; see clockdlg.h.
#include "app/deviceops/clockdlg.h"

#include "app/services/errmsg.h"
#include "app/services/slotstate_ui.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "platform/cp932.h"

namespace kiptel {

namespace {

const std::string kYear = Cp("年");
const std::string kMonth = Cp("月");
const std::string kDay = Cp("日");
const std::string kHour = Cp("時");
const std::string kMinute = Cp("分");
const std::string kSecond = Cp("秒");

std::string Two(std::int32_t v) { return NumToText(v, 2, false); }

std::string Joined(const ClockTriple& v, const std::string& a, const std::string& b, const std::string& c) {
  return Two(v[0]) + a + Two(v[1]) + b + Two(v[2]) + c;
}

}  // namespace

// localtime_r counts years from 1900 and months from 0, so a tm of 124 / 0 / 5 becomes 2024 / 1 /
// 5.
ClockStamp ClockStampOf(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return ClockStamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Hands out a reference to one function-local object, so assigning to it replaces the clock for
// every later PcNow. It starts empty, which PcNow takes as "use std::time".
std::function<std::time_t()>& ClockNowSource() {
  static std::function<std::time_t()> source;
  return source;
}

ClockStamp PcNow() {
  const auto& source = ClockNowSource();
  return ClockStampOf(source ? source() : std::time(nullptr));
}

ClockData ClockDataOf(const ClockStamp& t) {
  ClockData d;
  // Adding 100 before the second modulo keeps the result in 0..99 even for a negative year, where
  // C++ % gives a negative remainder: 2024 gives 24, and -1 gives -1, then 99.
  d.ClockDate = {((t.year % 100) + 100) % 100, t.month, t.day};
  d.ClockTime = {t.hour, t.minute, t.second};
  return d;
}

std::string ClockDateText(const ClockTriple& date) { return Joined(date, kYear, kMonth, kDay); }
std::string ClockTimeText(const ClockTriple& time) { return Joined(time, kHour, kMinute, kSecond); }
std::string PcDateText(const ClockStamp& t) { return ClockDateText(ClockDataOf(t).ClockDate); }
std::string PcTimeText(const ClockStamp& t) { return ClockTimeText(ClockDataOf(t).ClockTime); }

std::int32_t ReadKobClock(DeviceApi* device, bool lan, const LanAddr& addr, std::int16_t slot, ClockData& out) {
  if (!device) return kDeviceApiUnavailable;
  // The device fills these locals, not `out`, so values left behind by a failed call never reach
  // the caller.
  ClockTriple time{}, date{};
  std::int32_t r;
  if (lan) {
    r = device->StartLan(addr);
    if (r == 0) {
      r = device->LGetKobTime(slot, time, date);
      // The link is closed whether or not the read worked, but only after StartLan succeeded; `r`
      // keeps the read's own code.
      device->EndLan(slot);
    }
  } else {
    r = device->GetKobTime(slot, time, date);
  }
  if (r == 0) {
    out.ClockTime = time;
    out.ClockDate = date;
  }
  return r;
}

std::int32_t SetKobClock(DeviceApi* device, bool lan, const LanAddr& addr, std::int16_t slot, const ClockData& value) {
  if (!device) return kDeviceApiUnavailable;
  if (!lan) return device->SetKobTime(slot, value.ClockTime, value.ClockDate);
  std::int32_t r = device->StartLan(addr);
  if (r != 0) return r;
  r = device->LSetKobTime(slot, value.ClockTime, value.ClockDate);
  device->EndLan(slot);
  return r;
}

namespace {
LanAddr AddrOf(const AppState& app, int slot) {
  // A slot outside the address table gets a default address instead of an out-of-bounds access.
  return slot >= 0 && slot < kAppSlots ? app.ini.SlotLanAddr[static_cast<std::size_t>(slot)] : LanAddr{};
}
}  // namespace

std::int32_t RunClockRead(ClockCtx& c, ClockData& data) {
  const std::int16_t slot = c.app.CurSlot;
  c.hooks.SetWaitState(0);
  c.hooks.ProgressStart(1, 0, kClockReadingText);
  const std::int32_t r = ReadKobClock(c.device, c.app.ConnIsLan != 0, AddrOf(c.app, slot), slot, data);
  c.hooks.ProgressStep();
  c.hooks.ProgressEnd();
  // The wait state is lifted and the progress ended before the message, so the error box does not
  // open over a running operation.
  c.hooks.SetWaitState(kFlagSet);
  if (r != 0) ShowErrMsg(r);
  return r;
}

// `first` itself is included and a negative value counts as 0. With slots 2, 5 and 7 selected and
// `first` 5, slots 5 and 7 are marked and 2 keeps its state.
void MarkSetFailedSlots(SetupState& s, int first) {
  for (int k = first < 0 ? 0 : first; k < kSetupSlotCount; ++k) {
    if (s.SlotSelected[static_cast<std::size_t>(k)] != 0) s.SlotFailed[static_cast<std::size_t>(k)] = kFlagSet;
  }
}

bool RunClockSet(ClockCtx& c, const ClockStamp& t, ClockData& data) {
  SetupState& st = c.setup;
  // Starting at 1 makes a missing slot picker count as a cancel.
  std::int16_t cancelled = 1;
  if (Ui().slotPicker) cancelled = Ui().slotPicker->Show(kPickModeMultiSlot, st.SlotSelected);
  c.app.PickCancelled = cancelled;
  c.hooks.BringMainToFront();
  if (cancelled != 0) return false;

  // Old failure marks are cleared only once the choice is confirmed; a cancelled picker leaves
  // them alone.
  st.SlotFailed.fill(0);
  c.hooks.ProgressStart(CountSelectedSlots(st.SlotSelected), 0, kClockSettingText);
  c.hooks.SetWaitState(0);
  if (c.enableDialog) c.enableDialog(false);
  const bool lan = c.app.ConnIsLan != 0;
  for (int i = 0; i < kSetupSlotCount; ++i) {
    const auto idx = static_cast<std::size_t>(i);
    if (st.SlotSelected[idx] == 0) continue;
    const LanAddr addr = AddrOf(c.app, i);
    if (Ui().mainWindow) Ui().mainWindow->SetStatusText(1, SlotAddressPanelText(i, addr));
    // The same `t` goes to each slot, however long the run takes. `data` is assigned only inside
    // the loop, so it stays unchanged if no slot was selected.
    data = ClockDataOf(t);
    const std::int32_t r = SetKobClock(c.device, lan, addr, static_cast<std::int16_t>(i), data);
    if (r != 0) {
      st.SlotFailed[idx] = kFlagSet;
      if (AskContinueOnCommError(r) != kAnswerYes) {
        // Stopping leaves the loop by break, not return, because the steps after it must still
        // re-enable the dialog, lift the wait state and show the result list.
        MarkSetFailedSlots(st, i);
        break;
      }
    }
    c.hooks.ProgressStep();
  }
  // The panel named each slot as it was set; it names the current slot
  // again.
  if (Ui().mainWindow) Ui().mainWindow->SetStatusText(1, SlotAddressPanelText(c.app.CurSlot, AddrOf(c.app, c.app.CurSlot)));
  if (c.enableDialog) c.enableDialog(true);
  c.hooks.SetWaitState(kFlagSet);
  c.hooks.ProgressEnd();
  c.hooks.ShowResultAndReset();
  return true;
}

}  // namespace kiptel

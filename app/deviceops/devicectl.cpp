// Reset, self-diagnosis, table-area initialisation, parameter write and
// program conversion, and the frame helpers of the device commands.
#include "app/deviceops/devicectl.h"

#include <cstdio>
#include <system_error>

#include "app/services/errmsg.h"
#include "app/services/ui_services.h"

namespace kiptel {

namespace {

constexpr int kSlots = kSetupSlotCount;

// Lets a missing device travel as an ordinary result code, so it takes the same failure paths as a
// refused command.
std::int32_t Unavailable() { return kDeviceApiUnavailable; }

void BringFront(DevOpCtx& c) { c.hooks.BringMainToFront(); }

// The busy window and wait state off, the main window in front, the progress
// ended (the end of every command of this family).
void Restore(DevOpCtx& c) {
  c.hooks.SetWaitState(kFlagSet);
  c.hooks.HideBusy();
  BringFront(c);
  c.hooks.ProgressEnd();
}

// Counterpart of Restore: kFlagClear turns the wait state on, kFlagSet turns it off. A command
// that calls this must undo it on each path out.
void Begin(DevOpCtx& c, const std::string& busy) {
  c.hooks.ShowBusy(busy);
  c.hooks.SetWaitState(kFlagClear);
}

int CountSelected(const DevOpCtx& c) {
  int n = 0;
  for (Flag16 f : c.setup.SlotSelected) n += f != 0 ? 1 : 0;
  return n;
}

// Returns -1 when nothing is selected; ResetCommand calls it only after counting exactly one slot,
// so its result can be used as an index there.
int LowestSelected(const DevOpCtx& c) {
  for (int s = 0; s < kSlots; ++s)
    if (c.setup.SlotSelected[static_cast<std::size_t>(s)] != 0) return s;
  return -1;
}

// Both ends are included: a range of 0..14 counts 15. Commands compare this with the number of
// selected slots to recognise "all slots".
int RangeCount(const DevOpCtx& c) { return c.app.SlotRange.last - c.app.SlotRange.first + 1; }

// Used after a command sent with slot -1, where a single result code stands for all slots. It
// therefore marks by range and not by SlotSelected, clipped to the valid indexes.
void MarkRangeFailed(DevOpCtx& c) {
  for (int s = c.app.SlotRange.first; s <= c.app.SlotRange.last && s < kSlots; ++s)
    if (s >= 0) c.setup.SlotFailed[static_cast<std::size_t>(s)] = kFlagSet;
}

// One slot's reset over the running connection.
std::int32_t ResetOne(DevOpCtx& c, std::int16_t slot) {
  // `slot` indexes the address table unchecked, so callers must pass a real slot; the serial reset
  // of all slots with -1 bypasses this function.
  if (!c.device) return Unavailable();
  if (c.app.ConnIsLan == 0) return c.device->KobReset(slot);
  std::int32_t rc = c.device->StartLan(c.app.ini.SlotLanAddr[static_cast<std::size_t>(slot)]);
  if (rc != 0) return rc;
  rc = c.device->LKobReset(slot);
  // Closes the link even when the reset failed, and drops the result so that `rc` still reports
  // the reset.
  c.device->EndLan(slot);
  return rc;
}

// Resets one slot with the two-second wait; on failure the code's message
// and the slot marked failed.
void ResetSingle(DevOpCtx& c, std::int16_t slot) {
  c.hooks.ProgressStart(2, 0, kProgressReset);
  Begin(c, kBusyReset);
  const std::int32_t rc = ResetOne(c, slot);
  if (rc == 0) c.hooks.WaitTimerSteps(1000, 2);
  // Restore is not used here because the error message has to come between bringing the main
  // window forward and ending the progress.
  c.hooks.SetWaitState(kFlagSet);
  c.hooks.HideBusy();
  BringFront(c);
  if (rc != 0) {
    ShowErrMsg(rc);
    c.setup.SlotFailed[static_cast<std::size_t>(slot)] = kFlagSet;
  }
  c.hooks.ProgressEnd();
  c.hooks.ShowResultAndReset();
}

// The diagnosis / table-initialisation run over the chosen slots.
struct SlotRequest {
  std::string busy;
  std::string progress;
  // Called only through the lambda in RunPerSlot, which checks the device pointer first, so a
  // sender may use the reference directly.
  std::int32_t (*send)(DeviceApi& d, std::int16_t slot);
};

// Reads the mode at the moment of sending, so DiagCommand has to store the user's choice before it
// starts the run.
std::int32_t SendDiag(DeviceApi& d, std::int16_t slot) { return d.ExecDiag(slot, DiagMode()); }
std::int32_t SendInitTbl(DeviceApi& d, std::int16_t slot) { return d.InitTbl(slot); }

// Sends one command with slot -1 when the number of chosen slots equals the size of the range,
// otherwise one command per chosen slot in ascending order. With a range of 0..3, four chosen
// slots give one send and two chosen slots give two. Only the per-slot path asks whether to go on
// after an error; the single send has nothing left to stop.
void RunPerSlot(DevOpCtx& c, const SlotRequest& r) {
  auto send = [&](std::int16_t slot) { return c.device ? r.send(*c.device, slot) : Unavailable(); };
  SetupState::ClearAll(c.setup.SlotFailed);
  Begin(c, r.busy);
  const int n = CountSelected(c);
  if (n == RangeCount(c)) {
    c.hooks.ProgressStart(2, 0, r.progress);
    const std::int32_t rc = send(-1);
    c.hooks.ProgressStep();
    if (rc != 0) MarkRangeFailed(c);
    c.hooks.WaitTimerTicks(2500, 1);
    c.hooks.ProgressStep();
  } else {
    c.hooks.ProgressStart(static_cast<std::int16_t>(n), 0, r.progress);
    for (int s = 0; s < kSlots; ++s) {
      if (c.setup.SlotSelected[static_cast<std::size_t>(s)] == 0) continue;
      const std::int32_t rc = send(static_cast<std::int16_t>(s));
      if (rc != 0) {
        c.setup.SlotFailed[static_cast<std::size_t>(s)] = kFlagSet;
        if (AskContinueOnCommError(rc) != kAnswerYes) {
          // Slot `s` is already marked, so marking starts at the next one. If `s` is the last
          // slot, the start lies past the end and nothing more is marked.
          MarkRemainingFailed(c, s + 1);
          break;
        }
      }
      c.hooks.WaitTimerTicks(2500, 1);
      c.hooks.ProgressStep();
    }
  }
  Restore(c);
  c.hooks.ShowResultAndReset();
}

}  // namespace

DevOpCtx ProgramDevOpCtx(DevOpHooks& hooks) { return DevOpCtx{App(), Setup(), Device(), hooks}; }

// The picker edits SlotSelected in place, so callers prepare the selection beforehand and read the
// result from it. The outcome is also kept in PickCancelled, and a missing picker counts as a
// cancel.
bool PickDevOpSlots(DevOpCtx& c, std::int16_t mode) {
  std::int16_t cancelled = 1;
  if (Ui().slotPicker) cancelled = Ui().slotPicker->Show(mode, c.setup.SlotSelected);
  c.app.PickCancelled = cancelled;
  BringFront(c);
  return cancelled == 0;
}

bool ConfirmCurrentSlot(DevOpCtx& c) {
  // The selection is cleared before the slot is checked, so a false return for an invalid current
  // slot leaves nothing selected.
  SetupState::ClearAll(c.setup.SlotSelected);
  if (c.app.CurSlot < 0 || c.app.CurSlot >= kSlots) return false;
  c.setup.SlotSelected[static_cast<std::size_t>(c.app.CurSlot)] = kFlagSet;
  return PickDevOpSlots(c, kPickModeConfirm);
}

std::int32_t OpenLink(DevOpCtx& c, std::int16_t slot) {
  if (!c.device) return Unavailable();
  if (c.app.ConnIsLan == 0) return c.device->StartCom();
  // Only the LAN needs the slot, to look up its address; the serial line is opened without looking
  // at it.
  if (slot < 0 || slot >= kSlots) return Unavailable();
  return c.device->StartLan(c.app.ini.SlotLanAddr[static_cast<std::size_t>(slot)]);
}

// Expects the slot that OpenLink accepted, since it does no range check of its own. The connection
// kind selects the matching close.
std::int32_t CloseLink(DevOpCtx& c, std::int16_t slot) {
  if (!c.device) return Unavailable();
  return c.app.ConnIsLan == 0 ? c.device->EndCom() : c.device->EndLan(slot);
}

void ShowLanNotSupported() {
  if (!Ui().dialogs) return;
  MessageRequest req;
  req.text = kLanNotSupported;  // title left empty: the application's default
  req.buttons = MsgButtons::Ok;
  Ui().dialogs->Message(req);
}

// One value shared by the whole program run, starting at 2. Callers write through the reference,
// so the last accepted mode is offered again the next time.
std::int16_t& DiagMode() {
  static std::int16_t mode = 2;
  return mode;
}

void MarkRemainingFailed(DevOpCtx& c, int from) {
  for (int s = from < 0 ? 0 : from; s < kSlots; ++s)
    if (c.setup.SlotSelected[static_cast<std::size_t>(s)] != 0) c.setup.SlotFailed[static_cast<std::size_t>(s)] = kFlagSet;
}

// Takes one of four paths after the slot choice: the fixed slot 0 for kModelTq5180, a single slot,
// several slots in turn, or the whole range. The failure marks are cleared first, so the result
// list reflects this run alone.
void ResetCommand(DevOpCtx& c) {
  SetupState::ClearAll(c.setup.SlotFailed);
  if (c.app.ModelKind == kModelTq5180) {
    SetupState::ClearAll(c.setup.SlotSelected);
    c.setup.SlotSelected[0] = kFlagSet;
    if (!PickDevOpSlots(c, kPickModeConfirm)) return;
    ResetSingle(c, 0);
    return;
  }
  if (!PickDevOpSlots(c, kPickModeChoose)) return;
  const int n = CountSelected(c);
  if (n == 0) return;
  // When the range itself holds one slot, a choice of one is also "all", and it goes to the
  // whole-range path below instead.
  if (n == 1 && n != RangeCount(c)) {
    ResetSingle(c, static_cast<std::int16_t>(LowestSelected(c)));
    return;
  }
  if (n != RangeCount(c)) {
    // Several but not all slots (no model offers that choice today): each
    // chosen slot in turn: a choice of several slots is never listed as
    // done without its reset having been sent.
    c.hooks.ProgressStart(static_cast<std::int16_t>(n + 1), 0, kProgressReset);
    Begin(c, kBusyReset);
    for (int s = 0; s < kSlots; ++s) {
      if (c.setup.SlotSelected[static_cast<std::size_t>(s)] == 0) continue;
      const std::int32_t rc = ResetOne(c, static_cast<std::int16_t>(s));
      if (rc != 0) {
        c.setup.SlotFailed[static_cast<std::size_t>(s)] = kFlagSet;
        if (n == 1) {
          c.hooks.SetWaitState(kFlagSet);
          c.hooks.HideBusy();
          BringFront(c);
          ShowErrMsg(rc);
        }
      }
      c.hooks.ProgressStep();
    }
    if (CountSelected(c) > 0) c.hooks.WaitTimerTicks(1000, 2);
    Restore(c);
    c.hooks.ShowResultAndReset();
    return;
  }
  c.hooks.ProgressStart(1, 0, kProgressReset);
  Begin(c, kBusyReset);
  // Over the LAN each slot has its own address and needs its own connection, so the range is
  // walked. The serial line reaches all slots with a single -1.
  if (c.app.ConnIsLan != 0) {
    for (int s = c.app.SlotRange.first; s <= c.app.SlotRange.last && s < kSlots; ++s) {
      if (ResetOne(c, static_cast<std::int16_t>(s)) != 0) c.setup.SlotFailed[static_cast<std::size_t>(s)] = kFlagSet;
      c.hooks.ProgressStep();
    }
  } else {
    const std::int32_t rc = c.device ? c.device->KobReset(-1) : Unavailable();
    c.hooks.ProgressStep();
    if (rc != 0) MarkRangeFailed(c);
  }
  c.hooks.WaitTimerTicks(1000, 2);
  Restore(c);
  c.hooks.ShowResultAndReset();
}

void DiagCommand(DevOpCtx& c) {
  if (c.app.ConnIsLan != 0) {
    ShowLanNotSupported();
    return;
  }
  // A copy goes to the question, so cancelling leaves the remembered mode as it was.
  std::int16_t mode = DiagMode();
  const bool ok = c.hooks.AskDiagMode(mode);
  BringFront(c);
  if (!ok) {
    c.app.PickCancelled = 1;
    return;
  }
  DiagMode() = mode;
  // The main control unit is not offered for the diagnosis.
  const std::int16_t first = c.app.SlotRange.first;
  if (first == 0) c.app.SlotRange.first = 1;
  const bool picked = PickDevOpSlots(c, kPickModeChoose);
  // The range is restored before the cancel check, so that no path leaves it shortened. RunPerSlot
  // therefore compares against the full range: with 0..14 and slots 1..14 chosen, 14 differs from
  // 15, so the slots are sent to one by one and -1, which would include slot 0, is not used.
  c.app.SlotRange.first = first;
  if (!picked) return;
  RunPerSlot(c, SlotRequest{kBusyDiag, kProgressDiag, &SendDiag});
}

void InitTblCommand(DevOpCtx& c) {
  if (c.app.ConnIsLan != 0) {
    ShowLanNotSupported();
    return;
  }
  if (!PickDevOpSlots(c, kPickModeChoose)) return;
  RunPerSlot(c, SlotRequest{kBusyInitTbl, kProgressInitTbl, &SendInitTbl});
}

void ParamWriteCommand(DevOpCtx& c, int activeKind) {
  using K = ChildKind;
  const bool editor = activeKind == int(K::SetupInfo) || activeKind == int(K::SetupInfoLapb) ||
                      activeKind == int(K::SetupInfoMu) || activeKind == int(K::SetupInfoX25) ||
                      activeKind == int(K::SetupInfoX25_4CH) || activeKind == int(K::SetupInfoBkaihan) ||
                      activeKind == int(K::SetupInfoSDLC) || activeKind == int(K::SetupInfoZtcp) ||
                      activeKind == int(K::SetupInfoZtls);
  if (!editor) return;
  // These two editor kinds skip both the slot-change query and the check that the chosen slots are
  // loaded.
  const bool checks = activeKind != int(K::SetupInfoBkaihan) && activeKind != int(K::SetupInfoSDLC);
  // A non-zero answer from the editor's query ends the command before the picker opens, leaving
  // the selection untouched.
  if (checks && Ui().children && Ui().children->QuerySlotChange(activeKind, c.app.CurSlot) != 0) return;
  if (!PickDevOpSlots(c, kPickModeParamWrite)) return;
  if (checks) {
    SetupState::ClearAll(c.setup.SlotFailed);
    bool any = false;
    for (int s = 0; s < kSlots; ++s) {
      const auto i = static_cast<std::size_t>(s);
      if (c.setup.SlotSelected[i] != 0 && c.setup.SlotLoaded[i] == 0) {
        // A slot without loaded data is taken out of the write and marked failed only so that the
        // error list can name it. The slots that are loaded stay selected and are still written.
        c.setup.SlotSelected[i] = kFlagClear;
        c.setup.SlotFailed[i] = kFlagSet;
        any = true;
      }
    }
    if (any) {
      c.hooks.ShowSlotErrorList(kMsgSetupNotPrepared);
      // The marks served the list alone; clearing them keeps them from being read as failures of
      // the write that follows.
      SetupState::ClearAll(c.setup.SlotFailed);
    }
  }
  c.hooks.DataKobWrite2(activeKind);
}

std::int32_t ConvertCommand(const std::filesystem::path& path, const std::function<bool(const std::string&)>& start) {
  std::error_code ec;
  // The tests run left to right, so `start` is called only for an existing regular file. The
  // error_code overload turns a file system error into a false result instead of an exception, and
  // each failure ends in the same message and code.
  if (!std::filesystem::is_regular_file(path, ec) || !start || !start(path.string())) {
    ShowErrMsg(200019);
    return 200019;
  }
  return 0;
}


void TauFromCommand(TauFromCtx& t, int activeKind, Flag16 check, std::int16_t channel,
                    const std::function<void(bool)>& setMainEnabled) {
  // Does nothing unless a child window is open, the active one is of kind SetupInfo and the
  // current slot is valid. The selection is changed only after these checks.
  if (t.app.WindowRegistry.NoChildWindowOpen()) return;
  if (activeKind != int(ChildKind::SetupInfo)) return;
  const std::int16_t slot = t.app.CurSlot;
  if (slot < 0 || slot >= kSlots) return;
  // The load acts on the current slot: it must not depend on the slots an
  // earlier command chose.
  SetupState::ClearAll(t.setup.SlotSelected);
  t.setup.SlotSelected[static_cast<std::size_t>(slot)] = kFlagSet;
  // The main window is disabled only for the duration of the load; the callback may be empty, in
  // which case the load runs without it.
  if (setMainEnabled) setMainEnabled(false);
  LoadTauFrom(t, check, slot, channel);
  if (setMainEnabled) setMainEnabled(true);
}

}  // namespace kiptel

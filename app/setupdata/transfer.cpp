// Device transfer of setup data; see transfer.h.
#include "app/setupdata/transfer.h"

#include "app/services/appstate.h"
#include "app/services/errmsg.h"
#include "app/services/tempfolder.h"
#include "app/services/workfile.h"
#include "app/services/textutil.h"
#include "app/setupdata/linemode.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace kiptel {

namespace {

constexpr std::int16_t kCodeX25Four = 5;    // four-channel X.25 board
// Codes 8, 81 and 82 send a slot's package to the ztcp editor, 83 to the ztls editor. Code 82 also
// makes the setup passes skip the channel images, and when writing the network data too, so little
// but its package is moved.
constexpr std::int16_t kCodeZtcp = 8;
constexpr std::int16_t kCodeZtcpJournal = 81;
constexpr std::int16_t kCodeCustom = 82;
constexpr std::int16_t kCodeZtls = 83;
constexpr std::int32_t kProtocolKindX25 = 3;  // SlotProtocol of the X.25 board

// Reads the code from the ini slot table. SlotProtocol, which the form and channel-count choices
// test, is a separate per-slot value, so the two must not be swapped.
std::int16_t ProtocolCodeOf(const AppState& app, int slot) {
  return app.ini.SlotTable[static_cast<std::size_t>(slot)].itejun;
}

bool UsesZtcpPackage(std::int16_t code) {
  return code == kCodeZtcp || code == kCodeZtcpJournal || code == kCodeCustom;
}

// Slots of the four-channel X.25 forms (LGetNetDataX25A ...).
bool UsesX25AForms(const AppState& app, int slot) {
  // Both conditions must hold. A slot with layout 1 but another SlotProtocol goes through the
  // ordinary calls, which are given the layout as an argument.
  const auto i = static_cast<std::size_t>(slot);
  return app.SlotLayoutX25[i] == 1 && app.SlotProtocol[i] == kCodeX25Four;
}

std::int16_t Layout(const AppState& app, int slot) {
  return static_cast<std::int16_t>(app.SlotLayoutX25[static_cast<std::size_t>(slot)]);
}

bool Lan(const TransferCtx& t) { return t.c.app.ConnIsLan != 0; }

// The device calls of both roads, picked by the connection kind; a missing
// binding fails every call.
class Road {
 public:
  // The road is chosen once, here, so a pass stays on LAN or serial from start to end even if
  // ConnIsLan changes meanwhile. The object keeps a reference to the context and must not outlive
  // it.
  explicit Road(TransferCtx& t) : t_(t), d_(t.device), lan_(Lan(t)) {}

  bool lan() const { return lan_; }

  // Opens the LAN connection by the slot's address, while End closes it by slot number. The passes
  // call both only when lan() is true, and call End only after a Start that returned 0.
  std::int32_t Start(int slot) {
    if (!d_) return kDeviceApiUnavailable;
    return d_->StartLan(t_.c.app.ini.SlotLanAddr[static_cast<std::size_t>(slot)]);
  }
  void End(int slot) {
    if (d_) d_->EndLan(slot);
  }

  // Fills the caller's block with the slot's network data. There are four possible calls: X.25A or
  // ordinary form, each over LAN or serial; only the ordinary form is told the layout.
  std::int32_t GetNet(int slot, std::span<std::uint8_t> cb) {
    if (!d_) return kDeviceApiUnavailable;
    const auto s = static_cast<std::int16_t>(slot);
    if (UsesX25AForms(t_.c.app, slot)) return lan_ ? d_->LGetNetDataX25A(s, cb) : d_->GetNetDataX25A(s, cb);
    const auto x = Layout(t_.c.app, slot);
    return lan_ ? d_->LGetNetData(s, x, cb) : d_->GetNetData(s, x, cb);
  }
  std::int32_t SetNet(int slot, std::span<std::uint8_t> cb) {
    if (!d_) return kDeviceApiUnavailable;
    const auto s = static_cast<std::int16_t>(slot);
    if (UsesX25AForms(t_.c.app, slot)) {
      // The X.25A form is told how many groups to write, 2 on the TQ5130 and 4 on other models,
      // the same numbers TransferChannelCount gives for such a slot when it is not slot 0.
      const std::int32_t groups = t_.c.app.ModelKind == kModelTq5130 ? 2 : 4;
      return lan_ ? d_->LSetNetDataX25A(s, kCodeX25Four, groups, cb) : d_->SetNetDataX25A(s, kCodeX25Four, groups, cb);
    }
    const auto x = Layout(t_.c.app, slot);
    // The ordinary form also takes the slot's GetSlotChValue result, the same value
    // PrepareForWrite uses to fill the destination bytes, so the flag and the bytes sent with it
    // agree.
    const std::int32_t differ = GetSlotChValue(t_.c, slot, 0);
    return lan_ ? d_->LSetNetData(s, x, differ, cb) : d_->SetNetData(s, x, differ, cb);
  }
  // One channel block of the slot, read from the device (`write` false) or
  // written to it.
  std::int32_t Channel(bool write, int slot, int ch, std::span<std::uint8_t> img, std::span<std::uint8_t> cb) {
    if (!d_) return kDeviceApiUnavailable;
    const auto s = static_cast<std::int16_t>(slot);
    const auto b = static_cast<std::int16_t>(ch);
    if (UsesX25AForms(t_.c.app, slot)) {
      const auto call = write ? (lan_ ? &DeviceApi::LSetComDataX25A : &DeviceApi::SetComDataX25A)
                              : (lan_ ? &DeviceApi::LGetComDataX25A : &DeviceApi::GetComDataX25A);
      return (d_->*call)(s, b, kCodeX25Four, img, cb);
    }
    const auto call = write ? (lan_ ? &DeviceApi::LSetComData : &DeviceApi::SetComData)
                            : (lan_ ? &DeviceApi::LGetComData : &DeviceApi::GetComData);
    return (d_->*call)(s, b, Layout(t_.c.app, slot), img, cb);
  }
  std::int32_t Dump(int slot, std::size_t offset, std::span<std::uint8_t> out) {
    if (!d_) return kDeviceApiUnavailable;
    const auto s = static_cast<std::int16_t>(slot);
    const auto o = static_cast<std::int32_t>(offset);
    return lan_ ? d_->LMemDump(s, kExtAreaModule, kExtAreaSegment, o, out)
                : d_->MemDump(s, kExtAreaModule, kExtAreaSegment, o, out);
  }
  std::int32_t Patch(int slot, std::size_t offset, std::span<const std::uint8_t> data) {
    if (!d_) return kDeviceApiUnavailable;
    const auto s = static_cast<std::int16_t>(slot);
    const auto o = static_cast<std::int32_t>(offset);
    return lan_ ? d_->LMemPatch(s, kExtAreaModule, kExtAreaSegment, o, data)
                : d_->MemPatch(s, kExtAreaModule, kExtAreaSegment, o, data);
  }

 private:
  TransferCtx& t_;
  DeviceApi* d_;
  bool lan_;
};

// Counts any nonzero flag as selected, not just kFlagSet.
int CountSelected(const SetupState& s) {
  return static_cast<int>(std::count_if(s.SlotSelected.begin(), s.SlotSelected.end(), [](Flag16 f) { return f != 0; }));
}

// Length of the progress bar: perSlot steps for each selected slot plus one for the closing step
// in EndPass. Three selected slots at 4 steps give 4 * 3 + 1 = 13.
std::int16_t Total(int perSlot, const SetupState& s) {
  return static_cast<std::int16_t>(perSlot * CountSelected(s) + 1);
}

void Steps(DefaultsHooks& h, int n) {
  for (int i = 0; i < n; ++i) h.ProgressStep();
}

// Takes the last step counted by Total, then removes the busy window before bringing the main
// window forward and ending the progress. Both setup passes and the extension passes end here,
// also after the user stopped them.
void EndPass(DefaultsHooks& h) {
  h.ProgressStep();
  h.HideBusy();
  h.BringMainToFront();
  h.ProgressEnd();
}

// Anything but an explicit No means go on, so an answer other than Yes or No does not stop a pass.
bool Yes(std::int16_t answer) { return answer != kAnswerNo; }

// The question after a package result: package codes by their own box, a
// Temp that could not be made private, or a folder that could not take the
// received package, with the folder and its cause.
std::int16_t AskAfterPackage(const TransferCtx& t, std::int32_t result, int slot) {
  // The two named codes are tested before the 30000 range so that they get their own text whatever
  // their value. Results below 30000 that match neither are asked about like any failed device
  // call.
  if (result == kErrTempFolder) return AskContinueAfterPackageText(TempFolderMessage(t.c.app.paths.TempDir), slot);
  if (result == kErrWorkFileWrite) return AskContinueAfterPackageText(WorkFileFailureText(), slot);
  if (result >= 30000) return GetAuthErrMsg(result, false, slot);
  return AskContinueOnCommError(result);
}

// Every code outside the ztcp group falls through to the ztls editor, so callers must test
// HasPackage first. A missing editor yields kDeviceApiUnavailable, which the pass then treats as a
// failed package.
std::int32_t ReadPackage(TransferCtx& t, std::int16_t code, int slot) {
  const auto s = static_cast<std::int16_t>(slot);
  if (UsesZtcpPackage(code)) return t.ztcp ? t.ztcp->DataKobReadExp(s) : kDeviceApiUnavailable;
  return t.ztls ? t.ztls->DataKobReadExp(s) : kDeviceApiUnavailable;
}

std::int32_t WritePackage(TransferCtx& t, std::int16_t code, int slot) {
  const auto s = static_cast<std::int16_t>(slot);
  if (UsesZtcpPackage(code)) return t.ztcp ? t.ztcp->DataKobWriteExp(s) : kDeviceApiUnavailable;
  return t.ztls ? t.ztls->DataKobWriteExp(s) : kDeviceApiUnavailable;
}

bool HasPackage(std::int16_t code) { return UsesZtcpPackage(code) || code == kCodeZtls; }

// Device-side consistency bytes set before a slot is written.
void PrepareForWrite(const SetupCtx& c, int slot) {
  SetupSlotRecord& rec = c.setup.Record(slot);
  const std::int16_t code = ProtocolCodeOf(c.app, slot);
  const std::int32_t differ = GetSlotChValue(c, slot, 0);
  if (code == kCodeX25Four && rec.IsX25()) {
    for (int ch = 0; ch < kSetupChannelCount; ++ch) {
      // The channel number goes into the high half of the byte and 1 into the low half: channel 0
      // gives 0x01, channel 1 gives 0x11.
      PutU8(rec.ChImage(ch), kChOffDestEntry, static_cast<std::uint8_t>(0x01 + 0x10 * ch));
    }
  } else if (rec.IsX25()) {
    PutU8(rec.ChImage(0), kChOffDestEntry, 1);
  } else {
    const int channels = slot == 0 ? 1 : kSetupChannelCount;
    for (int ch = 0; ch < channels; ++ch) {
      // With a nonzero differ value each channel gets its own number from 1 up, so channel 1 gets
      // 2; with zero they all get the same value 5.
      PutU8(rec.ChImage(ch), kChOffDestEntry, static_cast<std::uint8_t>(differ != 0 ? ch + 1 : 5));
    }
    if (c.app.ModelKind == kModelTq5130) {
      auto cb = rec.CommonBlock();
      // On the TQ5130, destination entries 2 and 3 are filled as well: zeros when differ is
      // nonzero, otherwise a copy of the first 16 bytes of entry 0, moved as four 32-bit words (k
      // = 0..3).
      for (int e = 2; e <= 3; ++e) {
        for (std::size_t k = 0; k < 4; ++k) {
          const std::size_t to = kCbDest + kDestEntrySize * static_cast<std::size_t>(e) + 4 * k;
          PutLE32(cb, to, differ != 0 ? 0 : GetLE32(cb, kCbDest + 4 * k));
        }
      }
    }
  }
}

// Dialogs set in the context win over the program-wide ones. The result can still be null, so
// callers check it.
Dialogs* DialogsOf(const TransferCtx& t) { return t.c.dialogs ? t.c.dialogs : Ui().dialogs; }

}  // namespace

TransferCtx ProgramTransferCtx(DefaultsHooks& hooks) {
  return TransferCtx{ProgramSetupCtx(), Device(), hooks, Ui().ztcp, Ui().ztls};
}

// Slot 0 is tested before the table is looked up. Only SlotProtocol 3 is cut to one channel; a
// four-channel X.25 slot, with SlotProtocol 5, moves 2 or 4 like the rest.
int TransferChannelCount(const AppState& app, int slot) {
  if (slot == 0 || app.SlotProtocol[static_cast<std::size_t>(slot)] == kProtocolKindX25) return 1;
  return app.ModelKind == kModelTq5130 ? 2 : 4;
}

void MarkReadFailedSlots(SetupState& s, int first) {
  // A negative `first` is raised to 0 to keep the index valid. Callers pass the stopped slot plus
  // one, so stopping at the last slot makes the loop run zero times.
  for (int n = std::max(first, 0); n < kSetupSlotCount; ++n) {
    if (s.SlotSelected[static_cast<std::size_t>(n)] == kFlagSet) s.SlotFailed[static_cast<std::size_t>(n)] = kFlagSet;
  }
}

void MarkWriteFailedSlots(SetupState& s, int first) {
  for (int n = std::max(first, 0); n < kSetupSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    // A selected slot without data would not have been written anyway, so it is left unmarked.
    if (s.SlotLoaded[i] != kFlagClear && s.SlotSelected[i] != kFlagClear) s.SlotFailed[i] = kFlagSet;
  }
}

// Works slot by slot: connect, network data, channels, package, then commit to the record. Each
// failure sets SlotFailed at once and asks the user; `stop` carries a No past the inner loops so
// that the connection is closed before the pass ends. The X.25 warning is held back until all
// slots are done.
void ReadSetupFromDevice(TransferCtx& t, std::int16_t kind) {
  SetupState& st = t.c.setup;
  AppState& app = t.c.app;
  DefaultsHooks& h = t.hooks;
  Road road(t);
  SetupState::ClearAll(st.SlotFailed);
  h.ShowBusy(kind == 0 ? kBusySetupReading : kBusyOptionReading);
  h.ProgressStart(Total(4, st), 0, kProgressReading);

  std::vector<int> warnings;
  for (int s = 0; s < kSetupSlotCount; ++s) {
    const auto i = static_cast<std::size_t>(s);
    if (st.SlotSelected[i] != kFlagSet) continue;
    const std::int16_t code = ProtocolCodeOf(app, s);

    bool connected = true;
    bool setupRead = false;
    if (road.lan()) {
      if (std::int32_t rc = road.Start(s); rc != 0) {
        // If the user goes on after a failed connection, this flag skips the whole transfer part,
        // including End, because nothing was opened.
        connected = false;
        st.SlotFailed[i] = kFlagSet;
        if (!Yes(AskContinueOnCommError(rc))) {
          MarkReadFailedSlots(st, s + 1);
          break;
        }
      }
    }

    bool stop = false;
    if (connected) {
      // The device's setup goes into a copy; the record takes it only whole,
      // package included.
      SetupSlotRecord scratch = st.Record(s);
      bool setupOk = false;
      const std::int32_t netRc = road.GetNet(s, scratch.CommonBlock());
      h.ProgressStep();
      if (netRc != 0) {
        st.SlotFailed[i] = kFlagSet;
        if (!Yes(AskContinueOnCommError(netRc))) stop = true;
      } else {
        const int n = TransferChannelCount(app, s);
        // Steps for the channels this slot does not have are taken up front, so a slot with one
        // channel takes 3 here and 1 in the loop, the same 4 as a slot with four.
        Steps(h, 4 - n);
        bool chFailed = false;
        // Code 82 has no channel images to read; its setup counts as good once the network data
        // arrived.
        if (code == kCodeCustom) {
          h.ProgressStep();
        } else {
          for (int ch = 0; ch < n; ++ch) {
            const std::int32_t rc = road.Channel(false, s, ch, scratch.ChImage(ch), scratch.CommonBlock());
            if (rc != 0) {
              chFailed = true;
              st.SlotFailed[i] = kFlagSet;
              if (!Yes(AskContinueOnCommError(rc))) stop = true;
              break;
            }
            h.ProgressStep();
          }
        }
        // Set on the copy after the transfers, so the committed record carries the code from the
        // ini table.
        scratch.SetProtocolCode(code);
        setupOk = !chFailed;
      }
      // A No to a network or channel failure ends the pass before the package is asked for. After
      // a Yes the package is still read, although setupOk is already false and the record will not
      // be taken.
      if (stop) {
        MarkReadFailedSlots(st, s + 1);
        if (road.lan()) road.End(s);
        break;
      }

      if (HasPackage(code)) {
        // The package editors take a package only whole; a slot whose package
        // failed keeps its record, its loaded mark and its source.
        const std::int32_t rc = ReadPackage(t, code, s);
        h.ProgressStep();
        if (rc != 0) {
          st.SlotFailed[i] = kFlagSet;
          // A failed package withdraws an otherwise good setup, so the copy is dropped and the
          // record keeps its old contents.
          setupOk = false;
          if (!Yes(AskAfterPackage(t, rc, s))) stop = true;
        }
      }
      // The only place where the record and its marks change. They change together, so SlotLoaded
      // and SlotSource describe the setup just stored.
      if (setupOk) {
        st.Record(s) = std::move(scratch);
        setupRead = true;
        st.SlotLoaded[i] = kFlagSet;
        st.SlotSource[i] = kSlotSourceDevice;
        st.SlotCopyMark[i] = kFlagClear;
        if (s == 0) st.TakeMcuSlotImage();
        st.SlotModified[i] = kFlagSet;
        st.McuSlotTableChanged[i] = kFlagClear;
        if (!road.lan()) UpdateChAddrFlags(t.c, s);
      }
      // Closed before `stop` is looked at, so the connection ends on both paths. It had to stay
      // open until here because the package is read between Start and End.
      if (road.lan()) road.End(s);
      if (stop) {
        MarkReadFailedSlots(st, s + 1);
        break;
      }
    }

    // Only slots committed in this pass are checked; the check reads the record, which for a
    // failed slot still holds the earlier setup.
    if (setupRead && app.SlotLayoutX25[i] == 1 && CountPvcChannels(t.c, s) != kFlagClear) warnings.push_back(s);
  }
  EndPass(h);

  if (!warnings.empty()) {
    // Yes is the default, so without dialogs the No branch below is not taken.
    std::int16_t answer = kAnswerYes;
    if (Dialogs* d = DialogsOf(t)) {
      MessageRequest req;
      req.text = kOptionParamWarning;
      req.title = kWarningTitle;
      req.buttons = MsgButtons::YesNo;
      req.icon = MsgIcon::Exclamation;
      answer = d->Message(req);
    }
    if (answer == kAnswerNo) {
      for (int s : warnings) {
        // Slot 0 is left out. The call is made for its effect; its result is not used.
        if (s >= 1) GetChKindText(t.c, static_cast<std::uint8_t>(s));
      }
    }
  }
}

// Writes straight from the records, slot by slot: certificate check, record preparation,
// connection, network data, channels, package. Unlike reading there is no copy to hold back, so a
// slot that fails midway may already have been partly changed on the device.
void WriteSetupToDevice(TransferCtx& t, std::int16_t kind) {
  SetupState& st = t.c.setup;
  AppState& app = t.c.app;
  DefaultsHooks& h = t.hooks;
  Road road(t);
  st.RestartRequest.fill(kFlagClear);
  h.ShowBusy(kind == 0 ? kBusySetupWriting : kBusyOptionWriting);
  h.ProgressStart(Total(4, st), 0, kProgressWriting);

  for (int s = 0; s < kSetupSlotCount; ++s) {
    const auto i = static_cast<std::size_t>(s);
    if (st.SlotLoaded[i] == kFlagClear || st.SlotSelected[i] == kFlagClear) continue;
    const std::int16_t code = ProtocolCodeOf(app, s);
    // A TLS slot whose settings name certificates that its folders do not
    // hold is not written at all: its package would go without them.
    if (code == kCodeZtls && t.ztls) {
      // Checked before the record is prepared and before connecting, so both ways out of this
      // block have no connection to close.
      if (const std::string missing = t.ztls->MissingCertificatesText(static_cast<std::int16_t>(s)); !missing.empty()) {
        st.SlotFailed[i] = kFlagSet;
        if (!Yes(AskContinueAfterPackageText(missing, s))) {
          MarkWriteFailedSlots(st, s + 1);
          break;
        }
        continue;
      }
    }
    // Both calls adjust the slot's setup and must come before the first transfer, or the device
    // would get the old bytes.
    UpdateChAddrFlags(t.c, s);
    PrepareForWrite(t.c, s);
    SetupSlotRecord& rec = st.Record(s);

    if (road.lan()) {
      if (std::int32_t rc = road.Start(s); rc != 0) {
        st.SlotFailed[i] = kFlagSet;
        if (!Yes(AskContinueOnCommError(rc))) {
          MarkWriteFailedSlots(st, s + 1);
          break;
        }
        // Start failed, so there is nothing to end; the slot is skipped, package included.
        continue;
      }
    }

    bool stop = false;
    // For code 82 neither network data nor channels are sent; the slot goes straight on to its
    // package.
    if (code == kCodeCustom) {
      Steps(h, 2);
    } else {
      const std::int32_t netRc = road.SetNet(s, rec.CommonBlock());
      h.ProgressStep();
      if (netRc != 0) {
        st.SlotFailed[i] = kFlagSet;
        if (!Yes(AskContinueOnCommError(netRc))) stop = true;
      } else {
        const int n = TransferChannelCount(app, s);
        Steps(h, 4 - n);
        for (int ch = 0; ch < n; ++ch) {
          const std::int32_t rc = road.Channel(true, s, ch, rec.ChImage(ch), rec.CommonBlock());
          if (rc != 0) {
            st.SlotFailed[i] = kFlagSet;
            if (!Yes(AskContinueOnCommError(rc))) stop = true;
            // The first failing channel ends this slot's channels even when the user goes on; the
            // package below is then still written.
            break;
          }
          h.ProgressStep();
        }
      }
    }
    // A No must end the pass before the package step, and the open connection is closed first
    // because the break bypasses the End at the bottom of the loop.
    if (stop) {
      MarkWriteFailedSlots(st, s + 1);
      if (road.lan()) road.End(s);
      break;
    }

    if (HasPackage(code)) {
      const std::int32_t rc = WritePackage(t, code, s);
      if (rc != 0) {
        st.SlotFailed[i] = kFlagSet;
        // After a Yes, control falls through to the progress step and the common End; only a No
        // needs its own End before leaving.
        if (!Yes(AskAfterPackage(t, rc, s))) {
          MarkWriteFailedSlots(st, s + 1);
          if (road.lan()) road.End(s);
          break;
        }
      }
      h.ProgressStep();
    }
    if (road.lan()) road.End(s);
  }
  EndPass(h);
}

namespace {

// One block in chunks on one connection; 0 on success, else the failing
// call's result.
std::int32_t MoveBlock(TransferCtx& t, int slot, std::size_t start, std::size_t length, bool dump) {
  Road road(t);
  SetupState& st = t.c.setup;
  if (road.lan()) {
    if (std::int32_t rc = road.Start(slot); rc != 0) return rc;
  }
  std::int32_t result = 0;
  // A block that runs past the area is cut at its end. With the 3,072-byte area, start 3000 and
  // length 200 give end 3072 and one request of 72 bytes.
  const std::size_t end = std::min(start + length, kExtAreaSize);
  std::size_t chunk = std::min(length, kMemChunkMax);
  std::vector<std::uint8_t> dumped;
  for (std::size_t a = start; a < end && chunk > 0;) {
    // The last request shrinks to what is left: 3,072 bytes from offset 0 go as 2,048 and then
    // 1,024.
    chunk = std::min(chunk, end - a);
    std::span<std::uint8_t> part(st.ExtBuffer.data() + a, chunk);
    if (dump) {
      // A chunk lands in the buffer only when it arrived.
      dumped.assign(chunk, 0);
      result = road.Dump(slot, a, dumped);
      if (result == 0) std::copy(dumped.begin(), dumped.end(), part.begin());
    } else {
      result = road.Patch(slot, a, part);
    }
    // Leaves the loop instead of returning, so that the connection is still closed below.
    if (result != 0) break;
    a += chunk;
  }
  if (road.lan()) road.End(slot);
  return result;
}

}  // namespace

// Reads one block into ExtBuffer and copies it to the record only after every chunk arrived. The
// result says whether to go on, not whether the block was read: after a failure answered Yes it is
// also kFlagSet, and the failure shows only in SlotFailed.
Flag16 DumpExtArea(TransferCtx& t, int slot, std::size_t start, std::size_t length) {
  SetupState& st = t.c.setup;
  const auto i = static_cast<std::size_t>(slot);
  if (start >= kExtAreaSize) throw SetupRangeError("extension block outside the area");
  const std::int32_t rc = MoveBlock(t, slot, start, length, true);
  if (rc == 0) {
    const std::size_t end = std::min(start + length, kExtAreaSize);
    auto area = st.Record(slot).ExtArea();
    // Only the range from start to end is copied, so the other blocks in the record stay
    // untouched.
    std::copy(st.ExtBuffer.begin() + static_cast<std::ptrdiff_t>(start),
              st.ExtBuffer.begin() + static_cast<std::ptrdiff_t>(end), area.begin() + static_cast<std::ptrdiff_t>(start));
    st.SlotModified[i] = kFlagSet;
    st.McuSlotTableChanged[i] = kFlagClear;
    // A slot with a failed block of this pass does not count as read.
    if (st.SlotFailed[i] == kFlagClear) {
      st.SlotLoaded[i] = kFlagSet;
      st.SlotSource[i] = kSlotSourceDevice;
      st.SlotCopyMark[i] = kFlagClear;
    }
    return kFlagSet;
  }
  // Unlike a failed setup read, a failed block also takes away the loaded mark and the source,
  // since the setup pass may have set them just before.
  st.SlotFailed[i] = kFlagSet;
  st.SlotLoaded[i] = kFlagClear;
  st.SlotSource[i].clear();
  if (Yes(AskContinueOnCommError(rc))) return kFlagSet;
  MarkReadFailedSlots(st, slot + 1);
  return kFlagClear;
}

Flag16 PatchExtArea(TransferCtx& t, int slot, std::size_t start, std::size_t length) {
  SetupState& st = t.c.setup;
  if (start >= kExtAreaSize) throw SetupRangeError("extension block outside the area");
  const auto area = st.Record(slot).ExtArea();
  // MoveBlock sends from ExtBuffer, which may still hold another slot's bytes, so the record's
  // area is loaded into it first.
  std::copy(area.begin(), area.end(), st.ExtBuffer.begin());
  const std::int32_t rc = MoveBlock(t, slot, start, length, false);
  if (rc == 0) return kFlagSet;
  // The data in the record is still good, so only SlotFailed is set and the loaded mark stays.
  st.SlotFailed[static_cast<std::size_t>(slot)] = kFlagSet;
  if (Yes(AskContinueOnCommError(rc))) return kFlagSet;
  MarkWriteFailedSlots(st, slot + 1);
  return kFlagClear;
}

namespace {

// The blocks in the order a pass moves them: second, third, first.
constexpr std::array<int, 3> kPassOrder = {1, 2, 0};

// Shared by reading and writing. It relies on SlotFailed as the setup pass left it and does not
// clear it. Every block opens and closes its own connection in MoveBlock, so stopping between
// blocks leaves nothing open.
void ExtPass(TransferCtx& t, std::uint8_t mask, bool reading) {
  SetupState& st = t.c.setup;
  DefaultsHooks& h = t.hooks;
  h.ShowBusy(reading ? kBusySetupReading : kBusySetupWriting);
  h.ProgressStart(Total(3, st), 0, reading ? kProgressReading : kProgressWriting);
  bool stopped = false;
  for (int s = 0; s < kSetupSlotCount && !stopped; ++s) {
    const auto i = static_cast<std::size_t>(s);
    if (ProtocolCodeOf(t.c.app, s) == kCodeCustom) {
      Steps(h, 3);
      continue;
    }
    // Tested once per slot, before its blocks. A slot that failed in the setup pass is passed
    // over, but one whose block fails here goes on to its next block if the user agrees.
    if (st.SlotFailed[i] != kFlagClear || st.SlotSelected[i] == kFlagClear) continue;
    if (!reading && st.SlotLoaded[i] == kFlagClear) continue;
    if (reading) {
      // Bytes of a block that fails stay those of the slot's own record.
      const auto area = st.Record(s).ExtArea();
      std::copy(area.begin(), area.end(), st.ExtBuffer.begin());
    }
    for (int b : kPassOrder) {
      const ExtBlock& blk = kExtBlocks[static_cast<std::size_t>(b)];
      // Each block has separate read and write bits. A read mask of 0x05 skips the second block
      // (0x02), then moves the third (0x04) and the first (0x01).
      if ((mask & (reading ? blk.readBit : blk.writeBit)) == 0) continue;
      const Flag16 go =
          reading ? DumpExtArea(t, s, blk.offset, blk.length) : PatchExtArea(t, s, blk.offset, blk.length);
      // Clear means the user said No. The later slots are already marked by then, so leaving both
      // loops is all that remains.
      if (go == kFlagClear) {
        stopped = true;
        break;
      }
      h.ProgressStep();
    }
  }
  EndPass(h);
}

}  // namespace

void ReadExtAreaFromDevice(TransferCtx& t, std::uint8_t mask) { ExtPass(t, mask, true); }
void WriteExtAreaToDevice(TransferCtx& t, std::uint8_t mask) { ExtPass(t, mask, false); }

// Builds the text from ExtBuffer after overwriting it with the slot's area, so whatever the buffer
// held before is lost.
std::string ExtAreaDebugText(const SetupCtx& c, int slot) {
  const auto area = c.setup.Record(slot).ExtArea();
  std::copy(area.begin(), area.end(), c.setup.ExtBuffer.begin());
  std::string text = "Slot " + std::to_string(slot);
  if (c.setup.IsX25(slot)) text += " (X25)";
  text += "\r\n";
  for (std::size_t a = 0; a < kExtAreaSize; ++a) {
    // True at every multiple of 8, where a line begins; the test at the end of the loop is true at
    // the eighth byte. Offset 8 thus starts the line "0008:", which closes after offset 15.
    if (a % 16 == 0 || a % 16 == 8) {
      AppendHex(text, static_cast<unsigned>(a), 4);
      text += ':';
    }
    AppendHex(text, c.setup.ExtBuffer[a], 2);
    text += ' ';
    if (a % 16 == 7 || a % 16 == 15) text += "\r\n";
  }
  text += "\r\n";
  return text;
}

void DispExtAreaDebug(const SetupCtx& c, FormAccess& form) {
  form.SetText("txtDebug", ExtAreaDebugText(c, c.app.CurSlot));
}

// The order matters: the setup pass clears and sets SlotFailed, which the extension pass uses to
// skip slots, and `afterSetup` runs once the records hold the new setup. Either callback may be
// empty. The wait state is set back before the result list is shown.
void RunDeviceRead(TransferCtx& t, std::int16_t kind, std::uint8_t mask, const std::function<void()>& afterSetup,
                   const std::function<void()>& redisplay) {
  t.hooks.SetWaitState(kFlagClear);
  ReadSetupFromDevice(t, kind);
  if (afterSetup) afterSetup();
  ReadExtAreaFromDevice(t, mask);
  if (redisplay) redisplay();
  t.hooks.SetWaitState(kFlagSet);
  t.hooks.ShowResultAndReset();
}

// The setup goes first, so a slot that failed there, or was marked because the user stopped, gets
// no extension blocks written.
void RunDeviceWrite(TransferCtx& t, std::int16_t kind, std::uint8_t mask) {
  t.hooks.SetWaitState(kFlagClear);
  WriteSetupToDevice(t, kind);
  WriteExtAreaToDevice(t, mask);
  t.hooks.SetWaitState(kFlagSet);
  t.hooks.ShowResultAndReset();
}

}  // namespace kiptel

// The setup files and the program's slot state.
#include "app/setupdata/cfgfile/state.h"

#include "app/services/pathtext.h"
#include "app/setupdata/linemode.h"

#include <algorithm>

namespace kiptel::cfgfile {

// Carries setup data between the per-slot state arrays and the structures of the file reader and
// writer. A save builds its content with ContentFromState, narrows it with KeepChosenSlots and,
// once the file is written, passes the same content to MarkSaved. A read goes through
// ReadSetupFileScratch, TakeScratchRead, ApplyRead and CheckX25AfterRead in that order, so the
// live records stay untouched until TakeScratchRead. Records travel as views into a SetupState,
// not as copies, so that state must outlive the content or context built from it.
SetupFileContent ContentFromState(SetupState& st, const AppState& app, const UserInfo& user) {
  SetupFileContent c;
  c.modelKind = app.ModelKind;
  c.user = user;
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    const bool inRange = n >= app.SlotRange.first && n <= app.SlotRange.last;
    c.slotData[i].write = ShouldWriteSlot(app.ModelKind, n, inRange, st.SlotLoaded[i] != kFlagClear);
    c.slotData[i].record = ViewOf(st.Record(n));
    c.slotData[i].slotProtocol = app.SlotProtocol[i];
  }
  return c;
}

// Only turns write off, so a selected slot that ContentFromState already left out stays out.
void KeepChosenSlots(SetupFileContent& content, const SlotFlags& selected) {
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    const bool always = n == 0 && (content.modelKind == 2 || content.modelKind == 3);
    if (!always && selected[i] == kFlagClear) content.slotData[i].write = false;
  }
}

// Goes by the write flags alone, so content must be what was really written, after
// KeepChosenSlots. If slot 3 is loaded and edited but was not chosen, it is deselected here yet
// keeps its modified mark and its earlier source.
void MarkSaved(SetupState& st, const SetupFileContent& content, const std::string& fileName) {
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    const bool written = content.slotData[i].write;
    st.SlotSelected[i] = written ? kFlagSet : kFlagClear;
    if (written) {
      st.SlotModified[i] = kFlagClear;
      st.McuSlotTableChanged[i] = kFlagClear;
      st.SlotSource[i] = PathText(fileName);
    } else if (st.SlotLoaded[i] == kFlagClear) {
      st.SlotSource[i].clear();
    }
  }
  SetupState::ClearAll(st.SlotFailed);
}

SetupFileReadContext ReadContextFromState(SetupState& st, const AppState& app) {
  SetupFileReadContext ctx;
  ctx.modelKind = app.ModelKind;
  ctx.lastSlot = app.SlotRange.last;
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    // The reader replaces records through these views, so it changes whichever state is passed in;
    // ReadSetupFileScratch passes a copy for that reason.
    ctx.records[i] = ViewOf(st.Record(n));
    ctx.slotProtocol[i] = app.SlotProtocol[i];
    ctx.iniProtocolCode[i] = app.ini.SlotTable[i].itejun;
  }
  return ctx;
}

void ClearForRead(SetupState& st) {
  SetupState::ClearAll(st.SlotCopyMark);
  SetupState::ClearAll(st.SlotLoaded);
  SetupState::ClearAll(st.SlotFailed);
  SetupState::ClearAll(st.SlotModified);
  SetupState::ClearAll(st.McuSlotTableChanged);
  SetupState::ClearAll(st.SlotSelected);
  for (std::string& s : st.SlotSource) s.clear();
}

void ClearForRead(const SetupCtx& c) {
  GetChKindText(c, 0);
  ClearForRead(c.setup);
}

ScratchRead ReadSetupFileScratch(std::string_view data, const SetupCtx& c) {
  ScratchRead r;
  r.state = std::make_unique<SetupState>(c.setup);
  const SetupCtx scratch{c.app, *r.state, nullptr};
  // Has to come before the read, or it would wipe the X.25 records just filled. The program's own
  // records are not reached, because scratch refers to the copy.
  ClearForRead(scratch);
  r.result = ReadSetupFileData(data, ReadContextFromState(*r.state, c.app));
  return r;
}

SetupFileReadResult TakeScratchRead(const SetupCtx& c, ScratchRead& read) {
  SetupState& st = c.setup;
  // The slot state of a read. No record the read does not replace is
  // cleared (X.25 layout too), and a slot whose section (or package) is
  // damaged stays as it was: loaded from where it was, with the marks of the
  // edits it holds.
  const SlotFlags loaded = st.SlotLoaded, modified = st.SlotModified, mcuChanged = st.McuSlotTableChanged,
                  copyMark = st.SlotCopyMark;
  const std::array<std::string, kSlotCount> source = st.SlotSource;
  // The overload taking a SetupCtx would also clear the live X.25 records, including those of
  // slots this read does not replace.
  ClearForRead(st);
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    // SlotSelected and SlotFailed are not restored, since ApplyRead sets both for a failed slot.
    if (read.result.outcome[i] == SlotOutcome::Failed) {
      st.SlotLoaded[i] = loaded[i];
      st.SlotSource[i] = source[i];
      st.SlotModified[i] = modified[i];
      st.McuSlotTableChanged[i] = mcuChanged[i];
      st.SlotCopyMark[i] = copyMark[i];
    }
    if (read.result.outcome[i] != SlotOutcome::Loaded) continue;
    // The scratch record was cleared (X.25 layout) or zero-filled (section
    // reader) before its section was read whole: it replaces the record.
    const auto from = read.state->Record(n).Bytes();
    // std::copy checks no bounds, so slot n must have the same layout in the scratch state and the
    // live one.
    std::copy(from.begin(), from.end(), st.Record(n).Bytes().begin());
  }
  // Moves the result out, so read.result must not be used after this call.
  return std::move(read.result);
}

void ApplyRead(SetupState& st, const SetupFileReadResult& res, const ProtocolScanResult& scan,
               const std::string& fileName) {
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    switch (res.outcome[i]) {
      case SlotOutcome::Loaded:
        st.SlotSelected[i] = kFlagSet;
        st.SlotLoaded[i] = kFlagSet;
        st.SlotSource[i] = PathText(fileName);
        break;
      case SlotOutcome::Failed:
        // Listed as failed; the record and its state stay as they were.
        st.SlotSelected[i] = kFlagSet;
        st.SlotFailed[i] = kFlagSet;
        break;
      case SlotOutcome::Empty:
      case SlotOutcome::NoSection:
        st.SlotSelected[i] = kFlagClear;
        break;
    }
  }
  // Slot 0 kept as it was (damaged, or after a cut) keeps the slot table's
  // working copy too, with the edits it may hold.
  if (!st.IsX25(0) && res.outcome[0] == SlotOutcome::Loaded && st.SlotLoaded[0] != kFlagClear)
    st.TakeMcuSlotImage();
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    // Runs after the switch so that a mismatch overrides Loaded: the slot ends up selected and
    // failed but not loaded.
    if (!scan.table[i].mismatch) continue;
    st.SlotFailed[i] = kFlagSet;
    st.SlotSelected[i] = kFlagSet;
    st.SlotLoaded[i] = kFlagClear;
  }
}

std::vector<int> CheckX25AfterRead(const SetupCtx& c, const SetupFileReadResult& res) {
  std::vector<int> warn;
  if (res.positional) return warn;
  for (int n = 0; n < kSlotCount; ++n) {
    const auto i = static_cast<std::size_t>(n);
    if (res.outcome[i] != SlotOutcome::Loaded) continue;
    // CountPvcChannels stands before the n >= 1 test because its recomputation is needed for slot
    // 0 too; slot 0 is just never listed.
    if (c.setup.IsX25(n)) {
      // CountPvcChannels also recomputes the destination modes.
      if (CountPvcChannels(c, n) != kFlagClear && n >= 1) warn.push_back(n);
    } else {
      // Standard-layout slots get their destination modes recomputed as well, but never cause a
      // warning.
      UpdateChAddrFlags(c, n);
    }
  }
  return warn;
}

void ClearX25Slots(const SetupCtx& c, const std::vector<int>& slotList) {
  // Slot 0 must be skipped: GetChKindText with 0 clears every record of the X.25 table, not just
  // one.
  for (int n : slotList)
    if (n >= 1 && n < kSlotCount) GetChKindText(c, static_cast<std::uint8_t>(n));
}

paramfile::ParamSlot ParamSlotFromState(const SetupCtx& c, int slot, int paramProtocol) {
  paramfile::ParamSlot p;
  p.slot = slot;
  p.modelKind = c.app.ModelKind;
  p.paramProtocol = paramProtocol;
  p.record = ViewOf(c.setup.Record(slot));
  // Must precede the GetSlotChValue calls, which read the modes it recomputes.
  UpdateChAddrFlags(c, slot);
  p.stdIndividual = GetSlotChValue(c, slot, 0) != 0;
  for (int ch = 0; ch < 4; ++ch) p.x25Individual[static_cast<std::size_t>(ch)] = GetSlotChValue(c, slot, ch) != 0;
  return p;
}

// Unlike MarkSaved, this covers all slots and leaves SlotSelected and SlotSource alone.
void MarkParamSaved(SetupState& st) {
  SetupState::ClearAll(st.SlotFailed);
  SetupState::ClearAll(st.SlotModified);
  SetupState::ClearAll(st.McuSlotTableChanged);
}

}  // namespace kiptel::cfgfile

namespace kiptel::cfgfile {
// ViewOf hands the program's record bytes straight to the file code, so both sets of layout
// constants must agree. The standard size adds up as 6716 + 4 x 1024 + 3072 = 13884, the X.25 size
// as 6716 + 4 x 4096 + 3072 = 26172.
static_assert(kStdRecordSize == kSetupRecordStdSize && kX25RecordSize == kSetupRecordX25Size);
static_assert(kOffChannels == kRecOffChImages && kCommonSize == kCommonBlockSize && kExtSize == kExtAreaSize);
static_assert(kCmnGwt == kCbGwtAdr && kCmnArpTableSendNg == kCbArpTableSendNg && kSlotCount == kSetupSlotCount);
}  // namespace kiptel::cfgfile

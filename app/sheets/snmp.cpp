// SNMP settings of a slot and the SNMP sheet procedures.
#include "app/sheets/snmp.h"

#include "app/services/appstate.h"
#include "app/services/textutil.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kiptel {
namespace {

// 通知する (notify)
const std::string kTxtNotify = Cp("通知する");
// 通知しない (do not notify)
const std::string kTxtNoNotify = Cp("通知しない");
// 入力 (input)
const std::string kTxtInput = Cp("入力");
// を入力して下さい（最大 (please enter ... (at most)
const std::string kTxtPromptHead = Cp("を入力して下さい（最大");
// 文字） (characters)
const std::string kTxtPromptTail = Cp("文字）");

// Reading code tests flag bytes against 0 rather than against this value, so a byte holding 1
// reads as on and turns into 255 when the settings are written back.
constexpr std::uint8_t kFlagOn = 255;

std::string Ctl(const char* array, int index) { return ControlName(array, index); }

// `at` throws for a slot outside the array; a negative slot becomes a huge index in the cast and
// throws as well.
bool Loaded(const SetupState& setup, int slot) {
  return setup.SlotLoaded.at(static_cast<std::size_t>(slot)) != kFlagClear;
}

// The length byte alone decides how much is read: a zero length gives an empty string, and zero
// bytes inside the text are kept.
std::string ReadText(std::span<const std::uint8_t> ext, std::size_t off) {
  const std::size_t len = GetU8(ext, off);
  const auto bytes = SubSpan(ext, off + 1, len);
  return std::string(bytes.begin(), bytes.end());
}

// `off` is the offset of the length byte, not of the text. Cutting first keeps the size within
// 255, so it fits both the one-byte length and the field.
void WriteText(std::span<std::uint8_t> ext, std::size_t off, const std::string& text) {
  const std::string cut = CutSnmpText(text);
  auto field = SubSpan(ext, off, 1 + kSnmpTextMax);
  // Clearing the whole field keeps the tail of a longer old text from surviving: 3 bytes written
  // over 10 leave length 3 and zeros from the fourth text byte on.
  std::fill(field.begin(), field.end(), std::uint8_t{0});
  field[0] = static_cast<std::uint8_t>(cut.size());
  std::copy(cut.begin(), cut.end(), field.begin() + 1);
}

std::array<std::uint8_t, 4> ReadAddr(std::span<const std::uint8_t> ext, std::size_t off) {
  const auto a = SubSpan(ext, off, 4);
  return {a[0], a[1], a[2], a[3]};
}

void WriteAddr(std::span<std::uint8_t> ext, std::size_t off, const std::array<std::uint8_t, 4>& addr) {
  std::copy(addr.begin(), addr.end(), SubSpan(ext, off, 4).begin());
}

bool AnyNonZero(const std::array<std::uint8_t, 4>& addr) {
  return std::any_of(addr.begin(), addr.end(), [](std::uint8_t b) { return b != 0; });
}

// Chosen entry index 0..2 of a cboSnmpNo list; no choice (or anything a
// three-item list cannot give) counts as the first entry.
int ChosenEntry(FormAccess& form, int list) {
  const int i = form.ListIndex(Ctl("cboSnmpNo", list)).value_or(-1);
  return (i >= 0 && i < kSnmpEntryCount) ? i : 0;
}

// The four address boxes from `first` show the octets when any is not 0.
void ShowAddr(SheetForm& form, int first, const std::array<std::uint8_t, 4>& addr, bool emptyWhenZero) {
  // One nonzero octet is enough to show all four, so 7, 0, 0, 9 appears with its zeros. An
  // all-zero address counts as unset and either blanks the boxes or leaves them untouched,
  // depending on `emptyWhenZero`.
  const bool any = AnyNonZero(addr);
  if (!any && !emptyWhenZero) return;
  for (int i = 0; i < 4; ++i)
    form.SetText(Ctl("txtSnmpIp", first + i), any ? std::to_string(addr[static_cast<std::size_t>(i)]) : std::string());
}

// Emptying cboSnmpNo_0 also discards the user's choice of entry, after which ChosenEntry answers
// 0. A caller that still needs the choice has to read it first.
void ClearManagerControls(SheetForm& form) {
  form.SetListIndex(Ctl("cboSnmpNo", 0), -1);
  form.SetListIndex(Ctl("cboSnmpEnb", 0), -1);
  for (int i = 0; i < 4; ++i) form.SetText(Ctl("txtSnmpIp", i), "");
  form.SetText(Ctl("txtSnmp", 3), "");
}

void ClearTrapControls(SheetForm& form) {
  form.SetListIndex(Ctl("cboSnmpNo", 1), -1);
  form.SetListIndex(Ctl("cboSnmpEnb", 1), -1);
  // The loop runs to 8 because the trap port box follows the four octet boxes in the same control
  // array.
  for (int i = 4; i <= 8; ++i) form.SetText(Ctl("txtSnmpIp", i), "");
  form.SetText(Ctl("txtSnmp", 4), "");
}

// The editor's trap area: the power-on list refilled without a choice, the
// trap entry controls (edited only in the trap dialog) hidden and disabled.
void PrepareTrapArea(SheetForm& form) {
  // This runs on each refresh of the sheet, so without emptying the list its two items would pile
  // up. The "notify" item has to go in first: InitSnmpCombos picks index 0 for a stored 0 and
  // index 1 otherwise.
  form.ClearList("cboPowerOnTrap");
  form.AddListItem("cboPowerOnTrap", kTxtNotify);
  form.AddListItem("cboPowerOnTrap", kTxtNoNotify);
  form.SetListIndex("cboPowerOnTrap", -1);
  std::vector<std::string> trapControls = {Ctl("cboSnmpNo", 1), Ctl("cboSnmpEnb", 1), Ctl("txtSnmp", 4),
                                           Ctl("cmdSnmp", 4)};
  for (int i = 4; i <= 8; ++i) trapControls.push_back(Ctl("txtSnmpIp", i));
  for (int i = 3; i <= 6; ++i) trapControls.push_back(Ctl("lblSnmp", i));
  for (const std::string& c : trapControls) {
    form.SetVisible(c, false);
    form.SetEnabled(c, false);
  }
}

// Returns a writable view into the slot's record, to be used with entry-relative offsets. The
// index is checked here because the span bounds would not catch it: entry 3 would start at 1808 +
// 789 = 2597, the power-on byte, still well inside the area.
std::span<std::uint8_t> TrapEntry(SetupState& setup, int slot, int entry) {
  if (entry < 0 || entry >= kSnmpEntryCount) throw SetupRangeError("SNMP trap entry out of range");
  return SubSpan(setup.Record(slot).ExtArea(), kSnmpOffTraps + SnmpTrapEntryOffset(entry), kSnmpTrapSize);
}

}  // namespace

// ---- settings as values ---------------------------------------------------------------

std::string CutSnmpText(const std::string& text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t len = Cp932CharLength(text, pos);
    // With 254 bytes taken, a two-byte character would end at 256 and is dropped whole, giving 254
    // bytes; with 253 taken it ends at 255 and still fits.
    if (pos + len > kSnmpTextMax) break;
    pos += len;
  }
  return text.substr(0, pos);
}

SnmpSettings ReadSnmpSettings(std::span<const std::uint8_t> ext) {
  SubSpan(ext, 0, kExtAreaSize);  // the whole area or SetupRangeError
  SnmpSettings s;
  s.on = GetU8(ext, kSnmpOffSwitch) != 0;
  s.domain = ReadText(ext, kSnmpOffDomain);
  s.contact = ReadText(ext, kSnmpOffContact);
  s.location = ReadText(ext, kSnmpOffLocation);
  for (int k = 0; k < kSnmpEntryCount; ++k) {
    // The two tables are adjacent: the last manager entry starts at 1025 + 522 = 1547 and its 261
    // bytes end at 1807, right before the first trap entry at 1808. A larger entry size or count
    // would run into the traps.
    const std::size_t m = kSnmpOffManagers + SnmpManagerEntryOffset(k);
    SnmpManagerEntry& e = s.managers[static_cast<std::size_t>(k)];
    e.enabled = GetU8(ext, m + kSnmpEntFlag) != 0;
    e.addr = ReadAddr(ext, m + kSnmpEntAddr);
    e.community = ReadText(ext, m + kSnmpManagerCommunity);
    const std::size_t t = kSnmpOffTraps + SnmpTrapEntryOffset(k);
    SnmpTrapEntry& r = s.traps[static_cast<std::size_t>(k)];
    r.enabled = GetU8(ext, t + kSnmpEntFlag) != 0;
    r.addr = ReadAddr(ext, t + kSnmpEntAddr);
    r.port = GetLE16(ext, t + kSnmpTrapPort);
    r.community = ReadText(ext, t + kSnmpTrapCommunity);
  }
  // This byte works the other way round from the flags: 0 means notify.
  s.powerOnNotify = GetU8(ext, kSnmpOffPowerOnTrap) == 0;
  return s;
}

void WriteSnmpSettings(std::span<std::uint8_t> ext, const SnmpSettings& s) {
  // Throws before the first byte is written, so a span that is too short is not left half updated.
  SubSpan(ext, 0, kExtAreaSize);
  PutU8(ext, kSnmpOffSwitch, s.on ? kFlagOn : 0);
  WriteText(ext, kSnmpOffDomain, s.domain);
  WriteText(ext, kSnmpOffContact, s.contact);
  WriteText(ext, kSnmpOffLocation, s.location);
  for (int k = 0; k < kSnmpEntryCount; ++k) {
    const std::size_t m = kSnmpOffManagers + SnmpManagerEntryOffset(k);
    const SnmpManagerEntry& e = s.managers[static_cast<std::size_t>(k)];
    PutU8(ext, m + kSnmpEntFlag, e.enabled ? kFlagOn : 0);
    WriteAddr(ext, m + kSnmpEntAddr, e.addr);
    WriteText(ext, m + kSnmpManagerCommunity, e.community);
    const std::size_t t = kSnmpOffTraps + SnmpTrapEntryOffset(k);
    const SnmpTrapEntry& r = s.traps[static_cast<std::size_t>(k)];
    PutU8(ext, t + kSnmpEntFlag, r.enabled ? kFlagOn : 0);
    WriteAddr(ext, t + kSnmpEntAddr, r.addr);
    PutLE16(ext, t + kSnmpTrapPort, r.port);
    WriteText(ext, t + kSnmpTrapCommunity, r.community);
  }
  PutU8(ext, kSnmpOffPowerOnTrap, s.powerOnNotify ? 0 : kFlagOn);
}

// ---- sheet procedures -------------------------------------------------------------------

SnmpTabState& ProgramSnmpTabState() {
  // Created on the first call and shared by all windows, while the entry the user picked is read
  // from the list of whichever form is passed to DispSnmpTab.
  static SnmpTabState state;
  return state;
}

void DispSnmpTab(SheetForm& form, SetupCtx ctx, SnmpTabState& state) {
  const int slot = ctx.app.CurSlot;
  form.SetVisible("fraSnmp_2", true);
  // Setting 0 makes the next statement choose entry 1, whatever the list still shows from the
  // previous slot. On the same slot, a list standing at index 2 gives entry 3.
  if (slot != state.lastSlot) state.lastEntry = 0;
  // The entry the user picked, read before the sheet is emptied.
  state.lastEntry = static_cast<std::int16_t>(state.lastEntry == 0 ? 1 : ChosenEntry(form, 0) + 1);
  // Has to come before RefreshSnmpTab: this call enables the trap entry controls too, and the
  // refresh disables them again through PrepareTrapArea.
  EnableSnmpControls(form, true);
  RefreshSnmpTab(form);
  // A slot without data ends here with an emptied sheet, and `lastSlot` keeps naming the last slot
  // whose data was shown.
  if (!Loaded(ctx.setup, slot)) return;
  const auto ext = std::as_const(ctx.setup).Record(slot).ExtArea();
  form.SetListIndex("cboSnmp", GetU8(ext, kSnmpOffSwitch) != 0 ? 0 : 1);
  form.SetText(Ctl("txtSnmp", 0), ReadText(ext, kSnmpOffDomain));
  form.SetText(Ctl("txtSnmp", 1), ReadText(ext, kSnmpOffContact));
  form.SetText(Ctl("txtSnmp", 2), ReadText(ext, kSnmpOffLocation));
  DispSnmpEntry(form, ctx.setup, slot, state.lastEntry);
  // The power-on choice belongs to the slot, not to an entry, so any entry number from 1 to 3
  // leads to the same display here.
  InitSnmpCombos(form, ctx.setup, slot, state.lastEntry);
  state.lastSlot = static_cast<std::int16_t>(slot);
}

void DispSnmpTab(SheetForm& form) { DispSnmpTab(form, ProgramSetupCtx(), ProgramSnmpTabState()); }

void RefreshSnmpTab(SheetForm& form) {
  form.SetListIndex("cboSnmp", -1);
  for (int i = 0; i < 3; ++i) form.SetText(Ctl("txtSnmp", i), "");
  ClearManagerControls(form);
  PrepareTrapArea(form);
}

// `number` counts from 1 while the offsets count from 0: number 2 reads the entry at 1025 + 261 =
// 1286. Numbers other than 0 to 3 return before the record is touched.
void DispSnmpEntry(SheetForm& form, const SetupState& setup, int slot, int number) {
  if (number == 0) {
    ClearManagerControls(form);
    return;
  }
  if (number < 1 || number > kSnmpEntryCount) return;
  const auto ext = setup.Record(slot).ExtArea();
  const std::size_t m = kSnmpOffManagers + SnmpManagerEntryOffset(number - 1);
  form.SetListIndex(Ctl("cboSnmpNo", 0), number - 1);
  form.SetListIndex(Ctl("cboSnmpEnb", 0), GetU8(ext, m + kSnmpEntFlag) != 0 ? 0 : 1);
  ShowAddr(form, 0, ReadAddr(ext, m + kSnmpEntAddr), false);
  form.SetText(Ctl("txtSnmp", 3), ReadText(ext, m + kSnmpManagerCommunity));
}

void DispSnmpEntry(SheetForm& form, int number) { DispSnmpEntry(form, Setup(), App().CurSlot, number); }

void InitSnmpCombos(SheetForm& form, const SetupState& setup, int slot, int number) {
  if (number == 0) {
    PrepareTrapArea(form);
    return;
  }
  if (number == 100) {
    ClearTrapControls(form);
    return;
  }
  if (number < 1 || number > 99) return;
  const auto ext = setup.Record(slot).ExtArea();
  form.SetListIndex("cboPowerOnTrap", GetU8(ext, kSnmpOffPowerOnTrap) == 0 ? 0 : 1);
}

void InitSnmpCombos(SheetForm& form, int number) { InitSnmpCombos(form, Setup(), App().CurSlot, number); }

void EnableSnmpControls(FormAccess& form, bool on) {
  for (int i = 0; i <= 5; ++i) form.SetEnabled(Ctl("cmdSnmp", i), on);
  for (int i = 0; i <= 4; ++i) form.SetEnabled(Ctl("txtSnmp", i), on);
  for (int i = 0; i <= 1; ++i) {
    form.SetEnabled(Ctl("cboSnmpNo", i), on);
    form.SetEnabled(Ctl("cboSnmpEnb", i), on);
  }
  for (int i = 0; i <= 8; ++i) form.SetEnabled(Ctl("txtSnmpIp", i), on);
  form.SetEnabled("cboPowerOnTrap", on);
}

// Checks the stored record, not the texts in the boxes, so edits must have been stored beforehand.
// The form name decides which table, entry size, community offset, list and result code apply.
std::int32_t CheckSnmpInput(SheetForm& form, const SetupState& setup, int slot) {
  const bool trapDialog = form.FormName() == kSnmpTrapFormName;
  // A list without a choice yields -1 and the entries are still checked; only index 1, the off
  // item, skips the check.
  if (!trapDialog && form.ListIndex("cboSnmp").value_or(-1) == 1) return 0;
  const auto ext = setup.Record(slot).ExtArea();
  const std::size_t base = trapDialog ? kSnmpOffTraps : kSnmpOffManagers;
  const std::size_t community = trapDialog ? kSnmpTrapCommunity : kSnmpManagerCommunity;
  for (int k = 0; k < kSnmpEntryCount; ++k) {
    const std::size_t e = base + (trapDialog ? SnmpTrapEntryOffset(k) : SnmpManagerEntryOffset(k));
    if (GetU8(ext, e + kSnmpEntFlag) == 0) continue;
    // The community field begins with its length byte, so a nonzero byte at this offset means the
    // text is not empty.
    if (AnyNonZero(ReadAddr(ext, e + kSnmpEntAddr)) && GetU8(ext, e + community) != 0) continue;
    // If entry 0 is complete and entry 1 is enabled without an address, the list moves to index 1
    // and the search stops, so entry 2 is not examined in that call.
    const std::string list = Ctl("cboSnmpNo", trapDialog ? 1 : 0);
    form.SetListIndex(list, k);
    form.SetFocus(list);
    return trapDialog ? kResultSnmpTrapIncomplete : kResultSnmpManagerIncomplete;
  }
  return 0;
}

std::int32_t CheckSnmpInput(SheetForm& form, int slot) { return CheckSnmpInput(form, Setup(), slot); }

void DispSnmpTrapForm(SheetForm& form, SetupState& setup, int slot, int code) {
  if (code == 100) {
    ClearTrapControls(form);
    return;
  }
  // Code 102 means entry 2, which is index 1 in the table.
  const int n = code - 100;
  if (n < 1 || n > kSnmpEntryCount) return;
  const auto entry = TrapEntry(setup, slot, n - 1);
  form.SetListIndex(Ctl("cboSnmpNo", 1), n - 1);
  form.SetListIndex(Ctl("cboSnmpEnb", 1), entry[kSnmpEntFlag] != 0 ? 0 : 1);
  ShowAddr(form, 4, ReadAddr(entry, kSnmpEntAddr), true);
  // A port stored above 32,767 is shown and kept as it stands.
  std::uint16_t port = GetLE16(entry, kSnmpTrapPort);
  // The default is filled in before both the display and the write, so box and record agree; a
  // nonzero port is written back unchanged.
  if (port == 0) port = kSnmpDefaultTrapPort;
  form.SetText(Ctl("txtSnmpIp", 8), std::to_string(port));
  PutLE16(entry, kSnmpTrapPort, port);
  form.SetText(Ctl("txtSnmp", 4), ReadText(entry, kSnmpTrapCommunity));
}

void DispSnmpTrapForm(SheetForm& form, int code) { DispSnmpTrapForm(form, Setup(), App().CurSlot, code); }

std::string SnmpInputCaption(const std::string& item) { return item + kTxtInput; }

std::string SnmpInputLabel(const std::string& item) {
  return item + kTxtPromptHead + std::to_string(kSnmpTextMax) + kTxtPromptTail;
}

std::string ShowSnmpInputDialog(Dialogs* dialogs, const std::string& item, const std::string& text) {
  if (dialogs == nullptr) return text;
  InputRequest req;
  req.prompt = SnmpInputLabel(item);
  req.title = SnmpInputCaption(item);
  req.initial = text;
  req.maxBytes = static_cast<int>(kSnmpTextMax);
  std::optional<std::string> answer = dialogs->Input(req);
  // An empty text confirmed with OK is still an answer and replaces the old text; only a missing
  // answer keeps it.
  return answer ? *answer : text;
}

std::string ShowSnmpInputDialog(const std::string& item, const std::string& text) {
  return ShowSnmpInputDialog(Ui().dialogs, item, text);
}

// The result is relative to the start of the manager table, so callers add kSnmpOffManagers
// themselves.
std::int32_t GetSnmpEntryOffset(FormAccess& form, int part) {
  if (part != 0) return 0;
  return static_cast<std::int32_t>(SnmpManagerEntryOffset(ChosenEntry(form, 0)));
}

std::int32_t GetSnmpTrapEntryOffset(FormAccess& form, int part) {
  if (part != 1) return 0;
  return static_cast<std::int32_t>(SnmpTrapEntryOffset(ChosenEntry(form, 1)));
}

std::optional<std::size_t> SnmpTextFieldOffset(FormAccess& form, int button, bool trapDialog) {
  switch (button) {
    case 0: return kSnmpOffDomain;
    case 1: return kSnmpOffContact;
    case 2: return kSnmpOffLocation;
    // With the second manager chosen this is 261 + 1025 + 5 = 1291.
    case 3: return static_cast<std::size_t>(GetSnmpEntryOffset(form, 0)) + kSnmpOffManagers + kSnmpManagerCommunity;
    case 4: {
      // Part 1 makes GetSnmpEntryOffset return 0, so an editor addresses the first trap entry at
      // 1815 whatever its lists show. In the trap dialog, index 2 gives 526 + 1808 + 7 = 2341.
      const std::int32_t t = trapDialog ? GetSnmpTrapEntryOffset(form, 1) : GetSnmpEntryOffset(form, 1);
      return static_cast<std::size_t>(t) + kSnmpOffTraps + kSnmpTrapCommunity;
    }
    default: return std::nullopt;
  }
}

// ---- edits of the sheet and the trap dialog ------------------------------------------------

std::int32_t SnmpBoxValue(int box, std::string_view text) {
  // These limits let StoreSnmpIpBox narrow the value to one byte, or to 16 bits for the port,
  // without losing anything.
  return HeldValText(text, 0, box == 8 ? kSnmpPortMax : 255);
}

bool StoreSnmpIpBox(FormAccess& form, SetupState& setup, int slot, int box, std::string_view text) {
  if (box < 0 || box > 8) return false;
  const std::int32_t v = SnmpBoxValue(box, text);
  const auto ext = setup.Record(slot).ExtArea();
  if (box < 4) {
    const std::size_t m = kSnmpOffManagers + SnmpManagerEntryOffset(ChosenEntry(form, 0));
    PutU8(ext, m + kSnmpEntAddr + static_cast<std::size_t>(box), static_cast<std::uint8_t>(v));
  } else {
    // Box 6 with the third trap entry chosen writes octet 2 at 1808 + 526 + 1 + 2 = 2337; box 8
    // writes the two port bytes that follow the octets.
    const std::size_t t = kSnmpOffTraps + SnmpTrapEntryOffset(ChosenEntry(form, 1));
    if (box < 8)
      PutU8(ext, t + kSnmpEntAddr + static_cast<std::size_t>(box - 4), static_cast<std::uint8_t>(v));
    else
      PutLE16(ext, t + kSnmpTrapPort, static_cast<std::uint16_t>(v));
  }
  setup.SlotModified.at(static_cast<std::size_t>(slot)) = kFlagSet;
  return true;
}

std::optional<std::string> StoreSnmpText(FormAccess& form, SetupState& setup, int slot, int button, bool trapDialog,
                                         const std::string& text) {
  const std::optional<std::size_t> off = SnmpTextFieldOffset(form, button, trapDialog);
  if (!off) return std::nullopt;
  // The cut is made here as well as in WriteText because the caller gets this string back for the
  // box, and it has to match what was stored.
  const std::string cut = CutSnmpText(text);
  WriteText(setup.Record(slot).ExtArea(), *off, cut);
  return cut;
}

void StoreSnmpEntryEnabled(FormAccess& form, SetupState& setup, int slot, int index, bool on) {
  // Any index other than 0 is taken as the trap entry.
  const std::size_t e = index == 0 ? kSnmpOffManagers + SnmpManagerEntryOffset(ChosenEntry(form, 0))
                                   : kSnmpOffTraps + SnmpTrapEntryOffset(ChosenEntry(form, 1));
  PutU8(setup.Record(slot).ExtArea(), e + kSnmpEntFlag, on ? kFlagOn : 0);
}

// The entries and texts stay as stored while the agent is off, so switching it on again brings
// them back into use.
void StoreSnmpSwitch(SetupState& setup, int slot, bool on) {
  PutU8(setup.Record(slot).ExtArea(), kSnmpOffSwitch, on ? kFlagOn : 0);
}

}  // namespace kiptel

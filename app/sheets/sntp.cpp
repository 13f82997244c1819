// SNTP settings of a slot and the SNTP sheet procedures.
#include "app/sheets/sntp.h"

#include "app/services/appstate.h"
#include "app/services/textutil.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace kiptel {
namespace {

// Larger than any day of the month, so unset days sort behind the real ones.
constexpr int kNoDay = 255;  // "--" while the days are ordered

std::string Ctl(const char* array, int index) { return ControlName(array, index); }

bool AnyNonZero(std::span<const std::uint8_t> bytes) {
  return std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0; });
}

// Packed decimal byte at `off` shown as list index, limited to `max`, and
// stored back in packed decimal.
void ShowBcd(SheetForm& form, const std::string& list, std::span<std::uint8_t> ext, std::size_t off, int max) {
  // Displaying can change the record: an hour byte of 0x45 decodes to 45, is limited to 23,
  // selects index 23 and is stored back as 0x23. A value within range is stored back as the same
  // number.
  const int v = std::min<int>(BcdToByte(GetU8(ext, off)), max);
  form.SetListIndex(list, v);
  PutU8(ext, off, ByteToBcd(static_cast<std::uint8_t>(v)));
}

// Shared body of both SNTP sheets. `tcp` changes which controls are enabled and whether a missing
// port, sampling count or wait is shown with its default. The sheet is emptied before the loaded
// check, so a slot without data shows no values from the slot before it.
void DispSntpCommon(SheetForm& form, SetupCtx ctx, bool tcp) {
  const bool service = ctx.app.ServiceMode != 0;
  form.SetVisible("cmdDebug", service);
  form.SetVisible("txtDebug", service);
  if (tcp)
    EnableSntpIpControls(form, true);
  else
    EnableSntpControls(form, true);
  DispSntpEntry(form);
  const int slot = ctx.app.CurSlot;
  if (ctx.setup.SlotLoaded.at(static_cast<std::size_t>(slot)) == kFlagClear) return;
  const std::span<std::uint8_t> ext = ctx.setup.Record(slot).ExtArea();

  // Unlike the SNMP flags, only the exact value kSntpOn counts as on; any other byte selects the
  // off item.
  form.SetListIndex("cboSntp", GetU8(ext, kSntpOffSwitch) == kSntpOn ? 0 : 1);
  const auto server = SubSpan(ext, kSntpOffServer, 4);
  // An all-zero server address counts as unset, and its boxes stay blank from DispSntpEntry.
  const bool serverSet = AnyNonZero(server);
  if (serverSet)
    for (int i = 0; i < 4; ++i) form.SetText(Ctl("txtSntpIp", i), std::to_string(server[static_cast<std::size_t>(i)]));

  // A port above 32,767 never comes from the sheets; it is shown as it stands.
  std::uint16_t port = GetLE16(ext, kSntpOffPort);
  // With neither server nor port stored, the port box stays blank and nothing is written. With a
  // server but port 0, the plain sheet shows and stores kSntpDefaultPort, while the `tcp` sheet
  // shows 0 and keeps it.
  if (serverSet || port != 0) {
    if (port == 0 && !tcp) port = kSntpDefaultPort;
    form.SetText(Ctl("txtSntpIp", 4), std::to_string(port));
    PutLE16(ext, kSntpOffPort, port);
  }

  // Sampling count and response wait: list index = value - 1.
  const auto showNum = [&](int list, std::size_t off, std::uint8_t max, std::uint8_t dflt) {
    const std::uint8_t stored = GetU8(ext, off);
    const std::string name = Ctl("cboSntpNum", list);
    // A stored 0 means no value yet. The plain sheet only displays the default and leaves the 0 in
    // the record; the `tcp` sheet shows no choice.
    if (stored == 0) {
      form.SetListIndex(name, tcp ? -1 : dflt - 1);
      return;
    }
    // A value above the list's last item would have no matching index, so it is lowered to `max`
    // and the lowered value replaces the stored one.
    const std::uint8_t shown = std::min(stored, max);
    form.SetListIndex(name, shown - 1);
    PutU8(ext, off, shown);
  };
  showNum(0, kSntpOffSamples, kSntpMaxSamples, kSntpDefaultSamples);
  showNum(1, kSntpOffWait, kSntpMaxWait, kSntpDefaultWait);

  ShowBcd(form, Ctl("cboSntpTime", 0), ext, kSntpOffHour, 23);
  ShowBcd(form, Ctl("cboSntpTime", 1), ext, kSntpOffMinute, 59);
  for (int k = 0; k < kSntpDayCount; ++k)
    ShowBcd(form, Ctl("cboSntpDay", k), ext, kSntpOffDays + static_cast<std::size_t>(k), 31);
}

}  // namespace

// ---- settings as values ---------------------------------------------------------------

SntpSettings ReadSntpSettings(std::span<const std::uint8_t> ext) {
  SubSpan(ext, 0, kExtAreaSize);  // the whole area or SetupRangeError
  SntpSettings s;
  s.on = GetU8(ext, kSntpOffSwitch) == kSntpOn;
  for (std::size_t i = 0; i < 4; ++i) s.server[i] = GetU8(ext, kSntpOffServer + i);
  s.port = GetLE16(ext, kSntpOffPort);
  // Time and days are packed decimal in the record and plain numbers in SntpSettings, so a byte of
  // 0x23 becomes 23. The sampling count and wait are copied without conversion. No range limits
  // are applied here, unlike in the sheet display.
  s.hour = BcdToByte(GetU8(ext, kSntpOffHour));
  s.minute = BcdToByte(GetU8(ext, kSntpOffMinute));
  for (std::size_t k = 0; k < s.days.size(); ++k) s.days[k] = BcdToByte(GetU8(ext, kSntpOffDays + k));
  s.samples = GetU8(ext, kSntpOffSamples);
  s.wait = GetU8(ext, kSntpOffWait);
  return s;
}

void WriteSntpSettings(std::span<std::uint8_t> ext, const SntpSettings& s) {
  // Checking the whole length first means a short span throws before anything is written.
  SubSpan(ext, 0, kExtAreaSize);
  PutU8(ext, kSntpOffSwitch, s.on ? kSntpOn : 0);
  for (std::size_t i = 0; i < 4; ++i) PutU8(ext, kSntpOffServer + i, s.server[i]);
  PutLE16(ext, kSntpOffPort, s.port);
  PutU8(ext, kSntpOffHour, ByteToBcd(s.hour));
  PutU8(ext, kSntpOffMinute, ByteToBcd(s.minute));
  for (std::size_t k = 0; k < s.days.size(); ++k) PutU8(ext, kSntpOffDays + k, ByteToBcd(s.days[k]));
  PutU8(ext, kSntpOffSamples, s.samples);
  PutU8(ext, kSntpOffWait, s.wait);
}

// ---- sheet procedures -------------------------------------------------------------------

void DispSntpTab(SheetForm& form, SetupCtx ctx) { DispSntpCommon(form, ctx, false); }
void DispSntpTab(SheetForm& form) { DispSntpTab(form, ProgramSetupCtx()); }
void DispSntpTabTcp(SheetForm& form, SetupCtx ctx) { DispSntpCommon(form, ctx, true); }
void DispSntpTabTcp(SheetForm& form) { DispSntpTabTcp(form, ProgramSetupCtx()); }

void DispSntpEntry(FormAccess& form) {
  form.SetListIndex("cboSntp", -1);
  for (int i = 0; i <= 4; ++i) form.SetText(Ctl("txtSntpIp", i), "");
  for (int i = 0; i <= 1; ++i) form.SetListIndex(Ctl("cboSntpNum", i), -1);
  for (int i = 0; i <= 1; ++i) form.SetListIndex(Ctl("cboSntpTime", i), -1);
  for (int i = 0; i < kSntpDayCount; ++i) form.SetListIndex(Ctl("cboSntpDay", i), -1);
}

void EnableSntpControls(FormAccess& form, bool on) {
  for (int i = 0; i <= 4; ++i) form.SetEnabled(Ctl("txtSntpIp", i), on);
  for (int i = 0; i <= 1; ++i) form.SetEnabled(Ctl("cboSntpNum", i), on);
  for (int i = 0; i <= 1; ++i) form.SetEnabled(Ctl("cboSntpTime", i), on);
  for (int i = 0; i < kSntpDayCount; ++i) form.SetEnabled(Ctl("cboSntpDay", i), on);
}

void EnableSntpIpControls(FormAccess& form, bool on) {
  for (int i = 0; i <= 4; ++i) form.SetEnabled(Ctl("txtSntpIp", i), on);
  // Overrides the loop for the port box, which therefore ends up disabled for either value of
  // `on`.
  form.SetEnabled(Ctl("txtSntpIp", 4), false);
}

// Sorts the chosen days in ascending order, drops repeats and moves unset days to the end. For
// three lists, 20, 0, 5 becomes 5, 20, 0, and 5, 5, 3 becomes 3, 5, 0.
std::array<int, kSntpDayCount> SortSntpDays(std::array<int, kSntpDayCount> d) {
  // The empty sheet of a slot without data stays empty (the repeat rule
  // would otherwise turn its later lists into "--").
  if (std::all_of(d.begin(), d.end(), [](int v) { return v == -1; })) return d;
  // Index 0 is "--" and would sort to the front, so it is swapped for the large marker during
  // sorting and turned back afterwards.
  for (int& v : d)
    if (v == 0) v = kNoDay;
  for (std::size_t i = 0; i + 1 < d.size(); ++i) {
    for (std::size_t j = i + 1; j < d.size(); ++j) {
      // The repeat test works during the sort because d[i] is the smallest value met so far in
      // this pass: later copies of it become the marker, and the marker is never below a real day,
      // so it drifts to the end.
      if (d[j] == d[i]) d[j] = kNoDay;
      if (d[j] < d[i]) std::swap(d[i], d[j]);
    }
  }
  for (int& v : d)
    if (v == kNoDay) v = 0;
  return d;
}

// Tidies the day lists on the form and returns 0 for any input, so it reports no error. It makes
// no write to the record itself.
std::int32_t CheckSntpInput(FormAccess& form, int /*slot*/) {
  std::array<int, kSntpDayCount> days{};
  for (int k = 0; k < kSntpDayCount; ++k) days[static_cast<std::size_t>(k)] = form.ListIndex(Ctl("cboSntpDay", k)).value_or(-1);
  const auto sorted = SortSntpDays(days);
  for (int k = 0; k < kSntpDayCount; ++k) form.SetListIndex(Ctl("cboSntpDay", k), sorted[static_cast<std::size_t>(k)]);
  return 0;
}

// ---- edits of the sheet -------------------------------------------------------------------

std::int32_t SntpBoxValue(int box, std::string_view text) {
  // Box 4 is the port and has the wider range; the limits also keep the narrowing casts in
  // StoreSntpIpBox lossless.
  return HeldValText(text, 0, box == 4 ? 32767 : 255);
}

bool StoreSntpIpBox(SetupState& setup, int slot, int box, std::string_view text) {
  if (box < 0 || box > 4) return false;
  const std::int32_t v = SntpBoxValue(box, text);
  const auto ext = setup.Record(slot).ExtArea();
  if (box < 4)
    PutU8(ext, kSntpOffServer + static_cast<std::size_t>(box), static_cast<std::uint8_t>(v));
  else
    PutLE16(ext, kSntpOffPort, static_cast<std::uint16_t>(v));
  // Reached only after a valid box was stored; the switch, number, time and day functions below
  // leave this flag alone.
  setup.SlotModified.at(static_cast<std::size_t>(slot)) = kFlagSet;
  return true;
}

void StoreSntpSwitch(SetupState& setup, int slot, bool on) {
  PutU8(setup.Record(slot).ExtArea(), kSntpOffSwitch, on ? kSntpOn : 0);
}

bool StoreSntpNum(SetupState& setup, int slot, int index, int item) {
  if (index < 0 || index > 1) return false;
  const int count = index == 0 ? kSntpMaxSamples : kSntpMaxWait;
  if (item < 0 || item >= count) return false;
  // List index 0 stands for the value 1, so a chosen item never stores 0, which the display treats
  // as not set.
  PutU8(setup.Record(slot).ExtArea(), index == 0 ? kSntpOffSamples : kSntpOffWait, static_cast<std::uint8_t>(item + 1));
  return true;
}

bool StoreSntpTime(SetupState& setup, int slot, int index, int item) {
  if (index < 0 || index > 1) return false;
  // An index of -1, meaning no choice, is refused here too, so the stored time stays as it was.
  if (item < 0 || item > (index == 0 ? 23 : 59)) return false;
  PutU8(setup.Record(slot).ExtArea(), index == 0 ? kSntpOffHour : kSntpOffMinute,
        ByteToBcd(static_cast<std::uint8_t>(item)));
  return true;
}

// Item 0, the "--" choice, is accepted and stored as 0, which clears that day; item 25 is stored
// as 0x25.
bool StoreSntpDay(SetupState& setup, int slot, int k, int item) {
  if (k < 0 || k >= kSntpDayCount || item < 0 || item > 31) return false;
  PutU8(setup.Record(slot).ExtArea(), kSntpOffDays + static_cast<std::size_t>(k),
        ByteToBcd(static_cast<std::uint8_t>(item)));
  return true;
}

}  // namespace kiptel

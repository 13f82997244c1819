/*
 * Moves a slot's network settings between its setup record and the controls of two sheets. Disp
 * reads the CommonBlock and, on the second sheet, the channel 0 image, and formats them into
 * texts, list choices and enabled states; the change and click handlers find the bytes by control
 * name and write them back. Both directions share the binder's display flag, which Disp holds
 * through a guard so that its own writes are not stored as edits. Typing stores a corrected value
 * but mostly leaves the box alone, and leaving a box calls Disp to show what the record really
 * holds.
 */
#include "app/sheets/netsheet.h"

#include "app/services/textutil.h"
#include "app/setupdata/netcheck.h"
#include "platform/cp932.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace kiptel {

namespace {

// Paired by position with kOctetOffsets, so both arrays must keep the same order. OnChange also
// relies on entry 0 being the own address, since a == 0 clears the slot's default-IP flag.
constexpr const char* kOctetArrays[] = {"txtJikAdress", "txtNetMasuku", "txtKansisouti"};
constexpr std::size_t kOctetOffsets[] = {kCbIp, kCbMskAdr, kCbPalwynIp};

// An octet takes four little-endian bytes, so one address fills 16 bytes. The value is returned as
// stored, without forcing it into 0..255.
std::int32_t Octet(std::span<const std::uint8_t> cb, std::size_t off) {
  return static_cast<std::int32_t>(GetLE32(cb, off));
}

}  // namespace

// ---- network (1) ---------------------------------------------------------------

std::string NetSheet1::Name(std::string_view array, int index) const {
  // The suffix goes before the index: array "txtJikAdress" with suffix "Mu" and index 2 names
  // "txtJikAdressMu_2".
  return ControlName(std::string(array) + suffix_, index);
}
std::string NetSheet1::Name(std::string_view control) const { return std::string(control) + suffix_; }

// The suffix is added to the box names but not to the Command1 buttons. A gateway error and a
// destination network error lead to the same button.
std::string NetSheet1::FaultControl(std::int32_t code, std::string_view suffix) {
  const auto first = [suffix](std::string_view array) { return ControlName(std::string(array) + std::string(suffix), 0); };
  switch (code) {
    case kErrOwnIp: return first("txtJikAdress");
    case kErrDestIp: return ControlName("Command1", 0);
    case kErrGatewayIp:
    case kErrDestNet: return ControlName("Command1", 4);
    case kErrNetMask: return first("txtNetMasuku");
    case kErrMonitorIp: return first("txtKansisouti");
    default: return {};
  }
}

// Box k reads offset + 4 * k, so the last octet of an address starts at offset + 12.
void NetSheet1::SetOctets(std::string_view array, std::span<const std::uint8_t> cb, std::size_t offset) {
  for (int k = 0; k < 4; ++k) {
    b_.Form().SetText(Name(array, k), std::to_string(Octet(cb, offset + 4 * static_cast<std::size_t>(k))));
  }
}

void NetSheet1::Empty(std::string_view array) {
  for (int k = 0; k < 4; ++k) b_.Form().SetText(Name(array, k), std::string());
}

void NetSheet1::EnableArray(std::string_view array, bool on) {
  for (int k = 0; k < 4; ++k) b_.Form().SetEnabled(Name(array, k), on);
}

void NetSheet1::Disp() {
  // Must be set before the first control is written: OnChange returns while Filling() is true, and
  // without that the texts written here could be stored back as edits.
  DispGuard guard(b_.DispFlag());
  FormAccess& f = b_.Form();
  const int slot = b_.Slot();
  const bool loaded = b_.Loaded();
  const bool param = app_.CmdLineMode != 0;
  static constexpr const char* kCh[] = {"txtAteCh1", "txtAteCh2", "txtAteCh3", "txtAteCh4"};

  // CH2 to CH4 are emptied first because the loaded branch below fills them under narrower
  // conditions. Slot 0 in the standard layout is emptied here and then filled again.
  if (!loaded || slot == 0 || style_.destChannels == 1) {
    for (int ch = 1; ch < 4; ++ch) Empty(kCh[ch]);
  }
  if (loaded) {
    const auto cb = std::as_const(b_.Record()).CommonBlock();
    SetOctets("txtJikAdress", cb, kCbIp);
    f.SetText(Name("txtLa"), param || style_.laFromRecord ? std::to_string(Octet(cb, kCbLa)) : std::string("1"));
    SetOctets(kCh[0], cb, kCbDest);
    // Distance in bytes between the first destinations of two neighbouring channels. With
    // destStride 16, CH2 starts at entry 16 and CH3 at entry 32.
    const std::size_t stride = kDestEntrySize * static_cast<std::size_t>(style_.destStride);
    // Slot 0 shows CH2 to CH4 only in the standard layout of a slot 0
    // configured with code 5; the four-channel editor's own sheet keeps them
    // empty there.
    const bool slot0Channels = !zengin_ && style_.destStride == 1 && app_.ini.SlotTable[0].itejun == 5;
    if (style_.destChannels > 1 && (slot != 0 || slot0Channels)) {
      SetOctets(kCh[1], cb, kCbDest + stride);
      if (app_.ModelKind != 3) {
        SetOctets(kCh[2], cb, kCbDest + 2 * stride);
        SetOctets(kCh[3], cb, kCbDest + 3 * stride);
      }
    }
    for (auto [name, off] : {std::pair{"txtJikPort", kCbMyPort}, std::pair{"txtAitePort", kCbRemotePort}}) {
      const std::int32_t stored = Octet(cb, off);
      const bool inRange = zengin_ || style_.portsInRange;
      std::string text = param ? std::string("---") : std::to_string(inRange ? std::clamp(stored, 0, 65535) : stored);
      // The text becomes "999" just for a stored 0. A stored -5 clamped to 0 stays "0", a stored
      // 70000 with clamping shows "65535", and in parameter mode the text is already "---".
      if (text == "0" && stored == 0) text = "999";
      f.SetText(Name(name), text);
    }
    FillGatewayGrid(f, "MSFGateWay", cb);
    SetOctets("txtNetMasuku", cb, kCbMskAdr);
    if (param) {
      for (int k = 0; k < 4; ++k) f.SetText(Name("txtKansisouti", k), "---");
      EnableArray("txtJikAdress", false);
      f.SetEnabled(Name("txtJikPort"), false);
      f.SetEnabled(Name("txtAitePort"), false);
      EnableArray("txtKansisouti", false);
    } else {
      SetOctets("txtKansisouti", cb, kCbPalwynIp);
    }
  } else {
    Empty("txtJikAdress");
    f.SetText(Name("txtLa"), std::string());
    Empty(kCh[0]);
    if (!zengin_) {
      f.SetText(Name("txtJikPort"), std::string());
      f.SetText(Name("txtAitePort"), std::string());
    }
    // An empty span makes FillGatewayGrid write empty texts, which removes the routes of the slot
    // shown before.
    FillGatewayGrid(f, "MSFGateWay", {});
    Empty("txtNetMasuku");
    Empty("txtKansisouti");
  }
  if (slot == 0) {
    // ch is copied from kCh itself, so comparing pointers is enough to recognise CH1. A separately
    // written "txtAteCh1" literal need not have the same address.
    for (const char* ch : kCh)
      if (!zengin_ || ch != kCh[0]) EnableArray(ch, false);
  }
}

// Compares the name with each own address, mask and monitoring box, then with the two ports. The
// destination boxes and the gateway grid are not handled here, so a change of them stores nothing.
void NetSheet1::OnChange(const std::string& control) {
  if (b_.Filling() || !b_.Loaded()) return;
  for (std::size_t a = 0; a < std::size(kOctetArrays); ++a) {
    for (int k = 0; k < 4; ++k) {
      if (control != Name(kOctetArrays[a], k)) continue;
      const auto text = b_.Form().Text(control);
      if (!text) return;
      // (a number beyond a byte stores 255, which the box shows once left)
      WriteField(b_.Record(), {FieldArea::Common, kOctetOffsets[a] + 4 * static_cast<std::size_t>(k), 4},
                 TypedOctet(*text));
      b_.MarkModified();
      // Typing into the own address clears the slot's default-IP flag; the mask and monitoring
      // addresses leave it as it is.
      if (a == 0) b_.State().SlotDefaultIpValid[b_.Slot()] = kFlagClear;
      return;
    }
  }
  for (auto [name, off] : {std::pair{"txtJikPort", kCbMyPort}, std::pair{"txtAitePort", kCbRemotePort}}) {
    if (control != Name(name)) continue;
    const auto text = b_.Form().Text(control);
    if (!text) return;
    const auto typed = WholeNumber(*text);
    // A text that WholeNumber cannot read counts as 32768, so LimitTextValue has a number to work
    // on and the field is written in that case too.
    std::int32_t value = typed ? static_cast<std::int32_t>(*typed) : 32768;
    LimitTextValue(b_.Form(), control, value);
    WriteField(b_.Record(), {FieldArea::Common, off, 4}, value);
    b_.MarkModified();
    return;
  }
}

// Redraws the whole sheet, not just the box that was left. After typing 300 the record holds 255,
// and this is the step that replaces the 300 on screen. Leaving a port box does nothing here.
void NetSheet1::OnLostFocus(const std::string& control) {
  if (!b_.Loaded()) return;
  for (const char* a : kOctetArrays) {
    for (int k = 0; k < 4; ++k) {
      if (control == Name(a, k)) {
        Disp();
        return;
      }
    }
  }
}

// An entry outside the table gives three empty texts instead of reading past the routes. The bases
// are the field positions within entry 0, so entry 2 lies 2 * kRouteSize further on in each
// column.
std::array<std::string, 3> GatewayRowTexts(std::span<const std::uint8_t> cb, int entry) {
  std::array<std::string, 3> out;
  if (entry < 0 || entry >= kRouteCount) return out;
  const std::size_t bases[] = {kCbGwtAdr, kCbDestNetAdr, kCbAteMskAdr};
  for (int c = 0; c < 3; ++c) {
    const std::size_t o = bases[c] + kRouteSize * static_cast<std::size_t>(entry);
    out[c] = IpAddrToText(Octet(cb, o), Octet(cb, o + 4), Octet(cb, o + 8), Octet(cb, o + 12));
  }
  return out;
}

// Grid row 0 holds the headings and column 0 the entry numbers, so both indices move up by one:
// the mask of entry 0 goes to cell "_1_3".
void FillGatewayGrid(FormAccess& form, const std::string& grid, std::span<const std::uint8_t> cb) {
  for (int i = 0; i < kRouteCount; ++i) {
    const auto texts = cb.empty() ? std::array<std::string, 3>{} : GatewayRowTexts(cb, i);
    for (int c = 0; c < 3; ++c) {
      form.SetText(grid + "_" + std::to_string(i + 1) + "_" + std::to_string(c + 1), texts[c]);
    }
  }
}

void InitGatewayGrid(FormAccess& form, const std::string& grid) {
  static constexpr const char* kHead[] = {
      "ｹﾞｰﾄｳｪｲIPｱﾄﾞﾚｽ",
      "宛先ﾈｯﾄﾜｰｸ",
      "宛先ﾈｯﾄﾏｽｸ",
  };
  for (int c = 0; c < 3; ++c) form.SetText(grid + "_0_" + std::to_string(c + 1), Cp(kHead[c]));
  for (int r = 1; r <= kRouteCount; ++r) {
    // Room for three digits and the terminator; entry 7 becomes "07".
    char num[4];
    std::snprintf(num, sizeof num, "%02d", r);
    form.SetText(grid + "_" + std::to_string(r) + "_0", num);
  }
}

// ---- network (2) ---------------------------------------------------------------

namespace {

// Byte offsets within the channel 0 image. The two segment sizes take two bytes each (360 to 361
// and 362 to 363), so the fields fill 359 to 365 without a gap.
constexpr std::size_t kChGarpFlags = 359;
constexpr std::size_t kChSegSame = 360;
constexpr std::size_t kChSegOther = 362;
constexpr std::size_t kChTos = 364;
constexpr std::size_t kChGarpResend = 365;

// clang-format off
constexpr SheetItem kNet2Items[] = {
  // control            field                                         codec              lo    hi     rule                 fb    zero    warning
  {"txtTcpRetrySu",   {FieldArea::Common, kCbTcpRetrySu, 1},  ItemCodec::Decimal, 1,   254,   RangeRule::Clamp,    0,    "3",    &kTcpItemRetry},
  {"txtWinSize",      {FieldArea::Common, kCbWindowsSize, 2}, ItemCodec::Decimal, 256, 24576, RangeRule::Clamp,    0,    "6144", &kTcpItemWindow},
  {"txtR_ReqRetrySu", {FieldArea::Common, kCbRReqRetry, 1},   ItemCodec::Decimal, 1,   255,   RangeRule::Clamp,    0,    "30",   &kTcpItemRReq},
  {"txtNet2Data_0",   {FieldArea::Ch0, kChSegSame, 2},        ItemCodec::Decimal, 256, 4118,  RangeRule::Fallback, 1460, "1460", &kTcpItemSegSame},
  {"txtNet2Data_1",   {FieldArea::Ch0, kChSegOther, 2},       ItemCodec::Decimal, 256, 4118,  RangeRule::Fallback, 536,  "536",  &kTcpItemSegOther},
  {"txtNet2Data_2",   {FieldArea::Ch0, kChTos, 1},            ItemCodec::Hex2,    0,   255,   RangeRule::Clamp,    0,    "00",   nullptr},
  {"cmbArpTable",     {FieldArea::Common, kCbArpTable, 1},    ItemCodec::OnOff,   0,   255,   RangeRule::Clamp,    0,    {},     nullptr, 1},
  {"cmbWinFlow",      {FieldArea::Common, kCbWindowsFlow, 1}, ItemCodec::OnOff,   0,   255,   RangeRule::Clamp,    0,    {},     nullptr, 2},
};
// clang-format on

const SheetItem* FindItem(const std::string& control) {
  // The result points into the constant table and stays valid. Null means the control is no plain
  // item, such as the two retry timers or the resend timer, which have their own code.
  for (const auto& it : kNet2Items) {
    if (it.control == control) return &it;
  }
  return nullptr;
}

}  // namespace

std::span<const SheetItem> Net2Items() { return kNet2Items; }

void NetSheet2::Enable(const char* control, bool on) { b_.Form().SetEnabled(control, on); }

// Bit 7 of the byte selects tenths and the low seven bits hold the count: 0x05 is 5 with option 0
// checked, 0x85 is 0.5 with option 1 checked. A stored 0 shows zeroText under option 0 and the
// record keeps its 0.
void NetSheet2::DispTimer(std::size_t offset, const char* opts, const char* box, const char* zeroText) {
  FormAccess& f = b_.Form();
  const std::uint8_t v = GetU8(std::as_const(b_.Record()).CommonBlock(), offset);
  const bool tenths = v != 0 && (v & 0x80) != 0;
  f.SetChecked(ControlName(opts, tenths ? 1 : 0), true);
  f.SetChecked(ControlName(opts, tenths ? 0 : 1), false);
  if (v == 0) f.SetText(box, zeroText);
  else if (!tenths) f.SetText(box, std::to_string(v));
  else f.SetText(box, ScaleToText(v & 0x7F, 0.1));
}

void NetSheet2::Disp() {
  if (inert_) return;
  DispGuard guard(b_.DispFlag());
  FormAccess& f = b_.Form();
  // Without data the lists get index -1, which selects nothing, and the function returns before
  // the record is read.
  if (!b_.Loaded()) {
    f.SetChecked("OptDouituNet_0", true);
    f.SetChecked("OptDouituNet_1", false);
    f.SetChecked("OptBetsuNet_0", true);
    f.SetChecked("OptBetsuNet_1", false);
    for (const char* box : {"txtDouitsuNet", "txtBetsuNet", "txtTcpRetrySu", "txtWinSize", "txtR_ReqRetrySu"}) {
      f.SetText(box, std::string());
    }
    for (int i = 0; i < 4; ++i) {
      f.SetText(ControlName("txtNet2Data", i), std::string());
      // The Zengin sheet's other groups stay disabled as designed.
      if (!garpOnly_ || i == 3) f.SetEnabled(ControlName("txtNet2Data", i), true);
      f.SetListIndex(ControlName("cboNet2Data", i), -1);
    }
    f.SetListIndex("cmbArpTable", -1);
    f.SetListIndex("cmbWinFlow", -1);
    f.SetListIndex("cboGarp_0", -1);
    f.SetListIndex("cboGarp_1", -1);
    return;
  }
  SetupSlotRecord& rec = b_.Record();
  // Taken from the writable record because a resend timer of 1 or 2 is corrected through it
  // further down.
  auto ch = rec.ChImage(0);
  if (!garpOnly_) {
    DispTimer(kCbTcpDouitsu, "OptDouituNet", "txtDouitsuNet", "3");
    DispTimer(kCbTcpBetsu, "OptBetsuNet", "txtBetsuNet", "10");
    for (const auto& it : kNet2Items) b_.Fill(it);
    const std::uint8_t flags = GetU8(ch, kChOffNetFlags);
    // For the segment and TOS lists a set bit means item 0 and enabled boxes. OnClick must use the
    // same sense when it writes the bits.
    const bool seg = (flags & 0x08) != 0;
    f.SetListIndex("cboNet2Data_1", seg ? 0 : 1);
    Enable("txtNet2Data_0", seg);
    Enable("txtNet2Data_1", seg);
    const bool tos = (flags & 0x10) != 0;
    f.SetListIndex("cboNet2Data_2", tos ? 0 : 1);
    Enable("txtNet2Data_2", tos);
    // The sense is reversed here: a set bit selects item 1, matching OnClick, which stores 1 for
    // that item.
    f.SetListIndex("cboNet2Data_0", (GetU8(rec.CommonBlock(), kCbArpTableSendNg) & 0x01) != 0 ? 1 : 0);
  }
  const std::uint8_t garp = GetU8(ch, kChGarpFlags);
  f.SetListIndex("cboGarp_0", (garp & 0x01) != 0 ? 0 : 1);
  f.SetListIndex("cboGarp_1", (garp & 0x02) != 0 ? 0 : 1);
  std::uint8_t resend = GetU8(ch, kChGarpResend);
  // Bit 7 switches the resend timer off and the low seven bits keep its value, so the number is
  // still displayed, in a disabled box, while the timer is off.
  const bool off = (resend & 0x80) != 0;
  f.SetListIndex("cboNet2Data_3", off ? 1 : 0);
  Enable("txtNet2Data_3", !off);
  int timer = resend & 0x7F;
  if (timer == 1 || timer == 2) {
    // A timer below the minimum is put right in the record without marking
    // the slot modified: the display shows what the record then holds.
    timer = 3;
    // Keeps the off bit while raising the value: 0x82 becomes 0x83.
    resend = static_cast<std::uint8_t>((resend & 0x80) | 3);
    PutU8(ch, kChGarpResend, resend);
  }
  // A stored 0 is displayed as 5 but not changed in the record.
  f.SetText("txtNet2Data_3", timer == 0 ? std::string("5") : std::to_string(timer));
}

// Encodes the box in the form DispTimer reads, with the unit taken from option button 1. Whole
// numbers are held to 1..25; tenths run from 0.1 to 12.7, because 127 is the largest count that
// fits beside the unit bit. Returns true when a byte was written, which OnLostFocus uses to decide
// on a redisplay.
bool NetSheet2::StoreTimer(std::size_t offset, const char* opts, const char* box, const std::string* item, bool warn) {
  if (b_.Filling() || !b_.Loaded()) return false;
  FormAccess& f = b_.Form();
  const auto text = f.Text(box);
  if (!text) return false;
  const bool tenths = f.Checked(ControlName(opts, 1)).value_or(false);
  std::uint8_t stored;
  bool corrected = false;
  if (!tenths) {
    SheetItem rule;
    rule.lo = 1;
    rule.hi = 25;
    const auto r = ApplyRange(rule, WholeNumber(*text));
    stored = static_cast<std::uint8_t>(r.value);
    corrected = r.corrected;
  } else {
    double v = ValText(*text);
    if (!(v >= 0.1)) {  // also a text that is no finite number
      v = 0.1;
      corrected = true;
    } else if (v > 12.7) {
      v = 12.7;
      corrected = true;
    }
    int count = DivTenths(v, 0.1);
    // Guards the seven-bit count against rounding. A count of 128 would merge with the unit bit
    // and leave 0x80, a timer of zero tenths.
    if (count < 1) count = 1;
    if (count > 127) count = 127;
    stored = static_cast<std::uint8_t>(0x80 | count);
  }
  PutU8(b_.Record().CommonBlock(), offset, stored);
  b_.MarkModified();
  // The warning comes after the store, so the record already holds the corrected value when the
  // message appears.
  if (warn && corrected && item != nullptr) ShowRangeWarning(dialogs_, *item);
  return true;
}

// The buttons and the text have to be set before StoreTimer runs, because it reads both back from
// the form. The old number is not converted: the box restarts at 1 or 0.1, the lower limit of the
// new unit.
void NetSheet2::UnitSwitch(std::size_t offset, const char* opts, const char* box, int index) {
  if (b_.Filling() || !b_.Loaded()) return;
  FormAccess& f = b_.Form();
  f.SetChecked(ControlName(opts, index), true);
  f.SetChecked(ControlName(opts, 1 - index), false);
  b_.MarkModified();
  f.SetText(box, index == 0 ? "1" : "0.1");
  StoreTimer(offset, opts, box, nullptr, false);
}

bool NetSheet2::StoreResendTimer(bool warn) {
  if (b_.Filling() || !b_.Loaded()) return false;
  const auto text = b_.Form().Text("txtNet2Data_3");
  if (!text) return false;
  const auto typed = WholeNumber(*text);
  // A text that is no whole number counts as 128, so it is treated as too high and stored as 127.
  std::int64_t v = typed.value_or(128);
  const bool low = v < 3;
  const bool high = v > 127;
  // 0 is kept as a value of its own, which Disp shows as 5, while 1 and 2 rise to 3 and negative
  // numbers become 0. As low was worked out before this step, a 0 also brings the warning when the
  // box is left.
  if (v < 0) v = 0;
  else if (v == 1 || v == 2) v = 3;
  else if (v > 127) v = 127;
  // Replaces the whole byte and so clears the off bit. That fits the sheet's state, since Disp and
  // OnClick disable this box while the bit is set.
  PutU8(b_.Record().ChImage(0), kChGarpResend, static_cast<std::uint8_t>(v));
  b_.MarkModified();
  if (warn && (low || high)) ShowRangeWarning(dialogs_, kTcpItemGarpTimer);
  return true;
}

namespace {
// The controls of the Gratuitous ARP group.
bool IsGarpControl(const std::string& control) {
  // Index 3 of the cboNet2Data and txtNet2Data arrays belongs to this group; indices 0 to 2 do
  // not. The handlers of a sheet limited to this group ignore every name not listed here.
  return control == "cboGarp_0" || control == "cboGarp_1" || control == "cboNet2Data_3" || control == "txtNet2Data_3";
}
}  // namespace

// Stores without a warning because a half-typed number may be out of range. On the way to 25 in
// the resend box, the 2 is stored as 3 and the next key stores 25. On/off rows are left to
// OnClick.
void NetSheet2::OnChange(const std::string& control) {
  if (inert_ || b_.Filling() || !b_.Loaded() || (garpOnly_ && !IsGarpControl(control))) return;
  if (control == "txtDouitsuNet") StoreTimer(kCbTcpDouitsu, "OptDouituNet", "txtDouitsuNet", nullptr, false);
  else if (control == "txtBetsuNet") StoreTimer(kCbTcpBetsu, "OptBetsuNet", "txtBetsuNet", nullptr, false);
  else if (control == "txtNet2Data_3") StoreResendTimer(false);
  else if (const SheetItem* it = FindItem(control); it != nullptr && it->codec != ItemCodec::OnOff) b_.StoreText(*it);
}

void NetSheet2::OnLostFocus(const std::string& control) {
  if (inert_ || b_.Filling() || !b_.Loaded() || (garpOnly_ && !IsGarpControl(control))) return;
  bool stored = false;
  if (control == "txtDouitsuNet") {
    stored = StoreTimer(kCbTcpDouitsu, "OptDouituNet", "txtDouitsuNet", &kTcpItemDouitsu, true);
  } else if (control == "txtBetsuNet") {
    stored = StoreTimer(kCbTcpBetsu, "OptBetsuNet", "txtBetsuNet", &kTcpItemBetsu, true);
  } else if (control == "txtNet2Data_3") {
    stored = StoreResendTimer(true);
  } else if (const SheetItem* it = FindItem(control); it != nullptr && it->codec != ItemCodec::OnOff) {
    stored = b_.StoreTextChecked(*it, dialogs_);
  }
  // Redisplays just after a successful store, so a corrected entry replaces the typed one: 200 in
  // the resend box turns into 127.
  if (stored) Disp();
}

void NetSheet2::OnClick(const std::string& control) {
  if (inert_ || (garpOnly_ && !IsGarpControl(control))) return;
  FormAccess& f = b_.Form();
  if (control == "cboGarp_0" || control == "cboGarp_1") {
    // Acts on the user's choices only: a display never marks the slot modified.
    if (b_.Filling() || !b_.Loaded()) return;
    const int index = f.ListIndex(control).value_or(-1);
    if (index < 0) return;
    const std::uint8_t mask = control == "cboGarp_0" ? 0x01 : 0x02;
    auto ch = b_.Record().ChImage(0);
    std::uint8_t v = GetU8(ch, kChGarpFlags);
    // Changes one bit and keeps the rest: with flags 0x03, choosing item 1 in cboGarp_0 leaves
    // 0x02.
    v = index == 0 ? static_cast<std::uint8_t>(v | mask) : static_cast<std::uint8_t>(v & ~mask);
    PutU8(ch, kChGarpFlags, v);
    b_.MarkModified();
    return;
  }
  if (b_.Filling() || !b_.Loaded()) return;
  if (control == "OptDouituNet_0" || control == "OptDouituNet_1") {
    // The last character of the control name is the option index, so "OptDouituNet_1" passes 1 and
    // selects tenths.
    UnitSwitch(kCbTcpDouitsu, "OptDouituNet", "txtDouitsuNet", control.back() - '0');
    return;
  }
  if (control == "OptBetsuNet_0" || control == "OptBetsuNet_1") {
    UnitSwitch(kCbTcpBetsu, "OptBetsuNet", "txtBetsuNet", control.back() - '0');
    return;
  }
  if (const SheetItem* it = FindItem(control); it != nullptr && it->codec == ItemCodec::OnOff) {
    // The callback is tested before the call because calling an empty std::function throws.
    if (b_.StoreChoice(*it) && onComRedisplay) onComRedisplay();
    return;
  }
  for (int idx = 0; idx < 4; ++idx) {
    if (control != ControlName("cboNet2Data", idx)) continue;
    const int item = f.ListIndex(control).value_or(-1);
    if (item < 0) return;
    SetupSlotRecord& rec = b_.Record();
    auto ch = rec.ChImage(0);
    // Read once, changed by the chosen case and written back after the switch. The resend case
    // leaves it alone, so the same value is written again.
    std::uint8_t flags = GetU8(ch, kChOffNetFlags);
    const bool first = item == 0;
    switch (idx) {
      case 0:
        // This choice is kept in two places, a byte of the CommonBlock and bit 0 of the channel
        // flags, and both must change together. Disp reads the CommonBlock byte.
        PutU8(rec.CommonBlock(), kCbArpTableSendNg, first ? 0 : 1);
        SetByteBit(flags, 0, !first);
        break;
      case 1:
        SetByteBit(flags, 3, first);
        // The boxes are switched here because a click on this list does not call Disp.
        Enable("txtNet2Data_0", first);
        Enable("txtNet2Data_1", first);
        break;
      case 2:
        SetByteBit(flags, 4, first);
        Enable("txtNet2Data_2", first);
        break;
      default: {
        std::uint8_t resend = GetU8(ch, kChGarpResend);
        // Only bit 7 changes, so the timer value survives being switched off: 0x05 becomes 0x85
        // and returns to 0x05.
        resend = first ? static_cast<std::uint8_t>(resend & 0x7F) : static_cast<std::uint8_t>(resend | 0x80);
        PutU8(ch, kChGarpResend, resend);
        Enable("txtNet2Data_3", first);
        break;
      }
    }
    PutU8(ch, kChOffNetFlags, flags);
    b_.MarkModified();
    return;
  }
}

}  // namespace kiptel

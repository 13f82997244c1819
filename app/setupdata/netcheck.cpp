/*
 * Judges the address data of one slot and forces its TCP parameters back into range. Both address
 * checks run the same ordered rules, which stop at the first failure and return its code; the X.25
 * check then adds rules on channel class and LCN count for protocol kinds 3 and 5. Address fields
 * are read from the common block as signed 32-bit numbers, so damaged data shows up as a negative
 * or too large value. The address checks write nothing, while the TCP check rewrites the live
 * standard record and warns before it stores a correction.
 */
#include "app/setupdata/netcheck.h"

#include "app/services/appstate.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"
#include "app/setupdata/cfgfile/writer.h"
#include "app/setupdata/linemode.h"
#include "app/setupdata/x25rules.h"

#include <array>
#include <algorithm>
#include <bit>

namespace kiptel {
namespace {

using Octets = std::array<std::int32_t, 4>;

// An address takes 16 bytes, one 32-bit number per octet. A stored 0xFFFFFFFF becomes -1 here and
// then fails OctetsValid.
Octets ReadOctets(std::span<const std::uint8_t> cb, std::size_t off) {
  Octets o{};
  for (std::size_t i = 0; i < 4; ++i) o[i] = static_cast<std::int32_t>(GetLE32(cb, off + 4 * i));
  return o;
}

bool OctetsValid(const Octets& o) {
  return std::all_of(o.begin(), o.end(), [](std::int32_t v) { return v >= 0 && v <= kOctetMax; });
}
bool Broadcast(const Octets& o) {
  return std::all_of(o.begin(), o.end(), [](std::int32_t v) { return v == 255; });
}
bool AllZero(const Octets& o) {
  return std::all_of(o.begin(), o.end(), [](std::int32_t v) { return v == 0; });
}
// Valid and not broadcast.
bool Usable(const Octets& o) { return OctetsValid(o) && !Broadcast(o); }

// Runs before the callers index their tables by slot, so a bad number ends in an exception instead
// of an access outside them.
void CheckSlot(int slot) {
  if (slot < 0 || slot >= kSetupSlotCount) throw SetupRangeError("slot out of range: " + std::to_string(slot));
}

// Rules 1 to 10 over one record; `tls` enables rules 5 and 10.
std::int32_t CheckAddressRules(const SetupCtx& c, const SetupSlotRecord& rec, int slot, bool tls) {
  const auto cb = rec.CommonBlock();
  const auto ch0 = rec.ChImage(0);
  // 1. own address
  const Octets ip = ReadOctets(cb, kCbIp);
  if (!Usable(ip)) return kErrOwnIp;
  // 2. the main control unit without an address
  if (slot == 0 && AllZero(ip)) {
    // A zero address is let through only while bytes 512 and 516 of slot 0's first channel image
    // hold 0 and 0xFF. The image comes from the table of the record's own layout.
    const auto& mcu = rec.IsX25() ? c.setup.x25Records[0] : c.setup.stdRecords[0];
    const auto img = mcu.ChImage(0);
    if (img[512] != 0 || img[516] != 0xFF) return kErrOwnIp;
  }
  // 3. LA
  const auto la = static_cast<std::int32_t>(GetLE32(cb, kCbLa));
  if (la < 1 || la > 254) return kErrLa;
  // 4. channel destinations, and every destination the slot keeps
  for (int n = 0; n < 4; ++n) {
    // The first four destinations must not be broadcast either. The loop after this one judges
    // range only, but takes in the PA and the further entries the slot keeps.
    if (!Usable(ReadOctets(cb, kCbDest + kDestEntrySize * static_cast<std::size_t>(n)))) return kErrDestIp;
  }
  for (const cfgfile::DestKey& key : cfgfile::DestKeys(rec.IsX25(), c.app.SlotProtocol[static_cast<std::size_t>(slot)],
                                                       c.app.ModelKind)) {
    // The result is a field index, so 0 is already a failure, in the first octet; only -1 is a
    // pass.
    if (DestEntryOutOfRange(cb, key.entry) >= 0) return kErrDestIp;
  }
  // 5. TLS connection count
  if (tls && (ch0[117] < 1 || ch0[117] > kTlsConnectItems)) return kErrBadSetting;
  // 6. routes
  for (int r = 0; r < kRouteCount; ++r) {
    if (!Usable(ReadOctets(cb, kCbGwtAdr + kRouteSize * static_cast<std::size_t>(r)))) return kErrGatewayIp;
    if (!OctetsValid(ReadOctets(cb, kCbDestNetAdr + kRouteSize * static_cast<std::size_t>(r)))) return kErrDestNet;
  }
  // 7, 8. mask
  const Octets mask = ReadOctets(cb, kCbMskAdr);
  // A zero mask is accepted only together with a zero own address.
  if (AllZero(mask) && !AllZero(ip)) return kErrNetMask;
  // Must come before the packing below, where an octet above 255 would spill into its neighbour's
  // bits.
  if (!OctetsValid(mask)) return kErrNetMask;
  std::uint32_t bits = 0;
  for (std::int32_t v : mask) bits = (bits << 8) | static_cast<std::uint32_t>(v);
  if (32 - std::popcount(bits) < 2) return kErrNetMask;
  // 9. monitoring device
  if (!Usable(ReadOctets(cb, kCbPalwynIp))) return kErrMonitorIp;
  // 10. TLS syslog facility and level
  if (tls) {
    // The facility byte must lie in 10..17 (9 + 8), the level byte in 0..7.
    if (ch0[126] < 10 || ch0[126] > 9 + kTlsLogFacilityItems) return kErrBadSetting;
    if (ch0[127] >= kTlsLogLevelItems) return kErrBadSetting;
  }
  return 0;
}

void Warn(const SetupCtx& c, const std::string& item) {
  // Without a dialog service the warning is dropped, but the caller still makes its correction.
  if (c.dialogs == nullptr) return;
  MessageRequest req;
  req.text = TcpWarningText(item);
  req.title = "Kiptel2";
  req.buttons = MsgButtons::Ok;
  req.icon = MsgIcon::Critical;
  req.systemModal = true;
  c.dialogs->Message(req);
}

// TCP retry timer: 128 (0.1 s unit, no count) becomes 129; a seconds value
// above 25 becomes 25.
bool FixRetryTimer(std::uint8_t& v) {
  if (v == 0) return false;
  if (v == 0x80) {
    v = 129;
    return true;
  }
  // Only 26..127 are lowered, so 40 becomes 25; values from 129 up have the top bit set and stay
  // as they are.
  if ((v & 0x80) == 0 && v > 25) {
    v = 25;
    return true;
  }
  return false;
}

// Stores the given correction, not the nearest bound: with 1460, both 100 and 5000 become 1460.
// Zero is kept.
bool FixSegment(std::span<std::uint8_t> img, std::size_t lowOff, std::uint16_t correction) {
  const std::uint16_t v = GetLE16(img, lowOff);
  if (v == 0 || (v >= 256 && v <= 4118)) return false;
  PutLE16(img, lowOff, correction);
  return true;
}

}  // namespace

std::int32_t TypedOctet(std::string_view typed) { return HeldValText(typed, 0, kOctetMax); }

int DestFieldOutOfRange(std::span<const std::int32_t, 5> fields) {
  for (std::size_t f = 0; f < fields.size(); ++f)
    if (fields[f] < 0 || fields[f] > kDestFieldMax) return static_cast<int>(f);
  return -1;
}

// The entry number is not bounded here, so the caller must pass one that lies within the common
// block.
int DestEntryOutOfRange(std::span<const std::uint8_t> commonBlock, int entry) {
  std::array<std::int32_t, 5> fields{};
  for (std::size_t f = 0; f < fields.size(); ++f)
    fields[f] = static_cast<std::int32_t>(
        GetLE32(commonBlock, kCbDest + kDestEntrySize * static_cast<std::size_t>(entry) + 4 * f));
  return DestFieldOutOfRange(fields);
}

std::string TcpWarningText(const std::string& item) {
  return std::string(kTcpWarnLine1) + "\r\n" + item + kTcpWarnLine2Tail + "\r\n" + kTcpWarnLine3;
}

std::int32_t CheckNetAddrSetup(const SetupCtx& c, int slot) {
  CheckSlot(slot);
  const bool tls = c.app.ini.SlotTable[slot].itejun == 83;
  return CheckAddressRules(c, c.setup.stdRecords[slot], slot, tls);
}

std::int32_t CheckNetAddrSetupX25(const SetupCtx& c, int slot) {
  CheckSlot(slot);
  const std::int32_t code = CheckAddressRules(c, c.setup.x25Records[slot], slot, false);
  if (code != 0) return code;
  const std::int32_t kind = c.app.SlotProtocol[slot];
  if (kind != 3 && kind != 5) return 0;
  // 11. PVC on an INS-C channel
  if (IsChSpeedValid(c, slot) == kFlagSet) return kErrPvcOnInsC;
  // Rules 12 and 13 apply only with the INS flag on; rule 11 above holds regardless of it.
  if (IsX25FullMode(c, slot) != kFlagSet) return 0;
  int last = 0;
  const std::int16_t pcode = GetSlotProtocol(c.app, slot);
  // Only protocol code 5 has further channels to check, 0..1 on model 3 and 0..3 otherwise; other
  // codes stop at channel 0.
  if (pcode == 5) last = c.app.ModelKind == 3 ? 1 : 3;
  const auto& rec = c.setup.x25Records[slot];
  // 12. LCN total
  for (int n = 0; n <= last; ++n) {
    if (GetChSpeed(c, slot, n) == kChClassUnused) continue;
    // GetChClockMode supplies the limit for the LCN count in byte 767; a count equal to the limit
    // passes.
    if (GetChClockMode(c, slot, n) < rec.ChImage(n)[767]) return kErrLcnTotal;
  }
  // 13. address conversion on HSD and INS-P channels
  for (int n = 0; n <= last; ++n) {
    const std::int16_t cls = GetChSpeed(c, slot, n);
    if ((cls == kChClassHsd || cls == kChClassInsP) && (rec.ChImage(n)[96] & 0x80) != 0) return kErrAddrConversion;
  }
  return 0;
}

std::int32_t CheckTcpParamRange(const SetupCtx& c, int slot) {
  CheckSlot(slot);
  auto& rec = c.setup.stdRecords[slot];
  auto cb = rec.CommonBlock();
  auto img = rec.ChImage(0);
  std::uint8_t v = cb[kCbTcpDouitsu];
  if (FixRetryTimer(v)) {
    Warn(c, kTcpItemDouitsu);
    cb[kCbTcpDouitsu] = v;
  }
  v = cb[kCbTcpBetsu];
  if (FixRetryTimer(v)) {
    Warn(c, kTcpItemBetsu);
    cb[kCbTcpBetsu] = v;
  }
  if (cb[kCbTcpRetrySu] == 255) {
    Warn(c, kTcpItemRetry);
    cb[kCbTcpRetrySu] = 254;
  }
  const std::uint16_t win = GetLE16(cb, kCbWindowsSize);
  // Zero is left alone; otherwise the nearer bound is taken, so 100 becomes 256 and 30000 becomes
  // 24576.
  if (win != 0 && (win < 256 || win > 24576)) {
    Warn(c, kTcpItemWindow);
    PutLE16(cb, kCbWindowsSize, win < 256 ? 256 : 24576);
  }
  // R_REQ_RETRY: every nonzero byte value is in range.
  if (std::uint16_t s = GetLE16(img, 360); s != 0 && (s < 256 || s > 4118)) {
    // FixSegment tests the same bounds again. The two tests must stay equal, or the user is warned
    // of a change that is not made.
    Warn(c, kTcpItemSegSame);
    FixSegment(img, 360, 1460);
  }
  if (std::uint16_t s = GetLE16(img, 362); s != 0 && (s < 256 || s > 4118)) {
    Warn(c, kTcpItemSegOther);
    FixSegment(img, 362, 536);
  }
  return 0;
}

}  // namespace kiptel

/*
 * Moves the journal sheet's settings between the channel images, the input boxes and the printed
 * page. JournalDisplay reads image 0 into a view, and the Store functions write typed values back
 * into all four images. Both sides and the print share one schedule layout of three bytes: a flag
 * byte, then hour and minute in packed BCD. Displaying can itself change the record, when the
 * stored link speed is unknown.
 */
#include "app/editors/zgtcp/journal.h"

#include "app/editors/zgtcp/print.h"
#include "app/services/textutil.h"
#include "app/services/ui_services.h"

#include <algorithm>
#include <cstdio>

namespace kiptel::zgtcp {

namespace {

constexpr std::string_view kSettings[] = {"設定1", "設定2", "設定3", "設定4", "設定5"};
constexpr std::string_view kEnable[] = {"有効", "無効"};
constexpr std::string_view kLinkSpeeds[] = {"AUTO", "100FULL", "100HALF", "10FULL", "10HALF"};
// Runs parallel to kLinkSpeeds, so both lists must keep the same order and length. Code 1 is not
// used: list position 1 is stored as 2.
constexpr int kLinkSpeedCodes[] = {0, 2, 3, 4, 5};
constexpr std::string_view kDays[] = {"月", "火", "水", "木", "金", "土", "日"};

// The octet boxes and where they store.
struct OctetBoxes {
  std::string_view array;
  std::size_t offset;
};
// Ties the name of each box array to the offset of its first octet; octet k is stored k bytes
// further on.
constexpr OctetBoxes kOctets[] = {
    {"txtJnl", kOffServer1}, {"txtJnl2", kOffServer2}, {"txtJnl3", kOffLanIp},
    {"txtJnl4", kOffLanMask}, {"txtJnl5", kOffLanGateway},
};

std::array<std::string, 4> Octets4(ConstImage img, std::size_t off) {
  std::array<std::string, 4> o;
  for (std::size_t k = 0; k < 4; ++k) o[k] = std::to_string(At(img, off + k));
  return o;
}

// A packed-BCD byte as a list position below `limit`, -1 when it is none.
int BcdPosition(std::uint8_t b, int limit) {
  // Both digits are checked before converting, so 0x1A is refused. With limit 24, 0x23 gives
  // position 23 and 0x24 gives -1.
  if ((b & 0x0F) > 9 || (b >> 4) > 9) return -1;
  const int v = BcdToByte(b);
  return v < limit ? v : -1;
}

std::vector<std::string> TwoDigits(int count) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02d", i);
    out.emplace_back(buf);
  }
  return out;
}

void AddRow(std::vector<std::string>& out, int indent, std::string_view label, std::string_view value) {
  AddPrintRow(out, indent, label, value);
}

}  // namespace

std::span<const std::string_view> JournalSettingItems() { return kSettings; }
std::span<const std::string_view> JournalEnableItems() { return kEnable; }
std::vector<std::string> JournalHourItems() { return TwoDigits(24); }
std::vector<std::string> JournalMinuteItems() { return TwoDigits(60); }
std::span<const std::string_view> LinkSpeedItems() { return kLinkSpeeds; }
int LinkSpeedCode(int index) { return index >= 0 && index < 5 ? kLinkSpeedCodes[index] : -1; }

JournalView JournalDisplay(SetupSlotRecord& rec, int setting, int protocolCode) {
  JournalView v;
  const ConstImage img = rec.ChImage(0);
  v.server1 = Octets4(img, kOffServer1);
  v.server2 = Octets4(img, kOffServer2);
  v.lan = Octets4(img, kOffLanIp);
  v.mask = Octets4(img, kOffLanMask);
  v.gateway = Octets4(img, kOffLanGateway);
  v.port1 = std::to_string(Word(img, kOffPort1));
  v.port2 = std::to_string(Word(img, kOffPort2));
  // Setting 2 starts 6 bytes after kOffSchedule. A setting out of range shows the nearest schedule
  // here, whereas StoreJnlSchedule ignores it.
  const std::size_t base = kOffSchedule + 3 * static_cast<std::size_t>(std::clamp(setting, 0, kSchedules - 1));
  const std::uint8_t flags = At(img, base);
  v.enabled = (flags & 0x80) != 0;
  v.hour = BcdPosition(At(img, base + 1), 24);
  v.minute = BcdPosition(At(img, base + 2), 60);
  // Bit 6 is the first day in kDays, Monday, and bit 0 is Sunday; bit 7 is the enable flag read
  // above.
  for (int i = 0; i < 7; ++i) v.days[static_cast<std::size_t>(i)] = ((flags >> (6 - i)) & 1) != 0;
  const std::uint8_t speed = At(img, kOffLinkSpeed);
  for (int i = 0; i < 5; ++i)
    if (kLinkSpeedCodes[i] == speed) v.linkSpeed = i;
  // A stored byte that matches no code, such as 1, is replaced by 0 (AUTO) in the record itself,
  // but only for protocol code 81. The view flags the change so that the caller can report it.
  if (v.linkSpeed < 0 && protocolCode == 81) {
    PutAll(rec, kOffLinkSpeed, 0);
    v.linkSpeed = 0;
    v.linkSpeedCorrected = true;
  }
  return v;
}

std::string_view LinkSpeedCorrectedText() { return "外部LAN I/F ﾘﾝｸ速度をAUTOに変更しました"; }
std::string_view JournalTitle() { return "ｼﾞｬｰﾅﾙ"; }

bool StoreJournalBox(SetupSlotRecord& rec, std::string_view control, std::string_view text) {
  for (const OctetBoxes& b : kOctets) {
    for (int k = 0; k < 4; ++k) {
      if (control != ControlName(b.array, k)) continue;
      PutAll(rec, b.offset + static_cast<std::size_t>(k), StrToIP(text));
      // Each stored octet of the LAN address derives the mask anew from the whole address, which
      // is why the octet is written first. This overwrites a mask stored earlier, so when several
      // boxes are stored in a row the mask boxes have to follow the address boxes.
      if (b.offset == kOffLanIp) {
        const ConstImage img = rec.ChImage(0);
        std::array<std::int32_t, 4> addr{};
        std::array<std::int32_t, 4> mask{};
        for (std::size_t i = 0; i < 4; ++i) addr[i] = At(img, kOffLanIp + i);
        ExpandAddrBytes(addr, mask);
        for (std::size_t i = 0; i < 4; ++i) PutAll(rec, kOffLanMask + i, static_cast<std::uint8_t>(mask[i]));
      }
      return true;
    }
  }
  // The port boxes share the name of their server's octet array with index 4, which the loop above
  // does not reach.
  if (control == "txtJnl_4" || control == "txtJnl2_4") {
    PutAllWord(rec, control == "txtJnl_4" ? kOffPort1 : kOffPort2, static_cast<std::uint16_t>(StrToPort(text)));
    return true;
  }
  // Tells the caller that the box is not one of those handled here and nothing was stored.
  return false;
}

// Gives the text the box should show after storing, forced by the same rule: "0" becomes "1" and
// "70000" becomes "65535".
std::string JournalPortText(std::string_view text) { return std::to_string(StrToPort(text)); }

void StoreJnlSchedule(SetupSlotRecord& rec, int setting, bool enabled, int hour, int minute,
                      const std::array<bool, 7>& days) {
  if (setting < 0 || setting >= kSchedules) return;
  // Enabled with Monday and Sunday gives 0x80 + 0x40 + 0x01 = 0xC1. The days are kept even when
  // the schedule is disabled.
  std::uint8_t flags = enabled ? 0x80 : 0;
  for (int i = 0; i < 7; ++i)
    if (days[static_cast<std::size_t>(i)]) flags = static_cast<std::uint8_t>(flags | (1u << (6 - i)));
  const std::size_t base = kOffSchedule + 3 * static_cast<std::size_t>(setting);
  PutAll(rec, base, flags);
  // Clamping turns a negative position, as JournalDisplay gives for an unreadable byte, into 0.
  PutAll(rec, base + 1, ByteToBcd(static_cast<std::uint8_t>(std::clamp(hour, 0, 23))));
  PutAll(rec, base + 2, ByteToBcd(static_cast<std::uint8_t>(std::clamp(minute, 0, 59))));
}

void StoreLinkSpeed(SetupSlotRecord& rec, int index) {
  const int code = LinkSpeedCode(index);
  // An index outside the list leaves the stored speed as it was.
  if (code >= 0) PutAll(rec, kOffLinkSpeed, static_cast<std::uint8_t>(code));
}

KeyUpdate CheckKeyUpdate(std::string_view key, std::string_view again) {
  for (std::string_view t : {key, again}) {
    const std::size_t n = CharCount(t);
    // Length is judged before equality and for both texts: five characters typed twice give
    // BadLength, eight against none give Mismatch. Two empty texts are Ok.
    if (n != 0 && (n < 8 || n > 30)) return KeyUpdate::BadLength;
  }
  return key == again ? KeyUpdate::Ok : KeyUpdate::Mismatch;
}

std::string_view KeyUpdateText(KeyUpdate k) {
  switch (k) {
    case KeyUpdate::BadLength: return "文字数は0、又は8～30です。";
    case KeyUpdate::Mismatch: return "暗号鍵と暗号鍵（再入力）が違います。";
    default: return "暗号鍵を更新しました。";
  }
}

// Server and LAN texts come ready from `s`, while the schedules are read from the image, so
// schedule edits must be stored before printing.
std::vector<std::string> JournalPrintLines(const JournalPrinted& s, ConstImage img) {
  std::vector<std::string> out;
  for (int n = 0; n < 2; ++n) {
    AddRow(out, 0, s.serverHeading[n], "");
    AddRow(out, 4, s.serverLabels[0], IpControlsToText(s.serverIp[n], false));
    AddRow(out, 4, s.serverLabels[1], s.port[n]);
    AddRow(out, 4, s.serverLabels[2], s.id[n]);
    AddRow(out, 4, s.serverLabels[3], MaskText(s.password[n]));
    out.emplace_back();
  }
  for (int n = 0; n < kSchedules; ++n) {
    const std::size_t base = kOffSchedule + 3 * static_cast<std::size_t>(n);
    const std::uint8_t flags = At(img, base);
    std::string value;
    if ((flags & 0x80) != 0) {
      // Lists the names of the set days separated by blanks; an enabled schedule without days
      // prints an empty value.
      for (int i = 0; i < 7; ++i) {
        if (((flags >> (6 - i)) & 1) == 0) continue;
        if (!value.empty()) value += ' ';
        value += Cp(kDays[i]);
      }
    } else {
      value = s.disabledText;
    }
    AddRow(out, 0, Cp("ｽｹｼﾞｭｰﾙ") + std::to_string(n + 1), value);
    // The time is printed for disabled schedules too, and without leading zeros: 0x09 prints as 9.
    AddRow(out, 4, Cp("設定時刻"),
           std::to_string(BcdToByte(At(img, base + 1))) + Cp("時") + std::to_string(BcdToByte(At(img, base + 2))) +
               Cp("分"));
  }
  out.emplace_back();
  AddRow(out, 0, s.lanHeading, "");
  AddRow(out, 4, s.lanLabels[0], IpControlsToText(s.lanIp, false));
  AddRow(out, 4, s.lanLabels[1], IpControlsToText(s.lanMask, false));
  AddRow(out, 4, s.lanLabels[2], s.linkSpeed);
  return out;
}

}  // namespace kiptel::zgtcp

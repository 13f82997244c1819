/*
 * Maps the window's boxes and lists to bytes of the slot through constant tables. A caller finds a
 * row by control name and passes it to the store or display functions, which take offset, width,
 * range and items from it. TLS version and client authentication have no such rows and work on
 * ZtlsExtRecord directly. The checks compare raw stored values with the same item lists, so a
 * value added to a checked list is accepted there as well.
 */
#include "app/editors/zgtls/fields.h"

#include "app/sheets/sheetbind.h"

#include <algorithm>
#include <array>

namespace kiptel::zgtls {

namespace {

// Octet boxes: four boxes of one address from `offset` on.
#define ZG_OCTETS(name, tab, offset)                                                               \
  {name "_0", tab, (offset), 1, 0, 255, {}}, {name "_1", tab, (offset) + 1, 1, 0, 255, {}},        \
      {name "_2", tab, (offset) + 2, 1, 0, 255, {}}, { name "_3", tab, (offset) + 3, 1, 0, 255, {} }

// Columns: control, tab, offset, width, lo, hi, text for a stored 0, letter A. The rows that take
// the letter have lo 1, so typing 0 stores 1 and only the letter stores 0. A two-byte row also
// takes the next offset: 76 covers 76 and 77.
constexpr BoxField kBoxes[] = {
    // network (1): syslog transfer address
    ZG_OCTETS("txtlogTrans", kTabNet1, 122),
    // communication (1): TLS interface, DNS servers, Zengin settings
    ZG_OCTETS("txtInternetIP", kTabCom1, 512),
    ZG_OCTETS("txtInternetNM", kTabCom1, 516),
    ZG_OCTETS("txtInternetGW", kTabCom1, 520),
    ZG_OCTETS("txtPrimDNS", kTabCom1, 560),
    ZG_OCTETS("txtSecoDNS", kTabCom1, 564),
    {"txtServerPort", kTabCom1, 137, 2, 1, 65535, {}},
    {"txtCRCount", kTabCom1, 136, 1, 0, 15, {}},
    {"txtCom1Data_0", kTabCom1, 74, 1, 1, 255, "60", true},
    {"txtCom1Data_1", kTabCom1, 75, 1, 1, 255, "60", true},
    {"txtCom1Data_2", kTabCom1, 78, 1, 1, 255, "60", true},
    {"txtCom1Data_3", kTabCom1, 112, 1, 1, 255, "255", true},
    {"txtCom1Data_4", kTabCom1, 76, 2, 1, 65535, "60"},
    {"txtCom1Data_5", kTabCom1, 82, 2, 1, 4096, "2048"},
    // communication (2): proxy server
    ZG_OCTETS("txtProxyIP", kTabCom2, kOffProxyIp),
    {"txtProxyPort", kTabCom2, kOffProxyPort, 2, 1, 65535, {}},
};

#undef ZG_OCTETS

constexpr ListItem kConnections[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}};
constexpr ListItem kFacilities[] = {{"local0", 10}, {"local1", 11}, {"local2", 12}, {"local3", 13},
                                    {"local4", 14}, {"local5", 15}, {"local6", 16}, {"local7", 17}};
constexpr ListItem kLevels[] = {{"emerg", 0}, {"alert", 1},  {"crit", 2}, {"err", 3},
                                {"warning", 4}, {"notice", 5}, {"info", 6}, {"debug", 7}};
constexpr ListItem kMaxTextLens[] = {{"256", 256},   {"512", 512},   {"1024", 1024},  {"2048", 2048},
                                     {"4096", 4096}, {"8192", 8192}, {"32768", 32768}};
constexpr ListItem kLan1Modes[] = {{"Auto", 0}, {"100F", 2}, {"100H", 3}, {"10F", 4}, {"10H", 5}};
// Values of a bit list are the bits in place, not shifted down: 0x04, not 1. They must lie within
// the mask of the row in kLists.
constexpr ListItem kSense[] = {{"使用", 0x04}, {"不使用", 0}};
constexpr ListItem kPriority[] = {{"端末側を優先", 2}, {"本体側を優先", 1}, {"IPｱﾄﾞﾚｽの大きい方", 0}};
constexpr ListItem kFailNotice[] = {{"入力しない", 0}, {"入力する", 0x04}};
constexpr ListItem kCallStatus[] = {{"追加なし", 0}, {"追加あり", 0x02}};
constexpr ListItem kIncoming[] = {{"なし", 0}, {"あり", 0x80}};

// cboCom1NG and cboCom1Stat share byte 13, owning bits 0x04 and 0x02. A row with a mask must be
// one byte wide, since StoreList changes a single byte per image for it. Unmatched 0 makes
// cboCom1Con show its first item for an unknown value.
constexpr ListField kLists[] = {
    {"cboConnect_c", kTabNet1, 117, 1, 0, kConnections, -1},
    {"cbologFacility", kTabNet1, 126, 1, 0, kFacilities, -1},
    {"cbologLevel", kTabNet1, 127, 1, 0, kLevels, -1},
    {"cboMaxTextLen", kTabCom1, kOffMaxTextLen, 2, 0, kMaxTextLens, -1, true},
    {"cboLAN1Nego", kTabCom1, kOffLan1Nego, 1, 0, kLan1Modes, -1},
    {"cboCom1Sense", kTabCom1, 2, 1, 0x04, kSense, -1},
    {"cboCom1Con", kTabCom1, 145, 1, 0, kPriority, 0},
    {"cboCom1NG", kTabCom1, 13, 1, 0x04, kFailNotice, -1},
    {"cboCom1Stat", kTabCom1, 13, 1, 0x02, kCallStatus, -1},
    {"cboCom1Tyaku", kTabCom1, 10, 1, 0x80, kIncoming, -1},
};

constexpr ListItem kTlsVersions[] = {{"TLS1.2", 8}, {"TLS1.0", 14}, {"SSL3.0", 15}};
constexpr ListItem kClientAuth[] = {{"する", -1}, {"しない", 0}};

std::int32_t ReadImage(const SetupSlotRecord& rec, int offset, int width) {
  return width == 2 ? GetWordComData(rec, offset) : GetByteComData(rec, offset);
}

void WriteImage(SetupSlotRecord& rec, int offset, int width, std::int32_t value) {
  // Ranges and item values of the one-byte rows stay within 0 to 255, so the cast loses nothing.
  if (width == 2) SetWordComData(rec, offset, value);
  else SetByteComData(rec, offset, static_cast<std::uint8_t>(value));
}

int IndexOfValue(std::span<const ListItem> items, std::int32_t value, int unmatched) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].value == value) return static_cast<int>(i);
  return unmatched;
}

}  // namespace

std::span<const BoxField> Boxes() { return kBoxes; }

const BoxField* FindBox(std::string_view control) {
  for (const BoxField& f : kBoxes)
    if (f.control == control) return &f;
  return nullptr;
}

std::int32_t TypedValue(std::string_view typed, std::int32_t lo, std::int32_t hi) {
  // Too large for 32 bits is above every range.
  const std::int64_t v = WholeNumber(typed).value_or(hi);
  // Clamped as 64 bits before narrowing. For a range of 1 to 4096, 5000 gives 4096 and 0 gives 1.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, lo, hi));
}

Stored StoreBox(SetupSlotRecord& rec, const BoxField& f, std::string_view typed) {
  // Only the lone letter counts; "A1" is read as a number.
  if (f.letterA && (typed == "A" || typed == "a")) {
    WriteImage(rec, f.offset, f.width, 0);
    return Stored::Unmarked;
  }
  WriteImage(rec, f.offset, f.width, TypedValue(typed, f.lo, f.hi));
  return Stored::Marked;
}

std::string BoxText(const SetupSlotRecord& rec, const BoxField& f) {
  const std::int32_t v = ReadImage(rec, f.offset, f.width);
  // In a row whose zero text is "60", a stored 0 and a stored 60 look the same.
  if (v == 0 && !f.zeroText.empty()) return std::string(f.zeroText);
  return std::to_string(v);
}

std::span<const ListField> Lists() { return kLists; }

const ListField* FindList(std::string_view control) {
  for (const ListField& f : kLists)
    if (f.control == control) return &f;
  return nullptr;
}

int ListIndexOf(const SetupSlotRecord& rec, const ListField& f) {
  std::int32_t v = ReadImage(rec, f.offset, f.width);
  // Drops the bits of other lists before the lookup: 0x86 under mask 0x04 becomes 0x04, the first
  // item of cboCom1Sense.
  if (f.mask != 0) v &= f.mask;
  return IndexOfValue(f.items, v, f.unmatched);
}

bool StoreList(SetupSlotRecord& rec, const ListField& f, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= f.items.size()) return false;
  const std::int32_t value = f.items[static_cast<std::size_t>(index)].value;
  if (f.mask == 0) {
    WriteImage(rec, f.offset, f.width, value);
    return true;
  }
  for (int ch = 0; ch < kSetupChannelCount; ++ch) {
    auto img = rec.ChImage(ch);
    auto& b = img[static_cast<std::size_t>(f.offset)];
    // Each image is changed from its own byte, so other bits that differ between channels survive.
    // With cboCom1NG set to item 0, 0x06 becomes 0x02: bit 0x04 clears and the call-status bit
    // stays.
    b = static_cast<std::uint8_t>((b & ~f.mask) | (value & f.mask));
  }
  return true;
}

std::span<const ListItem> TlsVersionItems() { return kTlsVersions; }
std::span<const ListItem> ClientAuthItems() { return kClientAuth; }

int TlsVersionIndex(const ZtlsExtRecord& r) { return IndexOfValue(kTlsVersions, r.TlsVersion, -1); }
// Any non-zero value counts as set, so no stored value leaves the list without an item.
int ClientAuthIndex(const ZtlsExtRecord& r) { return r.ClientAuth != 0 ? 0 : 1; }

bool StoreTlsVersion(ZtlsExtRecord& r, int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kTlsVersions))) return false;
  r.TlsVersion = static_cast<std::uint8_t>(kTlsVersions[static_cast<std::size_t>(index)].value);
  return true;
}

bool StoreClientAuth(ZtlsExtRecord& r, int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kClientAuth))) return false;
  r.ClientAuth = static_cast<std::int16_t>(index == 0 ? -1 : 0);
  return true;
}

std::int32_t CheckSetupCom1(const SetupSlotRecord& rec) {
  // Both failures give the same code, so the result does not tell which field is wrong.
  if (IndexOfValue(kMaxTextLens, GetWordComData(rec, kOffMaxTextLen), -1) < 0) return kCodeCom1Invalid;
  if (IndexOfValue(kLan1Modes, GetByteComData(rec, kOffLan1Nego), -1) < 0) return kCodeCom1Invalid;
  return 0;
}

// Client authentication needs no check here, because ClientAuthIndex finds an item for every
// value.
std::int32_t CheckSetupCom2(const ZtlsExtRecord& r) {
  return TlsVersionIndex(r) < 0 ? kCodeCom2Invalid : 0;
}

}  // namespace kiptel::zgtls

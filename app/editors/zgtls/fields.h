// The fields of the Zengin TLS editor that live in a slot's channel images
// and in the TLS record's first two fields: the boxes and lists of the
// network (1) additions (connections, syslog), the TLS connection sheet
// "通信(1)" and the proxy of "通信(2)", and the two checks of the window.
//
// Principles of operation
//   Every channel-image field of a Zengin TLS slot holds for the whole slot:
//   it is written into all four channel images and read from the first
//   (SetByteComData / GetWordComData of app/zgpkg/record.h). A text box is a
//   row of `BoxField`: the typed text is read as a decimal number (its
//   leading number, 0 when it has none), rounded halves to even, then forced
//   into the row's range; nothing is ever refused. A list is a row of
//   `ListField`: item i stands for a stored value; a bit list changes only
//   its bits of a byte that other sheets share, in each image's own byte.
//
//   The window reaches its controls by the object names of the rows
//   ("<array>_<index>" for an item of a control array). List texts are UTF-8
//   (the window's); record texts and printouts are CP932. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/editors/zgtls/frame.h"
#include "app/setupdata/record.h"
#include "app/zgpkg/record.h"

namespace kiptel::zgtls {

// ---- text boxes --------------------------------------------------------------

struct BoxField {
  std::string_view control;   // object name
  int tab;                    // the tab the box stands on
  int offset;                 // channel-image offset
  int width;                  // 1 or 2 bytes (2: low byte first)
  std::int32_t lo;
  std::int32_t hi;
  std::string_view zeroText;  // shown for a stored 0 ("": the number)
  bool letterA = false;       // "A" or "a" alone stores 0 without marking the slot
};

// Every channel-image box of the window.
std::span<const BoxField> Boxes();
// The row of a box; null for another name.
const BoxField* FindBox(std::string_view control);

// What a change of a box did.
enum class Stored { Nothing, Marked, Unmarked };
// A change of box `f` to `typed` (CP932): the value into all four images.
// `Unmarked` for the letter "A" of a timer, whose 0 does not mark the slot.
Stored StoreBox(SetupSlotRecord& rec, const BoxField& f, std::string_view typed);
// The text box `f` shows for the record.
std::string BoxText(const SetupSlotRecord& rec, const BoxField& f);
// The typed text as the boxes read it: the leading decimal number rounded
// halves to even and forced into [lo, hi].
std::int32_t TypedValue(std::string_view typed, std::int32_t lo, std::int32_t hi);

// ---- lists ---------------------------------------------------------------------

struct ListItem {
  std::string_view text;  // UTF-8
  std::int32_t value;
};

struct ListField {
  std::string_view control;
  int tab;
  int offset;                // channel-image offset
  int width;                 // 1 or 2 bytes
  std::uint8_t mask;         // non-zero: the list owns only these bits of the byte
  std::span<const ListItem> items;
  int unmatched;             // the item shown for a value no item has (-1: none)
  bool redisplay = false;    // the sheet is shown again after a choice
};

std::span<const ListField> Lists();
const ListField* FindList(std::string_view control);
// The item a list shows for the record (-1: none).
int ListIndexOf(const SetupSlotRecord& rec, const ListField& f);
// A choice of item `index`: its value into all four images (a bit list into
// each image's own byte). False when `index` is no item.
bool StoreList(SetupSlotRecord& rec, const ListField& f, int index);

// ---- the TLS record's lists (tab 3) -------------------------------------------------

// "cboTLSv": TLS1.2 (8), TLS1.0 (14), SSL3.0 (15).
std::span<const ListItem> TlsVersionItems();
// "cboClientAuth": "する" (-1), "しない" (0).
std::span<const ListItem> ClientAuthItems();
int TlsVersionIndex(const ZtlsExtRecord& r);   // -1 for a version no item has
int ClientAuthIndex(const ZtlsExtRecord& r);   // 0 when set, else 1
bool StoreTlsVersion(ZtlsExtRecord& r, int index);
bool StoreClientAuth(ZtlsExtRecord& r, int index);

// ---- checks --------------------------------------------------------------------

// CheckSetupCom1: the maximum text length (word 80) and the LAN1 mode (byte
// 524) must be values of their lists; else 200020.
std::int32_t CheckSetupCom1(const SetupSlotRecord& rec);
// CheckSetupCom2: the TLS version must be one of the list's; else 200021.
std::int32_t CheckSetupCom2(const ZtlsExtRecord& r);

inline constexpr std::int32_t kCodeCom1Invalid = 200020;
inline constexpr std::int32_t kCodeCom2Invalid = 200021;

// Channel-image offsets named by other parts of the editor.
inline constexpr int kOffMaxTextLen = 80;
inline constexpr int kOffLan1Nego = 524;
inline constexpr int kOffProxyIp = 568;
inline constexpr int kOffProxyPort = 572;

}  // namespace kiptel::zgtls

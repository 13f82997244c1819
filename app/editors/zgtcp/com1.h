// Connection sheet "通信(1)" of the Zengin TCP/IP editor: the representative
// and individual IP addresses, the Zengin TCP server port, continuous receive
// count and maximum text length per channel, the timers, the connection
// switches and the device-level authentication (direction, unit, KOB ID and
// KOB password).
//
// Principles of operation
//   Every value lives in the slot's channel images, except the authentication
//   unit, which is the package file version of the slot's ZtcpExtRecord
//   (1 "ｽﾛｯﾄ毎", 3 "接続先毎"). A slot-wide value goes into all four images
//   and is shown from image 0; a per-channel value lives in its channel's
//   image (CH1 image 0 to CH4 image 3).
//
//   The numeric boxes are rows of a const table (`FindCom1Number`): a typed
//   text is read as its leading decimal number, rounded, forced into the
//   row's range and stored at once; nothing is refused and nothing is said.
//   The four wait timers take the letter "A" alone as the stored 0 ("use the
//   board's default"), which they show as their default text. The lists are
//   rows of another (`FindCom1List`). The window reads `Com1Display` to fill the sheet.
//
//   Texts are CP932. No Qt.
#pragma once

#include "app/editors/zgtcp/common.h"
#include "app/zgpkg/record.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kiptel::zgtcp {

// Bytes of the channel images edited by this sheet.
inline constexpr std::size_t kOffSense = 2;          // bit 0x04
inline constexpr std::size_t kOffIncoming = 10;      // bit 0x80
inline constexpr std::size_t kOffNotice = 13;        // bits 0x04 and 0x02
inline constexpr std::size_t kOffTextLen = 80;       // 16-bit, per channel
inline constexpr std::size_t kOffDai = 128;
inline constexpr std::size_t kOffKobetu = 132;       // per channel
inline constexpr std::size_t kOffRecvCnt = 136;      // per channel
inline constexpr std::size_t kOffServerPort = 137;   // 16-bit, per channel
inline constexpr std::size_t kOffConnect = 145;
inline constexpr std::size_t kOffDai2 = 148;
inline constexpr std::size_t kOffDirection = 160;
inline constexpr std::size_t kOffKobId = 161;
inline constexpr std::size_t kOffKobPass = 191;
inline constexpr std::size_t kKobFieldSize = 30;

// A numeric box of the sheet.
struct Com1Number {
  std::string_view control;  // object name ("<array>_<index>" for array members)
  std::size_t offset;
  int width;                 // 1 or 2 bytes, low byte first
  std::int32_t lo;
  std::int32_t hi;
  int channel;               // -1: all four images, shown from image 0
  std::string_view zeroText; // shown for a stored 0 (empty: "0")
  bool letterA;              // "A" alone stores 0
  bool address;              // an address octet: an edit ends SlotIpFromTable
};
const Com1Number* FindCom1Number(std::string_view control);

// What storing a typed text did.
enum class Com1Stored { Nothing, Stored, StoredDefault };
// Stores the text typed into the box of `n` (CP932). StoredDefault: the
// letter "A" stored 0.
Com1Stored StoreCom1Number(SetupSlotRecord& rec, const Com1Number& n, std::string_view text);
// The text the box shows for the record.
std::string Com1NumberText(const SetupSlotRecord& rec, const Com1Number& n);

// The lists of the sheet.
enum class Com1List { TextLen, Sense, Connect, Notice, Status, Incoming, Direction, Unit };
struct Com1ListRow {
  std::string_view control;
  Com1List kind;
  int channel;  // TextLen: the channel; else -1
  std::span<const std::string_view> items;  // UTF-8
};
const Com1ListRow* FindCom1List(std::string_view control);
// The item a list shows for the slot (-1 none).
int Com1ListIndex(const SetupSlotRecord& rec, const ZtcpExtRecord& ext, const Com1ListRow& row);
// Stores the choice `index` of a list. Direction "単方向" also empties the
// authentication user IDs and passwords of every outgoing remote entry; unit
// "ｽﾛｯﾄ毎" empties their KOB IDs and KOB passwords. False when nothing was
// stored (no item).
bool StoreCom1List(SetupSlotRecord& rec, ZtcpExtRecord& ext, const Com1ListRow& row, int index);

// The text typed into the KOB ID or KOB password box (CP932): the field of
// 30 bytes zeroed, then at most its first 30 bytes, in all four images.
void StoreKobText(SetupSlotRecord& rec, bool password, std::string_view text);
std::string KobText(const SetupSlotRecord& rec, bool password);

// Authentication rules of a display (DispCom1Inp steps 7 and 11).
struct Com1AuthView {
  bool listsEnabled = false;     // direction and unit lists
  bool boxesEnabled = false;     // KOB ID and password boxes and their labels
  bool boxesEmptied = false;     // the boxes show nothing
};
// `locked`: the package's access-controlled states (4, 5). With one-way
// authentication per destination the stored per-slot KOB ID and password are
// zeroed (rule 11b).
Com1AuthView Com1Authentication(SetupSlotRecord& rec, const ZtcpExtRecord& ext, bool locked);

}  // namespace kiptel::zgtcp

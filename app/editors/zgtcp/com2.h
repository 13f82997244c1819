// Line and modem sheet "通信(2)" of the Zengin TCP/IP editor: per channel the
// line speed, stop bits, dialling, modem or TA, the two AT command texts, the
// response timer, the retry count, the trace size, the own phone number and
// the sub-address; for the whole slot the board type.
//
// Principles of operation
//   The grid has eleven rows (1 to 11; row 0 the headings) and one column per
//   channel, drawn from the channel's image (`Com2Column`); the edit controls
//   show the chosen channel's column (`Com2Inputs`). Drawing a column puts an
//   invalid speed code right in the image (`NormalizeSpeed`); the caller marks
//   the slot modified when it did. The board type (byte 369 of every image,
//   read from CH1) decides which rows and controls apply: the phone rows only
//   on HTU (INS direct), the modem/TA choice only on HCU.
//
//   Choosing the board type or switching a channel between modem and TA
//   copies the two AT command texts of the matching default image
//   (ZtcpHcuDefTable / ZtcpHtuDefTable of the definition files).
//
//   Texts are CP932. No Qt.
#pragma once

#include "app/editors/zgtcp/common.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace kiptel::zgtcp {

inline constexpr int kCom2Rows = 11;
inline constexpr std::size_t kOffSpeed = 15;
inline constexpr std::size_t kOffModem = 16;     // bit 1: TA; bit 0 set by every change
inline constexpr std::size_t kOffDial = 17;      // bits 2-3; bit 5 set by every change
inline constexpr std::size_t kOffTraceSize = 84; // 16-bit
inline constexpr std::size_t kOffStopBits = 102; // bits 2-3
inline constexpr std::size_t kOffAtMain = 256;
inline constexpr std::size_t kOffAtExt = 288;
inline constexpr std::size_t kAtFieldSize = 32;
inline constexpr std::size_t kAtTextMax = 30;
inline constexpr std::size_t kOffRespTimer = 320;
inline constexpr std::size_t kOffRetries = 321;
inline constexpr std::size_t kOffPhone = 27;     // 16 bytes, at most 15 digits
inline constexpr std::size_t kOffSubAddr = 43;   // 20 bytes, at most 19 digits
inline constexpr std::size_t kOffBoard = 369;

enum BoardType : int { kBoardHcu = 9, kBoardHmu = 10, kBoardHtu = 11 };

// If_check_ZGTCP: the board type from CH1's byte 369 (9 for every other value).
int BoardOf(ConstImage ch1);
// The option button (OptType index) of a board type: 0 HCU, 1 HTU, 2 HMU.
int BoardOption(int board);

// Row captions 1..11 and the channel headings (UTF-8).
std::string_view Com2RowHeading(int row);
// The five speed texts of the speed list ("9600" ... "115.2k").
std::span<const std::string_view> SpeedList();
// The items of list box `box` 0..3 (speed, stop bits, dialling, modem/TA).
std::span<const std::string_view> Com2ListItems(int box);

// Puts an invalid speed code of the image right: a code other than 9, 11,
// 12, 32, 33, 35, 36 becomes 33; on HTU 12 and 35 become 36. True when the
// byte changed.
bool NormalizeSpeed(Image img, int board);
// CheckSetupCom2: in each channel image of the record a code other than 9,
// 11, 12, 32, 33, 35, 36 becomes 33. True when a byte changed.
bool CheckSetupCom2(SetupSlotRecord& rec);
// The texts of column rows 1..11 (index 0 = row 1) of a channel image as the
// grid shows them; rows 10 and 11 only on HTU (else empty).
std::array<std::string, kCom2Rows> Com2Column(ConstImage img, int board);

// The edit controls of the chosen channel, from its grid column.
struct Com2Inputs {
  std::array<int, 4> lists{-1, -1, -1, -1};  // cboCom2Data(0..3): entry equal to the cell, -1 none
  std::array<std::string, 2> at;            // txtCom2Data(0..1)
  std::array<std::string, 3> other;         // txtCom2DataOther(0..2)
  std::array<std::string, 2> phone;         // txtCom2DataHTU(0..1)
};
Com2Inputs Com2InputsOf(const std::array<std::string, kCom2Rows>& column);

// Which controls the board type enables.
struct Com2Enabling {
  bool phone = false;    // lblComData(2), (3) and txtCom2DataHTU(0), (1)
  bool modemTa = false;  // cboCom2Data(3)
};
Com2Enabling Com2EnablingOf(int board);

// A choice in list box `box` (0..3) as item `index` of the channel image.
void ApplyCom2Choice(Image img, int box, int index, ConstImage defHcu, ConstImage defHtu);
// A typed AT text (box 0 main, 1 extended; CP932): the field zeroed, at most
// 30 bytes (cut also inside a double-byte character), then CR LF.
void StoreAtText(Image img, int box, std::string_view cp932);
// The AT text of a field: its bytes up to a CR LF pair or a zero byte, at
// most 30.
std::string AtText(ConstImage img, int box);
// A typed maintenance value (box 0 response timer, 1 retries, 2 trace size)
// forced into its range and stored; the stored value as text.
std::string StoreMaintenance(Image img, int box, std::string_view text);
// A typed phone number (box 0) or sub-address (box 1): only its single-byte
// digits are kept, stored at most 15 / 19; the kept text (for the box).
std::string StorePhone(Image img, int box, std::string_view cp932);
// The board type chosen with option button `option` (0 HCU, 1 HTU, 2 HMU)
// into all four images of the record.
void ApplyBoardType(SetupSlotRecord& rec, int option, ConstImage defHcu, ConstImage defHtu);

}  // namespace kiptel::zgtcp

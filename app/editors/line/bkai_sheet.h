// The "B改半二重" communication sheets "通信(1)" (connection and telegram
// items), "通信(2)" (timers) and "通信(3)" (retry counters): item tables,
// the connection-kind presets, timer and counter defaults, the timer units,
// the sheet checks and the printed sections. No Qt.
#pragma once

#include "app/editors/line/items.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel::bkai {

// Grid rows of sheet `sheet` (1..3) in grid order: 16, 8 and 4 items.
std::span<const line::LineItem> ComItems(int sheet);
// The frame labels and text-box lengths, row for row.
std::span<const line::ItemLabel> ComLabels(int sheet);

// Rows of "通信(1)" with a cascade.
inline constexpr int kRowKind = 1;
inline constexpr int kRowSpeed = 2;
inline constexpr int kRowStation = 3;
inline constexpr int kRowAckNak = 13;
inline constexpr int kRowBlockCount = 10;
inline constexpr int kRowDeblocking = 15;
inline constexpr int kOtherKind = 5;  // list entry "その他"
inline constexpr std::size_t kOffKind = 371;

// A choice in row `row` (1-based) of "通信(1)" other than the connection
// kind, with its cascades: the speed also sets bit 4 of byte 221 for
// "19.2K" and, like the station type, rewrites the timer and counter
// defaults; a receive blocking count of 2 or more sets the blocking length
// to 2048; send deblocking "有" puts in the kind's send block length. False
// when nothing was stored.
bool StoreChoice(int row, line::Image img, int position);

// The send block length that switching send deblocking on puts in.
int DeblockLength(int kindIndex);

// Timer bytes (in grid order) and counter bytes.
inline constexpr std::array<std::uint16_t, 8> kTimerBytes = {122, 110, 113, 116, 111, 112, 123, 125};
inline constexpr std::array<std::uint16_t, 4> kCounterBytes = {128, 127, 130, 131};

// Timer defaults by kind, speed and station type; nothing for kinds 0, >5.
bool SetTimerDefault(line::Image img);
// Counter defaults 1, 7, 4, 6 for kinds 1..5.
bool SetCounterDefault(line::Image img);

// The timers of "通信(2)" with a unit pair: timer row (1-based) of pair
// 0..6 ("OptTim0".."OptTim6"); row 6 (TM2) has none.
int PairRow(int pair);

// A unit change of the timer in `row`: bit 7 becomes the unit (`fifths` for
// 0.2 s), then the time the box shows (`boxText`, seconds) is stored again in
// the new unit when that unit can express it. True when it cannot: the timer
// is then one unit of the new kind and the window tells the user
// (UnitResetMessage).
bool ChangeUnit(int row, line::Image img, bool fifths, std::string_view boxText);
// "設定単位が変更されました。" CR LF, the timer's name and
// "は初期値がセットされます。" (CP932).
std::string UnitResetMessage(int pair);

// Result code of a failed sheet check.
inline constexpr std::int32_t kErrBadValue = 20003;
// The check of sheet 1..3 over the channels the slot shows (CH1 only on slot
// 0, CH1 and CH2 on model kind 3); 0 when not loaded.
std::int32_t CheckCom(int sheet, std::span<const line::ConstImage> images, bool loaded, int slot, int modelKind);

inline constexpr std::string_view kCaption = "ｾｯﾄｱｯﾌﾟ情報(B改半二重)";
inline constexpr std::string_view kReadSourceLabel = "読込元：";

line::Grid ComGrid(int sheet, std::span<const line::ConstImage> images, int slot, int modelKind);

// A printed communication section of sheet 1..3: a column is as wide as its
// longest cell + 1.
std::vector<std::string> PrintComSection(int sheet, const line::Grid& grid, std::string_view slotName,
                                         std::string_view readSource);

enum class PrintStep : std::uint8_t { UserInfo, Net, PageStart, Net2, Com1, Com2, Com3, Snmp, Sntp };
std::vector<PrintStep> PrintPlan(bool paramMode, int sntpSnmpMode);
inline constexpr int kPrintProgressSteps = 8;

}  // namespace kiptel::bkai

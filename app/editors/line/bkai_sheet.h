// The "B改半二重" communication sheets "通信(1)" (connection and telegram
// items), "通信(2)" (timers) and "通信(3)" (retry counters): their table
// (items, checks, printed sections) and the rules a table cannot say: the
// choices that cascade, the timer and counter defaults and the timer units.
// No Qt.
#pragma once

#include "app/editors/line/comsheets.h"

#include <array>
#include <string>

namespace kiptel::bkai {

// The three sheets (16, 8 and 4 rows). Their checks look at the channels the
// slot shows (CH1 only on slot 0, CH1 and CH2 on model kind 3); sections
// print each column as wide as its longest cell + 1.
extern const line::ComSheets kSheets;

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

}  // namespace kiptel::bkai

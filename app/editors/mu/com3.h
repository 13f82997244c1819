// Communication sheet (3) "通信(3)": the timers and retry counters of each
// channel of an asynchronous slot. Every keystroke is encoded into the image
// at once, forced into the row's range (no message); the sheet's check
// always passes.
//
//   row  text box (max)  bytes     unit / encoding                 stored
//   1    0 (5)           76, 77    seconds, 16-bit LE; "A" = 0     1..65535
//   2    1 (4)           241       0.1 s in bits 0-5, bits 6-7 set  C1..FF; "A" = FF
//   3    2 (5)           242       0.5 s                            1..254; "A" = 255
//   4    3 (5)           243       0.5 s                            1..254; "A" = 255
//   5    4 (3)           112       seconds                          1..255
//   6    5 (4)           225       0.1 s, the whole byte            0..15
//   7    6 (3)           246       count                            0..254
//   8    7 (3)           247       count                            0..254
//
// Whole numbers are rounded halves to even; times are counted in whole
// tenths of a second (the rest cut off), then in whole units of the row
// (0.7 s and 0.99 s in 0.5 s units are 1).
#pragma once

#include "app/editors/mu/common.h"

#include <span>

namespace kiptel::mu {

inline constexpr int kCom3Rows = 8;

std::string_view Com3Corner();
std::string_view Com3ChannelHeading(int ch);
std::string_view Com3RowHeading(int row);  // 1..8
std::string_view Com3Label(int box);       // 0..7, the input controls' labels
int Com3TextMaxLength(int box);

// Cell text of row 1..8 (CP932).
std::string Com3CellText(int row, ConstImage img);
// Typed text of box 0..7 (row box + 1) into the image.
void StoreCom3Text(Image img, int box, std::string_view cp932);

// Enabling of the eight boxes by the channel's line mode.
std::array<bool, kCom3Rows> Com3Enabling(ConstImage img);

}  // namespace kiptel::mu

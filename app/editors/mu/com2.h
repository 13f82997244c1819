// Communication sheet (2) "通信(2)": the character-level framing of each
// channel of an asynchronous slot: control codes, send and receive
// delimiters, substitute characters, error control, flow control,
// time-delimited input, message length and receive-error handling.
//
// Principles of operation
//   The grid has 14 data rows and one column per channel. Seventeen text
//   boxes (hexadecimal bytes, the four-digit ACK and NAK, the decimal message
//   length) and seven list boxes edit the chosen channel's image; the
//   functions here store an edit, the window then runs CheckParity, marks the
//   slot modified and (for lists) redraws the column. A channel's line mode
//   (3 to 6, or other) decides which boxes are open and how the time-
//   delimited input is kept. The validation is `CheckSetupCom2`.
#pragma once

#include "app/editors/mu/common.h"

#include <optional>
#include <span>

namespace kiptel::mu {

inline constexpr int kCom2Rows = 14;
inline constexpr int kCom2Texts = 17;  // txtComDataMu2(0..16)
inline constexpr int kCom2Lists = 7;   // cboComDataMu2(0..6)

std::string_view Com2Corner();
std::string_view Com2ChannelHeading(int ch);
std::string_view Com2RowHeading(int row);  // 1..14 (row 11 has an empty heading)
std::span<const std::string_view> Com2ListItems(int box);
// Grid row of list box `box`.
int Com2ListRow(int box);
// Maximum length of text box `box` (4 for the ACK, NAK and message length).
int Com2TextMaxLength(int box);

// Cell text of row 1..14 (CP932); nullopt for row 7 in a line mode other
// than 3 to 6, whose cell is left as it is.
std::optional<std::string> Com2CellText(int row, ConstImage img);

// The texts of the 17 text boxes and the items of the 7 list boxes taken
// from a channel column (cells 1..14, trimmed): fields of the "."-separated
// rows left to right (a box without a field keeps its text: nullopt); a list
// box selects the item equal to its cell (-1 none).
struct Com2Inputs {
  std::array<std::optional<std::string>, kCom2Texts> texts;
  std::array<int, kCom2Lists> lists{};
};
Com2Inputs Com2InputsFromColumn(std::span<const std::string> column);

// Enabling of the boxes by line mode: nullopt leaves a group as it is (line
// modes other than 3 to 6).
struct Com2Enabled {
  std::optional<bool> controlCodes;  // text boxes 0 to 4
  std::optional<bool> delimiters1;   // text boxes 8 to 11
  std::optional<bool> delimiters2;   // text boxes 12 to 15
  bool flowControl = true;           // list box 2
};
Com2Enabled Com2Enabling(ConstImage img);

// A list choice; false when the index is outside the list.
bool ApplyCom2Choice(Image img, int box, int index);
// A typed text (CP932) of text box `box`.
void StoreCom2Text(Image img, int box, std::string_view cp932);
// The grid rows rebuilt from the boxes while typing: row 1 (boxes 0-1), 2
// (2-4), 4 (5-6), 10 (8-11), 11 (12-15): the texts joined with ".", an empty
// box giving one blank. nullopt for any other row.
std::optional<std::string> Com2JoinedRow(int row, std::span<const std::string> boxTexts);

// Bits 0-3 of byte 232: the number of receive delimiters in use (pairs with
// 2-byte delimiters); filler (data bits all zero, `DelimiterInUse`) never
// counts.
void RecountDelimiters(Image img);

// 0, or 200028 for the first asynchronous channel (channel 0 only on slot
// 0) whose error control is not 0, 3, 4, 5 or 6.
std::int32_t CheckSetupCom2(std::span<const ConstImage> images, int slot);

}  // namespace kiptel::mu

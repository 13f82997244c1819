// Communication sheet (1) "通信(1)": the line settings of each channel of an
// asynchronous slot: message format, speed, character format, duplex, line,
// public-line calling, control-line monitoring, RTS control, dialling, the two
// AT-modem command texts, header, incoming-call control and input-
// confirmation sense.
//
// Principles of operation
//   The grid has 16 rows (1 to 16 below; row 0 holds the headings) and one
//   column per channel; each row shows bits of the channel image as the
//   texts of its list, or an AT text. A choice in list box `box` (0 to 13)
//   or a typed AT text (box 0 main, 1 extended) is written into the image at
//   once by the functions here; the window then runs CheckParity, redraws
//   the column and marks the slot modified. The message-format choice reloads
//   the channel from the definition file, which the window does
//   (`Com1Choice::format`). The validation is `CheckSetupCom1`.
#pragma once

#include "app/editors/mu/common.h"

#include <optional>
#include <span>

namespace kiptel::mu {

inline constexpr int kCom1Rows = 16;       // data rows of the grid
inline constexpr int kCom1Lists = 14;      // cboComDataMu(0..13)
inline constexpr int kCom1Texts = 2;       // txtComDataMu(0..1)
inline constexpr std::size_t kAtMainField = 256;
inline constexpr std::size_t kAtExtField = 288;
inline constexpr std::size_t kAtFieldSize = 32;

// Grid format string of "通信(1)": headings of row 0 and column 0 (UTF-8).
std::string_view Com1Corner();
std::string_view Com1ChannelHeading(int ch);  // 0..3
std::string_view Com1RowHeading(int row);     // 1..16
// The grid row of list box `box` (0..13) and of AT text box `text` (0..1).
int Com1ListRow(int box);
int Com1TextRow(int text);
// The items of list box `box` (UTF-8).
std::span<const std::string_view> Com1ListItems(int box);

// The cell text of row 1..16 for a channel image (CP932).
std::string Com1CellText(int row, ConstImage img);

// An AT text field as the grid shows it: its bytes up to the first CR LF or
// NUL, at most 30 (CP932).
std::string AtFieldText(ConstImage img, std::size_t field);

// Enabling of the input controls for the chosen channel.
struct Com1Enabled {
  std::array<bool, kCom1Lists> lists{};
  std::array<bool, kCom1Texts> texts{};
  bool flowControl = true;  // list box 2 of sheet (2)
};
Com1Enabled Com1Enabling(ConstImage img);

// A list choice on channel image `img`: `format` is set when the message
// format (box 0, item 0 to 3) is to be reloaded from the definition file;
// `incomingReset` when box 12 was set back to "なし" by the line choice.
struct Com1Choice {
  bool handled = false;
  std::optional<int> format;
  bool incomingReset = false;
};
Com1Choice ApplyCom1Choice(Image img, int box, int index);

// A typed AT text (CP932) of box 0 (main) or 1 (extended): stored cut to 30
// bytes, then CR LF, the rest of the field zero; the main text's "S0="
// digit sets the incoming-call control of an asynchronous channel.
void StoreAtText(Image img, int box, std::string_view cp932);

// CheckSetupCom1 over the channel images of a loaded slot (channel 0 only
// on slot 0): 0, 200018 (speed groups differ), or the first item error of an
// asynchronous channel (200032 to 200036, 200025).
std::int32_t CheckSetupCom1(std::span<const ConstImage> images, int slot);

}  // namespace kiptel::mu

// BSC editor: the item rows of the communication (1) and (2) sheets.
//
// Principles of operation
//   Each sheet is a grid of items (rows) by channels (columns) over the four
//   channel images, plus one input control per item for the channel being
//   edited. The rows are const tables (`BscRow`): caption, where the value
//   lives, and for list items the item texts with the stored value of each.
//   `CellText` turns a stored value into the text of a grid cell (the empty
//   text for a value outside the encoding); the Write functions store a
//   choice or a typed text with the sheet's side effects and tell the window
//   what is left for it (messages, cascades, the record-flag default).
//
//   Texts are CP932. No Qt.
#pragma once

#include "app/editors/bsc/line.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kiptel::bsc {

enum class RowKind : std::uint8_t {
  List,        // (byte & mask) == values[i] shows items[i]
  Protocol,    // line mode of the image: "全銀", "JCA", "BSC", "その他"
  Speed,       // speed code text
  HighNibble,  // decimal of bits 4-7
  LowNibble,   // decimal of bits 0-3
  Hex2,        // two upper-case hexadecimal digits
  Counted,     // count byte at `offset`, characters from offset + 1
  Word16,      // offset low byte, offset + 1 high byte, decimal
  RsDelay,     // b below 128: b ms, else (b - 128) x 10 ms
};

struct BscRow {
  const char* caption;
  RowKind kind;
  std::size_t offset;
  std::uint8_t mask;
  int itemCount;
  std::array<const char*, 4> items;
  std::array<std::uint8_t, 4> values;
};

// Rows 1..13 of the communication (1) grid (element i = row i + 1 = list i).
std::span<const BscRow> Com1Rows();
// Rows 1..22 of the communication (2) grid.
std::span<const BscRow> Com2Rows();
// Communication (2) row of list j (0..13) and of text box i (0..7).
int Com2ListRow(int list);
int Com2TextRow(int box);
// Maximum lengths of the communication (2) text boxes.
inline constexpr std::array<int, 8> kCom2TextMaxLen{2, 2, 2, 32, 40, 4, 2, 4};

// The cell text of a row for channel ch.
std::string CellText(const BscRow& row, const BscChannels& chs, int ch);
// The communication (2) cell: as CellText, but the circuit-monitoring row
// stays empty unless KIoffCheck holds for the channel.
std::string Com2CellText(int rowIndex, const BscChannels& chs, int ch);
// Stores item k of a List row (other bits kept); false for k outside the items.
bool WriteListItem(const BscRow& row, BscChannels& chs, int ch, int k);

// ---- communication (1) ----------------------------------------------------------

// Messages the window shows for an item choice.
enum class SheetMsg : std::uint8_t {
  None,
  SpeedRefused,      // "適用範囲外の通信速度です。"
  HeaderPowerOnOff,  // "ヘッダーをなしに変更した為" CR LF "PowerON通知が強制的になしに変更されました。"
  ProtocolRefused,   // "通信(1)の項目で設定値が不正です。"
  CannotSelect,      // "現在の設定条件では選択出来ません。"
};
std::string SheetMsgText(SheetMsg msg);

struct Com1Env {
  std::int16_t lineType = kLineV25bis;  // option kind of the slot
  std::int16_t modelKind = 1;
  bool insSelected = false;             // the INS-direct option is on
};

struct WriteOutcome {
  SheetMsg msg = SheetMsg::None;
  bool written = false;       // the record changed (redraw, mark the slot)
  bool flagDefault = false;   // run the record-flag default for the channel
};

// Speed code of list index k of the speed list (INS direct: by text).
std::uint8_t Com1SpeedCode(bool insSelected, int k);

// Writes choice k of list `index` (1..12; the protocol list 0 reloads the
// channel and is the window's) for channel ch. Leased line also takes the
// call-status and incoming-control items back for a BSC-family channel.
WriteOutcome WriteCom1Item(BscChannels& chs, int ch, int index, int k, const Com1Env& env);

// The enabled states of the 13 lists for channel ch.
std::array<bool, 13> Com1Enabled(const BscChannels& chs, int ch, std::int16_t lineType);

// ---- communication (2) ----------------------------------------------------------

// Writes choice k of list `index` (0..13). For list 3 the new LPAD text is
// returned in `lpadText` (the window puts it into box 6, which stores it).
WriteOutcome WriteCom2Item(BscChannels& chs, int ch, int index, int k, std::string* lpadText);
// Stores the text of box `box` (0..7). `ebcdic` is whether the transmission
// code list shows "EBCDIC". Returns the text the box keeps (changed only for
// the digit boxes 3 and 4).
std::string WriteCom2Text(BscChannels& chs, int ch, int box, std::string_view text, bool ebcdic);

struct Com2Enabled {
  std::array<bool, 14> lists{};
  std::array<bool, 8> boxes{};
  bool clearCsMonitor = false;  // the CS-monitoring condition does not hold
};
Com2Enabled Com2EnabledFor(const BscChannels& chs, int ch, std::int16_t lineType);

}  // namespace kiptel::bsc

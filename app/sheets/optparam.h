// Rules of the option-parameter editor: the channel images of a slot shown
// and edited byte by byte in hexadecimal, one grid of 16 byte columns per
// channel.
//
// Principles of operation
//   A grid shows the first bytes of one channel image of the current slot:
//   64 rows (offsets 0x000..0x3FF) for every protocol but X.25, 143 rows
//   (0x000..0x8EF) for the X.25 protocol (SlotProtocol 3, protocol code 4).
//   An accepted entry is stored in the record at once and marks the slot in
//   Shell().OptionParamChanged; the write-back (`UpdateOptionPara`) stores
//   the grid texts again when the window leaves a slot or closes.
//
//   Rows and columns count from 1 for the data cells; row 0 is the heading.
//   Every index is checked against the grid and the record; a bad index is
//   ignored.
#pragma once

#include "app/setupdata/slot_state.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel {

inline constexpr int kOptColumns = 16;
inline constexpr int kOptRowsStd = 64;
inline constexpr int kOptRowsX25 = 143;
// Write-back of the X.25 protocol: bytes 0x000..0x8E7 of CH1.
inline constexpr std::size_t kOptX25WriteBack = 0x8E8;

// Data rows of the grids for a slot's SlotProtocol.
int OptionGridRows(std::int32_t slotProtocol);
// The last top row of the paging commands ("最終"): rows - 15.
int OptionLastTopRow(int rows);

// Heading texts: corner (three U+3000, CP932), " 00 ".." 0F ", "0000".."08E0".
std::string OptionCornerText();
std::string OptionColumnHeading(int column);
std::string OptionRowHeading(int row);
// "0012 = " for the cell.
std::string OptionAddrLabel(int row, int column);
// Offset of a data cell.
std::size_t OptionCellOffset(int row, int column);

// The cell texts of channel `ch` of `slot`, row by row (rows x 16, "" past
// the channel image). Empty when the slot holds no data.
std::vector<std::string> OptionGridTexts(const SetupState& st, int slot, int ch, int rows);

// Paging: the new top row (1-based) for "先頭", "前画面", "次画面", "最終".
enum class OptPage { Top, Up, Down, End };
int OptionPageTop(OptPage page, int topRow, int rows);

// The value of an entry: hexadecimal text (either case), at most FF; nullopt
// for anything else (the entry is ignored).
std::optional<std::uint8_t> OptionEntryValue(std::string_view text);
// Whether a typed character (`key`, its CP932 bytes) empties the entry box
// first: a character above '/' while the box already holds 2 or more
// characters. A full-width digit or letter counts as its ASCII form and as
// one character, as the user sees it: "１" then "Ｆ" leave "１Ｆ".
bool OptionKeyStartsNewValue(std::string_view key, std::string_view boxText);

// The question before a change: "アドレス 0012h の 05h を 07h に変更します。\r\nよろしいですか？";
// the entry in its ASCII form ("５" asks for 05h).
std::string OptionChangeQuestion(const std::string& addrLabel, std::uint8_t stored, std::string_view entered);

// Where the editor works: the record's slot and channel, and the cell.
struct OptionCell {
  int slot = 0;
  int ch = 0;
  int row = 1;
  int column = 1;
};

enum class OptionEntryResult {
  Ignored,    // not a hexadecimal byte, or no data: nothing changed
  Cancelled,  // the user declined the change: nothing changed
  Unchanged,  // the value was the stored one: the slot is marked changed
  Stored,     // stored; the cell is marked
};

// Applies an entry to a cell: asks through ctx.dialogs (OK/Cancel, title
// ctx.app.AppTitle) unless ServiceMode is set, stores the byte, and sets
// Shell().OptionParamChanged of the slot (also for an unchanged value).
OptionEntryResult ApplyOptionEntry(const SetupCtx& ctx, const OptionCell& cell, int rows, std::string_view text);

// The cell after an entry: the next column, the first column of the next
// row, or the same cell at the grid's end.
void AdvanceOptionCell(int& row, int& column, int rows);

// Stores the grid texts (rows x 16 per channel, as OptionGridTexts) of a
// loaded slot into its record: the X.25 protocol from CH1 only, bytes
// 0x000..0x8E7; otherwise each channel's bytes 0x000..0x3FF. A text that is
// no hexadecimal byte leaves its byte as it is.
void UpdateOptionPara(SetupState& st, int slot, std::int32_t slotProtocol,
                      const std::vector<std::vector<std::string>>& grids);

// Tabs that can be chosen: CH1 always; CH2..CH4 not for slot 0; CH2..CH4
// not for the X.25 protocol; CH3, CH4 not on the TQ-5130.
std::vector<bool> OptionTabsEnabled(int slot, std::int16_t modelKind, std::int32_t slotProtocol);

}  // namespace kiptel

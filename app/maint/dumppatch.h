// Memory dump and patch: the page held by the dump window, its notations,
// the page commands' address rules, the patch range, and the ".dmp" file.
//
// Principles of operation
//   One `DumpPage` of at most 2,048 bytes is held for the whole program. A
//   page read from the device never crosses a 64 KB segment boundary. The
//   ".dmp" file is text: up to 128 lines of 16 bytes, each
//     SSSS:AAAA 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F
//   ended by CR LF (the last line may hold fewer bytes). The reader accepts
//   exactly that layout (hex digits in either case) and refuses anything
//   else whole, so a refused file never changes the page.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/maint/view.h"
#include "app/services/device_api.h"
#include "app/services/filecause.h"
#include "platform/cp932.h"

namespace kiptel {

inline constexpr std::int32_t kDumpPageMax = 2048;
inline constexpr int kDumpGridRows = 129;  // heading + 128 rows of 16 bytes
inline constexpr int kDumpGridCols = 17;
inline constexpr int kDmpMaxLines = 128;
inline constexpr std::size_t kDmpFullLineLen = 57;

struct DumpPage {
  std::int32_t module = 0;  // list position: 0 ("0") or 1 ("2")
  std::int32_t segment = 0;
  std::int32_t offset = 0;
  std::int32_t length = 0;
  std::array<std::uint8_t, kDumpPageMax> data{};
  bool present = false;

  std::span<const std::uint8_t> Bytes() const {
    return std::span<const std::uint8_t>(data).first(static_cast<std::size_t>(std::clamp(length, 0, kDumpPageMax)));
  }
};

enum class DumpNotation { Hex, Ascii, Ebcdic };

// ｾｸﾞﾒﾝﾄ ： ｵﾌｾｯﾄ and ﾓｼﾞｭｰﾙ No. (captions that the printout repeats)
inline const std::string kDumpMemAddrCaption = Cp("ｾｸﾞﾒﾝﾄ ： ｵﾌｾｯﾄ");
inline const std::string kDumpModuleCaption = Cp("ﾓｼﾞｭｰﾙ No.");
// ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ (window caption)
inline const std::string kDumpCaption = Cp("ﾒﾓﾘﾀﾞﾝﾌﾟ/ﾊﾟｯﾁ");
inline const std::string kMsgBadDmpFile = Cp("指定されたDMPファイルは不正です。");

// ---- notations --------------------------------------------------------------------

// 0x20..0x7F as the character, else "･".
std::string ChrAscii(std::uint8_t b);
// The EBCDIC (code page 037) printable character of the byte, else "･".
std::string ChrEbcdic(std::uint8_t b);
std::string DumpCellText(std::uint8_t b, DumpNotation n);

// ---- page commands ------------------------------------------------------------------

// Bytes read from `offset`: the smaller of 2,048 and 0x10000 - offset.
std::int32_t DumpReadLength(std::int32_t offset);
// A hexadecimal address text of the window (1 to 4 digits); nullopt when it
// is not one.
std::optional<std::int32_t> ParseDumpAddr(std::string_view text);
// Offset of the page before the held one; nullopt when no page is held or
// it starts at 0 (the command then does nothing).
std::optional<std::int32_t> PrevPageOffset(const DumpPage& page);
// Offset of the page after the held one, for a held page; the window asks
// for the slot first and then reads only when the offset is at most 0xFFFF.
std::optional<std::int32_t> NextPageOffset(const DumpPage& page);
inline bool DumpOffsetReadable(std::int32_t offset) { return offset >= 0 && offset <= 0xFFFF; }

// ---- grid ---------------------------------------------------------------------------

// The grid: row 0 the headings, rows 1..128 the page (column 0 the row's
// address "SSSS:AAAA", columns 1..16 the bytes in the notation).
GridRows BuildDumpGrid(const DumpPage& page, DumpNotation n);
// Index of the byte in a cell of rows 1..128, columns 1..16.
int DumpCellIndex(int row, int col);
// lblAddr for a byte of the page: "SSSS:AAAA = ".
std::string DumpAddrLabel(const DumpPage& page, int index);
// The cell after (row, col): the next column, column 1 of the next row, or
// the same cell at the last cell of the grid.
std::pair<int, int> DumpNextCell(int row, int col);
// Index of the page's byte in a cell of the grid; nullopt when the cell
// holds none (no page held, an address or heading cell, a cell past the
// page's end): such a cell shows no address or value and takes no entry.
std::optional<int> DumpByteInCell(const DumpPage& page, int row, int col);
// Where the current cell goes once a byte is stored in (row, col): the next
// cell when it holds a byte, else (the page's last byte) the same cell.
std::pair<int, int> DumpCellAfterStore(const DumpPage& page, int row, int col);
// A typed byte: one or two hex digits; nullopt for anything else (also for
// values above 0xFF).
std::optional<std::uint8_t> ParseDumpByte(std::string_view text);

// The window's printed lines after its head: the grid in columns.
std::vector<std::string> DumpGridListingLines(const GridRows& grid);

// ---- patch range ----------------------------------------------------------------------

struct PatchRange {
  std::int32_t segment = -1;
  std::int32_t start = -1;
  std::int32_t length = -1;
};
// The range the dialog proposes: segment, offset, offset + length - 1.
std::array<std::string, 3> PatchDialogTexts(const DumpPage& page);
// The checked range; nullopt when a text is not hexadecimal, the range lies
// outside the page or ends before it starts.
std::optional<PatchRange> CheckPatchRange(const DumpPage& page, std::string_view startText,
                                          std::string_view endText);
// The page bytes a patch sends.
std::span<const std::uint8_t> PatchBytes(const DumpPage& page, const PatchRange& r);

// ---- ".dmp" files ---------------------------------------------------------------------

// The lines of the page (without line ends).
std::vector<std::string> DmpLines(const DumpPage& page);
// The file text (lines ended by CR LF).
std::string DmpText(const DumpPage& page);
// Parses a file's text into `page`; false (page unchanged) when the file is
// not a ".dmp" file. An accepted file sets module 0 and present.
bool ParseDmpText(std::string_view text, DumpPage& page);

// ﾀﾞﾝﾌﾟﾌｧｲﾙを書き込めませんでした。 (a ".dmp" file that could not be written)
inline const std::string kMsgDmpWriteFailed = Cp("ﾀﾞﾝﾌﾟﾌｧｲﾙを書き込めませんでした。");
// ﾀﾞﾝﾌﾟﾌｧｲﾙを読み込めませんでした。 (something other than a file under the
// name of a ".dmp" file, or a file that may not be read)
inline const std::string kMsgDmpReadFailed = Cp("ﾀﾞﾝﾌﾟﾌｧｲﾙを読み込めませんでした。");

// Message code of a value the window cannot use (設定値が不正です。).
inline constexpr std::int32_t kErrDumpBadValue = 20003;

// ---- device ------------------------------------------------------------------------

// Reads a page of DumpReadLength(offset) bytes from the slot's memory, over
// LAN framed by StartLan/EndLan. Result 0, or the code of the first call
// that failed; a failure discards the page (present false).
std::int32_t ReadDumpPage(DeviceApi& dev, bool lan, const LanAddr& addr, std::int16_t slot, std::int32_t module,
                          std::int32_t segment, std::int32_t offset, DumpPage& page);
// Writes the range's bytes of the page into the slot's memory. The page is
// not changed. Result 0 or the code of the first call that failed.
std::int32_t PatchDumpRange(DeviceApi& dev, bool lan, const LanAddr& addr, std::int16_t slot, const DumpPage& page,
                            const PatchRange& range);

enum class DmpResult { Ok, Missing, Invalid, IoError };
// Saves the page as a ".dmp" text through AtomicFile: IoError leaves the old
// file as it was, *why (when given) saying why.
DmpResult WriteDmpFile(const std::filesystem::path& path, const DumpPage& page, FileFailure* why = nullptr);
// Reads a ".dmp" file into `page` (unchanged unless Ok). Missing only when
// nothing is there under the name; IoError, *why (when given) saying why,
// when something else is (a folder, a FIFO, a device, a link that leads
// nowhere or round in a circle) or the file may not be read; Invalid for a
// file that is no ".dmp" file (also one larger than any). Only a regular
// file is opened, and never waited for.
DmpResult ReadDmpFile(const std::filesystem::path& path, DumpPage& page, FileFailure* why = nullptr);

}  // namespace kiptel

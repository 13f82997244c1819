// Definition files (".def") and the default tables filled from them.
//
// Principles of operation
//   The program defaults of a slot's channel images are not built into the
//   program: they come from definition files in the program folder, one or
//   more per protocol family. A file is a sequence of items separated by
//   commas or line ends; blanks around an item are ignored and double quotes
//   around it dropped. An item is one byte in hexadecimal digits without
//   prefix: its value is that of its leading hexadecimal digits, 0 when it
//   has none. Empty lines carry no item.
//
//   One-column files give byte k of the image in item k (1,024 items, 4,096
//   for the X.25 files). Multi-column files (C columns) give byte k of
//   columns 0..C-1 in group k (1,024 groups).
//
//   A file must fill its table whole: one that ends early (an empty or cut
//   file), holds more items than the table, an item above FF, or is no text
//   at all (UTF-16, control bytes), is refused as damaged, and so is a name
//   that is no regular file or a file far larger than any definition file.
//   The table then stays exactly as it was, the reader answers as for a
//   missing file (0), and `DefTables` keeps the file and the reason
//   (`DefReadStatus::Bad`, `lastReason`) for the message that names them
//   (ShowDefFileFailure). Nothing is ever stored outside 0..255 or past a
//   table's end.
//
//   Readers return -1 when the file was read, 0 otherwise.
#pragma once

#include "app/setupdata/record.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel {

struct AppPaths;
struct SetupCtx;
enum class FileCause;  // app/services/filecause.h

inline constexpr std::size_t kDefImageSize = 1024;
inline constexpr std::size_t kDefX25ImageSize = 4096;

// Outcome of reading one definition file.
enum class DefReadStatus {
  Ok,       // read; the table holds it
  Missing,  // no such file
  Bad,      // damaged (see above); table unchanged
};

// Parses definition-file text into `table` (columns x groups bytes, column
// c at table[c * groups + k]). `clearFirst` zeroes the table before storing
// (multi-column tables). On Bad the table is left unchanged and *reason
// (when given) says why (CP932, naming the line of a bad item).
DefReadStatus ParseDefText(std::string_view text, int columns, std::size_t groups, bool clearFirst,
                           std::span<std::uint8_t> table, std::string* reason = nullptr);
// The same for a file (a regular file of at most 1 MiB).
DefReadStatus ReadDefTableFile(const std::filesystem::path& path, int columns, std::size_t groups, bool clearFirst,
                               std::span<std::uint8_t> table, std::string* reason = nullptr);

// The words of a damaged text file of the program's (a definition file, a
// program image's block list), CP932: the cause sentence of the table, then
// what was found in the file's own words (UTF-8, a sentence of its own).
std::string CauseAndFound(FileCause cause, const std::string& found);
// Why `text` is no text at all, in those words, or empty: a file in UTF-16,
// or one holding bytes that no text holds (NUL and the other control bytes
// but tab and line ends).
std::string NotTextReason(std::string_view text);
// An item of such a file as a message quotes it: in double quotes, blanks
// around it left out, at most 16 bytes.
std::string QuotedItem(std::string_view item);

// A table of C columns of 1,024 bytes.
template <int C>
struct DefColumns {
  std::array<std::uint8_t, C * kDefImageSize> bytes{};
  static constexpr int kColumns = C;
  std::span<std::uint8_t> Column(int c) { return std::span<std::uint8_t>(bytes).subspan(c * kDefImageSize, kDefImageSize); }
  std::span<const std::uint8_t> Column(int c) const {
    return std::span<const std::uint8_t>(bytes).subspan(c * kDefImageSize, kDefImageSize);
  }
};

// The program-wide default tables (zero at start).
struct DefTables {
  DefColumns<4> McuDefTable;
  DefColumns<4> MuDefTable;
  DefColumns<3> BscDefTable;
  std::array<std::uint8_t, kDefImageSize> LapbDefTable{};
  std::array<std::uint8_t, kDefX25ImageSize> X25DefTable{};
  std::array<std::uint8_t, kDefImageSize> BkaihanDefTable{};
  std::array<std::uint8_t, kDefImageSize> SdlcDefTable{};
  std::array<std::uint8_t, kDefImageSize> ZtcpHcuDefTable{};
  std::array<std::uint8_t, kDefImageSize> ZtcpHtuDefTable{};
  std::array<std::uint8_t, kDefImageSize> ZtlsDefTable{};
  // Outcome of the last file read (for messages and tests).
  DefReadStatus lastStatus = DefReadStatus::Ok;
  std::filesystem::path lastPath;
  std::string lastReason;  // CP932: why it was refused
};

// A definition file that could not be read, and why (CP932).
struct DefFileFailure {
  std::filesystem::path path;
  std::string reason;
};

// "ﾃﾞﾌｫﾙﾄﾌｧｲﾙを読み込めませんでした。" and, for each file, its path and
// the reason (CP932).
std::string DefFileFailureText(const std::vector<DefFileFailure>& failures);
// Says why the last read of `c.setup.defs` failed: the message of 20001 and
// the file's path on a line of its own for a missing file (OK, no icon,
// AppTitle), DefFileFailureText for a damaged one (OK, exclamation icon,
// AppTitle).
void ShowDefFileFailure(const SetupCtx& c);
// DefFileFailureText of `failures` in one message (nothing when empty).
void ShowDefFileFailures(const SetupCtx& c, const std::vector<DefFileFailure>& failures);

// Reads the one-column definition file at `path` into `image` (its size is
// the table's) and keeps the outcome in `c.setup.defs` as the readers
// below do.
DefReadStatus ReadDefImage(const SetupCtx& c, const std::filesystem::path& path, std::span<std::uint8_t> image);

// ---- readers ----
// Each reads the file of its table, whatever the slot, but ReadMuDef, which
// reads the main control unit's file for slot 0: ApplyDefToSlot copies the
// unit's table into slot 0 for code 1. A board of another code on slot 0
// gets the table of its code, as on any slot.

// Chooses the reader by protocol code (ReadMuDef for code 1).
Flag16 ReadDefFile(const SetupCtx& c, int slot, int protocolCode);
// "McuMu.def" when NewMcuFormat is -1, else "McuOLDMu.def".
Flag16 ReadMcuDef(const SetupCtx& c);
Flag16 ReadMuDef(const SetupCtx& c, int slot);
Flag16 ReadLapbDef(const SetupCtx& c, int slot);
Flag16 ReadX25Def(const SetupCtx& c, int slot);
Flag16 ReadX25ADef(const SetupCtx& c, int slot);
// "C_CAFIS.def" (the program default of protocol code 6).
Flag16 ReadBkaihanDef(const SetupCtx& c, int slot);
Flag16 ReadSdlcDef(const SetupCtx& c, int slot);
Flag16 ReadZtlsDef(const SetupCtx& c, int slot);
// "LvuBsc.def" for code 0, else "LvuEtc.def".
Flag16 ReadBscDef(const SetupCtx& c, int slot, int protocolCode);
// Connection kinds 0 "C_CAFIS.def", 1 "B_CAFIS.def", 2 "B_ANSER.def",
// 3 "B_SOCSACS.def", 4 "B_ATM.def"; another kind returns 0 unread.
Flag16 ReadBkaihanDefVariant(const SetupCtx& c, int slot, int kind);
// Both "hcuZtcp.def" and "htuZtcp.def", only when both exist.
Flag16 ReadZtcpDef(const SetupCtx& c, int slot);
// The same as ReadZtcpDef (program start).
Flag16 ReadZtcpDefExtra(const SetupCtx& c);
// The same on the program's state (App(), Setup()): what the ini reader's
// `readZtcpDefExtra` hook calls. Defined in slot_state_app.cpp.
Flag16 ReadZtcpDefExtra();

}  // namespace kiptel

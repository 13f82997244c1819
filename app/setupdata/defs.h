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
//   One-column files give byte k of the image in item k (up to 1,024 items,
//   4,096 for the X.25 files). Multi-column files (C columns) give byte k of
//   columns 0..C-1 in group k (up to 1,024 groups). Multi-column tables are
//   cleared before a read, so their bytes past the file's end are 0;
//   one-column tables are not, so theirs keep what an earlier read left.
//
//   A damaged file (an item above FF, or more items than the table holds)
//   is refused as a whole: the table stays exactly as it was and the reader
//   answers as for a missing file (0), with `DefReadStatus::Bad` telling the
//   two apart. Nothing is ever stored outside 0..255 or past a table's end.
//
//   Readers return -1 when the file was read, 0 otherwise.
#pragma once

#include "app/setupdata/record.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace kiptel {

struct AppPaths;
struct SetupCtx;

inline constexpr std::size_t kDefImageSize = 1024;
inline constexpr std::size_t kDefX25ImageSize = 4096;

// Outcome of reading one definition file.
enum class DefReadStatus {
  Ok,       // read; the table holds it
  Missing,  // no such file (or it could not be opened)
  Bad,      // an item above FF or too many items; table unchanged
};

// Parses definition-file text into `table` (columns x groups bytes, column
// c at table[c * groups + k]). `clearFirst` zeroes the table before storing
// (multi-column tables). On Bad the table is left unchanged.
DefReadStatus ParseDefText(std::string_view text, int columns, std::size_t groups, bool clearFirst,
                           std::span<std::uint8_t> table);
// The same for a file.
DefReadStatus ReadDefTableFile(const std::filesystem::path& path, int columns, std::size_t groups, bool clearFirst,
                               std::span<std::uint8_t> table);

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
};

// ---- readers (slot 0 always reads the main control unit's file) ----

// Chooses the reader by slot and protocol code.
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
// The same file into `BscDefTable` whatever the slot: the BSC editor's
// protocol choice applies that table on slot 0 too.
Flag16 ReadBscDefTable(const SetupCtx& c, int protocolCode);
// Connection kinds 0 "C_CAFIS.def", 1 "B_CAFIS.def", 2 "B_ANSER.def",
// 3 "B_SOCSACS.def", 4 "B_ATM.def"; another kind returns 0 unread.
Flag16 ReadBkaihanDefVariant(const SetupCtx& c, int slot, int kind);
// Both "hcuZtcp.def" and "htuZtcp.def", only when both exist.
Flag16 ReadZtcpDef(const SetupCtx& c, int slot);
// As ReadZtcpDef without the slot test (program start).
Flag16 ReadZtcpDefExtra(const SetupCtx& c);
// The same on the program's state (App(), Setup()): what the ini reader's
// `readZtcpDefExtra` hook calls. Defined in slot_state_app.cpp.
Flag16 ReadZtcpDefExtra();

}  // namespace kiptel

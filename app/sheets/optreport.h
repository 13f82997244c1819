// The option-parameter report: which option parameters of the current slot's
// protocol differ from the program defaults, channel by channel.
//
// Principles of operation
//   The parameters (item numbers, names, offsets in the channel image) are
//   rows of the parameter database, an SQLite file at `ParamDbPath` with one
//   table per protocol family: "OTHER_F" (1,024-byte images), "DDX_F" (X.25)
//   and "X25A_F" (four-channel X.25), columns Kouban, ParamName, ParamName2,
//   Offset (four upper-case hex digits, the key) and MCUA, Ch1 to Ch4 (two
//   characters each). When the database file is missing it is built at first
//   use from the SQL text beside it (same name, extension ".sql").
//
//   A report first compares the slot's channel images with the defaults of
//   its protocol into a work table of 4,096 entries, writes the default and
//   the differing channel bytes into the family's table (every row first gets
//   two blanks; then one update per compared offset, all in one transaction,
//   so a failure leaves the file as it was), reads the table back and hands
//   the rows, with the title, to the report window, which shows them page by
//   page and prints them.
//
//   libsqlite3 is opened at the first use of the database (platform/lazylib.h);
//   without it the database functions throw ParamDbError naming the reason.
//
//   Texts are CP932 (the database itself holds UTF-8).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include "platform/cp932.h"

namespace kiptel {

struct SetupCtx;

inline const std::string kMsgOptionNotPrintable = Cp("このプロトコルは印刷できません。");

// The database could not be built, opened, written or read.
class ParamDbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class OptionFamily { None, Bsc, Mu, Lapb, X25, X25Four };

// Family of a protocol code: 0, 3 Bsc; 1, 6, 7, 8, 81, 83 Mu; 2 Lapb; 4 X25;
// 5 X25Four; any other code None (no report).
OptionFamily OptionFamilyOf(std::int32_t protocolCode);
// "OTHER_F", "DDX_F", "X25A_F"; null for None.
const char* OptionTableName(OptionFamily family);

// One work-table entry: Offset "0000".."0FFF", MCUA the default byte, Ch1 to
// Ch4 two blanks where the channel equals the default, else its byte (two
// upper-case hex digits). All empty when the offset was not compared.
struct OptionWorkEntry {
  std::string offset;
  std::string mcua;
  std::array<std::string, 4> ch;
  bool operator==(const OptionWorkEntry&) const = default;
};
inline constexpr std::size_t kOptionWorkEntries = 4096;

// The work table of `slot` for `protocolCode` from the slot's channel images
// and the default tables of `c.setup.defs` (empty entries for None).
// Channels 1 and 2 only on a model-3 device (ModelKind 3), except for the
// four-channel family, which always fills all four columns where channel 1
// differs.
std::vector<OptionWorkEntry> BuildOptionWorkTable(const SetupCtx& c, int slot, std::int32_t protocolCode);

// "オプションパラメータ設定（プロトコル：" + protocol name + "　スロット：" +
// slot number + "）".
std::string OptionReportTitle(std::int32_t protocolCode, int displaySlot);

// One row of the report, as the table holds it.
struct OptionReportRow {
  std::string kouban, paramName, paramName2, offset, mcua;
  std::array<std::string, 4> ch;
  bool operator==(const OptionReportRow&) const = default;
};

// What the report window shows.
struct OptionReport {
  std::string title;  // page header
  std::vector<OptionReportRow> rows;
  // Page margins in twips.
  int marginLeft = 1024, marginRight = 300, marginTop = 600, marginBottom = 600;
};

// Column headings and widths (twips) of the report, left to right (CP932).
struct OptionReportColumn {
  std::string heading;
  std::string heading2;  // second heading line ("（HEX）") or ""
  int width;
};
extern const std::array<OptionReportColumn, 9> kOptionReportColumns;

// Builds the database at `db` from the SQL text at `db` with extension
// ".sql" unless the file exists. Throws ParamDbError.
void EnsureParamDb(const std::filesystem::path& db);
// Writes the work table into the family's table of the database (every row's
// MCUA and Ch1-Ch4 set to two blanks, then the filled entries, "00" for an
// empty channel text). One transaction. Throws ParamDbError.
void WriteOptionTable(const std::filesystem::path& db, OptionFamily family,
                      const std::vector<OptionWorkEntry>& work);
// Every row of the family's table in the order the query returns them.
std::vector<OptionReportRow> ReadOptionTable(const std::filesystem::path& db, OptionFamily family);

// The report window.
class OptionReportView {
 public:
  virtual ~OptionReportView() = default;
  virtual void SetWaitState(bool enabled) = 0;
  // Shows the report (maximized, modal); returns when the user closed it.
  virtual void Show(const OptionReport& report) = 0;
};

// The print procedure of the option-parameter window for App().CurSlot:
// slot 0 gets kMsgOptionNotPrintable, a missing definition file the message
// of 20001, a protocol without an option table nothing. Database failures
// throw ParamDbError after the wait state has ended.
void PrintOptionParam(const SetupCtx& c, OptionReportView& view);

}  // namespace kiptel

// The network list: the read-only two-column overview of a slot's network
// settings on the first sheet ("ﾈｯﾄ情報") of every setup editor.
//
// Principles of operation
//   `BuildNetworkListRows` turns the slot's setup record into label/value
//   rows: address data, routes, TCP and ARP parameters and, for Zengin TLS
//   slots (protocol code 83), the syslog destination. Values are formatted
//   for people; where a stored 0 means "not set", the default value is shown
//   in its place, and "---" marks a value the slot does not use. A slot
//   without data (SlotLoaded clear) gives the same labels with empty values.
//   Every row count follows from the protocol code alone: 125 rows, 110 for
//   code 83.
//
//   `DispNetworkList` writes the rows into an editor's grid `MSFNwAll`
//   through `NetListGrid`, below a fixed empty header row. The grid is
//   rebuilt from nothing on every call and nothing reads it back.
//
//   Texts are CP932 bytes. Out-of-range stored values (octets above 255,
//   maximum segments with the high bit set, syslog list indices outside the
//   lists) are shown as harmless text, never used as an index.
#pragma once

#include <string>
#include <vector>

namespace kiptel {

struct AppState;
struct SetupState;

// The editor's flexible grid `MSFNwAll` (fixed first row and first column).
class NetListGrid {
 public:
  virtual ~NetListGrid() = default;
  virtual void Clear() = 0;
  virtual void SetCols(int cols) = 0;
  virtual int Rows() = 0;
  virtual void SetRows(int rows) = 0;
  // 0 none, 1 horizontal, 2 vertical, 3 both.
  virtual void SetScrollBars(int bars) = 0;
  // The grid's alignment codes: 0–2 left, 3–5 centred, 6–8 right, each
  // top, vertically centred, bottom (1: left, vertically centred).
  virtual void SetColAlignment(int col, int alignment) = 0;
  virtual void SetColWidth(int col, int twips) = 0;
  virtual void SetTextMatrix(int row, int col, const std::string& text) = 0;
};

struct NetListRow {
  std::string label;
  std::string value;
  bool operator==(const NetListRow&) const = default;
};

// Rows below the header: 125, or 110 for protocol code 83.
inline constexpr int kNetListRows = 125;
inline constexpr int kNetListRowsTls = 110;
inline constexpr int kNetListColWidth = 3000;  // twips

// The rows of `slot` (0..14) in display order, from the slot's record, its
// SlotLoaded entry, the ini slot table's protocol code, ModelKind and
// CmdLineMode. Values are empty when the slot is not loaded.
std::vector<NetListRow> BuildNetworkListRows(const AppState& app, const SetupState& setup, int slot);

// Clear; 2 columns; 1 row (the empty header); both scroll bars; both
// columns left-aligned and 3,000 twips wide.
void InitNetworkListGrid(NetListGrid& grid);
// Appends one row; the value only when `loaded`.
void AddNetworkListRow(NetListGrid& grid, bool loaded, const std::string& label, const std::string& value);

// InitNetworkListGrid, then every row of BuildNetworkListRows.
void DispNetworkList(NetListGrid& grid, const AppState& app, const SetupState& setup, int slot);
// The same on the program's state (App(), Setup()); callers pass CurSlot.
void DispNetworkList(NetListGrid& grid, int slot);

}  // namespace kiptel

// The five communication sheets of the X.25 editors as item tables.
//
// Principles of operation
//   Each communication sheet (tabs 3 to 7: common, VC 1/2, VC 2/2, PVC 1/2,
//   PVC 2/2) is a grid with one row per setting and one column per channel,
//   beside an edit frame with one input per row for the channel chosen in
//   the sheet's selector. A sheet is a const table of `Row`s; each row names
//   a `Field`, the setting of the channel image behind it, which knows how
//   its bytes are shown (`CellText`) and how a choice or a typed text is
//   stored (`StoreChoice`, `StoreTyped`). The two editors share the fields;
//   their tables differ only where the four-channel board has more rows (the
//   partner sub-address class, the own sub-address) or other headings.
//
//   A choice on a "compare first" field stores nothing when the image already
//   shows that item (the slot is then not marked modified); the other fields
//   always store. The four-channel editor's lists of the RNR handling, the
//   sequence-error packet and the PVC 1/2 sheet always store: choosing the
//   item shown writes it into every copy again, so copies that disagree are
//   repaired. Typed values are never refused: each is limited to its
//   field's range. The line speed is stored by the editor, which checks it
//   against the INS rules of app/setupdata/x25rules.h.
//
//   Texts of the tables are UTF-8; `CellText` returns CP932, the form the
//   grids and printouts keep. No Qt.
#pragma once

#include "app/editors/x25/image.h"
#include "platform/cp932.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel::x25 {

// ---- fields ------------------------------------------------------------------

enum class Field : std::uint8_t {
  // common sheet
  Speed, OwnAddr, PartnerAddr, Rnr, SubAddrClass, TimeoutCount, MaxIRetry, RespTimer, CdOffTimer, PlpMode,
  PacketSize, WindowSize, Blocking,
  // VC 1/2
  Dte, SubAddr, Throughput, PacketNg, WindowNg, FirstNg, ThroughNg, Charging, MBitBlock, MBitHeader, RrTiming,
  NoticeDte, NoticeCud, PaLcn, StTiming,
  // VC 2/2
  DataLinkPacket, CrTimer, CqTimer, CqRetry, RqTimer, RqRetry, SeqErrPacket, ConnTimer, IdleTimer, DtRrTimer,
  RnrRrTimer, ResetTimer, ClearStatus, FaultNotice, CauseDiag, RecvD, SendD,
  // PVC 1/2 and 2/2
  RqOnFault, PowerOnPacket, SqTimer, SqRetry, SpecStatus,
};

enum class Input : std::uint8_t { None, Choice, Text };

// How a field takes input: a list, a text box or none (shown only).
Input InputOf(Field f);
// The list texts of a choice field (UTF-8; empty for other fields).
std::span<const std::string_view> ChoiceItems(Field f);
// True for the choice fields that store nothing when the image already
// shows the chosen item (the X.25 editor's rule).
bool ComparesFirst(Field f);

// The text of the field's grid cell for a channel image (CP932).
std::string CellText(Field f, ConstImage img);
// Stores list item `index` of a choice field into the image; false when
// nothing was stored (index outside the list, or, with `compareFirst`, the
// image already shows it).
bool StoreChoice(Field f, Image img, int index, bool compareFirst);
inline bool StoreChoice(Field f, Image img, int index) { return StoreChoice(f, img, index, ComparesFirst(f)); }

// What a typed text did.
struct Typed {
  bool stored = false;
  // The text the box should hold when it differs from the typed one (the
  // DTE address and sub-address keep only the characters they store).
  std::string box;
  bool rewriteBox = false;
};
// Stores a typed text (UTF-8 or CP932 digits) into a text field:
//   addresses 1..254; counts 0..255 (below 1: 0); timers 1..255 with "A"
//   for 0; the time-out count and I retries 1..254 with "A" for 255; the
//   response timer in 0.5 s units from 0.5 to 127 seconds; the no-traffic
//   timer 1..65535 with "A" for 0; the own DTE address up to 15 digits; the
//   own sub-address up to 40 ASCII letters and digits. Numbers are the
//   leading number of the text, 0 when there is none, rounded half to even.
Typed StoreTyped(Field f, Image img, std::string_view text);

// ---- sheets ------------------------------------------------------------------

enum class Sheet : std::uint8_t { Common, Vc1, Vc2, Pvc1, Pvc2 };
inline constexpr int kSheets = 5;
inline constexpr int kFirstComTab = 3;

struct Row {
  std::string_view heading;  // grid column 0 (UTF-8)
  Field field;
  std::string_view control;  // input control ("" none); arrays "<name>_<index>"
  std::string_view label;    // caption beside the input (UTF-8)
  int maxLength = 0;         // text boxes
  bool readOnly = false;     // text box that only shows the cell
};

struct SheetSpec {
  std::string_view grid;
  std::string_view selector;
  std::string_view frame;
  std::string_view frameCaption;    // "ﾃﾞｰﾀ編集(共通)"
  std::string_view tabCaption;      // "通信(1)"
  std::string_view titlePart;       // the window title's part for the tab
  std::string_view printTitle;      // first words of the printed page
  std::string_view corner;          // text of the grid's top-left cell
  std::array<std::string_view, 4> channelHeadings;
  std::span<const Row> rows;        // grid rows 1..n
  std::span<const int> printOmitted;
};
const SheetSpec& SpecOf(Variant v, Sheet s);
// The compare-first rule of a field on a sheet of an editor.
bool ComparesFirst(Variant v, Sheet s, Field f);
// The grid row (1..n) of a field on a sheet, 0 when the sheet has none.
int RowOf(const SheetSpec& spec, Field f);
// The print unit after a row heading ("[秒]", "[0.5秒]"; UTF-8, may be empty).
std::string_view PrintUnit(Field f);
// True for the text rows whose typed text goes into the grid untrimmed (the
// common sheet's).
bool KeepsUntrimmed(Sheet s);

// ---- grids ---------------------------------------------------------------------

// A sheet grid: row 0 the headings, column 0 the row headings, column ch + 1
// channel ch. Cells CP932.
using Grid = std::vector<std::vector<std::string>>;
using ChannelMask = std::array<bool, 4>;

// The grid of a sheet with the columns of the channels in `shown` filled
// from their images (the others empty).
Grid BuildGrid(const SheetSpec& spec, std::span<const ConstImage> images, const ChannelMask& shown);
// Column ch + 1 of a grid from channel ch's image.
void FillColumn(Grid& grid, const SheetSpec& spec, int ch, ConstImage img);

// ---- sheet rules ---------------------------------------------------------------

// Tabs 4..7 enabled for a PLP mode index (0 VC: 4, 5; 1 PVC: 6, 7; 2: 4).
std::array<bool, 4> PacketTabsEnabled(int plpModeIndex);

// Controls the consistency highlight marks yellow for a channel image (the
// others get the window colour): the copies of a value disagree, or a byte
// holds a value its list cannot show.
struct Highlight {
  std::string_view control;
  bool yellow;
};
std::vector<Highlight> Mujun(ConstImage img);

}  // namespace kiptel::x25

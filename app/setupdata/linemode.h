// Channel line modes and channel values.
//
// Principles of operation
//   Small rules over a slot's channel images and the ini slot table that many
//   windows share: the line mode of a standard channel image and whether an
//   editor handles it; the slot's protocol code as the ini slot table holds
//   it; the destination-mode table `DestIndividual` (one destination for a
//   whole channel group, or one per channel / LCN) and its refresh from the
//   destination entries of the common block; the INS direct-connection flag
//   of an X.25 slot; the channel count and trace kinds the maintenance window
//   reads; the option-parameter check of a freshly read X.25 slot and the
//   clearing of X.25 records.
//
//   Nothing here tells the user anything; counts read from a record are
//   bounded before they index a table. Flags: -1 true, 0 false.
#pragma once

#include "app/setupdata/slot_state.h"
#include "platform/cp932.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kiptel {

// Line modes (GetLineMode).
enum LineMode : std::int16_t {
  kLineModeZenginBsc = 0,   // BSC family, Zengin code set
  kLineModeJca = 1,         // BSC family, JCA
  kLineModeBsc = 2,         // BSC family, BSC
  kLineModeThrough = 3,     // asynchronous, no control characters
  kLineModeDelimiter = 4,   // asynchronous with delimiter
  kLineModeStxEtx = 5,      // asynchronous, STX/ETX
  kLineModeStxEtxCtl = 6,   // asynchronous, STX/ETX with control
  kLineModeLapb = 7,        // LAPB
  kLineModeOtherMode = 8,   // none of the above
};

// Texts the editors show for the line modes (CP932).
inline const std::string kLineModeZengin = Cp("全銀");
inline const std::string kLineModeAsyncThrough = Cp("無 ｽﾙｰ");
inline const std::string kLineModeAsyncDelim = Cp("無 ﾃﾞﾘﾐﾀ");
inline const std::string kLineModeAsyncStx = Cp("無 STX/ETX");
inline const std::string kLineModeAsyncStxCtl = Cp("有 STX/ETX");
inline const std::string kLineModeOther = Cp("その他");
// "ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの設定がされています。", a carriage return alone,
// "設定を変更すると、元のﾊﾟﾗﾒｰﾀが壊れる可能性があります。継続しますか？"
inline const std::string kOptionParamWarning = Cp("ｵﾌﾟｼｮﾝﾊﾟﾗﾒｰﾀの設定がされています。\r設定を変更すると、元のﾊﾟﾗﾒｰﾀが壊れる可能性があります。継続しますか？");

// Line mode 0..8 of a standard channel image (1,024 bytes; a shorter span
// reads the missing bytes as 0).
std::int16_t GetLineMode(std::span<const std::uint8_t> image);
// Text of a line mode: "全銀", "JCA", "BSC", "無 ｽﾙｰ", "無 ﾃﾞﾘﾐﾀ",
// "無 STX/ETX", "有 STX/ETX", "" (LAPB), "その他" for anything else.
std::string LineModeText(std::int16_t mode);

// Editor kinds of IsModeAllowed.
inline constexpr std::int16_t kEditorBsc = 0;
inline constexpr std::int16_t kEditorMu = 1;
inline constexpr std::int16_t kEditorLapb = 2;

// Whether the line mode of channel `ch` of `slot` (standard table) belongs to
// the editor: BSC modes 0..2, MU modes 3..6, LAPB mode 7, any other kind true.
Flag16 IsModeAllowed(const SetupCtx& c, std::int16_t editorKind, int slot, int ch);

// The slot's protocol code as the ini slot table holds it (4 for the X.25
// board, where SlotProtocol holds 3).
std::int16_t GetSlotProtocol(const AppState& app, int slot);

// DestIndividual entry slot + 15 x channel when SlotProtocol[slot] is 5
// (a negative channel counts as 0), else entry slot.
void SetSlotChValue(const SetupCtx& c, int slot, int ch, std::int32_t value);
std::int32_t GetSlotChValue(const SetupCtx& c, int slot, int ch);

// Recomputes the slot's DestIndividual entries from its destination entries.
// LCN counts are bounded: at most 16 per channel on four-channel boards and
// never past the 255 destination entries.
void UpdateChAddrFlags(const SetupCtx& c, int slot);

// Channels the maintenance window reads: 1 for an X.25 board (kind 3), else 2
// on model 3, else 4.
std::int16_t GetChCountCode(std::int32_t slotProtocol, std::int16_t modelKind);
// Trace kinds to read for a channel of a slot of this protocol kind.
std::vector<std::uint8_t> BuildTraceItemList(std::int32_t slotProtocol, int ch);

// True when byte 370 of the slot's first X.25 image is 1 (INS direct
// connection on).
Flag16 IsX25FullMode(const SetupCtx& c, int slot);
// For CurSlot: byte 370 = 1 when on is -1, else 0; in all four X.25 images for
// protocol code 5, else in the first only.
void SetX25ChFlag(const SetupCtx& c, Flag16 on);

// Group bytes that mark an LCN entry as carrying option parameters.
bool IsOptionGroupByte(std::uint8_t group, bool extLcgn);
// Option-parameter check of an X.25-layout slot: true when one of the first k
// LCN entries of channel 0 (k = the number of entries whose group byte marks
// option parameters) has no destination reference. Also UpdateChAddrFlags.
Flag16 CountPvcChannels(const SetupCtx& c, int slot);

// Clears the X.25-layout record of `slot`, or of every slot when it is 0:
// address fields, destinations, gateway and network routes, channel images
// and protocol code to 0, LA to 1; masks of routes, TCP/ARP bytes and the
// extension area stay.
void GetChKindText(const SetupCtx& c, std::uint8_t slot);

// Per-LCN layout of an X.25 channel image.
inline constexpr std::size_t kX25OffInsFlag = 370;
inline constexpr std::size_t kX25OffLcnCount = 767;
inline constexpr std::size_t kX25OffLcnTable = 768;
inline constexpr std::size_t kX25LcnEntrySize = 6;

}  // namespace kiptel

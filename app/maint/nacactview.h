// The NAC/ACT table view without Qt: the per-slot tables, the grid rows, the
// printout, and the rules of computing the tables from a setup file.
//
// Principles of operation
//   A NAC or ACT table is 765 bytes: entry r (1..255) is bytes 3(r-1) to
//   3(r-1)+2. The tables of all fifteen slots and their "held" flags live for
//   the whole program run (reopening the view shows them again).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/maint/view.h"
#include "app/services/device_api.h"
#include "app/setupdata/cfgfile/reader.h"
#include "platform/cp932.h"

namespace kiptel {

inline constexpr int kNacActEntries = 255;
inline constexpr int kNacActSlots = 15;

using NacActTable = std::array<std::uint8_t, kNacActTableSize>;

struct NacActState {
  std::array<NacActTable, kNacActSlots> nac{};
  std::array<NacActTable, kNacActSlots> act{};
  std::array<std::int16_t, kNacActSlots> nacLoaded{};  // -1 held
  std::array<std::int16_t, kNacActSlots> actLoaded{};
};

// The program-wide tables of the view.
NacActState& NacActTables();

// NAC/ACTﾃｰﾌﾞﾙ参照, NACﾃｰﾌﾞﾙ, ACTﾃｰﾌﾞﾙ, NAC/ACTﾃｰﾌﾞﾙ読込中
inline const std::string kNacActCaption = Cp("NAC/ACTﾃｰﾌﾞﾙ参照");
inline const std::string kNacFrameCaption = Cp("NACﾃｰﾌﾞﾙ");
inline const std::string kActFrameCaption = Cp("ACTﾃｰﾌﾞﾙ");
inline const std::string kNacActBusyText = Cp("NAC/ACTﾃｰﾌﾞﾙ読込中");

// Column headings of the two grids.
const std::vector<std::string>& NacHeadings();
const std::vector<std::string>& ActHeadings();

// Both grids (256 rows of 4 columns, row 0 the headings). With `show` false
// only the headings.
struct NacActGrids {
  GridRows nac, act;
};
NacActGrids BuildNacActGrids(const NacActTable& nac, const NacActTable& act, bool show);

// The printed lines after the head (caption, slot name): the title line, an
// empty line, then one line per grid row.
std::vector<std::string> NacActPrintLines(const NacActGrids& g);

// ---- device ---------------------------------------------------------------------------

using NacActSlotFlags = std::array<std::int16_t, kNacActSlots>;

// Reads the NAC and ACT tables of every selected slot (over LAN each slot
// framed by StartLan/EndLan). A failed step marks the slot failed and asks
// `askContinue` with the code: true goes on (after a failed NAC table the
// ACT table is still read), false marks every later selected slot failed
// and ends the read. A table read that fails keeps the slot's earlier table
// and flag. `step` runs after each slot that was not stopped.
void ReadNacActSlots(DeviceApi& dev, bool lan, const std::array<LanAddr, kNacActSlots>& addrs, NacActState& st,
                     const NacActSlotFlags& selected, NacActSlotFlags& failed,
                     const std::function<bool(std::int32_t code)>& askContinue, const std::function<void()>& step);

// ---- setup files ------------------------------------------------------------------------


// How the tables of a section are computed.
enum class NacActBuild {
  X25Lists,     // MakeNacTable + MakeActTable, stored by position
  X25Combined,  // MakeNacAct(1, 0, ...)
  StdLan,       // LMakeNacAct(0, channel-address flag, ...)
  StdSerial,    // MakeNacAct(0, 0, ...)
};
NacActBuild ChooseNacActBuild(bool numbered, std::int32_t slotLayoutX25, std::int32_t slotProtocol, bool lan);
// Channel groups passed to the ACT list builder: 2 for ModelKind 3, else 4.
int NacActChannelGroups(std::int16_t modelKind);
// Stores a builder list of 4-byte entries (position 1..255 and three bytes)
// into a table; entries with another position are ignored.
void StoreNacActList(std::span<const std::uint8_t> list, NacActTable& table);

// Computes a slot's two tables from its network data (CommonBlock) by the
// builders `how` names: the LAN library's forms when `lan`, else the serial
// ones. The result of the first builder that failed, else 0; the tables are
// written only on success.
std::int32_t BuildNacActTables(DeviceApi& dev, NacActBuild how, bool lan, std::int16_t modelKind,
                               std::int32_t slotProtocol, std::int32_t chAddrFlag,
                               std::span<const std::uint8_t> commonBlock, NacActTable& nac, NacActTable& act);

// What computing the tables from a setup file needs of the run state.
struct NacActFileInput {
  bool lan = false;
  std::int16_t modelKind = 1;
  std::array<std::int32_t, kNacActSlots> slotLayoutX25{};
  std::array<std::int32_t, kNacActSlots> slotProtocol{};  // SlotProtocol
  std::array<std::int32_t, kNacActSlots> protocolCode{};  // code of the ini slot table
  std::array<std::int32_t, kNacActSlots> chAddrFlag{};    // per-channel destinations flag of channel 0
};

// The tables of the slots whose sections a setup file's text holds. Each
// section is read into a work record of its slot's layout (the program's
// setup records stay as they are). On entry `selected` holds the slots
// chosen in the slot picker. When not one section is read whole, nothing
// changes and `refused` gives the reason (UTF-8, as
// cfgfile::NoChosenSlotReason gives it for every slot). Otherwise every
// slot's "held" flags and `selected` are cleared, a section that cannot be
// read marks its slot failed, and the tables of a read section are computed
// (ChooseNacActBuild, numbered or not); a computation that fails marks the
// slot failed and asks `askContinue` with the code: false marks every later
// selected slot failed and ends. A slot whose tables were computed is
// selected and its tables held. `step` runs after each slot that has a
// section.
//
// A file cut short (cfgfile::SetupFileReadResult::cutIn) replaces nothing
// of the slots it did not hold: they keep their tables and "held" flags.
// Those of them that were chosen are selected and failed (the result list
// shows them failed) and given in `notHeld`, for the cut's box
// (cfgfile::CutShortText); the others are not part of the read.
//
// A section the reader refuses (damaged) replaces nothing either: its slot
// keeps its tables and "held" flags, is selected and failed, and is given
// in `damaged`, for the box that names it with why (NacActDamagedText).
struct NacActFileOutcome {
  std::string refused;
  std::vector<int> notHeld;
  std::vector<int> damaged;
  cfgfile::SetupFileReadResult read;  // what the reader made of the file
};
NacActFileOutcome ComputeNacActFromSetupText(DeviceApi& dev, std::string_view text, const NacActFileInput& in,
                                             NacActState& st, NacActSlotFlags& selected, NacActSlotFlags& failed,
                                             const std::function<bool(std::int32_t code)>& askContinue,
                                             const std::function<void()>& step);

// The box of a file the view refuses as no setup file (CP932): the headline
// "ｾｯﾄｱｯﾌﾟﾌｧｲﾙとして読み込めませんでした。NAC/ACTﾃｰﾌﾞﾙは変更していません。",
// the file and the reason (UTF-8) on lines of their own.
std::string NacActNotSetupFileText(const std::string& path, const std::string& reason);
// The box of a file the view cannot read at all (CP932): the headline
// "ｾｯﾄｱｯﾌﾟﾌｧｲﾙを読み込めませんでした。NAC/ACTﾃｰﾌﾞﾙは変更していません。", then
// the file and the cause (`detail`, UTF-8).
std::string NacActReadFailedText(const std::string& detail);
// The box of a file cut short inside chosen slots (CP932): the file, the
// cause and those slots, whose tables stay.
std::string NacActCutText(const std::string& path, const std::vector<int>& slots);
// The box of the damaged sections (CP932): that these slots' tables did not
// change, the file and each slot's name and why (cfgfile::DamagedSlotsText).
std::string NacActDamagedText(const std::string& path, const NacActFileOutcome& outcome);

}  // namespace kiptel

// Outgoing remote table "通信(4)" of the Zengin TCP/IP editor: up to 500
// destinations a board calls out to over PPP.
//
// Principles of operation
//   The table is the out_remote part of the slot's ZtcpExtRecord; an entry is
//   used exactly when its destination address is not 0.0.0.0. The grid lists
//   the used entries (`RemoteRows`); one entry is edited at a time: the user
//   types its number, Enter loads it into the input controls (`LoadRemote`),
//   "確定" writes them back (`ConfirmRemote`), "ﾃﾞｰﾀｸﾘｱ" resets the inputs to
//   a fresh entry's values (`ClearedRemoteInputs`).
//
//   What applies to an entry depends on the slot (`RemoteRules`): its user
//   ID and password only with two-way authentication (image byte 160), its
//   KOB ID and KOB password only with authentication per destination
//   (package file version 3), and none of these four in the package's
//   access-controlled states (4 and 5), where the stored texts are neither
//   shown nor changed. A text the setup file would take for a section of
//   its own ("[END_USER]") is refused by "確定", which then stores nothing
//   (`RemoteRefusal`).
//
//   Texts are CP932. No Qt.
#pragma once

#include "app/editors/zgtcp/common.h"
#include "app/zgpkg/record.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel::zgtcp {

inline constexpr int kRemoteColumns = 13;
inline constexpr int kRemoteTexts = 7;   // txtCom4Data(0..6)
inline constexpr int kRemoteLists = 5;   // cboCom4Data(0..4)
inline constexpr char kDefaultRemotePort[] = "5020";

// Grid headings of columns 1..12 (UTF-8) and the items of list box 0..4.
std::string_view RemoteHeading(int column);
std::span<const std::string_view> RemoteListItems(int box);

struct RemoteRules {
  bool allowed = true;  // not access-controlled: the four authentication texts apply
  bool twoWay = false;  // byte 160 of image 0 not 0: user ID and password apply
  bool kob = false;     // package file version 3: KOB ID and KOB password apply
  bool UserApplies() const { return allowed && twoWay; }
  bool KobApplies() const { return allowed && kob; }
};
RemoteRules RemoteRulesOf(const SetupSlotRecord& rec, const ZtcpExtRecord& ext, bool locked);

struct RemoteRow {
  int index = 0;  // entry index 0..499
  std::array<std::string, kRemoteColumns> cells;
  std::array<bool, kRemoteColumns> grey{};
};
// The used entries, in ascending order.
std::vector<RemoteRow> RemoteRows(const ZtcpExtRecord& ext, const RemoteRules& rules);

// The input controls of the tab.
struct RemoteInputs {
  std::array<std::string, kRemoteTexts> texts;  // number, phone, port, user ID, password, KOB ID, KOB password
  std::array<std::string, 4> address;           // txtKobetuCh1(4..7)
  std::array<int, kRemoteLists> lists{};        // cboCom4Data(0..4)
};
// ClearOutRemoteInputs: number, phone and texts empty, port "5020", address
// "0" four times, lists CHAP, on, on, not used, assigned by the destination.
RemoteInputs ClearedRemoteInputs();

// The entry index (0..count-1) of the number box's text; nullopt when it
// holds no number or one out of range.
std::optional<int> RemoteIndex(const ZtcpExtRecord& ext, std::string_view number);

// Enter in the number box: the inputs to show for the entry, each text box
// only where it applies (nullopt: the box keeps its text). A free entry with
// an empty port gets the port "5020" in the record.
struct RemoteLoad {
  std::array<std::optional<std::string>, kRemoteTexts> texts;
  std::array<std::string, 4> address;
  std::array<int, kRemoteLists> lists{};
};
std::optional<RemoteLoad> LoadRemote(ZtcpExtRecord& ext, std::string_view number, const RemoteRules& rules);

// ClampRemotePortText: an empty text stays, 0 becomes "1", 65536 or more
// "65535", other texts stay.
std::string ClampRemotePortText(std::string_view text);

// The caption of text box `k` (0..6, UTF-8): "編集対象 No.", "端末電話番号"...
std::string_view RemoteTextCaption(int k);

// The text box (1..6) whose text "確定" refuses (BoxRefusal), named by its
// caption (a password's text not shown): of the boxes whose texts "確定"
// stores, the first in the order of the boxes; nullopt when none is refused
// or the number is not valid.
std::optional<BoxRefusal> RemoteRefusal(const ZtcpExtRecord& ext, const RemoteInputs& in, const RemoteRules& rules);

// "確定": the inputs into the entry of their number; the port and address
// texts are normalised in `in` first (what the boxes then show). False when
// the number is not valid or a text is refused (RemoteRefusal): nothing
// changed, in the record or in `in`.
bool ConfirmRemote(ZtcpExtRecord& ext, RemoteInputs& in, const RemoteRules& rules);

}  // namespace kiptel::zgtcp

// The destination dialog frmSetupInfoX25Koyu without its window: the
// destination (IP address and PA) of a slot's traffic, one for everything
// ("同一") or one per unit ("個別").
//
// Principles of operation
//   Two layouts. Standard layout (every editor but the X.25 ones): one
//   destination per channel, CH1 to CH4 (CH1 and CH2 on model 3), written
//   into the slot's DestEntry table directly; "確定" stores one channel,
//   "閉じる" stores the mode and, in same mode, the one destination into
//   every channel. X.25 layouts: one destination per LCN of the line, the
//   LCNs grouped by LCGN; the dialog edits only the working table
//   (`LcnDestWork`, filled and written back by the PLP detail dialog that
//   opens it) and the slot's destination mode; the four-channel board keeps
//   16 entries per channel, from entry channel x 16 on, and gives a channel
//   LCGNs 0 to 3 whatever the program's LCGN mode. The LCN list of an LCGN
//   offers exactly the LCNs the grid has a row for.
//
//   The model holds what the window shows: the ten boxes (0..4 same mode,
//   5..9 individual mode: octets 0..3, PA), the grid rows, the lists and what
//   is enabled; the window copies it after every call and sends the user's
//   actions here. Every opening saves the records, the working table and the
//   destination modes, so that "ｷｬﾝｾﾙ" undoes everything done since.
//
//   Texts are CP932. A box holds an octet or the PA, 0 to 255
//   (app/setupdata/netcheck.h: DestFieldOutOfRange, the rule every save
//   holds the slot to): a box whose text is no number or lies outside is
//   refused, "確定" stores nothing and "閉じる" in same mode keeps the dialog
//   open, and the refusal names the box, which takes the focus. An empty
//   box is refused without a word. A close that changed the slot's record
//   marks the slot modified, so that the change keeps its exit warning. No Qt.
#pragma once

#include "app/setupdata/slot_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kiptel::destins {

using DestValues = std::array<std::int32_t, 5>;  // octets 0..3, PA
inline constexpr int kDestEntries = 255;
inline constexpr int kLcgnMax = 16;

// What the PLP detail dialogs share with the destination dialog: the LCN
// count per LCGN, the working destinations in grid-row order, and the flag
// that is 1 while the destination dialog is being opened from them.
struct LcnDestWork {
  std::array<std::int32_t, kLcgnMax> lcgnCounts{};
  std::array<DestValues, kDestEntries> work{};
  std::int16_t dlgFlag = 0;
};
// The program's instance.
LcnDestWork& SharedLcnDest();

enum class DestLayout { Standard, X25, X25FourChannel };

// How an editor opens the dialog.
struct DestinationOpen {
  int slot = 0;
  int ch = 0;  // the channel (four-channel board: its 16 entries); 0 elsewhere
  DestLayout layout = DestLayout::Standard;
  LcnDestWork* lcn = nullptr;  // X.25 layouts: the PLP detail dialog's table (null: the program's)
};

// "個別指定ですが、宛先が全て同一です。同一指定に変更しますか？"
std::string SameDestinationQuestion();

class DestDialogModel {
 public:
  // Loads the dialog (saving the copies for Cancel).
  DestDialogModel(const SetupCtx& c, const DestinationOpen& open);

  // ---- what the window shows ----
  std::string caption;
  std::string source;     // lblYomikomi
  std::string mac;        // lblMacAddrX25Sub
  std::string frameCaption;  // "CH1".."CH4" on the four-channel board
  bool same = true;       // "同一" selected (else "個別")
  bool sameEnabled = true;
  bool individualEnabled = true;
  std::array<std::string, 10> boxes;
  std::array<bool, 10> boxEnabled{};
  bool gridEnabled = false;
  bool listsEnabled = false;   // LCGN, LCN and CH lists
  bool confirmEnabled = false;
  std::vector<std::string> chItems;     // standard layout
  std::vector<std::string> lcgnItems;   // X.25 layouts
  std::vector<std::string> lcnItems;    // of the chosen LCGN
  int chIndex = -1;
  int lcgnIndex = -1;
  int lcnIndex = -1;
  std::vector<std::string> headings;          // grid row 0
  std::vector<std::vector<std::string>> rows;  // grid rows 1..n
  // The box the focus goes to after an action (-1: stays).
  int focusBox = -1;
  // The grid row (1..n) the last "確定" wrote, for the window to bring into
  // view (-1: none since the window last took it).
  int changedRow = -1;
  // Why the last "確定" or "閉じる" stored nothing, naming the box that
  // takes the focus (empty: nothing to say).
  std::string refusal;

  bool StandardLayout() const { return layout_ == DestLayout::Standard; }

  // ---- the user's actions ----
  void SelectSame();
  void SelectIndividual();
  void PickChannel(int index);
  void PickLcgn(int index);
  void PickLcn(int index);
  void SetBox(int box, const std::string& text) { boxes.at(static_cast<std::size_t>(box)) = text; }
  // "確定": false when nothing was stored.
  bool Confirm();

  enum class CloseStep { Closed, Ask, Stay };
  // "閉じる": Ask when the question of same destinations is to be put (then
  // CloseAnswered with the answer: Yes stores the one destination every row
  // holds, in same mode); Stay when a box holds no number.
  CloseStep Close();
  CloseStep CloseAnswered(bool yes);
  // "ｷｬﾝｾﾙ": everything back as it was when the dialog opened.
  void Cancel();

 private:
  DestValues StoredEntry(int entry) const;
  void FillBoxes(int first, const DestValues& v, bool padded);
  void SetMode(std::int32_t mode);
  // The LCGNs the lists offer, and the grid rows (LCNs) of one of them.
  int Lcgns() const;
  int RowsOf(int lcgn) const;
  int GroupStart() const;
  int LastChannel() const;
  bool RowsAllEqual() const;
  CloseStep Store();
  // The five boxes from `first` as values; false when one is empty, or
  // holds no number or one outside 0..255 (then refusal and focusBox name it).
  bool BoxValues(int first, DestValues& out);

  SetupCtx ctx_;
  DestLayout layout_;
  int slot_;
  int ch_;
  LcnDestWork& lcn_;
  // Saved at loading, for Cancel.
  std::array<SetupSlotRecord, kSetupSlotCount> savedRecords_;
  LcnDestWork savedLcn_;
  std::array<std::int32_t, kSetupSlotCount * kSetupChannelCount> savedModes_{};
  std::vector<std::uint8_t> recordAtOpen_;
};

}  // namespace kiptel::destins

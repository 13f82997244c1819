// The PLP detail dialog of the X.25 editors: LCN counts per LCGN, PLP mode,
// packet, window and receive blocking sizes of one channel, and the
// destinations of its LCNs.
//
// Principles of operation
//   `PlpDetail` is the dialog's state and rules without the window. It loads
//   from the channel's image when it is made, the window shows and edits its
//   fields, and `Close` checks them and stores everything into the record;
//   cancelling stores nothing. The one-line editor edits channel 0 with 4
//   LCGNs, or 16 in extended-LCGN mode ("EXT_LCGN.INI" present: the channel
//   is then always PVC, and loading puts that into the record at once); the
//   four-channel editor edits the chosen channel with 4 LCGNs.
//
//   The destinations of the LCNs are edited in the working table the
//   destination dialog shares (app/destins: `LcnDestWork::work`, entry
//   order) that loading fills from the record and `Close` writes back, one destination per LCN or one for all by the channel's
//   destination mode (`DestIndividual`, 0 one for all, 1 one per LCN, 2 no
//   LCN defined). The table's counts are bounded by its capacity (248
//   entries, 16 per channel on the four-channel board) wherever a record's
//   count byte is read.
//
//   Texts are CP932. A close that changed a byte of the record marks the
//   slot modified (so the change keeps its exit warning); one that changed
//   nothing leaves the flag alone. No Qt.
#pragma once

#include "app/destins/destdialog.h"
#include "app/editors/x25/image.h"
#include "app/setupdata/slot_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kiptel::x25 {

using destins::DestValues;  // IP octets 0..3, PA
// The state the PLP detail dialogs share with the destination dialog.
using LcnDestShared = destins::LcnDestWork;
using destins::SharedLcnDest;

inline constexpr std::string_view kPacketSizes[] = {"128", "256", "512", "1024", "2048", "4096"};
inline constexpr std::string_view kWindowSizes[] = {"01", "02", "03", "04", "05", "06", "07"};

class PlpDetail {
 public:
  struct Policy {
    Variant variant = Variant::Single;
    int channel = 0;
    int lcgnCount = 4;       // 4, or 16 in extended-LCGN mode (one-line editor)
    bool extended = false;
    bool insDirect = false;  // the slot's INS direct connection is on
    bool insC = false;       // ... and the channel is an INS-C line
    int limit = 248;         // largest LCN total of the channel
  };
  // Loads from the slot's record (Form_Load). In extended-LCGN mode a channel
  // not in PVC mode is made PVC with one LCN in LCGN 0 at once.
  PlpDetail(const SetupCtx& c, int slot, const Policy& p, LcnDestShared& shared);

  // ---- what the dialog shows ----
  const Policy& GetPolicy() const { return p_; }
  int LcgnCount() const { return p_.lcgnCount; }
  int Count(int lcgn) const;          // grid row 1
  int Remaining() const;              // limit - total
  int ModeIndex() const { return mode_; }
  bool ModeEnabled() const { return modeEnabled_; }
  bool CloseEnabled() const { return closeEnabled_; }
  int PacketIndex() const { return packet_; }
  bool PacketMarked() const { return packetMarked_; }
  int WindowIndex() const { return window_; }
  bool WindowMarked() const { return windowMarked_; }
  const std::string& BlockingText() const { return blocking_; }
  // True when loading changed the record (extended-LCGN mode).
  bool ForcedOnLoad() const { return forced_; }
  // The notice of the first activation on an INS-C line (empty otherwise).
  std::string FirstNotice() const;

  // ---- edits ----
  // The remaining count while the chosen LCGN's box holds `text` (its
  // got-focus): the most that LCGN may have while the others keep theirs.
  int RemainingFor(std::string_view text) const;
  // Leaving the count box of `lcgn`: accepts 0..RemainingFor; returns the
  // box's text afterwards ("0" when refused or not a number).
  std::string CommitCount(int lcgn, std::string_view text);
  // Choosing a PLP mode: the refusal message (empty when accepted); the
  // mode then shown is ModeIndex().
  std::string ChooseMode(int index);
  // Before the destination dialog: the shared counts from the grid, and the
  // channel's destination mode 2 when no LCN is defined.
  void BeforeDestinations();

  // ---- closing ----
  enum class Refusal { None, InsCPvc, Blocking, LcnTotal, ZeroTotal };
  struct Check {
    Refusal refusal = Refusal::None;
    std::string text;   // message (CP932)
    std::string title;  // its title (CP932)
    bool question = false;  // ZeroTotal: ask Yes/No, No refuses
  };
  // The first failing check for the chosen packet size (list index), window
  // size and blocking text; Refusal::None when every check passes.
  Check Validate(int packetIndex, std::string_view blockingText) const;
  // Stores everything (the checks passed or were answered Yes). Returns the
  // PLP mode index stored (0 VC, 1 PVC, 2 other).
  int Store(int packetIndex, int windowIndex, std::string_view blockingText);

 private:
  Image Img();
  int Total() const;
  int DestBase() const;

  SetupCtx c_;
  int slot_;
  Policy p_;
  LcnDestShared& shared_;
  LcgnCounts counts_{};
  int mode_ = 0;
  int lastMode_ = 0;
  bool modeEnabled_ = true;
  bool closeEnabled_ = true;
  int packet_ = 1;
  bool packetMarked_ = false;
  int window_ = 3;
  bool windowMarked_ = false;
  std::string blocking_;
  bool forced_ = false;
};

// The count text of a count box as a whole number: nullopt when it is not a
// number; the integer part otherwise ("2.7" is 2).
std::optional<long> CountOfText(std::string_view text);
// Whether a receive-blocking text is a number (blanks around allowed).
bool IsNumberText(std::string_view text);

}  // namespace kiptel::x25

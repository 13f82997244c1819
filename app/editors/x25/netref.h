// The read-only network reference of an X.25 channel: where its LCNs are
// routed, either one destination for all of them ("同一") or one per LCN,
// grouped by LCGN ("個別").
//
// Principles of operation
//   `BuildNetRef` reads the current slot's record: the destination mode of
//   the channel (`DestIndividual`), the LCN table of the viewed channel and
//   the destination entries (entry 16 x channel on, on the four-channel
//   board; from entry 0 on the one-line board). In individual mode it
//   recounts the LCN count per LCGN into the shared counts, as the PLP
//   detail and destination dialogs read them. Counts are bounded by the
//   table's capacity, so no row points past the 255 destination entries.
//   Texts are CP932. No Qt.
#pragma once

#include "app/editors/x25/plp.h"
#include "app/setupdata/slot_state.h"

#include <string>
#include <vector>

namespace kiptel::x25 {

struct NetRefView {
  std::string caption;       // window caption
  std::string frameCaption;  // "CH<n>" on the four-channel board, else empty
  std::string mode;          // "同一" or "個別"
  std::string readSource;
  std::string mac;
  struct Row {
    std::string lcgn, lcn, address, pa;
  };
  std::vector<Row> rows;     // data rows (the grid's rows 1..n)
};

NetRefView BuildNetRef(const SetupCtx& c, int slot, int ch, LcnDestShared& shared);

// The model name of a caption ("TQ-5180", "TQ-5160", "TQ-5130"); model kind
// 0 names the TQ-5180, as elsewhere.
std::string ModelCaptionName(int modelKind);
// "nnn,nnn,nnn,nnn" of a destination's octets, each at least three digits.
std::string DestAddressText(const DestValues& d);
// A number as at least three digits ("007").
std::string ThreeDigits(std::int32_t v);

}  // namespace kiptel::x25

// The printed lines of the Zengin TCP/IP editor's own sheets, from what the
// window shows (captions, box texts, chosen list texts and grid cells, all
// CP932): the connection sheet's rows, the remote-entry listing of the
// outgoing remote table and the Gratuitous ARP rows of network (2). The grid
// sheets print with `GridLines` (common.h), the journal with
// `JournalPrintLines` (journal.h). No Qt.
#pragma once

#include "app/editors/zgtcp/common.h"

#include <array>
#include <string>
#include <vector>

namespace kiptel::zgtcp {

// One label/value row of the printouts: `indent` blanks, the label trimmed,
// blanks up to cell 25, the value (the lines TableLines gives).
void AddPrintRow(std::vector<std::string>& out, int indent, std::string_view label, std::string_view value);

// What PrintCom1 reads of the connection sheet.
struct Com1Printed {
  std::string daiLabel, dai2Label;                        // lblDaiAdress, lblDaiAdress_2
  std::array<std::string, 4> dai, dai2;                   // the octet boxes
  std::string kobetuLabel;                                // lblKobetuAdress
  std::array<std::array<std::string, 4>, 4> kobetu;       // per channel
  std::array<std::string, 4> port, textLen, recvCnt;      // per channel
  std::array<std::string, 4> authLabels;                  // lblNinshou(0..3)
  std::string unitLabel;                                  // lblNinshoutani
  bool authUsed = false;                                  // ZG_nin_chk counts a use
  std::string direction, unit, kobId, kobPassword;
  std::array<std::string, 11> timerLabels, timerValues;   // the eleven rows of Frame1
};
// The rows after the sheet heading. The KOB password is printed as one "*"
// per character.
std::vector<std::string> Com1PrintLines(const Com1Printed& shown);

// The remote-entry listing: for each row of the grid from row 1, the entry
// number, then one line per further column (its heading padded to 21 cells,
// then the cell), then an empty line.
std::vector<std::string> RemotePrintLines(const Grid& grid);

// The four Gratuitous ARP rows of network (2): frame caption, a blank and
// the row's label, then the value.
std::vector<std::string> GarpPrintLines(const std::string& frame, const std::array<std::string, 4>& labels,
                                        const std::array<std::string, 4>& values);

}  // namespace kiptel::zgtcp

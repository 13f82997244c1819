// The protocol mismatch list of a setup-file read and the notice on the
// order of entering communication parameters.
//
// The list shows, for the slots of the model, every slot the read skipped
// because the protocol its section names differs from the configured one.
// The notice is shown when the user opens a communication sheet until the
// user ticks "do not show again"; that choice lasts until the program ends.
#pragma once

#include "app/setupdata/cfgfile/check.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kiptel {

// The list has room for this many rows.
inline constexpr int kMismatchRows = 13;

struct MismatchRow {
  std::string slot;        // "MCU", or the display number in hexadecimal
  std::string configured;  // protocol name configured for the slot (CP932)
  std::string inFile;      // protocol name the file gives (CP932)
  bool operator==(const MismatchRow&) const = default;
};

// The rows for `modelKind` (1: slots 0..12, 2: 13 and 14, 3: 13, else
// none), in ascending slot order, at most kMismatchRows.
std::vector<MismatchRow> MismatchRows(const cfgfile::ProtocolScanResult& scan, std::int16_t modelKind);

// Fixed texts of the two dialogs (CP932).
std::string MismatchCaption();      // "ファイル読込"
std::string MismatchExplanation();  // "KIPtel側のﾌﾟﾛﾄｺﾙと、..."
std::string ComNoticeText();        // "通信ﾊﾟﾗﾒｰﾀは、必ず、..."

// Program-wide state of the notice.
struct ComNoticeState {
  std::int16_t ComNoticeOff = 0;  // -1 once "do not show again" was ticked
};
ComNoticeState& ComNotice();

// Whether an editor shows the notice on switching to a communication sheet.
bool ShouldShowComNotice(bool slotLoaded, const ComNoticeState& state);
// The notice closed by OK (or Esc), with the box ticked or not.
void CloseComNotice(ComNoticeState& state, bool ticked);

}  // namespace kiptel

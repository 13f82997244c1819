// The SDLC communication sheets "通信(1)" to "通信(3)": their table (items,
// checks, printed sections) and the "ARM" cascade. No Qt.
#pragma once

#include "app/editors/line/comsheets.h"

namespace kiptel::sdlc {

// The three sheets (10, 8 and 8 rows). Sheets 1 and 3 show only CH1 on slot
// 0, sheet 2 shows CH2 there too; the checks look at every channel of the
// model (CH1 and CH2 on model kind 3) whatever the slot; sections print each
// column as wide as its heading + 1.
extern const line::ComSheets kSheets;

// Row 2 of "通信(1)" (operation mode): list position 1 is "ARM".
inline constexpr int kModeRow = 2;
inline constexpr int kArmPosition = 1;

// A choice in row `row` (1-based) of sheet `sheet`. Choosing "ARM" first
// stores "全二重" (row 3) and "特定回線" (row 4), then the mode. False when
// nothing was stored.
bool StoreChoice(int sheet, int row, line::Image img, int position);
// Whether rows 3 and 4 of "通信(1)" are offered for the channel (not in ARM).
bool NrmRowsEnabled(line::ConstImage img);

}  // namespace kiptel::sdlc

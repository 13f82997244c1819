// The LAPB communication sheets "通信(1)" (link items) and "通信(2)"
// (timers and counters): item tables, the derived time byte, the sheet check
// and the printed sections. No Qt.
#pragma once

#include "app/editors/line/comsheets.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel::lapb {

// Grid rows 1..10 of "通信(1)" and 1..7 of "通信(2)", in grid order.
std::span<const line::LineItem> Com1Items();
std::span<const line::LineItem> Com2Items();
// The frame labels and text-box lengths, row for row.
std::span<const line::ItemLabel> Com1Labels();
std::span<const line::ItemLabel> Com2Labels();

// Image offsets the sheets and the check use.
inline constexpr std::size_t kOffMode = 14;       // 2: a LAPB channel
inline constexpr std::size_t kOffSpeed = 15;
inline constexpr std::size_t kOffRespTimer = 88;  // 0.5 s units
inline constexpr std::size_t kOffDerived = 90;    // 0.5 s units
inline constexpr std::size_t kOffN2 = 93;

// Byte 90 from the response timer (byte 88) and N2 (byte 93):
// t = b88 x 0.5 x b93 + 5 s, 0 when t reaches 127.5 s, in 0.5 s units.
void UpdateDerivedTime(line::Image img);

// Speed group of a speed code: 0 for 8, 10 and 15, else 1.
int SpeedGroup(std::uint8_t code);

// Result codes of the check of "通信(1)".
inline constexpr std::int32_t kErrSpeedGroup = 200018;
inline constexpr std::int32_t kErrOpenClose = 200030;
inline constexpr std::int32_t kErrRrTiming = 200031;

// The check of "通信(1)" over the slot's channel images (CH1 first); 0 when
// the slot is not loaded. Looks at CH1..CH2 on model kind 3, else CH1..CH4;
// only LAPB channels (byte 14 is 2) are judged, CH1's speed group is the
// reference either way. A host-item fault outranks a speed-group fault.
std::int32_t CheckCom1(std::span<const line::ConstImage> images, bool loaded, int modelKind);
// The check of "通信(2)": the edits keep every byte in range.
inline std::int32_t CheckCom2() { return 0; }

// Window and tab captions (UTF-8).
inline constexpr std::string_view kCaption = "ｾｯﾄｱｯﾌﾟ情報（LAPB）";
inline constexpr std::array<std::string_view, 7> kTabCaptions = {
    "ﾈｯﾄ情報", "ﾈｯﾄﾜｰｸ(1)", "ﾈｯﾄﾜｰｸ(2)", "通信(1)", "通信(2)", "SNMP", "SNTP"};
inline constexpr std::string_view kReadSourceLabel = "読込元 ：";

// Grids as the window shows them (CP932), channels per slot and model.
line::Grid Com1Grid(std::span<const line::ConstImage> images, int slot, int modelKind);
line::Grid Com2Grid(std::span<const line::ConstImage> images, int slot, int modelKind);

// A printed communication section: the heading lines and the grid lines
// (width of a column: its heading's byte length + 1). `tab` is 3 or 4;
// `slotName` and `readSource` are CP932.
std::vector<std::string> PrintComSection(int tab, const line::Grid& grid, std::string_view slotName,
                                         std::string_view readSource);

// The steps of the print job in order (no Com3 here).
using PrintStep = line::PrintStep;
// Outside parameter mode everything; in parameter mode no user information,
// and the SNMP/SNTP page only with SNTP/SNMP mode 1.
std::vector<PrintStep> PrintPlan(bool paramMode, int sntpSnmpMode);
inline constexpr int kPrintProgressSteps = 7;

}  // namespace kiptel::lapb

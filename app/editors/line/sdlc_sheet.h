// The SDLC communication sheets "通信(1)" to "通信(3)": item tables, the
// "ARM" cascade, the sheet checks and the printed sections. No Qt.
#pragma once

#include "app/editors/line/items.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiptel::sdlc {

// Grid rows of sheet `sheet` (1..3) in grid order: 10, 8 and 8 items.
std::span<const line::LineItem> ComItems(int sheet);
// The frame labels and text-box lengths, row for row.
std::span<const line::ItemLabel> ComLabels(int sheet);

// Row 2 of "通信(1)" (operation mode): list position 1 is "ARM".
inline constexpr int kModeRow = 2;
inline constexpr int kArmPosition = 1;

// A choice in row `row` (1-based) of sheet `sheet`. Choosing "ARM" first
// stores "全二重" (row 3) and "特定回線" (row 4), then the mode. False when
// nothing was stored.
bool StoreChoice(int sheet, int row, line::Image img, int position);
// Whether rows 3 and 4 of "通信(1)" are offered for the channel (not in ARM).
bool NrmRowsEnabled(line::ConstImage img);

// Result code of a failed sheet check.
inline constexpr std::int32_t kErrBadValue = 20003;
// The check of sheet 1..3 over the slot's channel images (CH1 first); 0 when
// the slot is not loaded; CH1 and CH2 only on model kind 3.
std::int32_t CheckCom(int sheet, std::span<const line::ConstImage> images, bool loaded, int modelKind);

inline constexpr std::string_view kCaption = "ｾｯﾄｱｯﾌﾟ情報(SDLC)";
inline constexpr std::array<std::string_view, 8> kTabCaptions = {
    "ﾈｯﾄ情報", "ﾈｯﾄﾜｰｸ（1）", "ﾈｯﾄﾜｰｸ（2）", "通信(1)", "通信(2)", "通信(3)", "SNMP", "SNTP"};
inline constexpr std::string_view kReadSourceLabel = "読込元：";

// The grid of sheet 1..3 as the window shows it (CP932). Sheets 1 and 3 show
// only CH1 on slot 0; sheet 2 shows CH2 there too.
line::Grid ComGrid(int sheet, std::span<const line::ConstImage> images, int slot, int modelKind);

// A printed communication section of sheet 1..3 (CP932 in and out).
std::vector<std::string> PrintComSection(int sheet, const line::Grid& grid, std::string_view slotName,
                                         std::string_view readSource);

enum class PrintStep : std::uint8_t { UserInfo, Net, PageStart, Net2, Com1, Com2, Com3, Snmp, Sntp };
// Four page groups; no user information in parameter mode; the SNMP/SNTP
// page only outside parameter mode or with SNTP/SNMP mode 1.
std::vector<PrintStep> PrintPlan(bool paramMode, int sntpSnmpMode);
inline constexpr int kPrintProgressSteps = 8;

}  // namespace kiptel::sdlc

/*
 * Answers the window's and the print job's questions from a ComSheets table, without knowing which
 * protocol it describes. Sheet does the lookup for the grid, check and print functions. Grid and
 * print pull a wrong sheet number to the nearest sheet, while the check lets it through as a sheet
 * without a check.
 */
#include "app/editors/line/comsheets.h"

#include <algorithm>

namespace kiptel::line {

std::vector<PrintStep> PrintPlan(std::span<const PrintStep> middle, bool paramMode, int sntpSnmpMode) {
  static constexpr PrintStep kLast[] = {PrintStep::PageStart, PrintStep::Snmp, PrintStep::Sntp};
  std::vector<PrintStep> plan;
  plan.reserve(middle.size() + 4);
  if (!paramMode) plan.push_back(PrintStep::UserInfo);
  plan.insert(plan.end(), middle.begin(), middle.end());
  if (!paramMode || sntpSnmpMode == 1) plan.insert(plan.end(), std::begin(kLast), std::end(kLast));
  return plan;
}

// Page starts print nothing and are not counted. The B改 table plans ten steps, two of them page
// starts, so the result is 8.
int ComSheets::PrintProgressSteps() const {
  const auto plan = PrintPlan(false, 1);
  return static_cast<int>(
      std::count_if(plan.begin(), plan.end(), [](PrintStep s) { return s != PrintStep::PageStart; }));
}

const ComSheet& ComSheets::Sheet(int sheet) const {
  static const ComSheet kNone{};
  return sheet >= 1 && sheet <= Count() ? sheets[static_cast<std::size_t>(sheet - 1)] : kNone;
}

Grid ComSheets::ComGrid(int sheet, std::span<const ConstImage> images, int slot, int modelKind) const {
  // The inner max keeps the upper bound at 1 for an empty table, as std::clamp must not get a
  // bound below 1 here.
  const ComSheet& s = Sheet(std::clamp(sheet, 1, std::max(Count(), 1)));
  return BuildGrid(s.items, s.corner, s.channelHeadings, images, ShownChannels(slot, modelKind, s.secondAlways));
}

std::int32_t ComSheets::CheckCom(int sheet, std::span<const ConstImage> images, bool loaded, int slot,
                                 int modelKind) const {
  const ComSheet& s = Sheet(sheet);
  if (!loaded || s.channelOk == nullptr) return 0;
  // Any slot but 0 shows every channel the model has.
  const ChannelMask taken =
      checkShownOnly ? ShownChannels(slot, modelKind, s.secondAlways) : ShownChannels(1, modelKind);
  // Stops at the shorter of mask and images, so a channel without an image is not checked.
  for (std::size_t c = 0; c < taken.size() && c < images.size(); ++c)
    if (taken[c] && !s.channelOk(images[c])) return kErrBadValue;
  return 0;
}

std::vector<std::string> ComSheets::PrintComSection(int sheet, const Grid& grid, std::string_view slotName,
                                                    std::string_view readSource) const {
  const ComSheet& s = Sheet(std::clamp(sheet, 1, std::max(Count(), 1)));
  return PrintSection(caption, s.tabCaption, slotName, readSource, grid, printWidestCell);
}

}  // namespace kiptel::line

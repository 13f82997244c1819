// Texts of the long-operation frame: progress percentage, the per-slot result
// list, the restart offer and the slot error list. No Qt; texts are CP932
// bytes (slot names from GetSlotName) and keep the carriage returns ("\r")
// that separate their lines; the frame converts them when it shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kiptel {

inline constexpr int kLongOpSlots = 15;
using SlotFlagArray = std::array<std::int16_t, kLongOpSlots>;  // nonzero = set

// Percentage of `current` of `total` steps (0 when total is 0, at most 100,
// halves to the even neighbour).
int ProgressPercent(std::int16_t current, std::int16_t total);

// Panel text "現在 <n>%".
std::string ProgressPanelText(int percent);

// The result message: "正常終了" and the slots done, then "ｴﾗｰ終了" and the
// failed slots (a heading without entries is dropped as specified).
std::string ResultListText(int modelKind, const SlotFlagArray& selected, const SlotFlagArray& failed);

// The slots marked for restart, " , "-separated; empty when none. Slot 0 is
// passed over on models 2 and 3.
std::string RestartListText(int modelKind, const std::array<std::int16_t, 16>& restart);

// Number of slots the restart offer lists.
int RestartListCount(int modelKind, const std::array<std::int16_t, 16>& restart);

// The restart question: the list and "を再起動しますか？".
std::string RestartQuestionText(const std::string& list);

// Caller's text (CP932), two carriage returns and the failed slots.
std::string SlotErrorListText(const std::string& text, const SlotFlagArray& failed);

// The unit-address notice; empty when no slot was forced.
std::string UnitAddrNoticeText(const SlotFlagArray& forced);

}  // namespace kiptel

// Line type of a slot, from bytes 370 and 371 of its first channel image:
// 0 "V.25 bis", 1 "INS直収", 2 "x.21 call", 3 "ﾓﾃﾞﾑ直収".
#pragma once

#include <cstdint>

namespace kiptel {

struct SetupState;

// The line type of the two bytes (any unlisted combination is 0).
std::int16_t OptionKindOf(std::uint8_t byte370, std::uint8_t byte371);

// The line type of `slot` (the caller passes CurSlot); 0 for a slot outside 0..14.
std::int16_t GetOptionKind(const SetupState& setup, int slot);

}  // namespace kiptel

// Line type of a slot.
#include "app/setupdata/optionkind.h"

#include "app/setupdata/slot_state.h"

namespace kiptel {

std::int16_t OptionKindOf(std::uint8_t byte370, std::uint8_t byte371) {
  if (byte370 == 2) return 2;
  // Byte 371 matters only while byte 370 is 1; the pair 1 and 2, for example, matches nothing and
  // falls through to 0.
  if (byte370 == 1) {
    if (byte371 == 0) return 1;
    if (byte371 == 1) return 3;
  }
  return 0;
}

std::int16_t GetOptionKind(const SetupState& setup, int slot) {
  if (slot < 0 || slot >= kSetupSlotCount) return 0;
  return OptionKindOf(setup.GetChParamByte(slot, 370), setup.GetChParamByte(slot, 371));
}

}  // namespace kiptel

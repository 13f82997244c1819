// The program's setup state, bound to the run state of appstate.h.
#include "app/services/appstate.h"
#include "app/services/ui_services.h"
#include "app/setupdata/slot_state.h"

namespace kiptel {

SetupState& Setup() {
  static SetupState state(&App().SlotLayoutX25);
  return state;
}

SetupCtx ProgramSetupCtx() { return SetupCtx{App(), Setup(), Ui().dialogs}; }

void GetCurCommonBlock(std::span<std::uint8_t, kCommonBlockSize> out) {
  Setup().GetSetupCommonBlock(App().CurSlot, out);
}

Flag16 ReadZtcpDefExtra() { return ReadZtcpDefExtra(ProgramSetupCtx()); }

void SetExtEnableFlag(int choiceIndex) { Setup().SetExtEnableFlag(App().CurSlot, choiceIndex); }

}  // namespace kiptel

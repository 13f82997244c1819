// Slot and window state helpers over the per-slot flag arrays and the
// child-window registry.
//
// The slot-array helpers take the array they read (15 entries, -1 set, 0
// clear; any nonzero value counts as set) so that they serve every owner of
// such an array. The registry helpers read App().WindowRegistry and reach
// the windows through Ui().children. None of them shows a message.
// Results are bool (true for the -1 of the program's flags) unless stated.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kiptel {

struct LanAddr;
using SlotFlagArray = std::array<std::int16_t, 15>;

// Sets slotCopyMark[slot] to 0 / tells whether it is set.
void ClearSlotMark(SlotFlagArray& slotCopyMark, int slot);
bool IsSlotMarked(const SlotFlagArray& slotCopyMark, int slot);
// No entry of slotLoaded is set.
bool NoSlotLoaded(const SlotFlagArray& slotLoaded);
// No entry of maintInfoPresent is set (default: App().MaintInfoPresent).
bool NoSlotMarked2(const SlotFlagArray& maintInfoPresent);
bool NoSlotMarked2();
// Number of set entries of slotSelected.
std::int16_t CountSelectedSlots(const SlotFlagArray& slotSelected);
// Some entry of optionParamModified is set.
bool AnyDumpFlag(const SlotFlagArray& optionParamModified);
// Some entry of slotModified is set.
bool AnySlotModified(const SlotFlagArray& slotModified);
// The slot lies in App().SlotRange, both ends included.
bool IsSlotInRange(int slot);

// "MCU" for slot 0, else "ｽﾛｯﾄ" and the display number in upper-case hex
// (slots 13 and 14 show as 2 and 3). CP932.
std::string GetSlotName(int slot);
// Status-bar panel 1 while a slot is set: its name, " [", the four address
// octets in decimal joined by ".", "]".
std::string SlotAddressPanelText(int slot, const LanAddr& addr);
// Report name of a protocol code; empty for unknown codes (83 included). CP932.
std::string GetProtocolName(std::int32_t code);
// Caption of the MU editor for the main control unit's format flag (-1
// current format). CP932.
std::string MuFormCaption(std::int16_t formatFlag);
// Sets that caption on the MU editor window.
void SetMuFormCaption(std::int16_t formatFlag);

// Window registry (App().WindowRegistry).
bool IsWindowOpen(int kind);
bool IsWindowActive(int kind);
// First kind, from 0, both open and active; -1 when none.
int FindActiveWindow();
bool NoChildWindowOpen();
// The active setup editor's answer for App().CurSlot (kinds asked in the
// order 0, 6, 7, 8, 9, 10, 11, 13, 15, 16); 0 when none is active.
std::int32_t QueryActiveFormSlotChange();
// Unloads the first open child window (kinds 0-11, 13-16; never 12); returns
// the kind closed, -1 when none was open.
int CloseSetupForms();

}  // namespace kiptel

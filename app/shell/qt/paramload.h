// Parameter mode: loading the slot named on the command line from the files
// Palwyn hands over (or from the program defaults), before the main window
// shows.
#pragma once

#include "app/shell/startparams.h"

namespace kiptel {

// Loads the UCT and NET files (or the program defaults and the NET file)
// into the record of params.Slot and marks the slot selected, loaded and
// modified. False when anything could not be read; the record is then left
// as the readers leave it on failure (unchanged).
bool LoadParamSlot(const StartParams& params);

// The message shown before the program ends when loading failed.
inline constexpr const char* kParamLoadFailed = "Palwynﾌｧｲﾙの読込に失敗しました。";

}  // namespace kiptel

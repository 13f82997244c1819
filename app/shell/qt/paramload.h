// Parameter mode: loading the slot named on the command line from the files
// Palwyn hands over (or from the program defaults), before the main window
// shows.
#pragma once

#include "app/shell/startparams.h"

#include <string>

namespace kiptel {

// Loads the UCT and NET files (or the program defaults and the NET file)
// into the record of params.Slot and marks the slot selected, loaded and
// modified, and makes the parameter output files of `params` the ones the
// editors' save writes (SetParamModeFiles). False when anything could not be read; the record is then left
// as the readers leave it on failure (unchanged), and *why (when given)
// names the file and its cause (UTF-8), for the lines below kParamLoadFailed.
bool LoadParamSlot(const StartParams& params, std::string* why = nullptr);

// The message shown before the program ends when loading failed.
inline constexpr const char* kParamLoadFailed = "Palwynﾌｧｲﾙの読込に失敗しました。";

}  // namespace kiptel

// Service mode for the manufacturer's service engineers.
//
// Principles of operation
//   `ServiceMode` (App()) is off at start; opening the access-code dialog
//   turns it off; only the right access code turns it on, for the rest of
//   the run. The typed code is compared after lower-casing it and removing
//   every blank. Only a salted, slow digest of the code is kept
//   (app/services/accesscode.h): the ini setting [EXPPARAM] sServiceCode, by
//   default the manufacturer's code. The check's key derivation runs off
//   the window's thread (app/services/slowwork.h): the dialog stays drawn
//   and the user's input waits, as it waited before.
//   While the mode is on the service menu "NUVKO.CE(&C)" shows and the
//   option item that opens the dialog is disabled.
#pragma once

#include <string>
#include <string_view>

namespace kiptel {

// The typed code lower-cased (ASCII) with every blank removed.
std::string NormalizeAccessCode(std::string_view typed);
// True when the typed code is the access code.
bool IsServiceAccessCode(std::string_view typed);

// Form_Load of the dialog: the mode goes off.
void ServiceModeDialogLoad();
// OK with the typed code (CP932): on a match the mode goes on, the service
// menu shows, the option item is disabled, and true is returned (the dialog
// closes); otherwise nothing happens and false is returned.
bool ServiceModeDialogOk(std::string_view typed);
// After the dialog closed: the service menu shows exactly while the mode is on.
void ApplyServiceMenuVisibility();

}  // namespace kiptel

// libtonmar.so: access to one slot of a Kob unit over TCP.
//
// StartupWinsock -> SetWSTOut once, then for each operation on a slot
// StartLan(address of the slot) -> exports -> EndLan; CleanupWinsock at the
// end. Every export returns a result value: 0 success, else an operation base
// plus a low code or the device's status byte. Calls are serialised inside
// the library.
//
// A caller binds the exports with dlopen("libtonmar.so") and dlsym(name); each
// family header declares the prototypes and a <Name>_t pointer type for every
// export of its family.
#pragma once

#include "tonmar_api.h"
#include "tonmar_lan.h"
#include "tonmar_ansi.h"
#include "tonmar_xfer.h"
#include "tonmar_cmds.h"

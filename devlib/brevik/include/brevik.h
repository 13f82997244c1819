// libbrevik.so: access to a Kob unit over a serial line.
//
// One port per process: OpenCom(index) -> SaveCom -> InitCom once, then for
// each operation StartCom (raise DTR, wait for DSR) -> exports -> EndCom, and
// RestoreCom -> CloseCom when the line is given up. Every export returns a
// result value: 0 success, else an operation base plus a low code or the
// device's status byte. Calls are serialised inside the library.
//
// A caller binds the exports with dlopen("libbrevik.so") and dlsym(name); each
// family header declares the prototypes and a <Name>_t pointer type for every
// export of its family.
#pragma once

#include "brevik_api.h"
#include "brevik_port.h"
#include "brevik_ansi.h"
#include "brevik_xfer.h"
#include "brevik_cmds.h"

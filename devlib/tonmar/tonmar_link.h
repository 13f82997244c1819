// Library-global state of libtonmar.so: the one TCP link and the host that
// every export runs under. Export files of every family include this.
#pragma once

#include "devlib/common/export_frame.h"
#include "devlib/common/link.h"

// Exported functions are defined with this in front: extern "C", visible.
#define TONMAR_EXPORT extern "C" __attribute__((visibility("default")))

namespace tonmar {

class LanLink;

// The TCP link (socket, reply time-outs, local address, file number).
LanLink& lan();
// Runs export bodies under the library's lock.
devlib::LinkHost& host();

}  // namespace tonmar

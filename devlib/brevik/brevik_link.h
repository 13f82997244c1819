// Library-global state of libbrevik.so: the one serial link and the host that
// every export runs under. Export files of every family include this.
#pragma once

#include "devlib/common/export_frame.h"
#include "devlib/common/link.h"

// Exported functions are defined with this in front: extern "C", visible.
#define BREVIK_EXPORT extern "C" __attribute__((visibility("default")))

namespace brevik {

class SerialLink;

// The serial link (port state, time-outs, storage-dump flag).
SerialLink& port();
// Runs export bodies under the library's lock.
devlib::LinkHost& host();

}  // namespace brevik

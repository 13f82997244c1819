// Calling convention of the device libraries' exports: plain C functions,
// 32-bit integer arguments and results, buffers owned and sized by the caller.
#pragma once

#include <stdint.h>

#ifndef KOB_API
#define KOB_API __attribute__((visibility("default")))
#endif

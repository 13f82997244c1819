// Port control of libbrevik.so. Results are low codes with base 0.
//
// While the port is not open (OpenCom failed, or was never called) every
// call that needs it answers 330, and so does every command export (its base
// + 330): a missing port is reported as the port-open failure wherever the
// caller first looks at a result.
#pragma once

#include "brevik_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Opens COM1..COM4 (index 1 -> COM2, 2 -> COM3, 3 -> COM4, any other ->
// COM1); the device path of COMn is $KOB_COMn, default /dev/ttyS(n-1).
// 0 (also when already open); 330 open failed; 331 buffers; 332 purge.
KOB_API int32_t OpenCom(int32_t port_index);
// Reads the port settings and keeps a copy to restore. 0; 333; 330.
KOB_API int32_t SaveCom(int32_t unused);
// 9,600 baud 8N1 raw, DTR cleared, read time-out 20 s. 0; 334; 321; 330.
KOB_API int32_t InitCom(int32_t unused);
// Writes the settings kept by SaveCom back. 0; 334; 330.
KOB_API int32_t RestoreCom(int32_t unused);
// Closes the port (0 when it is not open). 0; 336.
KOB_API int32_t CloseCom(int32_t unused);
// Raises DTR and waits for DSR, two attempts of about 10 s. 0; 321; 320; 322
// (DTR cleared again); 330.
KOB_API int32_t StartCom(void);
// Clears DTR, then waits 10 ms. 0; 321; 330.
KOB_API int32_t EndCom(void);

typedef int32_t (*OpenCom_t)(int32_t);
typedef int32_t (*SaveCom_t)(int32_t);
typedef int32_t (*InitCom_t)(int32_t);
typedef int32_t (*RestoreCom_t)(int32_t);
typedef int32_t (*CloseCom_t)(int32_t);
typedef int32_t (*StartCom_t)(void);
typedef int32_t (*EndCom_t)(void);

#ifdef __cplusplus
}
#endif

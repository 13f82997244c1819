// Connection exports of libtonmar.so. Results are low codes with base 0.
#pragma once

#include "tonmar_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Starts the socket layer; version points to two integers (major, minor).
// Records the host's first IPv4 address as the local address. 0.
KOB_API int32_t StartupWinsock(const int32_t* version);
// Stops the socket layer. 0.
KOB_API int32_t CleanupWinsock(void);
// Sets the normal reply time-out to 20 s and the long one to 120 s
// (the arguments are ignored). Before it both are 0. 0.
KOB_API int32_t SetWSTOut(int32_t normal, int32_t long_wait);
// Connects to one slot: address points to five integers, octets 0..3 of the
// IPv4 address and the TCP port. 0; 331 already connected; 335 address
// 0.0.0.0 or connect timed out; 336 refused; 337 other failure.
KOB_API int32_t StartLan(const int32_t* address);
// Closes the connection (argument ignored). 0; 350.
KOB_API int32_t EndLan(int32_t unused);
// Sends the caller's message of `length` bytes with its sum; when
// reply_count is not 0, receives the reply and copies its first reply_count
// bytes (at most the bytes received) into reply. The receive result; 310.
KOB_API int32_t LSendReq(int32_t length, const uint8_t* message, int32_t reply_count, uint8_t* reply);
// Stores the local IPv4 address (first octet in the lowest-addressed byte). 0.
KOB_API int32_t LGetMyAddr(int32_t* address);
// Keeps a file number; no other effect. 0.
KOB_API int32_t LSetFileNum(int32_t number);

typedef int32_t (*StartupWinsock_t)(const int32_t*);
typedef int32_t (*CleanupWinsock_t)(void);
typedef int32_t (*SetWSTOut_t)(int32_t, int32_t);
typedef int32_t (*StartLan_t)(const int32_t*);
typedef int32_t (*EndLan_t)(int32_t);
typedef int32_t (*LSendReq_t)(int32_t, const uint8_t*, int32_t, uint8_t*);
typedef int32_t (*LGetMyAddr_t)(int32_t*);
typedef int32_t (*LSetFileNum_t)(int32_t);

#ifdef __cplusplus
}
#endif

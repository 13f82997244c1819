// Maintenance reads, ED block transfer and TFTP file exchange of
// libtonmar.so. Every export works on the slot connection opened by StartLan.
//
// File paths are byte strings; a received file replaces the named file only
// when the transfer (and, for TFTP, its MD5 check) succeeded.
// Values: 0 success, else base + low code or the device's status byte.
#pragma once

#include "tonmar_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Error log (F6) into up to 455 entries of 60 bytes and their count.
// 0; 3000 + code (3360 slot).
KOB_API int32_t LGetErrorLog(int32_t slot, int32_t* count, uint8_t* entries);
// One trace ring as a 2,084-byte block in time order. 0; 3500 + code (3860
// slot, 3863 board kind not 0..7, 3880 reply too long or ring outside it).
KOB_API int32_t LGetTrace(int32_t slot, int32_t channel, uint8_t* block, int32_t board_kind, int32_t trace_kind);
// History: 100 records of 88 bytes, newest first. 0; 4000 + code.
KOB_API int32_t LGetHistory(int32_t slot, int32_t* count, uint8_t* records);
// Versions: sixteen 9-byte texts (144 bytes). 0; 4500 + code.
KOB_API int32_t LGetVer(int32_t slot, uint8_t* info);
// Operating time: the 4 device bytes unchanged. 0; 4000 + code.
KOB_API int32_t LGetKadoTime(int32_t slot, uint8_t* out);

// Package file to the device in blocks of 2,048 bytes. 0; 1390 open;
// 1000 + code (1391 read, 1411 block number, 1340 no reply).
KOB_API int32_t LSetZgSetupData(const char* path, int32_t p1, int32_t p2);
// Package file from the device. 0; 1890 create; 1500 + code (1910 no data,
// 1911 block number, 1892 write).
KOB_API int32_t LGetZgSetupData(const char* path, int32_t p1, int32_t p2);
// Journal cipher key into *key. The exchange's low code or status (no base).
KOB_API int32_t LGetCipherKey(int32_t* key);
// The journal file's first 2,048 bytes to the device. Low code; 1390; 1391.
KOB_API int32_t LSendJTSFile(const char* path, int32_t unused1, int32_t unused2);
// Asks the device to transmit its journal. Low code.
KOB_API int32_t LReqJournalTransmit(int32_t unused1, int32_t unused2);
// Journal file from the device; nothing is written after a failed exchange.
// Low code; 1890 create; 1892 write.
KOB_API int32_t LRecvJTSFile(const char* path, int32_t unused1, int32_t unused2);

// TFTP file exchange with the PC as server. type 1: the device reads the file
// (result base 5000); 2 (base 3000), 3 and 6 (base 11500): the device writes
// it. port: the UDP port to serve on (0: any free port; the port actually
// bound is announced). my_address: the PC's 4 octets (LGetMyAddr). Only the
// host of the slot connection is answered. 0; base + 412 digest, 420..450
// TFTP steps, or the TCP exchange's codes.
KOB_API int32_t LTftpProc(const char* path, int32_t type, int32_t p1, int32_t p2, int32_t port,
                          const uint8_t* my_address);

typedef int32_t (*LGetErrorLog_t)(int32_t, int32_t*, uint8_t*);
typedef int32_t (*LGetTrace_t)(int32_t, int32_t, uint8_t*, int32_t, int32_t);
typedef int32_t (*LGetHistory_t)(int32_t, int32_t*, uint8_t*);
typedef int32_t (*LGetVer_t)(int32_t, uint8_t*);
typedef int32_t (*LGetKadoTime_t)(int32_t, uint8_t*);
typedef int32_t (*LSetZgSetupData_t)(const char*, int32_t, int32_t);
typedef int32_t (*LGetZgSetupData_t)(const char*, int32_t, int32_t);
typedef int32_t (*LGetCipherKey_t)(int32_t*);
typedef int32_t (*LSendJTSFile_t)(const char*, int32_t, int32_t);
typedef int32_t (*LReqJournalTransmit_t)(int32_t, int32_t);
typedef int32_t (*LRecvJTSFile_t)(const char*, int32_t, int32_t);
typedef int32_t (*LTftpProc_t)(const char*, int32_t, int32_t, int32_t, int32_t, const uint8_t*);

#ifdef __cplusplus
}
#endif

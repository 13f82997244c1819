// Maintenance reads and ED block transfer of libbrevik.so.
//
// The maintenance reads (GetErrorLog ... GetKadoTime) and GetZgMainteData do
// not raise DTR: the caller brackets them with StartCom and EndCom. The other
// ED exports raise and drop DTR themselves. File paths are byte strings; a
// received file replaces the named file only when the transfer succeeded.
// Values: 0 success, else base + low code or the device's status byte.
#pragma once

#include "brevik_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Error log (F6) into up to 455 entries of 60 bytes and their count.
// 0; 3000 + code (3360 slot).
KOB_API int32_t GetErrorLog(int32_t slot, int32_t* count, uint8_t* entries);
// One trace ring (F1 with the trace kind) as a 2,084-byte block, time order.
// The channel is not sent. 0; 3500 + code (3860 slot, 3863 board kind not
// 0..7, 3880 reply above 2,068 bytes or ring outside the reply).
KOB_API int32_t GetTrace(int32_t slot, int32_t channel, uint8_t* block, int32_t board_kind, int32_t trace_kind);
// History: 100 records of 88 bytes, newest first; count = 100.
// 0; 4000 + code (4360 slot).
KOB_API int32_t GetHistory(int32_t slot, int32_t* count, uint8_t* records);
// Versions: sixteen 9-byte texts (144 bytes). 0; 4500 + code (4860 slot).
KOB_API int32_t GetVer(int32_t slot, uint8_t* info);
// Operating time: the 4 device bytes unchanged. 0; 4000 + code (4360 slot).
KOB_API int32_t GetKadoTime(int32_t slot, uint8_t* out);

// Sends the package file in blocks of 2,048 bytes (an empty file sends
// nothing). 0; 4360 slot; 1390 open; 6500 + line set-up code; 1000 + code
// (1391 read, 1411 block number).
KOB_API int32_t SetZgSetupData(const char* path, int32_t slot, int32_t p1, int32_t p2);
// Receives the package file block by block. 0; 4360; 1890 create; 6500 +
// code; 1500 + code (1910 no data, 1911 block number, 1892 write); 1000 +
// code when dropping DTR fails.
KOB_API int32_t GetZgSetupData(const char* path, int32_t slot, int32_t p1, int32_t p2);
// Receives the board's maintenance data; the first block may take the N
// seconds of "tm_mans.txt" (read time-out N x 500; 150,000 without it, so
// up to 300 s). 0; 3360; 3390; 3000 + code.
KOB_API int32_t GetZgMainteData(const char* path, int32_t slot, int32_t p1, int32_t p2);
// Agrees the journal cipher key with the device and stores it in *key.
// The exchange's low code or status (no base); 4360; 6500 + code; 1000 + code
// when dropping DTR fails (the key is then not stored).
KOB_API int32_t CGetCipherKey(int32_t* key, int32_t slot);
// Sends the journal file's first 2,048 bytes. Low code; 1390; 1391; 4360;
// 6500 + code; 1000 + code (DTR).
KOB_API int32_t CSendJTSFile(const char* path, int32_t slot, int32_t unused1, int32_t unused2);
// Asks the device to transmit its journal. Low code; 4360; 6500 + code;
// 1000 + code (DTR).
KOB_API int32_t CReqJournalTransmit(int32_t slot, int32_t unused1, int32_t unused2);
// Receives the journal file; nothing is written after a failed exchange.
// Low code; 1890 create; 1892 write; 4360; 6500 + code; 1500 + code (DTR).
KOB_API int32_t CRecvJTSFile(const char* path, int32_t slot, int32_t unused1, int32_t unused2);

typedef int32_t (*GetErrorLog_t)(int32_t, int32_t*, uint8_t*);
typedef int32_t (*GetTrace_t)(int32_t, int32_t, uint8_t*, int32_t, int32_t);
typedef int32_t (*GetHistory_t)(int32_t, int32_t*, uint8_t*);
typedef int32_t (*GetVer_t)(int32_t, uint8_t*);
typedef int32_t (*GetKadoTime_t)(int32_t, uint8_t*);
typedef int32_t (*SetZgSetupData_t)(const char*, int32_t, int32_t, int32_t);
typedef int32_t (*GetZgSetupData_t)(const char*, int32_t, int32_t, int32_t);
typedef int32_t (*GetZgMainteData_t)(const char*, int32_t, int32_t, int32_t);
typedef int32_t (*CGetCipherKey_t)(int32_t*, int32_t);
typedef int32_t (*CSendJTSFile_t)(const char*, int32_t, int32_t, int32_t);
typedef int32_t (*CReqJournalTransmit_t)(int32_t, int32_t, int32_t);
typedef int32_t (*CRecvJTSFile_t)(const char*, int32_t, int32_t, int32_t);

#ifdef __cplusplus
}
#endif

// Command exports of libtonmar.so: network data and its NAC/ACT tables, setup
// blocks, clock, control and status, program and memory. Results: 0 success,
// else the export's base plus a low code or the device's status byte (the
// fixed values named below excepted). Argument errors are returned before
// anything is sent. Records and images are caller-owned byte buffers:
// CommonBlock 6,712 bytes, channel image 1,024 (4,096 for the whole area),
// status record 72, tables 765, lists 1,020.
#pragma once

#include "tonmar_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Reads the network areas into the 6,712-byte CommonBlock. 0; 11500 + code.
KOB_API int32_t LGetNetData(int32_t slot, int32_t layout_x25, uint8_t* common);

// As LGetNetData for four-channel boards (no shared-destination rule); keeps the images for
// GetComDataX25A.
KOB_API int32_t LGetNetDataX25A(int32_t slot, uint8_t* common);

// Rewrites the network areas from the record; MAC_ADR is replaced by the device's. A record the
// builders reject leaves the device untouched. 0; 11000 + code; 11370 monitoring network missing;
// 12870.
KOB_API int32_t LSetNetData(int32_t slot, int32_t layout_x25, int32_t dest_differ, uint8_t* common);

// As LSetNetData for four-channel boards (kind 5 or 3, 2 or 4 channel groups).
KOB_API int32_t LSetNetDataX25A(int32_t slot, int32_t kind, int32_t groups, uint8_t* common);

// Reads block 0..3 (1,024 bytes) or, with layout flag 1 and block 0, the whole 4,096-byte area; common
// (or null) gets the destinations. 0; 1500 + code; 1862.
KOB_API int32_t LGetComData(int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image, uint8_t* common);

// Writes block 0..3 or the whole area; with layout flag 1 the image's destination records are
// rewritten from common first. 0; 1000 + code; 1362.
KOB_API int32_t LSetComData(int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image, const uint8_t* common);

// Reads channel block (kind 3: the whole area) and fills common from the images of the last
// LGetNetDataX25A. 0; 1500 + code.
KOB_API int32_t LGetComDataX25A(int32_t slot, int32_t block, int32_t kind, uint8_t* image, uint8_t* common);

// Writes a channel block (kind 3: the whole area) after converting the channel's destinations. 0;
// 1000 + code.
KOB_API int32_t LSetComDataX25A(int32_t slot, int32_t block, int32_t kind, uint8_t* image, const uint8_t* common);

// time = hour, minute, second; date = year (two digits), month, day. 0; 2500 + code.
KOB_API int32_t LGetKobTime(int32_t slot, int32_t* time, int32_t* date);

// Sets the clock (no reply; each value is taken modulo 100). 0; 2000 + code.
KOB_API int32_t LSetKobTime(int32_t slot, const int32_t* time, const int32_t* date);

// Resets the slot (no reply). 0; 7500 + code.
KOB_API int32_t LKobReset(int32_t slot);

// Fills the 72-byte status record. 0; 10000 + code.
KOB_API int32_t LGetStatus(int32_t slot, uint8_t* status);

// Protocol class 0..3 of the first setup block. 0; 10500 + code.
KOB_API int32_t LGetProtocol(int32_t slot, int32_t* protocol);

// Stores the device's answer byte into the first byte of *answer (the others are kept). Caller holds
// the line. 0; 5000 + code.
KOB_API int32_t LExtAreaCheck(int32_t slot, int32_t* answer);

// Program write of count (at most 2,048) bytes. Caller holds the line. 0; 5000 + code; 5363.
KOB_API int32_t LSetProgram(int32_t slot, int32_t segment, int32_t offset, int32_t count, const uint8_t* data);

// Reads count (at most 2,048) bytes of module 0. Caller holds the line. 0; 5500 + code; 5863.
KOB_API int32_t LGetProgram(int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out);

// Reads count (at most 2,048) bytes; module 1 is sent as 2. 0; 6000 + code; 6363.
KOB_API int32_t LMemDump(int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count, uint8_t* out);

// Writes count (at most 2,048) bytes into module 0..2. 0; 6500 + code; 6863; 6864.
KOB_API int32_t LMemPatch(int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                          const uint8_t* data);

// Clears the slot's flash ROM before a program write (serial mode 0 or 1; LAN mode 0). Caller holds
// the line. 0; 500 + code; 860; 861.
KOB_API int32_t LFRomClear(int32_t slot, int32_t mode);

// Loads one 1,027-byte firmware block; result gets the device's 3 result bytes (02 30 00: loaded). 0
// when both replies arrived; else a low code or status byte.
KOB_API int32_t LSetProgLoad(const uint8_t* block, int32_t param, uint8_t* result);

// Reads the 16,384-byte error-log memory. 0; 6000 + code.
KOB_API int32_t LGetErrorLogMemDump(uint8_t* out);

// NAC entries 1..255 (765 bytes). 0; 8000 + code.
KOB_API int32_t LGetNacTbl(int32_t slot, uint8_t* nac);

// ACT entries 1..255 (765 bytes). 0; 8500 + code.
KOB_API int32_t LGetActTbl(int32_t slot, uint8_t* act);

// Gateway area (528 bytes) into a 4,080-byte buffer, the rest zero. 0; 14000 + code.
KOB_API int32_t LGetGwtTbl(int32_t slot, uint8_t* out);

// Builds the 765-byte NAC and ACT tables from the record (no traffic). 0; 12870.
KOB_API int32_t MakeNacAct(int32_t layout_x25, int32_t dest_differ, const uint8_t* common, uint8_t* nac,
                           uint8_t* act);

// Builds the 765-byte NAC and ACT tables from the record (no traffic). 0; 12870.
KOB_API int32_t LMakeNacAct(int32_t layout_x25, int32_t dest_differ, const uint8_t* common, uint8_t* nac,
                            uint8_t* act);

// Builds the NAC list (4-byte entries, at most 1,020 bytes). 0; 12870 more networks than indices.
KOB_API int32_t MakeNacTable(const uint8_t* common, uint8_t* list, int32_t* count);

// Builds the NAC list (4-byte entries, at most 1,020 bytes). 0; 12870 more networks than indices.
KOB_API int32_t LMakeNacTable(const uint8_t* common, uint8_t* list, int32_t* count);

// Builds the ACT list from the record and a NAC list. 0; 12870.
KOB_API int32_t MakeActTable(int32_t kind, int32_t groups, const uint8_t* common, const uint8_t* nac_list,
                             uint8_t* act_list, int32_t* count);

// Builds the ACT list from the record and a NAC list. 0; 12870.
KOB_API int32_t LMakeActTable(int32_t kind, int32_t groups, const uint8_t* common, const uint8_t* nac_list,
                              uint8_t* act_list, int32_t* count);

typedef int32_t (*LGetNetData_t)(int32_t, int32_t, uint8_t*);
typedef int32_t (*LGetNetDataX25A_t)(int32_t, uint8_t*);
typedef int32_t (*LSetNetData_t)(int32_t, int32_t, int32_t, uint8_t*);
typedef int32_t (*LSetNetDataX25A_t)(int32_t, int32_t, int32_t, uint8_t*);
typedef int32_t (*LGetComData_t)(int32_t, int32_t, int32_t, uint8_t*, uint8_t*);
typedef int32_t (*LSetComData_t)(int32_t, int32_t, int32_t, uint8_t*, const uint8_t*);
typedef int32_t (*LGetComDataX25A_t)(int32_t, int32_t, int32_t, uint8_t*, uint8_t*);
typedef int32_t (*LSetComDataX25A_t)(int32_t, int32_t, int32_t, uint8_t*, const uint8_t*);
typedef int32_t (*LGetKobTime_t)(int32_t, int32_t*, int32_t*);
typedef int32_t (*LSetKobTime_t)(int32_t, const int32_t*, const int32_t*);
typedef int32_t (*LKobReset_t)(int32_t);
typedef int32_t (*LGetStatus_t)(int32_t, uint8_t*);
typedef int32_t (*LGetProtocol_t)(int32_t, int32_t*);
typedef int32_t (*LExtAreaCheck_t)(int32_t, int32_t*);
typedef int32_t (*LSetProgram_t)(int32_t, int32_t, int32_t, int32_t, const uint8_t*);
typedef int32_t (*LGetProgram_t)(int32_t, int32_t, int32_t, int32_t, uint8_t*);
typedef int32_t (*LMemDump_t)(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*);
typedef int32_t (*LMemPatch_t)(int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*);
typedef int32_t (*LFRomClear_t)(int32_t, int32_t);
typedef int32_t (*LSetProgLoad_t)(const uint8_t*, int32_t, uint8_t*);
typedef int32_t (*LGetErrorLogMemDump_t)(uint8_t*);
typedef int32_t (*LGetNacTbl_t)(int32_t, uint8_t*);
typedef int32_t (*LGetActTbl_t)(int32_t, uint8_t*);
typedef int32_t (*LGetGwtTbl_t)(int32_t, uint8_t*);
typedef int32_t (*MakeNacAct_t)(int32_t, int32_t, const uint8_t*, uint8_t*, uint8_t*);
typedef int32_t (*LMakeNacAct_t)(int32_t, int32_t, const uint8_t*, uint8_t*, uint8_t*);
typedef int32_t (*MakeNacTable_t)(const uint8_t*, uint8_t*, int32_t*);
typedef int32_t (*LMakeNacTable_t)(const uint8_t*, uint8_t*, int32_t*);
typedef int32_t (*MakeActTable_t)(int32_t, int32_t, const uint8_t*, const uint8_t*, uint8_t*, int32_t*);
typedef int32_t (*LMakeActTable_t)(int32_t, int32_t, const uint8_t*, const uint8_t*, uint8_t*, int32_t*);

#ifdef __cplusplus
}
#endif

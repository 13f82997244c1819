// Command exports of libbrevik.so: network data and its NAC/ACT tables, setup
// blocks, clock, control and status, program and memory. Results: 0 success,
// else the export's base plus a low code or the device's status byte (the
// fixed values named below excepted). Argument errors are returned before
// anything is sent. Records and images are caller-owned byte buffers:
// CommonBlock 6,712 bytes, channel image 1,024 (4,096 for the whole area),
// status record 72, tables 765, lists 1,020.
#pragma once

#include "brevik_api.h"

#ifdef __cplusplus
extern "C" {
#endif

// Reads the network areas into the 6,712-byte CommonBlock. 0; 11500 + code.
KOB_API int32_t GetNetData(int32_t slot, int32_t layout_x25, uint8_t* common);

// As GetNetData for four-channel boards (no shared-destination rule); keeps the images for
// GetComDataX25A.
KOB_API int32_t GetNetDataX25A(int32_t slot, uint8_t* common);

// Rewrites the network areas from the record; MAC_ADR is replaced by the device's. A record the
// builders reject leaves the device untouched. 0; 11000 + code; 11370 monitoring network missing;
// 12870.
KOB_API int32_t SetNetData(int32_t slot, int32_t layout_x25, int32_t dest_differ, uint8_t* common);

// As SetNetData for four-channel boards (kind 5 or 3, 2 or 4 channel groups).
KOB_API int32_t SetNetDataX25A(int32_t slot, int32_t kind, int32_t groups, uint8_t* common);

// Reads block 0..3 (1,024 bytes) or, with layout flag 1 and block 0, the whole 4,096-byte area; common
// (or null) gets the destinations. 0; 1500 + code; 1862.
KOB_API int32_t GetComData(int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image, uint8_t* common);

// Writes block 0..3 or the whole area; with layout flag 1 the image's destination records are
// rewritten from common first. 0; 1000 + code; 1362.
KOB_API int32_t SetComData(int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image, const uint8_t* common);

// Reads channel block (kind 3: the whole area) and fills common from the images of the last
// GetNetDataX25A. 0; 1500 + code.
KOB_API int32_t GetComDataX25A(int32_t slot, int32_t block, int32_t kind, uint8_t* image, uint8_t* common);

// Writes a channel block (kind 3: the whole area) after converting the channel's destinations. 0;
// 1000 + code.
KOB_API int32_t SetComDataX25A(int32_t slot, int32_t block, int32_t kind, uint8_t* image, const uint8_t* common);

// time = hour, minute, second; date = year (two digits), month, day. 0; 2500 + code.
KOB_API int32_t GetKobTime(int32_t slot, int32_t* time, int32_t* date);

// Sets the clock (no reply; each value is taken modulo 100). 0; 2000 + code.
KOB_API int32_t SetKobTime(int32_t slot, const int32_t* time, const int32_t* date);

// Resets the slot (no reply). 0; 7500 + code.
KOB_API int32_t KobReset(int32_t slot);

// Starts self-diagnosis test on the slot or, with -1, the whole device (no reply). 0; 9000 + code.
KOB_API int32_t ExecDiag(int32_t slot, int32_t test);

// Initialises the table areas of the slot or, with -1, the whole device (no reply). 0; 9500 + code.
KOB_API int32_t InitTbl(int32_t slot);

// Fills the 72-byte status record. 0; 10000 + code.
KOB_API int32_t GetStatus(int32_t slot, uint8_t* status);

// Loopback test to peer (4 octets); 6 MAC bytes to mac. Caller holds the line. 0; 12000 + code; 12370
// peer's network not in the NAC table.
KOB_API int32_t ExecLoopback(int32_t slot, const int32_t* peer, uint8_t* mac);

// Reads MAC and NAC table and remembers slot and peer for ExecLoopback2; sends no test. 0;
// 12000 + code.
KOB_API int32_t SetLoopback(int32_t slot, const int32_t* peer, uint8_t* mac);

// Repeats the test set up by SetLoopback. 0; 12000 + code; 12370 (also when no SetLoopback has
// succeeded: nothing is sent).
KOB_API int32_t ExecLoopback2(void);

// Protocol class 0..3 of the first setup block. 0; 10500 + code.
KOB_API int32_t GetProtocol(int32_t slot, int32_t* protocol);

// Stores the device's answer byte into the first byte of *answer (the others are kept). Caller holds
// the line. 0; 5000 + code.
KOB_API int32_t ExtAreaCheck(int32_t slot, int32_t* answer);

// Program write of count (at most 2,048) bytes. Caller holds the line. 0; 5000 + code; 5363.
KOB_API int32_t SetProgram(int32_t slot, int32_t segment, int32_t offset, int32_t count, const uint8_t* data);

// Reads count (at most 2,048) bytes of module 0. Caller holds the line. 0; 5500 + code; 5863.
KOB_API int32_t GetProgram(int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out);

// Reads count (at most 2,048) bytes; module 1 is sent as 2. 0; 6000 + code; 6363.
KOB_API int32_t MemDump(int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count, uint8_t* out);

// Writes count (at most 2,048) bytes into module 0..2. 0; 6500 + code; 6863; 6864.
KOB_API int32_t MemPatch(int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                         const uint8_t* data);

// Storage dump: count (at most 4,096; 3,596 are read) expanded bytes to out. Caller holds the line. 0;
// -1 nothing more to dump; 7000 + code; 7363.
KOB_API int32_t MemSDump(int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out);

// Clears the slot's flash ROM before a program write (serial mode 0 or 1; LAN mode 0). Caller holds
// the line. 0; 500 + code; 860; 861.
KOB_API int32_t FRomClear(int32_t slot, int32_t mode);

// NAC entries 1..255 (765 bytes). 0; 8000 + code.
KOB_API int32_t GetNacTbl(int32_t slot, uint8_t* nac);

// ACT entries 1..255 (765 bytes). 0; 8500 + code.
KOB_API int32_t GetActTbl(int32_t slot, uint8_t* act);

// Builds the 765-byte NAC and ACT tables from the record (no traffic). 0; 12870.
KOB_API int32_t MakeNacAct(int32_t layout_x25, int32_t dest_differ, const uint8_t* common, uint8_t* nac,
                           uint8_t* act);

// Builds the NAC list (4-byte entries, at most 1,020 bytes). 0; 12870 more networks than indices.
KOB_API int32_t MakeNacTable(const uint8_t* common, uint8_t* list, int32_t* count);

// Builds the ACT list from the record and a NAC list. 0; 12870.
KOB_API int32_t MakeActTable(int32_t kind, int32_t groups, const uint8_t* common, const uint8_t* nac_list,
                             uint8_t* act_list, int32_t* count);

typedef int32_t (*GetNetData_t)(int32_t, int32_t, uint8_t*);
typedef int32_t (*GetNetDataX25A_t)(int32_t, uint8_t*);
typedef int32_t (*SetNetData_t)(int32_t, int32_t, int32_t, uint8_t*);
typedef int32_t (*SetNetDataX25A_t)(int32_t, int32_t, int32_t, uint8_t*);
typedef int32_t (*GetComData_t)(int32_t, int32_t, int32_t, uint8_t*, uint8_t*);
typedef int32_t (*SetComData_t)(int32_t, int32_t, int32_t, uint8_t*, const uint8_t*);
typedef int32_t (*GetComDataX25A_t)(int32_t, int32_t, int32_t, uint8_t*, uint8_t*);
typedef int32_t (*SetComDataX25A_t)(int32_t, int32_t, int32_t, uint8_t*, const uint8_t*);
typedef int32_t (*GetKobTime_t)(int32_t, int32_t*, int32_t*);
typedef int32_t (*SetKobTime_t)(int32_t, const int32_t*, const int32_t*);
typedef int32_t (*KobReset_t)(int32_t);
typedef int32_t (*ExecDiag_t)(int32_t, int32_t);
typedef int32_t (*InitTbl_t)(int32_t);
typedef int32_t (*GetStatus_t)(int32_t, uint8_t*);
typedef int32_t (*ExecLoopback_t)(int32_t, const int32_t*, uint8_t*);
typedef int32_t (*SetLoopback_t)(int32_t, const int32_t*, uint8_t*);
typedef int32_t (*ExecLoopback2_t)(void);
typedef int32_t (*GetProtocol_t)(int32_t, int32_t*);
typedef int32_t (*ExtAreaCheck_t)(int32_t, int32_t*);
typedef int32_t (*SetProgram_t)(int32_t, int32_t, int32_t, int32_t, const uint8_t*);
typedef int32_t (*GetProgram_t)(int32_t, int32_t, int32_t, int32_t, uint8_t*);
typedef int32_t (*MemDump_t)(int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*);
typedef int32_t (*MemPatch_t)(int32_t, int32_t, int32_t, int32_t, int32_t, const uint8_t*);
typedef int32_t (*MemSDump_t)(int32_t, int32_t, int32_t, int32_t, uint8_t*);
typedef int32_t (*FRomClear_t)(int32_t, int32_t);
typedef int32_t (*GetNacTbl_t)(int32_t, uint8_t*);
typedef int32_t (*GetActTbl_t)(int32_t, uint8_t*);
typedef int32_t (*MakeNacAct_t)(int32_t, int32_t, const uint8_t*, uint8_t*, uint8_t*);
typedef int32_t (*MakeNacTable_t)(const uint8_t*, uint8_t*, int32_t*);
typedef int32_t (*MakeActTable_t)(int32_t, int32_t, const uint8_t*, const uint8_t*, uint8_t*, int32_t*);

#ifdef __cplusplus
}
#endif

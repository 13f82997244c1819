// Tonmar exports of the command family: network data, setup blocks, clock,
// control and status, program and memory, NAC/ACT tables and their builders.
// Each body is the shared one of devlib/common run on this library's link.
#include "devlib/tonmar/tonmar_link.h"
#include "devlib/common/clock.h"
#include "devlib/common/control.h"
#include "devlib/common/memory.h"
#include "devlib/common/nacact.h"
#include "devlib/common/netdata_io.h"
#include "devlib/common/program.h"
#include "devlib/common/setupblk.h"

using devlib::Link;
namespace base = devlib::base;

TONMAR_EXPORT int32_t LGetNetData(int32_t slot, int32_t layout_x25, uint8_t* common) {
  // The lambda captures the arguments by reference, so it has to run before call returns. The
  // other exports that go through the host follow the same pattern.
  return tonmar::host().call(base::kGetNetData,
                             [&](Link& l) { return devlib::get_net_data(l, slot, layout_x25, common); });
}

// Uses the same base as LGetNetData, so a result of 11500 plus a code does not tell which of the
// two exports failed.
TONMAR_EXPORT int32_t LGetNetDataX25A(int32_t slot, uint8_t* common) {
  return tonmar::host().call(base::kGetNetData, [&](Link& l) { return devlib::get_net_data_x25a(l, slot, common); });
}

TONMAR_EXPORT int32_t LSetNetData(int32_t slot, int32_t layout_x25, int32_t dest_differ, uint8_t* common) {
  return tonmar::host().call(base::kSetNetData,
                             [&](Link& l) { return devlib::set_net_data(l, slot, layout_x25, dest_differ, common); });
}

// The kind and groups pair takes the place of the layout flag and dest_differ of LSetNetData, but
// the operation base is the same. Callers decode results of both exports in one way.
TONMAR_EXPORT int32_t LSetNetDataX25A(int32_t slot, int32_t kind, int32_t groups, uint8_t* common) {
  return tonmar::host().call(base::kSetNetData,
                             [&](Link& l) { return devlib::set_net_data_x25a(l, slot, kind, groups, common); });
}

// The fixed result 1862 lies in this export's own range: it is the base 1500 plus 362. The write
// direction mirrors it with 1000 plus 362, which is 1362.
TONMAR_EXPORT int32_t LGetComData(int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image, uint8_t* common) {
  return tonmar::host().call(base::kGetComData,
                             [&](Link& l) { return devlib::get_com_data(l, slot, block, layout_x25, image, common); });
}

// Only common is const. The image is writable because its destination records are rewritten when
// the layout flag is 1, so a caller that needs the bytes as they were must keep a copy.
TONMAR_EXPORT int32_t LSetComData(int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image,
                                  const uint8_t* common) {
  return tonmar::host().call(base::kSetComData,
                             [&](Link& l) { return devlib::set_com_data(l, slot, block, layout_x25, image, common); });
}

// Shares its base with LGetComData. The kind argument stands where that export takes the layout
// flag, so the two calls are not interchangeable although their parameter types are the same.
TONMAR_EXPORT int32_t LGetComDataX25A(int32_t slot, int32_t block, int32_t kind, uint8_t* image, uint8_t* common) {
  return tonmar::host().call(base::kGetComData,
                             [&](Link& l) { return devlib::get_com_data_x25a(l, slot, block, kind, image, common); });
}

TONMAR_EXPORT int32_t LSetComDataX25A(int32_t slot, int32_t block, int32_t kind, uint8_t* image,
                                      const uint8_t* common) {
  return tonmar::host().call(base::kSetComData,
                             [&](Link& l) { return devlib::set_com_data_x25a(l, slot, block, kind, image, common); });
}

TONMAR_EXPORT int32_t LGetKobTime(int32_t slot, int32_t* time, int32_t* date) {
  return tonmar::host().call(base::kGetKobTime, [&](Link& l) { return devlib::get_kob_time(l, slot, time, date); });
}

// The device sends no reply to this command, so a 0 speaks for the sending and not for the clock
// having taken the values. Reading back with LGetKobTime shows what was set.
TONMAR_EXPORT int32_t LSetKobTime(int32_t slot, const int32_t* time, const int32_t* date) {
  return tonmar::host().call(base::kSetKobTime, [&](Link& l) { return devlib::set_kob_time(l, slot, time, date); });
}

// As with the clock, no reply comes back, so 0 does not confirm that the slot has restarted.
TONMAR_EXPORT int32_t LKobReset(int32_t slot) {
  return tonmar::host().call(base::kKobReset, [&](Link& l) { return devlib::kob_reset(l, slot); });
}

TONMAR_EXPORT int32_t LGetStatus(int32_t slot, uint8_t* status) {
  return tonmar::host().call(base::kGetStatus, [&](Link& l) { return devlib::get_status(l, slot, status); });
}

TONMAR_EXPORT int32_t LGetProtocol(int32_t slot, int32_t* protocol) {
  return tonmar::host().call(base::kGetProtocol, [&](Link& l) { return devlib::get_protocol(l, slot, protocol); });
}

// Reports under the base of LSetProgram and has none of its own. A result of 5000 plus a code can
// therefore come from this check or from the program write.
TONMAR_EXPORT int32_t LExtAreaCheck(int32_t slot, int32_t* answer) {
  return tonmar::host().call(base::kSetProgram, [&](Link& l) { return devlib::ext_area_check(l, slot, answer); });
}

// A result of 5363 is the base 5000 plus 363. The matching read gives 5863, which is 5500 plus the
// same 363.
TONMAR_EXPORT int32_t LSetProgram(int32_t slot, int32_t segment, int32_t offset, int32_t count, const uint8_t* data) {
  return tonmar::host().call(base::kSetProgram,
                             [&](Link& l) { return devlib::set_program(l, slot, segment, offset, count, data); });
}

// Has no module argument, unlike LMemDump, because this read is tied to module 0.
TONMAR_EXPORT int32_t LGetProgram(int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out) {
  return tonmar::host().call(base::kGetProgram,
                             [&](Link& l) { return devlib::get_program(l, slot, segment, offset, count, out); });
}

// The count limit shows up here as 6363, the base 6000 plus 363. A longer range has to be read in
// several calls, for example 4,096 bytes as two calls of 2,048 with the offset moved on.
TONMAR_EXPORT int32_t LMemDump(int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                               uint8_t* out) {
  return tonmar::host().call(base::kMemDump,
                             [&](Link& l) { return devlib::mem_dump(l, slot, module, segment, offset, count, out); });
}

// The two fixed results are the base 6500 plus 363 and plus 364, so they stay inside the range of
// this export.
TONMAR_EXPORT int32_t LMemPatch(int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                                const uint8_t* data) {
  return tonmar::host().call(base::kMemPatch,
                             [&](Link& l) { return devlib::mem_patch(l, slot, module, segment, offset, count, data); });
}

// The fixed results 860 and 861 are the base 500 plus 360 and plus 361.
TONMAR_EXPORT int32_t LFRomClear(int32_t slot, int32_t mode) {
  return tonmar::host().call(base::kFRomClear, [&](Link& l) { return devlib::f_rom_clear(l, slot, mode); });
}

// Runs under kPort, the base the connection exports use, and not under one of the program bases. A
// return of 0 is not enough to go on to the next block: the caller must also look at the bytes in
// result.
TONMAR_EXPORT int32_t LSetProgLoad(const uint8_t* block, int32_t param, uint8_t* result) {
  return tonmar::host().call(base::kPort, [&](Link& l) { return devlib::set_prog_load(l, block, param, result); });
}

// Takes no slot, and shares its base with LMemDump, so both report failures as 6000 plus a code.
TONMAR_EXPORT int32_t LGetErrorLogMemDump(uint8_t* out) {
  return tonmar::host().call(base::kMemDump, [&](Link& l) { return devlib::get_error_log_mem_dump(l, out); });
}

TONMAR_EXPORT int32_t LGetNacTbl(int32_t slot, uint8_t* nac) {
  return tonmar::host().call(base::kGetNacTbl, [&](Link& l) { return devlib::get_nac_tbl(l, slot, nac); });
}

TONMAR_EXPORT int32_t LGetActTbl(int32_t slot, uint8_t* act) {
  return tonmar::host().call(base::kGetActTbl, [&](Link& l) { return devlib::get_act_tbl(l, slot, act); });
}

// The buffer must hold 4,080 bytes although the area is 528 bytes long, since the remaining 3,552
// are filled with zero.
TONMAR_EXPORT int32_t LGetGwtTbl(int32_t slot, uint8_t* out) {
  return tonmar::host().call(base::kGetGwtTbl, [&](Link& l) { return devlib::get_gwt_tbl(l, slot, out); });
}

// The builders from here on skip the host, as they need no link. No base is added either: 12870 is
// the whole value that the shared builder returns.
TONMAR_EXPORT int32_t MakeNacAct(int32_t layout_x25, int32_t dest_differ, const uint8_t* common, uint8_t* nac,
                                 uint8_t* act) {
  return devlib::make_nac_act(layout_x25, dest_differ, common, nac, act);
}

// Same body as MakeNacAct under a second exported name, so that a lookup by either name succeeds.
// A change to one of the pair must be made in the other too.
TONMAR_EXPORT int32_t LMakeNacAct(int32_t layout_x25, int32_t dest_differ, const uint8_t* common, uint8_t* nac,
                                  uint8_t* act) {
  return devlib::make_nac_act(layout_x25, dest_differ, common, nac, act);
}

// The list goes to list and its count to count. The list is also the input that MakeActTable
// expects as nac_list, so this builder has to run first.
TONMAR_EXPORT int32_t MakeNacTable(const uint8_t* common, uint8_t* list, int32_t* count) {
  return devlib::make_nac_table(common, list, count);
}

TONMAR_EXPORT int32_t LMakeNacTable(const uint8_t* common, uint8_t* list, int32_t* count) {
  return devlib::make_nac_table(common, list, count);
}

// Reads nac_list and leaves it alone, as the const shows; only act_list and count are outputs. The
// list takes no length argument, so the builder relies on nac_list being a complete list.
TONMAR_EXPORT int32_t MakeActTable(int32_t kind, int32_t groups, const uint8_t* common, const uint8_t* nac_list,
                                   uint8_t* act_list, int32_t* count) {
  return devlib::make_act_table(kind, groups, common, nac_list, act_list, count);
}

TONMAR_EXPORT int32_t LMakeActTable(int32_t kind, int32_t groups, const uint8_t* common, const uint8_t* nac_list,
                                    uint8_t* act_list, int32_t* count) {
  return devlib::make_act_table(kind, groups, common, nac_list, act_list, count);
}

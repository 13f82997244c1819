// Brevik exports of the command family: network data, setup blocks, clock,
// control and status, program and memory, NAC/ACT tables and their builders.
// Each body is the shared one of devlib/common run on this library's link.
#include "devlib/brevik/brevik_link.h"
#include "devlib/common/clock.h"
#include "devlib/common/control.h"
#include "devlib/common/memory.h"
#include "devlib/common/nacact.h"
#include "devlib/common/netdata_io.h"
#include "devlib/common/program.h"
#include "devlib/common/setupblk.h"

using devlib::Link;
namespace base = devlib::base;

// Turns device commands, plain C calls with integers and caller buffers, into runs of shared
// bodies on the library's single serial link. An export picks an operation base, host().call runs
// its lambda under the library's lock with the link as argument, and what call returns is the
// export's result. The first such call also builds the host and, as its constructor argument, the
// link. The lambdas capture the parameters by reference, so they must not be kept beyond the
// export's return. The three table builders at the end use neither host nor link.
BREVIK_EXPORT int32_t GetNetData(int32_t slot, int32_t layout_x25, uint8_t* common) {
  return brevik::host().call(base::kGetNetData,
                             [&](Link& l) { return devlib::get_net_data(l, slot, layout_x25, common); });
}

// Shares its base with GetNetData, so the base alone does not tell the two apart. C linkage rules
// out overloading, hence a separate name for the form without layout_x25.
BREVIK_EXPORT int32_t GetNetDataX25A(int32_t slot, uint8_t* common) {
  return brevik::host().call(base::kGetNetData, [&](Link& l) { return devlib::get_net_data_x25a(l, slot, common); });
}

// common is a non-const pointer even in this setter, so callers must pass writable storage and not
// rely on it staying unchanged.
BREVIK_EXPORT int32_t SetNetData(int32_t slot, int32_t layout_x25, int32_t dest_differ, uint8_t* common) {
  return brevik::host().call(base::kSetNetData,
                             [&](Link& l) { return devlib::set_net_data(l, slot, layout_x25, dest_differ, common); });
}

// kind and groups stand where SetNetData has layout_x25 and dest_differ. The parameter types are
// identical, so calling one export with the other's arguments compiles without a warning.
BREVIK_EXPORT int32_t SetNetDataX25A(int32_t slot, int32_t kind, int32_t groups, uint8_t* common) {
  return brevik::host().call(base::kSetNetData,
                             [&](Link& l) { return devlib::set_net_data_x25a(l, slot, kind, groups, common); });
}

BREVIK_EXPORT int32_t GetComData(int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image, uint8_t* common) {
  return brevik::host().call(base::kGetComData,
                             [&](Link& l) { return devlib::get_com_data(l, slot, block, layout_x25, image, common); });
}

// Here common is only read, while image is passed as writable: a caller that needs its image
// afterwards should keep a copy.
BREVIK_EXPORT int32_t SetComData(int32_t slot, int32_t block, int32_t layout_x25, uint8_t* image,
                                 const uint8_t* common) {
  return brevik::host().call(base::kSetComData,
                             [&](Link& l) { return devlib::set_com_data(l, slot, block, layout_x25, image, common); });
}

// Same base and parameter types as GetComData, but the third argument is kind instead of
// layout_x25, and a different shared body interprets it.
BREVIK_EXPORT int32_t GetComDataX25A(int32_t slot, int32_t block, int32_t kind, uint8_t* image, uint8_t* common) {
  return brevik::host().call(base::kGetComData,
                             [&](Link& l) { return devlib::get_com_data_x25a(l, slot, block, kind, image, common); });
}

BREVIK_EXPORT int32_t SetComDataX25A(int32_t slot, int32_t block, int32_t kind, uint8_t* image,
                                     const uint8_t* common) {
  return brevik::host().call(base::kSetComData,
                             [&](Link& l) { return devlib::set_com_data_x25a(l, slot, block, kind, image, common); });
}

BREVIK_EXPORT int32_t GetKobTime(int32_t slot, int32_t* time, int32_t* date) {
  return brevik::host().call(base::kGetKobTime, [&](Link& l) { return devlib::get_kob_time(l, slot, time, date); });
}

// Takes both values by pointer, in the same time, date order as GetKobTime. Both have the same
// type, so the compiler cannot catch a swap.
BREVIK_EXPORT int32_t SetKobTime(int32_t slot, const int32_t* time, const int32_t* date) {
  return brevik::host().call(base::kSetKobTime, [&](Link& l) { return devlib::set_kob_time(l, slot, time, date); });
}

BREVIK_EXPORT int32_t KobReset(int32_t slot) {
  return brevik::host().call(base::kKobReset, [&](Link& l) { return devlib::kob_reset(l, slot); });
}

BREVIK_EXPORT int32_t ExecDiag(int32_t slot, int32_t test) {
  return brevik::host().call(base::kExecDiag, [&](Link& l) { return devlib::exec_diag(l, slot, test); });
}

BREVIK_EXPORT int32_t InitTbl(int32_t slot) {
  return brevik::host().call(base::kInitTbl, [&](Link& l) { return devlib::init_tbl(l, slot); });
}

BREVIK_EXPORT int32_t GetStatus(int32_t slot, uint8_t* status) {
  return brevik::host().call(base::kGetStatus, [&](Link& l) { return devlib::get_status(l, slot, status); });
}

// The three loopback exports run under one base, kLoopback; only the shared body differs between
// them.
BREVIK_EXPORT int32_t ExecLoopback(int32_t slot, const int32_t* peer, uint8_t* mac) {
  return brevik::host().call(base::kLoopback, [&](Link& l) { return devlib::exec_loopback(l, slot, peer, mac); });
}

BREVIK_EXPORT int32_t SetLoopback(int32_t slot, const int32_t* peer, uint8_t* mac) {
  return brevik::host().call(base::kLoopback, [&](Link& l) { return devlib::set_loopback(l, slot, peer, mac); });
}

// Has no slot, peer or buffer to hand on: the link is the body's only argument.
BREVIK_EXPORT int32_t ExecLoopback2(void) {
  return brevik::host().call(base::kLoopback, [&](Link& l) { return devlib::exec_loopback2(l); });
}

BREVIK_EXPORT int32_t GetProtocol(int32_t slot, int32_t* protocol) {
  return brevik::host().call(base::kGetProtocol, [&](Link& l) { return devlib::get_protocol(l, slot, protocol); });
}

// Runs under SetProgram's base, as it has none of its own here, so a change to that base reaches
// both exports.
BREVIK_EXPORT int32_t ExtAreaCheck(int32_t slot, int32_t* answer) {
  return brevik::host().call(base::kSetProgram, [&](Link& l) { return devlib::ext_area_check(l, slot, answer); });
}

BREVIK_EXPORT int32_t SetProgram(int32_t slot, int32_t segment, int32_t offset, int32_t count, const uint8_t* data) {
  return brevik::host().call(base::kSetProgram,
                             [&](Link& l) { return devlib::set_program(l, slot, segment, offset, count, data); });
}

// count is the only size that reaches the body, so the caller must size out from it. SetProgram
// takes its arguments in the same order, with a const buffer.
BREVIK_EXPORT int32_t GetProgram(int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out) {
  return brevik::host().call(base::kGetProgram,
                             [&](Link& l) { return devlib::get_program(l, slot, segment, offset, count, out); });
}

// module comes before segment here and in MemPatch. With five int32_t arguments in a row, a wrong
// order still compiles.
BREVIK_EXPORT int32_t MemDump(int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                              uint8_t* out) {
  return brevik::host().call(base::kMemDump,
                             [&](Link& l) { return devlib::mem_dump(l, slot, module, segment, offset, count, out); });
}

BREVIK_EXPORT int32_t MemPatch(int32_t slot, int32_t module, int32_t segment, int32_t offset, int32_t count,
                               const uint8_t* data) {
  return brevik::host().call(base::kMemPatch,
                             [&](Link& l) { return devlib::mem_patch(l, slot, module, segment, offset, count, data); });
}

// Unlike MemDump it takes no module, so its arguments after slot sit one place earlier.
BREVIK_EXPORT int32_t MemSDump(int32_t slot, int32_t segment, int32_t offset, int32_t count, uint8_t* out) {
  return brevik::host().call(base::kMemSDump,
                             [&](Link& l) { return devlib::mem_sdump(l, slot, segment, offset, count, out); });
}

BREVIK_EXPORT int32_t FRomClear(int32_t slot, int32_t mode) {
  return brevik::host().call(base::kFRomClear, [&](Link& l) { return devlib::f_rom_clear(l, slot, mode); });
}

// No length crosses this call, nor those of GetActTbl and GetStatus: the caller's buffer has to
// fit what the shared body writes.
BREVIK_EXPORT int32_t GetNacTbl(int32_t slot, uint8_t* nac) {
  return brevik::host().call(base::kGetNacTbl, [&](Link& l) { return devlib::get_nac_tbl(l, slot, nac); });
}

BREVIK_EXPORT int32_t GetActTbl(int32_t slot, uint8_t* act) {
  return brevik::host().call(base::kGetActTbl, [&](Link& l) { return devlib::get_act_tbl(l, slot, act); });
}

// Calls the shared body directly: without a link it needs no open port, and it does not take the
// library's lock, so callers on several threads must keep their buffers apart themselves.
BREVIK_EXPORT int32_t MakeNacAct(int32_t layout_x25, int32_t dest_differ, const uint8_t* common, uint8_t* nac,
                                 uint8_t* act) {
  return devlib::make_nac_act(layout_x25, dest_differ, common, nac, act);
}

BREVIK_EXPORT int32_t MakeNacTable(const uint8_t* common, uint8_t* list, int32_t* count) {
  return devlib::make_nac_table(common, list, count);
}

// nac_list is input and must be filled before the call; results go to act_list and count. Like the
// other two builders, it works without the host.
BREVIK_EXPORT int32_t MakeActTable(int32_t kind, int32_t groups, const uint8_t* common, const uint8_t* nac_list,
                                   uint8_t* act_list, int32_t* count) {
  return devlib::make_act_table(kind, groups, common, nac_list, act_list, count);
}

// Brevik exports of the file-transfer family: maintenance reads and ED block
// transfer. The bodies are shared with Tonmar (devlib/common).

#include "devlib/brevik/brevik_link.h"
#include "devlib/common/ed_transfer.h"
#include "devlib/common/maint_reads.h"

namespace {

// Runs the maintenance reads and file transfers on the library's serial link. Each export wraps
// its shared body in a lambda, and this helper forwards it to the host, which runs it under the
// library's lock and supplies the link. Exports that take a path work with a named file, the
// others with caller buffers or just a slot.
template <class Body>
int32_t run(int32_t op_base, Body&& body) {
  return brevik::host().call(op_base, std::forward<Body>(body));
}

}  // namespace

BREVIK_EXPORT int32_t GetErrorLog(int32_t slot, int32_t* count, uint8_t* entries) {
  return run(devlib::base::kGetErrorLog,
             [&](devlib::Link& l) { return devlib::get_error_log(l, slot, count, entries); });
}

BREVIK_EXPORT int32_t GetTrace(int32_t slot, int32_t channel, uint8_t* block, int32_t board_kind,
                               int32_t trace_kind) {
  return run(devlib::base::kGetTrace,
             [&](devlib::Link& l) { return devlib::get_trace(l, slot, channel, block, board_kind, trace_kind); });
}

BREVIK_EXPORT int32_t GetHistory(int32_t slot, int32_t* count, uint8_t* records) {
  return run(devlib::base::kGetHistory,
             [&](devlib::Link& l) { return devlib::get_history(l, slot, count, records); });
}

BREVIK_EXPORT int32_t GetVer(int32_t slot, uint8_t* info) {
  return run(devlib::base::kGetVer, [&](devlib::Link& l) { return devlib::get_ver(l, slot, info); });
}

// Uses GetHistory's base, so the two cannot be told apart by base.
BREVIK_EXPORT int32_t GetKadoTime(int32_t slot, uint8_t* out) {
  return run(devlib::base::kGetHistory, [&](devlib::Link& l) { return devlib::get_kado_time(l, slot, out); });
}

// Shares kSetComData with the SetComData exports. path comes first for callers, but the body takes
// the link ahead of it.
BREVIK_EXPORT int32_t SetZgSetupData(const char* path, int32_t slot, int32_t p1, int32_t p2) {
  return run(devlib::base::kSetComData,
             [&](devlib::Link& l) { return devlib::set_zg_setup_data(l, path, slot, p1, p2); });
}

BREVIK_EXPORT int32_t GetZgSetupData(const char* path, int32_t slot, int32_t p1, int32_t p2) {
  return run(devlib::base::kGetComData,
             [&](devlib::Link& l) { return devlib::get_zg_setup_data(l, path, slot, p1, p2); });
}

BREVIK_EXPORT int32_t GetZgMainteData(const char* path, int32_t slot, int32_t p1, int32_t p2) {
  return run(devlib::base::kGetErrorLog,
             [&](devlib::Link& l) { return devlib::get_zg_mainte_data(l, path, slot, p1, p2); });
}

// The cast only changes signedness, which C++ aliasing rules allow: a word 0xFFFFFFFF from the
// body reads as -1 for the caller. This export and the three below pass 0 as their base.
BREVIK_EXPORT int32_t CGetCipherKey(int32_t* key, int32_t slot) {
  return run(0, [&](devlib::Link& l) { return devlib::get_cipher_key(l, reinterpret_cast<uint32_t*>(key), slot); });
}

// The last two arguments are accepted but ignored; they stay in the signature because C callers
// pass them.
BREVIK_EXPORT int32_t CSendJTSFile(const char* path, int32_t slot, int32_t, int32_t) {
  return run(0, [&](devlib::Link& l) { return devlib::send_jts_file(l, path, slot); });
}

BREVIK_EXPORT int32_t CReqJournalTransmit(int32_t slot, int32_t, int32_t) {
  return run(0, [&](devlib::Link& l) { return devlib::req_journal_transmit(l, slot); });
}

BREVIK_EXPORT int32_t CRecvJTSFile(const char* path, int32_t slot, int32_t, int32_t) {
  return run(0, [&](devlib::Link& l) { return devlib::recv_jts_file(l, path, slot); });
}

// Tonmar exports of the file-transfer family: maintenance reads, ED block
// transfer and the TFTP file exchange. The bodies are shared with Brevik
// (devlib/common); the TFTP server role is Tonmar's own.

#include <arpa/inet.h>
#include <sys/socket.h>

#include "devlib/common/ed_transfer.h"
#include "devlib/common/maint_reads.h"
#include "devlib/tonmar/lan_link.h"
#include "devlib/tonmar/tftp_server.h"
#include "devlib/tonmar/tonmar_link.h"

namespace {

// Passes the body on to the host under the given operation base. With base 0, as some exports
// below use, a low code or status byte reaches the caller with nothing added.
template <class Body>
int32_t run(int32_t op_base, Body&& body) {
  return tonmar::host().call(op_base, std::forward<Body>(body));
}

// The address of the device at the other end of the slot's connection; the
// TFTP role answers this host only. INADDR_NONE when not connected, so that
// nobody is answered.
in_addr_t device_host() {
  const int fd = tonmar::lan().fd();
  sockaddr_in peer{};
  socklen_t len = sizeof peer;
  // The order of the tests matters: getpeername runs only on a valid descriptor, and the family is
  // looked at only after it has filled peer. Another family would not hold an IPv4 address at this
  // place.
  if (fd < 0 || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET)
    return INADDR_NONE;
  // The value stays in network byte order, so it can be compared with another s_addr without
  // conversion.
  return peer.sin_addr.s_addr;
}

}  // namespace

TONMAR_EXPORT int32_t LGetErrorLog(int32_t slot, int32_t* count, uint8_t* entries) {
  return run(devlib::base::kGetErrorLog,
             [&](devlib::Link& l) { return devlib::get_error_log(l, slot, count, entries); });
}

TONMAR_EXPORT int32_t LGetTrace(int32_t slot, int32_t channel, uint8_t* block, int32_t board_kind,
                                int32_t trace_kind) {
  return run(devlib::base::kGetTrace,
             [&](devlib::Link& l) { return devlib::get_trace(l, slot, channel, block, board_kind, trace_kind); });
}

TONMAR_EXPORT int32_t LGetHistory(int32_t slot, int32_t* count, uint8_t* records) {
  return run(devlib::base::kGetHistory,
             [&](devlib::Link& l) { return devlib::get_history(l, slot, count, records); });
}

TONMAR_EXPORT int32_t LGetVer(int32_t slot, uint8_t* info) {
  return run(devlib::base::kGetVer, [&](devlib::Link& l) { return devlib::get_ver(l, slot, info); });
}

// Reports under the base of LGetHistory, so the two share one result range.
TONMAR_EXPORT int32_t LGetKadoTime(int32_t slot, uint8_t* out) {
  return run(devlib::base::kGetHistory, [&](devlib::Link& l) { return devlib::get_kado_time(l, slot, out); });
}

// The 0 after the path is fixed here and cannot be chosen by the caller. Failures use the base of
// LSetComData, and the read below uses that of LGetComData.
TONMAR_EXPORT int32_t LSetZgSetupData(const char* path, int32_t p1, int32_t p2) {
  return run(devlib::base::kSetComData,
             [&](devlib::Link& l) { return devlib::set_zg_setup_data(l, path, 0, p1, p2); });
}

TONMAR_EXPORT int32_t LGetZgSetupData(const char* path, int32_t p1, int32_t p2) {
  return run(devlib::base::kGetComData,
             [&](devlib::Link& l) { return devlib::get_zg_setup_data(l, path, 0, p1, p2); });
}

// The cast only changes the signedness the key words are accessed with; the caller's buffer is
// filled directly.
TONMAR_EXPORT int32_t LGetCipherKey(int32_t* key) {
  return run(0, [&](devlib::Link& l) { return devlib::get_cipher_key(l, reinterpret_cast<uint32_t*>(key), 0); });
}

// The two unnamed integers are accepted for the sake of the signature and have no effect. The same
// holds for the next two exports.
TONMAR_EXPORT int32_t LSendJTSFile(const char* path, int32_t, int32_t) {
  return run(0, [&](devlib::Link& l) { return devlib::send_jts_file(l, path, 0); });
}

TONMAR_EXPORT int32_t LReqJournalTransmit(int32_t, int32_t) {
  return run(0, [&](devlib::Link& l) { return devlib::req_journal_transmit(l, 0); });
}

TONMAR_EXPORT int32_t LRecvJTSFile(const char* path, int32_t, int32_t) {
  return run(0, [&](devlib::Link& l) { return devlib::recv_jts_file(l, path, 0); });
}

TONMAR_EXPORT int32_t LTftpProc(const char* path, int32_t type, int32_t p1, int32_t p2, int32_t port,
                                const uint8_t* my_address) {
  // The base depends on the transfer type, so the same low code gives different results for types
  // whose bases differ.
  return run(devlib::tftp_base(type), [&](devlib::Link& l) {
    // The peer is looked up inside the body, while the operation runs, so it belongs to the
    // connection in use at that moment and not to one seen before the call got its turn.
    return devlib::tftp_proc(l, path, type, p1, p2, port, my_address, device_host());
  });
}

// Reset, diagnosis, table initialisation, status, loopback, protocol class,
// extension-area check.
#include "devlib/common/control.h"

#include <cstring>
#include <memory>

#include "devlib/common/bytes.h"
#include "devlib/common/device_message.h"
#include "devlib/common/memory.h"
#include "devlib/common/netdata.h"

namespace devlib {

namespace {

// Raises the line, sends a request without reply, drops the line.
int32_t no_reply_request(Link& link, int32_t b, int32_t slot, const DeviceMessage& m) {
  // b is the caller's base, so a failure in this shared helper still comes back in that export's
  // own range, such as 7500 + code for a reset.
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  if (int32_t rc = send_no_reply(link, m, slot)) return b + rc;
  return with_base(b, line.close());
}

// What SetLoopback remembers for ExecLoopback2 (one per library).
struct LoopbackMemory {
  bool valid = false;  // a SetLoopback has read the tables for `slot`
  int32_t slot = 0;
  int32_t peer[4]{};
  uint8_t nac[kTableAreaSize]{};
};
// Written by set_loopback and read by exec_loopback2. A later set_loopback replaces the slot, peer
// and table together.
LoopbackMemory g_loopback;

// First NAC entry 1..255 of a 768-byte table holding the peer's octets 0..2.
int find_peer(const uint8_t* nac, const int32_t* peer) {
  // Entry i lies at offset 3 * i, so entry 5 is bytes 15..17 and entry 255 ends at byte 767, the
  // last of the table. Entry 0 is skipped, and of duplicate entries the lowest index wins. A peer
  // value outside 0..255 matches no entry.
  for (int i = 1; i <= 255; ++i) {
    const uint8_t* e = nac + 3 * i;
    if (e[0] == peer[0] && e[1] == peer[1] && e[2] == peer[2]) return i;
  }
  return -1;
}

int32_t loopback_test(Link& link, int32_t slot, const int32_t* peer, const uint8_t* nac) {
  int i = find_peer(nac, peer);
  // Without an index there is nothing to put in the request, so this returns before any message
  // goes out.
  if (i < 0) return rc::kNotInNacTable;
  auto reply = std::make_unique<Reply>();
  return exchange(link, make_loopback(link.profile(), uint8_t(i), uint8_t(peer[3])), slot, *reply);
}

// MAC and NAC table reads shared by ExecLoopback and SetLoopback.
int32_t loopback_reads(Link& link, int32_t slot, uint8_t* mac, uint8_t* nac) {
  uint8_t m[6];
  // The MAC goes into a local buffer first and reaches the caller after both reads have succeeded,
  // so a failure leaves the caller's mac unchanged.
  if (int32_t rc = read_mem(link, slot, 0, kNetSegment, kMacOff, sizeof m, m)) return rc;
  if (int32_t rc = read_mem(link, slot, 0, kNetSegment, kNacOff, kTableAreaSize, nac)) return rc;
  std::memcpy(mac, m, sizeof m);
  return 0;
}

}  // namespace

int32_t kob_reset(Link& link, int32_t slot) {
  const int32_t b = base::kKobReset;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  return no_reply_request(link, b, slot, make_reset(link.profile()));
}

int32_t exec_diag(Link& link, int32_t slot, int32_t test) {
  const int32_t b = base::kExecDiag;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  // The test number is cut to its low eight bits, so 256 is sent as 0.
  return no_reply_request(link, b, slot, make_diag_request(link.profile(), slot, uint8_t(test)));
}

int32_t init_tbl(Link& link, int32_t slot) {
  const int32_t b = base::kInitTbl;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  return no_reply_request(link, b, slot, make_init_tables_request(link.profile(), slot));
}

// The record is nine little-endian 32-bit values in bytes 0..35, each widened from one reply byte,
// then four 9-byte text fields in bytes 36..71. The reply must reach byte 59, the last one copied.
void fill_status_record(const uint8_t* r, uint8_t* rec) {
  std::memset(rec, 0, kStatusRecordSize);
  put_le32(rec + 0, r[16]);
  put_le32(rec + 4, r[17]);
  for (size_t k = 0; k < 4; ++k) put_le32(rec + 8 + 4 * k, r[24 + k]);
  put_le32(rec + 24, r[20]);
  put_le32(rec + 28, r[22]);
  put_le32(rec + 32, r[23]);
  // The zero after each text comes from the memset above. For k = 3, reply bytes 52..59 go to
  // record bytes 63..70, and byte 71 stays 0.
  for (size_t k = 0; k < 4; ++k) std::memcpy(rec + 36 + 9 * k, r + 28 + 8 * k, 8);  // each followed by 0
}

int32_t get_status(Link& link, int32_t slot, uint8_t* record) {
  const int32_t b = base::kGetStatus;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  auto reply = std::make_unique<Reply>();
  if (int32_t rc = exchange(link, make_status_request(link.profile(), slot), slot, *reply)) return b + rc;
  // The line is closed before the reply is judged, and the result is kept for the end. A short
  // reply is therefore reported ahead of a failed close, and a failed close still leaves the
  // record filled.
  int32_t closed = line.close();
  if (reply->size < 60) return b + rc::kBadLength;
  fill_status_record(reply->buf.data(), record);
  return with_base(b, closed);
}

int32_t exec_loopback(Link& link, int32_t slot, const int32_t* peer, uint8_t* mac) {
  const int32_t b = base::kLoopback;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return b + rc;
  auto nac = std::make_unique<uint8_t[]>(kTableAreaSize);
  if (int32_t rc = loopback_reads(link, slot, mac, nac.get())) return b + rc;
  // By now mac is already filled, so the caller has the MAC bytes even when the peer's network is
  // not found or the test fails.
  return with_base(b, loopback_test(link, slot, peer, nac.get()));
}

int32_t set_loopback(Link& link, int32_t slot, const int32_t* peer, uint8_t* mac) {
  const int32_t b = base::kLoopback;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return b + rc;
  // Cleared before the reads, so that a failed read cannot leave exec_loopback2 testing an older
  // peer. A bad slot or a failed wait setting returns earlier and keeps what was remembered.
  g_loopback.valid = false;
  auto nac = std::make_unique<uint8_t[]>(kTableAreaSize);
  if (int32_t rc = loopback_reads(link, slot, mac, nac.get())) return b + rc;
  g_loopback.valid = true;
  g_loopback.slot = slot;
  // Copies four integers, so peer must hold all four. The peer is not looked up here; a network
  // absent from the table shows up in exec_loopback2.
  std::memcpy(g_loopback.peer, peer, sizeof g_loopback.peer);
  std::memcpy(g_loopback.nac, nac.get(), kTableAreaSize);
  return 0;
}

int32_t exec_loopback2(Link& link) {
  const int32_t b = base::kLoopback;
  // Nothing remembered (no SetLoopback yet, or its reads failed): there is no
  // peer to test, and the test is not sent to a slot nobody chose.
  if (!g_loopback.valid) return b + rc::kNotInNacTable;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return b + rc;
  link.pause(std::chrono::milliseconds(10));
  // Uses the remembered table without reading it again, so a change of the device's table takes
  // effect after the next set_loopback.
  return with_base(b, loopback_test(link, g_loopback.slot, g_loopback.peer, g_loopback.nac));
}

// Byte 14 selects the rule and the other bytes refine it. The highest index used is 190, so the
// block must hold at least 191 bytes.
int32_t protocol_class(const uint8_t* blk) {
  switch (blk[14]) {
    case 0:
      return blk[106] == 2 ? 1 : 3;
    case 1:
      if (blk[190] == 0x10) return 0;
      // One of the two low bits of byte 109 is enough: with byte 190 at 0x1C, a value of 2 gives
      // class 0, while 4 gives class 3.
      if (blk[190] == 0x1C && (blk[109] & 3) != 0) return 0;
      return 3;
    case 2:
      return 2;
    default:
      return 3;
  }
}

int32_t get_protocol(Link& link, int32_t slot, int32_t* out) {
  const int32_t b = base::kGetProtocol;
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return b + rc;
  auto blk = std::make_unique<uint8_t[]>(kSetupBlockSize);
  if (int32_t rc = read_mem(link, slot, 0, kNetSegment, kSetupBlockOff, kSetupBlockSize, blk.get()))
    return b + rc;
  int32_t closed = line.close();
  *out = protocol_class(blk.get());
  return with_base(b, closed);
}

int32_t ext_area_check(Link& link, int32_t slot, int32_t* answer) {
  const int32_t b = base::kSetProgram;  // shares its base with the program write
  if (int32_t rc = check_slot(link.profile(), slot)) return b + rc;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return b + rc;
  auto reply = std::make_unique<Reply>();
  if (int32_t rc = exchange(link, make_ext_area_check(link.profile()), slot, *reply)) return b + rc;
  // The answer is byte 16, the first one after the header, so the reply needs 17 bytes.
  if (reply->size < 17) return b + rc::kBadLength;
  // A caller that reads the whole integer must set it beforehand: with 0 before the call and 5
  // received, a little-endian machine reads 5.
  std::memcpy(answer, &reply->buf[16], 1);  // first byte in memory, as the caller's variable lies
  return 0;
}

}  // namespace devlib

/*
 * Carries package, maintenance and journal data, and a key agreement, between a device slot and
 * the caller as ED blocks over a Link. The transfers check the slot first, build messages with
 * ed_request and pass them to ed_exchange, which leaves the decoded answer in an EdReply.
 * Multi-block downloads share receive_blocks, the package upload runs its own loop, and the
 * journal and key calls need a single exchange. Apart from the maintenance transfer, which works
 * on a line its caller holds, they use a LineSession and close it before returning, so a failed
 * drop can replace the result.
 */
#include "devlib/common/ed_transfer.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "devlib/common/ed_block.h"
#include "platform/atomicfile.h"
#include "platform/readfile.h"

namespace devlib {

namespace {

using std::chrono::milliseconds;

constexpr int32_t kSlotBase = 4000;           // slot refusals of the ED exports: 4360
constexpr int32_t kOpenBase = 1000;           // 1390
constexpr int32_t kCreateBase = 1500;         // 1890, 1892
constexpr int32_t kMainteBase = base::kGetErrorLog;
constexpr milliseconds kMainteFirstDefault{150000};

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A folder or device opens like a file but has no bytes to send.
bool regular_file(std::FILE* f) {
  // Asks about the open stream, not the path, so the answer holds for the file that will be read
  // even if the name now points elsewhere.
  struct stat st{};
  return ::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode);
}

// The file to send, opened only when it is a regular file (a FIFO would
// block the open); *not_regular tells a name that is no file from one that
// cannot be opened.
FilePtr open_to_send(const char* path, bool* not_regular) {
  *not_regular = false;
  // A null path leaves *not_regular false, so callers report it as a failed open (1390).
  if (!path) return FilePtr();
  FilePtr file(kiptel::OpenRegularFileStream(path));
  // errno must be read directly after the failed open, before another call can overwrite it.
  if (!file) *not_regular = errno == EINVAL;
  return file;
}

// p1 and p2 are cut to their low byte: 256 goes out as 0.
DeviceMessage ed_request(const LinkProfile& p, uint8_t sub, uint16_t total, uint16_t number, int32_t p1, int32_t p2,
                         const uint8_t* data = nullptr, size_t n = 0) {
  DeviceMessage m(p, req::kBlock);
  m.bytes() = ed_make(sub, total, number, static_cast<uint8_t>(p1), static_cast<uint8_t>(p2), data, n);
  return m;
}

// One ED exchange and the decoded reply (380 when its data was not all
// received).
// The serial package send goes without the pad byte after odd data.
int32_t ed_exchange(Link& link, const DeviceMessage& request, int32_t slot, Reply& reply, EdReply& ed) {
  // The size test keeps the read of [16] inside the message.
  const bool pad = !(link.profile().kind == LinkKind::kSerial && request.size() > 16 && request[16] == kEdPackageSend);
  if (int32_t rc = link.send(request.view(), slot, SendWait::kShort, pad)) return rc;
  int32_t rc;
  // The request is sent once; a reply that belongs to another request is dropped and only the
  // receive is repeated.
  do rc = link.receive(request.view(), slot, reply);
  while (rc == rc::kNotMine);
  if (rc) return rc;
  return ed_parse_reply(reply.buf.data(), reply.size, ed) ? 0 : rc::kBadLength;
}

// Drops the line; its failure (base + code) takes precedence over result.
int32_t finish(LineSession& line, int32_t drop_base, int32_t result) {
  // close() returns 0 for a line that was never raised, so this also serves after a failed
  // open_normal() and then hands back the caller's own code.
  if (int32_t rc = line.close()) return drop_base + rc;
  return result;
}

// Requests blocks 1, 2, ... until the block whose number is the total, into
// out. Returns a low code.
int32_t receive_blocks(Link& link, int32_t slot, uint8_t sub, int32_t p1, int32_t p2, kiptel::AtomicFile& out,
                       bool normal_wait_after_first) {
  // The counter is wider than the 16-bit block number so that the loop can end; a 16-bit one would
  // wrap from 65,535 to 0 and never pass the bound.
  for (uint32_t n = 1; n <= 0xFFFF; ++n) {
    Reply reply;
    EdReply ed;
    if (int32_t rc = ed_exchange(link, ed_request(link.profile(), sub, 0, static_cast<uint16_t>(n), p1, p2), slot,
                                 reply, ed))
      return rc;
    if (ed.total == 0) return rc::kNoData;
    if (ed.number != n) return rc::kWrongBlock;
    if (!out.Write(ed.data, ed.data_len)) return rc::kFileWrite;
    // The total is taken from the reply just received: with a total of 3, blocks 1, 2 and 3 are
    // requested and written before this returns.
    if (n >= ed.total) return 0;
    // The long custom wait is meant for the first block; from block 2 on the normal time-out
    // applies.
    if (normal_wait_after_first && n == 1) {
      if (int32_t rc = link.set_reply_wait(ReplyWait::kNormal)) return rc;
    }
  }
  return rc::kWrongBlock;
}

}  // namespace

int manual_wait_seconds() { return tm_mans_seconds(); }

// ---------------------------------------------------------------- package

int32_t set_zg_setup_data(Link& link, const char* path, int32_t slot, int32_t p1, int32_t p2) {
  if (check_slot(link.profile(), slot)) return kSlotBase + rc::kBadSlot;
  bool not_regular = false;
  // Opened before the line is raised, so a bad path causes no traffic.
  FilePtr file = open_to_send(path, &not_regular);
  if (!file) return kOpenBase + (not_regular ? rc::kFileRead : rc::kFileOpen);
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return finish(line, kOpenBase, base::kMemPatch + rc);

  int32_t rc = regular_file(file.get()) ? 0 : rc::kFileRead;
  long size = -1;
  if (rc == 0 && std::fseek(file.get(), 0, SEEK_END) == 0) size = std::ftell(file.get());
  // size is still -1 when the file is not regular or its end could not be found, so those failures
  // end here too. The second seek rewinds for the block loop.
  if (size < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) rc = rc::kFileRead;
  // Rounded up to whole blocks: with 2,048 bytes a block, 5,000 bytes give (5,000 + 2,047) / 2,048
  // = 3 blocks of 2,048, 2,048 and 904 bytes. An empty file gives 0, so the loop sends nothing and
  // rc stays 0.
  const long total = size > 0 ? (size + kEdMaxData - 1) / static_cast<long>(kEdMaxData) : 0;
  if (total > 0xFFFF) rc = rc::kFileRead;  // more blocks than the block number can count
  std::vector<uint8_t> block(kEdMaxData);
  for (long n = 1; rc == 0 && n <= total; ++n) {
    const size_t got = std::fread(block.data(), 1, block.size(), file.get());
    // A short read is normal for the last block; only the stream's error flag makes it a failure.
    if (got < block.size() && std::ferror(file.get())) {
      rc = rc::kFileRead;
      break;
    }
    Reply reply;
    EdReply ed;
    rc = ed_exchange(link,
                     ed_request(link.profile(), kEdPackageSend, static_cast<uint16_t>(total),
                                static_cast<uint16_t>(n), p1, p2, block.data(), got),
                     slot, reply, ed);
    // The reply must name the block just sent, otherwise the transfer stops here.
    if (rc == 0 && ed.number != n) rc = rc::kWrongBlock;
  }
  file.reset();
  return finish(line, kOpenBase, with_base(kOpenBase, rc));
}

int32_t get_zg_setup_data(Link& link, const char* path, int32_t slot, int32_t p1, int32_t p2) {
  if (check_slot(link.profile(), slot)) return kSlotBase + rc::kBadSlot;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return finish(line, kOpenBase, base::kMemPatch + rc);
  kiptel::AtomicFile out(path ? path : "");
  // The line is already up at this point, so a failed create has to leave through finish() to drop
  // it.
  if (!path || !out.Open()) return finish(line, kOpenBase, kCreateBase + rc::kFileOpen);
  int32_t rc = receive_blocks(link, slot, kEdPackageReceive, p1, p2, out, false);
  // Commit() comes only after the last block was written; a transfer that stops earlier never
  // replaces the existing file.
  if (rc == 0 && !out.Commit()) rc = rc::kFileWrite;
  return finish(line, kOpenBase, with_base(kCreateBase, rc));
}

int32_t get_zg_mainte_data(Link& link, const char* path, int32_t slot, int32_t p1, int32_t p2) {
  if (check_slot(link.profile(), slot)) return kMainteBase + rc::kBadSlot;
  const int n = manual_wait_seconds();
  // Half a second for each unit of the number: 120 in the file gives 60,000 ms. Without a positive
  // number the wait is 150,000 ms.
  const milliseconds first = n > 0 ? milliseconds(int64_t{n} * 500) : kMainteFirstDefault;
  // With no LineSession here, the reply wait is set directly and the line is neither raised nor
  // dropped.
  if (int32_t rc = link.set_reply_wait(ReplyWait::kCustom, first)) return kMainteBase + rc;
  kiptel::AtomicFile out(path ? path : "");
  if (!path || !out.Open()) return kMainteBase + rc::kFileOpen;
  int32_t rc = receive_blocks(link, slot, kEdMaintenanceReceive, p1, p2, out, true);
  if (rc == 0 && !out.Commit()) rc = rc::kFileWrite;
  return with_base(kMainteBase, rc);
}

// ---------------------------------------------------------------- journal

int32_t get_cipher_key(Link& link, uint32_t* key, int32_t slot) {
  if (check_slot(link.profile(), slot)) return kSlotBase + rc::kBadSlot;
  // Refused before the line is raised, and returned without a base, unlike the slot refusal above.
  if (!key) return rc::kBadCount;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return finish(line, kOpenBase, base::kMemPatch + rc);
  std::random_device rng;
  const uint64_t secret = ed_key_secret(rng);
  uint8_t a[4];
  // The secret stays local; only the public value derived from it is sent, high byte first. The
  // device's answer is read in the same order and combined with the secret.
  put_be32(a, ed_key_public(secret));
  Reply reply;
  EdReply ed;
  int32_t rc = ed_exchange(link, ed_request(link.profile(), kEdKeyAgreement, 1, 1, 0, 0, a, sizeof a), slot, reply, ed);
  // get_be32 below reads four bytes, so a shorter answer must be turned into an error first.
  if (rc == 0 && ed.data_len < 4) rc = rc::kBadLength;
  const uint32_t agreed = rc == 0 ? ed_key_agreed(secret, get_be32(ed.data)) : 0;
  // Closed before *key is written, so the caller's key stays untouched when either the exchange or
  // the drop fails.
  if (int32_t drop = line.close()) return kOpenBase + drop;
  if (rc == 0) *key = agreed;
  return rc;
}

int32_t send_jts_file(Link& link, const char* path, int32_t slot) {
  if (check_slot(link.profile(), slot)) return kSlotBase + rc::kBadSlot;
  bool not_regular = false;
  FilePtr file = open_to_send(path, &not_regular);
  if (!file) return kOpenBase + (not_regular ? rc::kFileRead : rc::kFileOpen);
  std::vector<uint8_t> data(kEdMaxData);
  // The whole payload is read before the line is raised, so a read error costs no traffic. Only
  // one block is sent; bytes beyond it are left out.
  const size_t got = regular_file(file.get()) ? std::fread(data.data(), 1, data.size(), file.get()) : 0;
  const bool read_failed = !regular_file(file.get()) || std::ferror(file.get()) != 0;
  file.reset();
  if (read_failed) return kOpenBase + rc::kFileRead;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return finish(line, kOpenBase, base::kMemPatch + rc);
  Reply reply;
  EdReply ed;
  const int32_t rc =
      ed_exchange(link, ed_request(link.profile(), kEdJournalSend, 1, 1, 0, 0, data.data(), got), slot, reply, ed);
  return finish(line, kOpenBase, rc);
}

int32_t req_journal_transmit(Link& link, int32_t slot) {
  if (check_slot(link.profile(), slot)) return kSlotBase + rc::kBadSlot;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return finish(line, kOpenBase, base::kMemPatch + rc);
  Reply reply;
  EdReply ed;
  // Block 1 of 1 without data: the request itself is the message, and only the result code of the
  // reply is used.
  const int32_t rc = ed_exchange(link, ed_request(link.profile(), kEdJournalRequest, 1, 1, 0, 0), slot, reply, ed);
  return finish(line, kOpenBase, rc);
}

int32_t recv_jts_file(Link& link, const char* path, int32_t slot) {
  if (check_slot(link.profile(), slot)) return kSlotBase + rc::kBadSlot;
  LineSession line(link);
  if (int32_t rc = line.open_normal()) return finish(line, kCreateBase, base::kMemPatch + rc);
  Reply reply;
  EdReply ed;
  int32_t rc = ed_exchange(link, ed_request(link.profile(), kEdJournalReceive, 1, 1, 0, 0), slot, reply, ed);
  // The file is opened only once the reply is good, so a failed exchange leaves an existing file
  // alone. File errors get their base here, while exchange codes stay bare.
  if (rc == 0) {
    kiptel::AtomicFile out(path ? path : "");
    if (!path || !out.Open()) {
      rc = kCreateBase + rc::kFileOpen;
    } else if (!out.Write(ed.data, ed.data_len) || !out.Commit()) {
      rc = kCreateBase + rc::kFileWrite;
    }
  }
  return finish(line, kCreateBase, rc);
}

}  // namespace devlib

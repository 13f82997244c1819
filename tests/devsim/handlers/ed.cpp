// ED requests of the device: block transfer of the package file and the
// maintenance data, the key agreement, the journal file, and the TFTP
// announcement followed by the device's TFTP client role.
//
//   sub 4    blocks are joined into values[kPackageIn] (block 1 starts anew);
//            the acknowledgement repeats [16..21]; the last block (number =
//            total) makes the whole package the one served (kPackageOut):
//            the board keeps what it was sent, a package set beforehand is
//            only its content until then
//   sub 5/11 block n of values[kPackageOut] (the package last received
//            when none is set) /
//            values[kMainteOut]: total at [18..19], number at [20..21],
//            data from [22]
//   sub 7    A is kept in values[kKeySent]; B from values[kKeyAnswer]
//            (default 00 12 D6 87) at [22..25]; the device's key in
//            values[kKeyAgreed]
//   sub 8/9/10  journal in, request count, journal out; the journal text is
//            kept decrypted under the agreed key and answered encrypted
//            under the next one (kJournalText)
//   sub 1, 2, 3, 6 with 168 bytes (LAN): the announcement. The device fetches
//            (type 1) or puts (other types) the file by TFTP at the announced
//            address and port (what it writes: values[tftp_serve_key(type)],
//            else values[kTftpServe]), then answers with the closing reply:
//            status 0 or 1 (digest of what it read differs), or the digest
//            of what it wrote at [18..33].
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "devlib/common/bytes.h"
#include "devlib/common/device_constants.h"
#include "devlib/common/ed_block.h"
#include "devlib/common/link.h"
#include "devlib/common/md5_digest.h"
#include "devlib/common/tftp.h"
#include "platform/aescrypt.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/handlers/xfer.h"

namespace devsim::xfer {

std::string tftp_serve_key(int type) { return std::string(kTftpServe) + ":" + std::to_string(type); }

}  // namespace devsim::xfer

namespace {

using namespace devsim::xfer;
using Bytes = std::vector<uint8_t>;

uint8_t fault_of(devsim::HandlerContext& c, const char* key) {
  auto it = c.memory.values.find(key);
  return it != c.memory.values.end() && !it->second.empty() ? it->second[0] : 0;
}

const Bytes& value(devsim::HandlerContext& c, const char* key) { return c.memory.values[key]; }

// The password of a coded journal: the decimal text of the agreed key.
std::string journal_password(devsim::HandlerContext& c) {
  const Bytes& key = value(c, kKeyAgreed);
  return key.size() == 4 ? std::to_string(devlib::get_be32(key.data())) : std::string();
}

// ---------------------------------------------------------------- TFTP client

// The device's UDP socket; waits are generous and unscaled, the library under
// test decides how a transfer ends.
class Udp {
 public:
  Udp() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  ~Udp() { ::close(fd_); }
  void send_to(const sockaddr_in& to, const Bytes& b) {
    ::sendto(fd_, b.data(), b.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // One packet and its sender; false after the wait.
  bool receive(Bytes& out, sockaddr_in& from, int ms = 3000) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    uint8_t buf[1024];
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return false;
    out.assign(buf, buf + n);
    return true;
  }

 private:
  int fd_ = -1;
};

// Called once the first block has been acknowledged.
using AfterFirstBlock = std::function<void()>;

// Reads the announced file; true when the whole file arrived.
bool tftp_read(const sockaddr_in& server, const std::string& name, TftpFault fault, Bytes& got,
               const AfterFirstBlock& after_first) {
  Udp udp;
  udp.send_to(server, devlib::tftp_make_request(fault == TftpFault::kWrongDirection ? devlib::kTftpWrq
                                                                                      : devlib::kTftpRrq,
                                                name));
  uint16_t expect = 1;
  for (;;) {
    Bytes pkt;
    sockaddr_in from{};
    if (!udp.receive(pkt, from)) return false;
    devlib::TftpPacket p;
    if (!devlib::tftp_parse(pkt.data(), pkt.size(), p) || p.opcode != devlib::kTftpData) return false;
    if (fault == TftpFault::kErrorPacket) {
      udp.send_to(from, devlib::tftp_make_error());
      return false;
    }
    if (p.block == expect) {
      got.insert(got.end(), p.data, p.data + p.data_len);
      ++expect;
    }
    udp.send_to(from, devlib::tftp_make_ack(p.block));
    if (p.block == 1 && after_first) after_first();
    if (p.block == static_cast<uint16_t>(expect - 1) && p.data_len < devlib::kTftpBlockSize) return true;
  }
}

// Writes content as the announced file; true when the last block was
// acknowledged.
bool tftp_write(const sockaddr_in& server, const std::string& name, TftpFault fault, const Bytes& content,
                const AfterFirstBlock& after_first) {
  Udp udp;
  udp.send_to(server, devlib::tftp_make_request(fault == TftpFault::kWrongDirection ? devlib::kTftpRrq
                                                                                      : devlib::kTftpWrq,
                                                name));
  Bytes pkt;
  sockaddr_in peer{};
  devlib::TftpPacket p;
  if (!udp.receive(pkt, peer) || !devlib::tftp_parse(pkt.data(), pkt.size(), p) || p.opcode != devlib::kTftpAck ||
      p.block != 0)
    return false;
  if (fault == TftpFault::kErrorPacket) {
    udp.send_to(peer, devlib::tftp_make_error());
    return false;
  }
  for (size_t n = 1;; ++n) {
    const size_t from = (n - 1) * devlib::kTftpBlockSize;
    const size_t len = std::min(devlib::kTftpBlockSize, content.size() - std::min(content.size(), from));
    uint16_t block = static_cast<uint16_t>(n);
    if (fault == TftpFault::kWrongBlock && n == 2) block = 3;
    const Bytes data = devlib::tftp_make_data(block, content.data() + std::min(content.size(), from), len);
    udp.send_to(peer, data);
    // The server is done after the last block: only full blocks go twice.
    const bool twice = fault == TftpFault::kDuplicateData && len == devlib::kTftpBlockSize;
    if (twice) udp.send_to(peer, data);
    for (int acks = twice ? 2 : 1; acks > 0; --acks) {
      sockaddr_in src{};
      if (!udp.receive(pkt, src) || !devlib::tftp_parse(pkt.data(), pkt.size(), p) ||
          p.opcode != devlib::kTftpAck || p.block != block)
        return false;
    }
    if (n == 1 && after_first) after_first();
    if (len < devlib::kTftpBlockSize) return true;
  }
}

void handle_announcement(devsim::HandlerContext& c) {
  const auto& m = c.request.message;
  c.memory.values[kAnnouncement].assign(m.begin(), m.end());
  devlib::TftpAnnouncement a;
  devlib::tftp_parse_announcement(m.data(), m.size(), a);
  const auto fault = static_cast<TftpFault>(fault_of(c, kTftpFault));
  if (fault == TftpFault::kNoFirstPacket) return;

  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(a.port);
  std::copy(a.address.begin(), a.address.end(), reinterpret_cast<uint8_t*>(&server.sin_addr.s_addr));
  // The answer to the announcement, when the device gives one: status 0 and
  // no digest, sent later than the library's short wait.
  auto answer = [&c] {
    devsim::ReplyBuilder early(c.request);
    early.ack(2).data(devlib::Md5{});
    c.send_now(early.message());
  };
  if (fault == TftpFault::kLateAnswer) {
    std::this_thread::sleep_for(devlib::scaled(std::chrono::milliseconds(1500)));
    answer();
  }
  AfterFirstBlock after_first;
  if (fault == TftpFault::kAnswerMidTransfer) after_first = answer;
  const std::string name = fault == TftpFault::kOtherName ? "other/" + a.name + ".old" : a.name;
  devlib::Md5 digest{};
  bool done;
  if (a.type == 1) {
    Bytes got;
    done = tftp_read(server, name, fault, got, after_first);
    digest = devlib::md5_bytes(got.data(), got.size());
    c.memory.values[kTftpReceived] = got;
  } else {
    const auto typed = c.memory.values.find(tftp_serve_key(a.type));
    const Bytes& content = typed != c.memory.values.end() ? typed->second : value(c, kTftpServe);
    done = tftp_write(server, name, fault, content, after_first);
    digest = devlib::md5_bytes(content.data(), content.size());
  }
  c.memory.values[kTftpResult] = {static_cast<uint8_t>(done ? 0 : 1)};
  if (!done) return;  // the library has given up already

  // The closing reply: [16..17] echoed, the digest at [18..33].
  if (fault == TftpFault::kWrongDigest) digest[0] ^= 0xFF;
  c.reply.ack(2).data(digest);
  if (a.type == 1 && digest != a.digest) c.reply.status(1);
}

// ---------------------------------------------------------------- ED blocks

void block_reply(devsim::HandlerContext& c, uint16_t total, uint16_t number, const uint8_t* data, size_t n) {
  if (static_cast<EdFault>(fault_of(c, kEdFault)) == EdFault::kWrongBlock) ++number;
  if (static_cast<EdFault>(fault_of(c, kEdFault)) == EdFault::kTotalZero) total = 0;
  uint8_t head[4];
  devlib::put_be16(head, total);
  devlib::put_be16(head + 2, number);
  c.reply.ack(2).data(head);
  if (n) c.reply.data({data, n});
}

void handle_ed(devsim::HandlerContext& c) {
  const auto& m = c.request.message;
  const uint8_t sub = c.request.at(16);
  if (c.request.transport == devsim::Transport::kLan && m.size() == devlib::kTftpAnnouncementSize &&
      (sub == 1 || sub == 2 || sub == 3 || sub == 6)) {
    handle_announcement(c);
    return;
  }
  const uint16_t total = static_cast<uint16_t>(c.request.at(18) << 8 | c.request.at(19));
  const uint16_t number = static_cast<uint16_t>(c.request.at(20) << 8 | c.request.at(21));
  const uint8_t* data = m.size() > 22 ? m.data() + 22 : nullptr;
  const size_t n = m.size() > 22 ? m.size() - 22 : 0;
  auto& v = c.memory.values;
  switch (sub) {
    case devlib::kEdPackageSend: {
      auto& in = v[kPackageIn];
      if (number == 1) in.clear();
      if (n) in.insert(in.end(), data, data + n);
      if (number == total) v[kPackageOut] = in;
      block_reply(c, total, number, nullptr, 0);
      return;
    }
    case devlib::kEdPackageReceive:
    case devlib::kEdMaintenanceReceive: {
      const bool package = sub == devlib::kEdPackageReceive;
      const Bytes& file = value(c, package && value(c, kPackageOut).empty() ? kPackageIn
                                                                             : (package ? kPackageOut : kMainteOut));
      const size_t blocks = (file.size() + devlib::kEdMaxData - 1) / devlib::kEdMaxData;
      const size_t from = std::min(file.size(), (number ? number - 1u : 0u) * devlib::kEdMaxData);
      const size_t len = std::min(devlib::kEdMaxData, file.size() - from);
      block_reply(c, static_cast<uint16_t>(blocks), number, file.data() + from, len);
      return;
    }
    case devlib::kEdKeyAgreement: {
      v[kKeySent].assign(data, data + std::min<size_t>(n, 4));
      Bytes b = value(c, kKeyAnswer);
      if (b.size() != 4) b = {0x00, 0x12, 0xD6, 0x87};
      // The device's key: A x B modulo the agreed modulus.
      if (n >= 4) {
        const uint64_t key = uint64_t{devlib::get_be32(data)} * devlib::get_be32(b.data()) % devlib::kKeyModulus;
        Bytes k(4);
        devlib::put_be32(k.data(), static_cast<uint32_t>(key));
        v[kKeyAgreed] = k;
      }
      c.reply.ack(6).data(b);
      return;
    }
    case devlib::kEdJournalSend: {
      v[kJournalIn].assign(data, data + n);
      std::vector<uint8_t> plain;
      const std::string password = journal_password(c);
      if (!password.empty() && kiptel::AesCryptDecrypt(data, n, password, plain) == kiptel::AesCryptStatus::Ok)
        v[kJournalText] = plain;
      c.reply.ack(6);
      return;
    }
    case devlib::kEdJournalRequest:
      v[kJournalRequests].push_back(1);
      c.reply.ack(6);
      return;
    case devlib::kEdJournalReceive: {
      Bytes coded = value(c, kJournalOut);
      const std::string password = journal_password(c);
      if (coded.empty() && !password.empty() && v.count(kJournalText))
        kiptel::AesCryptEncrypt(v[kJournalText], password, coded);
      c.reply.ack(6).data(coded);
      return;
    }
    default:
      c.reply.ack(6).status(0x01);
      return;
  }
}

}  // namespace

DEVSIM_HANDLER(0xED, handle_ed);

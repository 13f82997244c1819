#include "devlib/tonmar/tftp_server.h"

#include "devlib/common/ed_transfer.h"
#include "devlib/common/md5_digest.h"
#include "platform/atomicfile.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

namespace devlib {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until fd is readable or the deadline passes.
TftpPeer::Wait wait_readable(int fd, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const int ms = static_cast<int>(std::max<int64_t>(0, left.count()));
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, ms);
    if (r > 0) return TftpPeer::Wait::kPacket;
    if (r == 0) return TftpPeer::Wait::kTimeout;
    if (errno != EINTR) return TftpPeer::Wait::kFailed;
  }
}

// The transfer socket, connected to the device. A packet is waited for by
// the receive itself (its time-out set on the socket), one system call per
// packet. While the device's late answer to the announcement is watched, the
// slot's connection is looked at (without waiting) at the first packet and
// every 64th, and before the transfer's last step after which the closing
// reply may come; an answer found is taken.
class UdpPeer : public TftpPeer {
 public:
  UdpPeer(int fd, LateAnswer* late, bool send) : fd_(fd), late_(late), send_(send) {}
  Wait receive(uint8_t* buf, size_t cap, size_t& got, int timeout_ms) override {
    if (late_ && late_->watched() && received_++ % kLookEvery == 0) late_->take_if_arrived();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    const Wait w = receive_until(buf, cap, got, deadline, std::chrono::milliseconds(timeout_ms));
    // The device's last DATA block: it sends its closing reply once this is
    // acknowledged.
    if (w == Wait::kPacket && !send_ && late_ && late_->watched() && last_data(buf, got)) final_step();
    return w;
  }
  bool send(const uint8_t* p, size_t n) override {
    // The last DATA block: once it is acknowledged the device may send its
    // closing reply.
    if (send_ && late_ && late_->watched() && last_data(p, n)) final_step();
    ssize_t r;
    do r = ::send(fd_, p, n, MSG_NOSIGNAL);
    while (r < 0 && errno == EINTR);
    return r == static_cast<ssize_t>(n);
  }

 private:
  // One datagram by a receive that waits until the deadline at most. The
  // first try is given the whole wait, which is the time-out the socket
  // already has after the first packet (the time taken since the deadline
  // was set is a few microseconds); a try cut short looks at the clock.
  Wait receive_until(uint8_t* buf, size_t cap, size_t& got, Clock::time_point deadline,
                     std::chrono::microseconds whole) {
    using std::chrono::microseconds;
    for (;;) {
      const auto left = whole.count() > 0 ? whole : std::chrono::ceil<microseconds>(deadline - Clock::now());
      whole = microseconds(0);
      if (left.count() <= 0) return Wait::kTimeout;
      if (!set_timeout(left)) return Wait::kFailed;
      const ssize_t r = ::recv(fd_, buf, cap, 0);
      if (r >= 0) {
        got = static_cast<size_t>(r);
        return Wait::kPacket;
      }
      if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Wait::kReceiveFailed;
    }
  }
  // SO_RCVTIMEO, set only when it changes.
  bool set_timeout(std::chrono::microseconds t) {
    if (t == timeout_) return true;
    if (!set_socket_receive_timeout(fd_, t)) return false;
    timeout_ = t;
    return true;
  }

  static constexpr unsigned kLookEvery = 64;
  static bool last_data(const uint8_t* p, size_t n) {
    return n >= 4 && n < 4 + kTftpBlockSize && p[0] == 0 && p[1] == kTftpData;
  }
  // From here on the connection is left to the closing receive.
  void final_step() {
    late_->take_if_arrived();
    late_->stop();
  }

  int fd_;
  LateAnswer* late_;
  bool send_;
  unsigned received_ = 0;
  std::chrono::microseconds timeout_{};
};

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

TftpServer::~TftpServer() { close(); }

void TftpServer::close() {
  close_fd(xfer_fd_);
  close_fd(listen_fd_);
  port_ = 0;
}

int TftpServer::open(uint16_t port, bool send) {
  close();
  listen_fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) return send ? 440 : 420;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(port);
  socklen_t len = sizeof a;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close_fd(listen_fd_);
    return send ? 441 : 421;
  }
  port_ = ntohs(a.sin_port);
  return 0;
}

int TftpServer::serve(const TftpServeSpec& spec) {
  if (int rc = wait_request(spec)) return rc;
  return transfer(spec);
}

int TftpServer::wait_request(const TftpServeSpec& spec) {
  const bool send = spec.send;
  have_peer_ = false;
  if (listen_fd_ < 0) return send ? 440 : 420;
  const auto deadline = Clock::now() + std::chrono::milliseconds(spec.first_wait_ms);
  uint8_t in[kTftpReceiveBuffer];
  sockaddr_in from{};
  TftpPacket req;
  for (;;) {
    const auto w = wait_readable(listen_fd_, deadline);
    if (w == TftpPeer::Wait::kTimeout) return send ? 449 : 431;
    if (w == TftpPeer::Wait::kFailed) return send ? 450 : 432;
    socklen_t flen = sizeof from;
    ssize_t r;
    do r = ::recvfrom(listen_fd_, in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &flen);
    while (r < 0 && errno == EINTR);
    if (r < 0) return send ? 440 : 420;
    // Someone other than the device: not answered, keep waiting.
    if (spec.peer_host != htonl(INADDR_ANY) && from.sin_addr.s_addr != spec.peer_host) continue;
    if (r == 0) return send ? 440 : 420;
    const uint16_t want = send ? kTftpRrq : kTftpWrq;
    // The name and mode are not used: the file is the one given.
    if (!tftp_parse(in, static_cast<size_t>(r), req) || req.opcode != want) {
      const auto e = tftp_make_error();
      ::sendto(listen_fd_, e.data(), e.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&from), sizeof from);
      return send ? 446 : 428;
    }
    break;
  }
  peer_ = from;
  have_peer_ = true;
  return 0;
}

int TftpServer::transfer(const TftpServeSpec& spec) {
  const bool send = spec.send;
  if (!have_peer_) return send ? 440 : 420;
  have_peer_ = false;
  xfer_fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (xfer_fd_ < 0) return send ? 440 : 420;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(xfer_fd_, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      ::connect(xfer_fd_, reinterpret_cast<sockaddr*>(&peer_), sizeof peer_) != 0) {
    close_fd(xfer_fd_);
    return send ? 441 : 421;
  }
  UdpPeer peer(xfer_fd_, spec.late_answer, send);
  const int rc = send                   ? tftp_serve_read(peer, spec.path, spec.options)
                 : spec.receive_fd >= 0 ? tftp_serve_write(peer, spec.receive_fd, spec.options, spec.received)
                                        : tftp_serve_write(peer, spec.path, spec.options);
  close_fd(xfer_fd_);
  return rc;
}

void LateAnswer::take() {
  watched_ = false;
  auto reply = std::make_unique<Reply>();
  link_.receive(request_, 0, *reply);
}

void LateAnswer::take_if_arrived() {
  if (!watched_) return;
  pollfd p{fd(), POLLIN, 0};
  if (buffered() || (p.fd >= 0 && ::poll(&p, 1, 0) > 0)) take();
}

// ---------------------------------------------------------------- LTftpProc

namespace {

using std::chrono::milliseconds;

// Waits for one reply to the announcement (any ED reply of this connection).
int32_t receive_reply(Link& link, const std::vector<uint8_t>& request, Reply& reply) {
  for (;;) {
    const int32_t rc = link.receive(request, 0, reply);
    if (rc != rc::kNotMine) return rc;
  }
}

// A time-out under its scale, in whole milliseconds (at least 1).
int timeout_ms(milliseconds d) {
  const auto ms = std::chrono::ceil<milliseconds>(scaled_timeout(d)).count();
  return static_cast<int>(std::clamp<int64_t>(ms, 1, 0x7FFFFFFF));
}

}  // namespace

int32_t tftp_base(int32_t type) {
  switch (type) {
    case 1:
      return 5000;
    case 2:
      return 3000;
    case 3:
    case 6:
      return 11500;
    default:
      return 0;
  }
}

int32_t tftp_proc(Link& link, const char* path, int32_t type, int32_t p1, int32_t p2, int32_t port,
                  const uint8_t* my_address, in_addr_t device_host) {
  const int32_t b = tftp_base(type);
  const bool send = type == kTftpTypeSend;
  if (!path || !*path) return b + (send ? rc::kDigest : 422);
  // The receive types wait up to 60 s for the connection.
  if (int32_t rc = send ? link.set_reply_wait(ReplyWait::kNormal)
                        : link.set_reply_wait(ReplyWait::kCustom, milliseconds(60000)))
    return b + rc;

  TftpAnnouncement a;
  a.type = static_cast<uint8_t>(type);
  a.p1 = static_cast<uint8_t>(p1);
  a.p2 = static_cast<uint8_t>(p2);
  if (my_address) std::copy_n(my_address, 4, a.address.begin());
  // The device asks for the name as announced: cut to the field's 91 bytes.
  a.name = tftp_base_name(path);
  if (a.name.size() > kTftpAnnouncementNameField - 1) a.name.resize(kTftpAnnouncementNameField - 1);
  if (send && !md5_file(path, a.digest)) return b + rc::kDigest;

  // A received file goes to a temporary name beside the final one first.
  kiptel::AtomicFile staged(path);
  if (!send && !staged.Open()) return b + 422;

  // One bind for the whole transfer; the port bound is the port announced.
  TftpServer server;
  if (port < 0 || port > 0xFFFF) return b + (send ? 441 : 421);
  if (int32_t rc = server.open(static_cast<uint16_t>(port), send)) return b + rc;
  a.port = server.port();

  const std::vector<uint8_t> announcement = tftp_make_announcement(a);
  if (int32_t rc = link.send(announcement, 0, SendWait::kNone)) return b + rc;
  // The device may answer the announcement at once; silence is fine too.
  Reply reply;
  if (int32_t rc = link.set_reply_wait(ReplyWait::kGlance, milliseconds(500))) return b + rc;
  const int32_t answered = receive_reply(link, announcement, reply);
  if (answered != 0 && answered != rc::kNoReply) return b + answered;

  TftpServeSpec spec;
  spec.send = send;
  spec.path = send ? std::string(path) : staged.TempPath().string();
  spec.receive_fd = send ? -1 : staged.Fd();
  // The digest of what was stored, counted while the file moved.
  Md5 stored{};
  spec.received = send ? nullptr : &stored;
  spec.peer_host = device_host;
  const int manual = manual_wait_seconds();
  const milliseconds first = send ? milliseconds(7000) : milliseconds(int64_t{manual > 0 ? manual : 300} * 1000);
  spec.first_wait_ms = timeout_ms(first);
  spec.options.packet_timeout_ms = timeout_ms(milliseconds(7000));
  if (int32_t rc = server.wait_request(spec)) return b + rc;
  // An answer that came later than the short wait must not be taken for the
  // closing reply: it is taken whenever it arrives while the file moves (it
  // is usually here already, the device starting its transfer after it).
  LateAnswer late(link, announcement);
  if (answered != 0) {
    if (int32_t rc = link.set_reply_wait(ReplyWait::kCustom, milliseconds(7000))) return b + rc;
    spec.late_answer = &late;
  }
  const int32_t served = server.transfer(spec);
  server.close();
  if (served) return b + served;

  reply.clear();
  if (int32_t rc = link.set_reply_wait(ReplyWait::kCustom, milliseconds(send ? 60000 : 20000))) return b + rc;
  if (int32_t rc = receive_reply(link, announcement, reply)) return b + rc;
  if (send) return 0;

  if (reply.size < 34) return b + rc::kBadLength;
  if (!std::equal(stored.begin(), stored.end(), reply.buf.begin() + 18)) return b + rc::kDigest;
  if (!staged.Commit()) return b + 423;
  return 0;
}

}  // namespace devlib

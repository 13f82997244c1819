#include "devlib/tonmar/lan_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "devlib/common/lan_frame.h"

namespace tonmar {

using namespace devlib;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// Connect attempts give up after this long (about what the platform the
// device's peer software ran on allowed).
constexpr milliseconds kConnectTimeout{21000};

// The host's first IPv4 address: of the interfaces that are up, the first
// that is not the loopback (the loopback when there is no other). Read from
// the interfaces, so that no name lookup can keep the caller waiting.
std::array<uint8_t, 4> host_address() {
  std::array<uint8_t, 4> out{};
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    const auto* sin = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    std::memcpy(out.data(), &sin->sin_addr.s_addr, 4);
    found = !(i->ifa_flags & IFF_LOOPBACK);
  }
  ::freeifaddrs(list);
  return out;
}

}  // namespace

LanLink::~LanLink() {
  if (fd_ >= 0) ::close(fd_);
}

int32_t LanLink::startup(const int32_t* version) {
  if (!version) return rc::kWinsockStart;
  // The socket layer needs no start here; any version asked for is served.
  local_ = host_address();
  return 0;
}

int32_t LanLink::cleanup() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  in_pos_ = in_end_ = 0;
  return 0;
}

int32_t LanLink::set_timeouts() {
  normal_ = std::chrono::seconds(20);
  long_ = std::chrono::seconds(120);
  return 0;
}

int32_t LanLink::connect(const int32_t* address) {
  if (fd_ >= 0) return rc::kAlreadyOpen;
  wait_ = normal_;
  if (!address) return rc::kNoAddress;
  for (int i = 0; i < 4; ++i)
    if (address[i] < 0 || address[i] > 255) return rc::kConnectFailed;
  if (address[4] < 1 || address[4] > 65535) return rc::kConnectFailed;
  if (address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0) return rc::kNoAddress;

  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return rc::kConnectFailed;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(address[4]));
  const uint8_t octets[4] = {static_cast<uint8_t>(address[0]), static_cast<uint8_t>(address[1]),
                             static_cast<uint8_t>(address[2]), static_cast<uint8_t>(address[3])};
  std::memcpy(&to.sin_addr.s_addr, octets, 4);

  int err = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    err = errno;
    if (err == EINPROGRESS || err == EINTR) {
      int r = wait_fd(fd, POLLOUT, Clock::now() + scaled_timeout(kConnectTimeout));
      if (r == 0) {
        err = ETIMEDOUT;
      } else if (r < 0) {
        err = EIO;
      } else {
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
    }
  }
  if (err != 0) {
    ::close(fd);
    if (err == ETIMEDOUT) return rc::kConnectTimeout;
    if (err == ECONNREFUSED) return rc::kRefused;
    return rc::kConnectFailed;
  }
  // From here reads block (bounded by the receive time-out, see fill());
  // sends and drains pass MSG_DONTWAIT.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return rc::kConnectFailed;
  }
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  sockaddr_in me{};
  socklen_t len = sizeof me;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&me), &len) == 0)
    std::memcpy(local_.data(), &me.sin_addr.s_addr, 4);
  fd_ = fd;
  in_pos_ = in_end_ = 0;
  unsettled_ = false;
  receive_timeout_ = {};
  return 0;
}

int32_t LanLink::disconnect() {
  if (fd_ < 0) return 0;
  // The descriptor is gone after close() whatever it reports.
  int r = ::close(fd_);
  fd_ = -1;
  in_pos_ = in_end_ = 0;
  return r == 0 ? 0 : rc::kLanCloseFailed;
}

int32_t LanLink::set_reply_wait(ReplyWait wait, milliseconds custom) {
  switch (wait) {
    case ReplyWait::kNormal:
      wait_ = normal_;
      break;
    case ReplyWait::kLong:
      wait_ = long_;
      break;
    case ReplyWait::kCustom:
    case ReplyWait::kGlance:
      wait_ = custom;
      break;
  }
  glance_ = wait == ReplyWait::kGlance;
  return 0;
}

void LanLink::drain() {
  // Bytes still waiting belong to an earlier request (a late reply); the
  // reply to the request about to be sent cannot be among them.
  in_pos_ = in_end_ = 0;
  unsettled_ = false;
  for (;;) {
    ssize_t n = ::recv(fd_, in_.data(), in_.size(), MSG_DONTWAIT);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

int32_t LanLink::send(std::span<const uint8_t> message, int32_t, SendWait, bool pad) {
  if (fd_ < 0 || message.size() < 4) return rc::kWriteFailed;
  // After a clean exchange the stream is in step and nothing is left over:
  // the socket is looked at only when something may be (one system call
  // less on every request).
  if (unsettled_ || in_pos_ < in_end_) drain();
  std::vector<uint8_t> frame;
  if (pad) {
    frame = lan_encode(message);
  } else {
    frame.assign(message.begin(), message.end());
    const uint16_t s = lan_sum(message);
    frame.push_back(static_cast<uint8_t>(s));
    frame.push_back(static_cast<uint8_t>(s >> 8));
  }
  // The send time-out counts from here; it is worked out only when the
  // socket cannot take the request at once (it normally can).
  const auto start = Clock::now();
  std::optional<Clock::time_point> deadline;
  size_t done = 0;
  while (done < frame.size()) {
    ssize_t n = ::send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!deadline) deadline = start + scaled_timeout(wait_.count() > 0 ? wait_ : milliseconds(20000));
      int r = wait_fd(fd_, POLLOUT, *deadline);
      if (r == 1) continue;
      if (r == 0) return rc::kNoReply;  // send time-out
    }
    return rc::kWriteFailed;
  }
  return 0;
}

int32_t LanLink::receive(std::span<const uint8_t> request, int32_t, Reply& reply, Match match) {
  auto fail = [&reply](int32_t code) {
    reply.clear();
    return code;
  };
  if (fd_ < 0) return fail(rc::kReadFailed);
  // Until the frame is whole, the stream is out of step.
  unsettled_ = true;
  // One deadline bounds the whole reply, not only its first byte.
  const auto limit = glance_ ? scaled(wait_) : scaled_timeout(wait_);
  const auto deadline = Clock::now() + limit;
  bool first = true;
  LanFrameDecoder decoder;
  while (!decoder.done()) {
    if (in_pos_ < in_end_) {
      // Bytes read before, of this frame or the next.
      in_pos_ += decoder.feed({in_.data() + in_pos_, in_end_ - in_pos_});
      continue;
    }
    if (int32_t r = fill(deadline, first ? limit : std::chrono::microseconds(0))) return fail(r);
    first = false;
  }
  unsettled_ = false;
  return judge_lan_reply(decoder, request, match, reply);
}

int32_t LanLink::fill(Clock::time_point deadline, std::chrono::microseconds whole) {
  using std::chrono::microseconds;
  for (;;) {
    // The read waits at most until the deadline: the socket's receive
    // time-out is set to the time left, except that the first read of a
    // reply is given the whole wait (the time taken since the deadline was
    // set is a few microseconds), which is usually the value the socket
    // already has, so that most exchanges need no extra call.
    const auto left = whole.count() > 0 ? whole : std::chrono::ceil<microseconds>(deadline - Clock::now());
    int flags = 0;
    if (left.count() <= 0) {
      flags = MSG_DONTWAIT;  // the time is up: only what has arrived
    } else if (!set_receive_timeout(left)) {
      return rc::kReadFailed;
    }
    whole = microseconds(0);
    ssize_t n = ::recv(fd_, in_.data(), in_.size(), flags);
    if (n > 0) {
      in_pos_ = 0;
      in_end_ = static_cast<size_t>(n);
      return 0;
    }
    if (n == 0) return rc::kReadFailed;  // the device closed the connection
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (flags != 0) return rc::kNoReply;
      continue;  // the time-out ran out: look at the clock again
    }
    return rc::kReadFailed;
  }
}

bool LanLink::set_receive_timeout(std::chrono::microseconds t) {
  if (t == receive_timeout_) return true;
  if (!set_socket_receive_timeout(fd_, t)) return false;
  receive_timeout_ = t;
  return true;
}

}  // namespace tonmar

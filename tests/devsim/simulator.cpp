// The device simulator's transports, request log and fault injection.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "devlib/common/bytes.h"
#include "devlib/common/lan_frame.h"
#include "devlib/common/serial_frame.h"
#include "tests/devsim/devsim.h"

namespace devsim {

namespace {

// Serves the simulated device slots over a pty, over one loopback TCP listener per slot, or both,
// from a single epoll thread. Bytes from either side are decoded into a request; handle() logs it,
// picks a fault, runs the handler registered for its code and returns a Plan, which the transport
// code then writes out. Test threads share the log, the faults and the counters with the loop
// through Impl::mutex, and get its attention by setting a flag and writing to the wake pipe. The
// thread starts only after start() has opened the descriptors, and the destructor joins it before
// release() closes them.
std::array<Handler, 256>& handlers() {
  // Built on the first call, so register_handler() works during static initialization, whatever
  // order the source files are initialized in.
  static std::array<Handler, 256> table{};
  return table;
}

using Clock = std::chrono::steady_clock;

// Writes all bytes, waiting at most `limit` for a slow reader. False when
// the peer is gone or too slow.
bool write_all(int fd, const uint8_t* p, size_t n, bool socket,
               std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
  const auto deadline = Clock::now() + limit;
  while (n > 0) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end
    // the test program. The flag exists only for sockets, hence the plain write for the pty.
    ssize_t w = socket ? ::send(fd, p, n, MSG_NOSIGNAL) : ::write(fd, p, n);
    if (w > 0) {
      p += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The wait is worked out again on each pass, so partial writes do not extend the limit:
      // after 1000 ms of 3000, poll gets at most 2000.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd q{fd, POLLOUT, 0};
      ::poll(&q, 1, static_cast<int>(left));
      continue;
    }
    return false;
  }
  return true;
}

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

bool register_handler(uint8_t code, Handler h) {
  // A second registration for the same code replaces the first. No lock is taken, so register
  // before a simulator starts serving requests.
  handlers()[code] = h;
  return true;
}

// conns, the decoders and the held replies belong to the loop thread and are used there without
// the lock. Other threads see only what is published under the mutex, such as open_conns.
struct Simulator::Impl {
  struct Conn {
    int fd = -1;
    int slot = 0;
    devlib::LanFrameDecoder decoder;
    // Bytes of the current frame as received, framing included; they are moved into the log entry
    // once the frame is complete.
    std::vector<uint8_t> wire;
    std::vector<uint8_t> held;  // a late reply, sent before the next one
  };

  Simulator& sim;
  int master = -1;
  int slave = -1;
  int wake[2] = {-1, -1};
  int epoll = -1;
  std::array<int, kSlots> listeners{};
  std::vector<std::unique_ptr<Conn>> conns;
  devlib::SerialFrameDecoder serial_decoder;
  std::vector<uint8_t> serial_wire;
  std::vector<uint8_t> serial_held;  // a late reply, sent before the next one
  std::thread thread;
  bool stopping = false;

  mutable std::mutex mutex;  // log, faults, memory while a request is handled
  // Signalled for more than the log: changes in the connection count and finished loop rounds use
  // it too, so waiters must recheck their own condition.
  mutable std::condition_variable logged;
  std::vector<LogEntry> log;
  std::deque<FaultSpec> faults;
  bool drop_all = false;
  size_t open_conns = 0;  // conns.size(), published under the mutex
  uint64_t rounds = 0;    // completed rounds of the loop
  size_t accepted = 0;    // connections accepted in all

  // Takes the mutex itself, so the caller must not hold it.
  void publish_conns() {
    std::lock_guard<std::mutex> lock(mutex);
    open_conns = conns.size();
    logged.notify_all();
  }

  // Marks the listeners as unopened with -1, because the array's default of 0 is a valid
  // descriptor that release() would close.
  explicit Impl(Simulator& s) : sim(s) { listeners.fill(-1); }

  uint8_t modem_byte(int i) const {
    uint8_t st[3] = {0, 0, 0};
    int fd = ::open(sim.modem_file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      // A short read counts as no state at all, so a missing or incomplete file reads as DTR low.
      if (::pread(fd, st, 3, 0) != 3) st[0] = st[1] = st[2] = 0;
      ::close(fd);
    }
    return st[i];
  }

  // Looks for the first fault, in order of injection, whose code matches; code 0 matches every
  // request. The caller must hold the mutex.
  FaultSpec take_fault(uint8_t code) {
    for (auto it = faults.begin(); it != faults.end(); ++it) {
      if (it->code != 0 && it->code != code) continue;
      if (it->skip > 0) {
        // A skipped request ends the search, so faults queued behind this one do not see it. With
        // skip 2, the first two matching requests pass untouched and the third is hit.
        --it->skip;
        return {};
      }
      FaultSpec f = *it;
      // A sticky fault stays in the queue and keeps hiding later faults that match the same code.
      if (!f.sticky) faults.erase(it);
      return f;
    }
    return {};
  }

  // Handles one decoded request and returns the bytes to send (possibly in
  // two parts: `first` is sent, then `second` unless the fault says stop).
  struct Plan {
    std::vector<uint8_t> before;  // stale reply or noise
    std::vector<uint8_t> reply;   // the reply (possibly cut)
    bool drop = false;            // close the connection after `reply`
    bool hold = false;            // keep `reply` back until the next request
  };

  // `out` is where the reply goes (the connection or the pty), for what a
  // handler sends at once.
  Plan handle(Transport t, int slot, std::span<const uint8_t> message, std::vector<uint8_t> wire, bool check_ok,
              bool dtr, int out) {
    // Held until the plan is complete, handler included. A handler must therefore not call
    // Simulator methods that lock, such as log() or inject(). A thread waiting for the log entry
    // wakes after the handler has run, but possibly before the planned reply is written.
    std::lock_guard<std::mutex> lock(mutex);
    Request req{t, slot, message};
    const uint8_t code = req.code();
    // A damaged request is logged but uses up no fault, so an injected fault waits for the next
    // intact one.
    FaultSpec fault = check_ok ? take_fault(code) : FaultSpec{};
    log.push_back(LogEntry{t, slot, code, std::move(wire), std::vector<uint8_t>(message.begin(), message.end()),
                           check_ok, dtr, fault.kind});
    Plan plan;
    if (!check_ok) {
      logged.notify_all();
      return plan;  // a damaged request gets no answer
    }
    ReplyBuilder reply(req);
    if (Handler h = handlers()[code]) {
      // A slot number outside the range falls back to slot 0's memory, while the log and the reply
      // keep the number as received.
      SlotMemory& mem = sim.memory_[static_cast<size_t>(slot >= 0 && slot < kSlots ? slot : 0)];
      HandlerContext ctx{sim, mem, req, reply};
      // Frames and writes a message at once, while the handler is still running, so it goes out
      // ahead of the planned reply, and of any held one.
      ctx.send_now = [t, out, slot](const std::vector<uint8_t>& m) {
        const auto frame =
            t == Transport::kSerial ? devlib::serial_encode(static_cast<uint8_t>(slot), m) : devlib::lan_encode(m);
        write_all(out, frame.data(), frame.size(), t == Transport::kLan);
      };
      h(ctx);
    }
    logged.notify_all();

    auto& msg = reply.message();
    const uint8_t reply_slot = static_cast<uint8_t>(slot);
    auto encode = [&](const std::vector<uint8_t>& m, uint8_t s) {
      return t == Transport::kSerial ? devlib::serial_encode(s, m) : devlib::lan_encode(m);
    };
    switch (fault.kind) {
      case Fault::kNoReply:
        return plan;
      case Fault::kStatus:
      case Fault::kStatusBadCheck:
        // Done before encoding, so the frame's check covers the new status. If the handler built
        // no reply, status() makes a bare header, and the request is answered after all.
        reply.status(fault.status);
        break;
      case Fault::kWrongCount:
        // Drops the last data byte and corrects the length field, so the message stays well formed
        // but is one byte short: 28 bytes become 27, with 23 in the length field.
        if (msg.size() > 24) {
          msg.pop_back();
          reply.finish();
        }
        break;
      case Fault::kOversize: {
        if (t == Transport::kSerial) {
          std::vector<uint8_t> big(9000, 0x41);
          plan.reply = devlib::serial_encode(reply_slot, big);
        } else {
          // Here the length field agrees with the size: 0xFFF0 is 65520, plus the 4 bytes it
          // leaves out makes 65524. The header bytes come from the request, so only the size is
          // out of the ordinary.
          std::vector<uint8_t> big(4 + 0xFFF0, 0x41);
          big[0] = req.at(1);
          big[1] = req.at(0);
          devlib::put_be16(&big[2], 0xFFF0);
          big[4] = code;
          big[12] = 0;
          plan.reply = devlib::lan_encode(big);
        }
        return plan;
      }
      default:
        break;
    }
    if (msg.empty()) {  // a request without reply: only a dropped connection shows
      plan.drop = fault.kind == Fault::kDrop && t == Transport::kLan;
      return plan;
    }
    plan.reply = encode(msg, reply_slot);
    // XOR with a nonzero value always changes the frame's last byte, whatever it was.
    if (fault.kind == Fault::kBadCheck || fault.kind == Fault::kStatusBadCheck) plan.reply.back() ^= 0x5A;
    if (fault.kind == Fault::kStaleFirst) {
      // The stale copy differs from the real reply in its data, which is all 0xEE from byte 24 on,
      // and in its addressing: another slot number on the serial line, other values in the first
      // two bytes on the LAN.
      std::vector<uint8_t> stale = msg;
      for (size_t i = 24; i < stale.size(); ++i) stale[i] = 0xEE;
      if (t == Transport::kSerial) {
        plan.before = encode(stale, static_cast<uint8_t>((slot + 1) % kSlots));
      } else {
        stale[0] = 0x80;
        stale[1] = 0xB1;
        plan.before = encode(stale, 0);
      }
    }
    if (fault.kind == Fault::kNoise && t == Transport::kSerial) plan.before = {0x55, 0x10, 0x41, 0xAA, 0x03};
    if (fault.kind == Fault::kShortThenSilence || fault.kind == Fault::kDrop) {
      // Cuts the encoded frame, not the message: of 41 bytes, 20 are sent. kDrop then also closes
      // a LAN connection; the serial side does not look at drop.
      plan.reply.resize(plan.reply.size() / 2);
      plan.drop = fault.kind == Fault::kDrop;
    }
    plan.hold = fault.kind == Fault::kLate;
    return plan;
  }

  void on_serial_bytes() {
    uint8_t buf[4096];
    // One read per event is enough: epoll is level-triggered here and reports the pty again while
    // bytes remain.
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const uint8_t b = buf[i];
      auto step = serial_decoder.push(b);
      // A frame of one byte means this byte has just begun it, so whatever was collected before
      // does not belong to the logged wire bytes.
      if (serial_decoder.frame().size() == 1) serial_wire.clear();
      serial_wire.push_back(b);
      if (step == devlib::SerialFrameDecoder::Step::kOverflow) {
        serial_decoder.reset();
        serial_wire.clear();
        continue;
      }
      if (step != devlib::SerialFrameDecoder::Step::kDone) continue;
      std::vector<uint8_t> frame(serial_decoder.frame().begin(), serial_decoder.frame().end());
      std::vector<uint8_t> wire = std::move(serial_wire);
      serial_wire.clear();
      devlib::SerialFrameInfo info;
      if (!devlib::parse_serial_frame(frame, info)) continue;
      std::span<const uint8_t> msg = info.message;
      bool ok = info.check_ok && info.prefix == devlib::kFramePrefix && msg.size() >= 16;
      if (ok) {
        // Bytes 2 and 3 hold the size less 4. A field of 12 declares 16 bytes; 17 bytes ending in
        // zero are trimmed to 16, and any other size marks the request as damaged.
        const size_t declared = devlib::get_be16(&msg[2]) + size_t{4};
        if (msg.size() == declared + 1 && msg.back() == 0)
          msg = msg.first(declared);  // the request's pad byte
        else if (msg.size() != declared)
          ok = false;
      }
      Plan plan = handle(Transport::kSerial, info.slot, msg, std::move(wire), ok, modem_byte(0) != 0, master);
      if (!ok) continue;  // (a late reply waits for a request that is answered)
      // Late replies pile up in order. The next request that is intact and not itself held sends
      // them all before its own reply, even if it has none.
      if (plan.hold) {
        serial_held.insert(serial_held.end(), plan.reply.begin(), plan.reply.end());
        continue;
      }
      if (!serial_held.empty()) write_all(master, serial_held.data(), serial_held.size(), false);
      serial_held.clear();
      if (!plan.before.empty()) write_all(master, plan.before.data(), plan.before.size(), false);
      if (!plan.reply.empty()) write_all(master, plan.reply.data(), plan.reply.size(), false);
    }
  }

  // Returns false when the connection is to be closed.
  bool on_conn_bytes(Conn& c) {
    uint8_t buf[4096];
    for (;;) {
      // Whatever has arrived: the loop below cuts it into frames.
      ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n <= 0) return false;
      size_t used = 0;
      while (used < static_cast<size_t>(n)) {
        // The decoder takes no more than it needs for the current frame and returns that count, so
        // two requests arriving in one recv are split and answered in turn.
        size_t k = c.decoder.feed({buf + used, static_cast<size_t>(n) - used});
        c.wire.insert(c.wire.end(), buf + used, buf + used + k);
        used += k;
        if (!c.decoder.done()) continue;
        if (c.decoder.oversize()) return false;
        std::vector<uint8_t> msg(c.decoder.message().begin(), c.decoder.message().end());
        bool ok = c.decoder.sum_ok() && msg.size() >= 16;
        Plan plan = handle(Transport::kLan, c.slot, msg, std::move(c.wire), ok, false, c.fd);
        c.wire.clear();
        c.decoder.reset();
        if (ok && plan.hold) {
          c.held.insert(c.held.end(), plan.reply.begin(), plan.reply.end());
          continue;
        }
        if (ok && !c.held.empty() && !write_all(c.fd, c.held.data(), c.held.size(), true)) return false;
        if (ok) c.held.clear();
        if (!plan.before.empty() && !write_all(c.fd, plan.before.data(), plan.before.size(), true)) return false;
        if (!plan.reply.empty() && !write_all(c.fd, plan.reply.data(), plan.reply.size(), true)) return false;
        // Checked after the writes, so the cut reply is sent before the connection closes.
        if (plan.drop) return false;
      }
    }
  }

  // What an epoll event stands for: the wake pipe, the pty, a slot's
  // listener (kListener + slot) or an accepted connection (kConn + fd).
  enum : uint64_t { kWake = 0, kSerial = 1, kListener = 2, kConn = 0x10000 };

  // The tag comes back with each event and is all the loop has to tell the descriptors apart.
  bool watch(int fd, uint64_t tag) {
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.u64 = tag;
    return ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &e) == 0;
  }

  void close_conn(size_t k) {
    ::close(conns[k]->fd);  // leaves the epoll set with it
    conns.erase(conns.begin() + static_cast<std::ptrdiff_t>(k));
  }

  void accept_on(int slot) {
    // Accepts one connection per event; if more are queued, the listener is reported again in the
    // next round.
    int fd = ::accept4(listeners[static_cast<size_t>(slot)], nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // A stale reply and the reply go in two writes; Nagle's wait for the
    // first one's (delayed) acknowledgement would hold the second back.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!watch(fd, kConn + static_cast<uint64_t>(fd))) {
      ::close(fd);
      return;
    }
    auto c = std::make_unique<Conn>();
    c->fd = fd;
    c->slot = slot;
    conns.push_back(std::move(c));
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++accepted;
    }
    publish_conns();
  }

  // One epoll set for every descriptor: a request costs one wait however
  // many listeners there are.
  void loop() {
    std::array<epoll_event, 32> events{};
    for (;;) {
      int r = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return;
      bool closed = false;
      for (int i = 0; i < r; ++i) {
        const uint64_t tag = events[static_cast<size_t>(i)].data.u64;
        const bool in = events[static_cast<size_t>(i)].events & EPOLLIN;
        if (tag == kWake) {
          char b[64];
          // Empties the pipe, which must be non-blocking for this to end. Several wakeups may
          // merge into one event, so the flags below carry the message, not the number of bytes.
          while (::read(wake[0], b, sizeof b) > 0) {
          }
          std::lock_guard<std::mutex> lock(mutex);
          // Connections still open are left to release(), which runs after the join.
          if (stopping) return;
          if (drop_all) {
            for (auto& c : conns) ::close(c->fd);
            conns.clear();
            drop_all = false;
            open_conns = 0;
            logged.notify_all();
          }
        } else if (tag == kSerial) {
          if (in) on_serial_bytes();
        } else if (tag < kConn) {
          if (in) accept_on(static_cast<int>(tag - kListener));
        } else {
          const int fd = static_cast<int>(tag - kConn);
          // Searched by descriptor because indexes in conns shift when an entry is erased. The
          // event flags are not checked here, so a hang-up or error also reaches recv, which then
          // closes the connection.
          for (size_t k = 0; k < conns.size(); ++k) {
            if (conns[k]->fd != fd) continue;
            if (!on_conn_bytes(*conns[k])) {
              close_conn(k);
              closed = true;
            }
            break;
          }
        }
      }
      if (closed) publish_conns();
      std::lock_guard<std::mutex> lock(mutex);
      // Counted after the whole batch of events is handled; wait_connections_closed() relies on
      // that.
      ++rounds;
      logged.notify_all();
    }
  }

  void wakeup() {
    char b = 1;
    // A failed write can be ignored when the pipe is full, since the bytes already in it will wake
    // the loop.
    if (::write(wake[1], &b, 1) < 0) {
    }
  }
};

Simulator::Simulator(Options options) : options_(options), impl_(std::make_unique<Impl>(*this)) {
  try {
    start();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the cleanup has to be
    // called here.
    release();  // a port already taken, say: nothing is left open
    throw;
  }
}

void Simulator::start() {
  Impl& s = *impl_;
  if (::pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("devsim: pipe");
  s.epoll = ::epoll_create1(EPOLL_CLOEXEC);
  if (s.epoll < 0) throw std::runtime_error("devsim: epoll");

  std::string base = std::filesystem::temp_directory_path().string() + "/devsim-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable, zero-terminated copy.
  std::vector<char> tmpl(base.begin(), base.end());
  tmpl.push_back('\0');
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("devsim: mkdtemp");
  temp_dir_ = tmpl.data();
  modem_file_ = temp_dir_ + "/modem";
  {
    int fd = ::open(modem_file_.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    // The starting state as the modem shim reads it: DTR low, DSR following DTR, no DTR rises
    // counted.
    const uint8_t zero[3] = {0, 0, 0};
    if (fd < 0 || ::write(fd, zero, 3) != 3) throw std::runtime_error("devsim: modem file");
    ::close(fd);
  }

  if (options_.serial) {
    s.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s.master < 0 || ::grantpt(s.master) != 0 || ::unlockpt(s.master) != 0)
      throw std::runtime_error("devsim: pty");
    char name[128];
    if (::ptsname_r(s.master, name, sizeof name) != 0) throw std::runtime_error("devsim: ptsname");
    pty_path_ = name;
    // Our own descriptor on the slave keeps the pty alive while the library
    // opens and closes its side.
    s.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (s.slave < 0) throw std::runtime_error("devsim: slave");
    // Raw mode keeps the terminal layer from echoing or translating bytes of the binary frames.
    termios t{};
    ::tcgetattr(s.slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(s.slave, TCSANOW, &t);
    // Without this a full pty would block the loop inside write, and the time limit of write_all
    // would have no effect.
    set_nonblocking(s.master);
  }
  if (options_.lan) {
    // Slot i listens on first_port + i, so the last one, first_port + kSlots - 1, must not pass
    // 65535.
    if (options_.first_port != 0 && options_.first_port > 65535 - (kSlots - 1))
      throw std::runtime_error("devsim: the ports from " + std::to_string(options_.first_port) + " do not fit");
    for (int i = 0; i < kSlots; ++i) {
      int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      // Port 0 lets the kernel choose a free one; getsockname below reads back the choice for
      // ports_.
      a.sin_port = htons(options_.first_port == 0 ? 0 : static_cast<uint16_t>(options_.first_port + i));
      socklen_t len = sizeof a;
      if (fd >= 0 && options_.first_port != 0) {
        // A fixed port is taken again at once after a restart.
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
      }
      if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
          ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("devsim: cannot listen on 127.0.0.1 port " + std::to_string(ntohs(a.sin_port)));
      }
      s.listeners[static_cast<size_t>(i)] = fd;
      ports_[static_cast<size_t>(i)] = ntohs(a.sin_port);
    }
  }
  // A transport that is switched off left its descriptors at -1, and those are not watched.
  bool watched = s.watch(s.wake[0], Impl::kWake) && (s.master < 0 || s.watch(s.master, Impl::kSerial));
  for (int i = 0; i < kSlots; ++i) {
    const int l = s.listeners[static_cast<size_t>(i)];
    if (l >= 0) watched = watched && s.watch(l, Impl::kListener + static_cast<uint64_t>(i));
  }
  if (!watched) throw std::runtime_error("devsim: epoll_ctl");
  // Started last, so a throw from any earlier step leaves no running thread that release() would
  // have to stop.
  s.thread = std::thread([this] { impl_->loop(); });
}

Simulator::~Simulator() {
  Impl& s = *impl_;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Set before the wakeup, so the loop finds the flag when it drains the pipe. Closing comes
    // after the join, as the loop still uses the descriptors until then.
    s.stopping = true;
  }
  s.wakeup();
  if (s.thread.joinable()) s.thread.join();
  release();
}

// Takes no lock: it runs only when the loop thread was never started or has been joined.
void Simulator::release() {
  Impl& s = *impl_;
  for (auto& c : s.conns) ::close(c->fd);
  s.conns.clear();
  for (int& l : s.listeners) {
    if (l >= 0) ::close(l);
    l = -1;
  }
  for (int* fd : {&s.slave, &s.master, &s.wake[0], &s.wake[1], &s.epoll}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  // The error_code form reports a failed removal without throwing, which matters because the
  // destructor calls this.
  std::error_code ec;
  if (!temp_dir_.empty()) std::filesystem::remove_all(temp_dir_, ec);
}

// Changes the environment of the whole process. The two modem variables have no port number in
// them, so with several simulators the last call decides whose modem lines are answered.
void Simulator::use_as_com(int n) const {
  const std::string name = "KOB_COM" + std::to_string(n);
  ::setenv(name.c_str(), pty_path_.c_str(), 1);
  ::setenv("KOB_MODEM_TTY", pty_path_.c_str(), 1);
  ::setenv("KOB_MODEM_FILE", modem_file_.c_str(), 1);
}

std::array<int32_t, 5> Simulator::lan_address(int slot) const { return {127, 0, 0, 1, port(slot)}; }

std::vector<LogEntry> Simulator::log() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->log;
}

void Simulator::clear_log() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->log.clear();
}

// Counts the entries since the last clear_log(), damaged requests included. False means the limit
// passed first.
bool Simulator::wait_for_log(size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->logged.wait_for(lock, limit, [&] { return impl_->log.size() >= n; });
}

size_t Simulator::accepted_connections() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->accepted;
}

bool Simulator::wait_connections_closed(size_t accepted, std::chrono::milliseconds limit) const {
  // A connection may still wait in a listener's backlog: let the loop run a
  // few rounds (accept, see the end, close) before trusting the count.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::unique_lock<std::mutex> lock(impl_->mutex);
  const uint64_t start = impl_->rounds;
  // accepted is a total since the start, not a number of open connections. Three more rounds are
  // needed: from round 10, the count is trusted at 13 or later.
  while (!(impl_->rounds >= start + 3 && impl_->open_conns == 0 && impl_->accepted >= accepted)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    lock.unlock();
    // An idle loop sleeps without a time limit, so each pass has to prod it to make a round
    // happen.
    impl_->wakeup();
    lock.lock();
    impl_->logged.wait_for(lock, std::chrono::milliseconds(5));
  }
  return true;
}

// Runs the handler directly on the caller's thread, with the same slot memory as real requests but
// without log entry, fault or framing. The result is empty if no reply was built.
std::vector<uint8_t> Simulator::answer(int slot, std::span<const uint8_t> message) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Request req{Transport::kLan, slot, message};
  ReplyBuilder reply(req);
  if (Handler h = handlers()[req.code()]) {
    HandlerContext ctx{*this, memory_.at(static_cast<size_t>(slot)), req, reply};
    h(ctx);
  }
  return reply.message();
}

void Simulator::inject(FaultSpec spec) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Applies to requests handled from now on, after the faults already queued, so inject before
  // sending the request it is meant for.
  impl_->faults.push_back(spec);
}

void Simulator::clear_faults() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->faults.clear();
}

void Simulator::set_dsr(DsrMode mode) {
  int fd = ::open(modem_file_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  const uint8_t v = static_cast<uint8_t>(mode);
  // Writes only the byte at offset 1, leaving the DTR state and the rise counter beside it as they
  // are.
  if (::pwrite(fd, &v, 1, 1) != 1) {
  }
  ::close(fd);
}

bool Simulator::dtr() const { return impl_->modem_byte(0) != 0; }

void Simulator::drop_connections() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Only asks for the drop: the loop thread closes the connections later, so this can return
    // while they are still open.
    impl_->drop_all = true;
  }
  impl_->wakeup();
}

}  // namespace devsim

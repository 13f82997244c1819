// 1. Memory reads of 2,048 bytes (F2) on loopback, in runs that move the
//    same bytes: a plain socket client and libtonmar.so (by LSendReq and by
//    LMemDump), each against a minimal responder (it answers every request
//    with the simulator's own reply frame, without reading it) and against
//    the simulator. Printed as ratios of median exchange times: the
//    library's share (Tonmar / plain client, both against the responder),
//    the simulator's share (simulator / responder, both with the plain
//    client), and the two together (Tonmar against the simulator / plain
//    client against the responder).
// 2. CPU time per second of waiting for a reply that does not come (LAN
//    receive, serial DSR wait): a wait must sleep, not spin.
//
// Usage: bench_devlib [--goal RATIO] [reads [rounds]]   (goal 1.1: the library's
//        share, by LSendReq and by LMemDump, at most 1.1 times the plain client;
//        200 reads a run, 25 rounds). Exit 0 when both meet the goal, 1 when
//        one misses it, 2 when the run itself failed.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bench_args.h"
#include "devlib/brevik/include/brevik.h"
#include "devlib/common/bytes.h"
#include "devlib/common/device_message.h"
#include "devlib/common/lan_frame.h"
#include "devlib/common/link.h"
#include "devlib/tonmar/include/tonmar.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/testsupport.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool read_full(int fd, uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t r = ::recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// A connected loopback TCP pair's client side, with TCP_NODELAY as the
// library sets it.
int connect_loopback(uint16_t port) {
  int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (c < 0 || ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (c >= 0) ::close(c);
    return -1;
  }
  int one = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return c;
}

// The minimal responder: for every request of `in` bytes it sends `reply`
// back, nothing else (no decoding, no log). Serves one connection after the
// other until stopped.
class Responder {
 public:
  Responder(size_t in, std::vector<uint8_t> reply) : in_(in), reply_(std::move(reply)) {
    ls_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(ls_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(ls_, 4);
    ::getsockname(ls_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~Responder() {
    ::shutdown(ls_, SHUT_RDWR);  // accept() returns
    thread_.join();
    ::close(ls_);
  }
  uint16_t port() const { return port_; }

 private:
  void serve() {
    for (;;) {
      int c = ::accept4(ls_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) return;
      int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      std::vector<uint8_t> req(in_);
      while (read_full(c, req.data(), in_)) ::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }
  size_t in_;
  std::vector<uint8_t> reply_;
  int ls_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

// `reads` exchanges by a plain socket client: the request frame out, exactly
// `out` bytes back. Each exchange's time is appended to `times`; false when
// an exchange failed.
bool plain_client(uint16_t port, int reads, const std::vector<uint8_t>& frame, size_t out,
                  std::vector<double>& times) {
  int c = connect_loopback(port);
  if (c < 0) return false;
  std::vector<uint8_t> rep(out);
  bool ok = true;
  for (int i = 0; i < reads && ok; ++i) {
    const auto t = Clock::now();
    ok = ::send(c, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size()) &&
         read_full(c, rep.data(), out);
    times.push_back(seconds_since(t));
  }
  ::close(c);
  return ok;
}

// The reply frame that the simulator sends for `frame`, read by a plain
// socket (header, then the rest the header announces).
std::vector<uint8_t> simulator_reply(uint16_t port, const std::vector<uint8_t>& frame) {
  std::vector<uint8_t> reply(4);
  int c = connect_loopback(port);
  if (c < 0) return {};
  if (::send(c, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size()) &&
      read_full(c, reply.data(), 4)) {
    const size_t length = devlib::get_be16(&reply[2]);
    reply.resize(4 + length + length % 2 + 2);
    if (!read_full(c, reply.data() + 4, reply.size() - 4)) reply.clear();
  } else {
    reply.clear();
  }
  ::close(c);
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Args args;
  if (!bench::ParseArgs(argc, argv, "--goal", 1.1, 2, "bench_devlib [--goal RATIO] [reads [rounds]]", args)) return 2;
  const double goal = args.goal;
  const int reads = bench::Count(args, 0, 200);
  const int rounds = bench::Count(args, 1, 25);
  devsim::DeviceLibrary tonmar("libtonmar.so");
  devsim::DeviceLibrary brevik("libbrevik.so");
  if (!tonmar.ok() || !brevik.ok()) {
    std::fprintf(stderr, "cannot load the libraries: %s %s\n", tonmar.error().c_str(), brevik.error().c_str());
    return 2;
  }
  devsim::Simulator sim;
  const int32_t version[2] = {2, 0};
  tonmar.fn<StartupWinsock_t>("StartupWinsock")(version);
  tonmar.fn<SetWSTOut_t>("SetWSTOut")(20, 120);
  auto start_lan = tonmar.fn<StartLan_t>("StartLan");
  auto end_lan = tonmar.fn<EndLan_t>("EndLan");
  auto send_req = tonmar.fn<LSendReq_t>("LSendReq");

  // One F2 read of 2,048 bytes; the minimal responder answers every request
  // with the simulator's own reply frame, so both peers send the same bytes.
  const auto request = devlib::make_mem_read(devlib::kLanProfile, 0, 0x3000, 0x0000, 0x07FF);
  const auto frame = devlib::lan_encode(request.view());
  const auto reply_frame = simulator_reply(sim.port(0), frame);
  if (reply_frame.empty()) {
    std::fprintf(stderr, "the simulator did not answer\n");
    return 2;
  }
  Responder responder(frame.size(), reply_frame);
  std::vector<uint8_t> reply(2048 + 24);

  auto mem_dump = tonmar.fn<LMemDump_t>("LMemDump");
  std::vector<uint8_t> data(2048);

  // `reads` exchanges through the library on a connection to `port`, by the
  // raw request export (LSendReq) or by the memory dump the program uses
  // (LMemDump, the same request on the wire).
  auto library_run = [&](uint16_t port, bool dump, std::vector<double>& out) {
    const std::array<int32_t, 5> addr{127, 0, 0, 1, port};
    if (start_lan(addr.data()) != 0) return false;
    bool ok = true;
    for (int i = 0; i < reads && ok; ++i) {
      const auto t = Clock::now();
      ok = (dump ? mem_dump(0, 0, 0x3000, 0, 2048, data.data())
                 : send_req(static_cast<int32_t>(request.size()), request.bytes().data(),
                            static_cast<int32_t>(reply.size()), reply.data())) == 0;
      out.push_back(seconds_since(t));
    }
    end_lan(0);
    return ok;
  };
  enum Run : size_t { kPlain, kPlainSim, kRaw, kDump, kRawSim, kRuns };
  auto run = [&](size_t which, std::vector<double>& out) {
    switch (which) {
      case kPlain:
        return plain_client(responder.port(), reads, frame, reply_frame.size(), out);
      case kPlainSim:
        return plain_client(sim.port(0), reads, frame, reply_frame.size(), out);
      case kRaw:
        return library_run(responder.port(), false, out);
      case kDump:
        return library_run(responder.port(), true, out);
      default:
        return library_run(sim.port(0), false, out);
    }
  };

  // Rounds of the runs in turn, each exchange timed on its own. A round
  // compares each run's median exchange with the plain client's of the same
  // round (runs close in time, on the same machine state), and a ratio is
  // the median over the rounds: the other work of a busy machine comes and
  // goes and decides neither.
  std::array<std::vector<double>, kRuns> ratios;
  for (int r = 0; r < rounds; ++r) {
    std::array<std::vector<double>, kRuns> times;
    for (size_t k = 0; k < kRuns; ++k) {
      const size_t which = (k + static_cast<size_t>(r)) % kRuns;
      if (!run(which, times[which])) {
        std::fprintf(stderr, "run %zu of round %d failed\n", which, r);
        return 2;
      }
    }
    const double plain = bench::Median(times[kPlain]);
    for (size_t k = 0; k < kRuns; ++k) ratios[k].push_back(bench::Median(times[k]) / plain);
  }
  std::printf("tonmar F2 reads of 2048 bytes (%d rounds of %d reads a run), median exchange against a plain\n"
              "socket client and a minimal responder that move the same bytes:\n",
              rounds, reads);
  const double raw = bench::Median(ratios[kRaw]), dump = bench::Median(ratios[kDump]);
  std::printf("  library, LSendReq: %.3f x  (Tonmar / plain client, both against the responder; goal <= %.2f) %s\n",
              raw, goal, raw <= goal ? "met" : "MISSED");
  std::printf("  library, LMemDump: %.3f x  (the same, by the program's memory dump export; goal <= %.2f) %s\n",
              dump, goal, dump <= goal ? "met" : "MISSED");
  std::printf("  simulator:         %.3f x  (simulator / responder, both with the plain client)\n",
              bench::Median(ratios[kPlainSim]));
  std::printf("  together:          %.3f x  (Tonmar against the simulator / plain client against the responder)\n",
              bench::Median(ratios[kRawSim]));

  // Waiting: a 20 s reply time-out scaled to 1 s, with no reply coming.
  setenv("KOB_TIME_SCALE", "0.05", 1);
  const auto sim_addr = sim.lan_address(0);
  if (start_lan(sim_addr.data()) != 0) {
    std::fprintf(stderr, "StartLan failed\n");
    return 2;
  }
  sim.inject({devsim::Fault::kNoReply});
  double cpu0 = cpu_seconds();
  auto w = Clock::now();
  const int32_t rc = send_req(static_cast<int32_t>(request.size()), request.bytes().data(), 2072, reply.data());
  double waited = seconds_since(w);
  std::printf("tonmar reply wait: result %d, %.3f CPU seconds per waiting second\n", rc,
              (cpu_seconds() - cpu0) / waited);
  end_lan(0);

  // The DSR wait of the serial line (two attempts of 10 s, scaled to 1 s).
  sim.use_as_com(1);
  sim.set_dsr(devsim::DsrMode::kNever);
  brevik.fn<OpenCom_t>("OpenCom")(0);
  brevik.fn<SaveCom_t>("SaveCom")(0);
  brevik.fn<InitCom_t>("InitCom")(0);
  cpu0 = cpu_seconds();
  w = Clock::now();
  const int32_t dsr = brevik.fn<StartCom_t>("StartCom")();
  waited = seconds_since(w);
  std::printf("brevik DSR wait: result %d, %.3f CPU seconds per waiting second\n", dsr,
              (cpu_seconds() - cpu0) / waited);
  brevik.fn<CloseCom_t>("CloseCom")(0);
  return raw <= goal && dump <= goal ? 0 : 1;
}

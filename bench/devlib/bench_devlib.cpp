// 1. 1,000 memory reads of 2,048 bytes through libtonmar.so against the
//    simulator on loopback, against a plain TCP echo that moves the same bytes
//    (the same request size out, the same reply size back) in the same run.
// 2. CPU time per second of waiting for a reply that does not come (LAN
//    receive, serial DSR wait): a wait must sleep, not spin.
//
// Usage: bench_devlib [reads]     (default 1000)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "devlib/brevik/include/brevik.h"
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

// The plain echo: for every request of `in` bytes, `out` bytes back.
double plain_tcp(int reads, size_t in, size_t out) {
  int ls = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(ls, 1);
  ::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len);
  std::thread server([&] {
    int c = ::accept(ls, nullptr, nullptr);
    int one = 1;
    ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<uint8_t> req(in), rep(out, 0x5A);
    for (int i = 0; i < reads && read_full(c, req.data(), in); ++i) ::send(c, rep.data(), out, MSG_NOSIGNAL);
    ::close(c);
  });
  int c = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int one = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::vector<uint8_t> req(in, 0x11), rep(out);
  const auto t = Clock::now();
  for (int i = 0; i < reads; ++i) {
    ::send(c, req.data(), in, MSG_NOSIGNAL);
    if (!read_full(c, rep.data(), out)) break;
  }
  const double s = seconds_since(t);
  ::close(c);
  server.join();
  ::close(ls);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int reads = argc > 1 ? std::atoi(argv[1]) : 1000;
  devsim::DeviceLibrary tonmar("libtonmar.so");
  devsim::DeviceLibrary brevik("libbrevik.so");
  if (!tonmar.ok() || !brevik.ok()) {
    std::fprintf(stderr, "cannot load the libraries: %s %s\n", tonmar.error().c_str(), brevik.error().c_str());
    return 1;
  }
  devsim::Simulator sim;
  const int32_t version[2] = {2, 0};
  tonmar.fn<StartupWinsock_t>("StartupWinsock")(version);
  tonmar.fn<SetWSTOut_t>("SetWSTOut")(20, 120);
  auto addr = sim.lan_address(0);
  if (tonmar.fn<StartLan_t>("StartLan")(addr.data()) != 0) {
    std::fprintf(stderr, "StartLan failed\n");
    return 1;
  }
  auto send_req = tonmar.fn<LSendReq_t>("LSendReq");
  const auto request = devlib::make_mem_read(devlib::kLanProfile, 0, 0x3000, 0x0000, 0x07FF);
  std::vector<uint8_t> reply(2048 + 24);
  const auto t = Clock::now();
  for (int i = 0; i < reads; ++i) {
    if (send_req(static_cast<int32_t>(request.size()), request.bytes().data(), 2072, reply.data()) != 0) {
      std::fprintf(stderr, "read %d failed\n", i);
      return 1;
    }
  }
  const double lib = seconds_since(t);
  const double plain = plain_tcp(reads, devlib::lan_encode(request.view()).size(), 2048 + 24 + 2);
  std::printf("tonmar F2 reads of 2048 bytes: %d reads, %.3f x the plain TCP echo of the same bytes\n", reads,
              plain > 0 ? lib / plain : 0.0);

  // Waiting: a 20 s reply time-out scaled to 1 s, with no reply coming.
  setenv("KOB_TIME_SCALE", "0.05", 1);
  sim.inject({devsim::Fault::kNoReply});
  double cpu0 = cpu_seconds();
  auto w = Clock::now();
  const int32_t rc = send_req(static_cast<int32_t>(request.size()), request.bytes().data(), 2072, reply.data());
  double waited = seconds_since(w);
  std::printf("tonmar reply wait: result %d, %.3f CPU seconds per waiting second\n", rc,
              (cpu_seconds() - cpu0) / waited);
  tonmar.fn<EndLan_t>("EndLan")(0);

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
  return 0;
}

// A 16 MB file moved by TFTP in both directions through libtonmar.so as the
// program loads and calls it (LTftpProc: the file's digest, the announcement
// on the slot's connection, the staged received file, the closing reply and
// its digest check), against tftpd-hpa moving the same file with the same
// client (Debian's tftp-hpa) on loopback, in the same run:
//   read   the device reads the file from the PC (transfer type 1);
//   write  the device writes the file to the PC (transfer type 2).
// The device is a small peer on the slot's connection that runs the tftp-hpa
// client for each announcement and answers it at once; the ratio is the
// LTftpProc call against the client's run with tftpd-hpa (the median of the
// rounds' ratios). A device that does not answer the announcement costs the
// library the prescribed 0.5 s wait for an answer: measured apart, by one
// more run per direction and round, and not part of the ratio. tftpd-hpa runs in the
// foreground on a loopback port with a private folder and is stopped at the
// end.
//
// Usage: bench_tftp [--goal RATIO] [rounds]   (goal 0.9: each direction at most
//        0.9 times tftpd-hpa's time; 5 rounds). Exit 0 when both directions
//        meet the goal, 1 when one misses it, 2 when the run itself failed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/services/devicelib.h"
#include "bench/bench_args.h"
#include "tests/support/tftp_client.h"
#include "tests/support/tftp_device.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kiptel::testing::SpawnQuiet;
using kiptel::testing::TftpClient;
using kiptel::testing::TftpClientCommand;
using kiptel::testing::TftpClientDevice;
using kiptel::testing::WaitExit;
constexpr const char* kTftpd = "/usr/sbin/in.tftpd";
constexpr size_t kFileSize = 16u << 20;
constexpr double kPrescribedWait = 0.5;

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::vector<char> Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

void Write(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A UDP port that is free right now, for tftpd-hpa.
uint16_t FreePort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// One client run against tftpd-hpa; seconds, or a negative value on failure.
double Reference(bool get, uint16_t port, const std::string& remote, const std::string& local) {
  const auto start = Clock::now();
  const pid_t pid = SpawnQuiet(TftpClientCommand(TftpClient::kTftpHpa, get, port, remote, local), true);
  if (pid < 0 || WaitExit(pid) != 0) return -1;
  return SecondsSince(start);
}

// The program's binding of the LAN library, started as the program starts it.
struct Library {
  kiptel::DeviceLibs libs{KIPTEL_STAGE};
  kiptel::LibraryDeviceApi api{libs};
  bool ok = api.StartupWinsock(2, 0) == 0 && api.SetWSTOut(20, 120) == 0;

  // One LTftpProc on a connection to `device`; seconds, or a negative value
  // on failure.
  double Transfer(const TftpClientDevice& device, const std::string& path, int32_t type) {
    kiptel::LanAddr addr;
    const auto a = device.address();
    for (size_t k = 0; k < 4; ++k) addr.ip[k] = a[k];
    addr.port = a[4];
    if (api.StartLan(addr) != 0) return -1;
    std::array<std::uint8_t, 4> me{};
    api.LGetMyAddr(me);
    const auto start = Clock::now();
    const int32_t rc = api.LTftpProc(path, type, 0, 0, 0, me);
    const double seconds = SecondsSince(start);
    api.EndLan(0);
    if (rc != 0) std::fprintf(stderr, "bench_tftp: LTftpProc type %d ended with %d\n", type, rc);
    return rc == 0 ? seconds : -1;
  }
};

}  // namespace

int main(int argc, char** argv) {
  bench::Args args;
  if (!bench::ParseArgs(argc, argv, "--goal", 0.9, 1, "bench_tftp [--goal RATIO] [rounds]", args)) return 2;
  const int rounds = bench::Count(args, 0, 5);
  if (access(kTftpd, X_OK) != 0) {
    std::fprintf(stderr, "bench_tftp: %s is not installed\n", kTftpd);
    return 2;
  }
  // The device waits as a device does.
  setenv("KOB_TIME_SCALE", "1", 1);
  char tmpl[] = "/tmp/bench-tftp-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  const std::string dir = tmpl;
  const std::string served = dir + "/served";  // tftpd-hpa's folder
  fs::create_directory(served);
  fs::permissions(served, fs::perms::all);
  const std::string file = dir + "/bench.bin";        // the PC's file (read) / the device's file (write)
  const std::string device_file = dir + "/device.bin";  // where the device's client puts what it read
  const std::string received = dir + "/received.bin";   // what LTftpProc received
  std::vector<char> want(kFileSize);
  {
    uint32_t x = 12345;
    for (auto& b : want) {
      x = x * 1103515245u + 12345u;
      b = static_cast<char>(x >> 16);
    }
    Write(file, want);
  }

  // tftpd-hpa in the foreground on a loopback port, allowed to create files:
  // chrooted to its folder when run as root, else serving absolute names.
  const uint16_t port = FreePort();
  const bool root = geteuid() == 0;
  std::vector<std::string> tftpd = {kTftpd, "-L", "-c", "-a", "127.0.0.1:" + std::to_string(port), "-p"};
  if (root) tftpd.insert(tftpd.end(), {"-u", "root", "-s", served});
  const pid_t server = SpawnQuiet(tftpd, true);
  const std::string remote = root ? "bench.bin" : served + "/bench.bin";
  const std::string put_remote = root ? "put.bin" : served + "/put.bin";
  Write(served + "/bench.bin", want);

  Library lib;
  bool ok = server > 0 && lib.ok;
  if (!lib.ok) std::fprintf(stderr, "bench_tftp: libtonmar.so did not start\n");
  // tftpd-hpa takes a moment to bind: its first fetch may be retried.
  for (int attempt = 0; ok && attempt < 50; ++attempt) {
    if (Reference(true, port, remote, received) >= 0) break;
    if (attempt == 49) ok = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  struct Direction {
    const char* name;
    bool get;  // the device reads (type 1)
    std::vector<double> ratios, waits;
  };
  Direction directions[] = {{"read  (the device reads the PC's file, type 1)", true, {}, {}},
                            {"write (the device writes its file to the PC, type 2)", false, {}, {}}};
  auto same = [&](const std::string& path) { return Read(path) == want; };
  // The library's transfer with a device that answers the announcement at
  // once, or leaves it unanswered.
  auto ours = [&](const Direction& d, bool answer) {
    TftpClientDevice device({TftpClient::kTftpHpa, d.get ? device_file : file, "", answer, false});
    fs::remove(d.get ? device_file : received);
    const double t = device.ok() ? lib.Transfer(device, d.get ? file : received, d.get ? 1 : 2) : -1;
    if (t < 0 || !same(d.get ? device_file : received)) {
      std::fprintf(stderr, "bench_tftp: the LTftpProc run failed or moved other bytes\n");
      return -1.0;
    }
    return t;
  };
  // The reference: the same client, the same file, tftpd-hpa.
  auto reference = [&](const Direction& d) {
    fs::remove(d.get ? received : served + "/put.bin");
    const double t = d.get ? Reference(true, port, remote, received) : Reference(false, port, put_remote, file);
    if (t < 0 || !same(d.get ? received : served + "/put.bin")) {
      std::fprintf(stderr, "bench_tftp: the tftpd-hpa run failed or moved other bytes\n");
      return -1.0;
    }
    return t;
  };
  // Rounds of the runs in turn (the order changing from round to round); a
  // round compares runs close in time, and a figure is the median over the
  // rounds: the other work of a busy machine comes and goes and decides
  // neither.
  for (int r = 0; ok && r < rounds; ++r) {
    for (Direction& d : directions) {
      double ref = -1, answered = -1;
      bench::InTurn(r, [&] { ref = reference(d); }, [&] { answered = ours(d, true); });
      const double silent = ref < 0 || answered < 0 ? -1 : ours(d, false);
      ok = silent >= 0;
      if (!ok) break;
      d.ratios.push_back(answered / ref);
      d.waits.push_back(silent - answered);
    }
  }
  if (server > 0) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  if (!ok) {
    std::fprintf(stderr, "bench_tftp: a transfer failed or differed\n");
    return 2;
  }
  std::printf("TFTP, %zu bytes on loopback with the tftp-hpa client, median of %d rounds: LTftpProc of\n"
              "libtonmar.so (digest, announcement, staged file, closing reply) / tftpd-hpa\n",
              kFileSize, rounds);
  bool met = true;
  for (const Direction& d : directions) {
    const double ratio = bench::Median(d.ratios);
    const bool m = ratio <= args.goal;
    met = met && m;
    std::printf("  %s: %.3f (goal <= %.2f) %s\n", d.name, ratio, args.goal, m ? "met" : "MISSED");
  }
  for (const Direction& d : directions)
    std::printf("  %s: a device that leaves the announcement unanswered adds %.3f s (the prescribed %.1f s wait"
                " for an answer; not in the ratio)\n",
                d.get ? "read " : "write", bench::Median(d.waits), kPrescribedWait);
  return met ? 0 : 1;
}

// Times a 16 MB TFTP read through the PC's server role against tftpd-hpa
// serving the same file, both to Debian's tftp-hpa client on loopback, in the
// same run, and prints the ratio (below 1.0: the server role is faster). The
// best of several rounds counts for each. tftpd-hpa runs in the foreground
// on a loopback port with a private folder and is stopped at the end.
//
// Usage: bench_tftp [rounds]     (default 5)
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "devlib/tonmar/tftp_server.h"
#include "tests/support/tftp_client.h"

namespace {

using Clock = std::chrono::steady_clock;
using kiptel::testing::SpawnQuiet;
using kiptel::testing::TftpClient;
using kiptel::testing::TftpClientCommand;
using kiptel::testing::WaitExit;
constexpr const char* kTftpd = "/usr/sbin/in.tftpd";
constexpr size_t kFileSize = 16u << 20;

std::vector<char> Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), {});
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

// One fetch from tftpd-hpa; seconds, or a negative value on failure.
double FetchReference(uint16_t port, const std::string& remote, const std::string& local) {
  const auto start = Clock::now();
  const pid_t pid = SpawnQuiet(TftpClientCommand(TftpClient::kTftpHpa, true, port, remote, local), true);
  if (pid < 0 || WaitExit(pid) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One fetch from the server role; seconds, or a negative value on failure.
double FetchOurs(const std::string& path, const std::string& local) {
  const auto start = Clock::now();
  devlib::TftpServer server;
  if (server.open(0, true) != 0) return -1;
  const pid_t pid = SpawnQuiet(TftpClientCommand(TftpClient::kTftpHpa, true, server.port(), "bench.bin", local), true);
  if (pid < 0) return -1;
  devlib::TftpServeSpec spec;
  spec.send = true;
  spec.path = path;
  spec.name = "bench.bin";
  spec.peer_host = htonl(INADDR_LOOPBACK);
  spec.first_wait_ms = 10000;
  const int rc = server.serve(spec);
  server.close();
  const bool client_ok = WaitExit(pid) == 0;
  if (rc != 0 || !client_ok) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  if (access(kTftpd, X_OK) != 0) {
    std::fprintf(stderr, "bench_tftp: %s is not installed\n", kTftpd);
    return 2;
  }
  char tmpl[] = "/tmp/bench-tftp-XXXXXX";
  if (!mkdtemp(tmpl)) return 2;
  const std::string dir = tmpl;
  const std::string file = dir + "/bench.bin";
  const std::string got = dir + "/got.bin";
  {
    std::vector<char> bytes(kFileSize);
    uint32_t x = 12345;
    for (auto& b : bytes) {
      x = x * 1103515245u + 12345u;
      b = static_cast<char>(x >> 16);
    }
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::vector<char> want = Read(file);

  // tftpd-hpa in the foreground on a loopback port: chrooted to the folder
  // when run as root, else serving the file by its absolute name.
  const uint16_t port = FreePort();
  const bool root = geteuid() == 0;
  std::vector<std::string> tftpd = {kTftpd, "-L", "-a", "127.0.0.1:" + std::to_string(port), "-p"};
  if (root) {
    tftpd.insert(tftpd.end(), {"-u", "root", "-s", dir});
  }
  const pid_t server = SpawnQuiet(tftpd, true);
  const std::string remote = root ? "bench.bin" : file;

  double best_ref = 1e9, best_ours = 1e9;
  bool ok = server > 0;
  // tftpd-hpa takes a moment to bind: its first fetch may be retried.
  for (int attempt = 0; ok && attempt < 50; ++attempt) {
    if (FetchReference(port, remote, got) >= 0) break;
    if (attempt == 49) ok = false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int r = 0; ok && r < rounds; ++r) {
    const double ref = FetchReference(port, remote, got);
    ok = ref >= 0 && Read(got) == want;
    best_ref = std::min(best_ref, ref);
    const double ours = FetchOurs(file, got);
    ok = ok && ours >= 0 && Read(got) == want;
    best_ours = std::min(best_ours, ours);
  }
  if (server > 0) {
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  std::remove(file.c_str());
  std::remove(got.c_str());
  rmdir(dir.c_str());
  if (!ok) {
    std::fprintf(stderr, "bench_tftp: a transfer failed or differed\n");
    return 1;
  }
  std::printf("TFTP read of %zu bytes to tftp-hpa on loopback, best of %d rounds\n", kFileSize, rounds);
  std::printf("server role / tftpd-hpa time ratio: %.2f (goal: at most 1.00)\n", best_ours / best_ref);
  return 0;
}

// A device at the far end of a slot's LAN connection whose TFTP client is a
// real program (tftp-hpa or atftp): it accepts the library's connection on
// 127.0.0.1, and for each TFTP announcement (ED, 168 bytes) it runs the
// client against the announced port, then sends the closing reply with the
// MD5 digest of the file that moved ([18..33]; for a file it read, status 1
// when that digest differs from the announced one). LTftpProc of
// libtonmar.so runs against it as against a board, for the tests and the
// TFTP benchmark.
//
//   TftpClientDevice device({TftpClient::kTftpHpa, "device.bin"});
//   StartLan(device.address().data());
//   LTftpProc(path, 2, 0, 0, 0, me);   // the client puts device.bin
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devlib/common/bytes.h"
#include "devlib/common/lan_frame.h"
#include "devlib/common/md5_digest.h"
#include "devlib/common/tftp.h"
#include "tests/support/tftp_client.h"

namespace kiptel::testing {

class TftpClientDevice {
 public:
  struct Options {
    TftpClient client = TftpClient::kTftpHpa;
    // The device's own file: what it writes to the PC (receive types) or
    // where what it reads lands (type 1).
    std::string local;
    // The name the client asks for; empty: the announced name.
    std::string remote;
    // The device answers the announcement at once (else it stays silent,
    // and the library waits its short wait).
    bool answer = false;
    // The device digests what it read and reports a difference (status 1);
    // without, it reports the announced digest (a benchmark checks the file
    // itself, outside the time it takes).
    bool check_read = true;
  };

  explicit TftpClientDevice(Options options) : options_(std::move(options)) {
    // The device knows the digest of its own file before it is asked for it.
    local_digest_ = Digest(options_.local);
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listen_, 4) != 0 ||
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TftpClientDevice() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_ >= 0) ::close(listen_);
  }
  TftpClientDevice(const TftpClientDevice&) = delete;
  TftpClientDevice& operator=(const TftpClientDevice&) = delete;

  bool ok() const { return port_ != 0; }
  // The StartLan address of the device.
  std::array<std::int32_t, 5> address() const { return {127, 0, 0, 1, port_}; }
  // Transfers run so far, and the exit status of the last client.
  int transfers() const { return transfers_; }
  int last_exit() const { return last_exit_; }
  // The name the client asked for in the last transfer.
  std::string last_remote() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_remote_;
  }

 private:
  static std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  struct FileDigest {
    bool valid = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    devlib::Md5 md5{};
  };
  static FileDigest Digest(const std::string& path) {
    FileDigest d;
    std::error_code ec;
    d.size = std::filesystem::file_size(path, ec);
    if (ec) return d;
    d.time = std::filesystem::last_write_time(path, ec);
    const auto bytes = ReadFile(path);
    d.md5 = devlib::md5_bytes(bytes.data(), bytes.size());
    d.valid = !ec;
    return d;
  }
  // The digest of the device's own file (computed again when it changed).
  devlib::Md5 LocalDigest() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(options_.local, ec);
    const auto time = std::filesystem::last_write_time(options_.local, ec);
    if (!local_digest_.valid || ec || size != local_digest_.size || time != local_digest_.time)
      local_digest_ = Digest(options_.local);
    return local_digest_.md5;
  }
  static bool SendAll(int fd, const std::vector<std::uint8_t>& bytes) {
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // An ED reply to `request`: [16..17] echoed, `digest` at [18..33].
  static std::vector<std::uint8_t> Reply(const std::vector<std::uint8_t>& request, const devlib::Md5& digest,
                                         std::uint8_t status) {
    std::vector<std::uint8_t> m(18, 0);
    m[0] = request[1];
    m[1] = request[0];
    m[4] = request[4];
    m[12] = status;
    m[16] = request[16];
    m[17] = request[17];
    m.insert(m.end(), digest.begin(), digest.end());
    devlib::put_be16(&m[2], static_cast<std::uint16_t>(m.size() - 4));
    return devlib::lan_encode(m);
  }

  void Serve() {
    while (!stop_) {
      pollfd p{listen_, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const int c = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      int one = 1;
      ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Connection(c);
      ::close(c);
    }
  }

  void Connection(int c) {
    devlib::LanFrameDecoder frame;
    std::uint8_t buf[4096];
    while (!stop_) {
      pollfd p{c, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::recv(c, buf, frame.needed() < sizeof buf ? frame.needed() : sizeof buf, 0);
      if (n <= 0) return;
      frame.feed({buf, static_cast<std::size_t>(n)});
      if (!frame.done()) continue;
      const auto message = frame.message();
      const std::vector<std::uint8_t> request(message.begin(), message.end());
      frame.reset();
      devlib::TftpAnnouncement a;
      if (request.size() != devlib::kTftpAnnouncementSize ||
          !devlib::tftp_parse_announcement(request.data(), request.size(), a))
        continue;  // nothing else is answered
      if (options_.answer && !SendAll(c, Reply(request, devlib::Md5{}, 0))) return;
      const bool get = a.type == 1;
      const std::string remote = options_.remote.empty() ? a.name : options_.remote;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        last_remote_ = remote;
      }
      const pid_t pid = SpawnQuiet(TftpClientCommand(options_.client, get, a.port, remote, options_.local), true);
      last_exit_ = pid < 0 ? -1 : WaitExit(pid);
      ++transfers_;
      if (last_exit_ != 0) continue;  // the library gives up by its own waits
      devlib::Md5 digest = a.digest;
      if (!get) {
        digest = LocalDigest();
      } else if (options_.check_read) {
        const auto bytes = ReadFile(options_.local);
        digest = devlib::md5_bytes(bytes.data(), bytes.size());
      }
      const std::uint8_t status = get && digest != a.digest ? 1 : 0;
      if (!SendAll(c, Reply(request, digest, status))) return;
    }
  }

  Options options_;
  FileDigest local_digest_;
  int listen_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> transfers_{0};
  std::atomic<int> last_exit_{0};
  mutable std::mutex mutex_;
  std::string last_remote_;
};

}  // namespace kiptel::testing

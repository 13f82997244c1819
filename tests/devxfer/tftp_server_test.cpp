// The TFTP server role on loopback: real clients written elsewhere (tftp-hpa
// and atftp) fetch and put files byte-exact, whatever name they ask for (the
// file is the one given); the announced host and direction are the only ones
// answered; the port is bound once and held. Also the transfer as a whole
// over a scripted slot connection, and tm_mans.txt.

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "devlib/common/ed_transfer.h"
#include "devlib/common/link.h"
#include "devlib/tonmar/tftp_server.h"
#include "test_util.h"
#include "tests/support/tftp_client.h"

namespace {

using namespace devxfer_test;
using kiptel::testing::SpawnQuiet;
using kiptel::testing::TftpClient;
using kiptel::testing::TftpClientCommand;
using kiptel::testing::WaitExit;
using Bytes = std::vector<uint8_t>;

size_t open_fds() {
  size_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

in_addr_t loopback() { return htonl(INADDR_LOOPBACK); }

devlib::TftpServeSpec spec_for(bool send, const std::string& path) {
  devlib::TftpServeSpec s;
  s.send = send;
  s.path = path;
  s.peer_host = loopback();
  s.first_wait_ms = 20000;
  return s;
}

TEST(TftpServer, RealClientsGetAndPutByteExact) {
  const size_t sizes[] = {0, 1, 512, 2048, 2049, 4097, 100000};
  for (TftpClient client : {TftpClient::kTftpHpa, TftpClient::kAtftp}) {
    for (bool get : {true, false}) {
      for (size_t size : sizes) {
        SCOPED_TRACE((client == TftpClient::kTftpHpa ? "tftp-hpa " : "atftp ") + std::string(get ? "get " : "put ") +
                     std::to_string(size));
        TempDir dir;
        const auto content = pattern(size, static_cast<uint32_t>(size * 3 + get));
        const std::string served = dir.file("served.bin");
        const std::string local = dir.file("client.bin");
        write_file(get ? served : local, content);
        devlib::TftpServer server;
        ASSERT_EQ(server.open(0, get), 0);
        const pid_t pid = SpawnQuiet(TftpClientCommand(client, get, server.port(), "PROG.BIN", local));
        ASSERT_GT(pid, 0);
        EXPECT_EQ(server.serve(spec_for(get, served)), 0);
        server.close();
        EXPECT_EQ(WaitExit(pid), 0);
        EXPECT_EQ(read_file(get ? local : served), content);
      }
    }
  }
}

// A device may name its file as it likes: a real client asking for another
// name (a folder, a path outside, another file beside it) moves the file
// given to the server, and nothing by the name it asked for.
TEST(TftpServer, RealClientsNamingAnotherFileMoveTheGivenFile) {
  for (TftpClient client : {TftpClient::kTftpHpa, TftpClient::kAtftp}) {
    for (bool get : {true, false}) {
      for (int n = 0; n < 3; ++n) {
        TempDir dir;
        // Another name beside it, a path to a file of its own, a name in a folder.
        const std::string name = n == 0 ? "OTHER.BIN" : n == 1 ? dir.file("OTHER.BIN") : "sub\\served.bin.old";
        SCOPED_TRACE((client == TftpClient::kTftpHpa ? "tftp-hpa " : "atftp ") + std::string(get ? "get " : "put ") +
                     name);
        const auto content = pattern(1300, get ? 5 : 6);
        const std::string served = dir.file("served.bin");
        const std::string local = dir.file("client.bin");
        write_file(get ? served : local, content);
        devlib::TftpServer server;
        ASSERT_EQ(server.open(0, get), 0);
        const pid_t pid = SpawnQuiet(TftpClientCommand(client, get, server.port(), name, local), true);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(server.serve(spec_for(get, served)), 0);
        server.close();
        EXPECT_EQ(WaitExit(pid), 0);
        EXPECT_EQ(read_file(get ? local : served), content);
        EXPECT_FALSE(file_exists(dir.file("OTHER.BIN")));
      }
    }
  }
}

// A minimal client of our own, for the cases real clients cannot make.
class RawClient {
 public:
  explicit RawClient(const char* from = "127.0.0.1") {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, from, &a.sin_addr);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  ~RawClient() { close(fd_); }
  void send_to(uint16_t port, const Bytes& b) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
  }
  // What has arrived so far, without waiting.
  Bytes pending() {
    uint8_t buf[1024];
    const ssize_t r = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    return r > 0 ? Bytes(buf, buf + r) : Bytes{};
  }

 private:
  int fd_ = -1;
};

TEST(TftpServer, OnlyTheAnnouncedHostIsAnswered) {
  TempDir dir;
  const auto content = pattern(1500);
  write_file(dir.file("served.bin"), content);
  devlib::TftpServer server;
  ASSERT_EQ(server.open(0, true), 0);
  RawClient stranger("127.0.0.2");
  stranger.send_to(server.port(), devlib::tftp_make_request(devlib::kTftpRrq, "PROG.BIN"));
  const pid_t pid = SpawnQuiet(TftpClientCommand(TftpClient::kTftpHpa, true, server.port(), "PROG.BIN", dir.file("got.bin")));
  ASSERT_GT(pid, 0);
  EXPECT_EQ(server.serve(spec_for(true, dir.file("served.bin"))), 0);
  EXPECT_EQ(WaitExit(pid), 0);
  EXPECT_EQ(read_file(dir.file("got.bin")), content);
  EXPECT_TRUE(stranger.pending().empty());
}

TEST(TftpServer, RequestsOfTheOtherDirectionAreRefusedAnyNameIsServed) {
  struct Case {
    const char* what;
    bool send;
    uint16_t opcode;
    const char* name;
    int rc;  // 0: served (the raw client answers nothing after the first packet)
  };
  const Case cases[] = {
      {"write request when the device should read", true, devlib::kTftpWrq, "PROG.BIN", 446},
      {"read request when the device should write", false, devlib::kTftpRrq, "PROG.BIN", 428},
      {"another file is the given file", true, devlib::kTftpRrq, "/etc/passwd", 0},
      {"another file is the given file, receive", false, devlib::kTftpWrq, "../evil", 0},
      {"a name in a folder is the given file", true, devlib::kTftpRrq, "dir\\prog.bin", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("served.bin"), pattern(10));
    devlib::TftpServer server;
    ASSERT_EQ(server.open(0, c.send), 0);
    RawClient client;
    client.send_to(server.port(), devlib::tftp_make_request(c.opcode, c.name));
    auto spec = spec_for(c.send, dir.file("served.bin"));
    spec.options.packet_timeout_ms = 200;  // the raw client acknowledges nothing
    const int rc = server.serve(spec);
    if (c.rc == 0) {
      // Served: DATA 1 of the given file went out, no ACK came (send); ACK 0
      // went out, no DATA came (receive).
      EXPECT_EQ(rc, c.send ? 445 : 427);
      devlib::TftpPacket p;
      const Bytes got = client.pending();
      ASSERT_TRUE(devlib::tftp_parse(got.data(), got.size(), p));
      EXPECT_EQ(p.opcode, c.send ? devlib::kTftpData : devlib::kTftpAck);
      if (c.send) {
        EXPECT_EQ(Bytes(p.data, p.data + p.data_len), pattern(10));
      }
      continue;
    }
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(client.pending(), devlib::tftp_make_error());
    EXPECT_EQ(read_file(dir.file("served.bin")), pattern(10));
  }
}

TEST(TftpServer, PortIsBoundOnceAndHeld) {
  devlib::TftpServer server;
  ASSERT_EQ(server.open(0, false), 0);
  ASSERT_NE(server.port(), 0);
  // Nobody else can take the announced port while the transfer is pending.
  devlib::TftpServer other;
  EXPECT_EQ(other.open(server.port(), false), 421);
  EXPECT_EQ(other.open(server.port(), true), 441);
}

TEST(TftpServer, NoRequestInTimeAndSocketsAreClosed) {
  TempDir dir;
  const size_t before = open_fds();
  for (bool send : {true, false}) {
    devlib::TftpServer server;
    ASSERT_EQ(server.open(0, send), 0);
    auto spec = spec_for(send, dir.file("x"));
    spec.first_wait_ms = 30;
    EXPECT_EQ(server.serve(spec), send ? 449 : 431);
  }
  {
    // A failed transfer (no DATA after ACK 0) closes everything too.
    devlib::TftpServer server;
    ASSERT_EQ(server.open(0, false), 0);
    RawClient client;
    client.send_to(server.port(), devlib::tftp_make_request(devlib::kTftpWrq, "X"));
    auto spec = spec_for(false, dir.file("x"));
    spec.options.packet_timeout_ms = 30;
    EXPECT_EQ(server.serve(spec), 427);
  }
  EXPECT_EQ(open_fds(), before);
}

}  // namespace

namespace {

TEST(XferManualWait, FirstThreeCharactersOfTmMans) {
  struct Case {
    const char* text;  // nullptr: no file
    int seconds;
  };
  const Case cases[] = {
      {nullptr, 0}, {"60", 60}, {"60\r\n", 60}, {"0", 0}, {"-1", 0}, {"-25", 0},
      {"abc", 0},   {"1234", 123}, {"", 0},   {" 7", 7},
  };
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    devxfer_test::TempDir dir;
    if (c.text) {
      const std::string t = c.text;
      devxfer_test::write_file(dir.file("tm_mans.txt"), Bytes(t.begin(), t.end()));
    }
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    EXPECT_EQ(devlib::manual_wait_seconds(), c.seconds);
    ASSERT_EQ(chdir(cwd), 0);
  }
}

}  // namespace

namespace {

// A slot connection whose replies are scripted per receive call; the device's
// TFTP client runs in a thread started by the announcement.
class ScriptedLink : public devlib::Link {
 public:
  const devlib::LinkProfile& profile() const override { return devlib::kLanProfile; }
  int32_t set_reply_wait(devlib::ReplyWait, std::chrono::milliseconds) override { return 0; }
  int32_t raise_line() override { return 0; }
  int32_t drop_line() override { return 0; }
  int32_t send(std::span<const uint8_t> message, int32_t, devlib::SendWait, bool) override {
    sent.emplace_back(message.begin(), message.end());
    if (on_announcement) on_announcement(sent.back());
    return 0;
  }
  // A scripted reply has arrived when the next one is not an empty (silent) entry.
  bool reply_buffered() const override { return !replies.empty() && !replies.front().empty(); }
  int32_t receive(std::span<const uint8_t>, int32_t, devlib::Reply& reply, devlib::Match) override {
    if (replies.empty()) return 340;
    Bytes r = std::move(replies.front());
    replies.pop_front();
    if (r.empty()) return 340;  // nothing in time
    reply.clear();
    std::copy(r.begin(), r.end(), reply.buf.begin());
    reply.size = r.size();
    return r[12];
  }

  std::vector<Bytes> sent;
  std::deque<Bytes> replies;
  std::function<void(const Bytes&)> on_announcement;
};

// An ED reply with the given bytes at [18..33].
Bytes ed_reply(const devlib::Md5& digest) {
  Bytes r(34, 0);
  r[0] = 0xB1;
  r[1] = 0x80;
  r[3] = 30;
  r[4] = 0xED;
  std::copy(digest.begin(), digest.end(), r.begin() + 18);
  return r;
}

TEST(TftpProc, LateAnswerToTheAnnouncementIsNotTakenForTheClosingReply) {
  devxfer_test::TempDir dir;
  const Bytes content = devxfer_test::pattern(3000, 42);
  const devlib::Md5 digest = devlib::md5_bytes(content.data(), content.size());
  ScriptedLink link;
  // Receive calls: the short wait after the announcement (nothing), the late
  // answer (zero digest), taken as soon as it is seen, then the closing reply.
  link.replies = {Bytes{}, ed_reply(devlib::Md5{}), ed_reply(digest)};
  std::thread device;
  link.on_announcement = [&](const Bytes& m) {
    devlib::TftpAnnouncement a;
    ASSERT_TRUE(devlib::tftp_parse_announcement(m.data(), m.size(), a));
    device = std::thread([a, &content] {
      // The device's client: a write request, then the blocks.
      const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
      sockaddr_in server{};
      server.sin_family = AF_INET;
      server.sin_port = htons(a.port);
      server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const Bytes wrq = devlib::tftp_make_request(devlib::kTftpWrq, a.name);
      sendto(fd, wrq.data(), wrq.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
      uint8_t buf[1024];
      sockaddr_in peer{};
      socklen_t len = sizeof peer;
      for (size_t n = 0;; ++n) {
        if (recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&peer), &len) < 4) break;
        const size_t from = n * 512;
        if (from > content.size()) break;
        const size_t count = std::min<size_t>(512, content.size() - from);
        const Bytes data = devlib::tftp_make_data(static_cast<uint16_t>(n + 1), content.data() + from, count);
        sendto(fd, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
      }
      close(fd);
    });
  };
  const uint8_t me[4] = {127, 0, 0, 1};
  const std::string path = dir.file("archive.tgz");
  EXPECT_EQ(devlib::tftp_proc(link, path.c_str(), 2, 0, 0, 0, me, htonl(INADDR_LOOPBACK)), 0);
  if (device.joinable()) device.join();
  EXPECT_EQ(devxfer_test::read_file(path), content);
  EXPECT_TRUE(link.replies.empty());
  ASSERT_EQ(link.sent.size(), 1u);  // the announcement only
  EXPECT_EQ(link.sent[0].size(), devlib::kTftpAnnouncementSize);
}

}  // namespace

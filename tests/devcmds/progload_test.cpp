// Program-load message over the LAN against a scripted board: the 1,046-byte
// message on the wire, and the acknowledgement and result in either order.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <thread>
#include <vector>

#include "tests/devcmds/e2e_fixture.h"
#include "tonmar.h"

using namespace devcmds_test;

namespace {

using ProgLoad = LSetProgLoad_t;

// Message bytes as a LAN frame: a pad byte when odd, then the 16-bit sum of
// the little-endian words from byte 2, low byte first.
std::vector<uint8_t> lan_frame(std::vector<uint8_t> m) {
  if (m.size() % 2) m.push_back(0);
  uint16_t sum = 0;
  for (size_t i = 2; i + 1 < m.size(); i += 2) sum = uint16_t(sum + (m[i] | m[i + 1] << 8));
  m.push_back(uint8_t(sum));
  m.push_back(uint8_t(sum >> 8));
  return m;
}

std::vector<uint8_t> ack_reply() {
  return {0xB1, 0xA0, 0x00, 0x0C, 0x00, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x80};
}
std::vector<uint8_t> result_reply(uint8_t a, uint8_t b, uint8_t c) {
  return {0xB1, 0xA0, 0x00, 0x10, 0x00, 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0x00, 0, a, b, c};
}
// The acknowledgement with the device's refusal in the status byte [12].
std::vector<uint8_t> refused_ack(uint8_t status) {
  auto m = ack_reply();
  m[12] = status;
  return m;
}

// A reply frame as it goes on the wire; `bad_sum` corrupts the sum.
struct Frame {
  std::vector<uint8_t> message;
  bool bad_sum = false;
  std::vector<uint8_t> wire() const {
    auto f = lan_frame(message);
    if (bad_sum) f.back() ^= 0x01;
    return f;
  }
};

// One-connection board on 127.0.0.1 that answers the first message it reads
// with the given frames.
class Board {
 public:
  explicit Board(std::vector<Frame> replies) : replies_(std::move(replies)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener_, 1);
    socklen_t len = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~Board() {
    thread_.join();
    close(listener_);
  }
  uint16_t port() const { return port_; }
  const std::vector<uint8_t>& received() const { return received_; }

 private:
  void run() {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return;
    int s = accept(listener_, nullptr, nullptr);
    if (s < 0) return;
    const size_t want = 1046 + 2;
    uint8_t buf[2048];
    while (received_.size() < want) {
      pollfd q{s, POLLIN, 0};
      if (poll(&q, 1, 10000) <= 0) break;
      ssize_t n = recv(s, buf, sizeof buf, 0);
      if (n <= 0) break;
      received_.insert(received_.end(), buf, buf + n);
    }
    for (auto& r : replies_) {
      auto f = r.wire();
      send(s, f.data(), f.size(), MSG_NOSIGNAL);
    }
    // Wait for the library to close its end.
    pollfd q{s, POLLIN, 0};
    poll(&q, 1, 10000);
    close(s);
  }

  std::vector<Frame> replies_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::vector<uint8_t> received_;
};

TEST(ProgLoadTest, BothRepliesInEitherOrder) {
  struct Case {
    const char* name;
    std::vector<Frame> replies;
    int32_t want;
    std::array<uint8_t, 3> result;
  } cases[] = {
      {"ack_then_result", {{ack_reply()}, {result_reply(0x02, 0x30, 0x00)}}, 0, {0x02, 0x30, 0x00}},
      {"result_then_ack", {{result_reply(0x02, 0x31, 0x05)}, {ack_reply()}}, 0, {0x02, 0x31, 0x05}},
      {"foreign_reply_skipped",
       {{{0xB1, 0x80, 0x00, 0x0C, 0xF2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, {ack_reply()}, {result_reply(1, 2, 3)}},
       0,
       {1, 2, 3}},
      {"too_short_to_be_either",
       {{{0xB1, 0xA0, 0x00, 0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
       380,
       {0xEE, 0xEE, 0xEE}},
      // The device refuses the block: its status byte is the result.
      {"refused_with_status", {{refused_ack(0x21)}}, 0x21, {0xEE, 0xEE, 0xEE}},
      // A corrupted result is not taken for the device's verdict.
      {"result_with_bad_sum", {{ack_reply()}, {result_reply(0x02, 0x30, 0x00), true}}, 302, {0xEE, 0xEE, 0xEE}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Library lib(true);
    ASSERT_TRUE(lib.ok());
    Board board(c.replies);
    const int32_t version[2] = {2, 0};
    ASSERT_EQ(lib.raw<FnP>("StartupWinsock")(version), 0);
    ASSERT_EQ(lib.raw<FnII>("SetWSTOut")(20, 120), 0);
    const int32_t addr[5] = {127, 0, 0, 1, board.port()};
    ASSERT_EQ(lib.raw<FnP>("StartLan")(addr), 0);

    std::vector<uint8_t> block(1027);
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 3);
    uint8_t result[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(lib.raw<ProgLoad>("LSetProgLoad")(block.data(), 0x5C, result), c.want);
    EXPECT_EQ((std::array<uint8_t, 3>{result[0], result[1], result[2]}), c.result);
    lib.raw<FnI>("EndLan")(0);
    lib.raw<Fn0>("CleanupWinsock")();

    // The message as it went out.
    const auto& m = board.received();
    ASSERT_EQ(m.size(), 1048u);
    std::vector<uint8_t> head(m.begin(), m.begin() + 19);
    EXPECT_EQ(head, (std::vector<uint8_t>{0xA0, 0xB1, 0x04, 0x12, 0x00, 0x01, 0x00, 0x01, 0x00, 0x5C, 0x00, 0x02, 0x02,
                                          0x00, 0x00, 0x00, 0x09, 0x00, 0x00}));
    EXPECT_EQ(std::vector<uint8_t>(m.begin() + 19, m.begin() + 1046), block);
    EXPECT_EQ(lan_frame(std::vector<uint8_t>(m.begin(), m.begin() + 1046)), m) << "sum";
  }
}

}  // namespace

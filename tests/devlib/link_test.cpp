// Both links end to end against the simulator: the bytes on the wire, the
// round trip of memory reads and status requests, and every failure of the
// line and the connection.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devlib/brevik/serial_link.h"
#include "devlib/common/device_message.h"
#include "devlib/common/lan_frame.h"
#include "devlib/common/link.h"
#include "devlib/tonmar/lan_link.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/testsupport.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace devlib;
using devsim::Fault;
using Bytes = std::vector<uint8_t>;

// Reads two digits per byte with no separators, so "10FF" gives 10 FF; a space would shift the
// pairs. The bound i + 1 drops an unpaired last digit.
Bytes hex(const std::string& s) {
  Bytes out;
  for (size_t i = 0; i + 1 < s.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
  return out;
}

Bytes span_bytes(std::span<const uint8_t> s) { return Bytes(s.begin(), s.end()); }

// At namespace scope, so the table's lambdas can use it without a capture; a capturing lambda
// would not convert to the plain function pointer in WireCase.
const uint8_t kOddData[] = {0x10, 0xBB, 0xCC};

// One request described once and built for either profile: the serial fixture compares the wire
// with `serial`, the LAN fixture with `lan`. A slot of -1 addresses the whole device.
struct WireCase {
  const char* name;
  DeviceMessage (*build)(const LinkProfile&);
  int32_t slot;
  bool has_reply;
  const char* serial;
  const char* lan;
};

// The expected bytes include the framing, so they can be worked out by hand. First row, serial:
// XOR of 01 03 80 B1 00 0E E1 00, ten FF, 03 01 and the closing 03 gives DD. First row, LAN: the
// little-endian words after the class bytes, 0E00 + 00E1 + 0103, sum to 0FE4, sent as E4 0F.
const WireCase kWireCases[] = {
    {"E1 slot 3", [](const LinkProfile& p) { return make_status_request(p, 3); }, 3, true,
     "1002010380B1000EE100FFFFFFFFFFFFFFFFFFFF03011003DD", "80B1000EE100000000000000000000000301E40F"},
    {"F2", [](const LinkProfile& p) { return make_mem_read(p, 0, 0x3000, 0x0005, 0x000A); }, 0, true,
     "1002010080B10014F200FFFFFFFFFFFFFFFFFFFF000030000005000A1003EA",
     "80B10014F20000000000000000000000000030000005000A2224"},
    // Odd message: pad byte 00 before DLE ETX / the sum; data byte 10 doubled on the line.
    {"F9 odd count", [](const LinkProfile& p) { return make_mem_write(p, 2, kWriteMemory, 0x3000, 0xF000, kOddData); },
     2, true, "1002010280B10017F900FFFFFFFFFFFFFFFFFFFF02003000F000F0021010BBCC00100388",
     "80B10017F9000000000000000000000002003000F000F00210BBCC00E7D7"},
    // Whole device: FF in the prefix and in [16]; no reply.
    {"E2 whole device", [](const LinkProfile& p) { return make_diag_request(p, -1, 1); }, -1, false,
     "100201FF80B1000EE200FFFFFFFFFFFFFFFFFFFFFF011003DE", "80B1000EE20000000000000000000000FF01E110"},
};

// ---------------------------------------------------------------- serial

class DevlibSerialLink : public ::testing::Test {
 protected:
  // COM1 is pointed at the simulator before open(0), since index 0 is COM1. The steps build on
  // each other: the port must be open before its settings are saved, and they are saved before
  // init() changes them. A fatal failure here skips the test body, but TearDown still runs.
  void SetUp() override {
    sim_.use_as_com(1);
    ASSERT_EQ(link_.open(0), 0);
    ASSERT_EQ(link_.save(), 0);
    ASSERT_EQ(link_.init(), 0);
    ASSERT_EQ(link_.raise_line(), 0);
    ASSERT_TRUE(sim_.dtr());
  }
  // Undoes SetUp in reverse. The port is closed last because drop_line() and restore() return 330
  // on a closed port.
  void TearDown() override {
    link_.drop_line();
    link_.restore();
    link_.close();
  }
  // Declared before link_ and therefore destroyed after it, so the simulator outlives the link
  // that talks to it.
  devsim::Simulator sim_{devsim::Options{.serial = true, .lan = false}};
  brevik::SerialLink link_;
};

TEST_F(DevlibSerialLink, RequestBytesOnTheLine) {
  for (const auto& c : kWireCases) {
    // Each case expects exactly one log entry, so the frames of earlier cases must go first.
    sim_.clear_log();
    const DeviceMessage request = c.build(kSerialProfile);
    Reply reply;
    if (c.has_reply) {
      EXPECT_EQ(exchange(link_, request, c.slot, reply, SendWait::kShort), 0) << c.name;
    } else {
      EXPECT_EQ(send_no_reply(link_, request, c.slot), 0) << c.name;
      // With no reply to wait for, the send can return before the simulator has logged the frame;
      // reading the log at once would be a race.
      ASSERT_TRUE(sim_.wait_for_log(1)) << c.name;
    }
    auto log = sim_.log();
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_EQ(log[0].wire, hex(c.serial)) << c.name;
    EXPECT_TRUE(log[0].check_ok) << c.name;
    EXPECT_TRUE(log[0].dtr) << c.name;
  }
}

TEST_F(DevlibSerialLink, MemoryReadAndStatusRoundTrip) {
  Bytes block(2048);
  // 7 and 256 share no factor, so each run of 256 bytes holds every value once. 0x10 therefore
  // appears 8 times in the block, and each one must be doubled on the line and stored once.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 0x10);  // many DLEs
  sim_.memory(4).write(0x3000, 0x3A00, block);
  Reply reply;
  // The last offset is included: 0x3A00 + 2047 makes 2048 bytes, the largest count check_count()
  // accepts by default.
  auto read = make_mem_read(kSerialProfile, 0, 0x3000, 0x3A00, 0x3A00 + 2047);
  ASSERT_EQ(exchange(link_, read, 4, reply, SendWait::kShort), 0);
  EXPECT_EQ(check_read_count(reply, 2048), 0);
  EXPECT_EQ(span_bytes(reply.data()), block);
  EXPECT_EQ(reply.slot, 4);

  sim_.memory(7).values["status"] = Bytes(44, 0x5C);
  ASSERT_EQ(exchange(link_, make_status_request(kSerialProfile, 7), 7, reply), 0);
  ASSERT_EQ(reply.size, 60u);
  EXPECT_EQ(reply.buf[16], 7);  // the slot the device reports on
  // Index 59 is the last of the 60 bytes, so this shows the status data arrived to its end.
  EXPECT_EQ(reply.buf[59], 0x5C);
}

// Shared by the serial and the LAN fixture, each reading its own result column, so a new fault
// needs an expected value for both.
struct FaultCase {
  const char* name;
  Fault fault;
  int32_t serial;  // expected receive result on the line
  int32_t lan;     // and on the connection
  // The case waits out the reply's time-out (shortened for it).
  bool times_out() const { return fault == Fault::kNoReply || fault == Fault::kShortThenSilence; }
};

// A received status byte is itself the result, hence 0x21 in the first two rows. The links differ
// only when the peer falls silent: 301 on the line, 340 on the connection. A stale reply or noise
// costs nothing, because the right frame follows and gives 0.
const FaultCase kFaultCases[] = {
    {"status byte", Fault::kStatus, 0x21, 0x21},
    {"status wins over a bad check", Fault::kStatusBadCheck, 0x21, 0x21},
    {"bad check byte or sum", Fault::kBadCheck, 302, 302},
    {"stale reply is skipped", Fault::kStaleFirst, 0, 0},
    {"noise before the frame", Fault::kNoise, 0, 0},
    {"no reply", Fault::kNoReply, 301, 340},
    {"reply stops half-way", Fault::kShortThenSilence, 301, 340},
    {"oversize reply", Fault::kOversize, 380, 380},
};

TEST_F(DevlibSerialLink, EveryFailureIsAResultValue) {
  const Bytes block = {0x31, 0x32, 0x33, 0x34};
  sim_.memory(1).write(0x3000, 0x0100, block);
  for (const auto& c : kFaultCases) {
    // Filled only for the cases that have to sit out a time-out. The others keep the full
    // time-outs, so a slow machine does not turn them into a 301. Being local to the loop body,
    // the shortening ends with its case.
    std::optional<devsim::ShortTimeouts> quick;
    if (c.times_out()) quick.emplace();
    // The fault is tied to the memory-read code, with 0x21 as the status byte for the faults that
    // send one.
    sim_.inject({c.fault, 0x21, req::kMemRead});
    Reply reply;
    const int32_t rc = exchange(link_, make_mem_read(kSerialProfile, 0, 0x3000, 0x0100, 0x0103), 1, reply,
                                SendWait::kShort);
    EXPECT_EQ(rc, c.serial) << c.name;
    if (rc == 0) {
      EXPECT_EQ(span_bytes(reply.data()), block) << c.name;
    }
  }
  // A reply with the wrong amount of data is still a valid frame that matches the request, so
  // exchange() returns 0. Only check_read_count() compares the data with the 4 bytes asked for; a
  // caller that leaves it out would not notice.
  sim_.inject({Fault::kWrongCount, 0, req::kMemRead});
  Reply reply;
  ASSERT_EQ(exchange(link_, make_mem_read(kSerialProfile, 0, 0x3000, 0x0100, 0x0103), 1, reply), 0);
  EXPECT_EQ(check_read_count(reply, 4), 380);
}

// When raise_line() fails it has to leave the line as it was: DTR down and nothing sent. The two
// causes stay apart in the result, 322 when DSR does not come in time and 320 when reading the
// line status fails.
TEST(DevlibSerialLinkLine, DsrNeverComesOrStatusFails) {
  struct {
    devsim::DsrMode mode;
    int32_t expect;
  } cases[] = {{devsim::DsrMode::kNever, 322}, {devsim::DsrMode::kStatusFails, 320}};
  for (auto c : cases) {
    devsim::Simulator sim(devsim::Options{.serial = true, .lan = false});
    sim.use_as_com(1);
    sim.set_dsr(c.mode);
    const devsim::ShortTimeouts quick;  // DSR is waited for until the time-out
    brevik::SerialLink link;
    ASSERT_EQ(link.open(0), 0);
    ASSERT_EQ(link.save(), 0);
    ASSERT_EQ(link.init(), 0);
    EXPECT_EQ(link.raise_line(), c.expect);
    EXPECT_FALSE(sim.dtr());  // DTR cleared again
    EXPECT_TRUE(sim.log().empty());
    link.close();
  }
}

TEST(DevlibSerialLinkLine, PortFailuresAndNoDescriptorLeaks) {
  devsim::Simulator sim(devsim::Options{.serial = true, .lan = false});
  sim.use_as_com(1);
  brevik::SerialLink link;
  // Taken once the simulator is up, so that what it already holds open is part of the baseline.
  const int before = devsim::open_fd_count();
  // The variable counts from 1 and the index from 0, so KOB_COM2 serves open(1).
  setenv("KOB_COM2", "/nonexistent/tty", 1);
  EXPECT_EQ(link.open(1), 330);  // COM2
  EXPECT_FALSE(link.is_open());
  EXPECT_EQ(link.open(7), 0);  // any other index is COM1
  // Returning 0 is not enough: a second descriptor opened here would be lost after the single
  // close and show up in the count at the end.
  EXPECT_EQ(link.open(7), 0);  // already open: nothing
  EXPECT_EQ(link.close(), 0);
  EXPECT_EQ(link.close(), 0);  // already closed
  // Closed port: every step that needs it is the port-open failure, nothing
  // is written.
  EXPECT_EQ(link.save(), 330);
  EXPECT_EQ(link.init(), 330);
  EXPECT_EQ(link.restore(), 330);
  EXPECT_EQ(link.raise_line(), 330);
  EXPECT_EQ(link.drop_line(), 330);
  EXPECT_EQ(link.set_reply_wait(ReplyWait::kNormal), 330);
  Reply reply;
  // A request on a closed port has its own result, 310, unlike the 330 of the single line steps
  // above.
  EXPECT_EQ(exchange(link, make_status_request(kSerialProfile, 0), 0, reply), 310);
  EXPECT_EQ(devsim::open_fd_count(), before);
  EXPECT_TRUE(sim.log().empty());
}

// com_path() takes KOB_COM<index + 1> if it is set and /dev/ttyS<index> if not; an index outside
// the range falls back to COM1. The variables are unset first where the default is expected, since
// the environment would win.
TEST(DevlibSerialLinkLine, ComPathAndFirstBlockTimeout) {
  unsetenv("KOB_COM3");
  EXPECT_EQ(brevik::com_path(2), "/dev/ttyS2");
  setenv("KOB_COM4", "/dev/ttyUSB9", 1);
  EXPECT_EQ(brevik::com_path(3), "/dev/ttyUSB9");
  unsetenv("KOB_COM1");
  EXPECT_EQ(brevik::com_path(-5), "/dev/ttyS0");

  kiptel::testing::TempFolder tmp("tm");
  const std::string dir = tmp.path.string();
  const auto old = std::filesystem::current_path();
  // The time-out file is looked up in the working directory. That directory belongs to the whole
  // process, so it is put back at the end, which also happens before the temporary folder goes out
  // of scope.
  std::filesystem::current_path(dir);
  struct {
    const char* text;  // nullptr: no file
    // Each unit in the file is worth 500 ms: "60" gives 30000. Only the first three characters
    // count, so "1234" is read as 123 and gives 61500. A missing file, text that is no number,
    // zero and negative values all give 150000.
    int32_t ms;
  } cases[] = {{nullptr, 150000}, {"60", 30000}, {"600\r\n", 300000}, {"0", 150000},
               {"-1", 150000},    {"-20", 150000}, {"abc", 150000},   {"1234", 61500}};
  for (auto c : cases) {
    // Removes the previous case's file, so that the case without a file really finds none.
    std::filesystem::remove("tm_mans.txt");
    if (c.text) {
      std::FILE* f = std::fopen("tm_mans.txt", "wb");
      std::fputs(c.text, f);
      std::fclose(f);
    }
    EXPECT_EQ(brevik::first_block_timeout_ms(), c.ms) << (c.text ? c.text : "(none)");
  }
  std::filesystem::current_path(old);
}

// ---------------------------------------------------------------- LAN

class DevlibLanLink : public ::testing::Test {
 protected:
  // startup() comes first and the time-outs are set before connecting;
  // NoWaitBeforeTheTimeoutsAreSet shows what a link does without them.
  void SetUp() override {
    const int32_t version[2] = {2, 0};
    ASSERT_EQ(link_.startup(version), 0);
    ASSERT_EQ(link_.set_timeouts(), 0);
    connect(0);
  }
  // Over the LAN the address selects the device, so each slot has an address of its own. The reply
  // wait is set again after every connect. A failed ASSERT returns only from this helper, not from
  // the test that called it.
  void connect(int slot) {
    auto a = sim_.lan_address(slot);
    ASSERT_EQ(link_.connect(a.data()), 0);
    ASSERT_EQ(link_.set_reply_wait(ReplyWait::kNormal), 0);
  }
  void TearDown() override { link_.cleanup(); }
  devsim::Simulator sim_{devsim::Options{.serial = false, .lan = true}};
  tonmar::LanLink link_;
};

TEST_F(DevlibLanLink, RequestBytesOnTheConnection) {
  for (const auto& c : kWireCases) {
    sim_.clear_log();
    const DeviceMessage request = c.build(kLanProfile);
    Reply reply;
    if (c.has_reply)
      EXPECT_EQ(exchange(link_, request, c.slot, reply), 0) << c.name;
    else
      EXPECT_EQ(send_no_reply(link_, request, c.slot), 0) << c.name;
    // Waits in both cases, with or without a reply, because the log is filled on the simulator's
    // side.
    ASSERT_TRUE(sim_.wait_for_log(1)) << c.name;
    auto log = sim_.log();
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_EQ(log[0].wire, hex(c.lan)) << c.name;
    EXPECT_EQ(log[0].slot, 0) << c.name;  // the connection leads to slot 0
  }
}

TEST_F(DevlibLanLink, MemoryReadAndStatusRoundTrip) {
  // SetUp has already connected to slot 0, and a link that is connected refuses a second connect
  // with 331.
  link_.disconnect();
  connect(9);
  Bytes block(2048);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i ^ 0xA5);
  sim_.memory(9).write(0x3000, 0x0C50, block);
  Reply reply;
  ASSERT_EQ(exchange(link_, make_mem_read(kLanProfile, 0, 0x3000, 0x0C50, 0x0C50 + 2047), 9, reply), 0);
  EXPECT_EQ(check_read_count(reply, 2048), 0);
  EXPECT_EQ(span_bytes(reply.data()), block);
  // The reply is handed out as received, with the class bytes swapped: the request starts 80 B1,
  // the reply B1 80.
  EXPECT_EQ(reply.buf[0], 0xB1);

  ASSERT_EQ(exchange(link_, make_status_request(kLanProfile, 9), 9, reply), 0);
  EXPECT_EQ(reply.size, 60u);
  EXPECT_EQ(reply.buf[16], 9);
  // An odd reply carries its pad byte on the connection; the message has none.
  const uint8_t one[] = {0x42};
  ASSERT_EQ(exchange(link_, make_mem_write(kLanProfile, 0, kWriteMemory, 0x3000, 0x10, one), 9, reply), 0);
  ASSERT_EQ(exchange(link_, make_mem_read(kLanProfile, 0, 0x3000, 0x10, 0x10), 9, reply), 0);
  // 24 bytes of header and 1 of data. The frame on the connection has 28 bytes: these 25, one pad
  // byte and the two of the sum.
  EXPECT_EQ(reply.size, 25u);
  EXPECT_EQ(reply.data()[0], 0x42);
}

TEST_F(DevlibLanLink, EveryFailureIsAResultValue) {
  const Bytes block = {0x31, 0x32, 0x33, 0x34};
  sim_.memory(0).write(0x3000, 0x0100, block);
  for (const auto& c : kFaultCases) {
    if (c.fault == Fault::kNoise) continue;  // the serial line's matter
    sim_.inject({c.fault, 0x21, req::kMemRead});
    Reply reply;
    std::optional<devsim::ShortTimeouts> quick;
    if (c.times_out()) quick.emplace();
    const int32_t rc = exchange(link_, make_mem_read(kLanProfile, 0, 0x3000, 0x0100, 0x0103), 0, reply);
    // The full time-outs are back before the follow-up request, which must succeed and not run
    // into a shortened wait.
    quick.reset();
    EXPECT_EQ(rc, c.lan) << c.name;
    if (rc == 0) {
      EXPECT_EQ(span_bytes(reply.data()), block) << c.name;
    }
    // A late or cut reply is not taken for the next request's.
    ASSERT_EQ(exchange(link_, make_mem_read(kLanProfile, 0, 0x3000, 0x0100, 0x0103), 0, reply), 0) << c.name;
    // Comparing the data as well shows that the stream is in step again after the fault, not
    // merely that some frame was accepted.
    EXPECT_EQ(span_bytes(reply.data()), block) << c.name;
  }
  sim_.inject({Fault::kWrongCount, 0, req::kMemRead});
  Reply reply;
  ASSERT_EQ(exchange(link_, make_mem_read(kLanProfile, 0, 0x3000, 0x0100, 0x0103), 0, reply), 0);
  EXPECT_EQ(check_read_count(reply, 4), 380);
}

TEST_F(DevlibLanLink, PeerClosesMidReply) {
  sim_.inject({Fault::kDrop, 0, req::kMemRead});
  Reply reply;
  // A connection closed by the peer is told apart from silence: 300 here, against 340 when the
  // wait runs out.
  EXPECT_EQ(exchange(link_, make_mem_read(kLanProfile, 0, 0x3000, 0, 99), 0, reply), 300);
  // The connection stays the caller's to end.
  EXPECT_TRUE(link_.connected());
  EXPECT_EQ(link_.disconnect(), 0);
}

TEST_F(DevlibLanLink, NoWaitBeforeTheTimeoutsAreSet) {
  // The fixture's own link stays connected to slot 0 meanwhile; the limit of one connection holds
  // for each link object, not for the process.
  tonmar::LanLink fresh;  // no SetWSTOut: both time-outs are 0
  auto a = sim_.lan_address(2);
  ASSERT_EQ(fresh.connect(a.data()), 0);
  sim_.inject({Fault::kNoReply});
  Reply reply;
  // A wait of zero ends in the same result as one that has run out.
  EXPECT_EQ(exchange(fresh, make_status_request(kLanProfile, 2), 2, reply), 340);
  fresh.disconnect();
}

TEST(DevlibLanLinkStream, BytesAfterTheReplyAreDroppedBeforeTheNextRequest) {
  // A peer that answers the first request with its reply and, in the same
  // write, a second copy with other data (a late duplicate): the link reads
  // both at once, hands out the first, and must not take the copy for the
  // reply to the next request.
  int ls = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The port in `a` is still 0, so the kernel picks a free one; getsockname() then writes it back
  // into `a`, from where the link's address is built.
  ASSERT_EQ(::bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(ls, 1), 0);
  ASSERT_EQ(::getsockname(ls, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const DeviceMessage request = make_mem_read(kLanProfile, 0, 0x3000, 0x0100, 0x0103);
  // Builds an acceptable reply from the request's 24-byte header: class bytes swapped, four data
  // bytes added and the length set to 28 - 4 = 24. The fill byte is the only thing that tells one
  // reply from another.
  auto reply_with = [&](uint8_t fill) {
    Bytes m(request.bytes().begin(), request.bytes().begin() + 24);
    std::swap(m[0], m[1]);
    m.insert(m.end(), 4, fill);
    put_be16(&m[2], static_cast<uint16_t>(m.size() - 4));
    return lan_encode(m);
  };
  std::thread peer([&] {
    int c = ::accept(ls, nullptr, nullptr);
    Bytes in(lan_encode(request.view()).size());
    for (uint8_t fill : {uint8_t{0x11}, uint8_t{0x22}}) {
      // The peer answers only after a whole request has arrived; MSG_WAITALL keeps a request split
      // in transit from being read short.
      if (::recv(c, in.data(), in.size(), MSG_WAITALL) != static_cast<ssize_t>(in.size())) break;
      Bytes out = reply_with(fill);
      if (fill == 0x11) {
        const Bytes late = reply_with(0xEE);
        // Joined into one buffer and sent with one call, so that the copy is normally already
        // there when the link reads the first reply.
        out.insert(out.end(), late.begin(), late.end());
      }
      ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
    }
    ::close(c);
  });
  tonmar::LanLink link;
  link.set_timeouts();
  // Four octets and then the port in host byte order, the form connect() takes.
  const std::array<int32_t, 5> address{127, 0, 0, 1, ntohs(a.sin_port)};
  ASSERT_EQ(link.connect(address.data()), 0);
  link.set_reply_wait(ReplyWait::kNormal);
  Reply reply;
  EXPECT_EQ(exchange(link, request, 0, reply), 0);
  EXPECT_EQ(span_bytes(reply.data()), Bytes(4, 0x11));
  // The late copy has the same header as the proper answer, so matching cannot reject it. Only
  // dropping the leftover bytes before sending yields 0x22 here; otherwise the data would be 0xEE.
  EXPECT_EQ(exchange(link, request, 0, reply), 0);
  EXPECT_EQ(span_bytes(reply.data()), Bytes(4, 0x22));
  // Disconnecting before the join releases a peer still blocked in recv() after a failed exchange;
  // the other way round the test could hang.
  link.disconnect();
  peer.join();
  ::close(ls);
}

TEST(DevlibLanConnect, ConnectFailuresLeaveNothingOpen) {
  devsim::Simulator sim(devsim::Options{.serial = false, .lan = true});
  // A port nobody listens on: bind one, note it, close it.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len), 0);
  // The port was free a moment ago and has no listener now, so connecting to it is refused.
  const int32_t closed_port = ntohs(a.sin_port);
  ::close(probe);

  tonmar::LanLink link;
  link.set_timeouts();
  const int before = devsim::open_fd_count();
  struct {
    const char* name;
    // Wider than an octet or a port needs, so that 256 and 70000 reach connect() unchanged and its
    // range check can be tested.
    std::array<int32_t, 5> address;
    int32_t expect;
  } cases[] = {
      {"no address", {0, 0, 0, 0, 80}, 335},
      {"refused", {127, 0, 0, 1, closed_port}, 336},
      {"octet out of range", {127, 0, 0, 256, 80}, 337},
      {"port out of range", {127, 0, 0, 1, 70000}, 337},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(link.connect(c.address.data()), c.expect) << c.name;
    EXPECT_FALSE(link.connected()) << c.name;
    // Checked after every case, so a socket left open is reported under the name of the case that
    // lost it.
    EXPECT_EQ(devsim::open_fd_count(), before) << c.name;
  }
  EXPECT_EQ(link.connect(nullptr), 335);
  auto good = sim.lan_address(5);
  ASSERT_EQ(link.connect(good.data()), 0);
  EXPECT_EQ(link.connect(good.data()), 331);  // one connection at a time
  auto me = link.local_address();
  EXPECT_EQ(me, (std::array<uint8_t, 4>{127, 0, 0, 1}));
  EXPECT_EQ(link.disconnect(), 0);
  EXPECT_EQ(link.disconnect(), 0);
  // The far end closes in its own time, so the descriptors are counted only once the simulator has
  // seen the connection end.
  ASSERT_TRUE(sim.wait_connections_closed(1));
  EXPECT_EQ(devsim::open_fd_count(), before);
  Reply reply;
  EXPECT_EQ(exchange(link, make_status_request(kLanProfile, 0), 0, reply), 310);  // not connected
}

}  // namespace

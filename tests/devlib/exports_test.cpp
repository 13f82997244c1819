// The exports of both libraries, loaded by file name as the application
// loads them, against the simulator.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "devlib/brevik/include/brevik.h"
#include "devlib/common/device_message.h"
#include "devlib/common/lan_frame.h"
#include "devlib/common/link.h"
#include "devlib/tonmar/include/tonmar.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/testsupport.h"
#include "tests/support/temp_folder.h"

namespace {

using devsim::DeviceLibrary;
using devsim::Fault;
using Bytes = std::vector<uint8_t>;

// The static is built on the first call and then kept, so the tests here share one loaded library
// while each gets its own simulator. A port left open by one test would still be open in the next,
// which is why each test closes what it opened.
const DeviceLibrary& brevik() {
  static DeviceLibrary lib("libbrevik.so");
  return lib;
}
const DeviceLibrary& tonmar() {
  static DeviceLibrary lib("libtonmar.so");
  return lib;
}

TEST(DevlibExports, EveryExportBindsByName) {
  ASSERT_TRUE(brevik().ok()) << brevik().error();
  ASSERT_TRUE(tonmar().ok()) << tonmar().error();
  const char* brevik_names[] = {"OpenCom",  "SaveCom", "InitCom",   "RestoreCom", "CloseCom",
                                "StartCom", "EndCom",  "fopenANSI", "fgetsANSI",  "fcloseANSI"};
  const char* tonmar_names[] = {"StartupWinsock", "CleanupWinsock", "StartLan",  "EndLan",    "SetWSTOut", "LSendReq",
                                "LGetMyAddr",     "LSetFileNum",    "fopenANSI", "fgetsANSI", "fcloseANSI"};
  // EXPECT and not ASSERT, so one run names each missing export instead of stopping at the first.
  for (const char* n : brevik_names) EXPECT_NE(brevik().symbol(n), nullptr) << n;
  for (const char* n : tonmar_names) EXPECT_NE(tonmar().symbol(n), nullptr) << n;
  // Nothing else leaks out: the link code and the shared layer stay hidden.
  const char* hidden[] = {"_ZN6brevik4portEv", "_ZN6tonmar3lanEv", "_ZN6devlib8exchangeERNS_4LinkERKNS_13DeviceMessageEiRNS_5ReplyENS_8SendWaitENS_5MatchE"};
  // The lookup goes by mangled name, which encodes the parameter types. When the signature of one
  // of these functions changes, its string here has to change with it, or the null result says
  // nothing about hiding.
  for (const char* n : hidden) {
    EXPECT_EQ(brevik().symbol(n), nullptr) << n;
    EXPECT_EQ(tonmar().symbol(n), nullptr) << n;
  }
}

// The simulator's line has to stand behind COM1 before a test calls OpenCom, so SetUp does it. A
// new simulator comes with each test, but the library behind f() is the shared one.
class DevlibBrevikExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(brevik().ok()) << brevik().error();
    sim_.use_as_com(1);
  }
  // The caller gives the function type and the name separately and nothing ties them together, so
  // a pair that does not match compiles and goes wrong only in the call.
  template <class Fn>
  Fn f(const char* name) {
    return brevik().fn<Fn>(name);
  }
  devsim::Simulator sim_{devsim::Options{.serial = true, .lan = false}};
};

TEST_F(DevlibBrevikExports, PortLifecycleDrivesTheModemLines) {
  // Taken before the port is opened, so the comparison at the end shows that OpenCom's descriptor
  // was given back, even with the second OpenCom and the second CloseCom in between.
  const int before = devsim::open_fd_count();
  EXPECT_EQ(f<OpenCom_t>("OpenCom")(7), 0);  // any index but 1..3 is COM1
  EXPECT_EQ(f<OpenCom_t>("OpenCom")(0), 0);  // already open: nothing
  EXPECT_EQ(f<SaveCom_t>("SaveCom")(0), 0);
  EXPECT_EQ(f<InitCom_t>("InitCom")(0), 0);
  // Setting up the port must leave DTR low; raising it is left to StartCom, and EndCom lowers it
  // while the port stays open.
  EXPECT_FALSE(sim_.dtr());
  EXPECT_EQ(f<StartCom_t>("StartCom")(), 0);
  EXPECT_TRUE(sim_.dtr());
  EXPECT_EQ(f<EndCom_t>("EndCom")(), 0);
  EXPECT_FALSE(sim_.dtr());
  EXPECT_EQ(f<RestoreCom_t>("RestoreCom")(0), 0);
  EXPECT_EQ(f<CloseCom_t>("CloseCom")(0), 0);
  EXPECT_EQ(f<CloseCom_t>("CloseCom")(0), 0);  // already closed
  EXPECT_EQ(devsim::open_fd_count(), before);
  // Opening, setting up and raising the line are no requests, so the device must have logged
  // nothing.
  EXPECT_TRUE(sim_.log().empty());
}

TEST_F(DevlibBrevikExports, FailuresReturnTheirCodes) {
  const int before = devsim::open_fd_count();
  // A port that does not exist: OpenCom fails, and so does everything after
  // it with the same port-open code (a program that looks only at the first
  // operation's result sees why), nothing reaches the line.
  setenv("KOB_COM3", "/nonexistent/ttyX", 1);
  // The index counts from 0, so 2 is COM3, the port whose path was just set.
  EXPECT_EQ(f<OpenCom_t>("OpenCom")(2), 330);
  EXPECT_EQ(f<SaveCom_t>("SaveCom")(0), 330);
  EXPECT_EQ(f<InitCom_t>("InitCom")(0), 330);
  EXPECT_EQ(f<RestoreCom_t>("RestoreCom")(0), 330);
  EXPECT_EQ(f<StartCom_t>("StartCom")(), 330);
  EXPECT_EQ(f<EndCom_t>("EndCom")(), 330);
  int32_t time[3] = {}, date[3] = {};
  // From here the exports have a base of their own, and the port-open code is added to it: 3330 is
  // 3000 + 330 for GetErrorLog and 830 is 500 + 330 for FRomClear. The port operations above have
  // base 0 and give 330 bare.
  EXPECT_EQ(f<GetKobTime_t>("GetKobTime")(0, time, date), 2830);
  int32_t count = 0;
  std::vector<uint8_t> entries(455 * 60);
  EXPECT_EQ(f<GetErrorLog_t>("GetErrorLog")(0, &count, entries.data()), 3330);
  EXPECT_EQ(f<FRomClear_t>("FRomClear")(0, 0), 830);
  EXPECT_EQ(devsim::open_fd_count(), before);

  // DSR never comes: 322 after both attempts, DTR cleared again.
  sim_.set_dsr(devsim::DsrMode::kNever);
  // No CloseCom comes between the failed open and this one: a failed OpenCom must not leave the
  // library thinking that a port is open.
  ASSERT_EQ(f<OpenCom_t>("OpenCom")(0), 0);
  ASSERT_EQ(f<SaveCom_t>("SaveCom")(0), 0);
  ASSERT_EQ(f<InitCom_t>("InitCom")(0), 0);
  {
    const devsim::ShortTimeouts quick;  // DSR is waited for until the time-out
    EXPECT_EQ(f<StartCom_t>("StartCom")(), 322);
  }
  // No EndCom was called, so StartCom itself has to lower the line when it fails.
  EXPECT_FALSE(sim_.dtr());
  sim_.set_dsr(devsim::DsrMode::kStatusFails);
  // A failure to read the modem status has its own code, 320, apart from 322 for a DSR that stays
  // low.
  EXPECT_EQ(f<StartCom_t>("StartCom")(), 320);
  EXPECT_FALSE(sim_.dtr());
  EXPECT_EQ(f<CloseCom_t>("CloseCom")(0), 0);
  EXPECT_EQ(devsim::open_fd_count(), before);
  EXPECT_TRUE(sim_.log().empty());
}

// StartLan needs StartupWinsock first, so SetUp does that and sets the time-outs. TearDown pairs
// it with CleanupWinsock, also when an ASSERT ends the test body early.
class DevlibTonmarExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tonmar().ok()) << tonmar().error();
    const int32_t version[2] = {2, 0};
    ASSERT_EQ(f<StartupWinsock_t>("StartupWinsock")(version), 0);
    ASSERT_EQ(f<SetWSTOut_t>("SetWSTOut")(20, 120), 0);
  }
  void TearDown() override { f<CleanupWinsock_t>("CleanupWinsock")(); }
  template <class Fn>
  Fn f(const char* name) {
    return tonmar().fn<Fn>(name);
  }
  int32_t start(int slot) {
    auto a = sim_.lan_address(slot);
    return f<StartLan_t>("StartLan")(a.data());
  }
  // Here n is the number of reply bytes wanted, header included, and reply may be null only when n
  // is 0. LSendReq adds no base, so the tests compare with bare codes such as 302.
  int32_t send_req(const devlib::DeviceMessage& m, int32_t n, uint8_t* reply) {
    return f<LSendReq_t>("LSendReq")(static_cast<int32_t>(m.size()), m.bytes().data(), n, reply);
  }
  devsim::Simulator sim_{devsim::Options{.serial = false, .lan = true}};
};

TEST_F(DevlibTonmarExports, ConnectionAndRequests) {
  const int before = devsim::open_fd_count();
  ASSERT_EQ(start(6), 0);
  // A second StartLan is refused with 331 and must leave the first connection working, since the
  // requests below run over it.
  EXPECT_EQ(start(6), 331);
  int32_t me = 0;
  EXPECT_EQ(f<LGetMyAddr_t>("LGetMyAddr")(&me), 0);
  // Compared byte by byte in memory order, so the check does not depend on the byte order of the
  // host.
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&me);
  EXPECT_EQ((std::array<uint8_t, 4>{b[0], b[1], b[2], b[3]}), (std::array<uint8_t, 4>{127, 0, 0, 1}));
  EXPECT_EQ(f<LSetFileNum_t>("LSetFileNum")(7), 0);

  // F2 through LSendReq: the reply message from its byte 0.
  const Bytes data = {0xDE, 0xAD, 0xBE, 0xEF, 0x10};
  sim_.memory(6).write(0x3000, 0x0019, data);
  // The last offset is inclusive: 0x0019 to 0x001D is 5 bytes. With the 24 bytes before the data
  // the reply is 29 long, the count asked for below.
  auto read = devlib::make_mem_read(devlib::kLanProfile, 0, 0x3000, 0x0019, 0x001D);
  std::vector<uint8_t> reply(64, 0x77);
  ASSERT_EQ(send_req(read, 29, reply.data()), 0);
  EXPECT_EQ(reply[0], 0xB1);
  EXPECT_EQ(reply[1], 0x80);
  EXPECT_EQ(Bytes(reply.begin() + 24, reply.begin() + 29), data);
  // A reply count above the reply copies only what arrived.
  std::fill(reply.begin(), reply.end(), 0x77);
  ASSERT_EQ(send_req(read, 64, reply.data()), 0);
  // 64 bytes were asked for and 29 came, so index 29 is the first that must still hold the fill
  // value.
  EXPECT_EQ(reply[29], 0x77);
  // Reply count 0: sent, nothing read, success.
  sim_.clear_log();
  EXPECT_EQ(send_req(devlib::make_status_request(devlib::kLanProfile, 6), 0, nullptr), 0);
  // With no reply to read, the call can return before the simulator has logged the request.
  // Without this wait the entry could land after the clear below and break the check for an empty
  // log.
  ASSERT_TRUE(sim_.wait_for_log(1));
  // Bad arguments: nothing sent.
  sim_.clear_log();
  // Each call breaks one rule: a length of 3, a null message, a null reply with a count of 10, a
  // length of 100000.
  EXPECT_EQ(f<LSendReq_t>("LSendReq")(3, read.bytes().data(), 0, nullptr), 310);
  EXPECT_EQ(f<LSendReq_t>("LSendReq")(24, nullptr, 0, nullptr), 310);
  EXPECT_EQ(f<LSendReq_t>("LSendReq")(24, read.bytes().data(), 10, nullptr), 310);
  EXPECT_EQ(f<LSendReq_t>("LSendReq")(100000, read.bytes().data(), 0, nullptr), 310);

  EXPECT_EQ(f<EndLan_t>("EndLan")(0), 0);
  // EndLan closes the library's end only; the descriptors are counted once the simulator's end has
  // closed too.
  ASSERT_TRUE(sim_.wait_connections_closed(1));
  EXPECT_EQ(devsim::open_fd_count(), before);
  EXPECT_TRUE(sim_.log().empty());
  // The same arguments succeeded above, so this 310 comes from the missing connection.
  EXPECT_EQ(send_req(read, 29, reply.data()), 310);  // not connected
}

TEST_F(DevlibTonmarExports, ReplyFailuresAndConnectFailures) {
  const int before = devsim::open_fd_count();
  ASSERT_EQ(start(1), 0);
  auto read = devlib::make_mem_read(devlib::kLanProfile, 0, 0x3000, 0, 63);
  std::vector<uint8_t> reply(128);
  struct {
    const char* name;
    Fault fault;
    int32_t expect;
  } cases[] = {
      {"status byte", Fault::kStatus, 0x21},   {"bad sum", Fault::kBadCheck, 302},
      {"stale first", Fault::kStaleFirst, 0},  {"no reply", Fault::kNoReply, 340},
      {"half a reply", Fault::kShortThenSilence, 340}, {"oversize", Fault::kOversize, 380},
      {"peer closes mid-reply", Fault::kDrop, 300},
  };
  for (const auto& c : cases) {
    sim_.inject({c.fault, 0x21, devlib::req::kMemRead});
    // Set only in the rows that wait out the time-out and gone at the end of each pass, so the
    // other rows keep the normal limits.
    std::optional<devsim::ShortTimeouts> quick;  // for a reply that does not come whole
    if (c.expect == 340) quick.emplace();
    // Offsets 0 to 63 are 64 bytes, and 24 + 64 = 88.
    EXPECT_EQ(send_req(read, 88, reply.data()), c.expect) << c.name;
  }
  EXPECT_EQ(f<EndLan_t>("EndLan")(0), 0);

  const int32_t zero[5] = {0, 0, 0, 0, 5000};
  EXPECT_EQ(f<StartLan_t>("StartLan")(zero), 335);
  // Binding to port 0 lets the system pick a free port. The socket never listens and is closed
  // again, so a connection to that port is refused.
  int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len), 0);
  const int32_t refused[5] = {127, 0, 0, 1, ntohs(a.sin_port)};
  ::close(probe);
  EXPECT_EQ(f<StartLan_t>("StartLan")(refused), 336);
  ASSERT_TRUE(sim_.wait_connections_closed(1));
  EXPECT_EQ(devsim::open_fd_count(), before);
}

TEST_F(DevlibTonmarExports, OverlappingCallsTakeTurns) {
  // Two threads share the library's one connection; the library's lock makes
  // each exchange whole, so every read gets its own reply.
  ASSERT_EQ(start(3), 0);
  Bytes area(512);
  for (size_t i = 0; i < area.size(); ++i) area[i] = static_cast<uint8_t>(i * 13);
  sim_.memory(3).write(0x3000, 0x1B50, area);
  // Each thread counts into its own integer, read only after the join, so the counters need no
  // lock. A reply is 24 + 256 = 280 bytes, and first - 0x1B50 finds the block in area: 0 for one
  // thread, 256 for the other.
  auto worker = [&](uint16_t first, int* failures) {
    auto read = devlib::make_mem_read(devlib::kLanProfile, 0, 0x3000, first, static_cast<uint16_t>(first + 255));
    std::vector<uint8_t> reply(280);
    for (int i = 0; i < 50; ++i) {
      if (send_req(read, 280, reply.data()) != 0 ||
          !std::equal(reply.begin() + 24, reply.begin() + 280, area.begin() + (first - 0x1B50)))
        ++*failures;
    }
  };
  int f1 = 0, f2 = 0;
  std::thread a(worker, 0x1B50, &f1), b(worker, 0x1C50, &f2);
  a.join();
  b.join();
  EXPECT_EQ(f1, 0);
  EXPECT_EQ(f2, 0);
  // Two threads with 50 reads each, every request logged once.
  EXPECT_EQ(sim_.log().size(), 100u);
  EXPECT_EQ(f<EndLan_t>("EndLan")(0), 0);
}

TEST(DevlibAnsiExports, BothLibrariesReadLines) {
  kiptel::testing::TempFolder tmp("ansi");
  const std::string dir = tmp.path.string();
  const std::string path = dir + "/a.cfg5";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  // The last line has no line end on purpose; it must still be returned as a line.
  std::fputs("CFGVERSION=610\r\n\r\n[BEGIN_USER]", out);
  std::fclose(out);
  for (const DeviceLibrary* lib : {&brevik(), &tonmar()}) {
    ASSERT_TRUE(lib->ok()) << lib->error();
    auto open = lib->fn<fopenANSI_t>("fopenANSI");
    auto gets = lib->fn<fgetsANSI_t>("fgetsANSI");
    auto close = lib->fn<fcloseANSI_t>("fcloseANSI");
    char line[64];
    EXPECT_EQ(gets(line, sizeof line), -1);  // no file yet
    ASSERT_EQ(open(path.c_str()), 0);
    std::vector<std::string> got;
    while (gets(line, sizeof line) == 0) got.emplace_back(line);
    // The line ends are cut off, and the blank line comes back as an empty string with result 0,
    // so it does not end the loop as the end of the file does.
    EXPECT_EQ(got, (std::vector<std::string>{"CFGVERSION=610", "", "[BEGIN_USER]"}));
    EXPECT_EQ(close(), 0);
    EXPECT_EQ(open((dir + "/none").c_str()), -1);
  }
}

}  // namespace

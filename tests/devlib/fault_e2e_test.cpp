// Every device fault the simulator can make, against the exports of both
// libraries loaded by file name: each fault ends the call with its result
// (the status byte, 302, the time-out, 300 for a closed connection, 380 for a
// reply of the wrong size, each on the export's base), the call returns, no
// descriptor stays open, and the caller's buffers are as they were before the
// failed call. A stale reply first is skipped and the call succeeds with the
// data of a clean call.
//
// One row per export; each row runs on both links (a ctest entry each).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devlib/brevik/include/brevik.h"
#include "devlib/tonmar/include/tonmar.h"
#include "tests/devsim/devsim.h"
#include "tests/devsim/testsupport.h"

namespace {

using devsim::Fault;
using Bytes = std::vector<uint8_t>;

constexpr int kSlot = 2;
constexpr uint8_t kStatusByte = 0x21;
constexpr uint8_t kSentinel = 0x5C;

// What an export reads from and writes to: output buffers (filled with a
// sentinel before each call), an input buffer (a pattern; some writes
// rewrite it in place when they succeed) and two integers.
struct Buffers {
  Bytes out, out2, in;
  int32_t count = -7;
  int32_t value = -7;
  bool operator==(const Buffers&) const = default;
};

// One library; name("GetVer") is the export of this link ("LGetVer" on the LAN).
class Api {
 public:
  explicit Api(bool lan) : lan_(lan), lib_(lan ? "libtonmar.so" : "libbrevik.so") {}
  bool ok() const { return lib_.ok(); }
  const std::string& error() const { return lib_.error(); }
  bool lan() const { return lan_; }
  template <class F>
  F fn(const char* family_name) const {
    const std::string name = (lan_ ? "L" : "") + std::string(family_name);
    F f = lib_.fn<F>(name.c_str());
    if (!f) ADD_FAILURE() << "missing export " << name;
    return f;
  }
  template <class F>
  F raw(const char* name) const {
    return lib_.fn<F>(name);
  }

 private:
  bool lan_;
  devsim::DeviceLibrary lib_;
};

// Who raises DTR on the serial line: the export itself, or its caller
// (StartCom / EndCom around it).
enum class Line { kSelf, kCaller };
// How the device answers the faulted request.
enum class Answer {
  kReply,          // a reply, matched by the library's rules
  kTakesAnyReply,  // serial: every reply of this code belongs (F6): a stale one is taken as it is
  kNone,           // no reply (clock set): a fault on the reply cannot show
};

// skip: the last request of the code in a clean call takes the fault.
constexpr uint32_t kLast = UINT32_MAX;

struct Row {
  const char* name;
  int32_t base;
  uint8_t code;   // the request that takes the fault
  uint32_t skip;  // earlier requests of that code answered normally (or kLast)
  Line line;
  Answer answer;
  size_t out, out2, in;  // buffer sizes
  bool lan_only;
  std::function<int32_t(const Api&, Buffers&)> call;
};

// A network-data record the builders accept: LA 1, nothing else.
Bytes net_record() {
  Bytes rec(6712, 0);
  rec[16] = 1;
  return rec;
}

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"GetComDataBlock", 1500, 0xF2, 0, Line::kSelf, Answer::kReply, 1024, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetComData_t>("GetComData")(kSlot, 1, 0, b.out.data(), nullptr); }},
      {"GetComDataWholeArea", 1500, 0xF2, 1, Line::kSelf, Answer::kReply, 4096, 6712, 0, false,
       [](const Api& a, Buffers& b) {
         return a.fn<GetComData_t>("GetComData")(kSlot, 0, 1, b.out.data(), b.out2.data());
       }},
      {"SetComDataBlock", 1000, 0xF9, 0, Line::kSelf, Answer::kReply, 0, 0, 1024, false,
       [](const Api& a, Buffers& b) { return a.fn<SetComData_t>("SetComData")(kSlot, 1, 0, b.in.data(), nullptr); }},
      {"SetComDataWholeArea", 1000, 0xF9, 1, Line::kSelf, Answer::kReply, 0, 0, 4096, false,
       [](const Api& a, Buffers& b) {
         static const Bytes rec = net_record();
         return a.fn<SetComData_t>("SetComData")(kSlot, 0, 1, b.in.data(), rec.data());
       }},
      {"GetComDataX25ABlock", 1500, 0xF2, 0, Line::kSelf, Answer::kReply, 1024, 6712, 0, false,
       [](const Api& a, Buffers& b) {
         return a.fn<GetComDataX25A_t>("GetComDataX25A")(kSlot, 1, 5, b.out.data(), b.out2.data());
       }},
      {"GetComDataX25AWholeArea", 1500, 0xF2, 1, Line::kSelf, Answer::kReply, 4096, 6712, 0, false,
       [](const Api& a, Buffers& b) {
         return a.fn<GetComDataX25A_t>("GetComDataX25A")(kSlot, 0, 3, b.out.data(), b.out2.data());
       }},
      {"SetComDataX25ABlock", 1000, 0xF9, 0, Line::kSelf, Answer::kReply, 0, 0, 1024, false,
       [](const Api& a, Buffers& b) {
         static const Bytes rec = net_record();
         return a.fn<SetComDataX25A_t>("SetComDataX25A")(kSlot, 1, 5, b.in.data(), rec.data());
       }},
      {"SetComDataX25AWholeArea", 1000, 0xF9, 1, Line::kSelf, Answer::kReply, 0, 0, 4096, false,
       [](const Api& a, Buffers& b) {
         static const Bytes rec = net_record();
         return a.fn<SetComDataX25A_t>("SetComDataX25A")(kSlot, 0, 3, b.in.data(), rec.data());
       }},
      {"GetNetData", 11500, 0xF2, 2, Line::kSelf, Answer::kReply, 6712, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetNetData_t>("GetNetData")(kSlot, 0, b.out.data()); }},
      {"GetNetDataX25A", 11500, 0xF2, 3, Line::kSelf, Answer::kReply, 6712, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetNetDataX25A_t>("GetNetDataX25A")(kSlot, b.out.data()); }},
      {"SetNetData", 11000, 0xF0, 1, Line::kSelf, Answer::kReply, 0, 0, 6712, false,
       [](const Api& a, Buffers& b) { return a.fn<SetNetData_t>("SetNetData")(kSlot, 0, 0, b.in.data()); }},
      {"SetNetDataLastWrite", 11000, 0xF9, kLast, Line::kSelf, Answer::kReply, 0, 0, 6712, false,
       [](const Api& a, Buffers& b) { return a.fn<SetNetData_t>("SetNetData")(kSlot, 0, 0, b.in.data()); }},
      {"SetNetDataX25A", 11000, 0xF9, kLast, Line::kSelf, Answer::kReply, 0, 0, 6712, false,
       [](const Api& a, Buffers& b) { return a.fn<SetNetDataX25A_t>("SetNetDataX25A")(kSlot, 5, 2, b.in.data()); }},
      {"MemDump", 6000, 0xF2, 0, Line::kSelf, Answer::kReply, 300, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<MemDump_t>("MemDump")(kSlot, 1, 0x3E40, 0x0100, 300, b.out.data()); }},
      {"MemPatch", 6500, 0xF9, 0, Line::kSelf, Answer::kReply, 0, 0, 301, false,
       [](const Api& a, Buffers& b) { return a.fn<MemPatch_t>("MemPatch")(kSlot, 2, 0x3E40, 0x0100, 301, b.in.data()); }},
      {"GetProgram", 5500, 0xF2, 0, Line::kCaller, Answer::kReply, 2048, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetProgram_t>("GetProgram")(kSlot, 0x8000, 0, 2048, b.out.data()); }},
      {"SetProgram", 5000, 0xF9, 0, Line::kCaller, Answer::kReply, 0, 0, 2048, false,
       [](const Api& a, Buffers& b) { return a.fn<SetProgram_t>("SetProgram")(kSlot, 0x8000, 0, 2048, b.in.data()); }},
      {"FRomClear", 500, 0xFE, 0, Line::kCaller, Answer::kReply, 0, 0, 0, false,
       [](const Api& a, Buffers&) { return a.fn<FRomClear_t>("FRomClear")(kSlot, 0); }},
      {"GetErrorLog", 3000, 0xF6, 0, Line::kCaller, Answer::kTakesAnyReply, 455 * 60, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetErrorLog_t>("GetErrorLog")(kSlot, &b.count, b.out.data()); }},
      {"GetTrace", 3500, 0xF1, 0, Line::kCaller, Answer::kReply, 2084, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetTrace_t>("GetTrace")(kSlot, 0, b.out.data(), 3, 1); }},
      {"GetHistory", 4000, 0xF2, 2, Line::kCaller, Answer::kReply, 100 * 88, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetHistory_t>("GetHistory")(kSlot, &b.count, b.out.data()); }},
      {"GetVer", 4500, 0xF2, 2, Line::kCaller, Answer::kReply, 144, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetVer_t>("GetVer")(kSlot, b.out.data()); }},
      {"GetKadoTime", 4000, 0xF2, 0, Line::kCaller, Answer::kReply, 4, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetKadoTime_t>("GetKadoTime")(kSlot, b.out.data()); }},
      {"GetNacTbl", 8000, 0xF2, 0, Line::kSelf, Answer::kReply, 765, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetNacTbl_t>("GetNacTbl")(kSlot, b.out.data()); }},
      {"GetActTbl", 8500, 0xF2, 0, Line::kSelf, Answer::kReply, 765, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetActTbl_t>("GetActTbl")(kSlot, b.out.data()); }},
      {"GetGwtTbl", 14000, 0xF2, 0, Line::kSelf, Answer::kReply, 4080, 0, 0, true,
       [](const Api& a, Buffers& b) { return a.fn<LGetGwtTbl_t>("GetGwtTbl")(kSlot, b.out.data()); }},
      {"GetProtocol", 10500, 0xF2, 0, Line::kSelf, Answer::kReply, 0, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<GetProtocol_t>("GetProtocol")(kSlot, &b.value); }},
      {"ExtAreaCheck", 5000, 0xE5, 0, Line::kCaller, Answer::kReply, 0, 0, 0, false,
       [](const Api& a, Buffers& b) { return a.fn<ExtAreaCheck_t>("ExtAreaCheck")(kSlot, &b.value); }},
      {"SetKobTime", 2000, 0xF3, 0, Line::kSelf, Answer::kNone, 0, 0, 0, false,
       [](const Api& a, Buffers&) {
         const int32_t time[3] = {23, 59, 58}, date[3] = {25, 12, 31};
         return a.fn<SetKobTime_t>("SetKobTime")(kSlot, time, date);
       }},
  };
  return table;
}

struct FaultCase {
  Fault fault;
  bool reads_only;  // memory reads (F2) only
};

const FaultCase kFaults[] = {
    {Fault::kStatus, false},           {Fault::kStatusBadCheck, false}, {Fault::kBadCheck, false},
    {Fault::kStaleFirst, false},       {Fault::kShortThenSilence, false}, {Fault::kNoReply, false},
    {Fault::kDrop, false},             {Fault::kOversize, false},       {Fault::kWrongCount, true},
};

// The documented result of a fault: base + the status byte, 302, the link's
// time-out (serial 301: no byte in time; LAN 340), 300 (the device closed the
// connection), 380 (a reply of the wrong size).
int32_t expected(const Row& row, Fault f, bool lan) {
  if (row.answer == Answer::kNone) return 0;
  switch (f) {
    case Fault::kStatus:
    case Fault::kStatusBadCheck:
      return row.base + kStatusByte;
    case Fault::kBadCheck:
      return row.base + 302;
    case Fault::kShortThenSilence:
    case Fault::kNoReply:
      return row.base + (lan ? 340 : 301);
    case Fault::kDrop:
      return row.base + (lan ? 300 : 301);
    case Fault::kOversize:
    case Fault::kWrongCount:
      return row.base + 380;
    default:
      return 0;
  }
}

Bytes pattern(size_t n, uint32_t seed) {
  Bytes v(n);
  uint32_t x = seed * 2654435761u + 7;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// The device: patterned memory wherever the rows read, a small error log.
void fill_device(devsim::SlotMemory& m) {
  m.write(0x3000, 0x0000, pattern(0x10000, 1));
  for (uint16_t seg : {0xF7F0, 0xB7F0, 0xFFF0, 0xBFF0, 0x3E40, 0x8000}) m.write(seg, 0, pattern(4096, seg));
  // History header: write position after 10 entries.
  m.write(0x3000, 0x3A00, Bytes{0x50, 0x3C});
  Bytes log = {0x20, 0x12, 0x31, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 0, 10, 2, 'a', 'b', 'c', 'd',
               0x21, 0x01, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 0, 10, 0};
  m.values["errorlog"] = log;
}

Buffers fresh(const Row& row) {
  Buffers b;
  b.out.assign(row.out, kSentinel);
  b.out2.assign(row.out2, kSentinel);
  b.in = std::string(row.name).starts_with("SetNetData") ? net_record() : pattern(row.in, 99);
  return b;
}

class FaultTable : public ::testing::TestWithParam<std::tuple<size_t, bool>> {
 protected:
  const Row& row() const { return rows()[std::get<0>(GetParam())]; }
  bool lan() const { return std::get<1>(GetParam()); }

  // The connection the application holds around one operation: the port
  // stays open on the serial line; a LAN operation has its own connection.
  void begin() {
    if (lan()) {
      auto addr = sim_.lan_address(kSlot);
      ASSERT_EQ(api_.raw<StartLan_t>("StartLan")(addr.data()), 0);
      ++connections_;
    } else if (row().line == Line::kCaller) {
      ASSERT_EQ(api_.raw<StartCom_t>("StartCom")(), 0);
    }
  }
  void end() {
    if (lan()) {
      EXPECT_EQ(api_.raw<EndLan_t>("EndLan")(0), 0);
      EXPECT_TRUE(sim_.wait_connections_closed(connections_));
    } else {
      if (row().line == Line::kCaller) api_.raw<EndCom_t>("EndCom")();
      EXPECT_FALSE(sim_.dtr());
    }
  }

  devsim::Simulator sim_;
  Api api_{lan()};
  size_t connections_ = 0;
};

TEST_P(FaultTable, EachFaultGivesItsResultAndLeavesTheCallerAlone) {
  if (row().lan_only && !lan()) GTEST_SKIP() << "LAN export";
  ASSERT_TRUE(api_.ok()) << api_.error();
  fill_device(sim_.memory(kSlot));
  if (lan()) {
    const int32_t version[2] = {2, 0};
    ASSERT_EQ(api_.raw<StartupWinsock_t>("StartupWinsock")(version), 0);
    ASSERT_EQ(api_.raw<SetWSTOut_t>("SetWSTOut")(20, 120), 0);
  } else {
    sim_.use_as_com(1);
    ASSERT_EQ(api_.raw<OpenCom_t>("OpenCom")(0), 0);
    ASSERT_EQ(api_.raw<SaveCom_t>("SaveCom")(0), 0);
    ASSERT_EQ(api_.raw<InitCom_t>("InitCom")(0), 0);
  }

  // A clean call first: what a successful call leaves in the buffers.
  Buffers clean = fresh(row());
  sim_.clear_log();
  begin();
  ASSERT_EQ(row().call(api_, clean), 0);
  end();
  const int fds = devsim::open_fd_count();
  uint32_t skip = row().skip;
  if (skip == kLast) {
    skip = 0;
    for (const auto& e : sim_.log()) skip += e.code == row().code;
    ASSERT_GT(skip, 0u);
    --skip;
  }

  for (const FaultCase& fc : kFaults) {
    if (fc.reads_only && row().code != 0xF2) continue;
    SCOPED_TRACE(devsim::fault_name(fc.fault));
    fill_device(sim_.memory(kSlot));
    sim_.clear_faults();
    sim_.inject({fc.fault, kStatusByte, row().code, skip});
    Buffers b = fresh(row());
    const Buffers before = b;
    const int32_t want = expected(row(), fc.fault, lan());
    begin();
    int32_t rc = 0;
    {
      // (a call that waits out the reply's time-out has it shortened)
      std::optional<devsim::ShortTimeouts> quick;
      if (want != 0 && (want == row().base + 340 || want == row().base + 301)) quick.emplace();
      rc = row().call(api_, b);
    }
    end();
    EXPECT_EQ(rc, want);
    if (rc != 0) {
      EXPECT_EQ(b, before) << "a failed call changed the caller's buffers";
    } else if (!(fc.fault == Fault::kStaleFirst && row().answer == Answer::kTakesAnyReply && !lan())) {
      EXPECT_EQ(b, clean);
    }
    EXPECT_EQ(devsim::open_fd_count(), fds);
  }
  if (!lan()) {
    EXPECT_EQ(api_.raw<RestoreCom_t>("RestoreCom")(0), 0);
    EXPECT_EQ(api_.raw<CloseCom_t>("CloseCom")(0), 0);
  } else {
    api_.raw<CleanupWinsock_t>("CleanupWinsock")();
  }
}

// A memory read that timed out, then a read of the next block: the late
// reply of the first arrives after the second request went out (just before
// the second's reply). It must not be returned as the second block's data,
// and the read after it is in step again.
class LateReply : public ::testing::TestWithParam<bool> {};

TEST_P(LateReply, IsNotTakenForTheNextRead) {
  const bool lan = GetParam();
  devsim::Simulator sim;
  Api api(lan);
  ASSERT_TRUE(api.ok()) << api.error();
  fill_device(sim.memory(kSlot));
  if (lan) {
    const int32_t version[2] = {2, 0};
    ASSERT_EQ(api.raw<StartupWinsock_t>("StartupWinsock")(version), 0);
    ASSERT_EQ(api.raw<SetWSTOut_t>("SetWSTOut")(20, 120), 0);
    const auto addr = sim.lan_address(kSlot);
    ASSERT_EQ(api.raw<StartLan_t>("StartLan")(addr.data()), 0);
  } else {
    sim.use_as_com(1);
    ASSERT_EQ(api.raw<OpenCom_t>("OpenCom")(0), 0);
    ASSERT_EQ(api.raw<SaveCom_t>("SaveCom")(0), 0);
    ASSERT_EQ(api.raw<InitCom_t>("InitCom")(0), 0);
  }
  const Bytes memory = pattern(0x10000, 1);  // segment 3000 as fill_device wrote it
  auto read = [&](uint16_t offset, Bytes& out) {
    out.assign(2048, kSentinel);
    return api.fn<MemDump_t>("MemDump")(kSlot, 0, 0x3000, offset, 2048, out.data());
  };
  auto block = [&](uint16_t offset) { return Bytes(memory.begin() + offset, memory.begin() + offset + 2048); };
  sim.inject({Fault::kLate, kStatusByte, 0xF2});
  Bytes first, second, third;
  {
    const devsim::ShortTimeouts quick;  // the first read waits out its time-out
    EXPECT_EQ(read(0x0000, first), lan ? 6340 : 6301);
  }
  EXPECT_EQ(first, Bytes(2048, kSentinel));
  EXPECT_EQ(read(0x0800, second), 0);
  EXPECT_EQ(second, block(0x0800));
  EXPECT_EQ(read(0x1000, third), 0);
  EXPECT_EQ(third, block(0x1000));
  if (lan) {
    EXPECT_EQ(api.raw<EndLan_t>("EndLan")(0), 0);
    api.raw<CleanupWinsock_t>("CleanupWinsock")();
  } else {
    EXPECT_EQ(api.raw<RestoreCom_t>("RestoreCom")(0), 0);
    EXPECT_EQ(api.raw<CloseCom_t>("CloseCom")(0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BothLinks, LateReply, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return std::string(i.param ? "Lan" : "Serial"); });

std::string case_name(const ::testing::TestParamInfo<FaultTable::ParamType>& info) {
  return std::string(rows()[std::get<0>(info.param)].name) + (std::get<1>(info.param) ? "_Lan" : "_Serial");
}

INSTANTIATE_TEST_SUITE_P(Exports, FaultTable,
                         ::testing::Combine(::testing::Range<size_t>(0, rows().size()), ::testing::Bool()),
                         case_name);

}  // namespace

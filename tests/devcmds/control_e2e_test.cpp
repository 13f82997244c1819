// Clock, control, status, program and memory exports over both links
// against the simulator, and hostile replies.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "brevik.h"
#include "devlib/common/bytes.h"
#include "tonmar.h"
#include "tests/devcmds/e2e_fixture.h"
#include "tests/devsim/testsupport.h"

using namespace devcmds_test;

namespace {

using Bytes = GetStatus_t;
using Ints = GetProtocol_t;
using Loop = ExecLoopback_t;

// The bool parameter goes to Connection as its lan flag: false loads the serial library, true the
// LAN one. Exports that both libraries have are called through lib().fn, which adds the "L" prefix
// on the LAN; exports of a single link go through lib().raw with their exact name. Results are
// judged by return code, by the caller's buffers and by the requests the simulator logged, so a
// test clears the log before any step whose requests it counts.
class CommandTest : public testing::TestWithParam<bool> {};

TEST_P(CommandTest, ClockRoundTripWithTheLinkDigitEncoding) {
  Connection conn(GetParam(), 3);
  ASSERT_TRUE(conn.lib().ok());
  int32_t time[3] = {8, 7, 6}, date[3] = {5, 1, 9};
  ASSERT_EQ(conn.lib().fn<SetKobTime_t>("SetKobTime")(3, time, date), 0);
  // The request may reach the simulator after the call has returned, so the log is awaited before
  // it is read.
  ASSERT_TRUE(conn.sim().wait_for_log(1));
  auto log = conn.sim().log();
  ASSERT_EQ(log.size(), 1u);
  const auto& m = log[0].message;
  // 30 bytes are the 16-byte header, two bytes at 16 and 17, and twelve digits from offset 18.
  ASSERT_EQ(m.size(), 30u);
  EXPECT_EQ(m[4], 0xF3);
  EXPECT_EQ(m[5], conn.lan() ? 0x00 : 0xFF);
  // Date goes before time on the wire, although the export takes time first. Each value is split
  // into tens and ones, so date 5, 1, 9 becomes 0 5 0 1 0 9.
  std::vector<uint8_t> digits = {0, 5, 0, 1, 0, 9, 0, 8, 0, 7, 0, 6};
  // The LAN library sends the same digits as ASCII characters: 5 travels as 0x30 0x35, where the
  // serial line carries 0x00 0x05.
  if (conn.lan())
    for (auto& d : digits) d = uint8_t('0' + d);
  EXPECT_EQ(std::vector<uint8_t>(m.begin() + 18, m.end()), digits);
  if (!conn.lan()) {
    EXPECT_FALSE(conn.sim().dtr());
  }

  // Reading the clock back must undo the encoding of the write, including the swap of date and
  // time.
  int32_t t[3] = {}, d[3] = {};
  ASSERT_EQ(conn.lib().fn<GetKobTime_t>("GetKobTime")(3, t, d), 0);
  EXPECT_EQ(std::vector<int32_t>(t, t + 3), (std::vector<int32_t>{8, 7, 6}));
  EXPECT_EQ(std::vector<int32_t>(d, d + 3), (std::vector<int32_t>{5, 1, 9}));

  // The clock bytes in device memory are packed decimal, date first: 0x25 has to come out as 25
  // and not as 37. Two-digit values are used because the single digits above would read the same
  // in either interpretation.
  conn.sim().memory(3).write(0x3000, 0x0005, std::vector<uint8_t>{0x25, 0x12, 0x31, 0x23, 0x59, 0x58});
  ASSERT_EQ(conn.lib().fn<GetKobTime_t>("GetKobTime")(3, t, d), 0);
  EXPECT_EQ(std::vector<int32_t>(d, d + 3), (std::vector<int32_t>{25, 12, 31}));
  EXPECT_EQ(std::vector<int32_t>(t, t + 3), (std::vector<int32_t>{23, 59, 58}));
}

TEST_P(CommandTest, StatusFieldsLandAtTheirOffsets) {
  Connection conn(GetParam(), 4);
  ASSERT_TRUE(conn.lib().ok());
  // 44 bytes fill reply offsets 16 to 59, the last of which is the final character of the fourth
  // text. The values ascend, so a field copied from the wrong offset shows a different number.
  std::vector<uint8_t> fields(44);
  for (size_t i = 0; i < fields.size(); ++i) fields[i] = uint8_t(0x40 + i);  // reply [16 + i]
  conn.sim().memory(4).values["status"] = fields;
  // The record is 72 bytes: nine 32-bit fields up to offset 36, then four texts of nine bytes. The
  // 0xEE fill exposes a field that is not widened, since its upper three bytes would stay 0xEE.
  std::vector<uint8_t> rec(72, 0xEE);
  ASSERT_EQ(conn.lib().fn<Bytes>("GetStatus")(4, rec.data()), 0);
  // Reply byte 16 is expected to hold the slot number, 4, and not the 0x40 placed there. Other
  // bytes follow the pattern, so r(24) is 0x48.
  auto r = [&](size_t n) { return uint32_t(n == 16 ? 4 : 0x40 + (n - 16)); };  // reply byte n
  auto field = [&](size_t off) { return devlib::get_le32(&rec[off]); };
  EXPECT_EQ(field(0), r(16));
  EXPECT_EQ(field(4), r(17));
  // The record's order is not that of the reply: bytes 24 to 27 land at offsets 8 to 20, ahead of
  // reply bytes 20, 22 and 23.
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(field(8 + 4 * k), r(24 + k));
  EXPECT_EQ(field(24), r(20));
  EXPECT_EQ(field(28), r(22));
  EXPECT_EQ(field(32), r(23));
  for (size_t k = 0; k < 4; ++k) {
    // Each text is eight reply bytes plus a terminator, hence a stride of 9 in the record against
    // 8 in the reply. Text 1 starts at record offset 45 and reply byte 36.
    for (size_t j = 0; j < 8; ++j) EXPECT_EQ(rec[36 + 9 * k + j], r(28 + 8 * k + j));
    EXPECT_EQ(rec[36 + 9 * k + 8], 0) << "text " << k << " is terminated";
  }
  auto log = conn.sim().log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(summary(log[0]), "E1 04 01");
  if (!conn.lan()) {
    EXPECT_FALSE(conn.sim().dtr());
  }
}

TEST_P(CommandTest, RequestsWithoutReplyAreLoggedAndTheLineDropped) {
  Connection conn(GetParam(), 2);
  ASSERT_TRUE(conn.lib().ok());
  // slot_byte is what the serial request carries as its slot: -1 goes out as 255, other numbers
  // unchanged. want is the text summary() makes from the request code and message bytes 16 and 17.
  struct Case {
    const char* fn;
    int32_t a, b;
    bool serial_only;
    int slot_byte;
    const char* want;
  } cases[] = {
      {"KobReset", 2, 0, false, 2, "FB 00 00"},
      {"ExecDiag", -1, 3, true, 255, "E2 FF 03"},
      {"ExecDiag", 2, 1, true, 2, "E2 02 01"},
      {"InitTbl", -1, 0, true, 255, "E3 FF 00"},
  };
  for (auto& c : cases) {
    if (c.serial_only && conn.lan()) continue;
    SCOPED_TRACE(c.fn);
    conn.sim().clear_log();
    // ExecDiag takes two arguments and the others one, so the function pointer type has to be
    // picked per case; b is unused for the one-argument exports.
    int32_t rc = std::string(c.fn) == "ExecDiag" ? conn.lib().fn<FnII>(c.fn)(c.a, c.b) : conn.lib().fn<FnI>(c.fn)(c.a);
    EXPECT_EQ(rc, 0);
    // A return code of 0 only says that the request went out. With no reply to wait for, the
    // simulator may log it a little later.
    ASSERT_TRUE(conn.sim().wait_for_log(1));
    auto log = conn.sim().log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(summary(log[0]), c.want);
    if (!conn.lan()) {
      EXPECT_EQ(log[0].slot, c.slot_byte);
      EXPECT_FALSE(conn.sim().dtr());
    }
  }
  if (!conn.lan()) {
    // Slot 15 is out of range for these exports and so is -2, while -1 was accepted above as a
    // slot of its own.
    EXPECT_EQ(conn.lib().fn<FnI>("InitTbl")(15), 9860);
    EXPECT_EQ(conn.lib().fn<FnII>("ExecDiag")(-2, 1), 9360);
  }
  EXPECT_EQ(conn.lib().fn<FnI>("KobReset")(15), 7860);
}

TEST_P(CommandTest, LoopbackFindsThePeerInTheNacTable) {
  if (GetParam()) GTEST_SKIP() << "the loopback test is a serial-line export";
  Connection conn(false, 5);
  ASSERT_TRUE(conn.lib().ok());
  // The device's own address bytes sit at 3000:0019. The network goes into entry 4 of the table at
  // 1B50, whose entries are three bytes long, hence the offset 3 * 4.
  auto& mem = conn.sim().memory(5);
  const std::vector<uint8_t> mac = {1, 2, 3, 4, 5, 6};
  mem.write(0x3000, 0x0019, mac);
  mem.write(0x3000, 0x1B50 + 3 * 4, std::vector<uint8_t>{192, 168, 6});
  // ExecLoopback expects the caller to hold the line, so StartCom comes before it and EndCom only
  // at the end of the test.
  conn.start_line();
  uint8_t got[6] = {};
  const int32_t peer[4] = {192, 168, 6, 33};
  conn.sim().clear_log();
  ASSERT_EQ(conn.lib().raw<Loop>("ExecLoopback")(5, peer, got), 0);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 6), mac);
  EXPECT_EQ(summaries(conn.sim().log()).back(), "F7 04 21");

  const int32_t stranger[4] = {192, 168, 7, 1};
  conn.sim().clear_log();
  // Network 192.168.7 has no table entry, so the lookup fails with 12370 before a test request is
  // sent. Table reads may still appear in the log, which is why only F7 is ruled out.
  EXPECT_EQ(conn.lib().raw<Loop>("ExecLoopback")(5, stranger, got), 12370);
  for (auto& s : summaries(conn.sim().log())) EXPECT_NE(s.substr(0, 2), "F7");

  // A SetLoopback whose reads fail leaves nothing to repeat: no test goes out.
  conn.sim().inject({devsim::Fault::kStatus, 0x21, 0xF2});
  EXPECT_EQ(conn.lib().raw<Loop>("SetLoopback")(5, peer, got), 12000 + 0x21);
  conn.sim().clear_log();
  EXPECT_EQ(conn.lib().raw<Fn0>("ExecLoopback2")(), 12370);
  EXPECT_TRUE(conn.sim().log().empty());
  conn.sim().clear_log();
  // SetLoopback does the reads and keeps the resolved peer inside the library; ExecLoopback2 takes
  // no arguments and depends on that state. The last two log entries show that one SetLoopback
  // serves repeated calls.
  ASSERT_EQ(conn.lib().raw<Loop>("SetLoopback")(5, peer, got), 0);
  EXPECT_EQ(conn.sim().log().size(), 2u) << "reads only";
  ASSERT_EQ(conn.lib().raw<Fn0>("ExecLoopback2")(), 0);
  ASSERT_EQ(conn.lib().raw<Fn0>("ExecLoopback2")(), 0);
  auto s = summaries(conn.sim().log());
  EXPECT_EQ(std::vector<std::string>(s.end() - 2, s.end()), (std::vector<std::string>{"F7 04 21", "F7 04 21"}));
  conn.end_line();
}

TEST_P(CommandTest, ProtocolClassAndExtensionAreaAnswer) {
  Connection conn(GetParam(), 6);
  ASSERT_TRUE(conn.lib().ok());
  auto& mem = conn.sim().memory(6);
  // These three bytes in the area at F000 are the input for GetProtocol. The answer variable
  // starts at -1, so the expected 0 must have been written by the call.
  mem.set(0x3000, 0xF000 + 14, 1);
  mem.set(0x3000, 0xF000 + 190, 0x1C);
  mem.set(0x3000, 0xF000 + 109, 2);
  int32_t proto = -1;
  ASSERT_EQ(conn.lib().fn<Ints>("GetProtocol")(6, &proto), 0);
  EXPECT_EQ(proto, 0);

  mem.values["ext_area"] = {0x07};
  conn.start_line();
  // A recognisable starting value shows how much is written: on a little-endian host the answer
  // byte replaces the 0x44 and the upper three bytes must survive.
  int32_t answer = 0x11223344;
  ASSERT_EQ(conn.lib().fn<Ints>("ExtAreaCheck")(6, &answer), 0);
  EXPECT_EQ(uint32_t(answer), 0x11223307u) << "only the first byte is written";
  // A reply that ends before the answer byte is a length error; the
  // variable keeps its value.
  mem.values["ext_area"] = {};
  EXPECT_EQ(conn.lib().fn<Ints>("ExtAreaCheck")(6, &answer), 5380);
  EXPECT_EQ(uint32_t(answer), 0x11223307u);
  conn.end_line();
  auto log = conn.sim().log();
  ASSERT_FALSE(log.empty());
  // The request is a bare 16-byte header without parameters.
  EXPECT_EQ(log.back().message.size(), 16u);
  if (!conn.lan()) {
    EXPECT_EQ(log.back().message[6], 0x00) << "E5 carries 0x00 filler";
  }
}

TEST_P(CommandTest, MemoryDumpPatchAndProgram) {
  Connection conn(GetParam(), 7);
  ASSERT_TRUE(conn.lib().ok());
  const std::vector<uint8_t> data = {9, 8, 7, 6, 5};  // odd: one pad byte on the wire
  conn.sim().clear_log();
  // The count of 5 becomes an inclusive end address: 0x0100 + 5 - 1 = 0x0104, as the summaries
  // below show.
  ASSERT_EQ(conn.lib().fn<MemPatch_t>("MemPatch")(7, 1, 0x3E40, 0x0100, 5, data.data()), 0);
  std::vector<uint8_t> out(5);
  ASSERT_EQ(conn.lib().fn<MemDump_t>("MemDump")(7, 1, 0x3E40, 0x0100, 5, out.data()), 0);
  EXPECT_EQ(out, data);
  auto s = summaries(conn.sim().log());
  EXPECT_EQ(s, (std::vector<std::string>{"F9 m2 3E40:0100-0104", "F2 m2 3E40:0100-0104"})) << "module 1 goes as 2";
  auto log = conn.sim().log();
  // 29 is the 16-byte header, 8 parameter bytes and 5 data bytes; the pad byte is not part of the
  // logged message. The length at bytes 2 and 3 leaves out the first four bytes of the message, so
  // it reads 25.
  EXPECT_EQ(log[0].message.size(), 29u);
  EXPECT_EQ(log[0].message[2] << 8 | log[0].message[3], 25);

  std::vector<uint8_t> prog(2048);
  for (size_t i = 0; i < prog.size(); ++i) prog[i] = uint8_t(i ^ 0x5A);
  conn.start_line();
  ASSERT_EQ(conn.lib().fn<SetProgram_t>("SetProgram")(7, 0xB800, 0, 2048, prog.data()), 0);
  // Written program data is looked up with read_program, while GetProgram below is served from
  // ordinary simulator memory. The two directions are therefore checked with separate data and
  // segments, not as one round trip.
  EXPECT_EQ(conn.sim().memory(7).read_program(0xB800, 0, 2048), prog);
  conn.sim().memory(7).write(0x4000, 0, prog);
  std::vector<uint8_t> back(2048);
  ASSERT_EQ(conn.lib().fn<GetProgram_t>("GetProgram")(7, 0x4000, 0, 2048, back.data()), 0);
  EXPECT_EQ(back, prog);
  conn.end_line();
}

TEST_P(CommandTest, ArgumentErrorsSendNothing) {
  Connection conn(GetParam(), 1);
  ASSERT_TRUE(conn.lib().ok());
  std::vector<uint8_t> buf(8192);
  // The log is cleared once here and checked once at the end, so a request sent by any of the
  // calls in between fails the test. No line is held either: the argument codes must come first
  // even for exports that otherwise need StartCom.
  conn.sim().clear_log();
  const auto& lib = conn.lib();
  // The last digits name the argument at fault: 60 the slot, 61 the clear mode, 63 the count and
  // 64 the module. They are added to a base per export, so a bad slot gives 2860 from GetKobTime
  // and 10360 from GetStatus.
  EXPECT_EQ(lib.fn<MemPatch_t>("MemPatch")(1, 3, 0, 0, 1, buf.data()), 6864);
  // 2048 is the largest count for a patch, dump or program block, so 2049 is the first value
  // refused; a negative count gets the same code.
  EXPECT_EQ(lib.fn<MemPatch_t>("MemPatch")(1, 0, 0, 0, 2049, buf.data()), 6863);
  EXPECT_EQ(lib.fn<MemDump_t>("MemDump")(1, 0, 0, 0, 2049, buf.data()), 6363);
  EXPECT_EQ(lib.fn<MemDump_t>("MemDump")(1, 0, 0, 0, -1, buf.data()), 6363);
  EXPECT_EQ(lib.fn<SetProgram_t>("SetProgram")(1, 0, 0, 2049, buf.data()), 5363);
  EXPECT_EQ(lib.fn<GetProgram_t>("GetProgram")(1, 0, 0, 2049, buf.data()), 5863);
  EXPECT_EQ(lib.fn<GetProgram_t>("GetProgram")(15, 0, 0, 16, buf.data()), 5860);
  EXPECT_EQ(lib.fn<FnII>("FRomClear")(1, 2), 861);
  EXPECT_EQ(lib.fn<FnII>("FRomClear")(15, 0), 860);
  // Mode 1 exists only on the serial line; the LAN library refuses it like the unknown mode 2.
  if (conn.lan()) {
    EXPECT_EQ(lib.fn<FnII>("FRomClear")(1, 1), 861);
  } else {
    EXPECT_EQ(lib.raw<MemSDump_t>("MemSDump")(1, 0, 0, 4097, buf.data()), 7363);
  }
  int32_t t[3], d[3];
  EXPECT_EQ(lib.fn<GetKobTime_t>("GetKobTime")(15, t, d), 2860);
  EXPECT_EQ(lib.fn<SetKobTime_t>("SetKobTime")(-2, t, d), 2360);
  EXPECT_EQ(lib.fn<Bytes>("GetStatus")(15, buf.data()), 10360);
  EXPECT_EQ(lib.fn<Bytes>("GetNacTbl")(15, buf.data()), 8360);
  EXPECT_EQ(lib.fn<Bytes>("GetActTbl")(15, buf.data()), 8860);
  int32_t v = 0;
  EXPECT_EQ(lib.fn<Ints>("GetProtocol")(15, &v), 10860);
  EXPECT_EQ(lib.fn<Ints>("ExtAreaCheck")(15, &v), 5360);
  EXPECT_TRUE(conn.sim().log().empty());
}

TEST_P(CommandTest, FlashClear) {
  Connection conn(GetParam(), 2);
  ASSERT_TRUE(conn.lib().ok());
  conn.start_line();
  for (int32_t mode : {0, 1}) {
    if (mode == 1 && conn.lan()) continue;
    conn.sim().clear_log();
    ASSERT_EQ(conn.lib().fn<FnII>("FRomClear")(2, mode), 0);
    auto log = conn.sim().log();
    ASSERT_EQ(log.size(), 1u);
    // Byte 16 carries the mode, sent as 0x82 for mode 1. The LAN request has six parameter bytes
    // after the header, the serial one two.
    EXPECT_EQ(log[0].message[16], mode == 1 ? 0x82 : 0x00);
    EXPECT_EQ(log[0].message.size(), conn.lan() ? 22u : 18u);
  }
  conn.end_line();
}

TEST_P(CommandTest, TablesAreCopiedFromEntryOne) {
  Connection conn(GetParam(), 3);
  ASSERT_TRUE(conn.lib().ok());
  auto& mem = conn.sim().memory(3);
  // 768 bytes are 256 entries of three bytes. Entry 0 is not handed to the caller, which leaves
  // 255 entries or 765 bytes.
  std::vector<uint8_t> area(768);
  for (size_t i = 0; i < area.size(); ++i) area[i] = uint8_t(i);
  mem.write(0x3000, 0x1B50, area);
  // The second table is the first one reversed, so reading the wrong table is noticed: nac starts
  // with 0x03 and act with 0xFC.
  mem.write(0x3000, 0x0C50, std::vector<uint8_t>(area.rbegin(), area.rend()));
  std::vector<uint8_t> nac(765), act(765);
  ASSERT_EQ(conn.lib().fn<Bytes>("GetNacTbl")(3, nac.data()), 0);
  ASSERT_EQ(conn.lib().fn<Bytes>("GetActTbl")(3, act.data()), 0);
  EXPECT_EQ(nac, std::vector<uint8_t>(area.begin() + 3, area.end()));
  EXPECT_EQ(act, std::vector<uint8_t>(area.rbegin() + 3, area.rend()));
  if (conn.lan()) {
    // The device supplies only 528 bytes and the rest of the 4080-byte buffer must be zeroed. The
    // 0xEE fill would show through if the call left the tail alone.
    std::vector<uint8_t> gwt(4080, 0xEE);
    mem.write(0x3000, 0x1E50, std::vector<uint8_t>(528, 0x42));
    ASSERT_EQ(conn.lib().raw<LGetGwtTbl_t>("LGetGwtTbl")(3, gwt.data()), 0);
    std::vector<uint8_t> want(4080, 0);
    std::fill(want.begin(), want.begin() + 528, 0x42);
    EXPECT_EQ(gwt, want);

    // 16384 bytes are eight pages of 2048 from 3000:5000 on. Each page has its own value, so
    // sampling one byte per page proves their order.
    std::vector<uint8_t> dump(16384);
    for (int k = 0; k < 8; ++k)
      mem.write(0x3000, uint16_t(0x5000 + 0x800 * k), std::vector<uint8_t>(2048, uint8_t(k + 1)));
    ASSERT_EQ(conn.lib().raw<LGetErrorLogMemDump_t>("LGetErrorLogMemDump")(dump.data()), 0);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(dump[2048 * k + 17], k + 1);
  }
}

TEST_P(CommandTest, StorageDumpRunsToTheEndMarker) {
  if (GetParam()) GTEST_SKIP() << "the storage dump is a serial-line export";
  Connection conn(false, 4);
  ASSERT_TRUE(conn.lib().ok());
  auto& mem = conn.sim().memory(4);
  // The stored data is compressed with 0x1B as escape. 0x41 is copied; 1B 1B stands for one
  // literal 0x1B; 1B 81 02 20 repeats 0x20, with the low 12 bits of 0x8102 as count: 0x102 = 258
  // copies. They fill output bytes 2 to 259, so byte 260 is the first zero.
  mem.write(0xB670, 0, std::vector<uint8_t>{0x41, 0x1B, 0x1B, 0x1B, 0x81, 0x02, 0x20});
  // A hostile segment: every four bytes ask for 4,095 copies.
  std::vector<uint8_t> hostile;
  while (hostile.size() < 3596) hostile.insert(hostile.end(), {0x1B, 0x8F, 0xFF, 0x77});
  mem.write(0xB6F0, 0, hostile);
  conn.start_line();
  std::vector<std::vector<uint8_t>> pages;
  int32_t rc = 0;
  // A step of 0x80 in the segment is 0x800 bytes, the same 2048 as the count, so successive pages
  // join. Return code 0 means more follows, -1 marks the last page, and that page's data still
  // counts.
  for (int32_t seg = 0xB670; rc == 0 && seg <= 0xFFFF; seg += 0x80) {
    std::vector<uint8_t> out(4096 + 64, 0xEE);
    rc = conn.lib().raw<MemSDump_t>("MemSDump")(4, seg, 0, 2048, out.data());
    ASSERT_GE(rc, -1) << std::hex << seg;
    for (size_t i = 2048; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "written past count";
    out.resize(2048);
    pages.push_back(out);
  }
  EXPECT_EQ(rc, -1);
  ASSERT_EQ(pages.size(), 4u);  // B670, B6F0, B770, B7F0
  EXPECT_EQ(pages[0][0], 0x41);
  EXPECT_EQ(pages[0][1], 0x1B);
  EXPECT_EQ(pages[0][259], 0x20);
  EXPECT_EQ(pages[0][260], 0x00);
  // The 899 groups would expand to over 3.6 million bytes; output has to stop at the requested
  // count.
  EXPECT_EQ(pages[1], std::vector<uint8_t>(2048, 0x77));

  // A count above 3,596 reads 3,596 bytes and copies 3,596.
  conn.sim().clear_log();
  std::vector<uint8_t> big(4096, 0xEE);
  ASSERT_EQ(conn.lib().raw<MemSDump_t>("MemSDump")(4, 0xB670, 0, 4000, big.data()), 0);
  // 3,596 is 0x0E0C, so the inclusive end address of the read is 0E0B.
  EXPECT_EQ(summaries(conn.sim().log()), (std::vector<std::string>{"F2 m0 B670:0000-0E0B"}));
  EXPECT_EQ(big[3595], 0x00);
  EXPECT_EQ(big[3596], 0xEE);
  conn.end_line();
}

// Replies the simulator mangles: every export returns a failure code (or
// skips the stale reply) and never reads or writes outside its buffers.
TEST_P(CommandTest, HostileRepliesBecomeErrors) {
  struct Case {
    const char* name;
    devsim::Fault fault;
    bool ok_after;  // the export still succeeds (stale reply skipped, noise)
  } cases[] = {
      {"wrong_count", devsim::Fault::kWrongCount, false},
      {"oversize", devsim::Fault::kOversize, false},
      {"status_bad_check", devsim::Fault::kStatusBadCheck, false},
      {"bad_check", devsim::Fault::kBadCheck, false},
      {"stale_first", devsim::Fault::kStaleFirst, true},
      {"short_then_silence", devsim::Fault::kShortThenSilence, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new connection per case keeps a fault or a half-read reply of one case from reaching the
    // next.
    Connection conn(GetParam(), 2);
    ASSERT_TRUE(conn.lib().ok());
    conn.sim().memory(2).write(0x3000, 0x0005, std::vector<uint8_t>{0x25, 0x12, 0x31, 0x23, 0x59, 0x58});
    std::vector<uint8_t> rec(6712);
    int32_t t[3] = {}, d[3] = {};
    std::vector<uint8_t> status(72);
    // (a reply cut short is waited out to the time-out: shortened for it)
    std::optional<devsim::ShortTimeouts> quick;
    if (c.fault == devsim::Fault::kShortThenSilence) quick.emplace();

    // The last value is the request code the fault applies to: F2 for the memory read behind
    // GetKobTime, E1 for GetStatus.
    conn.sim().inject({c.fault, 0x21, 0xF2});
    int32_t rc = conn.lib().fn<GetKobTime_t>("GetKobTime")(2, t, d);
    if (c.ok_after) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(d[0], 25);
    } else {
      // Failure codes lie in the export's own range, which for GetKobTime starts at 2500. The
      // exact code depends on the fault, so only the range is checked.
      EXPECT_GT(rc, 2500);
      EXPECT_LT(rc, 3000);
    }

    if (c.fault != devsim::Fault::kWrongCount) {  // a memory-read fault
      conn.sim().inject({c.fault, 0x21, 0xE1});
      rc = conn.lib().fn<Bytes>("GetStatus")(2, status.data());
      if (c.ok_after) {
        EXPECT_EQ(rc, 0);
      } else {
        EXPECT_GT(rc, 10000);
      }
    }

    if (c.fault == devsim::Fault::kShortThenSilence) continue;  // each wait costs a time-out
    conn.sim().inject({c.fault, 0x21, 0xF2});
    rc = conn.lib().fn<GetNetData_t>("GetNetData")(2, 0, rec.data());
    if (c.ok_after) {
      EXPECT_EQ(rc, 0);
    } else {
      EXPECT_GT(rc, 11500);
    }
    if (!conn.lan()) {
      EXPECT_FALSE(conn.sim().dtr());
    }
  }
}

TEST_P(CommandTest, FailureMidwayReturnsTheStatusAndDropsTheLine) {
  Connection conn(GetParam(), 3);
  ASSERT_TRUE(conn.lib().ok());
  std::vector<uint8_t> rec(6712, 0);
  rec[16] = 1;  // LA
  // SetNetData starts with F9 writes, so the fault meets it while configuring the device. The
  // device status is added to the export's base: 0x33 is 51, giving 11051.
  conn.sim().inject({devsim::Fault::kStatus, 0x33, 0xF9});
  EXPECT_EQ(conn.lib().fn<SetNetData_t>("SetNetData")(3, 0, 0, rec.data()), 11000 + 0x33);
  if (!conn.lan()) {
    EXPECT_FALSE(conn.sim().dtr());
  }
}

// The name generator makes results end in Serial or Lan instead of 0 or 1. Tests of serial-only
// exports skip themselves under Lan.
INSTANTIATE_TEST_SUITE_P(Links, CommandTest, testing::Values(false, true),
                         [](const auto& tpi) { return tpi.param ? "Lan" : "Serial"; });

}  // namespace

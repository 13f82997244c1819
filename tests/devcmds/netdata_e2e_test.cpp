// Network data and setup blocks over both links against the simulator.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "brevik.h"
#include "devlib/common/netdata.h"
#include "tonmar.h"
#include "tests/devcmds/e2e_fixture.h"
#include "tests/devcmds/record_fixture.h"

using namespace devlib;
using namespace devcmds_test;

namespace {

using GetNet = GetNetData_t;
using GetNetX = GetNetDataX25A_t;
using SetNet = SetNetData_t;
using SetNetX = SetNetDataX25A_t;

// The four setup-block exports by family name (the two directions differ in
// the constness of the record).
int32_t com_data(const Library& lib, const std::string& name, int32_t slot, int32_t block, int32_t flag,
                 uint8_t* image, uint8_t* rec) {
  // Names come without the LAN prefix, which fn adds. A name that matches none of the three
  // comparisons ends up as SetComDataX25A, so a misspelt one would call a writing export. flag is
  // passed on unchanged; its accepted values differ between the plain and the X25A exports.
  if (name == "GetComData") return lib.fn<GetComData_t>(name)(slot, block, flag, image, rec);
  if (name == "SetComData") return lib.fn<SetComData_t>(name)(slot, block, flag, image, rec);
  if (name == "GetComDataX25A") return lib.fn<GetComDataX25A_t>(name)(slot, block, flag, image, rec);
  return lib.fn<SetComDataX25A_t>(name)(slot, block, flag, image, rec);
}

// Placed at 3000:0019 in simulator memory. SetNetData reads it from there and stores it in the
// caller's record.
const uint8_t kMac[6] = {0x00, 0x80, 0x45, 0x12, 0x34, 0x56};

// Fields every case carries besides its destinations.
Record base_record(int32_t la = 1) {
  // Both ports have unequal bytes, 10000 being 0x2710 and 20001 being 0x4E21, so a swapped byte
  // order is noticed. Routes 0 and 31 are the first and last of the 32 that are sent. The record
  // is returned by value, and each case changes its own copy.
  Record r;
  r.own({10, 1, 1, 1}, la).ports(10000, 20001).mask({255, 255, 255, 0});
  r.route(0, {172, 20, 0, 0}, {10, 1, 1, 254}, {255, 255, 0, 0});
  r.route(31, {172, 21, 0, 0}, {10, 1, 1, 253}, {255, 255, 255, 0});
  r.byte(cb::TCP_DOUITSU, 0x83).byte(cb::TCP_BETSU, 0x05).byte(cb::TCP_RETRY_SU, 7).byte(cb::ARP_TABLE, 1);
  r.byte(cb::WINDOWS_FLOW, 2).byte(cb::WINDOWS_SIZE, 0x00).byte(cb::WINDOWS_SIZE + 1, 0x10);
  r.byte(cb::R_REQ_RETRY, 3).byte(cb::ARP_TABLE_SEND_NG, 1);
  return r;
}

// One configuration with its expected results. rec is what the caller passes and want what a later
// read must return; they differ where the library drops, packs or repeats destinations. f0 is
// written as the serial library sends it, and expected_sequence adapts it for the LAN.
struct NetCase {
  std::string name;
  int slot;
  int32_t x25, differ;
  Record rec;
  Record want;  // after the read, with MAC_ADR from the device
  std::vector<std::string> f0;  // F0 requests as logged
  std::vector<std::string> channel_bytes;  // serial / LAN differ only in the X.25 case
  std::vector<std::string> channel_bytes_lan;
};

Record with_mac(Record r) {
  // The parameter is a copy, so the record the case will send keeps its empty MAC_ADR and the test
  // can tell that the library filled it in.
  std::memcpy(r.data() + cb::MAC_ADR, kMac, 6);
  return r;
}

std::vector<NetCase> net_cases() {
  std::vector<NetCase> v;
  // One byte per channel, at offset 5 of each 0x400-byte block from F000 on.
  const std::vector<std::string> same = {"F9 m2 3000:F005-F005", "F9 m2 3000:F405-F405", "F9 m2 3000:F805-F805",
                                         "F9 m2 3000:FC05-FC05"};
  {
    // Four equal destinations with differ at 0 collapse into a single table entry, number 5. Own
    // network 10.1.1 has index 1, so 10.2.2 gets index 2 and the request is 5=2,9,3: network
    // index, last octet and the value 3.
    Record r = base_record();
    for (size_t i = 0; i < 4; ++i) r.dest(i, {10, 2, 2, 9}, 3);
    Record w = r;
    w.dest(4, {10, 2, 2, 9}, 3);  // entry 5 reads back into DEST[4] as well
    v.push_back({"same_destinations", 2, 0, 0, r, with_mac(w),
                 {"F0 03 n=2", "F0 05 n=65281", "F0 06 n=32", "F0 11 5=2,9,3"}, same, same});
  }
  {
    // Numbering starts at the record's LA of 3: own network 10.1.1 is 3, 10.2.2 becomes 4 and
    // 10.3.3 becomes 5. DEST[2] lies in the own network and uses 3, and DEST[3] reuses 4, so four
    // destinations need only three networks. DEST[i] goes to table entry i + 1.
    Record r = base_record(3);
    r.dest(0, {10, 2, 2, 9}, 3).dest(1, {10, 3, 3, 8}, 1).dest(2, {10, 1, 1, 7}, 2).dest(3, {10, 2, 2, 6}, 4);
    std::vector<std::string> bytes = {"F9 m2 3000:F005-F005", "F9 m2 3000:F405-F405", "F9 m2 3000:F805-F805",
                                      "F9 m2 3000:FC05-FC05"};
    v.push_back({"different_destinations_own_network_la3", 2, 0, 1, r, with_mac(r),
                 {"F0 03 n=3", "F0 05 n=65281", "F0 06 n=32", "F0 11 1=4,9,3", "F0 11 2=5,8,1", "F0 11 3=3,7,2",
                  "F0 11 4=4,6,4"},
                 bytes, bytes});
  }
  {
    // The monitoring device adds its network 172.16.0 to the list, which makes three, but it gets
    // no F0 11 entry of its own.
    Record r = base_record();
    r.dest(0, {10, 2, 2, 9}, 3).monitor({172, 16, 0, 5});
    std::vector<std::string> bytes = {"F9 m2 3000:F005-F005", "F9 m2 3000:F405-F405", "F9 m2 3000:F805-F805",
                                      "F9 m2 3000:FC05-FC05"};
    v.push_back({"slot0_with_monitoring_device", 0, 0, 1, r, with_mac(r),
                 {"F0 03 n=3", "F0 05 n=65281", "F0 06 n=32", "F0 11 1=2,9,3"}, bytes, bytes});
  }
  {
    // With x25 set, the repeated DEST[1] is dropped and DEST[2] moves up into entry 2. The
    // monitoring device is in the own network here, so the count stays at three.
    Record r = base_record();
    r.dest(0, {10, 2, 2, 9}, 3).dest(1, {10, 2, 2, 9}, 3).dest(2, {10, 4, 4, 4}, 1).monitor({10, 1, 1, 200});
    // Built afresh instead of copied from r, because DEST[2] must be empty once the packed list is
    // read back.
    Record w = base_record();
    w.dest(0, {10, 2, 2, 9}, 3).dest(1, {10, 4, 4, 4}, 1).monitor({10, 1, 1, 200});
    v.push_back({"x25_layout_packed", 3, 1, 0, r, with_mac(w),
                 {"F0 03 n=3", "F0 05 n=65281", "F0 06 n=32", "F0 11 1=2,9,3", "F0 11 2=3,4,1"},
                 {}, {"F9 m2 3000:F005-F005"}});
  }
  return v;
}

std::vector<std::string> expected_sequence(const NetCase& c, bool lan) {
  // The first eight writes cover 0650 to 2E4F without a gap and clear it. They have to precede the
  // F0 requests: the tables at 0C50 and 1B50, which those requests fill, lie inside that range and
  // would be wiped again.
  std::vector<std::string> s = {"F9 m0 3000:0650-0C4F", "F9 m0 3000:0C50-0F4F", "F9 m0 3000:0F50-134F",
                                "F9 m0 3000:1350-174F", "F9 m0 3000:1750-1B4F", "F9 m0 3000:1B50-1E4F",
                                "F9 m0 3000:1E50-264F", "F9 m0 3000:2650-2E4F", "F9 m0 3000:0648-0649",
                                "F9 m0 3000:064C-064D", "F9 m0 3000:064E-064F"};
  // Taken by value because the text may be replaced. summary() joins bytes 18 and 19 into n; the
  // serial filler 0xFF before the 1 gives 0xFF01 = 65281, while the LAN filler 0x00 gives 1.
  for (std::string f : c.f0) {
    if (lan && f == "F0 05 n=65281") f = "F0 05 n=1";
    s.push_back(f);
  }
  // The channel bytes come after the tables and before the closing writes, among which is the one
  // read of the device's address.
  for (auto& b : lan ? c.channel_bytes_lan : c.channel_bytes) s.push_back(b);
  for (const char* t : {"F9 m0 3000:0650-0651", "F2 m0 3000:0019-001E", "F9 m0 3000:39C0-39C0",
                        "F9 m0 3000:39C1-39C1", "F9 m0 3000:39C2-39C2", "F9 m0 3000:2EF8-2EF8",
                        "F9 m0 3000:2EF9-2EF9", "F9 m0 3000:2EFA-2EFB", "F9 m0 3000:2EF7-2EF7",
                        "F9 m0 3000:2EF6-2EF6"})
    s.push_back(t);
  return s;
}

// The parameter chooses the link as in the command tests: false for serial, true for LAN. A
// typical test prepares simulator memory, calls a Set or Get export and compares the logged
// requests as summary strings, then the record or the memory byte for byte.
class NetDataTest : public testing::TestWithParam<bool> {};

TEST_P(NetDataTest, RecordsRoundTripWithTheSpecifiedRequests) {
  for (const NetCase& c : net_cases()) {
    SCOPED_TRACE(c.name);
    Connection conn(GetParam(), c.slot);
    ASSERT_TRUE(conn.lib().ok());
    // Must be in place before the write, which reads these six bytes into the record.
    conn.sim().memory(c.slot).write(0x3000, 0x0019, kMac);
    // Leftovers from an earlier configuration must be cleared by the write.
    conn.sim().memory(c.slot).write(0x3000, 0x0C50 + 3 * 9, std::vector<uint8_t>{7, 7, 7});
    conn.sim().clear_log();

    // SetNetData changes the record it is given, so the case's own record is copied first.
    Record rec = c.rec;
    ASSERT_EQ(conn.lib().fn<SetNet>("SetNetData")(c.slot, c.x25, c.differ, rec.data()), 0);
    EXPECT_EQ(0, std::memcmp(rec.data() + cb::MAC_ADR, kMac, 6)) << "MAC_ADR comes from the device";
    // Compared before GetNetData runs, since its reads would be appended to the same log.
    EXPECT_EQ(summaries(conn.sim().log()), expected_sequence(c, conn.lan()));
    if (!conn.lan()) {
      EXPECT_FALSE(conn.sim().dtr());
    }

    // Starts from an empty record, so whatever matches want has come from the device or from the
    // library.
    Record got;
    ASSERT_EQ(conn.lib().fn<GetNet>("GetNetData")(c.slot, c.x25, got.data()), 0);
    EXPECT_EQ(got.bytes(), c.want.bytes());
  }
}

TEST_P(NetDataTest, WireBytesOfTheNetworkRequests) {
  Connection conn(GetParam(), 1);
  ASSERT_TRUE(conn.lib().ok());
  // An LA of 4 makes table indexes differ from positions: the own network is 4 and the first new
  // one 5.
  Record rec = base_record(4);
  rec.dest(0, {10, 2, 2, 9}, 3);
  conn.sim().clear_log();
  ASSERT_EQ(conn.lib().fn<SetNet>("SetNetData")(1, 0, 1, rec.data()), 0);
  std::vector<std::vector<uint8_t>> f0;
  // Memory writes are left out; the four F0 requests remain in sending order: networks, mask,
  // routes and one destination.
  for (auto& e : conn.sim().log())
    if (e.code == 0xF0) f0.push_back(e.message);
  ASSERT_EQ(f0.size(), 4u);
  const uint8_t fill = conn.lan() ? 0x00 : 0xFF;
  // NAC list: (LA, own network), (LA + 1, new network).
  std::vector<uint8_t> nac = {0x80, 0xB1, 0x00, 0x18, 0xF0, 0x00, fill, fill, fill, fill, fill, fill, fill, fill,
                              fill, fill, 0x03, 0x01, 0x00, 0x02, 4, 10, 1, 1, 5, 10, 2, 2};
  EXPECT_EQ(f0[0], nac);
  // In this request byte 18 is filler and only byte 19 carries the 1, unlike the network list,
  // where both bytes form the count.
  EXPECT_EQ(f0[1][18], conn.lan() ? 0x00 : 0xFF);
  EXPECT_EQ(f0[1][19], 0x01);
  EXPECT_EQ(std::vector<uint8_t>(f0[1].begin() + 20, f0[1].end()), (std::vector<uint8_t>{255, 255, 255, 0}));
  // 20 bytes precede the routes and 32 routes take 16 bytes each: 20 + 512 = 532. Unused routes
  // are sent too, so the size does not depend on how many are set.
  EXPECT_EQ(f0[2].size(), 532u);
  EXPECT_EQ(f0[2][2] << 8 | f0[2][3], 528);
  // The first route is destination, gateway and mask, four bytes each, followed by four more
  // bytes.
  EXPECT_EQ(std::vector<uint8_t>(f0[2].begin() + 20, f0[2].begin() + 36),
            (std::vector<uint8_t>{172, 20, 0, 0, 10, 1, 1, 254, 255, 255, 0, 0, 0, 0, 1, 1}));
  // One ACT entry: Brevik marks [8..9] 01 01, Tonmar's class byte is 0xB0.
  const auto& act = f0[3];
  ASSERT_EQ(act.size(), 24u);
  EXPECT_EQ(act[0], conn.lan() ? 0xB0 : 0x80);
  EXPECT_EQ(act[8], conn.lan() ? 0x00 : 0x01);
  EXPECT_EQ(act[9], conn.lan() ? 0x00 : 0x01);
  // The last four bytes are table entry 1, network index 5, last octet 9 and the value 3; index 5
  // is LA 4 plus one.
  EXPECT_EQ(std::vector<uint8_t>(act.begin() + 16, act.end()),
            (std::vector<uint8_t>{0x11, 0x01, 0x00, 0x01, 1, 5, 9, 3}));
  // Ports low byte first on the device.
  EXPECT_EQ(conn.sim().memory(1).read(0x3000, 0x064C, 4), (std::vector<uint8_t>{0x10, 0x27, 0x21, 0x4E}));
}

TEST_P(NetDataTest, RejectedRecordLeavesTheDeviceUntouched) {
  Connection conn(GetParam(), 2);
  ASSERT_TRUE(conn.lib().ok());
  auto& mem = conn.sim().memory(2);
  // A nonzero network in the table makes an early clear visible, since an all-zero area would look
  // the same afterwards.
  mem.write(0x3000, 0x1B50 + 3, std::vector<uint8_t>{10, 9, 9});
  // The snapshot spans 0648 to 2E4F: the LA, the ports and the whole range that a successful write
  // clears first.
  const auto before = mem.read(0x3000, 0x0648, 0x2E50 - 0x0648);

  Record crowded = base_record(2);
  // Splitting i into i / 200 and i % 200 gives each destination a network of its own, more than
  // the table can take behind an LA of 2.
  for (size_t i = 0; i < kDestEntries; ++i) crowded.dest(i, {11, int32_t(i / 200), int32_t(i % 200), 1}, 1);
  Record bad_monitor = base_record();
  // 300 does not fit in an address byte, so no network can be formed for the monitoring device.
  bad_monitor.monitor({10, 300, 1, 1});
  struct Case {
    const char* name;
    Record rec;
    int32_t want;
  } cases[] = {{"too_many_networks", crowded, 12870}, {"monitoring_network_missing", bad_monitor, 11370}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    conn.sim().clear_log();
    // The whole record has to be checked before the first request, because the sequence opens with
    // clearing writes. Both exports must give the same code.
    EXPECT_EQ(conn.lib().fn<SetNet>("SetNetData")(2, 0, 1, c.rec.data()), c.want);
    EXPECT_EQ(conn.lib().fn<SetNetX>("SetNetDataX25A")(2, 5, 4, c.rec.data()), c.want);
    EXPECT_TRUE(conn.sim().log().empty());
    EXPECT_EQ(mem.read(0x3000, 0x0648, 0x2E50 - 0x0648), before);
  }
}

TEST_P(NetDataTest, DeviceLaZeroReadsAsOne) {
  Connection conn(GetParam(), 4);
  ASSERT_TRUE(conn.lib().ok());
  auto& mem = conn.sim().memory(4);
  // The byte at 0648 is the LA and the one at 0649 the last octet of the own address. With LA 0
  // treated as 1, the network comes from table entry 1 at 1B50 + 3, so the address reads
  // 192.168.3.42.
  mem.write(0x3000, 0x0648, std::vector<uint8_t>{0, 42});
  mem.write(0x3000, 0x1B50 + 3, std::vector<uint8_t>{192, 168, 3});
  Record got;
  conn.sim().clear_log();
  ASSERT_EQ(conn.lib().fn<GetNet>("GetNetData")(4, 0, got.data()), 0);
  EXPECT_EQ(cb_get(got.data(), cb::LA), 1);
  // Each library reads the areas in its own order.
  std::vector<std::string> reads = {"F2 m0 3000:0648-0649", "F2 m0 3000:0019-001E", "F2 m0 3000:0C50-0F4F",
                                    "F2 m0 3000:1B50-1E4F", "F2 m0 3000:1E50-205F", "F2 m0 3000:0650-0651",
                                    "F2 m0 3000:064C-064D", "F2 m0 3000:064E-064F"};
  // The LAN library fetches the ports right after the LA, the serial one after the tables. The
  // eight single settings that follow have the same order on both.
  if (conn.lan()) {
    reads = {"F2 m0 3000:0648-0649", "F2 m0 3000:064C-064D", "F2 m0 3000:064E-064F", "F2 m0 3000:0019-001E",
             "F2 m0 3000:0C50-0F4F", "F2 m0 3000:1B50-1E4F", "F2 m0 3000:1E50-205F", "F2 m0 3000:0650-0651"};
  }
  for (const char* b : {"39C0-39C0", "39C1-39C1", "39C2-39C2", "2EF8-2EF8", "2EF9-2EF9", "2EFA-2EFB", "2EF7-2EF7",
                        "2EF6-2EF6"})
    reads.push_back(std::string("F2 m0 3000:") + b);
  EXPECT_EQ(summaries(conn.sim().log()), reads);
  EXPECT_EQ(cb_get(got.data(), cb::IP), 192);
  // Each octet takes four bytes in the record, so offset 12 is the fourth one.
  EXPECT_EQ(cb_get(got.data(), cb::IP + 12), 42);
}

TEST_P(NetDataTest, FourChannelBoards) {
  for (int32_t groups : {2, 4}) {
    SCOPED_TRACE(groups);
    Connection conn(GetParam(), 5);
    ASSERT_TRUE(conn.lib().ok());
    conn.sim().memory(5).write(0x3000, 0x0019, kMac);
    Record r = base_record();
    // Each channel owns 16 destinations, so DEST 0, 16 and 33 belong to the first, second and
    // third. The first two are equal yet keep separate entries, 1 and 17.
    r.dest(0, {10, 2, 2, 9}, 3).dest(16, {10, 2, 2, 9}, 3).dest(33, {10, 3, 3, 3}, 1);
    conn.sim().clear_log();
    ASSERT_EQ(conn.lib().fn<SetNetX>("SetNetDataX25A")(5, 5, groups, r.data()), 0);
    // The whole request sequence: the NAC list holds every destination's
    // network, the ACT list only the channel groups asked for, and no
    // channel byte is written.
    NetCase seq;
    seq.f0 = {"F0 03 n=3", "F0 05 n=65281", "F0 06 n=32", "F0 11 1=2,9,3", "F0 11 17=2,9,3"};
    if (groups == 4) seq.f0.push_back("F0 11 34=3,3,1");
    EXPECT_EQ(summaries(conn.sim().log()), expected_sequence(seq, conn.lan()));

    Record got;
    ASSERT_EQ(conn.lib().fn<GetNetX>("GetNetDataX25A")(5, got.data()), 0);
    Record want = with_mac(base_record());
    // With two groups DEST[33] was not sent, so it must read back empty although its network is in
    // the table.
    want.dest(0, {10, 2, 2, 9}, 3).dest(16, {10, 2, 2, 9}, 3);
    if (groups == 4) want.dest(33, {10, 3, 3, 3}, 1);
    EXPECT_EQ(got.bytes(), want.bytes());

    // Channel 3's block names entry 34 in its second record.
    std::vector<uint8_t> block(1024, 0);
    // Byte 767 is the number of records and the records start at 768, six bytes apart. The byte at
    // 768 + 6 belongs to the second record and names entry 34.
    block[767] = 2;
    block[768 + 6] = 34;
    conn.sim().memory(5).write(0x3000, 0xF800, block);
    std::vector<uint8_t> image(1024);
    Record fresh;
    // This depends on the GetNetDataX25A call above: the library fills the fresh record from what
    // it kept of that read. Block 2 is the one at F000 + 2 * 0x400 = F800.
    ASSERT_EQ(com_data(conn.lib(), "GetComDataX25A", 5, 2, 5, image.data(), fresh.data()), 0);
    EXPECT_EQ(image, block);
    EXPECT_EQ(cb_get(fresh.data(), cb::MYPORT), 10000);  // refreshed from the last network read
    // Third channel, second record gives DEST[2 * 16 + 1] = DEST[33]. With two groups entry 34 is
    // empty on the device, so the name leads to no destination.
    if (groups == 4) {
      EXPECT_EQ(cb_get(fresh.data(), cb_dest(33) + 12), 3);
    } else {
      EXPECT_TRUE(cb_dest_empty(fresh.data(), 33));
    }

    // And back: the record's destination of channel 3 position 1 names entry 34.
    image[768 + 6] = 0;
    ASSERT_EQ(com_data(conn.lib(), "SetComDataX25A", 5, 2, 5, image.data(), got.data()), 0);
    EXPECT_EQ(image[768 + 6], groups == 4 ? 34 : 0);
    EXPECT_EQ(conn.sim().memory(5).read(0x3000, 0xF800, 1024), image);
  }
}

// ---- setup blocks ----------------------------------------------------------

TEST_P(NetDataTest, SingleBlocksRoundTrip) {
  Connection conn(GetParam(), 6);
  ASSERT_TRUE(conn.lib().ok());
  std::vector<uint8_t> image(1024);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7);
  conn.sim().clear_log();
  // With flag 0 a single block is moved as it is, and no record is needed. Block 3 starts at F000
  // + 3 * 0x400 = FC00.
  ASSERT_EQ(com_data(conn.lib(), "SetComData", 6, 3, 0, image.data(), nullptr), 0);
  EXPECT_EQ(summaries(conn.sim().log()), (std::vector<std::string>{"F9 m2 3000:FC00-FFFF"}));
  std::vector<uint8_t> back(1024);
  ASSERT_EQ(com_data(conn.lib(), "GetComData", 6, 3, 0, back.data(), nullptr), 0);
  EXPECT_EQ(back, image);
}

TEST_P(NetDataTest, WholeAreaConvertsDestinations) {
  Connection conn(GetParam(), 7);
  ASSERT_TRUE(conn.lib().ok());
  auto& mem = conn.sim().memory(7);
  mem.write(0x3000, 0x1B50 + 3, std::vector<uint8_t>{10, 1, 1, 10, 2, 2});  // NAC 1, 2
  mem.write(0x3000, 0x0C50 + 9, std::vector<uint8_t>{2, 40, 3, 1, 41, 4});  // ACT 3, 4
  std::vector<uint8_t> area(4096, 0x5A);
  area[767] = 3;
  // Three records, one for each outcome: 3 names a filled entry, 0 names none and 99 names an
  // entry that is empty on the device.
  area[768] = 3, area[774] = 0, area[780] = 99;
  mem.write(0x3000, 0xF000, area);

  std::vector<uint8_t> image(4096);
  Record rec;
  rec.dest(200, {1, 2, 3, 4}, 5);  // rebuilt away
  conn.sim().clear_log();
  ASSERT_EQ(com_data(conn.lib(), "GetComData", 7, 0, 1, image.data(), rec.data()), 0);
  EXPECT_EQ(image, area);
  Record want;
  // Record 0 names entry 3, whose network index 2 is 10.2.2. The other two records give no
  // destination.
  want.dest(0, {10, 2, 2, 40}, 3);
  EXPECT_EQ(rec.bytes(), want.bytes());
  // The LAN library moves the 4096 bytes in two requests of 2048, the serial one in four of 1024.
  // The two tables are read afterwards to resolve the entry numbers.
  std::vector<std::string> reads = conn.lan()
                                       ? std::vector<std::string>{"F2 m0 3000:F000-F7FF", "F2 m0 3000:F800-FFFF"}
                                       : std::vector<std::string>{"F2 m0 3000:F000-F3FF", "F2 m0 3000:F400-F7FF",
                                                                  "F2 m0 3000:F800-FBFF", "F2 m0 3000:FC00-FFFF"};
  reads.push_back("F2 m0 3000:1B50-1E4F");
  reads.push_back("F2 m0 3000:0C50-0F4F");
  EXPECT_EQ(summaries(conn.sim().log()), reads);

  // Without a record the LAN library skips the table reads.
  conn.sim().clear_log();
  ASSERT_EQ(com_data(conn.lib(), "GetComData", 7, 0, 1, image.data(), nullptr), 0);
  // The serial library reads both tables even without a record: four blocks plus two tables make
  // six.
  EXPECT_EQ(conn.sim().log().size(), conn.lan() ? 2u : 6u);

  // Write back: record 0 empty → 0, record 1 → ACT 4, record 2 unknown → kept.
  Record out;
  out.dest(1, {10, 1, 1, 41}, 4).dest(2, {10, 9, 9, 9}, 1);
  conn.sim().clear_log();
  ASSERT_EQ(com_data(conn.lib(), "SetComData", 7, 0, 1, image.data(), out.data()), 0);
  EXPECT_EQ(image[768], 0);
  EXPECT_EQ(image[774], 4);
  EXPECT_EQ(image[780], 99);
  EXPECT_EQ(mem.read(0x3000, 0xF000, 4096), image);
  size_t writes = 0;
  // Only writes to the block area are counted, since the call may also read the tables. Each
  // comparison adds 0 or 1.
  for (auto& s : summaries(conn.sim().log())) writes += s.rfind("F9 m2", 0) == 0;
  EXPECT_EQ(writes, conn.lan() ? 2u : 4u);
}

TEST_P(NetDataTest, BlockArgumentErrorsSendNothing) {
  Connection conn(GetParam(), 1);
  ASSERT_TRUE(conn.lib().ok());
  std::vector<uint8_t> image(4096, 0x33);
  const auto copy = image;
  // With flag 1 only block 0 is accepted, with flag 0 blocks 0 to 3. A bad block ends in 62 and a
  // bad slot in 60, on a base of 1500 for reading and 1000 for writing.
  struct Case {
    const char* fn;
    int32_t slot, block, flag, want;
  } cases[] = {
      {"GetComData", 1, 1, 1, 1862},     {"GetComData", 1, 4, 0, 1862},     {"GetComData", 1, -1, 0, 1862},
      {"SetComData", 1, -1, 0, 1362},    {"SetComData", 1, 2, 1, 1362},     {"GetComData", 15, 0, 0, 1860},
      {"GetComDataX25A", 1, 1, 3, 1862}, {"SetComDataX25A", -2, 0, 5, 1360}, {"GetComData", -2, 0, 0, 1860},
  };
  conn.sim().clear_log();
  for (auto& c : cases) {
    EXPECT_EQ(com_data(conn.lib(), c.fn, c.slot, c.block, c.flag, image.data(), nullptr), c.want)
        << c.fn << " " << c.slot << "/" << c.block << "/" << c.flag;
  }
  Record r;
  EXPECT_EQ(conn.lib().fn<GetNet>("GetNetData")(15, 0, r.data()), 11860);
  EXPECT_EQ(conn.lib().fn<SetNet>("SetNetData")(-2, 0, 0, r.data()), 11360);
  EXPECT_TRUE(conn.sim().log().empty());
  // A refused read must leave the caller's image alone; one comparison after the loop covers all
  // the cases.
  EXPECT_EQ(image, copy);
}

// Runs each test once per link and labels the results Serial and Lan.
INSTANTIATE_TEST_SUITE_P(Links, NetDataTest, testing::Values(false, true),
                         [](const auto& tpi) { return tpi.param ? "Lan" : "Serial"; });

}  // namespace
